/*
 * Turns the call frames of StretchBlt and StretchDIBits into a StretchRecord and a StretchInput
 * for the generation's `run`. Each dispatcher checks that the frame, headers and DRAWMODE can be
 * read, then decides who does the work. Calls that stretch nothing are repacked into a frame in
 * the host scratch buffer and sent to one of the core's own rows. A StretchBlt source held by the
 * chip is first copied to global memory, which is freed when the dispatcher returns. A bad
 * argument answers 0, and work left to the host answers 0xFFFFFFFF.
 */
#include "cores/common/stretch/stretch_entries.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "cores/common/dib/dib_call.h"
#include "cores/common/dib/dib_header.h"
#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/image_layout.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/gdi_headers.h"

namespace kz::core::stretch {

namespace sf = stretch_frame;
namespace bf = bitblt_frame;
namespace bm = gdi_bitmap;
namespace de = dibengine;
namespace dm = drawmode;

namespace {

// The engine's -1 seen as unsigned, so the cast of `gen.run`'s result at the end of both
// dispatchers yields the same value.
constexpr uint32_t kRefused = 0xFFFFFFFF;
constexpr int kHwBitBltSrcRow = 5, kSwBitBltSrcRow = 9, kSetDIBitsRow = 36;

struct Header {
  sim::FarPtr16 ptr;
  uint32_t at = 0;  // linear
  uint16_t type = 0;
  int32_t width = 0, height = 0;
  uint8_t bpp = 0;
  // Filled only for DIB-engine headers and 0 for others, so a comparison with the video memory tag
  // goes together with `dib_engine()`.
  uint32_t reserved1 = 0;
  bool dib_engine() const { return type == de::kTypeValue; }
};

// The header's common fields; a DIB-engine header is read only when all of it is there.
std::optional<Header> ReadHeader(sim::Machine& m, sim::FarPtr16 p) {
  // Two checks are needed because the type word decides how long the header is: the common part
  // must be readable before the type can be looked at, and the longer DIB-engine part is checked
  // only once the type asks for it.
  const std::optional<uint32_t> at = Reach(m, p, bm::kSize, sim::Access::Read);
  if (!at) return std::nullopt;
  Header h;
  h.ptr = p;
  h.at = *at;
  h.type = m.mem.read16(h.at + bm::kType);
  // Width and height are signed words: 0xFFFF is read as -1, not 65535.
  h.width = int16_t(m.mem.read16(h.at + bm::kWidth));
  h.height = int16_t(m.mem.read16(h.at + bm::kHeight));
  h.bpp = m.mem.read8(h.at + bm::kBitsPixel);
  if (h.dib_engine()) {
    if (!Reach(m, p, de::kSize, sim::Access::Read)) return std::nullopt;
    h.reserved1 = m.mem.read32(h.at + de::kReserved1);
  }
  return h;
}

// Reads four signed words in the order of the Extents members: h, w, y, x. A word of 0xFFF0
// becomes -16, which keeps mirrored extents and negative origins intact. Clip rectangles go
// through it too, and then the same members hold left, top, right and bottom.
Extents ReadExtents(sim::LinearMemory& mem, uint32_t at) {
  auto s = [&](uint32_t o) { return int32_t(int16_t(mem.read16(at + o))); };
  return {s(0), s(2), s(4), s(6)};
}

// The call in progress.
struct Env {
  CoreGlue& glue;
  sim::Regs& r;
  const StretchGeneration& gen;
  sim::Machine& m() const { return glue.machine(); }
  sim::LinearMemory& mem() const { return glue.mem(); }
};

// The far call of one of the core's own rows with the frame at `frame` (16:16), as the host
// would make it; the row's result.
uint32_t CallRow(Env& env, int row_slot, sim::FarPtr16 frame) {
  // The call works on a copy of the registers, so the frame pointer set here and whatever the row
  // changes do not reach the caller's set.
  sim::Regs c = env.r;
  c.frame_pointer = frame.off;
  c.frame_selector = frame.sel;
  // A row entry is a 32-bit offset followed by its selector at +4.
  const uint32_t row = env.glue.row_address(row_slot);
  // With no code selector in the registers, the flat one stands in so that the return address is
  // complete.
  const uint16_t cs = env.r.cs ? env.r.cs : sim::kFlatCodeSelector;
  env.m().call_far32(c, uint16_t(env.mem().read32(row + 4)), env.mem().read32(row), cs,
                     env.glue.base() + image::kCallReturn);
  return c.result;
}

// The host scratch buffer: its far pointer (as the HostSharedBlock holds it) and linear address.
struct Scratch {
  sim::FarPtr16 far;
  uint32_t linear = 0;
};
// Both members describe the same memory: frames are written through the linear address, while the
// rows are given the far pointer.
Scratch ScratchBuffer(Env& env) {
  const RecordView s = env.glue.shared();
  return {{uint16_t(s.u32(hsb::kScratchBuffer)), s.u16(hsb::kScratchBuffer + 4)},
          env.glue.scratch().buffer_linear};
}

// Tells the Output handlers that their batch in the scratch buffer is gone.
void MarkScratchUsed(Env& env) {
  RecordView s = env.glue.shared();
  // Sets the top bit and keeps only the two lowest: 0x46 becomes 0x82.
  s.set_u8(hsb::kScratchUseMark, uint8_t(0x80 | (s.u8(hsb::kScratchUseMark) & 3)));
}

}  // namespace

// The record's depth must already be set, since it decides whether the cache reset is installed.
// The lambda holds copies of `forget` and `ctx`, so it does not depend on this object living on;
// for shallower sources `before_rows` stays as it was.
void StretchColourMatch::apply(StretchRecord& rec, StretchBuild& build) const {
  rec.match = match;
  rec.match_ctx = ctx;
  if (forget && rec.bpp >= 16) build.before_rows = [f = forget, c = ctx] { f(c); };
}

// The order matters: equal extents are forwarded before the destination is tested, so they may go
// to any destination, while a real stretch must end on the screen or in video memory. Only after
// that is a source on the chip copied, and the record is then filled from whichever header `src`
// holds.
template <int Bits>
uint32_t StretchBltDispatch(CoreGlue& glue, sim::Regs& regs, const StretchGeneration& gen) {
  Env env{glue, regs, gen};
  sim::Machine& m = env.m();
  sim::LinearMemory& mem = env.mem();
  // The whole frame is checked once here, so the later reads at `f` plus an offset need no check
  // of their own.
  const std::optional<uint32_t> fa =
      Reach(m, env.r.frame_selector, uint16_t(env.r.frame_pointer), sf::kSize, sim::Access::Read);
  if (!fa) return 0;
  const uint32_t f = *fa;
  auto far = [&](uint32_t o) { return sim::FarPtr16::from_dword(mem.read32(f + o)); };
  const sim::FarPtr16 src_dev = far(sf::kSrcDev), dest_dev = far(sf::kDestDev);
  // 1. Both headers.
  if (src_dev.is_null() || dest_dev.is_null()) return 0;
  const std::optional<Header> dest = ReadHeader(m, dest_dev);
  // Not const: when the source is copied, the header of the copy replaces this one.
  std::optional<Header> src = ReadHeader(m, src_dev);
  if (!dest || !src) return 0;
  const uint32_t rop3 = mem.read32(f + sf::kRop3);
  const Extents se = ReadExtents(mem, f + sf::kSrcExtents), ds = ReadExtents(mem, f + sf::kDestExtents);
  const uint32_t tag = gen.vram_tag;
  const uint32_t screen = gen.screen;

  // 2. The chip path for the marker and for a destination in video memory.
  StretchRecord rec;
  // A screen destination alone does not set the flag; it takes the marker or the video memory tag.
  rec.chip = rop3 == kMarkerRop;
  const bool dest_screen = dest_dev.dword() == screen;
  if (dest->dib_engine() && dest->reserved1 == tag) {
    rec.dest_vram = true;
    rec.chip = true;
    rec.dest_offset = mem.read32(dest->at + de::kDriverReserved);
    rec.dest_pitch = mem.read32(dest->at + de::kDeltaScan);
  }
  const bool src_on_chip =
      src_dev.dword() == screen || (src->dib_engine() && src->reserved1 == tag);
  // 3, 4. Equal extents go to the BitBlt rows as they are.
  const bool equal = se.w == ds.w && se.h == ds.h;
  const Scratch scratch = ScratchBuffer(env);
  const sim::FarPtr16 forward{uint16_t(scratch.far.off + kForwardFrame), scratch.far.sel};
  const uint32_t ff = scratch.linear + kForwardFrame;
  // Fills the fields that the forwarded call and the source copy share; the caller adds the
  // destination before CallRow. The scratch buffer is marked first because the frame overwrites
  // what it held.
  auto build_frame = [&] {
    MarkScratchUsed(env);
    mem.write32(ff + bf::kDrawMode, mem.read32(f + sf::kDrawMode));
    mem.write32(ff + bf::kPBrush, mem.read32(f + sf::kPBrush));
    mem.write32(ff + bf::kRop3, rop3);
    mem.write16(ff + bf::kYExt, uint16_t(se.h));
    mem.write16(ff + bf::kXExt, uint16_t(se.w));
    mem.write16(ff + bf::kSrcY, uint16_t(se.y));
    mem.write16(ff + bf::kSrcX, uint16_t(se.x));
    mem.write32(ff + bf::kSrcDev, src_dev.dword());
  };
  // A generation without those rows leaves both to the host.
  if (equal && !gen.blt_rows) return kRefused;
  if (equal) {
    build_frame();
    mem.write16(ff + bf::kDestY, uint16_t(ds.y));
    mem.write16(ff + bf::kDestX, uint16_t(ds.x));
    mem.write32(ff + bf::kDestDev, dest_dev.dword());
    return CallRow(env, dest->dib_engine() && src_on_chip ? kHwBitBltSrcRow : kSwBitBltSrcRow,
                   forward);
  }
  // The engine draws with the chip: onto the screen or a bitmap in video memory only; any other
  // destination is the host's to stretch.
  if (!dest_screen && !rec.dest_vram) return kRefused;

  // The source, copied first when it is the screen or in video memory.
  uint16_t block = 0;
  // Releases the copy on every way out. `block` is 0 until the allocation succeeds, so earlier
  // returns free nothing, and the final return runs the engine before this destructor, so the copy
  // outlives the drawing.
  struct Free {
    Env& env;
    uint16_t& block;
    ~Free() {
      if (block) env.glue.call_free_global(env.r, block);
    }
  } free_block{env, block};
  int32_t sx = se.x, sy = se.y;
  if (src_on_chip && !gen.blt_rows) return kRefused;
  if (src_on_chip) {
    // Sized and checked before anything is allocated: the engine draws no empty source, and the
    // header's width in bytes must hold a row.
    if (se.w <= 0 || se.h <= 0) return kRefused;
    const uint64_t w = uint64_t(se.w), h = uint64_t(se.h);
    // Rows are padded to four bytes: 5 pixels take 20 bytes at 32 bits, 6 * 2 = 12 at 16 bits and
    // 8 at 8 bits. At 32 bits the widest row accepted below is 16383 pixels (65532 bytes). With a
    // height of at most 32767, `wb * h` then fits the 32-bit casts.
    const uint64_t wb = Bits == 32 ? w * 4 : Bits == 16 ? ((w + 1) & ~1ull) * 2 : (w + 3) & ~3ull;
    if (wb > 0xFFFF) return kRefused;
    if (!env.glue.in_call()) return kRefused;
    const uint32_t ptr = env.glue.call_alloc_global(env.r, uint32_t(wb * h));
    if (!ptr) return 0;
    // Taken before anything else can return, so that `free_block` covers the failures below.
    block = env.glue.shared().u16(hsb::kBlockHandle);
    // The copy is cleared first: the BitBlt leaves what lies outside the screen untouched, and
    // nothing is read from the copy that was not written.
    const std::optional<uint32_t> bits =
        Reach(m, sim::FarPtr16::from_dword(ptr), uint32_t(wb * h), sim::Access::Write);
    if (!bits) return 0;
    mem.fill(*bits, 0, size_t(wb * h));
    const uint32_t th = scratch.linear + kTempCopyHeader;
    // Type 0 describes an ordinary bitmap, which later sends the copy through the kWidthBytes and
    // kBits branch; the zero segment index there skips the segment fields.
    mem.write16(th + bm::kType, 0);
    mem.write16(th + bm::kWidth, uint16_t(w));
    mem.write16(th + bm::kHeight, uint16_t(h));
    mem.write16(th + bm::kWidthBytes, uint16_t(wb));
    mem.write8(th + bm::kPlanes, 1);
    mem.write8(th + bm::kBitsPixel, uint8_t(Bits));
    mem.write32(th + bm::kBits, ptr);
    mem.write16(th + bm::kSegmentIndex, 0);
    mem.write16(th + bm::kScanSegment, 0);
    mem.write16(th + bm::kFillBytes, 0);
    const sim::FarPtr16 temp{uint16_t(scratch.far.off + kTempCopyHeader), scratch.far.sel};
    build_frame();
    mem.write16(ff + bf::kDestY, 0);
    mem.write16(ff + bf::kDestX, 0);
    mem.write32(ff + bf::kDestDev, temp.dword());
    // The copy is made with a plain source copy, so that the call's own raster operation is
    // applied once, by the engine.
    mem.write32(ff + bf::kRop3, kSrcCopy);
    const uint32_t r = CallRow(env, kSwBitBltSrcRow, forward);
    mem.write32(ff + bf::kRop3, rop3);
    // Only 1 counts as a finished copy. A refusal is passed on to the host and any other answer
    // becomes 0.
    if (r != 1) return r == kRefused ? kRefused : 0;
    src = ReadHeader(m, temp);
    if (!src) return 0;
    // The copy starts at the source rectangle's corner, so the origin moves to 0, 0 while the
    // extents stay as they were.
    sx = sy = 0;
  }

  // 6. The record.
  rec.kind = 0;
  rec.bpp = src->bpp;
  rec.width = src->width;
  rec.height = src->height;
  rec.draw_mode = far(sf::kDrawMode);
  const std::optional<uint32_t> dma = Reach(m, rec.draw_mode, dm::kStretchSize, sim::Access::Read);
  if (rec.draw_mode.is_null() || !dma) return 0;
  const uint32_t text = mem.read32(*dma + dm::kTextColor), bk = mem.read32(*dma + dm::kBkColor);
  const uint16_t stretch_mode = mem.read16(*dma + dm::kStretchBltMode);
  // Keeps the operation's index byte: 0x00CC0020 gives 0xCC.
  rec.rop3 = uint8_t(rop3 >> 16);
  rec.rgb565 = rec.bpp == 16 && gen.blt_565;
  // 7. Two-colour sources.
  if (rec.bpp == 1) {
    // The limit holds for mirrored widths too: -1025 is refused like 1025.
    if (std::abs(se.w) > 1024) return kRefused;
    // The 8-bit build shrinks a two-colour source vertically only by deleting scans.
    if (Bits == 8 && ds.h < std::abs(se.h) && stretch_mode != 3) return kRefused;
    // Bits of 0 take the text colour and bits of 1 the background. The 8-bit build uses the low
    // byte as a colour index; the others convert the colour with the generation's rule.
    if (Bits == 8) {
      rec.colour0 = text & 0xFF;
      rec.colour1 = bk & 0xFF;
    } else {
      rec.colour0 = gen.mono_blt(text);
      rec.colour1 = gen.mono_blt(bk);
    }
  }
  // 8. Where the source's rows are.
  if (!src->dib_engine()) {
    if (src->type != 0) return 0;
    rec.pitch = mem.read16(src->at + bm::kWidthBytes);
    const sim::FarPtr16 bits = sim::FarPtr16::from_dword(mem.read32(src->at + bm::kBits));
    rec.bits_sel = bits.sel;
    rec.bits_off = bits.off;
    rec.segment_index = mem.read16(src->at + bm::kSegmentIndex);
    if (rec.segment_index) {
      rec.lines_per_segment = mem.read16(src->at + bm::kScanSegment);
      rec.fill_bytes = mem.read16(src->at + bm::kFillBytes);
    }
  } else {
    // The scan step is signed, so rows may run backwards through memory.
    rec.pitch = int32_t(mem.read32(src->at + de::kDeltaScan));
    // A header tagged as video memory never holds a pointer in deReserved1.
    if ((src->reserved1 >> 16) != 0 && src->reserved1 != tag) {
      const sim::FarPtr16 p = sim::FarPtr16::from_dword(src->reserved1);
      rec.bits_sel = p.sel;
      rec.bits_off = p.off;
    } else {
      rec.bits_off = mem.read32(src->at + de::kBitsOffset);
      rec.bits_sel = mem.read16(src->at + de::kBitsSelector);
    }
  }
  if (rec.bits_sel == 0 && rec.bits_off == 0) return 0;
  rec.dest_width = dest->width;
  rec.dest_height = dest->height;

  // 9. The engine.
  StretchInput in;
  in.src = {se.h, se.w, sy, sx};
  in.dst = ds;
  const sim::FarPtr16 clip = far(sf::kClipRect);
  if (!clip.is_null()) {
    const std::optional<uint32_t> ca = Reach(m, clip, 8, sim::Access::Read);
    if (!ca) return 0;
    const Extents c = ReadExtents(mem, *ca);  // left, top, right, bottom
    in.clip = std::array<int32_t, 4>{c.h, c.w, c.y, c.x};
  }
  in.stretch_mode = stretch_mode;
  in.hw_flags = gen.hw_flags;
  // Every StretchBlt source counts as having an identity colour table.
  rec.identity = true;
  return uint32_t(gen.run(rec, in));
}

// The source is always a DIB in memory, so no copy is made. Header, destination and bits are
// checked first, then an unstretched source copy is handed to the SetDIBits row, and only what
// remains fills the record for the engine.
template <int Bits>
uint32_t StretchDIBitsDispatch(CoreGlue& glue, sim::Regs& regs, const StretchGeneration& gen) {
  Env env{glue, regs, gen};
  namespace df = stretch_dib_frame;
  namespace sd = core::dib;
  sim::Machine& m = env.m();
  sim::LinearMemory& mem = env.mem();
  const std::optional<uint32_t> fa =
      Reach(m, env.r.frame_selector, uint16_t(env.r.frame_pointer), df::kSize, sim::Access::Read);
  if (!fa) return 0;
  const uint32_t f = *fa;
  auto far = [&](uint32_t o) { return sim::FarPtr16::from_dword(mem.read32(f + o)); };
  // 1. The header, its size checked before it is read.
  const sim::FarPtr16 info = far(df::kBitmapInfo);
  if (info.is_null()) return 0;
  sd::DibHeader h;
  const sd::Early early = sd::ReadDibHeader(m, info, h);
  // When the header reader already has an answer, the call ends with it; `h` is used only past
  // this point.
  if (early) return *early;
  StretchRecord rec;
  rec.kind = 1;
  // Only the low word is kept and read as signed: 0x00010005 gives 5.
  rec.width = int16_t(uint16_t(h.width));
  rec.height = int16_t(uint16_t(h.height));
  // Bitfield data is stored as plain uncompressed rows, so it is passed on as 0; the 5-6-5 layout
  // travels in its own flag.
  rec.compression = h.compression == sd::kBiBitfields ? 0 : h.compression;
  rec.rgb565 = h.rgb565;
  const sim::FarPtr16 pdev = far(df::kPDevice);
  if (pdev.is_null()) return 0;
  const std::optional<Header> dest = ReadHeader(m, pdev);
  if (!dest) return 0;
  // 3. The chip path for the marker and for a destination in video memory.
  const uint32_t rop3 = mem.read32(f + df::kRop3);
  // Unlike StretchBlt, a destination outside the screen and video memory is not refused here: it
  // reaches `gen.run` with `chip` false unless the operation is the marker.
  rec.chip = rop3 == kMarkerRop;
  const uint32_t tag = gen.vram_tag;
  if (dest->dib_engine() && dest->reserved1 == tag) {
    rec.dest_vram = true;
    rec.chip = true;
    rec.dest_offset = mem.read32(dest->at + de::kDriverReserved);
    rec.dest_pitch = mem.read32(dest->at + de::kDeltaScan);
    if (Bits == 8 && h.bit_count > 8) return kRefused;
  }
  // 5. The bits.
  const sim::FarPtr16 bits = far(df::kBits);
  if (bits.is_null()) return 0;
  const Extents se = ReadExtents(mem, f + df::kSrcExtents), ds = ReadExtents(mem, f + df::kDestExtents);
  // 6. An unstretched copy goes to SetDIBitsToDevice.
  if (se.w == ds.w && se.h == ds.h && se.x == 0 && (rop3 >> 16) == 0xCC) {
    const Scratch scratch = ScratchBuffer(env);
    const sim::FarPtr16 forward{uint16_t(scratch.far.off + kForwardFrame), scratch.far.sel};
    const uint32_t ff = scratch.linear + kForwardFrame;
    MarkScratchUsed(env);
    namespace sdf = dib::frame;
    mem.write32(ff + sdf::kColorInfo, Bits == 8 ? mem.read32(f + df::kTranslate) : 0);
    mem.write32(ff + sdf::kBitmapInfo, info.dword());
    mem.write32(ff + sdf::kBits, bits.dword());
    mem.write32(ff + sdf::kDrawMode, mem.read32(f + df::kDrawMode));
    mem.write32(ff + sdf::kClipRect, mem.read32(f + df::kClipRect));
    mem.write16(ff + sdf::kNumScans, uint16_t(se.h));
    mem.write16(ff + sdf::kStartScan, uint16_t(se.y));
    mem.write16(ff + sdf::kDestX, uint16_t(ds.x));
    int32_t dest_y = ds.y;
    // For a DIB of positive height, the destination is moved up to where the DIB's top row would
    // fall. With height 100, start 10, 20 scans and destination 50, d = 20 - 90 = -70 and `dest_y`
    // becomes -20; the first row drawn, row 70 from the top, then lands on 50. Scans below 0 are
    // dropped from the count first. When more scans are asked for than remain, d is positive and
    // the destination stays.
    if (rec.height > 0) {
      int32_t y = se.y, n = se.h;
      if (y < 0) {
        n += y;
        y = 0;
      }
      const int32_t d = n - (rec.height - y);
      if (d <= 0) dest_y += d;
    }
    mem.write16(ff + sdf::kDestY, uint16_t(dest_y));
    mem.write32(ff + sdf::kPDevice, pdev.dword());
    return CallRow(env, kSetDIBitsRow, forward);
  }
  // 7. The record.
  rec.bpp = h.bit_count;
  rec.draw_mode = far(df::kDrawMode);
  const std::optional<uint32_t> dma = Reach(m, rec.draw_mode, dm::kStretchSize, sim::Access::Read);
  if (rec.draw_mode.is_null() || !dma) return 0;
  const uint16_t stretch_mode = mem.read16(*dma + dm::kStretchBltMode);
  rec.rop3 = uint8_t(rop3 >> 16);
  rec.bits_sel = bits.sel;
  rec.bits_off = bits.off;
  rec.segment_index = 0;
  // Entries past biClrUsed (or past what the header's selector covers) are 0 and are not read.
  if (h.bit_count <= 8) {
    rec.colour_count = h.clr_used;
    // The 8-bit build reads two-byte entries, used below as colour indices; the others read
    // four-byte colours.
    rec.dib_colours = sd::ReadColourTable(m, h, 1u << h.bit_count, Bits == 8 ? 2 : 4);
  }
  // 8. Two colours.
  if (h.bit_count == 1) {
    if (h.clr_used == 1) return kRefused;
    // One-bit rows are padded to 32 bits: a width of 33 rounds up to 64 bits, or 8 bytes.
    rec.pitch = int32_t(((int64_t(rec.width) + 31) & ~int64_t(31)) / 8);
    if (Bits == 8) {
      rec.colour0 = rec.dib_colours[0] & 0xFF;
      rec.colour1 = rec.dib_colours[1] & 0xFF;
    } else {
      rec.colour0 = gen.mono_dib(rec.dib_colours[0]);
      rec.colour1 = gen.mono_dib(rec.dib_colours[1]);
    }
  }
  if (Bits == 8 && h.bit_count == 8) {
    const uint32_t n = sd::TableEntries(h, 256);
    rec.identity = true;
    // The table is an identity when each entry present equals its own position; the loop stops at
    // the first that differs, and an empty table counts as one.
    for (uint32_t i = 0; i < n && rec.identity; ++i) rec.identity = rec.dib_colours[i] == i;
  }
  rec.dest_width = dest->width;
  rec.dest_height = dest->height;

  // 9. The engine.
  StretchInput in;
  in.src = se;
  in.dst = ds;
  const sim::FarPtr16 clip = far(df::kClipRect);
  if (!clip.is_null()) {
    const std::optional<uint32_t> ca = Reach(m, clip, 8, sim::Access::Read);
    if (!ca) return 0;
    const Extents c = ReadExtents(mem, *ca);
    in.clip = std::array<int32_t, 4>{c.h, c.w, c.y, c.x};
  }
  in.stretch_mode = stretch_mode;
  in.hw_flags = gen.hw_flags;
  // The host can be asked only during a call, and a flat address of 0 is reported as no address.
  // The lambda refers to the local `env`, so it must not be kept after `gen.run` returns.
  in.far_to_flat = [&env](uint16_t sel, uint32_t off) -> std::optional<uint32_t> {
    if (!env.glue.in_call()) return std::nullopt;
    const uint32_t flat = env.glue.far_to_flat(env.r, sel, off);
    return flat ? std::optional<uint32_t>(flat) : std::nullopt;
  };
  return uint32_t(gen.run(rec, in));
}

// The template bodies are in this source file, so a further depth needs its instantiations added
// here to link.
template uint32_t StretchBltDispatch<8>(CoreGlue&, sim::Regs&, const StretchGeneration&);
template uint32_t StretchBltDispatch<16>(CoreGlue&, sim::Regs&, const StretchGeneration&);
template uint32_t StretchBltDispatch<32>(CoreGlue&, sim::Regs&, const StretchGeneration&);
template uint32_t StretchDIBitsDispatch<8>(CoreGlue&, sim::Regs&, const StretchGeneration&);
template uint32_t StretchDIBitsDispatch<16>(CoreGlue&, sim::Regs&, const StretchGeneration&);
template uint32_t StretchDIBitsDispatch<32>(CoreGlue&, sim::Regs&, const StretchGeneration&);

}  // namespace kz::core::stretch
