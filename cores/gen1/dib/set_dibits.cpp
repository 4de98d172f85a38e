/*
 * Turns one slot 36 call into chip commands or direct writes to video memory. The frame and header
 * are read and checked first, run-length-encoded bitmaps leave for HwSetDIBitsRle, and the rest
 * are clipped to a span that fixes which lines and pixels are read. One RowConverter serves both
 * the FIFO and the direct path, while 1-bit rows go out unconverted. Arguments are settled before
 * the Fifo is opened, so a refused call leaves surface, clip and bound objects alone; past that
 * point the code runs to its end and puts them back.
 */
#include "cores/gen1/dib/set_dibits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cores/common/dib/dib_rows.h"
#include "cores/gen1/dib/dib_transfer.h"
#include "cores/gen1/hwblit/hw_stream.h"

namespace kz::gen1 {

namespace dib = core::dib;

std::optional<uint32_t> PrepareTransfer(BlitEnv& env, DibTransfer& t) {
  dib::DibTarget target;
  if (const dib::Early e = dib::ReadDibTarget(env.m(), t.frame, env.vram_tag(), env.hw().u16(hwinfo::kVisibleWidth),
                                              env.hw().u16(hwinfo::kVisibleHeight), {0, 0, 2048, 0x4000}, target))
    return *e;
  t.dest = target.dest;
  t.clip = target.clip;
  t.clip_given = target.clip_given;
  return std::nullopt;
}

namespace {

// Room for a group of writes taken at once; what the group did not use is given back when it
// closes, so that the count stored back is the room the chip still grants.
class Group {
 public:
  Group(Fifo& f, uint32_t bytes, uint8_t subch) : f_(f), left_(bytes) { f.wait_for_room(bytes, subch); }
  ~Group() { close(); }
  void write(uint8_t subch, uint16_t method, uint32_t v) {
    f_.write(subch, method, v);
    // left_ is unsigned, so a group that wrote more than it reserved would wrap it and give back a
    // huge count.
    left_ -= 4;
  }
  void close() {
    f_.give_back(left_);
    left_ = 0;
  }

