/*
 * Draws a BitBlt whose destination is a 1-bit memory bitmap. MonoCore clips the rectangle, looks
 * up which operands the raster code reads and branches on that. A source that is not 1-bit memory
 * is either declined or first reduced to a temporary monochrome bitmap, with which MonoCore is
 * entered again. Brushes become one pattern byte per line, then DrawMonoLine combines destination,
 * pattern and source bytes. Results are 1 for done, including nothing left to draw, 0 for failure
 * and kDeclined for a call not handled; errors from building a temporary pass through.
 */
#include "cores/gen1/blit/mono_bitblt.h"

#include <cstring>
#include <optional>

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/pbrush.h"
#include "cores/depth8/colour_match.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/blit/mono_temp.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/blit/span_walk.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace dm = core::drawmode;
namespace pb = core::pbrush;

namespace {

// Distinct from 0: the call was understood but is not drawn here.
constexpr uint32_t kDeclined = 0xFFFFFFFF;

// The pattern byte of every line: a solid byte, or the brush's row y & 7 XORed with the
// pattern XOR byte. The byte applies unshifted to every byte of a line: the pattern is anchored
// at the bitmap's origin.
struct MonoBrush {
  bool solid = false;
  uint8_t solid_byte = 0;
  uint8_t rows[8] = {};
  uint8_t xor_byte = 0;
  uint8_t byte(int32_t y) const { return solid ? solid_byte : uint8_t(rows[y & 7] ^ xor_byte); }
};

// The caller's situation, which governs the solid shortcuts and the answer for a transparent
// hatched brush.
enum class BrushUse { Pattern, Span, SourcePattern };

// Brush preparation: either a result to answer at once, or the brush (and the code, which the
// solid shortcut may rewrite).
struct PreparedBrush {
  std::optional<uint32_t> result;
  MonoBrush brush;
};

// May rewrite code, so the caller must select the operation afterwards, and may store mask rows in
// the host's brush record. A result that is set ends the call, and brush is then not to be used.
template <int Bits>
PreparedBrush PrepareBrush(BlitEnv& env, sim::FarPtr16 ptr, const DrawMode& mode, BrushUse use,
                           uint8_t& code) {
  using T = BlitTraits<Bits>;
  PreparedBrush out;
  sim::Machine& m = env.m();
  const uint32_t size = pb::size(T::kBytes);
  const std::optional<uint32_t> at = core::Reach(m, ptr, size, sim::Access::Read);
  // The comma stores the answer in out and then returns out.
  if (!at) return out.result = 0, out;
  const uint32_t a = *at;
  sim::LinearMemory& mem = m.mem;
  const uint8_t flags = mem.read8(a + pb::kFlags);
  const uint16_t style = mem.read16(a + pb::kStyle);
  if (style == pb::kStyleHollow || style > pb::kStyleLast) return out.result = 0, out;

  // A colour pattern becomes mask rows: 1 where the pixel is the background.
  if (style >= pb::kStylePattern && !(flags & pb::kMonoPattern)) {
    if (!m.desc.writable(ptr.sel)) return out.result = 0, out;
    std::optional<depth8::ColourMatcher> matcher;
    const uint8_t* palette = nullptr;
    if constexpr (Bits == 8) {
      const uint32_t table = env.glue.shared().u32(core::hsb::kColorTable);
      if (!mem.is_ram(table, 1024)) return out.result = 0, out;
      palette = mem.span(table, 1024).data();
      const depth8::PaletteBytes pal(palette, 1024);
      matcher.emplace();
      // The 8-bit drawing mode holds palette indices; they are looked up so that pixels can be
      // compared as colours.
      matcher->SetConversionColours(depth8::PaletteColour(pal, uint8_t(mode.bk_color)),
                                    depth8::PaletteColour(pal, uint8_t(mode.text_color)));
    }
    const uint32_t bk = mode.bk_color & T::kPixelMask;
    for (uint32_t r = 0; r < 8; ++r) {
      uint32_t bits = 0;
      for (uint32_t c = 0; c < 8; ++c) {
        const uint32_t at = a + pb::kColourPattern + (8 * r + c) * T::kBytes;
        uint32_t bit;
        if constexpr (Bits == 8) {
          bit = uint32_t(matcher->NearerToBackground(depth8::PaletteBytes(palette, 1024), mem.read8(at)));
        } else {
          const uint32_t px = Bits == 16 ? mem.read16(at) : mem.read32(at);
          // Direct-colour pixels must equal the background after masking, with no nearest match:
          // at 16 bits, 0xFFFF equals a background of 0x7FFF because bit 15 is dropped.
          bit = (px & T::kPixelMask) == bk;
        }
        // Shifting in from the right leaves column 0 in bit 7.
        bits = bits << 1 | bit;
      }
      mem.write8(a + pb::kMaskRows + pb::kRowStride * r, uint8_t(bits));
    }
  }

  MonoBrush& b = out.brush;
  if (flags & pb::kMonoSolid) {
    b.solid = true;
    b.solid_byte = mem.read8(a + pb::kColourPattern);
    // These shortcuts concern codes of pattern and destination alone, so a call that also reads a
    // source skips them.
    if (use != BrushUse::SourcePattern) {
      const uint8_t c = b.solid_byte;
      // With P = 0, P ^ D (0x5A) and P | D (0xFA) leave D as it is, so the call is already done. P
      // & D (0xA0) is all zeros, and ~P | D (0xAF) is all ones; both become a plain pattern copy,
      // 0xF0, the latter with the byte turned to 0xFF.
      if (c == 0) {
        if (code == 0x5A || code == 0xFA) return out.result = 1, out;
        if (code == 0xA0) code = 0xF0;
        if (code == 0xAF) code = 0xF0, b.solid_byte = 0xFF;
      } else {
        // With P all ones, P & D and ~P | D both reduce to D, while P | D becomes a copy of the
        // pattern. 0x5A stays, since it inverts.
        if (code == 0xA0 || code == 0xAF) return out.result = 1, out;
        if (code == 0xFA) code = 0xF0;
      }
    }
  }
  // A transparent hatch would have to leave its background pixels alone, which one pattern byte
  // per line cannot express. Span calls go on and draw it opaque. A solid shortcut that answered
  // above takes precedence.
  if (style == pb::kStyleHatched && (mode.bk_mode & 3) == dm::kTransparent) {
    if (use == BrushUse::Pattern) return out.result = kDeclined, out;
    if (use == BrushUse::SourcePattern) return out.result = 0, out;
  }
  const uint32_t rows = style == pb::kStylePattern ? pb::kMonoRows : pb::kMaskRows;
  for (uint32_t r = 0; r < 8; ++r) b.rows[r] = mem.read8(a + rows + pb::kRowStride * r);
  // Mask rows hold 1 for the foreground. When the foreground value is 0 and the background is not,
  // the rows are flipped so that the foreground draws as 0: row 0x10 becomes 0xEF. A solid byte is
  // not affected.
  bool invert = false;
  if constexpr (Bits == 8) {
    invert = style == pb::kStyleHatched && mem.read16(a + pb::kFgColor) == 0 &&
             mem.read16(a + pb::kBgColor) != 0;
    invert = invert || ((flags & pb::kPrivateValid) && (mem.read8(a + pb::kPrivate) & pb::kPrivateDither) &&
                        mem.read8(a + pb::kBgColor) > mem.read8(a + pb::kDitherColor));
  } else {
    invert = style == pb::kStyleHatched && mem.read32(a + pb::kFgColor) == 0 &&
             mem.read32(a + pb::kBgColor) != 0;
  }
  b.xor_byte = invert ? 0xFF : 0;
  return out;
}

// What the rows of a call combine.
struct MonoOps {
  // The general path calls fragment once a pixel, the fast path calls kernel on whole rows; both
  // must stand for the same code.
  Rop3Fragment fragment = nullptr;
  RowKernel kernel = nullptr;
  // Borrowed, as src is: the caller's brush and surface must outlive the drawing.
  const MonoBrush* brush = nullptr;
  bool pattern_in_source = false;  // pattern-and-destination codes read the pattern there
  const MemSurface* src = nullptr;
  bool same = false;               // the source is the destination bitmap
};

// Changes the core's shared raster selection as well; brush and source are left for the caller to
// fill in.
MonoOps Ops(BlitEnv& env, uint8_t code) {
  MonoOps o;
  env.rop.SelectRop3(code);
  o.fragment = env.rop.rop3;
  o.kernel = env.st.isa->rop[code];
  return o;
}

inline unsigned BitAt(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// One line of w pixels from (dx, dy), its source from (sx, sy).
void DrawMonoLine(BlitEnv& env, const MemSurface& dst, const MonoOps& o, int32_t dx, int32_t dy,
                  int32_t w, int32_t sx, int32_t sy) {
  // w must be at least 1, which clipping ensures for rectangles. For dx = 5, w = 10 the pixels 5
  // to 14 touch bytes 0 and 1, so n = 2.
  const uint32_t b0 = uint32_t(dx) >> 3, b1 = uint32_t(dx + w - 1) >> 3, n = b1 - b0 + 1;
  uint8_t* d = dst.row(dy) + b0;
  const uint32_t f = o.src ? uint32_t(sx) >> 3 : 0, l = o.src ? uint32_t(sx + w - 1) >> 3 : 0;
  const uint8_t* raw = o.src ? o.src->row(sy) + f : nullptr;
  const uint8_t pattern = o.brush ? o.brush->byte(dy) : 0;

  if (!env.fast()) {
    // Pixel by pixel, right to left when the source lies left of the destination on its line.
    const bool reverse = o.same && sy == dy && sx < dx;
    for (int32_t k = 0; k < w; ++k) {
      const int32_t i = reverse ? w - 1 - k : k;
      // Counted from the first byte touched, since d already points there.
      const uint32_t x = uint32_t(dx + i) - b0 * 8;
      const uint32_t dv = BitAt(d, x) ? ~0u : 0;
      const uint32_t pv = o.brush && ((pattern >> (7 - ((dx + i) & 7))) & 1) ? ~0u : 0;
      const uint32_t sv = raw && BitAt(raw, uint32_t(sx + i) - f * 8) ? ~0u : 0;
      // Each operand is widened to all ones or all zeros, so one bit of the fragment's result is
      // enough.
      const uint32_t r = o.pattern_in_source ? o.fragment(dv, 0, pv) : o.fragment(dv, pv, sv);
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      d[x >> 3] = uint8_t((r & 1) ? d[x >> 3] | bit : d[x >> 3] & ~bit);
    }
    return;
  }

  // Stands in for an operand that is absent, so the kernel always has valid rows to read.
  const uint8_t* zero = env.st.zeros(n);
  uint8_t* pat = nullptr;
  if (o.brush) {
    pat = env.st.row(BlitState::kPattern, n);
    std::memset(pat, pattern, n);
  }
  uint8_t* src = nullptr;
  if (raw) {
    // Source bytes aligned to the destination's bytes; bytes outside the needed ones read as 0.
    src = env.st.row(BlitState::kSource, n);
    // The source column that falls on bit 7 of the first destination byte. For dx = 5, sx = 3 it
    // is -2, so o8 = 6 and i0 = -1: the first byte is raw[0] >> 2, which moves column 3 to column
    // 5. Taking o8 off first makes the division exact for negative values too.
    const int32_t base = sx - (dx & 7);
    const int32_t o8 = base & 7, i0 = (base - o8) / 8;
    auto at = [&](int32_t i) -> uint32_t {
      return i >= int32_t(f) && i <= int32_t(l) ? raw[i - int32_t(f)] : 0;
    };
    // The whole line is gathered before the kernel writes, so overlap within one line of the same
    // bitmap does no harm.
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t i = i0 + int32_t(k);
      src[k] = uint8_t(o8 ? (at(i) << o8 | at(i + 1) >> (8 - o8)) : at(i));
    }
  }
  uint8_t left = LeftEdgeMask[dx & 7];
  const uint8_t right = RightEdgeMask[(dx + w - 1) & 7];
  // A line within one byte has both its edges there, so the masks are combined and the second
  // merge is skipped.
  if (n == 1) left &= right;
  // The kernel overwrites whole bytes; the end bytes are saved so that pixels outside the line can
  // be put back.
  const uint8_t first = d[0], last = d[n - 1];
  if (o.pattern_in_source) o.kernel(d, zero, pat ? pat : zero, n);
  else o.kernel(d, pat ? pat : zero, src ? src : zero, n);
  d[0] = uint8_t((d[0] & left) | (first & ~left));
  if (n > 1) d[n - 1] = uint8_t((d[n - 1] & right) | (last & ~right));
}

void DrawMonoRows(BlitEnv& env, const MemSurface& dst, const MonoOps& o, const BltRect& rc) {
  // Within one bitmap, moving down must start at the bottom: with sy = 0, dy = 2, h = 5, row 4
  // goes to row 6 before row 2 overwrites it.
  const bool up = o.same && rc.sy <= rc.dy;
  for (int32_t k = 0; k < rc.h; ++k) {
    const int32_t i = up ? rc.h - 1 - k : k;
    DrawMonoLine(env, dst, o, rc.dx, rc.dy + i, rc.w, rc.sx, rc.sy + i);
  }
}

uint32_t DrawMonoSpans(BlitEnv& env, const BitBltCall& call, const MemSurface& dst, const MonoOps& o) {
  // The spans, not the call's rectangle, say what is drawn, and the frame's source dword leads to
  // them. The source position is 0, 0 because span calls have no source operand.
  return WalkSpanList(env, call.src_dword, dst.width, dst.height,
                      [&](int32_t x0, int32_t x1, int32_t y) {
                        DrawMonoLine(env, dst, o, x0, y, x1 - x0, 0, 0);
                      });
}

template <int Bits>
uint32_t MonoCore(BlitEnv& env, const BitBltCall& call);

void FreeTemp(BlitEnv& env) {
  const uint16_t handle = env.hw().u16(hwinfo::kTempMonoHandle);
  if (handle) env.glue.call_free_global(env.r, handle);
}

// A screen or video-memory source reduced to a temporary copy, and the call drawn again from it
// on the clipped rectangle.
template <int Bits>
uint32_t FromScreenTemp(BlitEnv& env, const BitBltCall& call, const HeaderInfo& info,
                        const DrawMode& mode, const BltRect& rc) {
  core::RecordView shared = env.glue.shared();
  // Saved because the build may run with translation off; both exits below put it back before
  // anything else is drawn or returned.
  const uint8_t translate = shared.u8(core::hsb::kTranslateActive);
  const std::optional<ReadBackSource> rb = VideoMemorySource(env, call.src, info, rc);
  if (!rb) return 0;
  // Has to be set before the build, as the read-back takes its offset and pitch from here.
  env.st.read_back = *rb;
  if (info.reserved1 == env.vram_tag()) shared.set_u8(core::hsb::kTranslateActive, 0);
  const uint32_t built = MonoTempFromScreen<Bits>(env, mode, rc.sy, rc.h, rc.sx, rc.w);
  if (built != 1) {
    shared.set_u8(core::hsb::kTranslateActive, translate);
    return built;
  }
  const sim::FarPtr16 temp = MonoTempHeader(env);
  WriteFrameSource(env.m(), call, temp, 0, 0);
  shared.set_u8(core::hsb::kTranslateActive, translate);
  BitBltCall again = call;
  again.src = temp;
  // The temporary holds just the clipped rectangle, so its source origin is 0, 0.
  again.rect = {rc.dx, rc.dy, 0, 0, rc.w, rc.h};
  const uint32_t result = MonoCore<Bits>(env, again);
  // Freed whatever the drawing answered.
  FreeTemp(env);
  return result;
}

template <int Bits>
uint32_t SourcePatternPath(BlitEnv& env, const BitBltCall& call, const MemSurface& dst,
                           const std::optional<DrawMode>& mode, BltRect rc) {
  if (call.src.is_null()) return 0;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), call.src);
  if (!info) return 0;
  // Clipping comes before the drawing-mode test, so an empty rectangle answers 1 even when the
  // mode cannot be read.
  if (!ClipToSource(rc, info->width, info->height)) return 1;
  if (!mode) return 0;
  if (InVideoMemory(env, call.src, *info)) return FromScreenTemp<Bits>(env, call, *info, *mode, rc);
  if (info->bits_per_pixel != 1) {
    const uint32_t built = MonoTempFromBitmap<Bits>(env, call.src, *mode, rc.sy, rc.h);
    if (built != 1) return built;
    const sim::FarPtr16 temp = MonoTempHeader(env);
    WriteFrameSource(env.m(), call, temp, std::nullopt, 0);
    BitBltCall again = call;
    again.src = temp;
    // The temporary is built from h lines starting at sy but is not cut in x: a source at (40,
    // 100) is read at (40, 0).
    again.rect = {rc.dx, rc.dy, rc.sx, 0, rc.w, rc.h};
    const uint32_t result = MonoCore<Bits>(env, again);
    FreeTemp(env);
    return result;
  }
  const std::optional<MemSurface> src = ReadMemSurface(env.m(), call.src, false, env.vram_tag());
  if (!src) return 0;
  if (call.brush.is_null()) return 0;
  uint8_t code = call.rop;
  const PreparedBrush b = PrepareBrush<Bits>(env, call.brush, *mode, BrushUse::SourcePattern, code);
  if (b.result) return *b.result;
  MonoOps o = Ops(env, code);
  o.brush = &b.brush;
  o.src = &*src;
  // Recognized by equal far pointers; this is what makes the drawing order guard against overlap.
  o.same = call.src == call.dest;
  DrawMonoRows(env, dst, o, rc);
  return 1;
}

