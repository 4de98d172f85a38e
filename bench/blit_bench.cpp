// Benchmarks of the first generation's processor BitBlt entries (slots 8 to 11) at 16 and 32 bits
// per pixel, each called as the host calls it (through row 46), on memory bitmaps of the size of
// the case (the simulated host's memory is raised to hold 4096 x 2160), and of the 8-bit build's
// entries at 1024 x 768.
//
// The 8-bit build's slot 9 reads its source only from video memory, through the chip's
// memory-to-memory copy into host memory; what the processor does is then draw the lines read
// back. So its codes are timed twice:
// - .../lines/...: the core's line work of slot 9 (the line work chosen for the call, as the
//   entry chooses it, over every line of the rectangle: DrawByteSourceRows) from the screen's
//   1024 x 768 pixels in host memory into the destination bitmap; this is what the aims judge;
// - .../screen/...: the whole call from the screen, its time mostly the chip model's: lines_us is
//   the line work of the same rectangle, timed in the same rounds, and standin_us (call less
//   lines) the read-back through the simulated chip, the stand-in's cost, not the core's.
// Slot 11 (0xB8, 0x8E, 0x1B) and slots 8 and 10 draw from and into host memory as the host calls
// them.
//
// Each case runs in rounds interleaved with its anchors, and every figure is a median over the
// rounds (bench/interleave.h): x_memcpy = this / memcpy over the same bytes, x_rows = this / memcpy
// row by row at the bitmaps' pitch, x_pixman = this / pixman (pixman_blt, pixman_fill, or a solid
// composited through an a1 mask for the transparent modes; counted only when pixman answers
// that it did the operation).
//
// Besides the cases:
// - PerCall/N: the host's round trip (a declined slot, 41), an 8 x 8 SRCCOPY, its own share (the
//   call less the round trip) beside pixman_blt's 8 x 8, and the cost of one more row (8 x 64
//   less 8 x 8, over 56 rows) beside pixman's;
// - AllCodes/N: slot 11 under every ROP3 code at 1024 x 768 with a colour source and brush: the
//   median ratio to memcpy, the worst five codes and how many lie above 3x, also printed as a
//   table after the run; at 8 bits also SourceCodes/8 (the 16 codes of source and destination
//   through slot 9's line work) and PatternCodes/8 (the 16 codes of pattern and destination
//   through slot 10 with a colour brush).
//
// `--rounds=N` (before Google Benchmark's own options) sets the rounds (default 9); `--isa=NAME`
// runs that version of the row kernels (baseline, avx2, avx512; default the machine's choice).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_definition.h"
#include "cores/gen1/blit/sw_bitblt.h"
#include "cores/gen1/core.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"

namespace {

using namespace kz;
using bench::Fn;
using bench::Rounds;

int g_rounds = 9;
const gen1::RowKernels* g_isa = nullptr;
// The row kernels the 8-bit core runs (its choice, or --isa).
const gen1::RowKernels* g_kernels8 = &gen1::ChosenRowKernels();

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{8, 8}, {64, 64}, {512, 512}, {1024, 768}, {4096, 2160}};
constexpr Size kScreen = {1024, 768};

// The colours the cases draw with, at either depth: the transparent modes' background is the
// hatched brush's 0 bits' colour, and one source pixel in three is it.
constexpr uint32_t kBackground = 0x7C00, kForeground = 0x03E0;

enum class Mode { Opaque, Transparent, TransparentBlt };

// The bitmaps of one size: destination, colour source, 1-bit source, and the native buffers of
// the anchors (contiguous, and laid out at the bitmaps' pitch). pixman has buffers of its own:
// a function that writes the buffer its predecessor in the round has just written finds those
// lines in the caches, while one that follows a writer of other memory first pays for writing
// that memory back (a fill of 1024 x 768 at 32 bits measured a third slower so), and the entry
// under test always follows a writer of other memory.
struct Bitmaps {
  sim::MemoryBitmap dst, src, mono;
  std::vector<uint8_t> from, to;          // w * h pixels each
  std::vector<uint32_t> rows_from, rows_to;  // at the pitch
  std::vector<uint32_t> pixman_from, pixman_to;  // likewise, pixman's
  std::vector<uint32_t> mask;             // an a1 mask of w x h
  pixman_image_t* p_dst = nullptr;
  pixman_image_t* p_mask = nullptr;
  pixman_image_t* p_solid = nullptr;
  ~Bitmaps() {
    for (pixman_image_t* i : {p_dst, p_mask, p_solid})
      if (i) pixman_image_unref(i);
  }
};

