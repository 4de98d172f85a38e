// Run-length-encoded DIBs of slot 36: the stream decoded by the processor from its first line
// (the band's lowest), each run drawn as a horizontal line through the line object, which stands
// on subchannel 2 in place of the surface object for the call.
#include <array>

#include "cores/common/dib/rle_lines.h"
#include "cores/common/dib/rle_walk.h"
#include "cores/gen1/dib/dib_build.h"
#include "cores/gen1/dib/dib_transfer.h"

namespace kz::gen1 {

namespace dib = core::dib;

constexpr uint8_t kLineSub = kSurfaceSub;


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
  core::rle::LineSink sink(f, kLineSub, colour, x, band->y, rle8);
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
