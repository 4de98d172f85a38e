/*
 * Turns one host drawing call into decoded state and runs the geometry handler chosen for it.
 * Dispatch checks the frame and destination, then Decode reads pen, brush, clip and raster
 * operation into the shared OutputState, prepares the frame for nested BitBlt calls and picks chip
 * or processor. The handler found through the style map calls back into the overrides here, which
 * fill through such a nested call or draw outlines and polygons directly. Restore afterwards
 * undoes what the handler changed on the chip.
 */
#include <algorithm>

#include "cores/common/host_access.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/common/records/output_frame.h"
#include "cores/common/records/pbrush.h"
#include "cores/common/shape/frame_records.h"
#include "cores/common/image_layout.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_build.h"
#include "cores/gen1/hwblit/hw_call.h"
#include "cores/gen1/output/output.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace sh = core::shape;
namespace of = core::output_frame;
namespace bf = core::bitblt_frame;
namespace de = core::dibengine;
namespace pb = core::pbrush;

namespace {
// Answers a style, point count or bitmap depth that is not handled here. A null or unreachable
// record gives 0 instead, and a call with nothing visible to draw gives 1.
constexpr uint32_t kDeclined = 0xFFFFFFFF;
}  // namespace

template <int Bits>
Gen1Shapes<Bits>::Gen1Shapes(BlitEnv& env, sh::OutputState& st)
    : env_(env),
      st_(st),
      shape_(env.m(), st, *this,
             sh::ShapeRecords{
                 .scratch = env.glue.scratch().buffer_linear,
                 .scratch_sel = sim::FarPtr16::from_dword(env.glue.scratch().buffer).sel,
                 .shared = env.glue.host_shared(),
                 .scratch_brush = env.glue.scratch().area_20,
                 .pixel_mask = BlitTraits<Bits>::kPixelMask,
             }) {}

// The far call into one of the core's own BitBlt rows with SpanFrame as its frame, on the
// engine's stack.
template <int Bits>
uint32_t Gen1Shapes<Bits>::CallSpanSlot() {
  // Works on a copy of the registers, so the caller's own frame pointer survives the nested call.
  // The slot's table row holds the entry's offset, with its selector 4 bytes further on.
  sim::Regs c = env_.r;
  const sim::FarPtr16 frame = sim::FarPtr16::from_dword(st_.span_frame_far);
  c.frame_pointer = frame.off;
  c.frame_selector = frame.sel;
  const uint32_t row = env_.glue.row_address(st_.span_slot);
  const uint16_t cs = env_.r.cs ? env_.r.cs : sim::kFlatCodeSelector;
  env_.m().call_far32(c, uint16_t(env_.mem().read32(row + 4)), env_.mem().read32(row), cs,
                      env_.glue.base() + core::image::kCallReturn);
  return c.result;
}

template <int Bits>
void Gen1Shapes<Bits>::FillSpans() {
  // Decode leaves the flag false when nothing is to be filled, so a handler may call this
  // regardless.
  if (st_.span_frame_built) CallSpanSlot();
}

template <int Bits>
void Gen1Shapes<Bits>::FillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Only position and extent change per rectangle; brush, raster operation and destination stay as
  // Decode wrote them into the frame.
  if (!st_.span_frame_built) return;
  sim::LinearMemory& mem = env_.mem();
  mem.write16(st_.span_frame + bf::kDestX, uint16_t(x));
  mem.write16(st_.span_frame + bf::kDestY, uint16_t(y));
  mem.write16(st_.span_frame + bf::kXExt, uint16_t(width));
  mem.write16(st_.span_frame + bf::kYExt, uint16_t(height));
  CallSpanSlot();
}

template <int Bits>
uint32_t Gen1Shapes<Bits>::Pen() {
  return st_.processor_pen ? SwPolyline<Bits>(env_, shape_) : HwPolyline<Bits>(env_, shape_);
}

template <int Bits>
bool Gen1Shapes<Bits>::ChipPolygonEligible() {
  return HwPolygonEligible<Bits>(env_, shape_);
}

template <int Bits>
bool Gen1Shapes<Bits>::ChipPolygon(const std::vector<sh::Point>& pts) {
  return HwPolygon<Bits>(env_, shape_, pts);
}

template <int Bits>
uint32_t Gen1Shapes<Bits>::Polyline(sh::ShapeRoutine which) {
  return which == sh::ShapeRoutine::SwPolyline ? SwPolyline<Bits>(env_, shape_)
                                               : HwPolyline<Bits>(env_, shape_);
}