struct Board {
  explicit Board(int bits)
      : bits(bits),
        rig(sim::HostConfig{.width = uint16_t(bits == 8 ? kScreen.w : 64),
                            .height = uint16_t(bits == 8 ? kScreen.h : 48),
                            .bpp = uint8_t(bits),
                            .heap_budget = 0x30000000}) {
    auto pick = [](auto& core) {
      if (g_isa) core.blit_state().isa = g_isa;
    };
    if (bits == 16) pick(rig.load<gen1::Core<16>>());
    else if (bits == 32) pick(rig.load<gen1::Core<32>>());
    else pick(rig.load<gen1::Core<8>>());
    rig.host.setup();
    rig.fifo.log().enabled = false;
    if (bits == 8) {
      uint8_t* screen = rig.m.mem.ptr(rig.host.vram_base(), uint32_t(kScreen.w * kScreen.h));
      for (uint32_t i = 0; i < uint32_t(kScreen.w * kScreen.h); ++i) screen[i] = uint8_t(i * 11 + 5);
    }
    sim::BrushFields solid;
    solid.flags = 1;
    solid.colour[0][0] = 0x1234;
    brushes["solid"] = sim::make_brush(rig.host, solid, bits);
    sim::BrushFields hatch;
    hatch.style = 2;
    hatch.fg = kForeground;
    hatch.bg = kBackground;
    for (int r = 0; r < 8; ++r) hatch.mask_rows[r] = uint8_t(0x81 >> (r & 3));
    brushes["mono"] = sim::make_brush(rig.host, hatch, bits);
    sim::BrushFields colour;
    colour.style = 3;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) colour.colour[r][c] = uint32_t(r * 0x421 + c * 0x1111);
    brushes["colour"] = sim::make_brush(rig.host, colour, bits);
    modes[Mode::Opaque] = sim::make_drawmode(rig.host, 2, kBackground, 0);
    modes[Mode::Transparent] = sim::make_drawmode(rig.host, 1, kBackground, 0);
    modes[Mode::TransparentBlt] = sim::make_drawmode(rig.host, 2 | 4, kBackground, 0);
  }
  size_t pixel_bytes() const { return size_t(bits / 8); }
  uint8_t* ptr(const sim::MemoryBitmap& b) {
    return rig.m.mem.ptr(b.bits_lin, b.width_bytes * uint32_t(b.h));
  }

  Bitmaps& at(Size s) {
    std::unique_ptr<Bitmaps>& p = bitmaps[{s.w, s.h}];
    if (p) return *p;
    p = std::make_unique<Bitmaps>();
    Bitmaps& b = *p;
    auto make = [&](int bpp) {
      const sim::MemoryBitmap m = sim::make_memory_bitmap(rig.host, s.w, s.h, bpp, sim::MemoryLayout::DibTopDown);
      if (!m.header) std::abort();
      return m;
    };
    b.dst = make(bits);
    b.src = make(bits);
    b.mono = make(1);
    std::mt19937 rng(uint32_t(s.w * 31 + s.h));
    const size_t row = b.src.width_bytes;
    uint8_t* src = ptr(b.src);
    uint8_t* dst = ptr(b.dst);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const uint32_t v = ((x >> 3) + y) % 3 == 0 ? kBackground : rng();
        std::memcpy(src + size_t(y) * row + size_t(x) * pixel_bytes(), &v, pixel_bytes());
      }
    for (size_t i = 0; i < row * size_t(s.h); ++i) dst[i] = uint8_t(rng());
    uint8_t* mono = ptr(b.mono);
    for (size_t i = 0; i < b.mono.width_bytes * size_t(s.h); ++i) mono[i] = uint8_t(rng());
    const size_t bytes = size_t(s.w) * size_t(s.h) * pixel_bytes();
    b.from.assign(bytes, 1);
    b.to.assign(bytes, 2);
    b.rows_from.assign(row * size_t(s.h) / 4, 3);
    b.rows_to.assign(row * size_t(s.h) / 4, 4);
    b.pixman_from.assign(row * size_t(s.h) / 4, 5);
    b.pixman_to.assign(row * size_t(s.h) / 4, 6);
    const int mask_stride = (s.w + 31) / 32;
    b.mask.assign(size_t(mask_stride) * size_t(s.h), 0);
    for (uint32_t& w : b.mask) w = rng();
    b.p_dst = pixman_image_create_bits(bits == 8 ? PIXMAN_r3g3b2 : bits == 16 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, s.w, s.h,
                                       b.pixman_to.data(), int(row));
    b.p_mask = pixman_image_create_bits(PIXMAN_a1, s.w, s.h, b.mask.data(), mask_stride * 4);
    const pixman_color_t c = {0x1000, 0x8000, 0xF000, 0xFFFF};
    b.p_solid = pixman_image_create_solid_fill(&c);
    return b;
  }

  int bits;
  sim::Rig rig;
  std::map<std::string, sim::FarPtr16> brushes;
  std::map<Mode, sim::FarPtr16> modes;
  std::map<std::pair<int, int>, std::unique_ptr<Bitmaps>> bitmaps;
};

