/*
 * Serves the palette, gamma and recolouring slots by taking the host's arguments from the frame in
 * the registers and queueing commands on a Ring made for the call. The two table calls and the
 * screen readback share subchannel 7, so each binds its own object there before using it. Room is
 * claimed ahead of the commands, because append does not count the dwords it writes. Recolouring
 * reads and writes the screen through the chip and translates the pixels on the CPU in between.
 */
#include "cores/gen2/palette.h"

#include <algorithm>

#include "cores/common/gamma_ramp.h"
#include "cores/common/host_access.h"
#include "cores/common/update_colors.h"
#include "cores/gen2/core.h"
#include "cores/gen2/hw_info_block.h"

namespace kz::gen2 {

namespace {
constexpr uint8_t kTableSub = 7;
constexpr uint16_t kUpload = 0x310;  // byte offset, then byte length
constexpr uint32_t kEntries = 256;
constexpr int kRecord = 0, kCopyRecord = 1;
constexpr uint8_t kRopSub = 1, kImageSub = 4;
constexpr uint32_t kMemoryCopyObject = 0x1020;
constexpr uint16_t kCopyMethods = 0x30C;  // 0x30C to 0x328: offsets, pitches, line bytes, lines, format, start
constexpr uint16_t kImagePoint = 0x304, kImageData = 0x400;
}  // namespace

template <int Bits>
uint32_t HwSetPalette(Core<Bits>& core, sim::Regs& r) {
  sim::Machine& m = core.glue().machine();
  const std::optional<uint32_t> frame =
      core::Reach(m, r.frame_selector, uint16_t(r.frame_pointer), 0x0E, sim::Access::Read);
  if (!frame) return 0;
  const core::RecordView f(m.mem, *frame);
  const uint32_t start = f.u16(0x0C);
  // A start past the table gives 0, so the subtraction cannot wrap; start 250 with count 10 leaves
  // 6 entries, sent as byte offset 1000 and length 24.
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
  // append only places the words in the ring; put makes them visible to the chip.
  ring.put();
  return 1;
}

template <int Bits>
uint32_t HwUpdateColors(Core<Bits>& core, sim::Regs& r) {
  if constexpr (Bits != 8) {
    return 1;
  } else {
    sim::Machine& m = core.glue().machine();
    const core::RecordView hw = core.hw_info();
    const std::optional<core::UpdateColorsCall> c = core::ReadUpdateColorsCall(
        core.glue(), r, hw.u16(hwinfo::kVisibleWidth), hw.u16(hwinfo::kVisibleHeight));
    if (!c) return 0;
    if (c->empty()) return 1;
    // Widths round up to whole dwords: w = 5 gives padded = 8.
    const uint32_t x = uint32_t(c->x), w = uint32_t(c->w), padded = (w + 3) & ~3u;
    const uint32_t staging = hw.u32(hwinfo::kStaging), pitch = hw.u32(hwinfo::kPitch);
    // Each line lands at its screen x in a half and is sent from there in whole dwords.
    if (x + padded > hwinfo::kHalf1) return 0xFFFFFFFF;

    Ring ring = core.ring();
    ring.wait_for_room(20);
    ring.write(kRopSub, 0x300, 0xCC);
    ring.bind7(kMemoryCopyObject);
    // Screen line `line` into half `half`, at offset x.
    auto read_line = [&](int32_t line, uint32_t half) {
      const uint32_t d[8] = {uint32_t(line) * pitch + x, x + half * hwinfo::kHalf1, pitch, 0, w, 1, 0x101, 0};
      ring.append(kTableSub, kCopyMethods, d, 8);
      ring.put();
    };
    // A completion still due from an earlier command could overwrite the pending mark set below
    // and end the wait too early.
    ring.wait_idle(kRecord);
    ring.wait_idle(kCopyRecord);
    ring.mark_pending(kCopyRecord);
    read_line(c->y, 0);
    ring.wait_idle(kCopyRecord);

    uint32_t half = 0;
    for (int32_t i = 0; i < c->h; ++i, half ^= 1) {
      const bool more = i + 1 < c->h;
      if (more) {
        // Marked before the copy is queued: marked afterwards, it could erase a completion that
        // had already arrived, and the wait would never end.
        ring.mark_pending(kCopyRecord);
        ring.wait_for_room(10);
        // The other half is free, since its line was translated in the previous pass. With three
        // lines, y uses half 0, y + 1 half 1 and y + 2 half 0 again.
        read_line(c->y + i + 1, half ^ 1);
      }
      ring.wait_for_room(5);
      // The copy fetched only w bytes, so the padding holds stale ones; the image is w wide with
      // padded pixels of data per line, which keeps them off the screen.
      const uint32_t image[3] = {x | uint32_t(c->y + i) << 16, w | 1u << 16, padded | 1u << 16};
      ring.burst(kImageSub, kImagePoint, image, 3);
      const uint8_t* line = m.mem.span(staging + half * hwinfo::kHalf1 + x, padded).data();
      // The leftmost pixel goes into the low byte.
      auto word = [&](uint32_t k) {
        return uint32_t(c->to[line[k]]) | uint32_t(c->to[line[k + 1]]) << 8 |
               uint32_t(c->to[line[k + 2]]) << 16 | uint32_t(c->to[line[k + 3]]) << 24;
      };
      uint32_t k = 0;
      for (; padded - k >= 16; k += 16) {
        ring.wait_for_room(6);
        const uint32_t d[4] = {word(k), word(k + 4), word(k + 8), word(k + 12)};
        ring.burst(kImageSub, kImageData, d, 4);
      }
      // padded is a multiple of 4, so nothing remains after this loop: 24 bytes go as one burst of
      // 16 and two single dwords.
      for (; padded - k >= 4; k += 4) {
        ring.wait_for_room(3);
        ring.write(kImageSub, kImageData, word(k));
      }
      if (more) ring.wait_idle(kCopyRecord);
    }
    return 1;
  }
}

template uint32_t HwSetPalette(Core<8>&, sim::Regs&);
template uint32_t HwSetPalette(Core<16>&, sim::Regs&);
template uint32_t HwSetPalette(Core<32>&, sim::Regs&);
template uint32_t GammaRamp(Core<8>&, sim::Regs&);
template uint32_t GammaRamp(Core<16>&, sim::Regs&);
template uint32_t GammaRamp(Core<32>&, sim::Regs&);
template uint32_t HwUpdateColors(Core<8>&, sim::Regs&);
template uint32_t HwUpdateColors(Core<16>&, sim::Regs&);
template uint32_t HwUpdateColors(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
