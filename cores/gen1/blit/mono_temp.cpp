/*
 * Builds a 1-bit copy of a colour source by comparing source pixels with the background colour and
 * packing the results eight to a byte. Both entry points have BuildTempHeader write the header and
 * place the bits, then run PackLine once per line into the surface it returned. A memory bitmap is
 * read directly. A screen rectangle arrives through the two halves of the bounce buffer, one being
 * packed while the chip fills the other. The header lives in one shared scratch area, so a later
 * build overwrites an earlier copy, and HwInfoBlock keeps the block handle for the caller to free.
 */
#include "cores/gen1/blit/mono_temp.h"

#include <algorithm>
#include <optional>

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/blit/row_painter.h"

namespace kz::gen1 {

namespace bm = core::gdi_bitmap;

namespace {

// Returned before the temporary header is written or a command is sent, so a caller can still
// choose another path with nothing to undo.
constexpr uint32_t kDeclined = 0xFFFFFFFF;

// Writes the temporary header for width x lines and places its bits; the surface to write them
// through, or nothing when the host refused the block.
std::optional<MemSurface> BuildTempHeader(BlitEnv& env, int32_t width, int32_t lines) {
  sim::Machine& m = env.m();
  const sim::FarPtr16 hdr = MonoTempHeader(env);
  // The header must be writable for the stores below and readable as well, because ReadMemSurface
  // parses it again at the end.
  const std::optional<uint32_t> at = core::Reach(m, hdr, bm::kSize, sim::Access::Write);
  if (!at || !m.desc.readable(hdr.sel)) return std::nullopt;
  const uint32_t h = *at;
  core::RecordView hw = env.hw();
  hw.set_u32(hwinfo::kTempMono, hdr.off);
  hw.set_u16(hwinfo::kTempMono + 4, hdr.sel);

  // Lines are padded to whole bytes only: 1000 pixels take 125 bytes.
  const uint32_t wb = (uint32_t(width) + 7) >> 3;
  const uint64_t bytes = uint64_t(lines) * wb;
  m.mem.write16(h + bm::kType, 0);
  m.mem.write16(h + bm::kWidth, uint16_t(width));
  m.mem.write16(h + bm::kHeight, uint16_t(lines));
  m.mem.write16(h + bm::kWidthBytes, uint16_t(wb));
  m.mem.write8(h + bm::kPlanes, 1);
  m.mem.write8(h + bm::kBitsPixel, 1);
  // Exactly 0x10000 bytes still fit one segment. A zero width also lands here, which keeps wb = 0
  // away from the division in the other branch.
  if (bytes <= 0x10000) {
    m.mem.write32(h + bm::kBits, env.glue.scratch().buffer);
    m.mem.write16(h + bm::kScanSegment, 0);
    m.mem.write16(h + bm::kFillBytes, 0);
    // A zero handle tells the caller that there is no block to free.
    hw.set_u16(hwinfo::kTempMonoHandle, 0);
    core::RecordView s = env.glue.shared();
    s.set_u8(core::hsb::kScratchUseMark, uint8_t(s.u8(core::hsb::kScratchUseMark) | 1));
  } else {
    const uint32_t segment = 0x10000 / wb;
    const uint32_t fill = 0x10000 - segment * wb;
    m.mem.write16(h + bm::kScanSegment, uint16_t(segment));
    m.mem.write16(h + bm::kFillBytes, uint16_t(fill));
    // 600 such lines need 75000 bytes plus one fill of 36, so 75036. When lines is an exact
    // multiple of segment, the last segment's fill is counted too.
    const uint64_t total = bytes + uint64_t(uint32_t(lines) / segment) * fill;
    // A call-out needs the host's stack of a call entered through row 46; a near call of row
    // 12 from outside has none, and is answered as a refusal.
    if (!env.glue.in_call()) return std::nullopt;
    const uint32_t block = env.glue.call_alloc_global(env.r, uint32_t(total));
    if (!block) return std::nullopt;
    m.mem.write32(h + bm::kBits, block);
    hw.set_u16(hwinfo::kTempMonoHandle, env.glue.shared().u16(core::hsb::kBlockHandle));
  }
  return ReadMemSurface(m, hdr, true, env.vram_tag());
}

// One line of n pixels packed into bits, 1 where the pixel is the background; the last byte's
// pixels start at bit 7. `translate`: 8-bit screen pixels through the host's second table.
template <int Bits>
void PackLine(BlitEnv& env, const uint8_t* px, int32_t n, uint32_t background, uint8_t* out,
              const uint8_t* translate) {
  using P = RowPainter<Bits>;
  using T = BlitTraits<Bits>;
  // Bits enter from the right, so the first of eight pixels ends up in bit 7. Older bits may stay
  // above bit 7 of acc until it is cleared, but the byte cast drops them.
  uint32_t acc = 0;
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t v = P::load(px + size_t(i) * P::B);
    // The table holds two bytes per entry and the first is used, so pixel 255 reads byte 510 of
    // the 512.
    if (translate) v = translate[2 * v];
    acc = acc << 1 | ((v & T::kPixelMask) == background);
    if (++k == 8) {
      *out++ = uint8_t(acc);
      acc = 0;
      k = 0;
    }
  }
  // Left-aligns a partial byte and zeroes its unused low bits: three pixels giving 101 are stored
  // as 0xA0. When n is a multiple of 8, nothing more is written.
  if (k) *out = uint8_t(acc << (8 - k));
  (void)env;
}

// The background compared with: masked with the pixel mask, as the pixels are.
template <int Bits>
uint32_t Background(const DrawMode& mode) {
  return mode.bk_color & BlitTraits<Bits>::kPixelMask;
}

}  // namespace

