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

// The destination of a call: the frame, and the surface when the destination has the build's
// depth. `result` is set when the entry is to answer at once (or hand over to MonoBitBlt).
template <int Bits>
struct Destination {
  std::optional<BitBltCall> call;
  std::optional<MemSurface> surface;
  std::optional<uint32_t> result;
};

// The processor must not write video memory that queued chip work will still draw: where a
// destination's bits lie in video memory (a bitmap whose bits the host placed there), the chip's
// queue is drained first.
void WaitForChipUnder(BlitEnv& env, const MemSurface& s) {
  if (s.height <= 0) return;
  const core::RecordView hw = env.hw();
  if (!hw.u32(hwinfo::kFifo)) return;  // before set-up there is no queue
  const uint64_t vram = hw.u32(hwinfo::kVramBase);
  const uint64_t vram_end = vram + uint64_t(hw.u32(hwinfo::kPitch)) * hw.u16(hwinfo::kVramLines);
  const uint64_t a = s.line(0), b = s.line(s.height - 1);
  if (std::max(a, b) + s.row_bytes() <= vram || std::min(a, b) >= vram_end) return;
  Fifo fifo(env.m(), env.glue.hw_info_block(), env.st.fence_word);
  fifo.wait_for_empty();
}

// `read`: the frame as the entry has already read it (else it is read here).
template <int Bits>
Destination<Bits> OpenDestination(BlitEnv& env, const std::optional<BitBltCall>& read = std::nullopt) {
  Destination<Bits> d;
  d.call = read ? read : ReadBitBltFrame(env.m(), env.r);
  if (!d.call || d.call->dest.is_null()) return d.result = 0, d;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), d.call->dest);
  if (!info) return d.result = 0, d;
  if (info->bits_per_pixel == 1) return d.result = MonoBitBlt<Bits>(env), d;
  if (info->bits_per_pixel != Bits) return d.result = kDeclined, d;
  d.surface = ReadMemSurface(env.m(), *info, true, env.vram_tag());
  if (!d.surface) return d.result = 0, d;
  WaitForChipUnder(env, *d.surface);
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
  const std::optional<MemSurface> s = ReadMemSurface(env.m(), *info, false, env.vram_tag());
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

// The mask pixel of a 1-bit source pixel under the transparent flag: its 1 bits are background.
constexpr uint32_t kDrawnMask = 0xFFFFFFFF;
inline uint32_t DrawMaskOfBit(unsigned bit) { return bit ? 0 : kDrawnMask; }

// Pixels x .. x + n - 1 of a 1-bit line as colour pixels; with `draw`, also each pixel's mask.
// `bits` holds byte x >> 3 of the line; only the bytes that hold the pixels are read.
template <int Bits>
const uint8_t* ExpandMonoRow(BlitEnv& env, const uint8_t* bits, int32_t x, int32_t n,
                             const SourceColours& c, uint8_t* draw) {
  using P = RowPainter<Bits>;
  const uint32_t first = uint32_t(x) >> 3;
  uint8_t* out = env.st.row(BlitState::kSource, size_t(n) * P::B);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t xx = uint32_t(x + i);
    const unsigned bit = (bits[(xx >> 3) - first] >> (7 - (xx & 7))) & 1;
    P::store(out + size_t(i) * P::B, bit ? c.one : c.zero);
    if (draw) P::store(draw + size_t(i) * P::B, DrawMaskOfBit(bit));
  }
  return out;
}

// The fast path's expansion of a 1-bit source: the eight pixels of every byte value (one for 1
// bits, zero for 0 bits), laid out once per call in scratch row `table`, copied per source byte
// into scratch row `out`.
template <int Bits>
class MonoExpander {
 public:
  static constexpr size_t B = BlitTraits<Bits>::kBytes;
  MonoExpander(BlitEnv& env, uint32_t one, uint32_t zero, BlitState::Row table, BlitState::Row out)
      : env_(env), out_(out) {
    table_ = env.st.row(table, 256 * 8 * B);
    for (uint32_t v = 0; v < 256; ++v)
      for (uint32_t k = 0; k < 8; ++k)
        RowPainter<Bits>::store(table_ + (8 * v + k) * B, (v >> (7 - k)) & 1 ? one : zero);
  }
  // `bits` holds byte x >> 3 of the line.
  const uint8_t* row(const uint8_t* bits, int32_t x, int32_t n) const {
    const uint32_t first = uint32_t(x) >> 3, last = uint32_t(x + n - 1) >> 3;
    uint8_t* out = env_.st.row(out_, (last - first + 1) * 8 * B);
    for (uint32_t k = 0; k <= last - first; ++k)
      std::memcpy(out + k * 8 * B, table_ + size_t(bits[k]) * 8 * B, 8 * B);
    return out + (uint32_t(x) & 7) * B;
  }

