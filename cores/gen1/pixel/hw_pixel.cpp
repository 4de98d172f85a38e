// Pixel and ScanLR on the screen and on device bitmaps in video memory (slots 34 and 37): reads
// through the chip's memory-to-memory copy into BounceBuffer, sets through the line object.
#include <algorithm>

#include "cores/common/dib/dib_call.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/engine_build.h"
#include "cores/gen1/hwblit/hw_call.h"
#include "cores/gen1/pixel/pixel.h"
#include "cores/gen1/pixel/pixel_frame.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

template <int Bits>
void ReadBackSpan(Fifo& f, core::RecordView hw, const ReadBackSource& target, int32_t y, int32_t x,
                  uint32_t count) {
  constexpr uint32_t bytes = Bits / 8;
  constexpr uint8_t k = kReadBackSubchannel;
  const bool bind = hw.u32(hwinfo::kSubch7Handle) != kMemoryCopyObject;
  f.wait_for_group(36, bind ? 36 : 32, k);
  if (bind) {
    f.bind(k, kMemoryCopyObject);
    hw.set_u32(hwinfo::kSubch7Handle, kMemoryCopyObject);
  }
  f.write(k, 0x30C, target.offset + uint32_t(y) * target.pitch + uint32_t(x) * bytes);
  f.write(k, 0x310, uint32_t(x) * bytes);
  f.write(k, 0x314, target.pitch);
  f.write(k, 0x318, 0);
  f.write(k, 0x31C, count * bytes);
  f.write(k, 0x320, 1);
  f.write(k, 0x324, 0x101);
  f.write(k, 0x328, 0);
  f.store();
  f.command_fence();
}

namespace {

// The target of one call: the screen or a tagged device bitmap, with its extent. Null when the
// header cannot be read.
struct HwTarget {
  bool tagged = false;
  ReadBackSource src;
  int32_t width = 0, height = 0;
};

template <int Bits>
std::optional<HwTarget> ReadTarget(BlitEnv& env, sim::FarPtr16 dest) {
  const std::optional<core::dib::DibDest> d = core::dib::ReadDibDest(env.m(), dest, env.vram_tag());
  if (!d) return std::nullopt;
  HwTarget t;
  t.tagged = d->tagged;
  const core::RecordView hw = env.hw();
  const int32_t vram_lines = hw.u16(hwinfo::kVramLines);
  if (t.tagged) {
    t.src = {d->offset, d->pitch};
    t.width = d->width;
    t.height = std::min(vram_lines, d->height);  // a bitmap's lines, not the memory after it
  } else {
    // The screen's lines of video memory, but no further than the visible screen: the lines
    // below it hold device bitmaps.
    t.src = {0, hw.u32(hwinfo::kPitch)};
    t.width = std::min<int32_t>(hw.u16(hwinfo::kPixelsPerLine), hw.u16(hwinfo::kVisibleWidth));
    t.height = std::min<int32_t>(vram_lines, hw.u16(hwinfo::kVisibleHeight));
  }
  // A line is read back whole: no wider than BounceBuffer holds.
  t.width = std::min<int32_t>(t.width, int32_t(2 * BlitTraits<Bits>::kBounceHalf / (Bits / 8)));
  return t;
}

// The colour of a call: the 8-bit build translates it for the screen while the host's
// translation is active; then PixelMask.
template <int Bits>
uint32_t CallColour(BlitEnv& env, uint32_t colour, bool tagged) {
  if constexpr (HwBuild<Bits>::kTranslates) {
    const Translator tr = ReadTranslator<Bits>(env);
    if (!tagged) colour = tr.colour(colour);
  }
  return colour & EngineBuild<Bits>::kPixelMask;
}

template <int Bits>
uint32_t BouncePixel(BlitEnv& env, int32_t x) {
  const uint32_t a = env.hw().u32(hwinfo::kBounceBuffer) + uint32_t(x) * (Bits / 8);
  if constexpr (Bits == 8) return env.mem().read8(a);
  if constexpr (Bits == 16) return env.mem().read16(a);
  return env.mem().read32(a);
}

// Reads `count` pixels of line y from x into BounceBuffer and waits until they are there.
template <int Bits>
void ReadBack(BlitEnv& env, const HwTarget& t, int32_t y, int32_t x, uint32_t count) {
  Fifo f(env.m(), env.glue.hw_info_block(), env.st.fence_word);
  f.wait_notifier();
  f.notifier_busy();
  ReadBackSpan<Bits>(f, env.hw(), t.src, y, x, count);
  f.wait_notifier();
}

}  // namespace

template <int Bits>
uint32_t HwScanLR(BlitEnv& env) {
  const std::optional<PixelCall> c = ReadScanFrame(env.m(), env.r);
  if (!c || c->x < 0 || c->y < 0) return kScanOutOfRange;
  const std::optional<HwTarget> t = ReadTarget<Bits>(env, c->dest);
  if (!t || c->y >= t->height || c->x >= t->width) return kScanOutOfRange;
  const uint32_t colour = CallColour<Bits>(env, c->colour, t->tagged);
  ReadBack<Bits>(env, *t, c->y, 0, uint32_t(t->width));
  const bool equal = c->style & kScanForColour;
  constexpr uint32_t mask = EngineBuild<Bits>::kPixelMask;
  return ScanWalk(c->x, t->width, c->style, [&](int32_t x) {
    return ((BouncePixel<Bits>(env, x) & mask) == colour) == equal;
  });
}

template <int Bits>
uint32_t HwPixel(BlitEnv& env) {
  const std::optional<PixelCall> c = ReadPixelFrame(env.m(), env.r);
  if (!c || c->x < 0 || c->y < 0) return kPixelOutOfRange;
  const std::optional<HwTarget> t = ReadTarget<Bits>(env, c->dest);
  if (!t || c->y >= t->height || c->x >= t->width) return kPixelOutOfRange;
  if (c->draw_mode.is_null()) {
    ReadBack<Bits>(env, *t, c->y, c->x, 1);
    return PixelAnswer<Bits>(BouncePixel<Bits>(env, c->x) & EngineBuild<Bits>::kPixelMask);
  }
  const uint32_t rop2 = ReadRop2(env.m(), c->draw_mode);
  if (rop2 < 1 || rop2 > 16) return 0;
  const uint32_t colour = CallColour<Bits>(env, c->colour, t->tagged);
  Fifo f(env.m(), env.glue.hw_info_block());
  if (t->tagged) {
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, t->src.pitch);
    f.write(kSurfaceSub, 0x30C, t->src.offset);
  }
  f.wait_for_room(24, kRopSub);
  f.write(kRopSub, 0x300, Rop2ToRop3Src(rop2));
  f.bind(kSurfaceSub, kLineObject);
  f.write(kSurfaceSub, 0x304, colour);
  f.write(kSurfaceSub, 0x400, XY(c->x, c->y));
  f.write(kSurfaceSub, 0x404, XY(c->x + 1, c->y));
  f.bind(kSurfaceSub, kDestSurface);
  if (t->tagged) {
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, env.hw().u32(hwinfo::kPitch));
    f.write(kSurfaceSub, 0x30C, 0);
  }
  return 1;
}

#define KZ_INSTANTIATE(B)                                                                        \
  template void ReadBackSpan<B>(Fifo&, core::RecordView, const ReadBackSource&, int32_t, int32_t, \
                                uint32_t);                                                       \
  template uint32_t HwScanLR<B>(BlitEnv&);                                                       \
  template uint32_t HwPixel<B>(BlitEnv&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