Board& BoardOf(int bits) {
  static std::unique_ptr<Board> b8, b16, b32;
  std::unique_ptr<Board>& b = bits == 16 ? b16 : bits == 32 ? b32 : b8;
  if (!b) b = std::make_unique<Board>(bits);
  return *b;
}

enum class Src { None, Colour, Mono, Self, Screen };
enum class Anchor { None, Blt, Fill, Composite };

struct BlitCase {
  std::string name;
  int slot;
  uint8_t rop;
  Src src = Src::None;
  std::string brush = "";
  Mode mode = Mode::Opaque;
  Anchor pixman = Anchor::None;
  bool all_sizes = false;
};

// The host's call of a slot on a w x h rectangle from the origin of the bitmaps of `size`.
struct Call {
  Board& b;
  int slot;
  sim::FrameArgs f;
  uint32_t result = 0;
  uint32_t operator()() { return result = b.rig.host.call(slot, f); }
};

Call MakeCall(Board& b, Bitmaps& m, int slot, uint8_t rop, Src src, const std::string& brush,
              Mode mode, int w, int h) {
  const sim::FarPtr16 s = src == Src::Colour ? sim::FarPtr16::from_dword(m.src.header)
                          : src == Src::Mono ? sim::FarPtr16::from_dword(m.mono.header)
                          : src == Src::Self ? sim::FarPtr16::from_dword(m.dst.header)
                          : src == Src::Screen ? b.rig.host.screen_header()
                                               : sim::FarPtr16{};
  const int off = src == Src::Self ? 1 : 0;  // an overlapping copy one pixel right and down
  Call c{b, slot, {}};
  c.f.d(m.dst.header).sw(int16_t(off)).sw(int16_t(off)).ptr(s).sw(0).sw(0)
      .sw(int16_t(w - off)).sw(int16_t(h - off)).d(uint32_t(rop) << 16)
      .ptr(brush.empty() ? sim::FarPtr16{} : b.brushes[brush]).ptr(b.modes[mode]);
  return c;
}

// pixman's version of a case, when pixman has it and does it at this depth.
std::optional<Fn> PixmanOf(Anchor a, Board& b, Bitmaps& m, int w, int h) {
  const int stride = int(m.dst.width_bytes / 4);
  uint32_t* d = m.pixman_to.data();
  uint32_t* s = m.pixman_from.data();
  const int bits = b.bits;
  switch (a) {
    case Anchor::None: return std::nullopt;
    case Anchor::Blt:
      if (!pixman_blt(s, d, stride, stride, bits, bits, 0, 0, 0, 0, w, h)) return std::nullopt;
      return Fn([=] { pixman_blt(s, d, stride, stride, bits, bits, 0, 0, 0, 0, w, h); });
    case Anchor::Fill:
      if (!pixman_fill(d, stride, bits, 0, 0, w, h, 0x12341234)) return std::nullopt;
      return Fn([=] { pixman_fill(d, stride, bits, 0, 0, w, h, 0x12341234); });
    case Anchor::Composite: {
      pixman_image_t *src = m.p_solid, *mask = m.p_mask, *dst = m.p_dst;
      return Fn([=] {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
      });
    }
  }
  return std::nullopt;
}

Fn Memcpy(Bitmaps& m, size_t bytes) {
  return [&m, bytes] {
    std::memcpy(m.to.data(), m.from.data(), bytes);
    benchmark::DoNotOptimize(m.to.data());
  };
}

