/*
 * Turns a bitmap header in host memory into a surface whose lines can be addressed. ReadHeaderInfo
 * takes the common fields; ReadMemSurface then settles selector, offset and pitch, and hands out a
 * surface only when the bytes its lines cover are mapped RAM. The line and row helpers rest on
 * that result and split huge bitmaps by their lines per 64 KB segment.
 */
#include "cores/common/mem_surface.h"

#include "cores/common/host_access.h"
#include "cores/common/records/gdi_headers.h"

namespace kz::core {

namespace de = dibengine;
namespace bm = gdi_bitmap;

// Needs y >= lines_per_segment, or y - L wraps. The offset is replaced, not added to, because
// segments after the first start their lines at offset 0. With L = 100, y = 250 leaves r = 150, so
// q = 1, the offset is 0x20000 and the line is number 50 there.
uint32_t HugeScanLocate(sim::FarPtr32& bits, uint32_t y, uint32_t lines_per_segment) {
  const uint32_t L = lines_per_segment;
  uint32_t r = y - L;
  uint32_t offset = 0x10000;
  if (r >= L) {
    const uint32_t q = r / L;
    offset += q << 16;
    r -= q * L;
  }
  bits.off = offset;
  return r;
}

uint32_t MemSurface::line(int32_t y) const {
  if (pitch <= 0) return base + bits + uint32_t(height - 1 - y) * uint32_t(-pitch);
  if (uint32_t(y) < lines_per_segment) return base + bits + uint32_t(y) * uint32_t(pitch);
  sim::FarPtr32 p{bits, selector};
  const uint32_t within = HugeScanLocate(p, uint32_t(y), lines_per_segment);
  return base + p.off + within * uint32_t(pitch);
}

// Cuts a run of lines at the segment's end: with 100 lines per segment, 20 lines from y = 190
// become 10.
int32_t MemSurface::lines_before_segment_end(int32_t y, int32_t lines) const {
  if (pitch <= 0 || !huge()) return lines;
  const uint32_t within = uint32_t(y) % lines_per_segment;
  if (within + uint32_t(lines) > lines_per_segment) return int32_t(lines_per_segment - within);
  return lines;
}

// A row outside the surface keeps the old pointer, as it has no address. left_ counts the rows up
// to the segment border, this one included: at row 190 with 100 per segment, 10 for rising y and
// 91 for falling.
void SurfaceRows::place() {
  if (y_ < 0 || y_ >= s_->height) return;
  p_ = s_->row(y_) + x_;
  step_ = ptrdiff_t(dir_) * s_->pitch;
  left_ = 0xFFFFFFFF;
  if (s_->pitch > 0 && s_->huge()) {
    const uint32_t within = uint32_t(y_) % s_->lines_per_segment;
    left_ = dir_ > 0 ? s_->lines_per_segment - within : within + 1;
  }
}

std::optional<HeaderInfo> ReadHeaderInfo(sim::Machine& m, sim::FarPtr16 header) {
  // A DIB-engine header is the longer: one that reaches only a BITMAP's length must be a BITMAP.
  std::optional<RecordBytes> h = ReachRecord(m, header, de::kSize, sim::Access::Read);
  if (!h) h = ReachRecord(m, header, bm::kSize, sim::Access::Read);
  if (!h) return std::nullopt;
  HeaderInfo info;
  info.header = *h;
  info.type = h->u16(bm::kType);
  info.bits_per_pixel = h->u8(bm::kBitsPixel);
  info.width = h->s16(bm::kWidth);
  info.height = h->s16(bm::kHeight);
  if (info.dib_engine()) {
    if (h->size() < de::kSize) return std::nullopt;
    info.reserved1 = h->u32(de::kReserved1);
  }
  return info;
}

std::optional<MemSurface> ReadMemSurface(sim::Machine& m, sim::FarPtr16 header, bool writable,
                                         uint32_t vram_tag) {
  const std::optional<HeaderInfo> info = ReadHeaderInfo(m, header);
  if (!info) return std::nullopt;
  return ReadMemSurface(m, *info, writable, vram_tag);
}

std::optional<MemSurface> ReadMemSurface(sim::Machine& m, const HeaderInfo& info, bool writable,
                                         uint32_t vram_tag) {
  if (info.width < 0 || info.height < 0) return std::nullopt;
  const uint32_t bpp = info.bits_per_pixel;
  if (bpp != 1 && bpp != 8 && bpp != 16 && bpp != 32) return std::nullopt;
  const RecordBytes& h = info.header;

  MemSurface s;
  s.width = info.width;
  s.height = info.height;
  s.bits_per_pixel = uint8_t(bpp);
  s.dib_engine = info.dib_engine();
  const uint64_t row = s.row_bytes();
  uint64_t first = 0, extent = 0;  // the bytes of the bits that the lines cover, from `first`

  if (!s.dib_engine) {
    const uint32_t width_bytes = h.u16(bm::kWidthBytes);
    const sim::FarPtr16 bits = h.far16(bm::kBits);
    const uint32_t scan_segment = h.u16(bm::kScanSegment);
    s.selector = bits.sel;
    s.bits = bits.off;
    s.pitch = int32_t(width_bytes);
    s.lines_per_segment = scan_segment ? scan_segment : uint32_t(s.height);
    s.fill_bytes = h.u16(bm::kFillBytes);
    if (width_bytes < row) return std::nullopt;
    first = s.bits;
    if (s.huge()) {
      // Each segment holds L lines and F fill bytes and ends at the next 64 KB boundary.
      const uint64_t L = s.lines_per_segment;
      if (s.bits + L * width_bytes + s.fill_bytes != 0x10000) return std::nullopt;
      const uint64_t segments = (uint64_t(s.height) + L - 1) / L;
      const uint64_t last_lines = uint64_t(s.height) - (segments - 1) * L;
      // Segments before the last count as full 64 KB. With 100 lines of 640 bytes and 1536 fill
      // bytes per segment, height 250 and offset 0, there are 3 segments, 50 last lines and an
      // extent of 131072 + 32000 = 163072.
      extent = ((segments - 1) << 16) + last_lines * width_bytes - first;
    } else {
      extent = uint64_t(s.height) * width_bytes;
    }
  } else {
    const int32_t delta = h.s32(de::kDeltaScan);
    const int shift = bpp == 1 ? 0 : (bpp == 8 ? 0 : (bpp == 16 ? 1 : 2));
    // Rounds the pitch down to whole pixels: 1603 at 16 bits per pixel becomes 1602.
    s.pitch = (delta >> shift) * (1 << shift);
    // A pitch whose magnitude a 32-bit pitch cannot hold is no pitch of a bitmap.
    if (s.pitch == INT32_MIN) return std::nullopt;
    s.lines_per_segment = 0x10000;
    if (uint64_t(s.pitch < 0 ? -int64_t(s.pitch) : s.pitch) < row) return std::nullopt;
    const uint16_t reserved_sel = h.u16(de::kReserved1 + 2);
    if (info.reserved1 != vram_tag && reserved_sel != 0) {
      s.selector = reserved_sel;
      s.bits = h.u16(de::kReserved1);
    } else {
      s.selector = h.u16(de::kBitsSelector);
      s.bits = h.u32(de::kBitsOffset);
    }
    first = s.bits;
    const uint64_t pitch_abs = uint64_t(s.pitch < 0 ? -int64_t(s.pitch) : s.pitch);
    // The last line counts only its row bytes, so padding after it need not be mapped.
    extent = s.height ? (uint64_t(s.height) - 1) * pitch_abs + row : 0;
  }

  if (extent > 0xFFFFFFFFull || first > 0xFFFFFFFFull) return std::nullopt;
  const sim::Descriptor* d = m.desc.lookup(s.selector);
  if (!d || !d->present || !sim::RightsAllow(*d, sim::Access::Read) ||
      (writable && !sim::RightsAllow(*d, sim::Access::Write)))
    return std::nullopt;
  // A bitmap without lines skips the checks below, but its selector has already had to pass.
  s.base = d->base;
  // The bits must lie in host memory, not merely within the selector's limit.
  if (extent) {
    if (!sim::WithinLimit(*d, uint32_t(first), uint32_t(extent))) return std::nullopt;
    s.host = m.mem.ram_bytes(d->base + uint32_t(first), uint32_t(extent));
    if (!s.host) return std::nullopt;
  }
  return s;
}

}  // namespace kz::core
