/*
 * Decodes the stack arguments of the scan and pixel calls into a PixelCall, checking the whole
 * frame once before any field is read; an unreachable frame gives nullopt, which HwScanLR and
 * HwPixel answer as out of range.
 */
#include "cores/gen1/pixel/pixel_frame.h"

#include "cores/common/host_access.h"
#include "cores/common/records/drawmode.h"

namespace kz::gen1 {

namespace {

std::optional<uint32_t> FrameAt(sim::Machine& m, const sim::Regs& r, uint32_t size) {
  // Only the low 16 bits of the frame pointer count as the offset within the selector.
  return core::Reach(m, r.frame_selector, uint16_t(r.frame_pointer), size, sim::Access::Read);
}

}  // namespace

std::optional<PixelCall> ReadScanFrame(sim::Machine& m, const sim::Regs& r) {
  const std::optional<uint32_t> a = FrameAt(m, r, 0x14);
  if (!a) return std::nullopt;
  PixelCall c;
  c.style = m.mem.read16(*a + 0x06);
  c.colour = m.mem.read32(*a + 0x08);
  // Sign-extended, so 0xFFFF becomes -1 and fails the callers' below-zero test.
  c.y = int16_t(m.mem.read16(*a + 0x0C));
  c.x = int16_t(m.mem.read16(*a + 0x0E));
  c.dest = sim::FarPtr16::from_dword(m.mem.read32(*a + 0x10));
  return c;
}

std::optional<PixelCall> ReadPixelFrame(sim::Machine& m, const sim::Regs& r) {
  // The four-byte draw mode pointer replaces the two-byte style, moving every later field up by 2.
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
  // A flat selector covers every address: the DRAWMODE must also lie in mapped memory.
  const std::optional<uint32_t> a =
      p.is_null() ? std::nullopt : core::Reach(m, p, core::drawmode::kRop2 + 2, sim::Access::Read);
  // 0 lies outside the 1 to 16 HwPixel accepts, so it draws nothing.
  return a ? m.mem.read16(*a + core::drawmode::kRop2) : 0;
}

}  // namespace kz::gen1