 private:
  BlitEnv& env_;
  BlitState::Row out_;
  uint8_t* table_;
};

// Screen pixels through the host's second translate table t (8-bit build).
const uint8_t* TranslateRow(BlitEnv& env, const uint8_t* s, int32_t n, const uint8_t* t) {
  uint8_t* out = env.st.row(BlitState::kSource, size_t(n));
  for (int32_t i = 0; i < n; ++i) out[i] = t[2 * s[i]];
  return out;
}

template <int Bits>
uint32_t DrawSource(BlitEnv& env, const MemSurface& dst, const BltRect& rc, const SourcePlan& plan,
                    ReadBack<Bits>* rb, RowPainter<Bits> painter,
                    const PatternRows<Bits>* pattern, const SourceColours& c) {
  using T = BlitTraits<Bits>;
  constexpr uint32_t B = T::kBytes;
  sim::LinearMemory& mem = env.mem();
  // A colour source is compared with the background pixel by pixel; a 1-bit one gives its mask.
  if (c.transparent && plan.kind != SourcePlan::Mono) {
    painter.transparent_source = true;
    painter.source_background = c.background & T::kPixelMask;
  }
  // A source above the destination in the same bitmap is drawn from the bottom up.
  const bool up = plan.kind == SourcePlan::Colour && plan.same && rc.dy >= rc.sy;
  SurfaceRows to(dst, up ? rc.dy + rc.h - 1 : rc.dy, uint32_t(rc.dx) * B, up);
  auto line = [&](int32_t i, const uint8_t* s, const uint8_t* draw) {
    painter.paint(to.get(), pattern ? pattern->at(rc.dx, rc.dy + i) : nullptr, s, draw, rc.w);
    to.next();
  };
  switch (plan.kind) {
    case SourcePlan::Screen: {
      const uint8_t* table = nullptr;
      if (plan.translate) {
        const uint32_t at = env.glue.shared().u32(core::hsb::kSecondTable);
        if (mem.is_ram(at, 512)) table = mem.span(at, 512).data();
      }
      rb->run([&](int32_t row, int32_t n, uint32_t first, uint32_t pitch) {
        const uint8_t* chunk = mem.span(first, uint32_t(n - 1) * pitch + uint32_t(rc.w) * B).data();
        for (int32_t k = 0; k < n; ++k) {
          const uint8_t* s = chunk + size_t(k) * pitch;
          line(row + k, table ? TranslateRow(env, s, rc.w, table) : s, nullptr);
        }
      });
      break;
    }
    case SourcePlan::Colour: {
      SurfaceRows from(plan.surface, up ? rc.sy + rc.h - 1 : rc.sy, uint32_t(rc.sx) * B, up);
      if (painter.draws_whole_rows(plan.same) && to.steps_through(rc.h) && from.steps_through(rc.h)) {
        typename RowPainter<Bits>::Operand p;
        if (pattern) p = {nullptr, 0, pattern, rc.dx, up ? rc.dy + rc.h - 1 : rc.dy, up ? -1 : 1};
        painter.paint_rows(to.get(), to.step(), p, {from.get(), from.step()}, rc.w, rc.h);
        break;
      }
      for (int32_t k = 0; k < rc.h; ++k, from.next()) line(up ? rc.h - 1 - k : k, from.get(), nullptr);
      break;
    }
    case SourcePlan::Mono: {
      SurfaceRows from(plan.surface, rc.sy, uint32_t(rc.sx) >> 3);
      if (env.fast() && int64_t(rc.w) * rc.h >= 1024) {
        const MonoExpander<Bits> colours(env, c.one, c.zero, BlitState::kExpand, BlitState::kSource);
        // Under the transparent flag the 1 bits are left: where their colour differs from the 0
        // bits', the expanded row itself tells them apart (a compare merge); else a mask row does.
        using Pixel = typename T::Pixel;
        const bool by_colour = c.transparent && Pixel(c.one) != Pixel(c.zero);
        if (by_colour) {
          painter.transparent_source = true;
          painter.source_background = uint32_t(Pixel(c.one));
          painter.source_key_mask = RowPainter<Bits>::kAllOfPixel;
        }
        std::optional<MonoExpander<Bits>> masks;
        if (c.transparent && !by_colour)
          masks.emplace(env, DrawMaskOfBit(1), DrawMaskOfBit(0), BlitState::kMaskExpand, BlitState::kDraw);
        for (int32_t i = 0; i < rc.h; ++i, from.next())
          line(i, colours.row(from.get(), rc.sx, rc.w), masks ? masks->row(from.get(), rc.sx, rc.w) : nullptr);
        break;
      }
      uint8_t* draw = c.transparent ? env.st.row(BlitState::kDraw, size_t(rc.w) * B) : nullptr;
      for (int32_t i = 0; i < rc.h; ++i, from.next())
        line(i, ExpandMonoRow<Bits>(env, from.get(), rc.sx, rc.w, c, draw), draw);
      break;
    }
  }
  return 1;
}

