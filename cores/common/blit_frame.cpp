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
  const std::optional<uint32_t> at = Reach(m, r.frame_selector, off, bf::kSize, sim::Access::Read);
  if (!at) return std::nullopt;
  BitBltCall c;
  c.frame = *at;
  c.frame_ptr = {off, r.frame_selector};
  sim::LinearMemory& mem = m.mem;
  auto s16 = [&](uint32_t o) { return int32_t(int16_t(mem.read16(c.frame + o))); };
  auto far = [&](uint32_t o) { return sim::FarPtr16::from_dword(mem.read32(c.frame + o)); };
  c.draw_mode = far(bf::kDrawMode);
  c.brush = far(bf::kPBrush);
  c.src = far(bf::kSrcDev);
  c.src_dword = mem.read32(c.frame + bf::kSrcDev);
  c.dest = far(bf::kDestDev);
  c.rop = mem.read8(c.frame + bf::kRopCode);
  c.rect = {s16(bf::kDestX), s16(bf::kDestY), s16(bf::kSrcX), s16(bf::kSrcY), s16(bf::kXExt),
            s16(bf::kYExt)};
  return c;
}

void WriteFrameSource(sim::Machine& m, const BitBltCall& call, sim::FarPtr16 src,
                      std::optional<int16_t> sx, int16_t sy) {
  // The frame lies on the host's stack; the writes go through its selector.
  const SegmentRecord f(m, call.frame_ptr.sel, call.frame_ptr.off);
  f.set_u32(bf::kSrcDev, src.dword());
  if (sx) f.set_u16(bf::kSrcX, uint16_t(*sx));
  f.set_u16(bf::kSrcY, uint16_t(sy));
}

std::optional<DrawMode> ReadDrawMode(sim::Machine& m, sim::FarPtr16 p) {
  const std::optional<uint32_t> at = Reach(m, p, dm::kSize, sim::Access::Read);
  if (p.is_null() || !at) return std::nullopt;
  const uint32_t a = *at;
  DrawMode d;
  d.bk_mode_word = m.mem.read16(a + dm::kBkMode);
  d.bk_mode = uint8_t(d.bk_mode_word);
  d.bk_color = m.mem.read32(a + dm::kBkColor);
  d.text_color = m.mem.read32(a + dm::kTextColor);
  return d;
}

bool ClipToDestination(BltRect& r, int32_t width, int32_t height, bool with_source) {
  if (r.dx < 0) {
    r.w += r.dx;
    if (with_source) r.sx -= r.dx;
    r.dx = 0;
  }
  if (r.dy < 0) {
    r.h += r.dy;
    if (with_source) r.sy -= r.dy;
    r.dy = 0;
  }
  if (r.w <= 0 || r.h <= 0) return false;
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
