// The first generation against the second on the same calls, on a 1024 x 768 screen of the 16- and
// 32-bit builds, called as the host calls them: BitBlt of the whole screen onto a 1-bit memory
// bitmap (slot 8: the read-back through the memory-to-memory copy and the conversion);
// SetDIBitsToDevice of 1024 x 768 DIBs of 8, 24 and 32 bits (slot 36); and Output on the screen
// (slot 33): one polyline of 1000 random segments with a solid pen, 1000 random rectangles filled
// with a solid brush (one call each), and a filled polygon of 100 vertices, once the self-crossing
// star of output_bench.cpp (scan conversion) and once a convex 100-gon (the polygon object).
//
// Each call runs twice. "core": the chip model's execution switched off (ChannelOnly below: the
// channel, FIFO or ring, still takes every command word, checks its discipline and completes the
// notifications the core waits for, but no object draws and no memory is copied), and the time
// spent in the channel's registers taken off as well (every access to the FIFO's windows or to
// the ring's registers goes through a timing stand-in, TimedChannel below, that forwards it; the
// ring decodes what a put publishes there), less the timer's own cost, calibrated: the core's own
// cost of writing its commands, shown as the benchmark's time, the channel's as channel_ms.
// "chip": the whole call with the model drawing into video memory, which shows the model's share.
// Between calls the chip finishes what it was given outside the timed region.
//
// A call that a generation does not serve (answers -1) is reported as skipped with that reason.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cores/gen1/core.h"
#include "cores/gen2/core.h"
#include "sim/host/memory_bitmap.h"
#include "sim/host/output_records.h"
#include "sim/rig.h"

namespace {

using namespace kz;

constexpr int kW = 1024, kH = 768, kShapes = 1000;

// The chip's channel without its engine's work: the objects neither draw nor copy, but an
// operation that notifies by itself (the memory-to-memory copy's start) still asks for its
// notifier record, so a core that waits for a read-back goes on.
class ChannelOnly : public sim::ChipEngine {
 public:
  explicit ChannelOnly(const sim::ChipEngine& real) : real_(real) {}
  void bind(uint8_t, uint32_t) override {}
  void method(uint8_t, uint32_t, uint16_t, uint32_t) override {}
  bool notifies(uint8_t subch, uint32_t handle, uint16_t method) const override {
    return real_.notifies(subch, handle, method);
  }

 private:
  const sim::ChipEngine& real_;
};

using Clock = std::chrono::steady_clock;

// What one pair of clock reads costs, half of it inside the region it times and half outside.
double TimerPairSeconds() {
  static const double pair = [] {
    constexpr int n = 1 << 20;
    Clock::duration sink{};
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) sink += Clock::now() - Clock::now();
    benchmark::DoNotOptimize(sink);
    return std::chrono::duration<double>(Clock::now() - t0).count() / n;
  }();
  return pair;
}

// Stands in the channel's place in the address space and forwards every access to it, counting
// the time spent there.
class TimedChannel : public sim::MmioDevice {
 public:
  explicit TimedChannel(sim::MmioDevice& real) : real_(real) {}
  uint32_t mmio_read(uint32_t offset, unsigned bytes) override {
    const auto t0 = Clock::now();
    const uint32_t v = real_.mmio_read(offset, bytes);
    spent_ += Clock::now() - t0;
    ++accesses_;
    return v;
  }
  void mmio_write(uint32_t offset, unsigned bytes, uint32_t value) override {
    const auto t0 = Clock::now();
    real_.mmio_write(offset, bytes, value);
    spent_ += Clock::now() - t0;
    ++accesses_;
  }
  void reset() { spent_ = {}, accesses_ = 0; }
  double seconds() const { return std::chrono::duration<double>(spent_).count(); }
  uint64_t accesses() const { return accesses_; }

 private:
  sim::MmioDevice& real_;
  Clock::duration spent_{};
  uint64_t accesses_ = 0;
};