// The 8-bit build's byte-pixel line work, with the core's current fragment selected.
depth8::ByteRop SelectBytes(BlitEnv& env, uint8_t code, depth8::ByteOperands operands) {
  env.rop.SelectRop3(code);
  depth8::ByteRop op = ByteRopOf(code, operands, *env.st.isa);
  op.fragment = env.rop.rop3;
  return op;
}

// The rectangle's lines filled by `fill` (a fill painter): as the 16- and 32-bit entries do, in
// one go where the surface's pointer steps through them all, else line by line.
void FillRectBytes(const RowPainter<8>& fill, const MemSurface& d, const BltRect& rc) {
  SurfaceRows to(d, rc.dy, uint32_t(rc.dx));
  if (to.steps_through(rc.h)) return fill.paint_rows(to.get(), to.step(), {}, {}, rc.w, rc.h);
  for (int32_t i = 0; i < rc.h; ++i, to.next()) fill.paint(to.get(), nullptr, nullptr, nullptr, rc.w);
}

// Slot 8 of the 8-bit build: fills by the row kernels' fill, every other code as DSTINVERT through the
// dwords that each line touches, cut where the line's bytes end.
// Lines are reached in the surface's checked span.
void DstBytes(BlitEnv& env, const MemSurface& d, const BltRect& rc, uint8_t code) {
  if (code == 0x00 || code == 0xFF) return FillRectBytes(RowPainter<8>::Fill(env, code), d, rc);
  const depth8::DwordSpan span = depth8::DwordSpan::Of(rc.dx, rc.w);
  for (int32_t i = 0; i < rc.h; ++i) {
    const int32_t y = rc.dy + i;
    const uint32_t held = std::min(span.bytes, d.line_bytes_held(y) - span.first);
    depth8::InvertDwords(d.row(y) + span.first, rc.dx, rc.w, held);
  }
}

// Slot 9 of the 8-bit build from video memory: each line of a chunk copied, or combined by the
// fragment at its ends and a FastByteRop routine in between; screen pixels through the host's
// second table while its translation is on.
void ScreenSourceBytes(BlitEnv& env, const MemSurface& dst, const BltRect& rc,
                       const SourcePlan& plan, ReadBack<8>& rb, uint8_t code) {
  sim::LinearMemory& mem = env.mem();
  const uint8_t* table = nullptr;
  if (plan.translate) {
    const uint32_t t = env.glue.shared().u32(core::hsb::kSecondTable);
    if (mem.is_ram(t, 512)) table = mem.span(t, 512).data();
  }
  const depth8::SourceLines lines(SelectBytes(env, code, depth8::ByteOperands::Source), code, table);
  rb.run([&](int32_t row, int32_t n, uint32_t first, uint32_t pitch) {
    const uint8_t* chunk = mem.span(first, uint32_t(n - 1) * pitch + uint32_t(rc.w)).data();
    DrawByteSourceRows(lines, dst, rc, row, n, chunk, pitch);
  });
}

