// MessageBoxApi on the platform's MessageBoxA, without an owner window.
#pragma once

#include "tools/platform/message_box.h"

namespace kz::tools {

class Win32MessageBox final : public MessageBoxApi {
 public:
  int32_t message_box(const char* text, const char* caption, uint32_t style) override;
};

}  // namespace kz::tools
