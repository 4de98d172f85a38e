#include "cores/gen2/hw_bitblt.h"

#include <algorithm>
#include <optional>

#include "cores/common/blit_frame.h"
#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/mem_surface.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen2/core.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/pixel_constants.h"

namespace kz::gen2 {

namespace bm = core::gdi_bitmap;
namespace de = core::dibengine;

namespace {

constexpr uint32_t kMemoryCopyObject = 0x1020;
constexpr uint8_t kCopySub = 7;
constexpr uint16_t kCopyMethods = 0x30C;  // 0x30C to 0x328: offsets, pitches, line bytes, lines, format, start
constexpr uint32_t kHalf = hwinfo::kHalf1;
constexpr int kCopyRecord = 1;
constexpr uint32_t kScratchBytes = 0x10000;  // the host scratch buffer

// Where the source's pixels lie in video memory.
struct Source {
  uint32_t offset = 0;
  uint32_t pitch = 0;
};

// One band of the temporary image: w x lines pixels of the source from (sx, sy), packed into the
// scratch buffer at `bits` (linear), rows of (w + 7) / 8 bytes.
template <int Bits>
class ReadBackToMono {
 public:
  static constexpr uint32_t B = Bits / 8;

  ReadBackToMono(Core<Bits>& core, const Source& src, uint32_t background, uint32_t bits)
      : core_(core), m_(core.glue().machine()), src_(src), bg_(background), bits_(bits),
        staging_(core.hw_info().u32(hwinfo::kStaging)) {}

  void run(int32_t sx, int32_t sy, int32_t w, int32_t lines) {
    const uint32_t line = uint32_t(w) * B, row = (uint32_t(w) + 7) / 8;
    Ring ring = core_.ring();
    ring.wait_for_room(20);
    ring.bind7(kMemoryCopyObject);
    // A copy of `count` lines from source line y into a half; the 32-bit build's copies are one
    // line each, with no destination pitch.
    auto request = [&](uint32_t half, int32_t y, uint32_t count) {
      const uint32_t d[8] = {src_.offset + uint32_t(y) * src_.pitch + uint32_t(sx) * B,
                             half * kHalf, src_.pitch, Bits == 32 ? 0 : line, line, count, 0x101, 0};
      ring.wait_idle(kCopyRecord);
      ring.mark_pending(kCopyRecord);
      ring.append(kCopySub, kCopyMethods, d, 8);
      ring.put();
    };
    const uint32_t most = kHalf / line;  // at least 1: the caller refuses longer lines
    const uint32_t c = Bits == 32 ? 1 : std::min((uint32_t(lines) + 1) / 2, most);
    uint32_t half = 0, count = c;
    int32_t y = sy, done = 0;
    request(half, y, count);
    for (;;) {
      const int32_t after = lines - done - int32_t(count);
      const uint32_t next = after > 0 ? std::min(c, uint32_t(after)) : 0;
      if (next) {
        ring.wait_for_room(10);
        request(half ^ 1, y + int32_t(count), next);  // waits for the copy just landed first
      } else {
        ring.wait_idle(kCopyRecord);
      }
      for (uint32_t i = 0; i < count; ++i)
        pack(m_.mem.span(staging_ + half * kHalf + i * line, line).data(), w,
             m_.mem.span(bits_ + uint32_t(done + int32_t(i)) * row, row).data());
      done += int32_t(count);
      if (!next) break;
      y += int32_t(count);
      count = next;
      half ^= 1;
    }
  }

 private:
  // One line: a bit per pixel, most significant first, 1 where the pixel is the background; the
  // low bits of a partial last byte are 0.
  void pack(const uint8_t* px, int32_t n, uint8_t* out) const {
    uint32_t acc = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i, px += B) {
      uint32_t v = px[0];
      if constexpr (B >= 2) v |= uint32_t(px[1]) << 8;
      if constexpr (B == 4) v |= uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
      acc = acc << 1 | ((v & PixelMask(Bits)) == bg_);
      if (++k == 8) {
        *out++ = uint8_t(acc);
        acc = 0;
        k = 0;
      }
    }
    if (k) *out = uint8_t(acc << (8 - k));
  }

