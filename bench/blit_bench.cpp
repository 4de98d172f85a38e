// Benchmarks of the first generation's processor BitBlt entries on 1024 x 768 memory bitmaps at
// 16, 32 and 8 bits per pixel, each called as the host calls it (through row 46). The 8-bit build
// reads sources only from video memory: its source operations read a 1024 x 768 screen back
// through the chip's memory-to-memory copy (the chip model executing). Every result also
// carries the time of memcpy over the same bytes and, where the operation exists there, of
// pixman_blt or pixman_fill, as ratios: x_memcpy = this / memcpy, x_pixman = this / pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cores/gen1/core.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"

namespace {

using namespace kz;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 768;

struct Board {
  explicit Board(int bits)
      : bits(bits), rig(sim::HostConfig{.width = uint16_t(bits == 8 ? kW : 64), .height = uint16_t(bits == 8 ? kH : 48),
                                        .bpp = uint8_t(bits)}) {
    if (bits == 16) rig.load<gen1::Core<16>>();
    else if (bits == 32) rig.load<gen1::Core<32>>();
    else rig.load<gen1::Core<8>>();
    rig.host.setup();
    auto make = [&](int bpp) {
      return sim::make_memory_bitmap(rig.host, kW, kH, bpp, sim::MemoryLayout::DibTopDown);
    };
    dst = make(bits);
    src = make(bits);
    mono = make(1);
    for (uint32_t i = 0; i < src.width_bytes * kH; ++i) {
      rig.m.mem.write8(src.bits_lin + i, uint8_t(i * 7 + 3));
      rig.m.mem.write8(dst.bits_lin + i, uint8_t(i * 13 + 1));
    }
    for (uint32_t i = 0; i < mono.width_bytes * kH; ++i) rig.m.mem.write8(mono.bits_lin + i, uint8_t(i * 5));
    if (bits == 8)
      for (uint32_t i = 0; i < uint32_t(kW) * kH; ++i) rig.m.mem.write8(rig.host.vram_base() + i, uint8_t(i * 11 + 5));
    sim::BrushFields solid;
    solid.flags = 1;
    solid.colour[0][0] = 0x1234;
    brushes["solid"] = sim::make_brush(rig.host, solid, bits);
    sim::BrushFields hatch;
    hatch.style = 2;
    hatch.fg = 0x03E0;
    hatch.bg = 0x7C00;
    for (int r = 0; r < 8; ++r) hatch.mask_rows[r] = uint8_t(0x81 >> (r & 3));
    brushes["mono"] = sim::make_brush(rig.host, hatch, bits);
    sim::BrushFields colour;
    colour.style = 3;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) colour.colour[r][c] = uint32_t(r * 0x421 + c * 0x1111);
    brushes["colour"] = sim::make_brush(rig.host, colour, bits);
    dm = sim::make_drawmode(rig.host, 2, 0x7FFF, 0);
  }
  uint32_t bytes() const { return uint32_t(kW) * uint32_t(kH) * uint32_t(bits) / 8; }
  uint8_t* ptr(const sim::MemoryBitmap& b) { return rig.m.mem.ptr(b.bits_lin, b.width_bytes * kH); }

  int bits;
  sim::Rig rig;
  sim::MemoryBitmap dst, src, mono;
  std::map<std::string, sim::FarPtr16> brushes;
  sim::FarPtr16 dm;
};

Board& BoardOf(int bits) {
  static std::unique_ptr<Board> b8, b16, b32;
  std::unique_ptr<Board>& b = bits == 16 ? b16 : bits == 32 ? b32 : b8;
  if (!b) b = std::make_unique<Board>(bits);
  return *b;
}

// Seconds per run of f, over enough runs to take about 50 ms.
double SecondsPerRun(const std::function<void()>& f) {
  f();
  int n = 1;
  for (;;) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) f();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (s > 0.05) return s / n;
    n *= 2;
  }
}

enum class Src { None, Colour, Mono, Self, Screen };
enum class Base { Memcpy, Blt, Fill };

struct Spec {
  std::string name;
  int slot;
  uint8_t rop;
  Src src = Src::None;
  std::string brush = "";
  int w = kW, h = kH;
  Base pixman = Base::Memcpy;  // Memcpy: no pixman equivalent
};

