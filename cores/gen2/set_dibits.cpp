/*
 * Draws a device-independent bitmap by turning its lines into ring commands, or for some depths by
 * writing video memory from the processor. HwSetDIBitsToDevice reads the frame, header and target,
 * sends run-length bitmaps to SetDIBitsRle, and otherwise picks a path, prepares the colours and
 * locates the lines. The checks that can refuse a call come before the Ring is made, so a refused
 * call queues nothing. After that, Transfer::begin sets the surface and clip, Commands carries the
 * pixels, and Transfer::finish puts the screen's state back. Build supplies the constants and
 * colour rules of each screen depth.
 */
#include "cores/gen2/set_dibits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cores/common/dib/dib_call.h"
#include "cores/common/dib/dib_header.h"
#include "cores/common/dib/dib_rows.h"
#include "cores/common/dib/rle_lines.h"
#include "cores/common/dib/rle_walk.h"
#include "cores/gen2/core.h"
#include "cores/gen2/hw_info_block.h"

namespace kz::gen2 {

namespace dib = core::dib;

namespace {

constexpr uint8_t kClipSub = 0, kRopSub = 1, kSurfaceSub = 2, kImageSub = 4, kExpandSub = 5;
constexpr uint32_t kImageObject = 0x1300, kImage565Object = 0x1600, kImage555Object = 0x1680,
                   kIndexedObject = 0x1E00, kLineObject = 0x1100, kSurfaceObject = 0x1F00;
constexpr uint16_t kData = 0x400;

// The casts to 16 bits keep a negative x from spilling into the y half: XY(-1, 2) gives
// 0x0002FFFF.
uint32_t XY(int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }

// Keeps the top 5, 6 and 5 bits of the channels without rounding: 0x00FF8040 becomes 31, 32 and 8,
// packed as 0xFC08.
uint32_t Truncate565(uint32_t rgb) { return (rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31); }
// A value not above `by` is returned unchanged rather than clamped, which avoids unsigned wrap. In
// TableRule such a small remainder lies wholly in the bits the mask removes, so it still ends as
// 0.
uint32_t Less(uint32_t c, uint32_t by) { return c > by ? c - by : c; }
// The table rule of the 16-bit build: 0x00RRGGBB with each channel biased and cut to its bits.
uint32_t TableRule(uint32_t e) {
  return (Less(e >> 16 & 0xFF, 4) & 0xF8) << 16 | (Less(e >> 8 & 0xFF, 2) & 0xFC) << 8 | (Less(e & 0xFF, 4) & 0xF8);
}

// The primary template has no definition, so a depth without a specialization fails to compile.
// Mono, Indexed, Short and Rle each turn a colour table entry into the form that one path needs,
// and are not interchangeable.
template <int Bits>
struct Build;

// Rle applies the table rule before truncating while Short truncates alone, so one entry can give
// two colours: 0x00080808 becomes 0x0841 through Short and 0x0020 through Rle.
template <>
struct Build<16> {
  static constexpr dib::Dst kPixels = dib::Dst::P565;
  static constexpr uint32_t kTableEntryBytes = 4;
  static constexpr bool kIndexed = true;
  static constexpr int32_t kShortLine = 32, kRoundBelow = 32;
  static constexpr uint32_t kImage565 = kImageObject;
  static uint32_t Mono(uint32_t e) { return Truncate565(e) | 0xFFFF0000; }
  static uint32_t Indexed(uint32_t e) { return TableRule(e); }
  static uint32_t Short(uint32_t e) { return Truncate565(e); }
  static uint32_t Rle(uint32_t e) { return Truncate565(TableRule(e)); }
};

template <>
struct Build<32> {
  static constexpr dib::Dst kPixels = dib::Dst::X888;
  static constexpr uint32_t kTableEntryBytes = 4;
  static constexpr bool kIndexed = true;
  static constexpr int32_t kShortLine = 32, kRoundBelow = 32;
  static constexpr uint32_t kImage565 = kImage565Object;
  static uint32_t Mono(uint32_t e) { return e | 0xFF000000; }
  static uint32_t Indexed(uint32_t e) { return e; }
  static uint32_t Short(uint32_t e) { return e; }
  static uint32_t Rle(uint32_t e) { return e; }
};

// Table entries are two bytes wide here and name palette indices, so each rule just keeps the low
// byte. As kIndexed is false, Indexed serves the converter's table for 4 bpp instead of a table
// read by the chip.
template <>
struct Build<8> {
  static constexpr dib::Dst kPixels = dib::Dst::I8;
  static constexpr uint32_t kTableEntryBytes = 2;
  static constexpr bool kIndexed = false;
  static constexpr int32_t kShortLine = 64, kRoundBelow = 67;
  static constexpr uint32_t kImage565 = kImageObject;
  static uint32_t Mono(uint32_t e) { return 0xFF00 | (e & 0xFF); }
  static uint32_t Indexed(uint32_t e) { return e & 0xFF; }
  static uint32_t Short(uint32_t e) { return e & 0xFF; }
  static uint32_t Rle(uint32_t e) { return e & 0xFF; }
};

// Expects v not negative and `to` positive: RoundUp(5, 4) is 8, RoundUp(8, 4) stays 8.
int32_t RoundUp(int32_t v, int32_t to) { return (v + to - 1) / to * to; }

// The ring as the transfer writes it: every command after its own wait, published at once.
class Commands {
 public:
  explicit Commands(Ring& ring) : ring_(ring) {}
  void operator()(uint8_t subch, uint16_t method, const uint32_t* d, uint32_t n) {
    // The extra dword is the method header. The wait takes n + 1 off the free count, which is
    // exact while n fits one header; a longer burst would be split by append() and write more
    // headers than were reserved.
    ring_.wait_for_room(n + 1);
    ring_.burst(subch, method, d, n);
  }
  void operator()(uint8_t subch, uint16_t method, uint32_t v) { (*this)(subch, method, &v, 1); }
  void bind(uint8_t subch, uint32_t handle) { (*this)(subch, 0, handle); }
  // Data dwords to `method`: four to a command while four remain (`quads`), then one each.
  void data(uint8_t subch, uint16_t method, const uint32_t* d, size_t n, bool quads = true) {
    size_t i = 0;
    // Ten dwords go out as 4, 4, 1, 1, which takes 14 dwords of ring with the headers. Since i
    // never passes n, the unsigned n - i cannot wrap.
    for (; quads && n - i >= 4; i += 4) (*this)(subch, method, d + i, 4);
    for (; i < n; ++i) (*this)(subch, method, d[i]);
  }

