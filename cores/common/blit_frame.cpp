/*
 * Copies a BitBlt frame and its draw mode record out of the simulated machine into plain structs,
 * and trims the blit rectangle in place. WriteFrameSource depends on an earlier ReadBitBltFrame,
 * whose saved frame pointer it writes through. When there is a source, both clip functions cut a
 * low edge by shifting the two origins together, so source and destination pixels stay paired.
 * Neither moves a far edge outwards, so one clip does not undo the other.
 */
#include "cores/common/blit_frame.h"

#include "cores/common/host_access.h"
#include "cores/common/record_view.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"

namespace kz::core {

namespace bf = bitblt_frame;
namespace dm = drawmode;

std::optional<BitBltCall> ReadBitBltFrame(sim::Machine& m, const sim::Regs& r) {
  const uint16_t off = uint16_t(r.frame_pointer);
  const std::optional<RecordBytes> f =
      ReachRecord(m, r.frame_selector, off, bf::kSize, sim::Access::Read);
  if (!f) return std::nullopt;
  BitBltCall c;
  c.frame = f->linear();
  c.frame_ptr = {off, r.frame_selector};
  c.draw_mode = f->far16(bf::kDrawMode);
  c.brush = f->far16(bf::kPBrush);
  c.src = f->far16(bf::kSrcDev);
  c.src_dword = f->u32(bf::kSrcDev);
  c.dest = f->far16(bf::kDestDev);
  c.rop = f->u8(bf::kRopCode);
  c.rect = {f->s16(bf::kDestX), f->s16(bf::kDestY), f->s16(bf::kSrcX), f->s16(bf::kSrcY),
            f->s16(bf::kXExt), f->s16(bf::kYExt)};
  return c;
}

void WriteFrameSource(sim::Machine& m, const BitBltCall& call, sim::FarPtr16 src,
                      std::optional<int16_t> sx, int16_t sy) {
  // The frame lies on the host's stack; the writes go through its selector.
  const SegmentRecord f(m, call.frame_ptr.sel, call.frame_ptr.off);
  f.set_u32(bf::kSrcDev, src.dword());
  // An empty sx leaves the frame's source x as it was.
  if (sx) f.set_u16(bf::kSrcX, uint16_t(*sx));
  f.set_u16(bf::kSrcY, uint16_t(sy));
}

std::optional<DrawMode> ReadDrawMode(sim::Machine& m, sim::FarPtr16 p) {
  if (p.is_null()) return std::nullopt;
  const std::optional<RecordBytes> r = ReachRecord(m, p, dm::kSize, sim::Access::Read);
  if (!r) return std::nullopt;
  DrawMode d;
  d.bk_mode_word = r->u16(dm::kBkMode);
  d.bk_mode = uint8_t(d.bk_mode_word);
  d.bk_color = r->u32(dm::kBkColor);
  d.text_color = r->u32(dm::kTextColor);
  return d;
}

bool ClipToDestination(BltRect& r, int32_t width, int32_t height, bool with_source) {
  if (r.dx < 0) {
    r.w += r.dx;
    // dx is negative here, so subtracting it moves the source right: dx = -3, sx = 5, w = 10
    // becomes dx = 0, sx = 8, w = 7.
    if (with_source) r.sx -= r.dx;
    r.dx = 0;
  }
  if (r.dy < 0) {
    r.h += r.dy;
    if (with_source) r.sy -= r.dy;
    r.dy = 0;
  }
  if (r.w <= 0 || r.h <= 0) return false;
  // A rectangle that starts beyond the edge gets a negative width, which the last test rejects: dx
  // = 700 with width 640 gives w = -60.
  if (r.dx + r.w > width) r.w = width - r.dx;
  if (r.dy + r.h > height) r.h = height - r.dy;
  return r.w > 0 && r.h > 0;
}

bool ClipToSource(BltRect& r, int32_t width, int32_t height) {
  if (r.sx < 0) {
    r.w += r.sx;
    r.dx -= r.sx;
    r.sx = 0;
  }
  if (r.sy < 0) {
    r.h += r.sy;
    r.dy -= r.sy;
    r.sy = 0;
  }
  if (r.sx + r.w > width) r.w = width - r.sx;
  if (r.sy + r.h > height) r.h = height - r.sy;
  return r.w > 0 && r.h > 0;
}

}  // namespace kz::core
