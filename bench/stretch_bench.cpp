// Benchmarks of the first generation's stretch at 16 and 32 bits per pixel: 320 x 240 to
// 1024 x 768 and 1024 x 768 to 320 x 240 from a memory bitmap. What is timed is the core's own
// processor work per frame: clipping, the band set-up and the row converters filling the
// BounceBuffer halves (buffer path) or producing the FIFO's data (command path), with the chip's
// writes and sampling left out (a channel that takes the groups and draws nothing). Beside it,
// pixman_image_composite with a nearest-filter scale transform of the same rectangles, the whole
// stretch done by the processor (x_pixman = this / pixman). The 32-bit reduction has no buffer
// path: its rows of 4096 bytes leave two to a half, too few for the decimated batches, and the
// engine leaves it to the host (-1); the command path draws it.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "cores/common/stretch/stretch_engine.h"
#include "cores/common/records/gdi_headers.h"
#include "sim/host/memory_bitmap.h"
#include "sim/rig.h"

namespace {

using namespace kz;
using core::stretch::StretchRecord;
using Clock = std::chrono::steady_clock;

// Takes every group of writes and draws nothing; the halves are real memory, so the converters
// write where they would.
class NullChannel final : public core::stretch::StretchChannel {
 public:
  explicit NullChannel(uint32_t halves) : halves_(halves) {}
  void begin(const StretchRecord&) override {}
  void end(const StretchRecord&) override {}
  void strip() override {}
  uint32_t half_address(int half) const override { return halves_ + uint32_t(half) * 0x3DF0; }
  uint32_t half_bytes() const override { return 0x3DF0; }
  void buffer_steps(uint32_t, uint32_t) override {}
  void buffer_batch(const StretchRecord&, const core::stretch::BatchWrite&) override { ++batches; }
  void command_image(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void command_row(const uint32_t* d, size_t n, core::stretch::RowGrouping) override {
    if (n) sink ^= d[n - 1];
  }
  uint64_t batches = 0;
  uint32_t sink = 0;

 private:
  uint32_t halves_;
};

struct Board {
  Board(int bits, int sw, int sh)
      : bits(bits), rig(sim::HostConfig{.width = 64, .height = 48, .bpp = uint8_t(bits)}) {
    src = sim::make_memory_bitmap(rig.host, sw, sh, bits, sim::MemoryLayout::Bitmap);
    std::mt19937 rng(3);
    uint8_t* p = rig.m.mem.ptr(src.bits_lin, src.width_bytes * uint32_t(sh));
    for (uint32_t i = 0; i < src.width_bytes * uint32_t(sh); ++i) p[i] = uint8_t(rng());
    halves = rig.host.heap().alloc_block(2 * 0x3DF0).linear;
  }
  int bits;
  sim::Rig rig;
  sim::MemoryBitmap src;
  uint32_t halves = 0;
};

uint32_t Object(const StretchRecord& r, bool command) {
  const bool screen_size = r.bpp <= 16;
  return command ? (screen_size ? 0x1B00 : 0x1C00) : (screen_size ? 0x1800 : 0x1A00);
}

int32_t Stretch(Board& b, NullChannel& ch, int dw, int dh, bool command) {
  StretchRecord rec;
  rec.kind = 0;
  rec.bpp = uint32_t(b.bits);
  rec.width = b.src.w;
  rec.height = b.src.h;
  rec.pitch = int32_t(b.src.width_bytes);
  rec.bits_sel = b.src.bits_sel;
  rec.bits_off = b.src.bits_off;
  rec.chip = command;
  rec.rop3 = 0xCC;
  rec.dest_width = 2048;
  rec.dest_height = 2048;
  core::stretch::StretchInput in;
  in.src = {b.src.h, b.src.w, 0, 0};
  in.dst = {dh, dw, 0, 0};
  core::stretch::StretchBuild build;
  build.screen_bits = b.bits;
  build.quad16 = &core::stretch::Quad555;
  build.object = &Object;
  return core::stretch::StretchEngine(b.rig.m, rec, in, build, ch);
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

// pixman's nearest stretch of the same source rectangle onto a destination of dw x dh.
double PixmanSeconds(Board& b, int dw, int dh) {
  const pixman_format_code_t fmt = b.bits == 16 ? PIXMAN_x1r5g5b5 : PIXMAN_x8r8g8b8;
  uint32_t* sp = reinterpret_cast<uint32_t*>(b.rig.m.mem.ptr(b.src.bits_lin, b.src.width_bytes * uint32_t(b.src.h)));
  pixman_image_t* s = pixman_image_create_bits(fmt, b.src.w, b.src.h, sp, int(b.src.width_bytes));
  const int stride = (dw * b.bits / 8 + 3) & ~3;
  std::vector<uint32_t> dbuf(size_t(stride) * size_t(dh) / 4 + 1);
  pixman_image_t* d = pixman_image_create_bits(fmt, dw, dh, dbuf.data(), stride);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_int_to_fixed(b.src.w) / dw, pixman_int_to_fixed(b.src.h) / dh);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const double secs = SecondsPerRun([&] {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
  });
  pixman_image_unref(s);
  pixman_image_unref(d);
  return secs;
}

void BM_Stretch(benchmark::State& st, int bits, int sw, int sh, int dw, int dh, bool command) {
  static std::vector<std::unique_ptr<Board>> boards;
  boards.push_back(std::make_unique<Board>(bits, sw, sh));
  Board& b = *boards.back();
  NullChannel ch(b.halves);
  int32_t result = 0;
  for (auto _ : st) result = Stretch(b, ch, dw, dh, command);
  if (result != 1) {
    st.SkipWithError("the stretch did not run");
    return;
  }
  const double core = SecondsPerRun([&] { Stretch(b, ch, dw, dh, command); });
  st.counters["x_pixman"] = core / PixmanSeconds(b, dw, dh);
}

BENCHMARK_CAPTURE(BM_Stretch, up16_buffer, 16, 320, 240, 1024, 768, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, up16_command, 16, 320, 240, 1024, 768, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, down16_buffer, 16, 1024, 768, 320, 240, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, down16_command, 16, 1024, 768, 320, 240, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, up32_buffer, 32, 320, 240, 1024, 768, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, up32_command, 32, 320, 240, 1024, 768, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Stretch, down32_command, 32, 1024, 768, 320, 240, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
