/*
 * Prepares the source of a blit and sends its pixels to the chip when the processor has to supply
 * them. ClipToHwSource reads the header and cuts the rectangle; SortHwSource then decides between
 * a chip surface, colour memory and monochrome memory. Both return an empty result to go on, or a
 * value that ends the work. Colour pixels go through ShapeUpload, WriteImageHeader and
 * SendUploadRows, which must share one UploadShape; monochrome bits go through SendExpansion.
 */
#include "cores/gen1/hwblit/hw_source.h"

#include <vector>

#include "cores/common/host_access.h"
#include "cores/gen1/hwblit/hw_stream.h"

namespace kz::gen1 {

// Gives 0 for a null or unreadable source and 1 when clipping leaves nothing to draw. The frame's
// own rectangle is cut, so later steps see the reduced one.
template <int Bits>
Early ClipToHwSource(HwCall<Bits>& c, HeaderInfo& info) {
  if (c.frame->src.is_null()) return 0;
  const std::optional<HeaderInfo> i = ReadHeaderInfo(c.env.m(), c.frame->src);
  if (!i) return 0;
  info = *i;
  if (!ClipToSource(c.frame->rect, info.width, info.height)) return 1;
  return std::nullopt;
}

template <int Bits>
Early SortHwSource(HwCall<Bits>& c, const HeaderInfo& info, bool translate_screen, HwSource& out) {
  BlitEnv& env = c.env;
  const sim::FarPtr16 src = c.frame->src;
  out.info = info;
  // Compares selector and offset, so the same memory reached through another pointer does not
  // count as the same surface.
  out.same_as_dest = src.dword() == c.frame->dest.dword();
  if (InVideoMemory(env, src, info)) {
    const bool tagged = info.reserved1 == env.vram_tag();
    // The chip cannot apply the host's colour table, so a source that needs translating falls
    // through to the processor's path below and has to pass its depth test.
    if (!(HwBuild<Bits>::kTranslates && c.tr.active && (tagged || translate_screen))) {
      out.kind = HwSourceKind::Chip;
      const std::optional<ReadBackSource> chip = VideoMemorySource(env, src, info, c.frame->rect);
      if (!chip) return 0;
      out.chip = *chip;
      return std::nullopt;
    }
    // Read by the processor through the header's bits, translated: once the chip has done what
    // it was drawing there.
    out.second_table = !tagged;
    out.processor_reads_vram = true;
    c.fifo.wait_for_empty(kRopSub);
  }
  if (info.bits_per_pixel != Bits && info.bits_per_pixel != 1) return 0xFFFFFFFF;
  const std::optional<MemSurface> s = ReadMemSurface(env.m(), src, false, env.vram_tag());
  if (!s) return 0;
  out.kind = info.bits_per_pixel == 1 ? HwSourceKind::Mono : HwSourceKind::Memory;
  out.surface = *s;
  return std::nullopt;
}

// The address assumes pixels of the build's own depth, so a monochrome surface must not come here,
// and x is not checked against the width.
template <int Bits>
uint32_t SourcePixel(HwCall<Bits>& c, const HwSource& s, int32_t x, int32_t y) {
  const uint32_t a = s.surface.line(y) + uint32_t(x) * uint32_t(Bits / 8);
  sim::LinearMemory& mem = c.env.mem();
  if constexpr (Bits == 8) return c.tr.index(mem.read8(a), s.second_table);
  if constexpr (Bits == 16) return mem.read16(a);
  return mem.read32(a);
}

namespace {

// The byte at `linear` of a surface's bits, or 0 when its selector does not reach it.
uint8_t ByteOrZero(sim::Machine& m, const MemSurface& s, uint32_t linear) {
  // Uploads round rows up to whole dwords, which can run past the end of the bits; such bytes
  // become 0 instead of being read.
  return core::Reach(m, s.selector, linear - s.base, 1, sim::Access::Read) ? m.mem.read8(linear) : 0;
}

}  // namespace

// Widens a row to whole dwords on both sides. At 16 bits, sx = 5 and w = 4 give lead = 1 and n =
// 6, covering columns 4 to 9; a source 9 wide does not have column 9, so last_apart is set. At 32
// bits a pixel is a dword and nothing is rounded.
template <int Bits>
UploadShape ShapeUpload(const BltRect& r, int32_t src_width) {
  UploadShape u;
  if constexpr (Bits == 16) {
    u.lead = r.sx & 1;
    u.n = (r.w + u.lead + 1) & ~1;
    u.last_apart = r.sx - u.lead + u.n > src_width;
  } else if constexpr (Bits == 8) {
    u.lead = r.sx & 3;
    u.n = (r.w + u.lead + 3) & ~3;
    u.last_apart = r.sx - u.lead + u.n > ((src_width + 1) & ~1);
  } else {
    u.n = r.w;
  }
  return u;
}

// Only the row order matters here, since SendUploadRows gathers a whole row before sending any of
// it.
bool RowsBottomUp(const HwSource& s, const BltRect& r) {
  return s.kind == HwSourceKind::Memory && s.processor_reads_vram && s.same_as_dest && r.dy > r.sy;
}

template <int Bits>
void WriteImageHeader(HwCall<Bits>& c, const BltRect& r, const UploadShape& u, int32_t first_row,
                      int32_t rows) {
  c.fifo.write(kImageSub, 0x304, XY(r.dx - u.lead, r.dy + first_row));
  c.fifo.write(kImageSub, 0x308, XY(r.w + u.lead, rows));
  c.fifo.write(kImageSub, 0x30C, XY(u.n, rows));
}

template <int Bits>
void SendUploadRows(HwCall<Bits>& c, const HwSource& s, const BltRect& r, const UploadShape& u,
                    bool each_dword) {
  using Build = HwBuild<Bits>;
  Fifo& f = c.fifo;
  const int32_t first = r.sx - u.lead, width = s.surface.width;
  std::vector<uint32_t> px(size_t(u.n));
  const bool bottom_up = RowsBottomUp(s, r);
  for (int32_t k = 0; k < r.h; ++k) {
    const int32_t i = bottom_up ? r.h - 1 - k : k;
    // Each row an image of its own, so that the rows can go from the last to the first.
    if (bottom_up) {
      f.wait_for_room(12, kImageSub);
      WriteImageHeader(c, r, u, i, 1);
    }
    // In the last row, pixels past the width stay 0 and memory behind the surface is not read for
    // them; earlier rows do read on.
    const bool apart = u.last_apart && i == r.h - 1;
    for (int32_t k = 0; k < u.n; ++k) {
      const int32_t x = first + k;
      uint32_t v = 0;
      if (x < width) {
        v = SourcePixel(c, s, x, r.sy + i);
      } else if (!apart) {
        // Past the width, up to the row's last dword: read where the source's memory is.
        const uint32_t a = s.surface.line(r.sy + i) + uint32_t(x) * uint32_t(Bits / 8);
        for (uint32_t k2 = 0; k2 < uint32_t(Bits / 8); ++k2)
          v |= uint32_t(ByteOrZero(c.env.m(), s.surface, a + k2)) << (8 * k2);
        if constexpr (Bits == 8) v = c.tr.index(uint8_t(v), s.second_table);
      }
      px[size_t(k)] = v;
    }
    const std::vector<uint32_t> d = PackPixels<Bits>(px.data(), px.size());
    if (each_dword) {
      SendBursts(f, kImageSub, d.data(), d.size(), {1});
      continue;
    }
    // The final dword of such a row is held back and sent after a wait of its own.
    const size_t body = apart ? d.size() - 1 : d.size();
    if (Build::kTranslates && c.tr.active)
      SendBursts(f, kImageSub, d.data(), body, {4, 1});
    else
      SendUploadRow(f, kImageSub, d.data(), body, Build::kUploadBurst, Build::kRestInPairs);
    if (apart) {
      f.wait_for_room(4, kImageSub);
      f.write(kImageSub, kDataMethod, d.back());
    }
  }
}

template <int Bits>
void SendExpansion(HwCall<Bits>& c, const HwSource& s, const BltRect& r, uint32_t zero_colour,
                   uint32_t one_colour) {
  Fifo& f = c.fifo;
  // Bits are sent from a whole byte, so up to 7 extra pixels lead each row; the image starts that
  // far left and the rectangle given to 0x13E4 and 0x13E8 cuts them off. With sx = 13 and w = 30,
  // bit = 5 and bits = 35, and the width at 0x13F4 is rounded up to 64.
  const int32_t bit = r.sx & 7, bits = r.w + bit;
  f.wait_for_room(32, kRopSub);
  f.write(kRopSub, 0x300, c.rop_word);
  f.write(kRectSub, 0x13E4, XY(r.dx, r.dy));
  f.write(kRectSub, 0x13E8, XY(r.dx + r.w, r.dy + r.h));
  f.write(kRectSub, 0x13EC, zero_colour);
  f.write(kRectSub, 0x13F0, one_colour);
  f.write(kRectSub, 0x13F4, XY((bits + 31) & 0xFFE0, r.h));
  f.write(kRectSub, 0x13F8, XY(bits, r.h));
  f.write(kRectSub, 0x13FC, XY(r.dx - bit, r.dy));
  // The last row is read no further than the byte of its last pixel.
  const int32_t last_bytes = (bits - 1) / 8 + 1, dwords = (bits + 31) / 32;
  for (int32_t i = 0; i < r.h; ++i) {
    const uint32_t row = s.surface.line(r.sy + i) + uint32_t(r.sx >> 3);
    const int32_t bytes = i == r.h - 1 ? last_bytes : 4 * dwords;
    for (int32_t j = 0; j < dwords; ++j) {
      uint32_t v = 0;
      for (int32_t k = 0; k < 4 && 4 * j + k < bytes; ++k)
        v |= uint32_t(ByteOrZero(c.env.m(), s.surface, row + uint32_t(4 * j + k))) << (8 * k);
      f.wait_for_room(4, kRectSub);
      f.write(kRectSub, 0x1400, v);
    }
  }
}

#define KZ_INSTANTIATE(B)                                                                      \
  template Early ClipToHwSource<B>(HwCall<B>&, HeaderInfo&);                                  \
  template Early SortHwSource<B>(HwCall<B>&, const HeaderInfo&, bool, HwSource&);             \
  template uint32_t SourcePixel<B>(HwCall<B>&, const HwSource&, int32_t, int32_t);            \
  template UploadShape ShapeUpload<B>(const BltRect&, int32_t);                                \
  template void WriteImageHeader<B>(HwCall<B>&, const BltRect&, const UploadShape&, int32_t,   \
                                    int32_t);                                                  \
  template void SendUploadRows<B>(HwCall<B>&, const HwSource&, const BltRect&,                 \
                                  const UploadShape&, bool);                                   \
  template void SendExpansion<B>(HwCall<B>&, const HwSource&, const BltRect&, uint32_t, uint32_t);
// The templates are defined in this source file, so a pixel size has to be listed here before
// other files can link against it.
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