Fn MemcpyRows(Bitmaps& m, size_t row_bytes, int h) {
  return [&m, row_bytes, h] {
    const size_t pitch = m.dst.width_bytes;
    auto* to = reinterpret_cast<uint8_t*>(m.rows_to.data());
    auto* from = reinterpret_cast<const uint8_t*>(m.rows_from.data());
    for (int y = 0; y < h; ++y) std::memcpy(to + size_t(y) * pitch, from + size_t(y) * pitch, row_bytes);
    benchmark::DoNotOptimize(to);
  };
}

void RunCase(benchmark::State& st, int bits, const BlitCase& s, Size size) {
  Board& b = BoardOf(bits);
  Bitmaps& m = b.at(size);
  Call call = MakeCall(b, m, s.slot, s.rop, s.src, s.brush, s.mode, size.w, size.h);
  if (call() != 1) return st.SkipWithError("the entry did not draw");
  const size_t row = size_t(size.w) * b.pixel_bytes();
  std::vector<Fn> fns = {[&call] { call(); }, Memcpy(m, row * size_t(size.h)), MemcpyRows(m, row, size.h)};
  const std::optional<Fn> pixman = PixmanOf(s.pixman, b, m, size.w, size.h);
  if (pixman) fns.push_back(*pixman);
  Rounds r(fns);
  for (auto _ : st) st.SetIterationTime(r.round());
  if (call.result != 1) return st.SkipWithError("the entry did not draw");
  st.counters["us"] = r.time(0) * 1e6;
  st.counters["x_memcpy"] = r.ratio(0, 1);
  st.counters["x_rows"] = r.ratio(0, 2);
  if (pixman) st.counters["x_pixman"] = r.ratio(0, 3);
  else if (s.pixman != Anchor::None) st.SetLabel("pixman does not do this at this depth");
}

// The 8-bit build's slot 9 line work under `code` over the whole 1024 x 768 rectangle, from the
// screen's pixels (in host memory) into the destination bitmap of that size.
Fn ByteLines(Board& b, Bitmaps& m, uint8_t code) {
  const std::optional<core::MemSurface> dst =
      core::ReadMemSurface(b.rig.m, sim::FarPtr16::from_dword(m.dst.header), true, 0);
  if (!dst) std::abort();
  const uint8_t* screen = b.rig.m.mem.ptr(b.rig.host.vram_base(), uint32_t(kScreen.w * kScreen.h));
  const depth8::SourceLines lines(gen1::ByteRopOf(code, depth8::ByteOperands::Source, *g_kernels8),
                                  code, nullptr);
  const core::BltRect rc{0, 0, 0, 0, kScreen.w, kScreen.h};
  return [=] { gen1::DrawByteSourceRows(lines, *dst, rc, 0, rc.h, screen, uint32_t(kScreen.w)); };
}

void RunLines(benchmark::State& st, uint8_t code) {
  Board& b = BoardOf(8);
  Bitmaps& m = b.at(kScreen);
  const size_t row = size_t(kScreen.w);
  Rounds r({ByteLines(b, m, code), Memcpy(m, row * size_t(kScreen.h)), MemcpyRows(m, row, kScreen.h)});
  for (auto _ : st) st.SetIterationTime(r.round());
  st.counters["us"] = r.time(0) * 1e6;
  st.counters["x_memcpy"] = r.ratio(0, 1);
  st.counters["x_rows"] = r.ratio(0, 2);
}

// The whole call of slot 9 from the screen, with its line work and memcpy in the same rounds.
void RunScreen(benchmark::State& st, uint8_t code) {
  Board& b = BoardOf(8);
  Bitmaps& m = b.at(kScreen);
  Call call = MakeCall(b, m, 9, code, Src::Screen, "", Mode::Opaque, kScreen.w, kScreen.h);
  if (call() != 1) return st.SkipWithError("the entry did not draw");
  Rounds r({[&call] { call(); }, ByteLines(b, m, code), Memcpy(m, size_t(kScreen.w) * size_t(kScreen.h))});
  for (auto _ : st) st.SetIterationTime(r.round());
  if (call.result != 1) return st.SkipWithError("the entry did not draw");
  using V = const std::vector<double>&;
  st.counters["us"] = r.time(0) * 1e6;
  st.counters["x_memcpy"] = r.ratio(0, 2);
  st.counters["lines_us"] = r.time(1) * 1e6;
  st.counters["standin_us"] = r.of([](V t) { return t[0] - t[1]; }) * 1e6;
  st.counters["standin_x_memcpy"] = r.of([](V t) { return (t[0] - t[1]) / t[2]; });
  st.SetLabel("standin: the chip model's read-back, the stand-in's cost");
}

