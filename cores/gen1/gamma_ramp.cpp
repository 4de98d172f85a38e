#include "cores/gen1/gamma_ramp.h"

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/record_view.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/notifier_area.h"

namespace kz::gen1 {

namespace {
constexpr uint32_t kColourTableObject = 0x1F10;
constexpr uint8_t kTableSub = 7;
constexpr uint32_t kRampBytes = 3 * 0x200;  // red at +0x000, green at +0x200, blue at +0x400
}  // namespace

uint32_t GammaRamp(core::CoreGlue& glue, Fifo& fifo, sim::Regs& r) {
  sim::Machine& m = glue.machine();
  const std::optional<uint32_t> frame =
      core::Reach(m, r.frame_selector, uint16_t(r.frame_pointer), 0x0C, sim::Access::Read);
  if (!frame) return 0;
  const core::RecordView f(m.mem, *frame);
  const bool set = f.u16(0x0A) != 0;
  const sim::FarPtr16 lp = f.far16(0x06);
  const std::optional<uint32_t> ramp =
      core::Reach(m, lp, kRampBytes, set ? sim::Access::Read : sim::Access::Write);
  const uint32_t table = glue.shared().u32(core::hsb::kColorTable);
  if (lp.is_null() || !ramp || !core::ReachFlat(m, table, notifier::kColorTableBytes)) return 0;
  const core::RecordView t(m.mem, table), g(m.mem, *ramp);

  if (!set) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t v = t.u32(4 * i);
      g.set_u16(0x000 + 2 * i, uint16_t(((v >> 16) & 0xFF) << 8));
      g.set_u16(0x200 + 2 * i, uint16_t(((v >> 8) & 0xFF) << 8));
      g.set_u16(0x400 + 2 * i, uint16_t((v & 0xFF) << 8));
    }
    return 1;
  }
  // The chip may still be reading the table for an upload: it is rewritten once the FIFO is empty.
  fifo.wait_for_empty(kTableSub);
  for (uint32_t i = 0; i < 256; ++i)
    t.set_u32(4 * i, uint32_t(g.u16(0x000 + 2 * i) >> 8) << 16 | uint32_t(g.u16(0x200 + 2 * i) >> 8) << 8 |
                         uint32_t(g.u16(0x400 + 2 * i) >> 8));
  fifo.wait_for_room(12, kTableSub);
  fifo.bind(kTableSub, kColourTableObject);
  core::RecordView(m.mem, glue.hw_info_block()).set_u32(hwinfo::kSubch7Handle, kColourTableObject);
  fifo.write(kTableSub, 0x310, 0);
  fifo.write(kTableSub, 0x314, notifier::kColorTableBytes);
  return 1;
}

}  // namespace kz::gen1