// Slot 10 of the 8-bit build with a solid or colour brush: PATCOPY of a solid colour by the fill
// painter (outside span lists), every other case by the fragment at the ends of each line or span
// and a FastByteRop routine in between, the pattern row in phase from an 8-pixel boundary.
uint32_t PatternBytes(BlitEnv& env, const MemSurface& dst, const BltRect& rc,
                      const BitBltCall& call, const ColourBrush& brush, bool spans) {
  const bool solid = brush.kind == BrushKind::Solid;
  const bool fill = solid && call.rop == 0xF0 && !spans;
  const depth8::ByteRop op = SelectBytes(env, call.rop, depth8::ByteOperands::Pattern);
  uint8_t rows[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) rows[y][x] = uint8_t(solid ? brush.solid : brush.pattern[y][x]);
  // A code drawn by a row kernel takes each pattern row laid out over the widest line it draws
  // and the 7 bytes of a phase.
  const size_t wide = op.rows ? size_t(spans ? dst.width : rc.w) + 8 : 0;
  uint8_t* laid = op.rows ? env.st.row(BlitState::kPattern, 8 * wide) : nullptr;
  for (size_t y = 0; y < (laid ? 8 : 0); ++y)
    for (size_t i = 0; i < wide; ++i) laid[y * wide + i] = rows[y][i & 7];
  auto row = [&](int32_t x0, int32_t x1, int32_t y) {
    depth8::PatternLine(op, dst.row(y) + x0, x1 - x0, x0, rows[y & 7], solid ? 4 : 8,
                        laid ? laid + size_t(y & 7) * wide : nullptr);
  };
  if (!spans) {
    if (fill) return FillRectBytes(RowPainter<8>::Fill(env, uint8_t(brush.solid)), dst, rc), 1;
    for (int32_t i = 0; i < rc.h; ++i) row(rc.dx, rc.dx + rc.w, rc.dy + i);
    return 1;
  }
  return WalkSpanList(env, call.src_dword, dst.width, dst.height, row);
}

}  // namespace

// A code without a routine has the middle of its lines done by the row kernel, which computes
// what its fragment does on every byte, the source or pattern in the fragment's source operand
// (its pattern operand, 0 in these calls, is read by none of the codes given a kernel).
depth8::ByteRop ByteRopOf(uint8_t code, depth8::ByteOperands operands, const RowKernels& kernels) {
  depth8::ByteRop op = depth8::SelectByteRop(code, operands);
  if (op.fast.routine == &depth8::FastByteRopNone && code != 0xAA &&
      !(Rop3OperandUsage[FragmentFunctionCode(code)] & kRopReadsPattern))
    op.rows = kernels.rop[code];
  return op;
}

