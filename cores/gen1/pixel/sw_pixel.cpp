// Pixel and ScanLR on memory bitmaps (slots 35 and 38), by the processor.
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/engine_build.h"
#include "cores/gen1/pixel/pixel.h"
#include "cores/gen1/pixel/pixel_frame.h"
#include "cores/gen1/rop/rop2_fragments.h"

namespace kz::gen1 {

namespace {

namespace de = core::dibengine;
constexpr uint16_t kBitsInVideoMemory = 0x8000;  // deFlags

// The checks both entries make: the header, bits in video memory (-1), the range (`out`), the
// depth (-1); then the surface. `answer` is set when the call ends here.
template <int Bits>
std::optional<MemSurface> Surface(BlitEnv& env, const PixelCall& c, uint32_t out, bool writable,
                                  uint32_t& answer) {
  // `out` stands for each refusal that sets no other value: a null dest, a negative coordinate, an
  // unreadable header, a point past the right or bottom edge, and a ReadMemSurface that yields
  // nothing.
  answer = out;
  if (c.dest.is_null() || c.x < 0 || c.y < 0) return std::nullopt;
  const std::optional<HeaderInfo> info = ReadHeaderInfo(env.m(), c.dest);
  if (!info) return std::nullopt;
  // Only a DIB-engine header carries deFlags, so other bitmaps skip this test. It comes before the
  // range test: a point outside such a bitmap still answers -1, not `out`.
  if (info->dib_engine()) {
    const uint32_t h = env.m().desc.linear(c.dest, de::kSize, sim::Access::Read);
    if (env.mem().read16(h + de::kFlags) & kBitsInVideoMemory) return answer = 0xFFFFFFFF, std::nullopt;
  }
  if (c.x >= info->width || c.y >= info->height) return std::nullopt;
  // A 1-bit bitmap passes in every build, which is why both callers have a separate path for it.
  if (info->bits_per_pixel != Bits && info->bits_per_pixel != 1) return answer = 0xFFFFFFFF, std::nullopt;
  return ReadMemSurface(env.m(), c.dest, writable, env.vram_tag());
}

template <int Bits>
uint32_t ReadAt(sim::LinearMemory& mem, uint32_t a) {
  if constexpr (Bits == 8) return mem.read8(a);
  if constexpr (Bits == 16) return mem.read16(a);
  return mem.read32(a);
}

template <int Bits>
void WriteAt(sim::LinearMemory& mem, uint32_t a, uint32_t v) {
  if constexpr (Bits == 8) mem.write8(a, uint8_t(v));
  else if constexpr (Bits == 16) mem.write16(a, uint16_t(v));
  else mem.write32(a, v);
}

}  // namespace

template <int Bits>
uint32_t SwScanLR(BlitEnv& env) {
  const std::optional<PixelCall> c = ReadScanFrame(env.m(), env.r);
  if (!c) return kScanOutOfRange;
  uint32_t answer = 0;
  const std::optional<MemSurface> s = Surface<Bits>(env, *c, kScanOutOfRange, false, answer);
  if (!s) return answer;
  constexpr uint32_t mask = EngineBuild<Bits>::kPixelMask;
  sim::LinearMemory& mem = env.mem();
  const uint32_t line = s->line(c->y);
  if (s->bits_per_pixel == 1) {
    // Look for set or clear bits: black (colour 0) is a clear bit, anything else a set one.
    const bool white = (c->colour & mask) != 0;
    // The style picks between looking for the colour and for anything else. Colour 0 with
    // kScanForColour gives white = false and want = false, a search for clear bits in which a 0xFF
    // byte can be skipped; without the flag want is true and 0x00 is skipped.
    const bool want = white == bool(c->style & kScanForColour);
    const uint8_t nothing = want ? 0x00 : 0xFF;  // a byte that cannot hold the answer
    const int32_t dx = c->style & kScanLeft ? -1 : 1;
    for (int32_t x = c->x; x >= 0 && x < s->width;) {
      const uint8_t byte = mem.read8(line + uint32_t(x >> 3));
      // A byte is skipped only from the end where the walk enters it. With width 20, a rightward
      // walk tests x = 16 to 19 singly, since 16 + 8 passes the edge; a leftward one skips from 15
      // to 7, then to -1, which ends the loop.
      const bool whole = dx > 0 ? (x & 7) == 0 && x + 8 <= s->width : (x & 7) == 7;
      if (whole && byte == nothing) {
        x += 8 * dx;
        continue;
      }
      if (bool(byte >> (7 - (x & 7)) & 1) == want) return uint32_t(x);
      x += dx;
    }
    return 0xFFFFFFFF;
  }
  // Both sides of the comparison are masked, so pixel bits outside the mask cannot spoil a match.
  const uint32_t colour = c->colour & mask;
  const bool equal = c->style & kScanForColour;
  return ScanWalk(c->x, s->width, c->style, [&](int32_t x) {
    return ((ReadAt<Bits>(mem, line + uint32_t(x) * (Bits / 8)) & mask) == colour) == equal;
  });
}

// A null draw_mode makes this a read; otherwise the pixel is combined and stored, answering 1. A
// ROP2 code outside 1..16 answers 0 before anything is written.
template <int Bits>
uint32_t SwPixel(BlitEnv& env) {
  const std::optional<PixelCall> c = ReadPixelFrame(env.m(), env.r);
  if (!c) return kPixelOutOfRange;
  const bool set = !c->draw_mode.is_null();
  uint32_t answer = 0;
  const std::optional<MemSurface> s = Surface<Bits>(env, *c, kPixelOutOfRange, set, answer);
  if (!s) return answer;
  constexpr uint32_t mask = EngineBuild<Bits>::kPixelMask;
  sim::LinearMemory& mem = env.mem();
  const uint32_t line = s->line(c->y);
  uint32_t rop2 = 0;
  if (set) {
    rop2 = ReadRop2(env.m(), c->draw_mode);
    if (rop2 < 1 || rop2 > 16) return 0;
  }
  // A read leaves rop2 at 0, still a valid index, and never calls the fragment. The pen goes in as
  // the source operand because these fragments take their pattern from there: code 7 maps to 0x5A,
  // so pen 0xFF over 0x0F gives 0xF0.
  const Rop3Fragment fragment = Rop2FragmentTable[rop2];
  const uint32_t colour = c->colour & mask;
  if (s->bits_per_pixel == 1) {
    const uint32_t a = line + uint32_t(c->x >> 3);
    const uint8_t bit = uint8_t(0x80 >> (c->x & 7));
    const uint8_t byte = mem.read8(a);
    if (!set) return PixelAnswer<Bits>(byte & bit ? mask : 0);
    const uint32_t r = fragment(byte & bit ? mask : 0, 0, colour);
    // The bit counts as `mask` when set and 0 when clear. Only a result with all mask bits set is
    // stored as 1; XOR of white on white gives 0 and clears it. The byte's other seven pixels are
    // kept.
    mem.write8(a, (r & mask) == mask ? uint8_t(byte | bit) : uint8_t(byte & ~bit));
    return 1;
  }
  const uint32_t a = line + uint32_t(c->x) * (Bits / 8);
  const uint32_t p = ReadAt<Bits>(mem, a);
  if (!set) return PixelAnswer<Bits>(p & mask);
  // The old pixel goes in unmasked but the colour is masked, so outside the mask the operation
  // sees a source of 0.
  WriteAt<Bits>(mem, a, fragment(p, 0, colour));
  return 1;
}

#define KZ_INSTANTIATE(B)                     \
  template uint32_t SwScanLR<B>(BlitEnv&); \
  template uint32_t SwPixel<B>(BlitEnv&);
KZ_INSTANTIATE(8)
KZ_INSTANTIATE(16)
KZ_INSTANTIATE(32)
#undef KZ_INSTANTIATE

}  // namespace kz::gen1
