#include "cores/gen1/blit/sw_bitblt.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "cores/common/host_shared_block.h"
#include "cores/common/records/drawmode.h"
#include "cores/depth8/byte_rows.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/blit/colour_brush.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/blit/mono_bitblt.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/blit/row_painter.h"
#include "cores/gen1/blit/span_walk.h"

namespace kz::gen1 {

namespace dm = core::drawmode;

namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

template <int Bits>
uint8_t* DestRow(BlitEnv& env, const MemSurface& d, int32_t x, int32_t y, int32_t n) {
  constexpr uint32_t B = BlitTraits<Bits>::kBytes;
  return env.mem().span(d.line(y) + uint32_t(x) * B, uint32_t(n) * B).data();
}

// The destination of a call: the frame, and the surface when the destination has the build's
// depth. `result` is set when the entry is to answer at once (or hand over to MonoBitBlt).
template <int Bits>
struct Destination {
  std::optional<BitBltCall> call;
  std::optional<MemSurface> surface;
  std::optional<uint32_t> result;
};

template <int Bits>
Destination<Bits> OpenDestination(BlitEnv& env) {
  Destination<Bits> d;
  d.call = ReadBitBltFrame(env.m(), env.r);
  if (!d.call || d.call->dest.is_null()) return d.result = 0, d;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), d.call->dest);
  if (!info) return d.result = 0, d;
  if (info->bits_per_pixel == 1) return d.result = MonoBitBlt<Bits>(env), d;
  if (info->bits_per_pixel != Bits) return d.result = kDeclined, d;
  d.surface = ReadMemSurface(env.m(), d.call->dest, true, env.vram_tag());
  if (!d.surface) d.result = 0;
  return d;
}

// A source of slot 9 or 11.
struct SourcePlan {
  enum Kind { Screen, Colour, Mono } kind = Colour;
  MemSurface surface;
  ReadBackSource read_back;
  bool translate = false;  // 8-bit build: screen pixels through the host's second table
  bool same = false;       // the destination bitmap itself
};

// Clips the rectangle to the source and sorts the source into its kind. Either answers at once
// or leaves the plan.
// `video_only`: a source outside video memory is left to the host (the 8-bit build's slot 9).
template <int Bits>
std::optional<uint32_t> PlanSource(BlitEnv& env, const BitBltCall& call, BltRect& rc,
                                   SourcePlan& plan, bool needs_brush, bool video_only) {
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), call.src);
  if (!info) return 0;
  if (!ClipToSource(rc, info->width, info->height)) return 1;
  // Slot 11 tests the brush after the clipping and before the source's kind.
  if (needs_brush && call.brush.is_null()) return 0;
  if (InVideoMemory(env, call.src, *info)) {
    plan.kind = SourcePlan::Screen;
    const std::optional<ReadBackSource> rb = VideoMemorySource(env, call.src, *info, rc);
    if (!rb) return 0;
    plan.read_back = *rb;
    env.st.read_back = plan.read_back;
    if constexpr (Bits == 8) {
      plan.translate = info->reserved1 != env.vram_tag() &&
                       env.glue.shared().u8(core::hsb::kTranslateActive) != 0;
    }
    return std::nullopt;
  }
  if (video_only) return kDeclined;
  if (info->bits_per_pixel != Bits && info->bits_per_pixel != 1) return kDeclined;
  const std::optional<MemSurface> s = ReadMemSurface(env.m(), call.src, false, env.vram_tag());
  if (!s) return 0;
  plan.surface = *s;
  plan.kind = info->bits_per_pixel == 1 ? SourcePlan::Mono : SourcePlan::Colour;
  plan.same = call.src == call.dest;
  return std::nullopt;
}

struct SourceColours {
  uint32_t one = 0, zero = 0;  // a 1-bit source's 1 and 0 bits
  bool transparent = false;    // leave the destination where the source is background
  uint32_t background = 0;
};

