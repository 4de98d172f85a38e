/*
 * Hands the shared stretch entries what is particular to this generation. Each dispatch builds a
 * StretchGeneration from the hardware block and passes it on with the registers. Its run function
 * then builds a StretchBuild for the screen depth, opens the command ring and runs the shared
 * engine on it. The ring and its channel exist for the length of one run.
 */
#include "cores/gen2/stretch/stretch_entries.h"

#include "cores/common/stretch/line_converters8.h"
#include "cores/common/stretch/stretch_entries.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/stretch/ring_channel.h"

namespace kz::gen2 {

namespace {

namespace cs = core::stretch;

// The scaling object of a source depth and path: the objects whose data is the screen's pixel
// size take 1-, 4-, 8- and 5-6-5 16-bpp sources in the 16-bit build and 8-, 24- and 32-bpp
// sources in the 32-bit build; 5-5-5 sources go unchanged to their own pair.
template <int Bits>
uint32_t ScalingObject(const cs::StretchRecord& rec, bool command_path) {
  if (Bits == 8) return 0x1B00;
  // Must come before the size test: a 5-5-5 source is 16 bpp too, and would count as screen-sized
  // in the 16-bit build.
  if (rec.bpp == 16 && !rec.rgb565) return command_path ? 0x1C80 : 0x1A80;
  // A 24-bpp source is screen-sized in the 32-bit build (0x1B00 or 0x1800), but not in the 16-bit
  // one (0x1C00 or 0x1A00).
  const bool screen_size = Bits == 32 ? (rec.bpp == 8 || rec.bpp >= 24) : rec.bpp <= 16;
  if (command_path) return screen_size ? 0x1B00 : 0x1C00;
  return screen_size ? 0x1800 : 0x1A00;
}

// Takes red from bits 16 to 23 and blue from the lowest byte.
uint32_t MonoOfRgb(uint32_t v) { return cs::MonoColour565(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF); }

template <int Bits>
cs::StretchBuild BuildOf(const core::RecordView& hw) {
  cs::StretchBuild b;
  b.screen_bits = Bits;
  b.to555 = false;
  b.quad16 = &cs::Quad565;
  b.object = &ScalingObject<Bits>;
  b.default_clip_bottom = hw.u16(hwinfo::kVramLines);
  b.fixed_ratios = true;
  if (Bits == 8) {
    b.depth8_setup = &cs::Depth8Setup;
    b.depth8_member = &cs::Depth8Member;
  }
  return b;
}

template <int Bits>
cs::StretchGeneration Generation(Core<Bits>& core) {
  const core::RecordView hw = core.hw_info();
  cs::StretchGeneration g;
  g.vram_tag = hw.u32(hwinfo::kVramTag);
  g.screen = hw.u32(hwinfo::kScreenPDevice);
  g.hw_flags = hw.u16(hwinfo::kFlags);
  g.blt_rows = false;
  g.blt_565 = Bits == 16;
  // The plus turns the lambda into a plain function pointer, the same type as the other arm.
  g.mono_blt = Bits == 32 ? &MonoOfRgb : +[](uint32_t c) { return c & 0xFFFF; };
  g.mono_dib = &MonoOfRgb;
  // Holds the core by reference, so the core must outlive the StretchGeneration.
  g.run = [&core](cs::StretchRecord& rec, const cs::StretchInput& in) {
    sim::Machine& m = core.glue().machine();
    const uint32_t hw_info = core.glue().hw_info_block();
    cs::StretchBuild build = BuildOf<Bits>(core.hw_info());
    // The callbacks get the core as an untyped pointer and cast it to Core<8>, which is right in
    // this build alone.
    if constexpr (Bits == 8) {
      cs::StretchColourMatch colours;
      colours.ctx = &core;
      colours.match = [](void* c, uint32_t rgb) -> uint32_t {
        return static_cast<Core<8>*>(c)->RgbToPaletteIndex(rgb);
      };
      colours.forget = [](void* c) { static_cast<Core<8>*>(c)->colour_matcher().ForgetCachedColour(); };
      colours.apply(rec, build);
    }
    // The ring state is loaded here and stored back when the engine is done, on every path.
    CachedRing ring(m, hw_info);
    // Declared after the ring it refers to, so it is destroyed first; the engine's result is
    // computed before either goes.
    RingStretchChannel ch(ring, hw_info, Bits);
    return cs::StretchEngine(m, rec, in, build, ch);
  };
  return g;
}

}  // namespace

template <int Bits>
uint32_t StretchBltDispatch(Core<Bits>& core, sim::Regs& r) {
  return cs::StretchBltDispatch<Bits>(core.glue(), r, Generation(core));
}

template <int Bits>
uint32_t StretchDIBitsDispatch(Core<Bits>& core, sim::Regs& r) {
  return cs::StretchDIBitsDispatch<Bits>(core.glue(), r, Generation(core));
}

// The template bodies are in this source file, so a depth without an instantiation here would not
// link.
template uint32_t StretchBltDispatch<8>(Core<8>&, sim::Regs&);
template uint32_t StretchBltDispatch<16>(Core<16>&, sim::Regs&);
template uint32_t StretchBltDispatch<32>(Core<32>&, sim::Regs&);
template uint32_t StretchDIBitsDispatch<8>(Core<8>&, sim::Regs&);
template uint32_t StretchDIBitsDispatch<16>(Core<16>&, sim::Regs&);
template uint32_t StretchDIBitsDispatch<32>(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
