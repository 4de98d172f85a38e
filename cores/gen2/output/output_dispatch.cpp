// OutputDispatch of the second generation: the decoding of the frame into OutputState, SpanFrame,
// the handler run through the cached ring, OutputFinish and the restore step that puts the clip
// and the surfaces object back.
#include <algorithm>

#include "cores/common/host_access.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/common/records/output_frame.h"
#include "cores/common/records/pbrush.h"
#include "cores/common/shape/frame_records.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/output/output.h"
#include "cores/gen2/output/output_chip.h"

namespace kz::gen2 {

namespace sh = core::shape;
namespace of = core::output_frame;
namespace bf = core::bitblt_frame;
namespace de = core::dibengine;
namespace pb = core::pbrush;

namespace {
constexpr uint32_t kDeclined = 0xFFFFFFFF;
}  // namespace

template <int Bits>
Gen2Shapes<Bits>::Gen2Shapes(Core<Bits>& core, sim::Regs& r, sh::OutputState& st)
    : core_(core),
      r_(r),
      st_(st),
      shape_(core.glue().machine(), st, *this,
             sh::ShapeRecords{
                 .scratch = core.glue().scratch().buffer_linear,
                 .scratch_sel = sim::FarPtr16::from_dword(core.glue().scratch().buffer).sel,
                 .shared = core.glue().host_shared(),
                 .scratch_brush = core.glue().scratch().area_20,
                 .pixel_mask = core.engine().pixel_mask,
             }) {}

template <int Bits>
void Gen2Shapes<Bits>::OutputFinish() {
  if (!st_.pattern_set_up) return;
  CachedRing& w = ring();
  if (!sh::Opaque(st_.bk_mode) && !st_.opaque_drawn) {
    w.wait_for_room(2);
    w.write(kPatternSub, 0x310, mark());
  }
  if (colour_pattern_loaded_) {
    w.wait_for_room(2);
    w.write(kPatternSub, 0x30C, kMonochromeKind);
    colour_pattern_loaded_ = false;
  }
  st_.pattern_set_up = false;
  span_colour_sent_ = rect_colour_sent_ = false;
}

// Step 14: the clip of subchannel 0 and the surfaces object of subchannel 2 back to their
// defaults, when a handler changed them.
template <int Bits>
void Gen2Shapes<Bits>::Restore() {
  if (st_.clip_state != 2 && st_.vram != 2 && !st_.surface_rebound) return;
  CachedRing& w = ring();
  const core::RecordView hw = core_.hw_info();
  w.wait_for_room(20);
  if (st_.surface_rebound) w.bind(kSurfaceSub, kSurfacesObject);
  if (st_.vram == 2) {
    const uint32_t p = hw.u32(hwinfo::kPitch);
    const uint32_t d[] = {p << 16 | (p & 0xFFFF), 0, 0};
    w.burst(kSurfaceSub, 0x304, d, 3);
    st_.vram = 1;
  }
  if (st_.clip_state == 2) {
    const uint32_t d[] = {0, uint32_t(hw.u16(hwinfo::kVramLines)) << 16 | kChipWidth};
    w.burst(kClipSub, 0x300, d, 2);
    st_.clip_state = 1;
  }
  st_.clip_loaded = false;
  st_.surface_rebound = false;
  w.kick();
}

template <int Bits>
uint32_t Gen2Shapes<Bits>::Dispatch() {
  sim::Machine& m = core_.glue().machine();
  sim::LinearMemory& mem = m.mem;
  const std::optional<uint32_t> at =
      core::Reach(m, r_.frame_selector, uint16_t(r_.frame_pointer), of::kSize, sim::Access::Read);
  if (!at) return 0;
  const uint32_t frame = *at;
  const uint32_t dest = mem.read32(frame + of::kDestDev);
  const uint16_t style = mem.read16(frame + of::kStyle);
  const core::RecordView hw = core_.hw_info();

  // 1. The destination: a device bitmap in video memory carries VramTag.
  if (!dest) return 0;
  const std::optional<uint32_t> header = shape_.record(dest, de::kDeltaScan);
  if (!header) return 0;
  st_.surface_rebound = false;
  st_.vram = 0;
  const uint32_t tag = hw.u32(hwinfo::kVramTag);
  if (tag && mem.read32(*header + de::kReserved1) == tag) {
    if (!shape_.record(dest, de::kSize)) return 0;
    st_.vram = 1;
    st_.dest_pitch = mem.read32(*header + de::kDeltaScan);
    st_.dest_offset = mem.read32(*header + de::kDriverReserved);
  }
  st_.dest = dest;

  // 2 and 3. The style; the two ends of a scan batch go to the style map with the offset of the
  // call before.
  if (style > sh::kLastStyle) return kDeclined;
  bool run = true;
  uint32_t result = 1;
  if (style == sh::kBeginScan || style == sh::kEndScan) {
    if (style == sh::kBeginScan) {
      st_.draw_mode = mem.read32(frame + of::kDrawMode);
      if (const std::optional<uint32_t> dm = shape_.record(st_.draw_mode, core::drawmode::kSize)) {
        st_.host_bk_mode = mem.read16(*dm + core::drawmode::kBkMode);
        st_.bk_mode = NormalBkMode(st_.host_bk_mode);
        st_.opaque_drawn = false;
      }
      st_.begin_scan = true;
    } else {
      st_.begin_scan = false;
    }
  } else {
    // 4. The points; the records of style 5 are checked as they are read.
    const int16_t count = int16_t(mem.read16(frame + of::kCount));
    if (count < 2) return kDeclined;
    const uint32_t points = mem.read32(frame + of::kPoints);
    if (!points) return 0;
    if (style != sh::kScanRecords && !shape_.record(points, 4 * uint32_t(count))) return 0;
    st_.count = count;
    st_.points = points;
    st_.style = style;
    // 5. Inside a scan batch the rest is what the call that opened it decoded.
    st_.clip_state = 0;
    if (st_.batch.setup_needed) {
      const Decoded d = Decode(frame, style);
      if (d.untouched) return d.result;
      run = d.run;
      result = d.result;
    }
  }

  // 12 and 13.
  if (run) {
    const int16_t row = sh::StyleRow(sh::kGen2OutputStyleMap, uint32_t(style) + st_.style_offset);
    if (row < 0) return kDeclined;
    ring_.emplace(m, core_.glue().hw_info_block());
    result = sh::RunShapeRoutine(shape_, sh::kGen2OutputHandlerTable[size_t(row)]);
    OutputFinish();
    ring().kick();
    // 14.
    Restore();
    ring_.reset();
  }
  if (style != sh::kBeginScan && style != sh::kEndScan) shape_.restore_bk_mode();
  return result;
}

// Steps 6 to 11 of a call that does the full set-up. Everything is read and checked before
// anything is kept, so that a refusal leaves OutputState as it was.
template <int Bits>
typename Gen2Shapes<Bits>::Decoded Gen2Shapes<Bits>::Decode(uint32_t frame, uint16_t style) {
  sim::LinearMemory& mem = core_.glue().machine().mem;
  const uint32_t mask = pixel_mask();
  const Decoded refused0{true, 0, false}, declined{true, kDeclined, false};

  // 6 to 8. The drawing mode, the pen and the host's clip.
  sh::FrameRecords fr = sh::ReadFrameRecords(shape_, frame, st_.pen_color);
  if (fr.end) return {true, *fr.end, false};
  // 9. The brush; a style that no fill sets up is the host's to draw.
  const uint32_t brush = style == sh::kPolyline ? 0 : mem.read32(frame + of::kPBrush);
  uint16_t brush_style = pb::kStyleHollow;
  if (brush) {
    const std::optional<uint32_t> b = shape_.record(brush, pb::size(Bits / 8));
    if (!b) return refused0;
    brush_style = DecodeBrushStyle(mem.read16(*b + pb::kStyle), mem.read8(*b + pb::kFlags));
    if (!HasBrushSetUp(brush_style)) return declined;
  }

  // 11. The destination: the screen, or a device bitmap in video memory; anything else is the
  // host's. The clip is cut to the destination's own size.
  const uint32_t header = *shape_.record(st_.dest, de::kDeltaScan);
  const bool hardware = mem.read16(header + de::kType) == de::kTypeValue &&
                        (st_.dest == core_.hw_info().u32(hwinfo::kScreenPDevice) || st_.vram);
  if (!hardware) {
    st_.style_offset = sh::kMemoryOffset;
    return declined;
  }
  const int32_t width = int16_t(mem.read16(header + de::kWidth));
  const int32_t height = int16_t(mem.read16(header + de::kHeight));

  // From here on the call is taken.
  st_.draw_mode = fr.draw_mode;
  st_.rop2 = st_.rop2_passed = fr.rop2;
  if (!(style == sh::kScanlines && st_.begin_scan)) {
    st_.host_bk_mode = mem.read16(fr.draw_mode_at + core::drawmode::kBkMode);
    st_.bk_mode = NormalBkMode(st_.host_bk_mode);
    st_.opaque_drawn = false;
  }
  st_.bk_color = mem.read32(fr.draw_mode_at + core::drawmode::kBkColor) & mask;
  st_.pen = fr.pen;
  st_.pen_style = fr.pen_style;
  st_.pen_color = fr.pen_color;
  st_.brush = brush;
  st_.brush_style = brush_style;
  st_.style_offset = sh::kHardwareOffset;
  st_.clip_loaded = false;
  st_.clip_state = 1;
  if (!fr.clip) fr.clip_left = fr.clip_top = 0, fr.clip_right = width, fr.clip_bottom = height;
  st_.clip_left = int16_t(fr.clip_left);
  st_.clip_top = int16_t(fr.clip_top);
  st_.clip_right = int16_t(std::min(fr.clip_right, width));
  st_.clip_bottom = int16_t(std::min(fr.clip_bottom, height));
  st_.span_frame_built = false;
  st_.span_frame = 0;

  // 10. SpanFrame, unless nothing will be filled.
  const bool hollow = brush_style == pb::kStyleHollow;
  const bool outline_as_spans = (style == sh::kEllipse || style == sh::kCircle) && fr.pen_style == sh::kPenSolid;
  if (style != sh::kPolyline &&
      (!hollow || style == sh::kArc || style == sh::kScanlines || style == sh::kScanRecords || outline_as_spans)) {
    st_.span_frame = shape_.scratch(sh::scratch::kSpanFrame);
    st_.span_frame_far = shape_.scratch_far(sh::scratch::kSpanFrame);
    st_.span_frame_built = true;
    const uint32_t f = st_.span_frame;
    mem.write32(f + bf::kDrawMode, fr.draw_mode);
    if (style != sh::kRectangle) {
      mem.write16(f + bf::kDestX, 0);
      mem.write16(f + bf::kDestY, 0);
      mem.write16(f + bf::kXExt, 1);
      mem.write16(f + bf::kYExt, 1);
    }
    mem.write32(f + bf::kPBrush, brush);
    mem.write32(f + bf::kDestDev, st_.dest);
    if (!brush && (style == sh::kScanlines || style == sh::kScanRecords)) {
      // The spans take the pen's colour through the scratch brush.
      const std::optional<uint32_t> sb = shape_.record(core_.glue().scratch().area_20, pb::kColourPattern + 4, true);
      if (sb) {
        mem.write16(*sb + pb::kStyle, pb::kStyleSolid);
        mem.write32(*sb + pb::kColourPattern, fr.pen_color);
        st_.brush = core_.glue().scratch().area_20;
        st_.brush_style = pb::kStyleSolid;
      }
    }
  }
  if (st_.clip_right <= st_.clip_left || st_.clip_bottom <= st_.clip_top) return {false, 1, false};
  return {false, 1, true};
}

template <int Bits>
uint32_t OutputDispatch(Core<Bits>& core, sim::Regs& r) {
  Gen2Shapes<Bits> shapes(core, r, core.output_state());
  return shapes.Dispatch();
}

template class Gen2Shapes<8>;
template class Gen2Shapes<16>;
template class Gen2Shapes<32>;
template uint32_t OutputDispatch<8>(Core<8>&, sim::Regs&);
template uint32_t OutputDispatch<16>(Core<16>&, sim::Regs&);
template uint32_t OutputDispatch<32>(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
