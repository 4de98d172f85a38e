// Run-length-encoded DIBs of slot 36: the stream decoded by the processor from its first line
// (the band's lowest), each run drawn as a horizontal line through the line object, which stands
// on subchannel 2 in place of the surface object for the call.
#include <array>

#include "cores/common/dib/rle_walk.h"
#include "cores/gen1/dib/dib_build.h"
#include "cores/gen1/dib/dib_transfer.h"

namespace kz::gen1 {

namespace dib = core::dib;

namespace {

constexpr uint8_t kLineSub = kSurfaceSub;

// The walk's runs and absolute words as line-object commands: a run of RLE8 is one line; every
// other pixel is one segment, the first of a group with 0x304 / 0x400 / 0x404 and the next ones
// continuing through the pairs (0x600, 0x604), (0x608, 0x60C) and (0x610, 0x614).
struct LineSink {
  Fifo& f;
  const std::array<uint32_t, 256>& colour;
  int32_t x0, y0;  // destination of decoded line 0's first pixel
  bool rle8;

  void first(int32_t x, int32_t y, uint8_t c) {
    f.write(kLineSub, 0x304, colour[c]);
    f.write(kLineSub, 0x400, XY(x, y));
    f.write(kLineSub, 0x404, XY(x + 1, y));
  }
  void next(int k, int32_t x, int32_t y, uint8_t c) {
    const uint16_t m = uint16_t(0x600 + 8 * (k - 1));
    f.write(kLineSub, m, colour[c]);
    f.write(kLineSub, uint16_t(m + 4), XY(x + 1, y));
  }

  void run(int32_t line, int32_t x, int32_t count, uint8_t a, uint8_t b) {
    const int32_t px = x0 + x, y = y0 - line;
    if (rle8) {
      f.wait_for_room(12, kLineSub);
      f.write(kLineSub, 0x304, colour[a]);
      f.write(kLineSub, 0x400, XY(px, y));
      f.write(kLineSub, 0x404, XY(px + count, y));
      return;
    }
    for (int32_t i = 0; i < count; i += 2) {
      const bool pair = i + 1 < count;
      f.wait_for_group(20, pair ? 20 : 12, kLineSub);
      first(px + i, y, a);
      if (pair) next(1, px + i + 1, y, b);
    }
  }
  void word(int32_t line, int32_t x, const uint8_t* idx, int32_t count) {
    const int32_t px = x0 + x, y = y0 - line;
    f.wait_for_room(uint32_t(12 + 8 * (count - 1)), kLineSub);
    first(px, y, idx[0]);
    for (int k = 1; k < count; ++k) next(k, px + k, y, idx[k]);
  }
};

}  // namespace

template <int Bits>
uint32_t HwSetDIBitsRle(BlitEnv& env, DibTransfer& t) {
  using B = DibBuild<Bits>;
  sim::Machine& m = env.m();
  const dib::DibHeader& h = t.header;
  const int32_t x = t.frame.dest_x;
  const int32_t w = dib::ClipWidth(x, h.width, t.clip);
  if (w <= 0) return 0;
  const std::optional<dib::RleBand> band =
      dib::ClipRleBand(t.frame.start_scan, t.frame.num_scans, h.height, t.frame.dest_y, t.clip);
  if (!band) return 0;
  const bool rle8 = h.compression == dib::kBiRle8;
  const uint32_t count = rle8 ? 256 : 16;
  const std::array<uint32_t, 256> entries = dib::ReadColourTable(m, h, count, B::kTableEntryBytes);
  std::array<uint32_t, 256> colour{};
  for (uint32_t i = 0; i < count; ++i) colour[i] = B::Rle(entries[i]);
  const std::span<const uint8_t> stream = dib::LocateStream(env.glue, env.r, t.frame.bits, h.size_image);

  Fifo f(m, env.glue.hw_info_block());
  t.surface_to_bitmap(f);
  if (t.clip_given) t.load_clip(f);
  f.wait_for_room(8, kRopSub);
  f.write(kRopSub, 0x300, 0xCC);
  f.bind(kLineSub, kLineObject);
  LineSink sink{f, colour, x, band->y, rle8};
  core::rle::Walk(rle8 ? core::rle::Format::Rle8 : core::rle::Format::Rle4, stream,
                  {w, band->lines + band->skip, band->skip}, sink);
  f.wait_for_room(4, kLineSub);
  f.bind(kLineSub, kDestSurface);
  t.surface_to_screen(f, env.hw().u32(hwinfo::kPitch));
  if (t.clip_given) DibTransfer::default_clip(f);
  return uint32_t(band->lines);
}

template uint32_t HwSetDIBitsRle<8>(BlitEnv&, DibTransfer&);
template uint32_t HwSetDIBitsRle<16>(BlitEnv&, DibTransfer&);
template uint32_t HwSetDIBitsRle<32>(BlitEnv&, DibTransfer&);

}  // namespace kz::gen1
