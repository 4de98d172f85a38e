// Benchmarks of the first generation's Output (slot 33) into a 1024 x 768 memory bitmap at 16
// and 32 bits per pixel, called as the host calls it: one polyline of 1000 random segments (a
// solid, an R2_XORPEN and a dashed pen), and 1000 random rectangles filled with a solid brush,
// one call each, beside pixman_fill of the same rectangles (x_pixman = this / pixman).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "cores/gen1/core.h"
#include "sim/host/memory_bitmap.h"
#include "sim/host/output_records.h"
#include "sim/rig.h"

namespace {

using namespace kz;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 768, kShapes = 1000;

struct Rect {
  int16_t l, t, r, b;
};

struct Board {
  explicit Board(int bits) : bits(bits), rig(sim::HostConfig{.width = 64, .height = 48, .bpp = uint8_t(bits)}) {
    if (bits == 16) rig.load<gen1::Core<16>>();
    else rig.load<gen1::Core<32>>();
    rig.host.setup();
    dst = sim::make_memory_bitmap(rig.host, kW, kH, bits, sim::MemoryLayout::DibTopDown);
    std::mt19937 rng(7);
    std::vector<int16_t> pts;
    for (int i = 0; i <= kShapes; ++i) pts.insert(pts.end(), {int16_t(rng() % kW), int16_t(rng() % kH)});
    polyline = sim::make_words(rig.host, pts);
    for (int i = 0; i < kShapes; ++i) {
      const int16_t l = int16_t(rng() % kW), t = int16_t(rng() % kH);
      const Rect r{l, t, int16_t(std::min<int>(kW, l + 1 + int(rng() % 200))),
                   int16_t(std::min<int>(kH, t + 1 + int(rng() % 200)))};
      rects.push_back(r);
      rect_points.push_back(sim::make_words(rig.host, {r.l, r.t, r.r, r.b}));
    }
    sim::BrushFields solid;
    solid.flags = 1;
    solid.colour[0][0] = 0x1234;
    brush = sim::make_brush(rig.host, solid, bits);
    copy = sim::make_rop2_drawmode(rig.host, 13, 2, 0, 0);
    xor_mode = sim::make_rop2_drawmode(rig.host, 7, 2, 0, 0);
    transparent = sim::make_rop2_drawmode(rig.host, 13, 1, 0, 0);
    solid_pen = sim::make_pen(rig.host, {0, 0x1F});
    dash_pen = sim::make_pen(rig.host, {1, 0x1F});
  }
  uint8_t* ptr() { return rig.m.mem.ptr(dst.bits_lin, dst.width_bytes * kH); }

  int bits;
  sim::Rig rig;
  sim::MemoryBitmap dst;
  sim::FarPtr16 polyline, brush, copy, xor_mode, transparent, solid_pen, dash_pen;
  std::vector<Rect> rects;
  std::vector<sim::FarPtr16> rect_points;
};

Board& BoardOf(int bits) {
  static std::unique_ptr<Board> b16, b32;
  std::unique_ptr<Board>& b = bits == 16 ? b16 : b32;
  if (!b) b = std::make_unique<Board>(bits);
  return *b;
}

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

void Polyline(benchmark::State& st, int bits, int pen) {
  Board& b = BoardOf(bits);
  sim::OutputArgs a;
  a.dest = b.dst.header;
  a.style = 18;
  a.count = kShapes + 1;
  a.points = b.polyline;
  a.pen = pen == 2 ? b.dash_pen : b.solid_pen;
  a.draw_mode = pen == 1 ? b.xor_mode : pen == 2 ? b.transparent : b.copy;
  uint32_t result = 0;
  for (auto _ : st) result = sim::call_output(b.rig.host, a);
  if (result != 1) st.SkipWithError("Output did not draw");
}

void Rectangles(benchmark::State& st, int bits) {
  Board& b = BoardOf(bits);
  sim::OutputArgs a;
  a.dest = b.dst.header;
  a.style = 6;
  a.count = 2;
  a.brush = b.brush;
  a.draw_mode = b.copy;
  uint32_t result = 1;
  const auto t0 = Clock::now();
  for (auto _ : st)
    for (const sim::FarPtr16& p : b.rect_points) {
      a.points = p;
      result &= sim::call_output(b.rig.host, a);
    }
  const double per = std::chrono::duration<double>(Clock::now() - t0).count() / double(st.iterations());
  if (result != 1) st.SkipWithError("Output did not draw");
  uint32_t* d = reinterpret_cast<uint32_t*>(b.ptr());
  const int stride = int(b.dst.width_bytes / 4);
  st.counters["x_pixman"] = per / SecondsPerRun([&] {
    // The rectangles as Output draws them without a pen: right and bottom edges left out.
    for (const Rect& r : b.rects)
      if (r.r - r.l > 1 && r.b - r.t > 1)
        pixman_fill(d, stride, bits, r.l, r.t, r.r - r.l - 1, r.b - r.t - 1, 0x12341234);
  });
}

int Register() {
  for (int bits : {16, 32}) {
    const std::string d = std::to_string(bits);
    const char* pens[] = {"solid/", "xor/", "dash/"};
    for (int pen = 0; pen < 3; ++pen)
      benchmark::RegisterBenchmark((std::string("Polyline1000/") + pens[pen] + d).c_str(),
                                   [bits, pen](benchmark::State& st) { Polyline(st, bits, pen); })
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Rectangles1000/") + d).c_str(),
                                 [bits](benchmark::State& st) { Rectangles(st, bits); })
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