// Pixels x .. x + n - 1 of line y of a 1-bit surface as colour pixels; with flags, also each
// pixel's bit. Reads only the bytes that hold those pixels.
template <int Bits>
const uint8_t* ExpandMonoRow(BlitEnv& env, const MemSurface& s, int32_t x, int32_t y, int32_t n,
                             const SourceColours& c, uint8_t* flags) {
  using P = RowPainter<Bits>;
  const uint32_t first = uint32_t(x) >> 3, last = uint32_t(x + n - 1) >> 3;
  const uint8_t* bits = env.mem().span(s.line(y) + first, last - first + 1).data();
  uint8_t* out = env.st.row(BlitState::kSource, size_t(n) * P::B);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t xx = uint32_t(x + i);
    const unsigned bit = (bits[(xx >> 3) - first] >> (7 - (xx & 7))) & 1;
    P::store(out + size_t(i) * P::B, bit ? c.one : c.zero);
    if (flags) flags[i] = uint8_t(bit);
  }
  return out;
}

// The fast path's expansion of a 1-bit source: the eight pixels of every byte value, laid out
// once per call, copied per source byte.
template <int Bits>
class MonoExpander {
 public:
  static constexpr size_t B = BlitTraits<Bits>::kBytes;
  MonoExpander(BlitEnv& env, const SourceColours& c) : env_(env) {
    table_ = env.st.row(BlitState::kExpand, 256 * 8 * B);
    for (uint32_t v = 0; v < 256; ++v)
      for (uint32_t k = 0; k < 8; ++k)
        RowPainter<Bits>::store(table_ + (8 * v + k) * B, (v >> (7 - k)) & 1 ? c.one : c.zero);
  }
  const uint8_t* row(const MemSurface& s, int32_t x, int32_t y, int32_t n) const {
    const uint32_t first = uint32_t(x) >> 3, last = uint32_t(x + n - 1) >> 3;
    const uint8_t* bits = env_.mem().span(s.line(y) + first, last - first + 1).data();
    uint8_t* out = env_.st.row(BlitState::kSource, (last - first + 1) * 8 * B);
    for (uint32_t k = 0; k <= last - first; ++k)
      std::memcpy(out + k * 8 * B, table_ + size_t(bits[k]) * 8 * B, 8 * B);
    return out + (uint32_t(x) & 7) * B;
  }

 private:
  BlitEnv& env_;
  uint8_t* table_;
};

template <int Bits>
const uint8_t* BackgroundFlags(BlitEnv& env, const uint8_t* s, int32_t n, const SourceColours& c) {
  using P = RowPainter<Bits>;
  using T = BlitTraits<Bits>;
  if (!c.transparent) return nullptr;
  uint8_t* f = env.st.row(BlitState::kFlags, size_t(n));
  for (int32_t i = 0; i < n; ++i)
    f[i] = (P::load(s + size_t(i) * P::B) & T::kPixelMask) == (c.background & T::kPixelMask);
  return f;
}

// Screen pixels through the host's second translate table (8-bit build).
const uint8_t* TranslateRow(BlitEnv& env, const uint8_t* s, int32_t n, uint32_t table) {
  uint8_t* out = env.st.row(BlitState::kSource, size_t(n));
  const uint8_t* t = env.mem().span(table, 512).data();
  for (int32_t i = 0; i < n; ++i) out[i] = t[2 * s[i]];
  return out;
}

