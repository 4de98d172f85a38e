#include "cores/gen2/palette.h"

#include <algorithm>

#include "cores/common/gamma_ramp.h"
#include "cores/common/host_access.h"
#include "cores/gen2/core.h"

namespace kz::gen2 {

namespace {
constexpr uint8_t kTableSub = 7;
constexpr uint16_t kUpload = 0x310;  // byte offset, then byte length
constexpr uint32_t kEntries = 256;
constexpr int kRecord = 0;
}  // namespace

template <int Bits>
uint32_t HwSetPalette(Core<Bits>& core, sim::Regs& r) {
  sim::Machine& m = core.glue().machine();
  const std::optional<uint32_t> frame =
      core::Reach(m, r.frame_selector, uint16_t(r.frame_pointer), 0x0E, sim::Access::Read);
  if (!frame) return 0;
  const core::RecordView f(m.mem, *frame);
  const uint32_t start = f.u16(0x0C);
  const uint32_t count = start < kEntries ? std::min<uint32_t>(f.u16(0x0A), kEntries - start) : 0;
  if (!count) return 1;
  Ring ring = core.ring();
  ring.wait_for_room(8);
  ring.bind7(kColourTableObject);
  ring.notify_and_wait(kRecord, kTableSub, [&] {
    const uint32_t d[] = {4 * start, 4 * count};
    ring.append(kTableSub, kUpload, d, 2);
  });
  return 1;
}

template <int Bits>
uint32_t GammaRamp(Core<Bits>& core, sim::Regs& r) {
  const std::optional<core::GammaCall> c = core::ReadGammaCall(core.glue(), r);
  if (!c) return 0;
  sim::LinearMemory& mem = core.glue().mem();
  if (!c->set) {
    core::TableToRamp(mem, *c);
    return 1;
  }
  Ring ring = core.ring();
  ring.drain();
  core::RampToTable(mem, *c);
  ring.wait_for_room(10);
  ring.bind7(kColourTableObject);
  const uint32_t whole[] = {0, core::kColorTableBytes};
  ring.append(kTableSub, kUpload, whole, 2);
  ring.put();
  return 1;
}

template uint32_t HwSetPalette(Core<8>&, sim::Regs&);
template uint32_t HwSetPalette(Core<16>&, sim::Regs&);
template uint32_t HwSetPalette(Core<32>&, sim::Regs&);
template uint32_t GammaRamp(Core<8>&, sim::Regs&);
template uint32_t GammaRamp(Core<16>&, sim::Regs&);
template uint32_t GammaRamp(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
