// The private escape to the display driver: one ExtEscape call with escape number 0x80DE on a
// screen device context that the backend takes and releases around the call.
#pragma once

#include <cstdint>
#include <span>

namespace kz::cpl {

inline constexpr uint32_t kDriverEscape = 0x80DE;

class DriverChannel {
 public:
  virtual ~DriverChannel() = default;
  // Sends `in` to the driver; the driver may read and fill `out` (which may be empty). Returns
  // the escape's result: above 0 done, 0 not implemented, below 0 an error.
  virtual int32_t Escape(std::span<const uint8_t> in, std::span<uint8_t> out) = 0;
  // The calling thread's last error code, as left by the most recent escape.
  virtual uint32_t LastError() = 0;
};

}  // namespace kz::cpl
