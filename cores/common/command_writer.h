// What the drawing code that both generations share writes its commands through. A command is a
// burst: data dwords for consecutive methods (m, m + 4, ...) of the object bound to a subchannel.
// Before a group of bursts the writer makes room for them; after a batch it publishes them.
//
// The first generation's FIFO writer (gen1::Fifo) makes room by its free-space discipline and
// writes each dword as a method write into the subchannel's window; the second generation's ring
// writers (gen2::Ring, gen2::CachedRing) count a MethodHeader per burst, write header and data
// into the command ring and move the chip's put offset (after every burst in the direct form, at
// publish() in the cached form).
//
// So a body shared by the generations reads:
//
//     w.reserve(kSub, 2);                 // room for two dwords in one burst
//     const uint32_t d[] = {point, size};
//     w.burst(kSub, 0x300, d, 2);
//     w.publish();
//
// and writes `reserve(subch, n)` with the dwords of the bursts that follow before the next
// reservation. No reservation may ask for more than max_burst() dwords (the FIFO's capacity, the
// ring's largest header count); a longer stream is sent in pieces, each after its own
// reservation.
#pragma once

#include <cstdint>

namespace kz::core {

class CommandWriter {
 public:
  virtual ~CommandWriter() = default;

  // Room for `dwords` data dwords in `bursts` bursts, written next, the first on `subch` (the
  // FIFO waits on that subchannel's free-space register).
  virtual void reserve(uint8_t subch, uint32_t dwords, uint32_t bursts = 1) = 0;
  // n data dwords for methods method, method + 4, ... of the object bound to `subch`.
  virtual void burst(uint8_t subch, uint16_t method, const uint32_t* data, uint32_t n) = 0;
  // The end of a batch: the chip may start on everything written so far.
  virtual void publish() {}
  // The most dwords one reservation may ask for.
  virtual uint32_t max_burst() const = 0;

  void write(uint8_t subch, uint16_t method, uint32_t value) { burst(subch, method, &value, 1); }
  void bind(uint8_t subch, uint32_t handle) { write(subch, 0x000, handle); }
};

}  // namespace kz::core
