#include "cores/gen1/pixel/pixel_frame.h"

#include "cores/common/records/drawmode.h"

namespace kz::gen1 {

namespace {

std::optional<uint32_t> FrameAt(sim::Machine& m, const sim::Regs& r, uint32_t size) {
  const uint16_t off = uint16_t(r.frame_pointer);
  if (!m.desc.readable(r.frame_selector) || !m.desc.covers(r.frame_selector, off, size))
    return std::nullopt;
  return m.desc.linear(r.frame_selector, off, size, sim::Access::Read);
}

}  // namespace

std::optional<PixelCall> ReadScanFrame(sim::Machine& m, const sim::Regs& r) {
  const std::optional<uint32_t> a = FrameAt(m, r, 0x14);
  if (!a) return std::nullopt;
  PixelCall c;
  c.style = m.mem.read16(*a + 0x06);
  c.colour = m.mem.read32(*a + 0x08);
  c.y = int16_t(m.mem.read16(*a + 0x0C));
  c.x = int16_t(m.mem.read16(*a + 0x0E));
  c.dest = sim::FarPtr16::from_dword(m.mem.read32(*a + 0x10));
  return c;
}

std::optional<PixelCall> ReadPixelFrame(sim::Machine& m, const sim::Regs& r) {
  const std::optional<uint32_t> a = FrameAt(m, r, 0x16);
  if (!a) return std::nullopt;
  PixelCall c;
  c.draw_mode = sim::FarPtr16::from_dword(m.mem.read32(*a + 0x06));
  c.colour = m.mem.read32(*a + 0x0A);
  c.y = int16_t(m.mem.read16(*a + 0x0E));
  c.x = int16_t(m.mem.read16(*a + 0x10));
  c.dest = sim::FarPtr16::from_dword(m.mem.read32(*a + 0x12));
  return c;
}

uint32_t ReadRop2(sim::Machine& m, sim::FarPtr16 p) {
  if (p.is_null() || !m.desc.readable(p.sel) || !m.desc.covers(p.sel, p.off, 2)) return 0;
  return m.mem.read16(m.desc.linear(p, 2, sim::Access::Read) + core::drawmode::kRop2);
}

}  // namespace kz::gen1
