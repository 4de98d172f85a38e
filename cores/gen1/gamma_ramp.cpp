#include "cores/gen1/gamma_ramp.h"

#include "cores/common/gamma_ramp.h"
#include "cores/common/record_view.h"
#include "cores/gen1/hw_info_block.h"

namespace kz::gen1 {

namespace {
constexpr uint32_t kColourTableObject = 0x1F10;
constexpr uint8_t kTableSub = 7;
}  // namespace

uint32_t GammaRamp(core::CoreGlue& glue, Fifo& fifo, sim::Regs& r) {
  const std::optional<core::GammaCall> c = core::ReadGammaCall(glue, r);
  if (!c) return 0;
  sim::Machine& m = glue.machine();
  if (!c->set) {
    core::TableToRamp(m.mem, *c);
    return 1;
  }
  // The chip may still be reading the table for an upload: it is rewritten once the FIFO is empty.
  fifo.wait_for_empty(kTableSub);
  core::RampToTable(m.mem, *c);
  fifo.wait_for_room(12, kTableSub);
  fifo.bind(kTableSub, kColourTableObject);
  core::RecordView(m.mem, glue.hw_info_block()).set_u32(hwinfo::kSubch7Handle, kColourTableObject);
  fifo.write(kTableSub, 0x310, 0);
  fifo.write(kTableSub, 0x314, core::kColorTableBytes);
  return 1;
}

}  // namespace kz::gen1