// PerCall/N: see the head of this file.
void RunPerCall(benchmark::State& st, int bits) {
  Board& b = BoardOf(bits);
  Bitmaps& m = b.at({64, 64});
  Call declined = MakeCall(b, m, 41, 0xCC, Src::Colour, "", Mode::Opaque, 8, 8);
  Call c8 = MakeCall(b, m, 9, 0xCC, Src::Colour, "", Mode::Opaque, 8, 8);
  Call c64 = MakeCall(b, m, 9, 0xCC, Src::Colour, "", Mode::Opaque, 8, 64);
  if (declined() != 0xFFFFFFFF || c8() != 1 || c64() != 1) return st.SkipWithError("unexpected result");
  const std::optional<Fn> p8 = PixmanOf(Anchor::Blt, b, m, 8, 8);
  const std::optional<Fn> p64 = PixmanOf(Anchor::Blt, b, m, 8, 64);
  if (!p8 || !p64) return st.SkipWithError("pixman_blt does not copy at this depth");
  Rounds r({[&] { c8(); }, [&] { declined(); }, [&] { c64(); }, *p8, *p64});
  for (auto _ : st) st.SetIterationTime(r.round());
  using V = const std::vector<double>&;
  st.counters["call_us"] = r.time(0) * 1e6;
  st.counters["round_trip_us"] = r.time(1) * 1e6;
  st.counters["own_us"] = r.of([](V t) { return t[0] - t[1]; }) * 1e6;
  st.counters["pixman_us"] = r.time(3) * 1e6;
  st.counters["own_x_pixman"] = r.of([](V t) { return (t[0] - t[1]) / t[3]; });
  st.counters["row_ns"] = r.of([](V t) { return (t[2] - t[0]) / 56; }) * 1e9;
  st.counters["pixman_row_ns"] = r.of([](V t) { return (t[4] - t[3]) / 56; }) * 1e9;
  st.counters["row_x_pixman"] = r.of([](V t) { return (t[2] - t[0]) / (t[4] - t[3]); });
}

// The summaries of AllCodes/N, SourceCodes/8 and PatternCodes/8, printed after the run.
struct CodeSummary {
  std::string what;
  double median;
  int over_3x;
  std::vector<std::pair<double, int>> worst;
};
std::vector<CodeSummary> g_summaries;

// Times `codes`, each drawn by make(code) (which answers false when the entry does not draw),
// against memcpy of the bytes of a 1024 x 768 bitmap.
void RunCodes(benchmark::State& st, int bits, const std::string& what, const std::vector<uint8_t>& codes,
              const std::function<std::optional<Fn>(uint8_t)>& make) {
  Board& b = BoardOf(bits);
  Bitmaps& m = b.at(kScreen);
  const size_t bytes = size_t(kScreen.w) * size_t(kScreen.h) * b.pixel_bytes();
  std::vector<std::pair<double, int>> ratios;
  double total = 0;
  for (auto _ : st) {
    ratios.clear();
    total = 0;
    for (uint8_t code : codes) {
      const std::optional<Fn> f = make(code);
      if (!f) return st.SkipWithError("the entry did not draw");
      Rounds r({*f, Memcpy(m, bytes)});
      r.run(g_rounds);
      ratios.push_back({r.ratio(0, 1), code});
      total += r.time(0);
    }
    st.SetIterationTime(total);
  }
  std::vector<double> only;
  for (const auto& [ratio, code] : ratios) only.push_back(ratio);
  std::sort(ratios.rbegin(), ratios.rend());
  CodeSummary s{what, bench::Median(only), 0, {ratios.begin(), ratios.begin() + std::min<size_t>(5, ratios.size())}};
  for (const auto& [ratio, code] : ratios) s.over_3x += ratio > 3;
  st.counters["median_x_memcpy"] = s.median;
  st.counters["worst_x_memcpy"] = ratios.front().first;
  st.counters["codes_over_3x"] = s.over_3x;
  g_summaries.push_back(s);
}

