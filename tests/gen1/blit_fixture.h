// A board for the processor BitBlt tests: a rig with a core of one depth, set up, and helpers that place bitmaps, drawing modes and brushes in
// host memory, call the BitBlt slots and read pixels back. The core is the first generation's, or
// one that a loader places on the second generation's board (the command ring's), for the tests
// that compare the two generations.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/core.h"
#include "cores/gen1/hw_info_block.h"
#include "sim/chip/memory_copy.h"
#include "sim/rig.h"
#include "tests/gen1/blit_reference.h"

namespace kz::gen1::test {

enum class Kind { Bitmap, Huge, DibTop, DibBottom, Screen, Device };

// A bitmap placed in simulated memory, with the test's own addressing of its pixels.
struct Surface {
  Kind kind = Kind::Bitmap;
  sim::FarPtr16 header;
  int w = 0, h = 0, bpp = 0;
  uint32_t base = 0;        // linear address of the bits' offset 0
  uint32_t width_bytes = 0; // bytes per line
  uint32_t segment = 0;     // huge: lines per 64 KB segment
  uint32_t vram_offset = 0; // device bitmaps and the screen: offset in video memory

  uint32_t line(int y) const;
  uint32_t pixel_address(int x, int y) const { return line(y) + uint32_t(x) * uint32_t(bpp) / 8; }
};

struct Brush {
  sim::FarPtr16 ptr;
  uint32_t linear = 0;
};

// A span list as Output writes it (the clip, then runs of a line, a count and that many spans;
// the end word comes with BlitBoard::span_list) and the same spans for the reference.
struct SpanListWords {
  std::vector<int16_t> words;
  std::vector<RefCall::Span> spans;
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Spans around a w x h bitmap, some outside it, some empty, the clip now and then inverted.
SpanListWords RandomSpanList(std::mt19937& rng, int w, int h);

class BlitBoard {
 public:
  explicit BlitBoard(int bits, uint16_t screen_w = 64, uint16_t screen_h = 48);
  using Loader = void (*)(sim::Rig&, int bits);
  BlitBoard(int bits, uint16_t screen_w, uint16_t screen_h, Loader second_generation);

  sim::Rig& rig() { return *rig_; }
  sim::Machine& m() { return rig_->m; }
  sim::LinearMemory& mem() { return rig_->m.mem; }
  int bits() const { return bits_; }
  // The first generation's core.
  template <int Bits>
  Core<Bits>& core() {
    return *static_cast<Core<Bits>*>(core_);
  }
  void set_kernels(KernelMode k);
  // The version of the row kernels the fast path runs.
  void set_row_kernels(const RowKernels& k);
  uint32_t hw(uint32_t off) { return mem().read32(rig_->host.hw_info_block() + off); }
  void set_hw(uint32_t off, uint32_t v) { mem().write32(rig_->host.hw_info_block() + off, v); }
  sim::MemoryCopyModel& copy() { return *rig_->engine.model<sim::MemoryCopyModel>(sim::kMemoryCopyHandle); }

  // Bitmaps. `segment` is the lines per segment of a huge bitmap.
  Surface make(Kind kind, int w, int h, int bpp, uint32_t segment = 0);
  Surface screen();
  Surface device(int w, int h, uint32_t vram_offset);
  void fill_random(const Surface& s, std::mt19937& rng);
  uint32_t get(const Surface& s, int x, int y);
  void put(const Surface& s, int x, int y, uint32_t v);
  RefImage image(const Surface& s);
  void load(const Surface& s, const RefImage& img);

  sim::FarPtr16 drawmode(uint16_t bk_mode, uint32_t bk, uint32_t text);
  Brush brush(const RefBrush& b);

  struct Call {
    sim::FarPtr16 dest, src, brush, drawmode;
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    uint8_t rop = 0;
    uint16_t rop_low = 0;
  };
  uint32_t blt(int slot, const Call& c);
  // Writes a span list (and its end word) where Output builds them, in the host scratch buffer;
  // its flat address.
  uint32_t span_list(const std::vector<int16_t>& words);
  // The frame of the last call, as the core left it.
  uint32_t frame_word(uint32_t off);

 private:
  uint32_t alloc(uint32_t bytes, uint16_t* sel);

  int bits_;
  std::unique_ptr<sim::Rig> rig_;
  void* core_ = nullptr;
};

}  // namespace kz::gen1::test