struct Board {
  Board(int generation, int bits)
      : generation(generation),
        rig(sim::HostConfig{.generation = generation, .width = kW, .height = kH, .bpp = uint8_t(bits)}),
        channel_only(rig.engine),
        timed(generation == 1 ? static_cast<sim::MmioDevice&>(rig.fifo) : rig.ring) {
    if (generation == 1) bits == 16 ? void(rig.load<gen1::Core<16>>()) : void(rig.load<gen1::Core<32>>());
    else bits == 16 ? void(rig.load<gen2::Core<16>>()) : void(rig.load<gen2::Core<32>>());
    // The timing stand-in takes the channel's place.
    const uint32_t base = generation == 1 ? rig.fifo.base() : rig.ring.regs();
    const uint32_t size = generation == 1 ? sim::ChannelFifo::kApertureSize : sim::ChannelRing::kRegsSize;
    rig.m.mem.unmap(base);
    rig.m.mem.map_device("timed channel", base, size, timed);
    rig.log().enabled = false;
    rig.host.setup();
    mono = sim::make_memory_bitmap(rig.host, kW, kH, 1, sim::MemoryLayout::Bitmap);
    bk_mode = sim::make_drawmode(rig.host, 2, 0, 0);

    std::mt19937 rng(7);
    std::vector<int16_t> pts;
    for (int i = 0; i <= kShapes; ++i) pts.insert(pts.end(), {int16_t(rng() % kW), int16_t(rng() % kH)});
    polyline = sim::make_words(rig.host, pts);
    for (int i = 0; i < kShapes; ++i) {
      const int16_t l = int16_t(rng() % kW), t = int16_t(rng() % kH);
      rects.push_back(sim::make_words(rig.host, {l, t, int16_t(std::min<int>(kW, l + 1 + int(rng() % 200))),
                                                 int16_t(std::min<int>(kH, t + 1 + int(rng() % 200)))}));
    }
    std::vector<int16_t> star, convex;
    for (int i = 0; i < 100; ++i) {
      const double s = 6.283185307 * double(i * 37 % 100) / 100, c = 6.283185307 * double(i) / 100;
      star.insert(star.end(), {int16_t(512 + std::lround(370 * std::cos(s))), int16_t(384 + std::lround(370 * std::sin(s)))});
      convex.insert(convex.end(), {int16_t(512 + std::lround(370 * std::cos(c))), int16_t(384 + std::lround(370 * std::sin(c)))});
    }
    this->star = sim::make_words(rig.host, star);
    this->convex = sim::make_words(rig.host, convex);
    sim::BrushFields solid;
    solid.flags = 1;
    solid.colour[0][0] = 0x1234;
    brush = sim::make_brush(rig.host, solid, bits);
    copy = sim::make_rop2_drawmode(rig.host, 13, 2, 0, 0);
    pen = sim::make_pen(rig.host, {0, 0x1F});
  }

  // Whether the chip model executes what the core writes.
  void chip(bool on) {
    sim::ChipEngine* e = on ? static_cast<sim::ChipEngine*>(&rig.engine) : &channel_only;
    if (generation == 1) rig.fifo.set_engine(e);
    else rig.ring.set_engine(e);
  }

  // A DIB of 1024 x 768 in host memory: its BITMAPINFO (with 256 colours) and bits.
  std::pair<sim::FarPtr16, sim::FarPtr16> dib(uint16_t bpp) {
    if (auto it = dibs.find(bpp); it != dibs.end()) return it->second;
    const uint32_t stride = (uint32_t(kW) * bpp / 8 + 3) & ~3u;
    std::vector<uint8_t> bits(size_t(stride) * kH), info(40 + 1024, 0);
    std::mt19937 rng(bpp);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i % 61 < 40 ? i / 97 : rng());
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
    put32(0, 40), put32(4, kW), put32(8, kH);
    info[12] = 1, info[14] = uint8_t(bpp);
    put32(20, uint32_t(bits.size()));
    for (uint32_t i = 0; i < 256; ++i) put32(40 + 4 * i, i * 0x010305);
    const sim::HostMemory::Block ib = rig.host.heap().alloc_block(uint32_t(info.size()));
    rig.m.mem.write_block(ib.linear, info.data(), info.size());
    const sim::HostMemory::Block bb = rig.host.heap().alloc_block(uint32_t(bits.size()));
    rig.m.mem.write_block(bb.linear, bits.data(), bits.size());
    return dibs[bpp] = {{0, ib.selector}, {0, bb.selector}};
  }

  int generation;
  sim::Rig rig;
  ChannelOnly channel_only;
  TimedChannel timed;
  sim::MemoryBitmap mono;
  sim::FarPtr16 bk_mode, polyline, star, convex, brush, copy, pen;
  std::vector<sim::FarPtr16> rects;
  std::map<uint16_t, std::pair<sim::FarPtr16, sim::FarPtr16>> dibs;
};

Board& BoardOf(int generation, int bits) {
  static std::map<std::pair<int, int>, std::unique_ptr<Board>> boards;
  std::unique_ptr<Board>& b = boards[{generation, bits}];
  if (!b) b = std::make_unique<Board>(generation, bits);
  return *b;
}