 private:
  Ring& ring_;
};

// `n` bytes as whole dwords filled up with 0.
const uint32_t* Pack(std::vector<uint32_t>& buf, const uint8_t* bytes, size_t n, size_t& dwords) {
  // Five bytes become two dwords, the last three bytes 0. The pointer returned is into `buf` and
  // holds until the next Pack on the same buffer.
  dwords = (n + 3) / 4;
  buf.assign(dwords, 0);
  std::memcpy(buf.data(), bytes, n);
  return buf.data();
}

// What the transfer holds between its checks and its commands.
struct Transfer {
  dib::DibFrame frame;
  dib::DibHeader header;
  dib::DibTarget target;

  // At 1 bpp the clip is sent to the expansion object instead, so the clip subchannel is left
  // alone. begin() and finish() both ask here, so what one loads the other resets.
  bool clip_loaded(uint32_t bpp) const { return target.clip_given && bpp > 1; }
  // The engine state of a transfer: the surface of a device bitmap and the clip.
  void begin(Commands& c, uint32_t bpp) const {
    const dib::DibDest& d = target.dest;
    if (d.tagged) {
      const uint32_t s[3] = {d.pitch | d.pitch << 16, 0, d.offset};
      c(kSurfaceSub, 0x304, s, 3);
    }
    if (clip_loaded(bpp)) {
      const dib::ClipRect& k = target.clip;
      // This clip is a point and a size, not two corners: left 10, top 20, right 110, bottom 70 is
      // sent as (10, 20) and (100, 50).
      const uint32_t s[2] = {XY(k.left, k.top), XY(k.right - k.left, k.bottom - k.top)};
      c(kClipSub, 0x300, s, 2);
    }
  }
  // Every exit after the first command: the screen's surface and the default clip back.
  void finish(Ring& ring, Commands& c, uint32_t bpp, uint32_t screen_pitch, uint32_t vram_lines) const {
    ring.wait_for_room(10);
    if (target.dest.tagged) {
      const uint32_t s[3] = {screen_pitch | screen_pitch << 16, 0, 0};
      c(kSurfaceSub, 0x304, s, 3);
    }
    if (clip_loaded(bpp)) {
      // Origin 0, 0 and a size of 2048 by vram_lines, the same rectangle HwSetDIBitsToDevice
      // passes as its fallback clip.
      const uint32_t s[2] = {0, vram_lines << 16 | 0x800};
      c(kClipSub, 0x300, s, 2);
    }
  }
};

// Shares the surface subchannel between two objects, so the order is fixed: begin() sends the
// surface while the surface object is bound, the line object then replaces it for the runs, and
// the surface object must be bound again before finish() sends the screen's surface on that
// subchannel.
template <int Bits>
uint32_t SetDIBitsRle(Core<Bits>& core, sim::Regs& r, const Transfer& t) {
  using B = Build<Bits>;
  sim::Machine& m = core.glue().machine();
  const core::RecordView hw = core.hw_info();
  const dib::DibHeader& h = t.header;
  const int32_t x = t.frame.dest_x;
  const int32_t w = dib::ClipWidth(x, h.width, t.target.clip);
  if (w <= 0) return 0;
  const std::optional<dib::RleBand> band =
      dib::ClipRleBand(t.frame.start_scan, t.frame.num_scans, h.height, t.frame.dest_y, t.target.clip);
  if (!band) return 0;
  const bool rle8 = h.compression == dib::kBiRle8;
  const uint32_t count = rle8 ? 256 : 16;
  const std::array<uint32_t, 256> entries = dib::ReadColourTable(m, h, count, B::kTableEntryBytes);
  std::array<uint32_t, 256> colour{};
  // With 4-bit runs the entries from 16 on stay 0.
  for (uint32_t i = 0; i < count; ++i) colour[i] = B::Rle(entries[i]);
  const std::span<const uint8_t> stream = dib::LocateStream(core.glue(), r, t.frame.bits, h.size_image);

  Ring ring = core.ring();
  Commands c(ring);
  t.begin(c, h.bit_count);
  c(kRopSub, 0x300, 0xCC);
  c.bind(kSurfaceSub, kLineObject);
  core::rle::LineSink sink(ring, kSurfaceSub, colour, x, band->y, rle8);
  // A run-length stream has no fixed line offsets, so the line limit includes the skipped lines:
  // 10 lines after 3 skipped are passed as {w, 13, 3}.
  core::rle::Walk(rle8 ? core::rle::Format::Rle8 : core::rle::Format::Rle4, stream,
                  {w, band->lines + band->skip, band->skip}, sink);
  c.bind(kSurfaceSub, kSurfaceObject);
  t.finish(ring, c, h.bit_count, hw.u32(hwinfo::kPitch), hw.u16(hwinfo::kVramLines));
  return uint32_t(band->lines);
}

}  // namespace

template <int Bits>
uint32_t HwSetDIBitsToDevice(Core<Bits>& core, sim::Regs& r) {
  using B = Build<Bits>;
  sim::Machine& m = core.glue().machine();
  const core::RecordView hw = core.hw_info();
  Transfer t;
  {
    const std::optional<dib::DibFrame> frame = dib::ReadDibFrame(m, r);
    if (!frame) return 0;
    t.frame = *frame;
  }
  dib::DibHeader& h = t.header;
  if (const dib::Early e = dib::ReadDibHeader(m, t.frame.bitmap_info, h)) return *e;
  const int32_t vram_lines = hw.u16(hwinfo::kVramLines);
  const dib::ClipRect fallback{0, 0, 2048, vram_lines};
  // Held as a lambda because both header checks must come before it; the order decides which
  // result is returned when several checks would fail.
  auto target = [&]() {
    return dib::ReadDibTarget(m, t.frame, hw.u32(hwinfo::kVramTag), hw.u16(hwinfo::kVisibleWidth),
                              hw.u16(hwinfo::kVisibleHeight), fallback, t.target);
  };
  if (h.compression == dib::kBiRle8 || h.compression == dib::kBiRle4) {
    if (const dib::Early e = dib::CheckRleHeader(h)) return *e;
    if (const dib::Early e = target()) return *e;
    return SetDIBitsRle(core, r, t);
  }
  if (const dib::Early e = dib::CheckUncompressedHeader(h)) return *e;
  const uint32_t bpp = h.bit_count;
  [[maybe_unused]] const uint8_t* colour_info = nullptr;
  if constexpr (Bits == 8) {
    if (bpp == 16) {
      colour_info = dib::ColourInfoTable(m, t.frame.color_info);
      // A 5-5-5 bitmap goes on without the host's table; a 5-6-5 one is refused.
      if (h.rgb565 && !colour_info) return 0xFFFFFFFE;
    }
  }
  if (const dib::Early e = target()) return *e;
  const std::optional<dib::DibSpan> span = dib::ClipSpan(t.frame, h, t.target.clip, B::kRoundBelow);
  if (!span) return 0;
  const int32_t L = span->band.lines, Y = span->band.y, w = span->w, wc = span->wc, xc = span->xc;

  // The path.
  const bool short8 = bpp == 8 && L == 1 && RoundUp(wc, 4) <= B::kShortLine;
  const bool indexed = B::kIndexed && (bpp == 4 || (bpp == 8 && !short8));
  // Never true together with `indexed`: the 8-bit build has no indexed path, and the 32-bit case
  // needs a depth that `indexed` does not accept.
  const bool direct = (Bits == 8 && bpp == 8 && !short8) || (Bits == 32 && bpp == 32);
  const bool raw16 = Bits != 8 && bpp == 16;  // 16-bit pixels go unchanged

  // The colours and the converter.
  dib::RowFormat format;
  format.src = dib::SrcOf(bpp, h.rgb565);
  format.dst = B::kPixels;
  uint32_t mono[2] = {};
  std::array<uint32_t, 256> index_table{};
  const uint32_t entries = bpp == 1 ? 2 : bpp == 4 ? 16 : 256;
  if (bpp <= 8) {
    const std::array<uint32_t, 256> e = dib::ReadColourTable(m, h, entries, B::kTableEntryBytes);
    for (uint32_t i = 0; i < entries; ++i) {
      // Each depth fills one destination: the two expansion colours, the table the chip will read,
      // or the converter's own lookup table.
      if (bpp == 1) mono[i] = B::Mono(e[i]);
      else if (indexed) index_table[i] = B::Indexed(e[i]);
      else format.table[i] = bpp == 4 ? B::Indexed(e[i]) : B::Short(e[i]);
    }
  }
  if constexpr (Bits == 8) {
    format.index_table = colour_info;
    // The context travels as a plain pointer, and the cast back is valid because this branch is
    // compiled for Core<8> alone. `core` must outlive the converter.
    format.match = [](void* c, uint32_t rgb) { return static_cast<Core<8>*>(c)->RgbToPaletteIndex(rgb); };
    format.match_ctx = &core;
  }
  const dib::RowConverter convert(format);
  const uint32_t px_bytes = raw16 ? 2 : dib::DstBytes(format.dst);

  // Where the lines are read, and for the direct path written.
  uint32_t line_bytes = 0;  // of the DIB line, from its first pixel
  // Lines of 1 and 4 bpp are counted in whole dwords from the first pixel: 33 pixels at 1 bpp take
  // 8 bytes, and so do 9 pixels at 4 bpp. Deeper lines end at the last visible pixel: skip 3 and
  // 10 visible pixels at 24 bpp give 39 bytes.
  if (bpp == 1) line_bytes = uint32_t((w + 31) >> 5) * 4;
  else if (bpp == 4) line_bytes = uint32_t((w + 7) >> 3) * 4;
  else line_bytes = uint32_t(span->skip + std::max(wc, 0)) * (bpp / 8);
  const uint32_t located = std::min(line_bytes, h.stride());
  std::optional<dib::DibLines> lines;
  if (wc > 0) {
    // The step may run backwards through the bitmap, so the first and last line are put in order
    // before the range is located.
    const int32_t j0 = span->band.first, j1 = span->band.first + (L - 1) * span->band.step;
    lines = dib::LocateLines(core.glue(), r, t.frame.bits, h.stride(), std::min(j0, j1), std::max(j0, j1), located);
    if (!lines) return 0;
  }
  auto row = [&](int32_t i) {
    return m.mem.span(lines->line(span->band.first + i * span->band.step), located).data();
  };
  const uint32_t screen_pitch = hw.u32(hwinfo::kPitch);
  std::optional<uint32_t> vram_first;
  uint32_t vram_pitch = 0;
  if (direct && wc > 0) {
    vram_pitch = t.target.dest.tagged ? t.target.dest.pitch : screen_pitch;
    // Summed in 64 bits so that base plus offset cannot wrap before DirectFirst checks it.
    const uint64_t base = uint64_t(hw.u32(hwinfo::kVramBase)) + (t.target.dest.tagged ? t.target.dest.offset : 0);
    vram_first = dib::DirectFirst(m, base, vram_pitch, *span, px_bytes);
    if (!vram_first) return 0;
  }
  const uint32_t index_buffer = hw.u32(hwinfo::kIndexBuffer) + hwinfo::kIndexTableOffset;
  // Covers 64 bytes for 16 entries or 1024 for 256, and is tested while the call can still be
  // refused without having queued anything.
  if (indexed && !m.mem.is_ram(index_buffer, 4 * entries)) return 0;

  // The chip.
  Ring ring = core.ring();
  Commands c(ring);
  t.begin(c, bpp);
  if (bpp > 4) c(kRopSub, 0x300, 0xCC);
  std::vector<uint32_t> buf;
  std::vector<uint8_t> px(size_t(RoundUp(std::max(w, 1), 8)) * 4 + 8, 0);

  if (bpp == 1) {
    const int32_t dwords = (w + 31) >> 5;
    const dib::ClipRect& k = t.target.clip;
    const uint32_t clip[2] = {XY(k.left, k.top), XY(k.right, k.bottom)};
    c(kExpandSub, 0xBE4, clip, 2);
    // The source width is the padded one and the drawn width the real one: 33 pixels are sent as
    // 64 and drawn as 33. Lines go from their first bit, and the clip just sent trims them, so no
    // bits need shifting.
    const uint32_t set[5] = {mono[0], mono[1], XY(dwords * 32, L), XY(w, L), XY(span->x, Y)};
    c(kExpandSub, 0xBEC, set, 5);
    for (int32_t i = 0; i < L; ++i) {
      size_t n = 0;
      const uint32_t* d = Pack(buf, row(i), line_bytes, n);
      c.data(kExpandSub, 0xC00, d, n);
    }
  } else if (indexed && wc > 0) {
    // The chip may still be reading the table of an earlier image.
    ring.drain();
    for (uint32_t i = 0; i < entries; ++i) m.mem.write32(index_buffer + 4 * i, index_table[i]);
    if (bpp == 4) c(kRopSub, 0x300, 0xCC);
    c.bind(kImageSub, kIndexedObject);
    // At 4 bpp the line is sent from its first pixel, in groups of 8; at 8 bpp it starts at the
    // first visible pixel, in groups of 4. Both make whole dwords: 13 pixels become 16, which is 8
    // or 16 bytes.
    const int32_t sent = bpp == 4 ? RoundUp(w, 8) : RoundUp(wc, 4);
    const int32_t x0 = bpp == 4 ? span->x : xc, drawn = bpp == 4 ? w : wc;
    const uint32_t set[5] = {bpp == 4 ? 1u : 0u, hwinfo::kIndexTableOffset, XY(x0, Y), XY(drawn, L), XY(sent, L)};
    c(kImageSub, 0x3EC, set, 5);
    const uint32_t bytes = uint32_t(sent) * bpp / 8, from = bpp == 4 ? 0 : uint32_t(span->skip);
    for (int32_t i = 0; i < L; ++i) {
      // The DIB's bytes from the first drawn; what lies past its line is sent as 0.
      std::fill(px.begin(), px.end(), 0);
      // With skip 2 and 13 visible pixels at 8 bpp, `bytes` is 16 but 15 were located, so 13 are
      // copied and 3 stay 0.
      std::memcpy(px.data(), row(i) + from, std::min(bytes, located - from));
      size_t n = 0;
      const uint32_t* d = Pack(buf, px.data(), bytes, n);
      c.data(kImageSub, kData, d, n, false);
    }
    // The image subchannel is left with this object bound; the path for processor images relies on
    // that and skips the bind when it needs the same object.
    c.bind(kImageSub, kImageObject);
  } else if (wc > 0 && direct) {
    // The processor writes video memory itself, once the chip has done everything before.
    ring.drain();
    for (int32_t i = 0; i < L; ++i) {
      convert(row(i), uint32_t(span->skip), uint32_t(wc), px.data());
      m.mem.write_block(*vram_first + uint32_t(i) * vram_pitch, px.data(), size_t(wc) * px_bytes);
    }
  } else if (wc > 0) {
    const uint32_t object = !raw16 ? kImageObject : h.rgb565 ? B::kImage565 : kImage555Object;
    if (bpp == 4) c(kRopSub, 0x300, 0xCC);
    if (object != kImageObject) c.bind(kImageSub, object);
    // Normally rounds to whole dwords: 2 pixels at two bytes, 4 at one byte, 1 at four bytes. The
    // short 8 bpp line rounds to 4 pixels in all builds, so 5 pixels at 5-6-5 are sent as 8, not
    // 6.
    const int32_t sent = short8 ? RoundUp(wc, 4) : RoundUp(wc, int32_t(4 / px_bytes));
    if constexpr (Bits == 8) {
      const uint32_t at[2] = {XY(xc, Y), XY(wc, L)};
      c(kImageSub, 0x304, at, 2);
      c(kImageSub, 0x30C, XY(sent, L));
    } else {
      // Three data dwords from 0x304 reach 0x304, 0x308 and 0x30C, the methods the 8-bit build
      // fills with two commands.
      const uint32_t at[3] = {XY(xc, Y), XY(wc, L), XY(sent, L)};
      c(kImageSub, 0x304, at, 3);
    }
    for (int32_t i = 0; i < L; ++i) {
      const uint8_t* src = row(i);
      if (raw16) std::memcpy(px.data(), src + 2 * span->skip, size_t(wc) * 2);
      else convert(src, bpp == 4 ? 0 : uint32_t(span->skip), uint32_t(wc), px.data());
      size_t n = 0;
      const uint32_t* d = Pack(buf, px.data(), size_t(sent) * px_bytes, n);
      c.data(kImageSub, kData, d, n);
    }
    if (object != kImageObject) c.bind(kImageSub, kImageObject);
  }
  t.finish(ring, c, bpp, screen_pitch, uint32_t(vram_lines));
  // The line count is returned even when no pixel column was visible and no pixels were sent.
  return uint32_t(L);
}

// The header declares the template without its body, so callers link against these three
// instantiations.
template uint32_t HwSetDIBitsToDevice(Core<8>&, sim::Regs&);
template uint32_t HwSetDIBitsToDevice(Core<16>&, sim::Regs&);
template uint32_t HwSetDIBitsToDevice(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