 private:
  Fifo& f_;
  uint32_t left_;
};

// A line's data dwords into the image object: bursts of four while more than four remain
// (`strict`) or at least four do, then single dwords, each burst after its own wait.
void SendLine(Fifo& f, const uint32_t* d, size_t n, bool strict) {
  size_t i = 0;
  // With n = 8, strict sends one burst and four single dwords, otherwise two bursts and no
  // singles. i never passes n, so the unsigned n - i cannot wrap.
  while (strict ? n - i > 4 : n - i >= 4) {
    SendBursts(f, kImageSub, d + i, 4, {4});
    i += 4;
  }
  SendBursts(f, kImageSub, d + i, n - i, {1});
}

// `pixels` destination pixels of `bytes` each, as whole dwords filled up with 0.
const uint32_t* Pack(BlitState& st, const uint8_t* px, uint32_t pixels, uint32_t bytes, size_t& n) {
  const size_t used = size_t(pixels) * bytes;
  // Five 2-byte pixels use 10 bytes, so n is 3 and the last two bytes are zeroed.
  n = (used + 3) / 4;
  uint8_t* d = st.row(BlitState::kCopy, 4 * n);
  std::memcpy(d, px, used);
  std::memset(d + used, 0, 4 * n - used);
  return reinterpret_cast<const uint32_t*>(d);
}

int32_t RoundUp(int32_t v, int32_t to) { return (v + to - 1) / to * to; }

}  // namespace

template <int Bits>
uint32_t HwSetDIBitsToDevice(BlitEnv& env, const ColourMatch& match) {
  using B = DibBuild<Bits>;
  sim::Machine& m = env.m();
  DibTransfer t;
  {
    const std::optional<dib::DibFrame> frame = dib::ReadDibFrame(m, env.r);
    if (!frame) return 0;
    t.frame = *frame;
  }
  dib::DibHeader& h = t.header;
  if (const dib::Early e = dib::ReadDibHeader(m, t.frame.bitmap_info, h)) return *e;
  if (h.compression == dib::kBiRle8 || h.compression == dib::kBiRle4) {
    if (const dib::Early e = dib::CheckRleHeader(h)) return *e;
    if (const std::optional<uint32_t> e = PrepareTransfer(env, t)) return *e;
    return HwSetDIBitsRle<Bits>(env, t);
  }
  if (const dib::Early e = dib::CheckUncompressedHeader(h)) return *e;
  const uint32_t bpp = h.bit_count;
  [[maybe_unused]] const uint8_t* colour_info = nullptr;
  if constexpr (Bits == 8) {
    if (bpp == 16) {
      colour_info = dib::ColourInfoTable(m, t.frame.color_info);
      // Tested before the destination, so -2 wins over the 0 for a null one. A 5-5-5 DIB without
      // the table goes on with a null index_table.
      if (h.rgb565 && !colour_info) return 0xFFFFFFFE;
    }
  }
  if (const std::optional<uint32_t> e = PrepareTransfer(env, t)) return *e;

  // Width, band and the left clip.
  const std::optional<dib::DibSpan> span = dib::ClipSpan(t.frame, h, t.clip, 32);
  if (!span) return 0;
  const dib::Band* band = &span->band;
  // wc can be 0 or less although the span is valid: the image paths then read and send no lines,
  // yet L is still answered.
  const int32_t L = band->lines, Y = band->y, x = span->x, w = span->w, skip = span->skip, wc = span->wc,
                xc = span->xc;
  // Where kShortLine is 32, a single line of 29 pixels rounds to 32 and goes through the FIFO; 33
  // rounds to 36 and is written directly.
  const bool short8 = bpp == 8 && L == 1 && RoundUp(wc, 4) <= B::kShortLine;
  const bool direct = bpp == 8 && !short8;

  // The colours and the converter.
  dib::RowFormat format;
  format.src = dib::SrcOf(bpp, h.rgb565);
  format.dst = bpp == 4 ? B::kNibblePixels : B::kPixels;
  format.match = match.fn;
  format.match_ctx = match.ctx;
  format.b24_next_byte = Bits == 32 && bpp == 24;
  uint32_t mono[2] = {};
  if (bpp <= 8) {
    const uint32_t count = bpp == 1 ? 2 : bpp == 4 ? 16 : 256;
    const std::array<uint32_t, 256> e = dib::ReadColourTable(m, h, count, B::kTableEntryBytes);
    for (uint32_t i = 0; i < count; ++i) {
      if (bpp == 1) mono[i] = B::Mono(e[i]);
      else format.table[i] = bpp == 4 ? B::Nibble(e[i]) : B::Byte(e[i]);
    }
  }
  if constexpr (Bits == 8) format.index_table = colour_info;
  const dib::RowConverter convert(format, env.fast() ? dib::RowConverter::Path::Fast
                                                   : dib::RowConverter::Path::General);
  const uint32_t px_bytes = dib::DstBytes(format.dst);

  // Where the lines are read, and for the direct path written.
  uint32_t line_bytes = 0;
  // A 1-bit line of 33 pixels takes two dwords, a 4-bit line of 5 takes 3 bytes. Other depths
  // count the skipped pixels too, because convert gets the row's start: skip 3 and wc 10 at 24
  // bits need 39 bytes.
  if (bpp == 1) line_bytes = uint32_t((w + 31) >> 5) * 4;
  else if (bpp == 4) line_bytes = uint32_t(w + 1) >> 1;
  else line_bytes = uint32_t(skip + wc) * (bpp / 8);
  std::optional<dib::DibLines> lines;
  if (wc > 0) {
    // With first 9, step -1 and 10 lines, j1 is 0, so the ends have to be ordered before they are
    // passed as a range.
    const int32_t j0 = band->first, j1 = band->first + (L - 1) * band->step;
    lines = dib::LocateLines(env.glue, env.r, t.frame.bits, h.stride(), std::min(j0, j1),
                             std::max(j0, j1), line_bytes);
    if (!lines) return 0;
  }
  const uint32_t screen_pitch = env.hw().u32(hwinfo::kPitch);
  uint32_t vram_first = 0, vram_pitch = 0;
  if (direct && wc > 0) {
    vram_pitch = t.dest.tagged ? t.dest.pitch : screen_pitch;
    // Summed in 64 bits so that a large offset cannot wrap to a low address before DirectFirst
    // sees it.
    const uint64_t base = uint64_t(env.hw().u32(hwinfo::kVramBase)) + (t.dest.tagged ? t.dest.offset : 0);
    const std::optional<uint32_t> first = dib::DirectFirst(m, base, vram_pitch, *span, px_bytes);
    if (!first) return 0;
    vram_first = *first;
  }

  // The chip.
  Fifo f(m, env.glue.hw_info_block());
  const bool nibble_object = B::kNibbleObject != kImageObject && bpp == 4;
  // 1-bit DIBs pass their clip with the expansion writes below, so the clip object is neither
  // loaded nor reset for them.
  const bool clip_loaded = t.clip_given && bpp > 1;
  t.surface_to_bitmap(f);
  if (clip_loaded) t.load_clip(f);
  uint8_t* px = env.st.row(BlitState::kSource, size_t(RoundUp(std::max(w, 1), 4)) * 4);

  if (bpp == 1) {
    const int32_t dwords = (w + 31) >> 5;
    {
      Group g(f, 28, kExpandSub);
      g.write(kExpandSub, 0x13E4, XY(t.clip.left, t.clip.top));
      g.write(kExpandSub, 0x13E8, XY(t.clip.right, t.clip.bottom));
      g.write(kExpandSub, 0x13EC, mono[0]);
      g.write(kExpandSub, 0x13F0, mono[1]);
      // For w = 33 the data is 64 pixels wide, since each line fills whole dwords; the next write
      // gives the 33 that count.
      g.write(kExpandSub, 0x13F4, XY(dwords * 32, L));
      g.write(kExpandSub, 0x13F8, XY(w, L));
      g.write(kExpandSub, 0x13FC, XY(x, Y));
    }
    for (int32_t i = 0; i < L; ++i) {
      const uint8_t* row = m.mem.span(lines->line(band->first + i * band->step), line_bytes).data();
      size_t n = 0;
      const uint32_t* d = Pack(env.st, row, line_bytes, 1, n);
      SendBursts(f, kExpandSub, d, n, {4, 1}, 0x1400);
    }
  } else {
    if (nibble_object) {
      f.wait_for_room(4, kImageSub);
      f.bind(kImageSub, kNibbleImageObject);
    }
    // A wc of 5 becomes 6, 5 or 8 in the 16-, 32- and 8-bit builds; a short 8-bit line of 5
    // becomes 8 in all three.
    int32_t sent = 0;  // the image's sent width
    if (bpp == 4) sent = RoundUp(w, 2);
    else if (short8) sent = RoundUp(wc, 4);
    else sent = RoundUp(wc, B::kSentRound);
    {
      Group g(f, 0x1C, kRopSub);
      g.write(kRopSub, 0x300, 0xCC);
      g.write(kImageSub, 0x304, XY(x, Y));
      g.write(kImageSub, 0x308, XY(w, L));
      // Except for 4-bit DIBs, the pixels sent or written start at skip, so the image has to be
      // placed again at xc with the width wc.
      if (skip > 0 || bpp >= 24) {
        if (wc > 0) {
          g.write(kImageSub, 0x304, XY(xc, Y));
          g.write(kImageSub, 0x308, XY(wc, L));
        }
      }
      if (wc > 0 && !direct) g.write(kImageSub, 0x30C, XY(sent, L));
    }
    if (wc > 0 && direct) {
      // The processor writes video memory itself, once the chip has done everything before.
      f.wait_for_empty();
      for (int32_t i = 0; i < L; ++i) {
        const uint8_t* row = m.mem.span(lines->line(band->first + i * band->step), line_bytes).data();
        convert(row, uint32_t(skip), uint32_t(wc), px);
        m.mem.write_block(vram_first + uint32_t(i) * vram_pitch, px, size_t(wc) * px_bytes);
      }
    } else if (wc > 0) {
      // A 4-bit line of 5 pixels is converted as 6, the sixth from the spare nibble of its third
      // byte, so the memset below has nothing to fill. Other depths convert wc pixels and zero the
      // rest up to sent.
      const uint32_t x0 = bpp == 4 ? 0 : uint32_t(skip);
      const uint32_t n_px = bpp == 4 ? uint32_t(sent) : uint32_t(wc);
      for (int32_t i = 0; i < L; ++i) {
        const uint8_t* row = m.mem.span(lines->line(band->first + i * band->step), line_bytes).data();
        convert(row, x0, n_px, px);
        std::memset(px + size_t(n_px) * px_bytes, 0, size_t(uint32_t(sent) - n_px) * px_bytes);
        size_t n = 0;
        const uint32_t* d = Pack(env.st, px, uint32_t(sent), px_bytes, n);
        if (bpp == 4) SendBursts(f, kImageSub, d, n, {2, 1});
        else SendLine(f, d, n, Bits == 16 && bpp == 24);
      }
    }
    // The other depths write to this subchannel without binding it, so they rely on kImageObject
    // being back.
    if (nibble_object) {
      f.wait_for_room(4, kImageSub);
      f.bind(kImageSub, kImageObject);
    }
  }

  t.surface_to_screen(f, screen_pitch);
  if (clip_loaded) DibTransfer::default_clip(f);
  return uint32_t(L);
}

template uint32_t HwSetDIBitsToDevice<8>(BlitEnv&, const ColourMatch&);
template uint32_t HwSetDIBitsToDevice<16>(BlitEnv&, const ColourMatch&);
template uint32_t HwSetDIBitsToDevice<32>(BlitEnv&, const ColourMatch&);

}  // namespace kz::gen1