void DrawByteSourceRows(const depth8::SourceLines& lines, const MemSurface& dst, const BltRect& rc,
                        int32_t row, int32_t n, const uint8_t* source, uint32_t pitch) {
  SurfaceRows to(dst, rc.dy + row, uint32_t(rc.dx));
  // Copied lines that lie end to end on both sides, in the same direction: one copy of them all.
  if (lines.copies() && n > 1 && pitch == uint32_t(rc.w) && to.step() == rc.w && to.steps_through(n))
    return void(std::memcpy(to.get(), source, size_t(n) * pitch));
  for (int32_t k = 0; k < n; ++k, to.next()) lines(to.get(), source + size_t(k) * pitch, rc.w, rc.dx);
}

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
  SurfaceRows to(*d.surface, rc.dy, uint32_t(rc.dx) * BlitTraits<Bits>::kBytes);
  if (painter.draws_whole_rows(false) && to.steps_through(rc.h))
    return painter.paint_rows(to.get(), to.step(), {}, {}, rc.w, rc.h), 1;
  for (int32_t i = 0; i < rc.h; ++i, to.next()) painter.paint(to.get(), nullptr, nullptr, nullptr, rc.w);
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
  std::optional<BitBltCall> first;
  if (source_first) {
    first = ReadBitBltFrame(env.m(), env.r);
    if (!first || first->src.is_null()) return void(sc.result = 0);
  }
  sc.d = OpenDestination<Bits>(env, first);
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
  // A destination drawn in video memory (the screen, a tagged bitmap) may hold lines that a
  // later chunk reads.
  core::RecordView hw = env.hw();
  const uint64_t vram = hw.u32(hwinfo::kVramBase);
  const uint64_t first = dst.line(rc.dy);
  const bool in_vram = first >= vram && first < vram + uint64_t(hw.u32(hwinfo::kPitch)) * hw.u16(hwinfo::kVramLines);
  sc.rb.emplace(env, sc.plan.read_back, rc.sx, rc.sy, rc.w, rc.h,
                dst.lines_before_segment_end(rc.dy, rc.h), dst.lines_per_segment, in_vram);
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
  // Pattern rows only for an operation that reads the pattern.
  std::optional<PatternRows<Bits>> pattern;
  if (Rop3OperandUsage[FragmentFunctionCode(call.rop)] & kRopReadsPattern)
    pattern.emplace(env.st, *brush, sc.rc.dx, sc.rc.dx + sc.rc.w);
  return DrawSource<Bits>(env, *sc.d.surface, sc.rc, sc.plan, sc.rb ? &*sc.rb : nullptr, painter,
                          pattern ? &*pattern : nullptr, c);
}

template <int Bits>
uint32_t SwBitBltPat(BlitEnv& env) {
  using T = BlitTraits<Bits>;
  const std::optional<BitBltCall> first = ReadBitBltFrame(env.m(), env.r);
  if (!first) return 0;
  const std::optional<DrawMode> mode = ReadDrawMode(env.m(), first->draw_mode);
  if (!mode) return 0;
  Destination<Bits> d = OpenDestination<Bits>(env, first);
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
  // The pattern goes into the source operand, where the pattern-and-destination codes read it;
  // its rows are laid out only for an operation that reads that operand. A span list from Output
  // lays the rows out over the whole width of the bitmap. Where PATCOPY leaves the pixels of one
  // kind of bit, mask rows from the brush's bits say which pixels are drawn.
  const int32_t x_begin = spans ? 0 : rc.dx, x_end = spans ? dst.width : rc.dx + rc.w;
  std::optional<PatternRows<Bits>> pattern, draw;
  if (!painter.fill && (Rop3OperandUsage[FragmentFunctionCode(call.rop)] & kRopReadsSource))
    pattern.emplace(env.st, *brush, x_begin, x_end);
  if (leave_bit >= 0) {
    ColourBrush mask = *brush;
    mask.fg = leave_bit == 1 ? 0 : 0xFFFFFFFF;
    mask.bg = leave_bit == 0 ? 0 : 0xFFFFFFFF;
    draw.emplace(env.st, mask, x_begin, x_end, BlitState::kMaskPattern);
  }
  auto row = [&](uint8_t* to, int32_t x0, int32_t x1, int32_t y) {
    painter.paint(to, nullptr, pattern ? pattern->at(x0, y) : nullptr, draw ? draw->at(x0, y) : nullptr,
                  x1 - x0);
  };
  if (!spans) {
    SurfaceRows to(dst, rc.dy, uint32_t(rc.dx) * T::kBytes);
    if (!draw && painter.draws_whole_rows(false) && to.steps_through(rc.h)) {
      typename RowPainter<Bits>::Operand s;
      if (pattern) s = {nullptr, 0, &*pattern, rc.dx, rc.dy, 1};
      painter.paint_rows(to.get(), to.step(), {}, s, rc.w, rc.h);
      return 1;
    }
    for (int32_t i = 0; i < rc.h; ++i, to.next()) row(to.get(), rc.dx, rc.dx + rc.w, rc.dy + i);
    return 1;
  }
  return WalkSpanList(env, call.src_dword, dst.width, dst.height, [&](int32_t x0, int32_t x1, int32_t y) {
    row(dst.row(y) + size_t(x0) * T::kBytes, x0, x1, y);
  });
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