sim::FarPtr16 MonoTempHeader(const BlitEnv& env) {
  return sim::FarPtr16::from_dword(env.glue.scratch().area);
}

// The source's depth is checked before its surface is read, so a bitmap of another depth gives -1
// and not 0. The range first .. first + lines - 1 is not clipped here; the caller must keep it
// inside the bitmap.
template <int Bits>
uint32_t MonoTempFromBitmap(BlitEnv& env, sim::FarPtr16 src, const DrawMode& mode, int32_t first,
                            int32_t lines) {
  using T = BlitTraits<Bits>;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), src);
  if (!info) return 0;
  if (info->bits_per_pixel != Bits) return kDeclined;
  const std::optional<MemSurface> s = ReadMemSurface(env.m(), src, false, env.vram_tag());
  if (!s) return 0;
  const std::optional<MemSurface> t = BuildTempHeader(env, s->width, lines);
  if (!t) return 0;
  const uint32_t bg = Background<Bits>(mode);
  sim::LinearMemory& mem = env.mem();
  for (int32_t k = 0; k < lines; ++k) {
    const uint8_t* px = mem.span(s->line(first + k), uint32_t(s->width) * T::kBytes).data();
    PackLine<Bits>(env, px, s->width, bg, mem.span(t->line(k), t->row_bytes()).data(), nullptr);
  }
  return 1;
}