void Run(benchmark::State& st, int bits, const Spec& s) {
  Board& b = BoardOf(bits);
  const sim::FarPtr16 src = s.src == Src::Colour ? sim::FarPtr16::from_dword(b.src.header)
                            : s.src == Src::Mono ? sim::FarPtr16::from_dword(b.mono.header)
                            : s.src == Src::Self ? sim::FarPtr16::from_dword(b.dst.header)
                            : s.src == Src::Screen ? b.rig.host.screen_header()
                                                 : sim::FarPtr16{};
  const int off = s.src == Src::Self ? 1 : 0;  // an overlapping copy one pixel right and down
  sim::FrameArgs f;
  f.d(b.dst.header).sw(int16_t(off)).sw(int16_t(off)).ptr(src).sw(0).sw(0)
      .sw(int16_t(s.w - off)).sw(int16_t(s.h - off)).d(uint32_t(s.rop) << 16)
      .ptr(s.brush.empty() ? sim::FarPtr16{} : b.brushes[s.brush]).ptr(b.dm);
  uint32_t result = 0;
  const auto t0 = Clock::now();
  for (auto _ : st) result = b.rig.host.call(s.slot, f);
  const double per = std::chrono::duration<double>(Clock::now() - t0).count() / double(st.iterations());
  if (result != 1) st.SkipWithError("the entry did not draw");

  const size_t bytes = size_t(s.w) * size_t(s.h) * size_t(bits / 8);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  st.counters["x_memcpy"] = per / SecondsPerRun([&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  });
  uint32_t* d = reinterpret_cast<uint32_t*>(b.ptr(b.dst));
  uint32_t* sp = reinterpret_cast<uint32_t*>(b.ptr(b.src));
  const int stride = int(b.dst.width_bytes / 4);
  // pixman_blt between memory bitmaps, where pixman has a path for the depth (it answers false
  // where it has none, as at 8 bits).
  if (s.pixman == Base::Blt && pixman_blt(sp, d, stride, stride, bits, bits, 0, 0, 0, 0, s.w, s.h))
    st.counters["x_pixman"] = per / SecondsPerRun([&] {
      pixman_blt(sp, d, stride, stride, bits, bits, 0, 0, 0, 0, s.w, s.h);
    });
  if (s.pixman == Base::Fill)
    st.counters["x_pixman"] = per / SecondsPerRun([&] {
      pixman_fill(d, stride, bits, 0, 0, s.w, s.h, 0x12341234);
    });
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
}

const std::vector<Spec> kSpecs = {
    {"SRCCOPY", 9, 0xCC, Src::Colour, "", kW, kH, Base::Blt},
    {"SRCPAINT", 9, 0xEE, Src::Colour},
    {"SRCAND", 9, 0x88, Src::Colour},
    {"SRCINVERT", 9, 0x66, Src::Colour},
    {"PATCOPY/solid", 10, 0xF0, Src::None, "solid", kW, kH, Base::Fill},
    {"PATCOPY/mono", 10, 0xF0, Src::None, "mono"},
    {"PATCOPY/colour", 10, 0xF0, Src::None, "colour"},
    {"PATINVERT/solid", 10, 0x5A, Src::None, "solid"},
    {"PATINVERT/mono", 10, 0x5A, Src::None, "mono"},
    {"0xB8/colour", 11, 0xB8, Src::Colour, "colour"},
    {"0xB8/mono", 11, 0xB8, Src::Colour, "mono"},
    {"0x8E/colour", 11, 0x8E, Src::Colour, "colour"},
    {"BLACKNESS", 8, 0x00, Src::None, "", kW, kH, Base::Fill},
    {"SRCCOPY/1-bit", 9, 0xCC, Src::Mono},
    {"SRCCOPY/overlap", 9, 0xCC, Src::Self},
    {"SRCCOPY/8x8", 9, 0xCC, Src::Colour, "", 8, 8, Base::Blt},
    {"SRCCOPY/32x32", 9, 0xCC, Src::Colour, "", 32, 32, Base::Blt},
    {"PATCOPY/colour/8x8", 10, 0xF0, Src::None, "colour", 8, 8},
    {"0xB8/mono/32x32", 11, 0xB8, Src::Colour, "mono", 32, 32},
};

// The 8-bit build's entries: sources from the screen (video memory).
const std::vector<Spec> kSpecs8 = {
    {"SRCCOPY", 9, 0xCC, Src::Screen, "", kW, kH, Base::Blt},
    {"SRCINVERT", 9, 0x66, Src::Screen},
    {"PATCOPY/solid", 10, 0xF0, Src::None, "solid", kW, kH, Base::Fill},
    {"PATCOPY/colour", 10, 0xF0, Src::None, "colour"},
    {"PATINVERT/mono", 10, 0x5A, Src::None, "mono"},
    {"BLACKNESS", 8, 0x00, Src::None, "", kW, kH, Base::Fill},
    {"DSTINVERT", 8, 0x55, Src::None},
    {"0xB8/colour", 11, 0xB8, Src::Screen, "colour"},
    {"0x8E/colour", 11, 0x8E, Src::Screen, "colour"},
    {"0x1B/solid", 11, 0x1B, Src::Screen, "solid"},
};

int Register() {
  auto add = [](int bits, const Spec& s) {
    benchmark::RegisterBenchmark((s.name + "/" + std::to_string(bits)).c_str(),
                                 [bits, s](benchmark::State& st) { Run(st, bits, s); })
        ->Unit(benchmark::kMicrosecond);
  };
  for (int bits : {16, 32})
    for (const Spec& s : kSpecs) add(bits, s);
  for (const Spec& s : kSpecs8) add(8, s);
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
