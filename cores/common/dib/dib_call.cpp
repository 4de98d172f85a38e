/*
 * Gathers what a SetDIBitsToDevice transfer needs from simulated memory, testing that memory
 * before reading it. ReadDibFrame comes first; ReadDibTarget turns its pointers into a destination
 * and a clip, and ClipSpan combines frame, header and clip into the columns and lines to draw.
 * LocateLines or LocateStream finds the pixel data, and DirectFirst the place where the processor
 * can write. Failures come back as empty or null results, except that ReadDibTarget answers 0 and
 * uses an empty result to mean carry on.
 */
#include "cores/common/dib/dib_call.h"

#include <algorithm>

#include "cores/common/far_to_flat.h"
#include "cores/common/host_access.h"
#include "cores/common/records/gdi_headers.h"

namespace kz::core::dib {

namespace de = core::dibengine;

std::optional<DibFrame> ReadDibFrame(sim::Machine& m, const sim::Regs& r) {
  const std::optional<uint32_t> reach =
      Reach(m, r.frame_selector, uint16_t(r.frame_pointer), frame::kSize, sim::Access::Read);
  if (!reach) return std::nullopt;
  const uint32_t a = *reach;
  auto far = [&](uint32_t o) { return sim::FarPtr16::from_dword(m.mem.read32(a + o)); };
  // Going through int16_t keeps the sign, so a stored 0xFFFE becomes -2.
  auto s16 = [&](uint32_t o) { return int32_t(int16_t(m.mem.read16(a + o))); };
  DibFrame f;
  f.color_info = far(frame::kColorInfo);
  f.bitmap_info = far(frame::kBitmapInfo);
  f.bits = far(frame::kBits);
  f.clip_rect = far(frame::kClipRect);
  f.pdevice = far(frame::kPDevice);
  f.num_scans = s16(frame::kNumScans);
  f.start_scan = s16(frame::kStartScan);
  f.dest_y = s16(frame::kDestY);
  f.dest_x = s16(frame::kDestX);
  return f;
}

std::optional<ClipRect> ReadClipRect(sim::Machine& m, sim::FarPtr16 p) {
  const std::optional<uint32_t> reach = p.is_null() ? std::nullopt : Reach(m, p, 8, sim::Access::Read);
  if (!reach) return std::nullopt;
  const uint32_t a = *reach;
  auto s16 = [&](uint32_t o) { return int32_t(int16_t(m.mem.read16(a + o))); };
  return ClipRect{s16(0), s16(2), s16(4), s16(6)};
}

std::optional<DibDest> ReadDibDest(sim::Machine& m, sim::FarPtr16 p, uint32_t vram_tag) {
  // A flat selector covers every address: the header must also lie in mapped memory.
  const std::optional<uint32_t> reach =
      p.is_null() ? std::nullopt : Reach(m, p, de::kDeltaScan, sim::Access::Read);
  if (!reach) return std::nullopt;
  const uint32_t h = *reach;
  DibDest d;
  // A zero vram_tag turns matching off, so a header whose own field is zero is not taken for a
  // device bitmap.
  d.tagged = vram_tag && m.mem.read32(h + de::kReserved1) == vram_tag;
  if (!d.tagged) return d;
  // Only a tagged header has its later fields read, so the full record is checked here and not for
  // the screen.
  if (!Reach(m, p, de::kSize, sim::Access::Read)) return std::nullopt;
  d.width = int16_t(m.mem.read16(h + de::kWidth));
  d.height = int16_t(m.mem.read16(h + de::kHeight));
  d.pitch = m.mem.read32(h + de::kDeltaScan);
  d.offset = m.mem.read32(h + de::kDriverReserved);
  return d;
}

std::optional<DibLines> LocateLines(CoreGlue& glue, sim::Regs& r, sim::FarPtr16 bits,
                                    uint32_t stride, int32_t lo, int32_t hi, uint32_t bytes) {
  sim::Machine& m = glue.machine();
  if (lo < 0 || hi < lo) return std::nullopt;
  const uint64_t first = uint64_t(bits.off) + uint64_t(lo) * stride;
  const uint64_t end = uint64_t(bits.off) + uint64_t(hi) * stride + bytes;
  if (end > 0xFFFFFFFFull) return std::nullopt;
  DibLines l;
  l.stride = stride;
  if (m.desc.readable(bits.sel) && m.desc.covers(bits.sel, uint32_t(first), uint32_t(end - first))) {
    // The selector covers the lines, but (a flat one above all) may cover memory nobody mapped.
    const uint64_t base = m.desc.lookup(bits.sel)->base;
    if (base + end > 0xFFFFFFFFull || !m.mem.is_ram(uint32_t(base + first), end - first)) return std::nullopt;
    l.base = uint32_t(base) + bits.off;
    return l;
  }
  if (!m.desc.readable(bits.sel)) return std::nullopt;
  const sim::FarPtr32 flat = FarToFlat(glue, r, bits.off, bits.sel);
  const uint64_t a = uint64_t(flat.off) + (first - bits.off);
  if (a + (end - first) > 0xFFFFFFFFull || !m.mem.is_ram(uint32_t(a), end - first)) return std::nullopt;
  l.base = flat.off;
  l.flat = true;
  return l;
}

std::span<const uint8_t> LocateStream(CoreGlue& glue, sim::Regs& r, sim::FarPtr16 bits,
                                      uint32_t size) {
  sim::Machine& m = glue.machine();
  if (bits.is_null() || !m.desc.readable(bits.sel) || size == 0) return {};
  uint32_t a = 0;
  if (m.desc.covers(bits.sel, bits.off, size)) {
    a = m.desc.lookup(bits.sel)->base + bits.off;
  } else {
    a = FarToFlat(glue, r, bits.off, bits.sel).off;
  }
  const sim::Region* region = m.mem.find(a, 1);
  if (!region || !region->ram) return {};
  // The result may be shorter than size: with a region at 0x10000 of 0x1000 bytes, a stream of
  // 0x400 bytes at 0x10F00 is cut to 0x100.
  const uint32_t n = uint32_t(std::min<uint64_t>(size, uint64_t(region->base) + region->size - a));
  return m.mem.span(a, n);
}

Early ReadDibTarget(sim::Machine& m, const DibFrame& f, uint32_t vram_tag, int32_t screen_w,
                    int32_t screen_h, const ClipRect& fallback, DibTarget& out) {
  if (f.bits.is_null() || f.pdevice.is_null()) return 0;
  const std::optional<DibDest> dest = ReadDibDest(m, f.pdevice, vram_tag);
  if (!dest) return 0;
  out.dest = *dest;
  const std::optional<ClipRect> given = ReadClipRect(m, f.clip_rect);
  // ReadClipRect gives the same empty result for a null and an unreadable pointer; only the null
  // one may use the fallback.
  if (!given && !f.clip_rect.is_null()) return 0;  // a clip that cannot be read
  out.clip_given = given.has_value();
  const int32_t w = out.dest.tagged ? out.dest.width : screen_w;
  const int32_t h = out.dest.tagged ? out.dest.height : screen_h;
  out.clip = TransferClip(given, fallback, w, h);
  return std::nullopt;
}

const uint8_t* ColourInfoTable(sim::Machine& m, sim::FarPtr16 p) {
  if (p.is_null() || !m.desc.readable(p.sel)) return nullptr;
  const std::optional<uint32_t> limit = m.desc.limit(p.sel);
  // All 65,536 one-byte entries must be present, so that any 16-bit pixel value can index the
  // table without a bounds test.
  if (!limit || *limit < 0xFFFF || !m.desc.covers(p.sel, p.off, 0x10000)) return nullptr;
  const uint32_t a = m.desc.linear(p, 0x10000, sim::Access::Read);
  return m.mem.is_ram(a, 0x10000) ? m.mem.span(a, 0x10000).data() : nullptr;
}

std::optional<DibSpan> ClipSpan(const DibFrame& f, const DibHeader& h, const ClipRect& clip, int32_t round_below) {
  DibSpan s;
  s.x = f.dest_x;
  s.w = ClipWidth(s.x, h.width, clip);
  if (s.w <= 0) return std::nullopt;
  const std::optional<Band> band = ClipBand(f.start_scan, f.num_scans, h.height, f.dest_y, clip);
  if (!band) return std::nullopt;
  s.band = *band;
  if (h.bit_count >= 8 && s.x < clip.left) {
    s.skip = clip.left - s.x;
    // Rounding down leaves up to three columns left of the clip in the span: x = 10, clip.left =
    // 17, w = 50 and round_below = 64 turn a skip of 7 into 4, so xc = 14 and wc = 46.
    if (h.bit_count == 8 && band->lines == 1 && s.w < round_below) s.skip &= ~3;
  }
  s.wc = s.w - s.skip;
  s.xc = s.x + s.skip;
  return s;
}

std::optional<uint32_t> DirectFirst(sim::Machine& m, uint64_t base, uint32_t pitch, const DibSpan& s, uint32_t px_bytes) {
  const uint64_t first = base + uint64_t(s.band.y) * pitch + uint64_t(s.xc) * px_bytes;
  // The last line counts only its pixels: 3 lines at pitch 640 with 100 pixels of 2 bytes span
  // 1480 bytes. wc must be above 0, since a negative width would wrap in this unsigned arithmetic.
  const uint64_t extent = uint64_t(s.band.lines - 1) * pitch + uint64_t(s.wc) * px_bytes;
  if (first + extent > 0xFFFFFFFFull || !m.mem.is_ram(uint32_t(first), extent)) return std::nullopt;
  return uint32_t(first);
}

}  // namespace kz::core::dib