template <int Bits>
uint32_t DrawSource(BlitEnv& env, const MemSurface& dst, const BltRect& rc, const SourcePlan& plan,
                    ReadBack<Bits>* rb, const RowPainter<Bits>& painter,
                    const PatternRows<Bits>* pattern, const SourceColours& c) {
  constexpr uint32_t B = BlitTraits<Bits>::kBytes;
  sim::LinearMemory& mem = env.mem();
  auto line = [&](int32_t i, const uint8_t* s, const uint8_t* skip) {
    uint8_t* d = DestRow<Bits>(env, dst, rc.dx, rc.dy + i, rc.w);
    painter.paint(d, pattern ? pattern->at(rc.dx, rc.dy + i) : nullptr, s, skip, rc.w);
  };
  switch (plan.kind) {
    case SourcePlan::Screen: {
      uint32_t table = 0;
      if (plan.translate) {
        table = env.glue.shared().u32(core::hsb::kSecondTable);
        if (!mem.is_ram(table, 512)) table = 0;
      }
      rb->run([&](int32_t row, int32_t n, uint32_t first, uint32_t pitch) {
        for (int32_t k = 0; k < n; ++k) {
          const uint8_t* s = mem.span(first + uint32_t(k) * pitch, uint32_t(rc.w) * B).data();
          if (table) s = TranslateRow(env, s, rc.w, table);
          line(row + k, s, BackgroundFlags<Bits>(env, s, rc.w, c));
        }
      });
      break;
    }
    case SourcePlan::Colour: {
      const bool up = plan.same && rc.dy >= rc.sy;
      for (int32_t k = 0; k < rc.h; ++k) {
        const int32_t i = up ? rc.h - 1 - k : k;
        const uint8_t* s =
            mem.span(plan.surface.line(rc.sy + i) + uint32_t(rc.sx) * B, uint32_t(rc.w) * B).data();
        line(i, s, BackgroundFlags<Bits>(env, s, rc.w, c));
      }
      break;
    }
    case SourcePlan::Mono: {
      if (env.fast() && !c.transparent && int64_t(rc.w) * rc.h >= 1024) {
        const MonoExpander<Bits> expand(env, c);
        for (int32_t i = 0; i < rc.h; ++i)
          line(i, expand.row(plan.surface, rc.sx, rc.sy + i, rc.w), nullptr);
        break;
      }
      uint8_t* flags = c.transparent ? env.st.row(BlitState::kFlags, size_t(rc.w)) : nullptr;
      for (int32_t i = 0; i < rc.h; ++i)
        line(i, ExpandMonoRow<Bits>(env, plan.surface, rc.sx, rc.sy + i, rc.w, c, flags), flags);
      break;
    }
  }
  return 1;
}

// The 8-bit build's byte-pixel line work, with the core's current fragment selected.
depth8::ByteRop SelectBytes(BlitEnv& env, uint8_t code, depth8::ByteOperands operands) {
  env.rop.SelectRop3(code);
  depth8::ByteRop op = depth8::SelectByteRop(code, operands);
  op.fragment = env.rop.rop3;
  return op;
}

// Slot 8 of the 8-bit build: fills by aligned stores, every other code as DSTINVERT through the
// dwords that each line touches, cut where the line's bytes end.
void DstBytes(BlitEnv& env, const MemSurface& d, const BltRect& rc, uint8_t code) {
  sim::LinearMemory& mem = env.mem();
  const depth8::DwordSpan span = depth8::DwordSpan::Of(rc.dx, rc.w);
  for (int32_t i = 0; i < rc.h; ++i) {
    const uint32_t line = d.line(rc.dy + i);
    if (code == 0x00 || code == 0xFF) {
      const uint32_t at = line + uint32_t(rc.dx);
      depth8::FillBytes(mem.span(at, uint32_t(rc.w)).data(), at, rc.w, code);
      continue;
    }
    const uint32_t held = std::min(span.bytes, d.line_bytes_held(rc.dy + i) - span.first);
    depth8::InvertDwords(mem.span(line + span.first, held).data(), rc.dx, rc.w, held);
  }
}

// Slot 9 of the 8-bit build from video memory: each line of a chunk copied, or combined by the
// fragment at its ends and a FastByteRop routine in between; screen pixels through the host's
// second table while its translation is on.
void ScreenSourceBytes(BlitEnv& env, const MemSurface& dst, const BltRect& rc,
                       const SourcePlan& plan, ReadBack<8>& rb, uint8_t code) {
  sim::LinearMemory& mem = env.mem();
  const depth8::ByteRop op = SelectBytes(env, code, depth8::ByteOperands::Source);
  const uint8_t* table = nullptr;
  if (plan.translate) {
    const uint32_t t = env.glue.shared().u32(core::hsb::kSecondTable);
    if (mem.is_ram(t, 512)) table = mem.span(t, 512).data();
  }
  rb.run([&](int32_t row, int32_t n, uint32_t first, uint32_t pitch) {
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* s = mem.span(first + uint32_t(k) * pitch, uint32_t(rc.w)).data();
      uint8_t* d = DestRow<8>(env, dst, rc.dx, rc.dy + row + k, rc.w);
      if (table && code == 0xCC) depth8::TranslatedCopy(d, s, rc.w, table);
      else if (table) depth8::TranslatedSourceLine(op, d, s, rc.w, table);
      else if (code == 0xCC) std::memcpy(d, s, size_t(rc.w));
      else depth8::SourceLine(op, d, s, rc.w, rc.dx);
    }
  });
}

