// Slot 5 (HwBitBltSrc): a source on the chip is copied by the blit object, a memory source of the
// build's depth is uploaded through the image object (the 32-bit build copies SRCCOPY with the
// processor instead), a 1-bit source is expanded with the DRAWMODE's colours.
#include <algorithm>

#include "cores/common/records/drawmode.h"
#include "cores/gen1/hwblit/hw_blit.h"
#include "cores/gen1/hwblit/hw_source.h"
#include "cores/gen1/hwblit/hw_stream.h"

namespace kz::gen1 {

namespace {

// The destination surface as this entry writes it: in the 16-bit build for the screen too.
template <int Bits>
void PointDestination(HwCall<Bits>& c) {
  using Build = HwBuild<Bits>;
  if (Build::kSurfaceForScreen || c.dest.tagged)
    c.write_surface(c.dest_pitch(), c.dest_offset(), Build::kOffsetFirst);
}

template <int Bits>
uint32_t Blit(HwCall<Bits>& c, const HwSource& s) {
  using Build = HwBuild<Bits>;
  const BltRect& r = c.frame->rect;
  Fifo& f = c.fifo;
  auto surface = [&](uint32_t pitch, uint32_t offset) {
    f.write(kSurfaceSub, Build::kOffsetFirst ? 0x30C : 0x308, Build::kOffsetFirst ? offset : pitch);
    f.write(kSurfaceSub, Build::kOffsetFirst ? 0x308 : 0x30C, Build::kOffsetFirst ? pitch : offset);
  };
  const bool dest_surface = Build::kSurfaceForScreen || c.dest.tagged;
  f.wait_for_group(24, dest_surface ? 24 : 16, kSurfaceSub);
  f.bind(kSurfaceSub, kSourceSurface);
  surface(s.chip.pitch, s.chip.offset);
  f.bind(kSurfaceSub, kDestSurface);
  if (dest_surface) surface(c.dest_pitch(), c.dest_offset());
  f.wait_for_group(32, c.blit_bound() ? 16 : 20, kBlitSub);
  c.bind_blit();
  f.write(kRopSub, 0x300, c.rop_word);
  f.write(kBlitSub, 0x300, XY(r.sx, r.sy));
  f.write(kBlitSub, 0x304, XY(r.dx, r.dy));
  f.write(kBlitSub, 0x308, XY(r.w, r.h));
  f.command_fence();
  c.surface_to_screen(Build::kOffsetFirst);
  return 1;
}

template <int Bits>
uint32_t Upload(HwCall<Bits>& c, const HwSource& s) {
  using Build = HwBuild<Bits>;
  const BltRect& r = c.frame->rect;
  const UploadShape u = ShapeUpload<Bits>(r, s.surface.width);
  PointDestination(c);
  const bool one_image = !RowsBottomUp(s, r);
  c.fifo.wait_for_group(Build::kUploadClip ? 24 : 16,
                        (Build::kUploadClip ? 12 : 4) + (one_image ? 12 : 0), kRopSub);
  c.fifo.write(kRopSub, 0x300, c.rop_word);
  if (Build::kUploadClip) c.write_clip(r.dx, r.dy, r.w, r.h);
  if (one_image) WriteImageHeader(c, r, u, 0, r.h);
  SendUploadRows(c, s, r, u, false);
  c.surface_to_screen(Build::kOffsetFirst);
  if (Build::kUploadClip) c.default_clip();
  return 1;
}

// The 32-bit build's SRCCOPY from memory: once the FIFO is empty the processor copies the rows
// into video memory. The rectangle is cut to the chip's default clip (the surface's first 2048
// pixels of 16384 lines) and to video memory, so that no write lands outside either.
template <int Bits>
uint32_t ProcessorCopy(HwCall<Bits>& c, const HwSource& s) {
  BltRect r = c.frame->rect;
  Fifo& f = c.fifo;
  c.surface_to_bitmap();
  f.wait_for_room(4, kRopSub);
  f.write(kRopSub, 0x300, c.rop_word);
  c.surface_to_screen();
  // At least an empty FIFO's room: the chip has done everything before.
  f.wait_for_empty(kRopSub);

  if (!ClipToDestination(r, 2048, 16384, true)) return 1;
  const core::RecordView hw = c.env.hw();
  const uint32_t vram = hw.u32(hwinfo::kVramBase);
  const uint64_t extent = uint64_t(hw.u32(hwinfo::kPitch)) * hw.u16(hwinfo::kVramLines);
  const uint64_t pitch = c.dest_pitch() & ~3u, base = c.dest_offset() & ~3u;
  sim::LinearMemory& mem = c.env.mem();
  for (int32_t i = 0; i < r.h; ++i) {
    const uint64_t at = base + uint64_t(r.dy + i) * pitch + uint64_t(r.dx) * 4;
    if (at >= extent) break;
    const uint32_t bytes = uint32_t(std::min<uint64_t>(uint64_t(r.w) * 4, (extent - at) & ~3ull));
    const uint32_t to = vram + uint32_t(at);
    if (!mem.is_ram(to, bytes)) break;
    mem.move(to, s.surface.line(r.sy + i) + uint32_t(r.sx) * 4, bytes);
  }
  return 1;
}

// A transparent blit (TransparentBltFlag) leaves the destination under the 1 bits: their colour
// goes without the opaque mark.
template <int Bits>
uint32_t Expand(HwCall<Bits>& c, const HwSource& s, const DrawMode& dm) {
  using Build = HwBuild<Bits>;
  const bool transparent = dm.bk_mode & core::drawmode::kTransparentBltFlag;
  const uint32_t one = c.tr.colour(dm.bk_color);
  PointDestination(c);
  SendExpansion(c, s, c.frame->rect, c.mark(c.tr.colour(dm.text_color)),
                transparent ? one & ~Build::kMark : c.mark(one));
  c.surface_to_screen(Build::kOffsetFirst);
  return 1;
}

}  // namespace

template <int Bits>
uint32_t HwBitBltSrc(BlitEnv& env) {
  HwCall<Bits> c(env);
  if (!c.ok()) return 0;
  HeaderInfo info;
  if (const Early e = ClipToHwSource(c, info)) return *e;
  if (!c.clip_to_dest(c.frame->rect, true)) return 1;
  HwSource s;
  if (const Early e = SortHwSource(c, info, true, s)) return *e;
  const std::optional<DrawMode> dm = ReadDrawMode(env.m(), c.frame->draw_mode);
  if (s.kind == HwSourceKind::Mono) return dm ? Expand(c, s, *dm) : 0;
  // The chip has no colour key: a transparent blit of a colour source is the host's to draw.
  if (dm && (dm->bk_mode & core::drawmode::kTransparentBltFlag)) return 0xFFFFFFFF;
  switch (s.kind) {
    case HwSourceKind::Chip: return Blit(c, s);
    case HwSourceKind::Memory:
      if (HwBuild<Bits>::kProcessorCopy && c.rop == 0xCC) return ProcessorCopy(c, s);
      return Upload(c, s);
    case HwSourceKind::Mono: break;
  }
  return 0;
}

template uint32_t HwBitBltSrc<8>(BlitEnv&);
template uint32_t HwBitBltSrc<16>(BlitEnv&);
template uint32_t HwBitBltSrc<32>(BlitEnv&);

}  // namespace kz::gen1
