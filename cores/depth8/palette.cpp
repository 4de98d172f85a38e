/*
 * Drives two palette operations through the first generation's FIFO: one points the colour-table
 * object at a range of entries, the other remaps the pixels already on a screen rectangle. Both
 * fetch their arguments from the host's frame, check them before the first FIFO write, and reserve
 * room before writing. They share subchannel 7, whose bound object is cached in the hardware info
 * block, so a bind is sent only when the other object was there last and the cache must be updated
 * with it.
 */
#include "cores/depth8/palette.h"

#include <algorithm>
#include <array>

#include "cores/common/host_access.h"
#include "cores/common/record_view.h"
#include "cores/common/update_colors.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hw_info_block.h"

namespace kz::depth8 {

namespace {

constexpr uint32_t kMemoryCopyObject = 0x1020;
constexpr uint8_t kCopySub = 7, kRopSub = 1, kImageSub = 4;
constexpr uint32_t kBounceHalf = 0x3BF0;  // the 8-bit build's half of BounceBuffer
constexpr uint32_t kEntries = 256;

// The frame of a call, when the host's selector reaches `bytes` of it.
std::optional<core::RecordView> Frame(core::CoreGlue& glue, const sim::Regs& r, uint32_t bytes) {
  // The frame pointer is cut to 16 bits, as an offset within the selector.
  const std::optional<uint32_t> at =
      core::Reach(glue.machine(), r.frame_selector, uint16_t(r.frame_pointer), bytes, sim::Access::Read);
  if (!at) return std::nullopt;
  return core::RecordView(glue.mem(), *at);
}

}  // namespace

uint32_t HwSetPalette(core::CoreGlue& glue, gen1::Fifo& fifo, sim::Regs& r) {
  const std::optional<core::RecordView> f = Frame(glue, r, 0x0E);
  if (!f) return 0;
  const uint32_t start = f->u16(0x0C);
  // A start of 256 or more gives 0 before kEntries - start could wrap; start 250 with count 20 is
  // cut to 6.
  const uint32_t count = start < kEntries ? std::min<uint32_t>(f->u16(0x0A), kEntries - start) : 0;
  if (!count) return 1;
  const core::RecordView hw(glue.mem(), glue.hw_info_block());
  const bool bind = hw.u32(gen1::hwinfo::kSubch7Handle) != kColourTableObject;
  // The two range writes need 8 bytes of room, the bind 4 more.
  fifo.wait_for_group(12, bind ? 12 : 8, kCopySub);
  if (bind) {
    fifo.bind(kCopySub, kColourTableObject);
    hw.set_u32(gen1::hwinfo::kSubch7Handle, kColourTableObject);
  }
  // Entries are dwords, so both values go out in bytes: start 10, count 2 become 40 and 8.
  fifo.write(kCopySub, 0x310, 4 * start);
  fifo.write(kCopySub, 0x314, 4 * count);
  return 1;
}

uint32_t HwUpdateColors(core::CoreGlue& glue, gen1::Fifo& fifo, sim::Regs& r) {
  sim::Machine& m = glue.machine();
  const core::RecordView hw(m.mem, glue.hw_info_block());
  const std::optional<core::UpdateColorsCall> c = core::ReadUpdateColorsCall(
      glue, r, hw.u16(gen1::hwinfo::kVisibleWidth), hw.u16(gen1::hwinfo::kVisibleHeight));
  if (!c) return 0;
  if (c->empty()) return 1;
  const std::array<uint8_t, kEntries>& to = c->to;
  const int32_t x = c->x, y = c->y, w = c->w, h = c->h;
  const uint32_t padded = (uint32_t(w) + 3) & ~3u;
  // Each line lands at its screen x in a half and is sent from there in whole dwords.
  const uint32_t bounce = hw.u32(gen1::hwinfo::kBounceBuffer);
  // Tested before anything is queued, so a refused call leaves the FIFO and the cached binding as
  // they were.
  if (uint32_t(x) + padded > kBounceHalf || !m.mem.is_ram(bounce, 2 * kBounceHalf)) return 0xFFFFFFFF;
  const uint32_t pitch = hw.u32(gen1::hwinfo::kPitch);

  // Line `line` of the screen into half `half`, at offset x.
  auto read_line = [&](int32_t line, uint32_t half) {
    // Eight writes, 32 bytes: the caller must have reserved them and bound the copy object.
    fifo.write(kCopySub, 0x30C, uint32_t(line) * pitch + uint32_t(x));
    fifo.write(kCopySub, 0x310, uint32_t(x) + (half ? kBounceHalf : 0));
    fifo.write(kCopySub, 0x314, pitch);
    fifo.write(kCopySub, 0x318, 0);
    fifo.write(kCopySub, 0x31C, uint32_t(w));
    fifo.write(kCopySub, 0x320, 1);
    fifo.write(kCopySub, 0x324, 0x101);
    fifo.write(kCopySub, 0x328, 0);
  };

  // The raster operation, the copy object and the first line: 40 bytes with the bind.
  const bool bind = hw.u32(gen1::hwinfo::kSubch7Handle) != kMemoryCopyObject;
  fifo.wait_for_room(bind ? 40 : 36, kCopySub);
  fifo.write(kRopSub, 0x300, 0xCC);
  if (bind) {
    fifo.bind(kCopySub, kMemoryCopyObject);
    hw.set_u32(gen1::hwinfo::kSubch7Handle, kMemoryCopyObject);
  }
  // An earlier transfer has to finish before the notifier is reused, and it is marked busy before
  // the copy is queued so that the next wait is for this copy.
  fifo.wait_notifier();
  fifo.notifier_busy();
  read_line(y, 0);
  fifo.wait_notifier();

  for (int32_t i = 0; i < h; ++i) {
    const uint32_t half = uint32_t(i) & 1;
    const bool more = i + 1 < h;
    if (more) {
      fifo.notifier_busy();
      fifo.wait_for_room(32, kCopySub);
      read_line(y + i + 1, half ^ 1);
    }
    fifo.wait_for_room(12, kImageSub);
    fifo.write(kImageSub, 0x304, uint32_t(x) | uint32_t(y + i) << 16);
    // The width drawn and the width sent differ: w = 5 sends 8 bytes, of which the last three are
    // padding with whatever the half held.
    fifo.write(kImageSub, 0x308, uint32_t(w) | 1u << 16);
    fifo.write(kImageSub, 0x30C, padded | 1u << 16);
    const uint8_t* line = m.mem.span(bounce + half * kBounceHalf + uint32_t(x), padded).data();
    // The leftmost pixel goes into the low byte of the dword.
    auto word = [&](uint32_t k) {
      return uint32_t(to[line[k]]) | uint32_t(to[line[k + 1]]) << 8 |
             uint32_t(to[line[k + 2]]) << 16 | uint32_t(to[line[k + 3]]) << 24;
    };
    // padded is a multiple of 4 and k never passes it, so the unsigned differences cannot wrap; 24
    // bytes go as one group of 16 and two single dwords.
    uint32_t k = 0;
    for (; padded - k >= 16; k += 16) {
      fifo.wait_for_room(16, kImageSub);
      for (uint32_t j = 0; j < 16; j += 4) fifo.write(kImageSub, uint16_t(0x400 + j), word(k + j));
    }
    for (; padded - k >= 4; k += 4) {
      fifo.wait_for_room(4, kImageSub);
      fifo.write(kImageSub, 0x400, word(k));
    }
    // The next pass reads the other half at once, so its copy must be complete here.
    if (more) fifo.wait_notifier();
  }
  fifo.clamp_count(gen1::Fifo::kEmpty);
  return 1;
}

}  // namespace kz::depth8