// The rectangle is used as given, without clipping, and width must be positive because the 16-bit
// path divides by the line's byte count.
template <int Bits>
uint32_t MonoTempFromScreen(BlitEnv& env, const DrawMode& mode, int32_t y, int32_t lines,
                            int32_t x, int32_t width) {
  using T = BlitTraits<Bits>;
  constexpr uint8_t k7 = kReadBackSubchannel;
  constexpr uint32_t H = T::kBounceHalf;
  const uint32_t line = uint32_t(width) * T::kBytes;
  core::RecordView hw = env.hw();
  const uint32_t bounce = hw.u32(hwinfo::kBounceBuffer), notifier = hw.u32(hwinfo::kNotifierArea);
  sim::Machine& m = env.m();
  if (line > H || !bounce || !notifier || !hw.u32(hwinfo::kFifo) || !m.mem.is_ram(notifier, 0x10) ||
      !m.mem.is_ram(bounce, 2 * H))
    return kDeclined;
  const ReadBackSource src = env.st.read_back;
  const uint32_t bg = Background<Bits>(mode);
  const uint8_t* translate = nullptr;
  if constexpr (Bits == 8) {
    core::RecordView s = env.glue.shared();
    const uint32_t table = s.u32(core::hsb::kSecondTable);
    if (s.u8(core::hsb::kTranslateActive) && m.mem.is_ram(table, 512))
      translate = m.mem.span(table, 512).data();
  }

  Fifo fifo(m, env.glue.hw_info_block(), env.st.fence_word);
  // The first burst: room for the copy and a bind, the bind only when needed.
  fifo.wait_for_group(0x24, 0x20, k7);
  // The handle last bound to the subchannel is remembered in HwInfoBlock, which ReadBack::start
  // also consults, so whoever binds another object there must update it.
  if (hw.u32(hwinfo::kSubch7Handle) != kMemoryCopyObject) {
    fifo.wait_for_room(4, k7);
    fifo.bind(k7, kMemoryCopyObject);
    hw.set_u32(hwinfo::kSubch7Handle, kMemoryCopyObject);
  }
  // Queues one copy into the given half and returns without waiting. Callers must first have
  // waited for the notifier, marked it busy and made room in the FIFO.
  auto copy = [&](uint32_t half, int32_t from_y, uint32_t dst_pitch, uint32_t count) {
    fifo.write(k7, 0x30C, src.offset + uint32_t(from_y) * src.pitch + uint32_t(x) * T::kBytes);
    fifo.write(k7, 0x310, half * H);
    fifo.write(k7, 0x314, src.pitch);
    fifo.write(k7, 0x318, dst_pitch);
    fifo.write(k7, 0x31C, line);
    fifo.write(k7, 0x320, count);
    fifo.write(k7, 0x324, 0x101);
    fifo.write(k7, 0x328, 0);
    fifo.command_fence();
  };
  auto half_line = [&](uint32_t half, uint32_t i) {
    return m.mem.span(bounce + half * H + i * line, line).data();
  };

  if constexpr (Bits == 16) {
    const std::optional<MemSurface> t = BuildTempHeader(env, width, lines);
    if (!t) return 0;
    const uint32_t per_half = H / line;
    // The chunk size depends on where the destination's segments end, so this path builds the
    // header before its first copy. A bitmap without segments counts as one segment of all its
    // lines.
    const uint32_t segment = t->huge() ? t->lines_per_segment : uint32_t(lines);
    int32_t s = int32_t(segment);
    // Without a segment break the work is split in two, so that packing the first part overlaps
    // reading the second: 101 lines become 51 and 50 if a half can hold 51.
    uint32_t c = s < lines ? uint32_t(s) : (uint32_t(lines) + 1) / 2;
    c = std::min(c, per_half);
    fifo.wait_notifier();
    fifo.notifier_busy();
    copy(0, y, line, c);
    int32_t left = lines, row = 0;
    uint32_t half = 0;
    for (;;) {
      left -= int32_t(c);
      uint32_t next = 0;
      if (left > 0) {
        s -= int32_t(c);
        // Chunks stop at segment ends. With 600 lines, 524 per segment and room for 100 in a half,
        // they are five of 100, then 24, then 76.
        if (s <= 0) {
          s = int32_t(segment);
          next = std::min(segment, per_half);
        } else {
          next = std::min(c, uint32_t(s));
        }
        next = std::min(next, uint32_t(left));
        y += int32_t(c);
        // This wait shows that the current half has arrived. Only then may the shared notifier be
        // marked busy for the next chunk, which goes to the other half while this one is packed.
        fifo.wait_notifier();
        fifo.notifier_busy();
        fifo.wait_for_room(0x20, k7);
        copy(half ^ 1, y, line, next);
      } else {
        fifo.wait_notifier();
      }
      for (uint32_t i = 0; i < c; ++i, ++row)
        PackLine<Bits>(env, half_line(half, i), width, bg,
                       m.mem.span(t->line(row), t->row_bytes()).data(), translate);
      if (left <= 0) break;
      half ^= 1;
      c = next;
    }
  } else {
    // One line per read; the first is requested before the bitmap is placed.
    fifo.wait_notifier();
    fifo.notifier_busy();
    copy(0, y, 0, 1);
    // Waiting before the header is built means that a refused allocation returns with no copy
    // still running.
    fifo.wait_notifier();
    const std::optional<MemSurface> t = BuildTempHeader(env, width, lines);
    if (!t) return 0;
    uint32_t half = 0;
    for (int32_t k = 0; k < lines; ++k) {
      const bool more = k + 1 < lines;
      if (more) {
        fifo.notifier_busy();
        fifo.wait_for_room(0x20, k7);
        copy(half ^ 1, y + k + 1, 0, 1);
      }
      PackLine<Bits>(env, half_line(half, 0), width, bg,
                     m.mem.span(t->line(k), t->row_bytes()).data(), translate);
      // The next line must have landed before the halves swap, since the following pass packs it
      // at once.
      if (more) fifo.wait_notifier();
      half ^= 1;
    }
  }
  return 1;
}

#define KZ_INSTANTIATE(Bits)                                                                    \
  template uint32_t MonoTempFromBitmap<Bits>(BlitEnv&, sim::FarPtr16, const DrawMode&, int32_t, \
                                             int32_t);                                          \
  template uint32_t MonoTempFromScreen<Bits>(BlitEnv&, const DrawMode&, int32_t, int32_t,       \
                                             int32_t, int32_t);
// The template bodies are in this source file, so a depth missing from this list would fail to
// link.
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
