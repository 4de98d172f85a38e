#include "cores/gen1/stretch/stretch_entries.h"

#include "cores/common/stretch/line_converters8.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/stretch/fifo_channel.h"

namespace kz::gen1 {

namespace {

namespace cs = core::stretch;

// The scaling object of a source depth and path: the objects whose data is the screen's pixel
// size take 1-, 4-, 8- and 16-bpp sources in the 16-bit build and 8-, 24- and 32-bpp sources in
// the 32-bit build.
template <int Bits>
uint32_t ScalingObject(const cs::StretchRecord& rec, bool command_path) {
  if (Bits == 8) return 0x1B00;
  const bool screen_size = Bits == 32 ? (rec.bpp == 8 || rec.bpp >= 24) : rec.bpp <= 16;
  if (command_path) return screen_size ? 0x1B00 : 0x1C00;
  return screen_size ? 0x1800 : 0x1A00;
}

template <int Bits>
cs::StretchBuild BuildOf() {
  cs::StretchBuild b;
  b.screen_bits = Bits;
  b.to555 = true;
  b.quad16 = &cs::Quad555;
  b.object = &ScalingObject<Bits>;
  if (Bits == 8) {
    b.depth8_setup = &cs::Depth8Setup;
    b.depth8_member = &cs::Depth8Member;
  }
  return b;
}

uint32_t MonoOfRgb(uint32_t v) { return cs::MonoColour555(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF); }

// The first generation: its records, 5-5-5 colours (the 16-bit build's DRAWMODE colours are
// already 5-5-5), BitBlt rows 5 and 9, and the engine through the FIFO.
template <int Bits>
cs::StretchGeneration Generation(BlitEnv& env, const StretchColourMatch& colours) {
  cs::StretchGeneration g;
  g.vram_tag = env.vram_tag();
  g.screen = env.screen_header();
  g.hw_flags = env.hw().u16(hwinfo::kFlags);
  g.blt_rows = true;
  g.mono_blt = Bits == 32 ? &MonoOfRgb : +[](uint32_t c) { return c & 0x7FFF; };
  g.mono_dib = &MonoOfRgb;
  g.run = [&env, colours](cs::StretchRecord& rec, const cs::StretchInput& in) {
    Fifo fifo(env.m(), env.glue.hw_info_block(), env.st.fence_word);
    FifoStretchChannel ch(fifo, env.glue.hw_info_block());
    cs::StretchBuild build = BuildOf<Bits>();
    if (Bits == 8) colours.apply(rec, build);
    return cs::StretchEngine(env.m(), rec, in, build, ch);
  };
  return g;
}

}  // namespace

template <int Bits>
uint32_t StretchBltDispatch(BlitEnv& env, const StretchColourMatch& colours) {
  return cs::StretchBltDispatch<Bits>(env.glue, env.r, Generation<Bits>(env, colours));
}

template <int Bits>
uint32_t StretchDIBitsDispatch(BlitEnv& env, const StretchColourMatch& colours) {
  return cs::StretchDIBitsDispatch<Bits>(env.glue, env.r, Generation<Bits>(env, colours));
}

template uint32_t StretchBltDispatch<8>(BlitEnv&, const StretchColourMatch&);
template uint32_t StretchBltDispatch<16>(BlitEnv&, const StretchColourMatch&);
template uint32_t StretchBltDispatch<32>(BlitEnv&, const StretchColourMatch&);
template uint32_t StretchDIBitsDispatch<8>(BlitEnv&, const StretchColourMatch&);
template uint32_t StretchDIBitsDispatch<16>(BlitEnv&, const StretchColourMatch&);
template uint32_t StretchDIBitsDispatch<32>(BlitEnv&, const StretchColourMatch&);

}  // namespace kz::gen1
