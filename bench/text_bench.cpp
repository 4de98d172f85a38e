// Benchmarks of text output (slot 14) and the glyph cache (slot 13) of the first generation,
// each called as the host calls it (through row 46): an 80-character line in the fixed and the
// proportional font of fonts/ (FONTINFO) and in a host glyph set made from the fixed one, the set
// both left uncached and realized in the glyph cache first (slot 14 reads a set's glyphs from the
// set itself, so both should cost the same).
//
// Each text benchmark runs twice: "chip" with the chip model executing what the core writes into
// video memory, and "core" with the chip model's execution switched off (the FIFO still checks
// the free-space discipline), which is the core's own cost; ns_per_glyph is the time of one call
// divided by 80.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cores/gen1/core.h"
#include "sim/host/host_fonts.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"

namespace {

using namespace kz;

constexpr int kChars = 80;

struct Board {
  explicit Board(int bits)
      : rig(sim::HostConfig{.width = 800, .height = 64, .bpp = uint8_t(bits), .vram_lines = 200}) {
    if (bits == 8) rig.load<gen1::Core<8>>();
    else if (bits == 16) rig.load<gen1::Core<16>>();
    else rig.load<gen1::Core<32>>();
    rig.host.setup();
    rig.fifo.log().enabled = false;
    const std::string dir = KZ_FONTS_DIR;
    fixed = sim::load_font(rig.host, sim::read_file(dir + "/misc-fixed-9x15.fnt"));
    proportional = sim::load_font(rig.host, sim::read_file(dir + "/misc-fixed-9x15-proportional.fnt"));
    set = sim::make_glyph_set(rig.host, sim::glyph_set_from_font(sim::read_file(dir + "/misc-fixed-9x15.fnt")));
    sim::GlyphSetContents contents = sim::glyph_set_from_font(sim::read_file(dir + "/misc-fixed-9x15.fnt"));
    contents.key = 2;
    cached = sim::make_glyph_set(rig.host, contents);
    std::string s;
    while (s.size() < kChars) s += "The quick brown fox jumps over the lazy dog. 0123456789 ";
    s.resize(kChars);
    text = block(s.data(), s.size());
    const int16_t rect[4] = {0, 0, 800, 64};
    clip = block(rect, sizeof rect);
    dm = sim::make_drawmode(rig.host, 1, 0, 0x1234);
  }
  sim::FarPtr16 block(const void* p, size_t n) {
    const sim::HostMemory::Block b = rig.host.heap().alloc_block(uint32_t(n));
    rig.m.mem.write_block(b.linear, p, n);
    return {0, b.selector};
  }
  uint32_t text_out(sim::FarPtr16 font, uint16_t options) {
    sim::TextOutArgs a;
    a.dest = rig.host.screen_header();
    a.x = 2;
    a.y = options & 0x0200 ? 30 : 20;
    a.clip_rect = clip;
    a.string = text;
    a.count = kChars;
    a.font = font;
    a.drawmode = dm;
    a.options = options;
    return rig.host.call(14, sim::ext_text_out_frame(a));
  }

  sim::Rig rig;
  sim::HostFont fixed, proportional;
  sim::HostGlyphSet set, cached;
  sim::FarPtr16 text, clip, dm;
};

Board& BoardOf(int bits) {
  static std::unique_ptr<Board> boards[3];
  std::unique_ptr<Board>& b = boards[bits == 8 ? 0 : bits == 16 ? 1 : 2];
  if (!b) {
    b = std::make_unique<Board>(bits);
    // The offscreen heap, so that the cached set has its video-memory copy too.
    const sim::HostMemory::Block rec = b->rig.host.heap().alloc_block(16);
    b->rig.m.mem.write16(rec.linear + 6, 200);
    b->rig.host.call_dword(16, sim::FarPtr16{0, rec.selector}.dword());
    b->rig.host.call_dword(13, b->cached.ptr.dword());
  }
  return *b;
}

enum class Source { Fixed, Proportional, GlyphSet, CachedGlyphSet };

void TextLine(benchmark::State& st, int bits, Source src, bool chip) {
  Board& b = BoardOf(bits);
  const sim::FarPtr16 font = src == Source::Fixed          ? b.fixed.info
                             : src == Source::Proportional ? b.proportional.info
                             : src == Source::GlyphSet     ? b.set.ptr
                                                           : b.cached.ptr;
  const uint16_t options = src == Source::Fixed || src == Source::Proportional ? 0 : 0x0200;
  b.rig.fifo.set_engine(chip ? &b.rig.engine : nullptr);
  uint32_t result = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) result = b.text_out(font, options);
  const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                     double(st.iterations());
  b.rig.fifo.set_engine(&b.rig.engine);
  if (result != 1) st.SkipWithError("ExtTextOut did not draw");
  st.counters["ns_per_glyph"] = per * 1e9 / kChars;
}

int Register() {
  const std::pair<const char*, Source> sources[] = {{"fixed", Source::Fixed},
                                                    {"proportional", Source::Proportional},
                                                    {"glyph-set", Source::GlyphSet},
                                                    {"glyph-set-cached", Source::CachedGlyphSet}};
  for (int bits : {8, 16, 32})
    for (const auto& [name, src] : sources)
      for (bool chip : {true, false})
        benchmark::RegisterBenchmark(("ExtTextOut/80/" + std::string(name) + "/" + (chip ? "chip" : "core") +
                                      "/" + std::to_string(bits))
                                         .c_str(),
                                     [bits, src = src, chip](benchmark::State& st) { TextLine(st, bits, src, chip); })
            ->Unit(benchmark::kMicrosecond);
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