template <int Bits>
uint32_t SourcePath(BlitEnv& env, const BitBltCall& call, const MemSurface& dst,
                    const std::optional<DrawMode>& mode, BltRect rc) {
  if (call.src.is_null()) return 0;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), call.src);
  if (!info) return 0;
  if (!ClipToSource(rc, info->width, info->height)) return 1;
  if (InVideoMemory(env, call.src, *info)) {
    if (!mode) return 0;
    return FromScreenTemp<Bits>(env, call, *info, *mode, rc);
  }
  // Without a pattern, a colour bitmap in memory is declined rather than converted as
  // SourcePatternPath does.
  if (info->bits_per_pixel != 1) return kDeclined;
  const std::optional<MemSurface> src = ReadMemSurface(env.m(), call.src, false, env.vram_tag());
  if (!src) return 0;
  MonoOps o = Ops(env, call.rop);
  o.src = &*src;
  o.same = call.src == call.dest;
  DrawMonoRows(env, dst, o, rc);
  return 1;
}

// Also entered from the paths below it with a temporary source; being 1-bit memory, that source is
// drawn directly and the recursion stops.
template <int Bits>
uint32_t MonoCore(BlitEnv& env, const BitBltCall& call) {
  if (call.dest.is_null()) return 0;
  const std::optional<MemSurface> dst = ReadMemSurface(env.m(), call.dest, true, env.vram_tag());
  if (!dst) return 0;
  if (dst->bits_per_pixel != 1) return kDeclined;
  // May be empty: destination-only codes and plain copies from 1-bit memory work without a drawing
  // mode, and the other branches test it.
  const std::optional<DrawMode> mode = ReadDrawMode(env.m(), call.draw_mode);
  const uint8_t usage = Rop3OperandUsage[call.rop];
  const bool pattern = usage & kRopReadsPattern, source = usage & kRopReadsSource;
  BltRect rc = call.rect;
  if (!ClipToDestination(rc, dst->width, dst->height, source)) return 1;
  if (pattern && source) return SourcePatternPath<Bits>(env, call, *dst, mode, rc);
  if (source) return SourcePath<Bits>(env, call, *dst, mode, rc);
  // Reached only when no source is read, so the frame's source field is free to carry the span
  // list.
  const bool spans = mode && (mode->bk_mode & dm::kSpanListFlag);
  if (pattern) {
    if (call.brush.is_null() || !mode) return 0;
    uint8_t code = call.rop;
    const PreparedBrush b = PrepareBrush<Bits>(env, call.brush, *mode,
                                               spans ? BrushUse::Span : BrushUse::Pattern, code);
    if (b.result) return *b.result;
    // Built from code, not call.rop, because the solid shortcut may have replaced it.
    MonoOps o = Ops(env, code);
    o.brush = &b.brush;
    o.pattern_in_source = true;
    if (spans) return DrawMonoSpans(env, call, *dst, o);
    DrawMonoRows(env, *dst, o, rc);
    return 1;
  }
  // Destination only: 0x00, 0x55, 0xAA or 0xFF; Output's span fills apply to their spans.
  if (call.rop == 0xAA) return 1;
  const MonoOps o = Ops(env, call.rop);
  if (spans) return DrawMonoSpans(env, call, *dst, o);
  DrawMonoRows(env, *dst, o, rc);
  return 1;
}

}  // namespace

template <int Bits>
uint32_t MonoBitBlt(BlitEnv& env) {
  // The frame is decoded once; redraws from a temporary pass a changed copy of the call instead of
  // reading it again.
  const std::optional<BitBltCall> call = ReadBitBltFrame(env.m(), env.r);
  if (!call) return 0;
  return MonoCore<Bits>(env, *call);
}

template uint32_t MonoBitBlt<8>(BlitEnv&);
template uint32_t MonoBitBlt<16>(BlitEnv&);
template uint32_t MonoBitBlt<32>(BlitEnv&);

}  // namespace kz::gen1