  Core<Bits>& core_;
  sim::Machine& m_;
  Source src_;
  uint32_t bg_, bits_, staging_;
};

// Bits x .. x + w - 1 of a destination line (at d, from its byte x / 8) replaced by the w bits of
// an image row, most significant first; the other bits of the bytes touched keep their values.
void MergeRow(uint8_t* d, const uint8_t* img, int32_t x, int32_t w) {
  constexpr uint8_t kFirst[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  constexpr uint8_t kLast[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  const unsigned s = unsigned(x) & 7;
  const int32_t bytes = ((x + w - 1) >> 3) - (x >> 3) + 1, row = (w + 7) / 8;
  for (int32_t k = 0; k < bytes; ++k) {
    uint8_t mask = 0xFF;
    if (k == 0) mask &= kFirst[s];
    if (k == bytes - 1) mask &= kLast[unsigned(x + w - 1) & 7];
    uint8_t v = k < row ? uint8_t(img[k] >> s) : 0;
    if (s && k > 0) v = uint8_t(v | img[k - 1] << (8 - s));
    d[k] = uint8_t((d[k] & ~mask) | (v & mask));
  }
}

// The temporary image's BITMAP header for w x lines at the start of HostScratchArea.
bool WriteTempHeader(core::CoreGlue& glue, int32_t w, int32_t lines) {
  sim::Machine& m = glue.machine();
  const std::optional<uint32_t> h =
      core::Reach(m, sim::FarPtr16::from_dword(glue.scratch().area), bm::kSize, sim::Access::Write);
  if (!h) return false;
  const core::RecordView t(m.mem, *h);
  t.set_u16(bm::kType, 0);
  t.set_u16(bm::kWidth, uint16_t(w));
  t.set_u16(bm::kHeight, uint16_t(lines));
  t.set_u16(bm::kWidthBytes, uint16_t((w + 7) / 8));
  t.set_u8(bm::kPlanes, 1);
  t.set_u8(bm::kBitsPixel, 1);
  t.set_u32(bm::kBits, glue.scratch().buffer);
  t.set_u16(bm::kScanSegment, 0);
  const core::RecordView s = glue.shared();
  s.set_u8(core::hsb::kScratchUseMark, uint8_t(s.u8(core::hsb::kScratchUseMark) | 1));
  return true;
}

}  // namespace

template <int Bits>
uint32_t HwBitBlt(Core<Bits>& core, sim::Regs& r) {
  constexpr uint32_t B = Bits / 8;
  sim::Machine& m = core.glue().machine();
  const core::RecordView hw = core.hw_info();
  const uint32_t tag = hw.u32(hwinfo::kVramTag);
  const std::optional<core::BitBltCall> call = core::ReadBitBltFrame(m, r);
  if (!call) return 0;
  const std::optional<core::DrawMode> mode = core::ReadDrawMode(m, call->draw_mode);
  if (!mode || call->dest.is_null()) return 0;
  const std::optional<core::MemSurface> dest = core::ReadMemSurface(m, call->dest, true, tag);
  if (!dest || dest->bits_per_pixel != 1) return 0;

  core::BltRect rc = call->rect;
  if (!core::ClipToDestination(rc, dest->width, dest->height, true)) return 1;
  if (call->src.is_null()) return 0;
  const std::optional<uint32_t> sh = core::Reach(m, call->src, de::kSize, sim::Access::Read);
  if (!sh) return 0;
  const core::RecordView src_header(m.mem, *sh);
  if (src_header.u16(de::kType) != de::kTypeValue || src_header.u8(de::kBitsPixel) != Bits) return 0;
  if (!core::ClipToSource(rc, src_header.s16(de::kWidth), src_header.s16(de::kHeight))) return 1;

  // The source: a tagged device bitmap at its offset and pitch, anything else the screen. Its
  // rectangle must lie in video memory, each line in one half.
  Source src{0, hw.u32(hwinfo::kPitch)};
  if (src_header.u32(de::kReserved1) == tag)
    src = {src_header.u32(de::kDriverReserved), src_header.u32(de::kDeltaScan)};
  const uint64_t vram = uint64_t(hw.u32(hwinfo::kPitch)) * hw.u16(hwinfo::kVramLines);
  const uint32_t line = uint32_t(rc.w) * B;
  if (int32_t(src.pitch) <= 0 || line > kHalf ||
      src.offset + uint64_t(rc.sy + rc.h - 1) * src.pitch + uint64_t(rc.sx) * B + line > vram)
    return 0;

  // The image in bands that the scratch buffer holds.
  const uint32_t row = (uint32_t(rc.w) + 7) / 8;
  const int32_t band = int32_t(std::min<uint32_t>(uint32_t(rc.h), kScratchBytes / row));
  const std::optional<uint32_t> bits = core::Reach(m, sim::FarPtr16::from_dword(core.glue().scratch().buffer),
                                                   uint32_t(band) * row, sim::Access::Write);
  if (!bits) return 0;
  ReadBackToMono<Bits> reader(core, src, mode->bk_color & PixelMask(Bits), *bits);
  for (int32_t done = 0; done < rc.h; done += band) {
    const int32_t lines = std::min(band, rc.h - done);
    if (!WriteTempHeader(core.glue(), rc.w, lines)) return 0;
    reader.run(rc.sx, rc.sy + done, rc.w, lines);
    for (int32_t k = 0; k < lines; ++k) {
      const int32_t y = rc.dy + done + k;
      const uint32_t first = uint32_t(rc.dx) / 8, bytes = (uint32_t(rc.dx + rc.w - 1) >> 3) - first + 1;
      MergeRow(m.mem.span(dest->line(y) + first, bytes).data(), m.mem.span(*bits + uint32_t(k) * row, row).data(),
               rc.dx, rc.w);
    }
  }
  return 1;
}

template uint32_t HwBitBlt(Core<8>&, sim::Regs&);
template uint32_t HwBitBlt(Core<16>&, sim::Regs&);
template uint32_t HwBitBlt(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