// Runs one sample (a call or a run of calls, giving 1 when all drew, -1 when the core left the
// call to the host) over and over; the chip finishes what it was given outside the timed region.
template <class Call>
void Measure(benchmark::State& st, Board& b, bool chip, Call&& call, uint32_t want) {
  b.chip(chip);
  uint32_t result = 0;
  double channel = 0;
  for (auto _ : st) {
    b.timed.reset();
    const auto t0 = Clock::now();
    result = call();
    const double total = std::chrono::duration<double>(Clock::now() - t0).count();
    const double half = 0.5 * TimerPairSeconds() * double(b.timed.accesses());
    const double in_channel = std::max(0.0, b.timed.seconds() - half);
    st.SetIterationTime(chip ? total : std::max(0.0, total - in_channel - half));
    channel += in_channel;
    b.rig.chip_idle();
  }
  b.chip(true);
  if (!chip) st.counters["channel_ms"] = 1e3 * channel / double(st.iterations());
  if (result == 0xFFFFFFFF)
    st.SkipWithError(("generation " + std::to_string(b.generation) + " leaves the call to the host (-1)").c_str());
  else if (result != want)
    st.SkipWithError(("the call answered " + std::to_string(result)).c_str());
}

void MonoBlt(benchmark::State& st, int generation, int bits, bool chip) {
  Board& b = BoardOf(generation, bits);
  sim::FrameArgs f;
  f.d(b.mono.header).sw(0).sw(0).ptr(b.rig.host.screen_header()).sw(0).sw(0).sw(kW).sw(kH)
      .d(0xCC0020).ptr({}).ptr(b.bk_mode);
  Measure(st, b, chip, [&] { return b.rig.host.call(8, f); }, 1);
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

void SetDIBits(benchmark::State& st, int generation, int bits, uint16_t bpp, bool chip) {
  Board& b = BoardOf(generation, bits);
  const auto [info, ptr] = b.dib(bpp);
  sim::FrameArgs f;
  f.ptr(b.rig.host.screen_header()).sw(0).sw(0).sw(0).sw(kH).d(0).d(0).ptr(ptr).ptr(info).d(0);
  Measure(st, b, chip, [&] { return b.rig.host.call(36, f); }, uint32_t(kH));
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

sim::OutputArgs OnScreen(Board& b, uint16_t style, int16_t count, sim::FarPtr16 points) {
  sim::OutputArgs a;
  a.dest = b.rig.host.screen_header().dword();
  a.style = style;
  a.count = count;
  a.points = points;
  a.draw_mode = b.copy;
  return a;
}

void Polyline(benchmark::State& st, int generation, int bits, bool chip) {
  Board& b = BoardOf(generation, bits);
  sim::OutputArgs a = OnScreen(b, 18, kShapes + 1, b.polyline);
  a.pen = b.pen;
  Measure(st, b, chip, [&] { return sim::call_output(b.rig.host, a); }, 1);
}

void Rectangles(benchmark::State& st, int generation, int bits, bool chip) {
  Board& b = BoardOf(generation, bits);
  sim::OutputArgs a = OnScreen(b, 6, 2, {});
  a.brush = b.brush;
  Measure(st, b, chip, [&] {
    uint32_t all = 1;
    for (const sim::FarPtr16& p : b.rects) {
      a.points = p;
      const uint32_t r = sim::call_output(b.rig.host, a);
      if (r != 1) return r;
      all &= r;
    }
    return all;
  }, 1);
}

void Polygon(benchmark::State& st, int generation, int bits, bool convex, bool chip) {
  Board& b = BoardOf(generation, bits);
  sim::OutputArgs a = OnScreen(b, 22, 100, convex ? b.convex : b.star);
  a.brush = b.brush;
  Measure(st, b, chip, [&] { return sim::call_output(b.rig.host, a); }, 1);
}

int Register() {
  for (int generation : {1, 2})
    for (int bits : {16, 32})
      for (bool chip : {false, true}) {
        const std::string tail = "/gen" + std::to_string(generation) + "/" + std::to_string(bits) + (chip ? "/chip" : "/core");
        benchmark::RegisterBenchmark(("MonoBlt1024x768" + tail).c_str(), [=](benchmark::State& st) {
          MonoBlt(st, generation, bits, chip);
        })->UseManualTime()->Unit(benchmark::kMillisecond);
        for (uint16_t bpp : {8, 24, 32})
          benchmark::RegisterBenchmark(("SetDIBits/" + std::to_string(bpp) + "bpp" + tail).c_str(),
                                       [=](benchmark::State& st) { SetDIBits(st, generation, bits, bpp, chip); })
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Polyline1000" + tail).c_str(), [=](benchmark::State& st) {
          Polyline(st, generation, bits, chip);
        })->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Rectangles1000" + tail).c_str(), [=](benchmark::State& st) {
          Rectangles(st, generation, bits, chip);
        })->UseManualTime()->Unit(benchmark::kMicrosecond);
        for (bool convex : {false, true})
          benchmark::RegisterBenchmark(((convex ? "Convex100" : "Star100") + tail).c_str(),
                                       [=](benchmark::State& st) { Polygon(st, generation, bits, convex, chip); })
              ->UseManualTime()
              ->Unit(benchmark::kMicrosecond);
      }
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
