#include "sim/chip/memory_copy.h"

#include "sim/machine/fault.h"

namespace kz::sim {

void MemoryCopy::method(uint16_t method, uint32_t value) {
  switch (method) {
    case 0x30C: next_.source = value; break;
    case 0x310: next_.destination = value; break;
    case 0x314: next_.source_pitch = value; break;
    case 0x318: next_.destination_pitch = value; break;
    case 0x31C: next_.line_bytes = value; break;
    case 0x320: next_.lines = value; break;
    case 0x324: next_.format = value; break;
    case 0x328: {
      const Copy& c = next_;
      // The destination holds poison until the copy is done.
      for (uint32_t i = 0; i < c.lines; ++i)
        m_.mem.fill(destination_base_ + c.destination + i * c.destination_pitch, kPoison, c.line_bytes);
      pending_.push_back(c);
      started_.push_back(c);
      break;
    }
    default: break;  // context bindings and the like: nothing to execute
  }
}

bool MemoryCopy::complete() {
  if (pending_.empty()) return false;
  for (const Copy& c : pending_) {
    if (c.format != 0x101) fault("memory copy: format 0x%X is not served", c.format);
    for (uint32_t i = 0; i < c.lines; ++i)
      m_.mem.move(destination_base_ + c.destination + i * c.destination_pitch,
                  source_base_ + c.source + i * c.source_pitch, c.line_bytes);
  }
  pending_.clear();
  for (uint32_t i = 0; i < 16; ++i) m_.mem.write8(notifier_ + i, 0);
  return true;
}

}  // namespace kz::sim