// Slot 10 of the 8-bit build with a solid or colour brush: PATCOPY of a solid colour by aligned
// stores (outside span lists), every other case by the fragment at the ends of each line or span
// and a FastByteRop routine in between, the pattern row in phase from an 8-pixel boundary.
uint32_t PatternBytes(BlitEnv& env, const MemSurface& dst, const BltRect& rc,
                      const BitBltCall& call, const ColourBrush& brush, bool spans) {
  sim::LinearMemory& mem = env.mem();
  const bool solid = brush.kind == BrushKind::Solid;
  const bool fill = solid && call.rop == 0xF0 && !spans;
  const depth8::ByteRop op = SelectBytes(env, call.rop, depth8::ByteOperands::Pattern);
  uint8_t rows[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) rows[y][x] = uint8_t(solid ? brush.solid : brush.pattern[y][x]);
  auto row = [&](int32_t x0, int32_t x1, int32_t y) {
    const uint32_t at = dst.line(y) + uint32_t(x0);
    uint8_t* d = mem.span(at, uint32_t(x1 - x0)).data();
    if (fill) depth8::FillBytes(d, at, x1 - x0, uint8_t(brush.solid));
    else depth8::PatternLine(op, d, x1 - x0, x0, rows[y & 7], solid ? 4 : 8);
  };
  if (!spans) {
    for (int32_t i = 0; i < rc.h; ++i) row(rc.dx, rc.dx + rc.w, rc.dy + i);
    return 1;
  }
  return WalkSpanList(env, call.src_dword, dst.width, dst.height, row);
}

}  // namespace

template <int Bits>
uint32_t SwBitBltDst(BlitEnv& env) {
  Destination<Bits> d = OpenDestination<Bits>(env);
  if (d.result) return *d.result;
  BltRect rc = d.call->rect;
  if (!ClipToDestination(rc, d.surface->width, d.surface->height, false)) return 1;
  const uint8_t r = d.call->rop;
  if (r == 0xAA) return 1;
  if constexpr (Bits == 8) {
    if (env.fast()) return DstBytes(env, *d.surface, rc, r), 1;
  }
  // The host sends only the destination-only codes; any other is drawn as DSTINVERT.
  const RowPainter<Bits> painter = r == 0x00   ? RowPainter<Bits>::Fill(env, 0)
                                   : r == 0xFF ? RowPainter<Bits>::Fill(env, BlitTraits<Bits>::kWhite)
                                               : RowPainter<Bits>::Rop(env, 0x55);
  for (int32_t i = 0; i < rc.h; ++i)
    painter.paint(DestRow<Bits>(env, *d.surface, rc.dx, rc.dy + i, rc.w), nullptr, nullptr, nullptr,
                  rc.w);
  return 1;
}

