// Reading video memory back into host memory: the chip's memory-to-memory copy on subchannel 7
// fills one half of BounceBuffer while the processor draws from the other, one notifier guarding
// both halves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/fifo.h"

namespace kz::gen1 {

inline constexpr uint32_t kMemoryCopyObject = 0x1020;
inline constexpr uint8_t kReadBackSubchannel = 7;

// The video-memory source rule: a DIB-engine header that is the screen's or carries VramTag.
bool InVideoMemory(const BlitEnv& env, sim::FarPtr16 src, const HeaderInfo& info);
// Where read-backs of such a source copy from: a tagged device bitmap's offset and pitch, or
// offset 0 and the screen pitch; nothing when the source rectangle r (clipped to the source)
// does not lie in video memory (the screen's pitch times HwInfoBlock's lines), as a tagged
// header with a wild offset or a negative pitch would have it.
std::optional<ReadBackSource> VideoMemorySource(const BlitEnv& env, sim::FarPtr16 src,
                                                const HeaderInfo& info, const BltRect& r);

// One memory-to-memory copy of c lines of w pixels from source line y, x into the half other
// than h; returns that half (h XOR 1). Does not wait for the copy.
template <int Bits>
uint32_t DmaReadChunk(Fifo& fifo, uint32_t h, int32_t y, int32_t x,
                      const ReadBackSource& src, uint32_t w, uint32_t c);

// A rectangle of video memory read back in chunks and handed to a drawer line group by line
// group. start() checks that the halves can hold a line and that the engine's host memory is in
// place, binds the copy object and requests the first chunk; run() draws everything.
template <int Bits>
class ReadBack {
 public:
  using T = BlitTraits<Bits>;
  // Lines are read from (sx, sy) on, w pixels, h lines; the destination's lines before its
  // segment end (from its first line) and its lines per segment size the chunks.
  // A destination in video memory (`dest_in_video_memory`) is drawn only while the chip copies
  // nothing: the next chunk's copy may read the lines the processor is about to write.
  ReadBack(BlitEnv& env, const ReadBackSource& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
           int32_t dest_lines_to_segment_end, uint32_t dest_lines_per_segment,
           bool dest_in_video_memory = false)
      : env_(env), src_(src), sx_(sx), sy_(sy), w_(w), h_(h),
        s_(dest_lines_to_segment_end), l_(dest_lines_per_segment), settle_(dest_in_video_memory) {}

  bool start();
  // draw(first row, rows, linear address of the first line, bytes between lines)
  template <class Draw>
  void run(Draw draw);
  uint32_t line_bytes() const { return ChunkLineBytes<Bits>(uint32_t(w_)); }

 private:
  uint32_t chunk_limit(uint32_t lines) const {
    const uint32_t p = line_bytes();
    return uint64_t(lines) * p > T::kBounceHalf ? T::kBounceHalf / p : lines;
  }

  BlitEnv& env_;
  ReadBackSource src_;
  int32_t sx_, sy_, w_, h_;
  int32_t s_;
  uint32_t l_;
  bool settle_;
  std::optional<Fifo> fifo_;
  uint32_t bounce_ = 0;
  uint32_t c_ = 0, half_ = 0;
};

template <int Bits>
template <class Draw>
void ReadBack<Bits>::run(Draw draw) {
  const uint32_t p = line_bytes();
  int32_t r = h_, s = s_, y = sy_, row = 0;
  uint32_t c = c_;
  for (;;) {
    r -= int32_t(c);
    if (r < 0) break;
    const uint32_t d = c;
    const uint32_t from = half_;
    if (r > 0) {
      s -= int32_t(d);
      if (s <= 0) {
        s = int32_t(l_);
        c = chunk_limit(l_);
      } else {
        c = std::min(c, uint32_t(s));
      }
      c = std::min(c, uint32_t(r));
      y += int32_t(d);
      fifo_->wait_notifier();
      fifo_->notifier_busy();
      half_ = DmaReadChunk<Bits>(*fifo_, half_, y, sx_, src_, uint32_t(w_), c);
      if (settle_) fifo_->wait_notifier();
    } else {
      fifo_->wait_notifier();
    }
    draw(row, int32_t(d), bounce_ + from * T::kBounceHalf, p);
    row += int32_t(d);
    if (r == 0) break;
  }
}

}  // namespace kz::gen1
