// The platform's MessageBoxA, without an owner window: text and caption are single-byte text.
#pragma once

#include <cstdint>

namespace kz::tools {

inline constexpr uint32_t kMbOk = 0x00;
inline constexpr uint32_t kMbYesNo = 0x04;
inline constexpr uint32_t kMbIconStop = 0x10;
inline constexpr uint32_t kMbIconInformation = 0x40;

inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

class MessageBoxApi {
 public:
  virtual ~MessageBoxApi() = default;
  // Shows the box and returns the button pressed (0 when the box could not be shown).
  virtual int32_t message_box(const char* text, const char* caption, uint32_t style) = 0;
};

}  // namespace kz::tools
