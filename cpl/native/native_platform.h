// The platform of a build without Windows: no display driver answers, the registry and the
// profile files hold nothing, no file has version information, the ports read 0xFF, message
// boxes take their default button and no property sheet takes pages. The library then loads,
// serves its class object and adds no page.
#pragma once

#include <memory>

#include "cpl/platform/platform.h"

namespace kz::cpl {

class NativePlatform {
 public:
  NativePlatform();
  ~NativePlatform();
  const Platform& platform() const { return *platform_; }

 private:
  struct Backends;
  std::unique_ptr<Backends> backends_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace kz::cpl
