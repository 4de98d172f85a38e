/*
 * Decides whether a source bitmap lies in video memory, works out the offset and pitch to copy
 * from, and starts the chunked read-back. A caller first tests the header with InVideoMemory, then
 * gets a bounds-checked source from VideoMemorySource and gives it to a ReadBack. Its start()
 * requests the first chunk and must return true before run() is called, because run() uses the
 * FIFO and chunk size set there.
 */
#include "cores/gen1/blit/read_back.h"

#include "cores/common/records/gdi_headers.h"

namespace kz::gen1 {

namespace de = core::dibengine;

bool InVideoMemory(const BlitEnv& env, sim::FarPtr16 src, const HeaderInfo& info) {
  if (info.type != de::kTypeValue) return false;
  // A tag of 0 is none (HwInfoBlock before set-up).
  const uint32_t tag = env.vram_tag();
  return src.dword() == env.screen_header() || (tag && info.reserved1 == tag);
}

// Relies on InVideoMemory having accepted the header, since anything without the tag is treated as
// the screen itself.
std::optional<ReadBackSource> VideoMemorySource(const BlitEnv& env, sim::FarPtr16 src,
                                                const HeaderInfo& info, const BltRect& r) {
  ReadBackSource s{0, env.hw().u32(hwinfo::kPitch)};
  if (info.reserved1 == env.vram_tag()) {
    const uint32_t h = env.m().desc.linear(src, de::kSize, sim::Access::Read);
    s = {env.mem().read32(h + de::kDriverReserved), env.mem().read32(h + de::kDeltaScan)};
  }
  // An empty rectangle reads nothing, so its source is returned without the range check.
  if (r.w <= 0 || r.h <= 0) return s;
  const int64_t bytes = env.hw().u8(hwinfo::kBitsPerPixel) / 8;
  const int64_t extent = int64_t(env.hw().u32(hwinfo::kPitch)) * env.hw().u16(hwinfo::kVramLines);
  const int64_t pitch = int32_t(s.pitch);
  if (pitch < 0) return std::nullopt;
  const int64_t first = int64_t(s.offset) + r.sy * pitch + r.sx * bytes;
  // One past the last byte read, in 64 bits so that large offsets cannot wrap. At 8 bits, pitch
  // 1024, 768 lines and offset 0, a one-line rectangle at sx 1000, sy 767 with w 24 ends at
  // 786432, exactly the extent; w 25 is refused.
  const int64_t end = int64_t(s.offset) + (int64_t(r.sy) + r.h - 1) * pitch + (int64_t(r.sx) + r.w) * bytes;
  if (first < 0 || end > extent) return std::nullopt;
  return s;
}

// The caller must already have waited for the notifier and marked it busy, as start() and run()
// do.
template <int Bits>
uint32_t DmaReadChunk(Fifo& fifo, uint32_t h, int32_t y, int32_t x,
                      const ReadBackSource& src, uint32_t w, uint32_t c) {
  using T = BlitTraits<Bits>;
  constexpr uint8_t k = kReadBackSubchannel;
  fifo.wait_for_room(0x20, k);
  // Only the low 16 bits of y count, taken as a signed line number.
  fifo.write(k, 0x30C, src.offset + uint32_t(int32_t(int16_t(y))) * src.pitch +
                           uint32_t(x) * T::kBytes);
  fifo.write(k, 0x310, h == 0 ? T::kBounceHalf : 0);
  fifo.write(k, 0x314, src.pitch);
  fifo.write(k, 0x318, ChunkLineBytes<Bits>(w));
  fifo.write(k, 0x31C, w * T::kBytes);
  fifo.write(k, 0x320, c);
  fifo.write(k, 0x324, 0x101);
  fifo.write(k, 0x328, 0);
  fifo.command_fence();
  return h ^ 1;
}

template <int Bits>
bool ReadBack<Bits>::start() {
  using T = BlitTraits<Bits>;
  const uint32_t p = line_bytes();
  if (p > T::kBounceHalf) return false;  // not one line would fit a half
  core::RecordView hw = env_.hw();
  bounce_ = hw.u32(hwinfo::kBounceBuffer);
  const uint32_t notifier = hw.u32(hwinfo::kNotifierArea);
  // Before set-up or after a reset the engine has no host memory to read into.
  if (!notifier || !bounce_ || !hw.u32(hwinfo::kFifo) ||
      !env_.mem().is_ram(notifier, 0x10) || !env_.mem().is_ram(bounce_, 2 * T::kBounceHalf))
    return false;

  fifo_.emplace(env_.m(), env_.glue.hw_info_block(), env_.st.fence_word);
  if (hw.u32(hwinfo::kSubch7Handle) != kMemoryCopyObject) {
    fifo_->wait_for_room(4, kReadBackSubchannel);
    fifo_->bind(kReadBackSubchannel, kMemoryCopyObject);
    hw.set_u32(hwinfo::kSubch7Handle, kMemoryCopyObject);
  }
  const uint32_t r = uint32_t(h_);
  // The first chunk ends at the destination's segment end if that comes before the last line: 40
  // lines for s_ = 40 and h_ = 100. Otherwise it is half the lines, rounded up, and chunk_limit
  // then cuts it to what a half can hold.
  uint32_t c = int32_t(s_) < h_ ? uint32_t(s_) : (r + 1) / 2;
  c_ = chunk_limit(c);
  fifo_->wait_notifier();
  fifo_->notifier_busy();
  // Passing 1 as the previous half sends the first chunk to half 0, which run() draws first.
  half_ = DmaReadChunk<Bits>(*fifo_, 1, sy_, sx_, src_, uint32_t(w_), c_);
  return true;
}

template class ReadBack<8>;
template class ReadBack<16>;
template class ReadBack<32>;
// The loop of run() is compiled wherever a drawer is supplied and calls these from there, so each
// depth needs its own instantiation.
template uint32_t DmaReadChunk<8>(Fifo&, uint32_t, int32_t, int32_t, const ReadBackSource&, uint32_t, uint32_t);
template uint32_t DmaReadChunk<16>(Fifo&, uint32_t, int32_t, int32_t, const ReadBackSource&, uint32_t, uint32_t);
template uint32_t DmaReadChunk<32>(Fifo&, uint32_t, int32_t, int32_t, const ReadBackSource&, uint32_t, uint32_t);

}  // namespace kz::gen1