// A call of `slot` under code at 1024 x 768, as a timed function, or nothing when it does not draw.
std::function<std::optional<Fn>(uint8_t)> CallsOf(int bits, int slot, Src src, const std::string& brush) {
  return [=](uint8_t code) -> std::optional<Fn> {
    Board& b = BoardOf(bits);
    Call call = MakeCall(b, b.at(kScreen), slot, code, src, brush, Mode::Opaque, kScreen.w, kScreen.h);
    if (call() != 1) return std::nullopt;
    return Fn([call]() mutable { call(); });
  };
}

void RunAllCodes(benchmark::State& st, int bits) {
  std::vector<uint8_t> all;
  for (int c = 0; c < 256; ++c) all.push_back(uint8_t(c));
  RunCodes(st, bits, "slot 11, all 256 codes, " + std::to_string(bits) + " bits", all,
           CallsOf(bits, 11, Src::Colour, "colour"));
}

// The codes that read the source and not the pattern (slot 9), or the pattern and not the source
// (slot 10).
std::vector<uint8_t> CodesReading(uint8_t reads) {
  std::vector<uint8_t> v;
  for (int c = 0; c < 256; ++c) {
    const uint8_t u = gen1::Rop3OperandUsage[c] & (gen1::kRopReadsSource | gen1::kRopReadsPattern);
    if (u == reads) v.push_back(uint8_t(c));
  }
  return v;
}

void PrintSummaries() {
  if (g_summaries.empty()) return;
  std::printf("\nROP3 codes at %dx%d, time / memcpy of the same bytes (median of %d rounds):\n",
              kScreen.w, kScreen.h, g_rounds);
  std::printf("| codes | median | worst five | codes over 3x |\n|---|---|---|---|\n");
  for (const CodeSummary& s : g_summaries) {
    std::string worst;
    for (const auto& [ratio, code] : s.worst) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s0x%02X %.2f", worst.empty() ? "" : ", ", code, ratio);
      worst += buf;
    }
    std::printf("| %s | %.2f | %s | %d |\n", s.what.c_str(), s.median, worst.c_str(), s.over_3x);
  }
}

const std::vector<BlitCase> kCases = {
    {"SRCCOPY", 9, 0xCC, Src::Colour, "", Mode::Opaque, Anchor::Blt, true},
    {"PATCOPY/solid", 10, 0xF0, Src::None, "solid", Mode::Opaque, Anchor::Fill, true},
    {"BLACKNESS", 8, 0x00, Src::None, "", Mode::Opaque, Anchor::Fill, true},
    {"SRCPAINT", 9, 0xEE, Src::Colour},
    {"SRCAND", 9, 0x88, Src::Colour},
    {"SRCINVERT", 9, 0x66, Src::Colour},
    {"PATCOPY/mono", 10, 0xF0, Src::None, "mono"},
    {"PATCOPY/colour", 10, 0xF0, Src::None, "colour"},
    {"PATINVERT/solid", 10, 0x5A, Src::None, "solid"},
    {"PATINVERT/mono", 10, 0x5A, Src::None, "mono"},
    {"0xB8/colour", 11, 0xB8, Src::Colour, "colour"},
    {"0xB8/mono", 11, 0xB8, Src::Colour, "mono"},
    {"0x8E/colour", 11, 0x8E, Src::Colour, "colour"},
    {"SRCCOPY/1-bit", 9, 0xCC, Src::Mono},
    {"SRCCOPY/overlap", 9, 0xCC, Src::Self},
    // The transparent modes: a monochrome brush under TRANSPARENT, the transparent-blit flag,
    // a 1-bit source under the flag.
    {"PATCOPY/mono/transparent", 10, 0xF0, Src::None, "mono", Mode::Transparent, Anchor::Composite},
    {"PATINVERT/mono/transparent", 10, 0x5A, Src::None, "mono", Mode::Transparent, Anchor::Composite},
    {"0xB8/mono/transparent", 11, 0xB8, Src::Colour, "mono", Mode::Transparent, Anchor::Composite},
    {"SRCCOPY/transparent-blt", 9, 0xCC, Src::Colour, "", Mode::TransparentBlt, Anchor::Composite},
    {"0xB8/colour/transparent-blt", 11, 0xB8, Src::Colour, "colour", Mode::TransparentBlt, Anchor::Composite},
    {"SRCCOPY/1-bit/transparent-blt", 9, 0xCC, Src::Mono, "", Mode::TransparentBlt, Anchor::Composite},
};