// Puts the chip back into its default state after a handler changed it: the destination surface
// on subchannel 2 with the screen's pitch and offset, the clip of the whole drawing space.
template <int Bits>
void Gen1Shapes<Bits>::Restore() {
  // Each condition covers another way the chip was changed: HwPolygon sets clip_state to 2 when it
  // loads a clip, HwPolyline sets surface_rebound, and a device bitmap has its own pitch and
  // offset loaded. A plain memory bitmap meets none of them and leaves the FIFO alone.
  if (st_.clip_state != 2 && !st_.vram && !st_.surface_rebound) return;
  Fifo f(env_.m(), env_.glue.hw_info_block(), env_.st.fence_word);
  f.wait_for_room(4, kSurfaceSub);
  // The binding comes first because the methods after it go to whatever object the subchannel
  // holds, which after HwPolyline is the line object.
  f.bind(kSurfaceSub, kDestSurface);
  if (st_.vram) {
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, env_.hw().u32(hwinfo::kPitch));
    f.write(kSurfaceSub, 0x30C, 0);
  }
  f.wait_for_room(8, kClipSub);
  f.write(kClipSub, 0x300, 0);
  f.write(kClipSub, 0x304, kDefaultClipSize);
}

template <int Bits>
uint32_t Gen1Shapes<Bits>::Dispatch() {
  sim::Machine& m = env_.m();
  sim::LinearMemory& mem = m.mem;
  const std::optional<uint32_t> at =
      core::Reach(m, env_.r.frame_selector, uint16_t(env_.r.frame_pointer), of::kSize, sim::Access::Read);
  if (!at) return 0;
  const uint32_t frame = *at;
  const uint32_t dest = mem.read32(frame + of::kDestDev);
  const uint16_t style = mem.read16(frame + of::kStyle);

  // 1. The destination: a device bitmap in video memory carries VramTag.
  if (!dest) return 0;
  // Both are cleared for every call, since st_ outlives it and Restore would otherwise act on an
  // earlier destination.
  st_.surface_rebound = false;
  st_.vram = 0;
  // Checked only up to the pitch at first; the full header has to be readable just for a tagged
  // bitmap, whose pitch and offset are read below.
  const std::optional<uint32_t> header = shape_.record(dest, de::kDeltaScan);
  if (!header) return 0;
  const uint32_t tag = env_.vram_tag();
  // A tag of 0 is ruled out first, or a header with 0 in that field would pass for a device
  // bitmap.
  if (tag && mem.read32(*header + de::kReserved1) == tag) {
    if (!shape_.record(dest, de::kSize)) return 0;
    st_.vram = 1;
    st_.dest_pitch = mem.read32(*header + de::kDeltaScan);
    st_.dest_offset = mem.read32(*header + de::kDriverReserved);
  }
  st_.dest = dest;

  // 2 to 4. The style; the two ends of a scan batch need nothing more.
  if (style > sh::kLastStyle) return kDeclined;
  const sh::StyleMap& map = sh::kGen1OutputStyleMap;
  if (style == sh::kBeginScan) {
    // The background mode is taken now because Decode keeps it for the scanline calls inside the
    // batch.
    st_.draw_mode = mem.read32(frame + of::kDrawMode);
    if (const std::optional<uint32_t> dm = shape_.record(st_.draw_mode, core::drawmode::kSize))
      st_.bk_mode = st_.host_bk_mode = mem.read16(*dm + core::drawmode::kBkMode);
    st_.begin_scan = true;
    return sh::RunShapeRoutine(shape_, sh::kGen1OutputHandlerTable[size_t(map[style])]);
  }
  if (style == sh::kEndScan) {
    st_.begin_scan = false;
    return sh::RunShapeRoutine(shape_, sh::kGen1OutputHandlerTable[size_t(map[style])]);
  }

  // 5. The points; the records of style 5 are checked as they are read.
  const int16_t count = int16_t(mem.read16(frame + of::kCount));
  // The count is signed, so 0x8000 and above also end here; the multiplication below then works on
  // 2 to 32767 points of 4 bytes each.
  if (count < 2) return kDeclined;
  const uint32_t points = mem.read32(frame + of::kPoints);
  if (!points) return 0;
  if (style != sh::kScanRecords && !shape_.record(points, 4 * uint32_t(count))) return 0;
  st_.count = count;
  st_.points = points;
  st_.style = style;

  // 6. Inside a scan batch the rest is what the call that opened it decoded.
  st_.clip_state = 0;
  uint32_t result = 1;
  bool run = true;
  if (st_.batch.setup_needed) {
    const Decoded d = Decode(frame, style);
    // A refusal comes before the handler has touched the chip, so Restore and restore_bk_mode are
    // skipped. A taken call with nothing to run still passes through both.
    if (d.untouched) return d.result;
    run = d.run;
    result = d.result;
  }

  // 13 to 15.
  if (run) {
    // The offset set by Decode selects the chip's or the processor's part of the map; a negative
    // row means that no handler exists for the style.
    const int16_t row = sh::StyleRow(map, uint32_t(style) + st_.style_offset);
    result = row < 0 ? kDeclined : sh::RunShapeRoutine(shape_, sh::kGen1OutputHandlerTable[size_t(row)]);
  }
  Restore();
  shape_.restore_bk_mode();
  return result;
}

