// Benchmarks of SetDIBitsToDevice (slot 36) of 1024 x 768 DIBs at 1, 4, 8, 16, 24 and 32 bits per
// pixel and run-length encoded (RLE8) onto a 1024 x 768 screen of the first generation's 16- and
// 32-bit cores, called as the host calls it; and of the row conversions alone over the same
// pictures, each against pixman_image_composite (PIXMAN_OP_SRC) between the same formats where
// pixman has them: x_pixman = this / pixman in processor time (the aim: at most 1).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cores/common/dib/dib_header.h"
#include "cores/common/dib/dib_rows.h"
#include "cores/gen1/core.h"
#include "sim/rig.h"

namespace {

using namespace kz;
namespace dib = core::dib;

constexpr int kW = 1024, kH = 768;

// Processor seconds of this thread, which other work on a busy machine does not inflate.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds per run of f, over enough runs to take about 50 ms.
double SecondsPerRun(const std::function<void()>& f) {
  f();
  int n = 1;
  for (;;) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < n; ++i) f();
    const double s = ThreadSeconds() - t0;
    if (s > 0.05) return s / n;
    n *= 2;
  }
}

// A picture of horizontal runs: a DIB's bits of every depth, and its RLE8 stream.
std::vector<uint8_t> Bits(uint16_t bpp) {
  std::mt19937 rng(bpp);
  std::vector<uint8_t> v(size_t(dib::DibStride(bpp, kW)) * kH);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i % 61 < 40 ? i / 97 : rng());
  return v;
}
std::vector<uint8_t> Rle8() {
  std::vector<uint8_t> s;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; x += 64) s.insert(s.end(), {64, uint8_t(x / 64 + y)});
    s.insert(s.end(), {0, 0});
  }
  s.insert(s.end(), {0, 1});
  return s;
}