namespace {

// The common opening of slots 9 and 11: destination, drawing mode, clipping to destination and
// source, and the source's kind (slot 11 tests the source pointer before anything else, and the
// brush pointer before the source's kind).
template <int Bits>
struct SourceCall {
  Destination<Bits> d;
  std::optional<DrawMode> mode;
  BltRect rc;
  SourcePlan plan;
  std::optional<ReadBack<Bits>> rb;
  std::optional<uint32_t> result;
};

template <int Bits>
void OpenSourceCall(BlitEnv& env, bool source_first, SourceCall<Bits>& sc) {
  if (source_first) {
    const std::optional<BitBltCall> first = ReadBitBltFrame(env.m(), env.r);
    if (!first || first->src.is_null()) return void(sc.result = 0);
  }
  sc.d = OpenDestination<Bits>(env);
  if (sc.d.result) return void(sc.result = sc.d.result);
  const BitBltCall& call = *sc.d.call;
  sc.mode = ReadDrawMode(env.m(), call.draw_mode);
  if (!sc.mode) return void(sc.result = 0);
  sc.rc = call.rect;
  if (!ClipToDestination(sc.rc, sc.d.surface->width, sc.d.surface->height, true))
    return void(sc.result = 1);
  if (call.src.is_null()) return void(sc.result = 0);
  const bool video_only = Bits == 8 && !source_first;
  if (std::optional<uint32_t> res =
          PlanSource<Bits>(env, call, sc.rc, sc.plan, source_first, video_only))
    return void(sc.result = res);
}

// Requests the first chunk of a source in video memory; false when no read-back can be made.
template <int Bits>
bool StartReadBack(BlitEnv& env, SourceCall<Bits>& sc) {
  if (sc.plan.kind != SourcePlan::Screen) return true;
  const BltRect& rc = sc.rc;
  const MemSurface& dst = *sc.d.surface;
  sc.rb.emplace(env, sc.plan.read_back, rc.sx, rc.sy, rc.w, rc.h,
                dst.lines_before_segment_end(rc.dy, rc.h), dst.lines_per_segment);
  return sc.rb->start();
}

}  // namespace

template <int Bits>
uint32_t SwBitBltSrc(BlitEnv& env) {
  using T = BlitTraits<Bits>;
  SourceCall<Bits> sc;
  OpenSourceCall<Bits>(env, false, sc);
  if (sc.result) return *sc.result;
  SourceColours c;
  c.one = sc.mode->bk_color & T::kSourceColourMask;
  c.zero = sc.mode->text_color & T::kSourceColourMask;
  c.transparent = sc.mode->bk_mode & dm::kTransparentBltFlag;
  c.background = sc.mode->bk_color;
  if (!StartReadBack(env, sc)) return kDeclined;
  if constexpr (Bits == 8) {
    if (env.fast() && !c.transparent)
      return ScreenSourceBytes(env, *sc.d.surface, sc.rc, sc.plan, *sc.rb, sc.d.call->rop), 1;
  }
  const RowPainter<Bits> painter = RowPainter<Bits>::Rop(env, sc.d.call->rop);
  return DrawSource<Bits>(env, *sc.d.surface, sc.rc, sc.plan, sc.rb ? &*sc.rb : nullptr, painter,
                          nullptr, c);
}

template <int Bits>
uint32_t SwBitBltSrcPat(BlitEnv& env) {
  using T = BlitTraits<Bits>;
  SourceCall<Bits> sc;
  OpenSourceCall<Bits>(env, true, sc);
  if (sc.result) return *sc.result;
  const BitBltCall& call = *sc.d.call;
  const DrawMode& mode = *sc.mode;
  if (call.brush.is_null()) return 0;
  RowPainter<Bits> painter = RowPainter<Bits>::Rop(env, call.rop);
  if (!StartReadBack(env, sc)) return kDeclined;
  // For a source in video memory the first chunk is on its way before the brush is looked at.
  const std::optional<ColourBrush> brush = ReadColourBrush<Bits>(env.m(), call.brush, mode, false);
  if (!brush) return 0;
  SourceColours c;
  c.one = mode.bk_color & T::kPixelMask;
  c.zero = mode.text_color & T::kPixelMask;
  c.transparent = mode.bk_mode & dm::kTransparentBltFlag;
  c.background = c.one;
  if (brush->kind == BrushKind::Mono && !brush->force_opaque && (mode.bk_mode & 3) != dm::kOpaque) {
    painter.skip_background_result = true;
    painter.background = c.one;
  }
  const PatternRows<Bits> pattern(env.st, *brush, sc.rc.dx, sc.rc.dx + sc.rc.w);
  return DrawSource<Bits>(env, *sc.d.surface, sc.rc, sc.plan, sc.rb ? &*sc.rb : nullptr, painter,
                          &pattern, c);
}

