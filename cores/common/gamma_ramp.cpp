/*
 * ReadGammaCall turns a slot 21 call into checked linear addresses, and RampToTable or TableToRamp
 * then moves the 256 entries in the direction that the call asks for. The two converters check
 * nothing themselves, so they need a GammaCall that ReadGammaCall returned.
 */
#include "cores/common/gamma_ramp.h"

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/record_view.h"

namespace kz::core {

std::optional<GammaCall> ReadGammaCall(CoreGlue& glue, const sim::Regs& r) {
  sim::Machine& m = glue.machine();
  const std::optional<uint32_t> frame =
      Reach(m, r.frame_selector, uint16_t(r.frame_pointer), 0x0C, sim::Access::Read);
  if (!frame) return std::nullopt;
  const RecordView f(m.mem, *frame);
  GammaCall c;
  c.set = f.u16(0x0A) != 0;
  const sim::FarPtr16 lp = f.far16(0x06);
  // Setting only reads the caller's ramp, so a read-only selector will do there; reading back
  // stores into it.
  const std::optional<uint32_t> ramp = Reach(m, lp, kRampBytes, c.set ? sim::Access::Read : sim::Access::Write);
  c.table = glue.shared().u32(hsb::kColorTable);
  if (lp.is_null() || !ramp || !ReachFlat(m, c.table, kColorTableBytes)) return std::nullopt;
  c.ramp = *ramp;
  return c;
}

// Red 0xABCD, green 0x1234 and blue 0x00FF pack to 0x00AB1200; TableToRamp gives back 0xAB00,
// 0x1200 and 0.
void RampToTable(sim::LinearMemory& mem, const GammaCall& c) {
  const RecordView t(mem, c.table), g(mem, c.ramp);
  for (uint32_t i = 0; i < 256; ++i)
    t.set_u32(4 * i, uint32_t(g.u16(0x000 + 2 * i) >> 8) << 16 | uint32_t(g.u16(0x200 + 2 * i) >> 8) << 8 |
                         uint32_t(g.u16(0x400 + 2 * i) >> 8));
}

void TableToRamp(sim::LinearMemory& mem, const GammaCall& c) {
  const RecordView t(mem, c.table), g(mem, c.ramp);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t v = t.u32(4 * i);
    g.set_u16(0x000 + 2 * i, uint16_t(((v >> 16) & 0xFF) << 8));
    g.set_u16(0x200 + 2 * i, uint16_t(((v >> 8) & 0xFF) << 8));
    g.set_u16(0x400 + 2 * i, uint16_t((v & 0xFF) << 8));
  }
}

}  // namespace kz::core