struct Board {
  explicit Board(int bits) : rig(sim::HostConfig{.width = kW, .height = kH, .bpp = uint8_t(bits)}) {
    if (bits == 16) rig.load<gen1::Core<16>>();
    else rig.load<gen1::Core<32>>();
    rig.host.setup();
  }
  // A DIB in host memory: its BITMAPINFO and bits.
  std::pair<sim::FarPtr16, sim::FarPtr16> place(uint16_t bpp, uint32_t compression, const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> info(40 + 12 + 1024, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
    put32(0, 40);
    put32(4, kW);
    put32(8, kH);
    info[12] = 1;
    info[14] = uint8_t(bpp);
    put32(16, compression);
    put32(20, uint32_t(bits.size()));
    for (uint32_t i = 0; i < 256; ++i) put32(40 + 4 * i, i * 0x010305);
    const sim::HostMemory::Block ib = rig.host.heap().alloc_block(uint32_t(info.size()));
    rig.m.mem.write_block(ib.linear, info.data(), info.size());
    const sim::HostMemory::Block bb = rig.host.heap().alloc_block(uint32_t(bits.size()));
    rig.m.mem.write_block(bb.linear, bits.data(), bits.size());
    return {{0, ib.selector}, {0, bb.selector}};
  }
  sim::Rig rig;
};

Board& BoardOf(int bits) {
  static std::unique_ptr<Board> b16, b32;
  std::unique_ptr<Board>& b = bits == 16 ? b16 : b32;
  if (!b) b = std::make_unique<Board>(bits);
  return *b;
}

void Transfer(benchmark::State& st, int bits, uint16_t bpp, bool rle) {
  Board& b = BoardOf(bits);
  const std::vector<uint8_t> data = rle ? Rle8() : Bits(bpp);
  const auto [info, ptr] = b.place(bpp, rle ? dib::kBiRle8 : dib::kBiRgb, data);
  sim::FrameArgs f;
  f.ptr(b.rig.host.screen_header()).sw(0).sw(0).sw(0).sw(kH).d(0).d(0).ptr(ptr).ptr(info).d(0);
  uint32_t result = 0;
  for (auto _ : st) {
    result = b.rig.host.call(36, f);
    b.rig.chip_idle();
  }
  if (result != uint32_t(kH)) st.SkipWithError("the transfer did not draw every line");
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

// One conversion of a whole picture, row by row, and the same in pixman where it has both formats.
struct Conversion {
  const char* name;
  dib::Src src;
  dib::Dst dst;
  pixman_format_code_t from, to;  // 0: no pixman equivalent
};

void Convert(benchmark::State& st, const Conversion& c) {
  const uint16_t bpp = uint16_t(dib::SrcBits(c.src));
  const std::vector<uint8_t> bits = Bits(bpp);
  const uint32_t stride = dib::DibStride(bpp, kW), out_stride = kW * 4;
  std::vector<uint8_t> out(size_t(out_stride) * kH);
  dib::RowFormat format;
  format.src = c.src;
  format.dst = c.dst;
  for (uint32_t i = 0; i < 256; ++i) format.table[i] = i * 0x0421 & 0x7FFF;
  const dib::RowConverter convert(format);
  if (convert.general()) st.SkipWithError("no fast kernel for this pair");
  auto picture = [&] {
    for (int y = 0; y < kH; ++y) convert(&bits[size_t(y) * stride], 0, kW, &out[size_t(y) * out_stride]);
    benchmark::DoNotOptimize(out.data());
  };
  for (auto _ : st) picture();
  const double per = SecondsPerRun(picture);
  if (c.from) {
    pixman_indexed_t palette{};
    for (uint32_t i = 0; i < 256; ++i) palette.rgba[i] = 0xFF000000 | i * 0x010305;
    pixman_image_t* s = pixman_image_create_bits(c.from, kW, kH, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(bits.data())), int(stride));
    if (PIXMAN_FORMAT_TYPE(c.from) == PIXMAN_TYPE_COLOR) pixman_image_set_indexed(s, &palette);
    pixman_image_t* d = pixman_image_create_bits(c.to, kW, kH, reinterpret_cast<uint32_t*>(out.data()), int(out_stride));
    st.counters["x_pixman"] = per / SecondsPerRun([&] {
      pixman_image_composite(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

const Conversion kConversions[] = {
    {"8bpp>555", dib::Src::I8, dib::Dst::P555, PIXMAN_c8, PIXMAN_x1r5g5b5},
    {"8bpp>8888", dib::Src::I8, dib::Dst::X888, PIXMAN_c8, PIXMAN_x8r8g8b8},
    {"4bpp>555", dib::Src::I4, dib::Dst::P555, PIXMAN_c4, PIXMAN_x1r5g5b5},
    {"565>555", dib::Src::P565, dib::Dst::P555, PIXMAN_r5g6b5, PIXMAN_x1r5g5b5},
    {"555>8888", dib::Src::P555, dib::Dst::X888, PIXMAN_x1r5g5b5, PIXMAN_x8r8g8b8},
    {"565>8888", dib::Src::P565, dib::Dst::X888, PIXMAN_r5g6b5, PIXMAN_x8r8g8b8},
    {"24bpp>555", dib::Src::B24, dib::Dst::P555, PIXMAN_r8g8b8, PIXMAN_x1r5g5b5},
    {"24bpp>565", dib::Src::B24, dib::Dst::P565, PIXMAN_r8g8b8, PIXMAN_r5g6b5},
    {"24bpp>8888", dib::Src::B24, dib::Dst::X888, PIXMAN_r8g8b8, PIXMAN_x8r8g8b8},
    {"32bpp>555", dib::Src::B32, dib::Dst::P555, PIXMAN_x8r8g8b8, PIXMAN_x1r5g5b5},
    {"32bpp>565", dib::Src::B32, dib::Dst::P565, PIXMAN_x8r8g8b8, PIXMAN_r5g6b5},
    {"32bpp>8888", dib::Src::B32, dib::Dst::X888, PIXMAN_x8r8g8b8, PIXMAN_x8r8g8b8},
};

int Register() {
  for (int bits : {16, 32}) {
    for (uint16_t bpp : {1, 4, 8, 16, 24, 32})
      benchmark::RegisterBenchmark(("SetDIBits/" + std::to_string(bpp) + "bpp/" + std::to_string(bits)).c_str(),
                                   [bits, bpp](benchmark::State& st) { Transfer(st, bits, bpp, false); })
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SetDIBits/RLE8/" + std::to_string(bits)).c_str(),
                                 [bits](benchmark::State& st) { Transfer(st, bits, 8, true); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const Conversion& c : kConversions)
    benchmark::RegisterBenchmark((std::string("Convert/") + c.name).c_str(),
                                 [c](benchmark::State& st) { Convert(st, c); })
        ->Unit(benchmark::kMicrosecond);
  return 0;
}
const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