// The 8-bit build's entries through the host, on memory bitmaps (slot 11's source included).
const std::vector<BlitCase> kCases8 = {
    {"PATCOPY/solid", 10, 0xF0, Src::None, "solid", Mode::Opaque, Anchor::Fill},
    {"BLACKNESS", 8, 0x00, Src::None, "", Mode::Opaque, Anchor::Fill},
    {"PATCOPY/colour", 10, 0xF0, Src::None, "colour"},
    {"PATINVERT/mono", 10, 0x5A, Src::None, "mono"},
    {"DSTINVERT", 8, 0x55, Src::None},
    {"0xB8/colour", 11, 0xB8, Src::Colour, "colour"},
    {"0x8E/colour", 11, 0x8E, Src::Colour, "colour"},
    {"0x1B/solid", 11, 0x1B, Src::Colour, "solid"},
};

// Slot 9 of the 8-bit build: its line work, and whole calls from the screen.
const std::vector<std::pair<std::string, uint8_t>> kLines8 = {
    {"SRCCOPY", 0xCC}, {"SRCINVERT", 0x66}, {"SRCAND", 0x88}, {"0x22", 0x22}};
const std::vector<std::pair<std::string, uint8_t>> kScreen8 = {{"SRCCOPY", 0xCC}, {"SRCINVERT", 0x66}};

void Register() {
  for (int bits : {16, 32}) {
    std::string d = "/";
    d += std::to_string(bits);
    for (const BlitCase& s : kCases) {
      for (const Size& z : kSizes) {
        if (!s.all_sizes && (z.w != kScreen.w || z.h != kScreen.h)) continue;
        const std::string name = s.name + "/" + std::to_string(z.w) + "x" + std::to_string(z.h) + d;
        benchmark::RegisterBenchmark(name.c_str(), [bits, s, z](benchmark::State& st) { RunCase(st, bits, s, z); })
            ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(g_rounds);
      }
    }
    benchmark::RegisterBenchmark(("PerCall" + d).c_str(), [bits](benchmark::State& st) { RunPerCall(st, bits); })
        ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(g_rounds);
    benchmark::RegisterBenchmark(("AllCodes" + d).c_str(), [bits](benchmark::State& st) { RunAllCodes(st, bits); })
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
  std::string size = "/";
  size += std::to_string(kScreen.w);
  size += "x";
  size += std::to_string(kScreen.h);
  size += "/8";
  for (const BlitCase& s : kCases8) {
    benchmark::RegisterBenchmark((s.name + size).c_str(), [s](benchmark::State& st) { RunCase(st, 8, s, kScreen); })
        ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(g_rounds);
  }
  for (const auto& [name, code] : kLines8) {
    const uint8_t c = code;
    benchmark::RegisterBenchmark((name + "/lines" + size).c_str(), [c](benchmark::State& st) { RunLines(st, c); })
        ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(g_rounds);
  }
  for (const auto& [name, code] : kScreen8) {
    const uint8_t c = code;
    benchmark::RegisterBenchmark((name + "/screen" + size).c_str(), [c](benchmark::State& st) { RunScreen(st, c); })
        ->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(g_rounds);
  }
  benchmark::RegisterBenchmark("SourceCodes/8", [](benchmark::State& st) {
    Board& b = BoardOf(8);
    RunCodes(st, 8, "slot 9 line work, the 12 codes of source and destination, 8 bits",
             CodesReading(gen1::kRopReadsSource),
             [&b](uint8_t code) -> std::optional<Fn> { return ByteLines(b, b.at(kScreen), code); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  benchmark::RegisterBenchmark("PatternCodes/8", [](benchmark::State& st) {
    RunCodes(st, 8, "slot 10 colour brush, the 12 codes of pattern and destination, 8 bits",
             CodesReading(gen1::kRopReadsPattern), CallsOf(8, 10, Src::None, "colour"));
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  benchmark::RegisterBenchmark("AllCodes/8", [](benchmark::State& st) { RunAllCodes(st, 8); })
      ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      g_rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--isa=", 6) == 0) {
      for (const gen1::RowKernels* k : gen1::UsableRowKernels())
        if (std::strcmp(k->name, argv[i] + 6) == 0) g_isa = k;
      if (!g_isa) return std::fprintf(stderr, "this machine does not run the row kernels %s\n", argv[i] + 6), 1;
      g_kernels8 = g_isa;
    } else {
      args.push_back(argv[i]);
    }
  }
  int n = int(args.size());
  Register();
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummaries();
  return 0;
}
