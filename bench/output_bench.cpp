// Benchmarks of the first generation's Output (slot 33) into a 1024 x 768 memory bitmap at 16
// and 32 bits per pixel, called as the host calls it: one polyline of 1000 random segments (a
// solid, an R2_XORPEN and a dashed pen); 1000 random rectangles filled with a solid brush, one
// call each, beside pixman_fill of the same rectangles (x_pixman = this / pixman); a filled star
// of 100 vertices by both fill rules; filled ellipses of radii 8 to 400, one call each.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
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
    // A star of 100 vertices, every 37th of 100 points around a circle: it crosses itself, so
    // the two rules fill it differently.
    std::vector<int16_t> star;
    for (int i = 0; i < 100; ++i) {
      const double t = 6.283185307 * double(i * 37 % 100) / 100;
      star.insert(star.end(), {int16_t(512 + std::lround(370 * std::cos(t))), int16_t(384 + std::lround(370 * std::sin(t)))});
    }
    this->star = sim::make_words(rig.host, star);
    for (int r = 8; r <= 400; r += 8) {
      const int16_t rx = int16_t(r), ry = int16_t(std::min(r, 380) * 3 / 4);
      ellipses.push_back(sim::make_words(rig.host, {int16_t(512 - rx), int16_t(384 - ry), int16_t(512 + rx), int16_t(384 + ry)}));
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
  sim::FarPtr16 polyline, star, brush, copy, xor_mode, transparent, solid_pen, dash_pen;
  std::vector<Rect> rects;
  std::vector<sim::FarPtr16> rect_points, ellipses;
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

// One Output call on the board's bitmap, over and over.
void OneCall(benchmark::State& st, Board& b, sim::OutputArgs a) {
  a.dest = b.dst.header;
  uint32_t result = 0;
  for (auto _ : st) result = sim::call_output(b.rig.host, a);
  if (result != 1) st.SkipWithError("Output did not draw");
}

void Polyline(benchmark::State& st, int bits, int pen) {
  Board& b = BoardOf(bits);
  sim::OutputArgs a;
  a.style = 18;
  a.count = kShapes + 1;
  a.points = b.polyline;
  a.pen = pen == 2 ? b.dash_pen : b.solid_pen;
  a.draw_mode = pen == 1 ? b.xor_mode : pen == 2 ? b.transparent : b.copy;
  OneCall(st, b, a);
}

// One call for each of these boxes (filled with the solid brush, no pen), every run; the seconds
// of a run.
double BoxCalls(benchmark::State& st, Board& b, uint16_t style, const std::vector<sim::FarPtr16>& boxes) {
  sim::OutputArgs a;
  a.dest = b.dst.header;
  a.style = style;
  a.count = 2;
  a.brush = b.brush;
  a.draw_mode = b.copy;
  uint32_t result = 1;
  const auto t0 = Clock::now();
  for (auto _ : st)
    for (const sim::FarPtr16& p : boxes) {
      a.points = p;
      result &= sim::call_output(b.rig.host, a);
    }
  if (result != 1) st.SkipWithError("Output did not draw");
  return std::chrono::duration<double>(Clock::now() - t0).count() / double(st.iterations());
}

void Rectangles(benchmark::State& st, int bits) {
  Board& b = BoardOf(bits);
  const double per = BoxCalls(st, b, 6, b.rect_points);
  uint32_t* d = reinterpret_cast<uint32_t*>(b.ptr());
  const int stride = int(b.dst.width_bytes / 4);
  st.counters["x_pixman"] = per / SecondsPerRun([&] {
    // The rectangles as Output draws them without a pen: right and bottom edges left out.
    for (const Rect& r : b.rects)
      if (r.r - r.l > 1 && r.b - r.t > 1)
        pixman_fill(d, stride, bits, r.l, r.t, r.r - r.l - 1, r.b - r.t - 1, 0x12341234);
  });
}

void Star(benchmark::State& st, int bits, bool winding) {
  Board& b = BoardOf(bits);
  sim::OutputArgs a;
  a.style = winding ? 20 : 22;
  a.count = 100;
  a.points = b.star;
  a.brush = b.brush;
  a.draw_mode = b.copy;
  OneCall(st, b, a);
}

void Ellipses(benchmark::State& st, int bits) {
  Board& b = BoardOf(bits);
  BoxCalls(st, b, 7, b.ellipses);
}

// A benchmark's name from its parts (appended one by one).
std::string Name(std::initializer_list<std::string> parts) {
  std::string n;
  for (const std::string& p : parts) n += p;
  return n;
}

int Register() {
  for (int bits : {16, 32}) {
    const std::string d = std::to_string(bits);
    const char* pens[] = {"solid/", "xor/", "dash/"};
    for (int pen = 0; pen < 3; ++pen)
      benchmark::RegisterBenchmark(Name({"Polyline1000/", pens[pen], d}).c_str(),
                                   [bits, pen](benchmark::State& st) { Polyline(st, bits, pen); })
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name({"Rectangles1000/", d}).c_str(),
                                 [bits](benchmark::State& st) { Rectangles(st, bits); })
        ->Unit(benchmark::kMicrosecond);
    for (bool winding : {true, false})
      benchmark::RegisterBenchmark(Name({"Star100/", winding ? "winding/" : "alternate/", d}).c_str(),
                                   [bits, winding](benchmark::State& st) { Star(st, bits, winding); })
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name({"Ellipses8to400/", d}).c_str(),
                                 [bits](benchmark::State& st) { Ellipses(st, bits); })
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