template <int Bits>
uint32_t SwBitBltPat(BlitEnv& env) {
  using T = BlitTraits<Bits>;
  const std::optional<BitBltCall> first = ReadBitBltFrame(env.m(), env.r);
  if (!first) return 0;
  const std::optional<DrawMode> mode = ReadDrawMode(env.m(), first->draw_mode);
  if (!mode) return 0;
  Destination<Bits> d = OpenDestination<Bits>(env);
  if (d.result) return *d.result;
  const BitBltCall& call = *d.call;
  const MemSurface& dst = *d.surface;
  BltRect rc = call.rect;
  if (!ClipToDestination(rc, dst.width, dst.height, false)) return 1;
  if (call.brush.is_null()) return 0;
  std::optional<ColourBrush> brush = ReadColourBrush<Bits>(env.m(), call.brush, *mode, true);
  if (!brush) return 0;
  const bool spans = mode->bk_mode & dm::kSpanListFlag;
  const bool transparent = (mode->bk_mode & 3) == dm::kTransparent;
  // The 8-bit build draws a monochrome brush from the colour pattern that the host realized,
  // except a span list under a transparent hatch.
  if constexpr (Bits == 8) {
    if (brush->kind == BrushKind::Mono && (brush->force_opaque || !spans || !transparent))
      brush->kind = BrushKind::Colour;
  }

  RowPainter<Bits> painter = brush->kind == BrushKind::Solid && call.rop == 0xF0
                                 ? RowPainter<Bits>::Fill(env, brush->solid)
                                 : RowPainter<Bits>::Rop(env, call.rop);
  // A transparent monochrome brush. PATCOPY: where the 1 bits' colour is the background, the
  // pixels of the 1 bits are left (and the 0 bits drawn, even when their colour is the background
  // too); otherwise where the 0 bits' colour is, those are left; otherwise every pixel is drawn.
  // The 8-bit build draws the 1 bits and leaves the 0 bits. Every other code leaves the pixels
  // whose result is the background.
  int leave_bit = -1;
  if (brush->kind == BrushKind::Mono && !brush->force_opaque && transparent) {
    using Pixel = typename T::Pixel;
    const Pixel bk = Pixel(mode->bk_color & T::kPixelMask);
    if (call.rop != 0xF0) {
      painter.skip_background_result = true;
      painter.background = bk;
    } else if (Bits == 8) {
      leave_bit = 0;
    } else if (Pixel(brush->fg) == bk) {
      leave_bit = 1;
    } else if (Pixel(brush->bg) == bk) {
      leave_bit = 0;
    }
  }
  if constexpr (Bits == 8) {
    if (env.fast() && brush->kind != BrushKind::Mono)
      return PatternBytes(env, dst, rc, call, *brush, spans);
  }
  // The pattern goes into the source operand, where the pattern-and-destination codes read it.
  // A fill needs no pattern rows; a span list from Output lays the pattern out over the whole
  // width of the bitmap.
  std::optional<PatternRows<Bits>> pattern;
  if (!painter.fill) pattern.emplace(env.st, *brush, spans ? 0 : rc.dx, spans ? dst.width : rc.dx + rc.w);
  auto row = [&](int32_t x0, int32_t x1, int32_t y) {
    uint8_t* leave = nullptr;
    if (leave_bit >= 0) {
      leave = env.st.row(BlitState::kFlags, size_t(x1 - x0));
      for (int32_t x = x0; x < x1; ++x)
        leave[x - x0] = ((brush->rows[y & 7] >> (7 - (x & 7))) & 1) == leave_bit;
    }
    painter.paint(DestRow<Bits>(env, dst, x0, y, x1 - x0), nullptr,
                  pattern ? pattern->at(x0, y) : nullptr, leave, x1 - x0);
  };
  if (!spans) {
    for (int32_t i = 0; i < rc.h; ++i) row(rc.dx, rc.dx + rc.w, rc.dy + i);
    return 1;
  }
  return WalkSpanList(env, call.src_dword, dst.width, dst.height, row);
}

#define KZ_INSTANTIATE(Bits)                       \
  template uint32_t SwBitBltDst<Bits>(BlitEnv&);   \
  template uint32_t SwBitBltSrc<Bits>(BlitEnv&);   \
  template uint32_t SwBitBltPat<Bits>(BlitEnv&);   \
  template uint32_t SwBitBltSrcPat<Bits>(BlitEnv&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