// Steps 7 to 12 of a call that does the full set-up.
template <int Bits>
typename Gen1Shapes<Bits>::Decoded Gen1Shapes<Bits>::Decode(uint32_t frame, uint16_t style) {
  using T = BlitTraits<Bits>;
  sim::LinearMemory& mem = env_.mem();
  const Decoded refused0{true, 0, false};

  // 7 to 9. The drawing mode, the pen and the host's clip.
  const sh::FrameRecords fr = sh::ReadFrameRecords(shape_, frame, st_.pen_color);
  if (fr.end) return {true, *fr.end, false};
  // 10. The brush.
  const uint32_t brush = style == sh::kPolyline ? 0 : mem.read32(frame + of::kPBrush);
  uint16_t brush_style = pb::kStyleHollow;
  if (brush) {
    const std::optional<uint32_t> b = shape_.record(brush, pb::size(T::kBytes));
    if (!b) return refused0;
    brush_style = mem.read16(*b + pb::kStyle);
    const uint8_t flags = mem.read8(*b + pb::kFlags);
    if (brush_style == pb::kStyleSolid) {
      // A brush that calls itself solid but is not marked as one plain colour is handled as a
      // pattern. HwPolygonEligible then refuses it unless it is monochrome, instead of filling
      // with a single colour. The 8-bit build goes by the private byte when that is valid; the
      // 32-bit build keeps the style.
      if constexpr (Bits == 16) {
        if (!(flags & pb::kSolid)) brush_style = pb::kStylePattern;
      } else if constexpr (Bits == 8) {
        const bool priv = flags & pb::kPrivateValid;
        if ((priv && (mem.read8(*b + pb::kPrivate) & 0x30)) || (!priv && !(flags & pb::kSolid)))
          brush_style = pb::kStylePattern;
      }
    }
  }

  // From here on the call is taken.
  st_.draw_mode = fr.draw_mode;
  // rop2 may be rewritten for memory bitmaps in step 12, while rop2_passed keeps the value from
  // the frame.
  st_.rop2 = st_.rop2_passed = fr.rop2;
  if (!(style == sh::kScanlines && st_.begin_scan))
    st_.bk_mode = st_.host_bk_mode = mem.read16(fr.draw_mode_at + core::drawmode::kBkMode);
  st_.bk_color = mem.read32(fr.draw_mode_at + core::drawmode::kBkColor) & T::kPixelMask;
  st_.pen = fr.pen;
  st_.pen_style = fr.pen_style;
  st_.pen_color = fr.pen_color;
  st_.brush = brush;
  st_.brush_style = brush_style;
  st_.clip_left = int16_t(fr.clip_left), st_.clip_top = int16_t(fr.clip_top);
  st_.clip_right = int16_t(fr.clip_right), st_.clip_bottom = int16_t(fr.clip_bottom);
  st_.clip_state = fr.clip ? 1 : 0;
  st_.span_frame_built = false;
  st_.span_frame = 0;

  // 11. SpanFrame, unless nothing will be filled.
  const bool hollow = brush_style == pb::kStyleHollow;
  // Such an outline needs the span frame even when the brush is hollow.
  const bool outline_as_spans = (style == sh::kEllipse || style == sh::kCircle) && fr.pen_style == sh::kPenSolid;
  if (style != sh::kPolyline &&
      (!hollow || style == sh::kArc || style == sh::kScanlines || style == sh::kScanRecords ||
       outline_as_spans)) {
    st_.span_frame = shape_.scratch(sh::scratch::kSpanFrame);
    st_.span_frame_far = shape_.scratch_far(sh::scratch::kSpanFrame);
    st_.span_frame_built = true;
    const uint32_t f = st_.span_frame;
    mem.write32(f + bf::kDrawMode, fr.draw_mode);
    const bool rect = style == sh::kRectangle;
    if (rect) shape_.announce_rectangle();
    else shape_.announce_span_list();
    // For a rectangle these fields are left to FillRect, which writes them before its call.
    if (!rect) {
      mem.write16(f + bf::kYExt, 1);
      mem.write16(f + bf::kXExt, 1);
      mem.write16(f + bf::kDestY, 0);
      mem.write16(f + bf::kDestX, 0);
    }
    mem.write32(f + bf::kPBrush, brush);
    if (!brush && (style == sh::kScanlines || style == sh::kScanRecords)) shape_.use_pen_brush();
    // Taken from the frame's own operation, so the rewriting of st_.rop2 further down does not
    // reach the fills.
    mem.write16(f + bf::kRopCode, Rop2ToRop3PatWord[fr.rop2]);
    mem.write32(f + bf::kDestDev, st_.dest);
  }

  // 12. Chip or processor. Every clip is also cut to the destination's own size.
  const std::optional<uint32_t> header = shape_.record(st_.dest, de::kDeltaScan);
  const uint16_t type = mem.read16(*header + de::kType);
  const int32_t width = int16_t(mem.read16(*header + de::kWidth));
  const int32_t height = int16_t(mem.read16(*header + de::kHeight));
  const bool hardware = type == de::kTypeValue && (st_.dest == env_.hw().u32(hwinfo::kScreenHeader) || st_.vram);
  // Without a host clip the whole surface becomes the clip; with one, a right edge of 900 on a
  // bitmap 640 wide becomes 640. False means an empty clip.
  auto cut_clip = [&] {
    if (!fr.clip) {
      st_.clip_left = st_.clip_top = 0;
      st_.clip_right = int16_t(width);
      st_.clip_bottom = int16_t(height);
    } else {
      st_.clip_right = int16_t(std::min<int32_t>(st_.clip_right, width));
      st_.clip_bottom = int16_t(std::min<int32_t>(st_.clip_bottom, height));
    }
    return st_.clip_right > st_.clip_left && st_.clip_bottom > st_.clip_top;
  };
  st_.processor_pen = !hardware;
  if (hardware) {
    st_.style_offset = sh::kHardwareOffset;
    st_.clip_loaded = false;
    // Set even without a host clip, so that the outline and polygon paths load the surface's
    // bounds; clip_loaded = false makes the first of them do it.
    st_.clip_state = 1;
    st_.span_slot = 6;
    if (!cut_clip()) return {false, 1, false};
    return {false, 1, true};
  }
  st_.style_offset = sh::kMemoryOffset;
  // Only noted here: an unsupported depth has to answer kDeclined below even when the clip is
  // empty.
  const bool visible = cut_clip();
  const uint16_t bpp = mem.read8(*header + de::kBitsPixel);
  st_.bits_per_pixel = bpp;
  if (bpp > 1) {
    // Black and white become a plain copy of a fixed colour.
    if (st_.rop2 == sh::kR2Black) st_.rop2 = sh::kR2CopyPen, st_.pen_color = 0;
    else if (st_.rop2 == sh::kR2White) st_.rop2 = sh::kR2CopyPen, st_.pen_color = 0x00FFFFFF;
  } else if (bpp == 1) {
    // One bit knows only zero and non-zero, so colours 3 and 7 both become all ones. If pen and
    // background then match in opaque mode, dashes and gaps look alike and the pen can be drawn
    // solid.
    if (st_.pen_color) st_.pen_color = 0xFFFFFFFF;
    if (st_.bk_color) st_.bk_color = 0xFFFFFFFF;
    if (st_.pen_color == st_.bk_color && sh::Opaque(st_.bk_mode) && st_.pen_style != sh::kPenNull)
      st_.pen_style = sh::kPenSolid;
  }
  // Has to follow the rewriting above to select the operation that is really drawn.
  env_.rop.SelectRop2(st_.rop2);
  st_.span_slot = bpp == 1 ? 32 : 10;
  // Only the build's depth and 1-bit bitmaps have a filler; anything else is the host's to draw.
  if (style != sh::kPolyline && bpp != 1 && bpp != Bits) return {false, kDeclined, false};
  if (!visible) return {false, 1, false};
  return {false, 1, true};
}

// The member definitions are visible only here, so each depth is instantiated for its users
// elsewhere.
template class Gen1Shapes<8>;
template class Gen1Shapes<16>;
template class Gen1Shapes<32>;

}  // namespace kz::gen1
