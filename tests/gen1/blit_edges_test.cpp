// The edge cases of the processor BitBlt entries that the random comparison does not single
// out, the refusals, and the checks of host headers.
#include <gtest/gtest.h>

#include <random>

#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/blit/mem_surface.h"
#include "sim/host/device_bitmap.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {
namespace {

namespace bm = core::gdi_bitmap;
namespace de = core::dibengine;
constexpr uint32_t kDeclined = 0xFFFFFFFF;

TEST(Clipping, DestinationThenSource) {
  // DestX = -3, SrcX = 10, xExt = 20 from a 16-pixel-wide source: 3 pixels from x 13.
  BltRect r{-3, 0, 10, 0, 20, 1};
  ASSERT_TRUE(ClipToDestination(r, 100, 10, true));
  EXPECT_EQ(r, (BltRect{0, 0, 13, 0, 17, 1}));
  ASSERT_TRUE(ClipToSource(r, 16, 10));
  EXPECT_EQ(r, (BltRect{0, 0, 13, 0, 3, 1}));
  BltRect left{0, 0, -20, 0, 20, 1};  // entirely left of the source
  EXPECT_FALSE(ClipToSource(left, 16, 10));
  BltRect far{32000, 0, 0, 0, 32000, 1};  // sums beyond 16 bits do not wrap
  EXPECT_FALSE(ClipToDestination(far, 100, 10, false));
}

TEST(MemSurfaceLines, HugeAndBottomUp) {
  BlitBoard b(16);
  Surface huge = b.make(Kind::Huge, 300, 400, 16, 100);
  const std::optional<MemSurface> s = ReadMemSurface(b.m(), huge.header, true, 0);
  ASSERT_TRUE(s);
  // bmScanSegment 100, line 250: offset 2 * 0x10000 + 50 * pitch.
  EXPECT_EQ(s->line(250), huge.base + 2 * 0x10000 + 50 * huge.width_bytes);
  EXPECT_EQ(s->lines_before_segment_end(250, 80), 50);
  sim::FarPtr32 p{0x1234, 7};
  EXPECT_EQ(HugeScanLocate(p, 250, 100), 50u);
  EXPECT_EQ(p.off, 0x20000u);
  EXPECT_EQ(p.sel, 7);
  Surface up = b.make(Kind::DibBottom, 5, 10, 16);
  const std::optional<MemSurface> u = ReadMemSurface(b.m(), up.header, true, 0);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->line(0), up.base + 9 * up.width_bytes);  // line 0 is the buffer's last line
}

// Headers that fail a check answer 0 and draw nothing.
TEST(HostHeaders, AreCheckedBeforeUse) {
  BlitBoard b(16);
  const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
  struct Case {
    const char* what;
    std::function<void(BlitBoard&, Surface&)> spoil;
  } cases[] = {
      {"pitch below the row", [](BlitBoard& b, Surface& s) {
         b.mem().write16(b.m().desc.linear(s.header, 0, sim::Access::Read) + bm::kWidthBytes, 2);
       }},
      {"huge segments that do not end at 64 KB", [](BlitBoard& b, Surface& s) {
         b.mem().write16(b.m().desc.linear(s.header, 0, sim::Access::Read) + bm::kFillBytes, 2);
       }},
      {"bits selector short of the lines", [](BlitBoard& b, Surface& s) {
         const uint16_t sel = b.mem().read16(b.m().desc.linear(s.header, 0, sim::Access::Read) + bm::kBits + 2);
         b.m().desc.lookup_mut(sel)->limit = 100;
       }},
      {"header selector short of the header", [](BlitBoard& b, Surface& s) {
         b.m().desc.lookup_mut(s.header.sel)->limit = 8;
       }},
  };
  for (auto& k : cases) {
    Surface s = b.make(Kind::Huge, 10, 30, 16, 10);
    k.spoil(b, s);
    BlitBoard::Call c{s.header, {}, {}, dm};
    c.w = 10;
    c.h = 30;
    c.rop = 0x00;
    EXPECT_EQ(b.blt(8, c), 0u) << k.what;
  }
}

// A pointer whose selector covers the bytes while no memory lies behind them (the system's flat
// selector, a selector wider than its block) is refused like any bad pointer.
TEST(HostHeaders, ReadersCheckTheMemoryBehindTheSelector) {
  BlitBoard b(16);
  const Surface m = b.make(Kind::Bitmap, 8, 8, 16);
  const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
  RefBrush solid;
  solid.flags = 1;
  const sim::FarPtr16 brush = b.brush(solid).ptr;
  const sim::FarPtr16 flat{0x0100, sim::kFlatDataSelector};
  const sim::HostMemory::Block small = b.rig().host.heap().alloc_block(16);
  // 8 bytes of the block lie behind offset 0: every record read through it runs past its end.
  const sim::FarPtr16 wide{0, b.m().desc.allocate({.base = small.linear + 8, .limit = 0xFFFF})};
  for (const sim::FarPtr16 bad : {flat, wide}) {
    const struct {
      const char* what;
      int slot;
      BlitBoard::Call c;
    } cases[] = {
        {"destination header", 8, {bad, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0x55}},
        {"source header", 9, {m.header, bad, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC}},
        {"chip destination header", 4, {bad, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0x55}},
        {"chip brush", 6, {b.screen().header, {}, bad, dm, 0, 0, 0, 0, 4, 4, 0xF0}},
        {"brush", 10, {m.header, {}, bad, dm, 0, 0, 0, 0, 4, 4, 0xF0}},
        {"drawing mode", 10, {m.header, {}, brush, bad, 0, 0, 0, 0, 4, 4, 0xF0}},
    };
    for (const auto& k : cases) EXPECT_EQ(b.blt(k.slot, k.c), 0u) << k.what;
    // Slot 16's line record.
    EXPECT_EQ(b.rig().host.call_dword(16, bad.dword()), 0xFFFFFFFFu);
    EXPECT_EQ(b.hw(hwinfo::kHeapStart), 0u);
  }
}

TEST(HostHeaders, APitchOfNoMagnitudeIsRefused) {
  // deDeltaScan 0x80000000 on one line, and at 16 bits 0x80000001, which the pixel shift makes
  // the same pitch.
  BlitBoard b(16);
  const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
  const Surface m = b.make(Kind::Bitmap, 8, 1, 16);
  const struct {
    int bpp;
    uint32_t delta;
  } pitches[] = {{16, 0x80000000u}, {16, 0x80000001u}, {1, 0x80000000u}};
  for (const auto& p : pitches) {
    const Surface dib = b.make(Kind::DibTop, 8, 1, p.bpp);
    b.mem().write32(b.m().desc.linear(dib.header, de::kSize, sim::Access::Read) + de::kDeltaScan, p.delta);
    SCOPED_TRACE(testing::Message() << p.bpp << " bits, 0x" << std::hex << p.delta);
    EXPECT_EQ(b.blt(p.bpp == 1 ? 32 : 8, {dib.header, {}, {}, dm, 0, 0, 0, 0, 8, 1, 0x55}), 0u);
    EXPECT_EQ(b.blt(9, {m.header, dib.header, {}, dm, 0, 0, 0, 0, 8, 1, 0xCC}), 0u);
  }
}

// The host varies what a real host may: where the bits start in their block, which form of the
// bits pointer a DIB header uses, the selectors' bases, the high word of the screen header's
// deDriverReserved. The core's readers find every bitmap's bits; readers that take shortcuts do
// not.
TEST(HostHeaders, TheHostsVariationsCatchShortcutReaders) {
  BlitBoard b(16);
  sim::Machine& m = b.m();
  auto bits_base = [&](uint16_t sel) { return sel && m.desc.lookup(sel) ? m.desc.lookup(sel)->base : 0; };
  // Line 0 (the first line of the buffer) as a shortcut reader finds it; 0 for no pointer.
  auto offset_ignored = [&](uint32_t h, bool dib) {
    return dib ? bits_base(m.mem.read16(h + de::kBitsSelector) ? m.mem.read16(h + de::kBitsSelector)
                                                               : m.mem.read16(h + de::kReserved1 + 2))
               : bits_base(m.mem.read16(h + bm::kBits + 2));
  };
  auto far_form_ignored = [&](uint32_t h, bool dib) {
    if (!dib) return bits_base(m.mem.read16(h + bm::kBits + 2)) + m.mem.read16(h + bm::kBits);
    const uint16_t sel = m.mem.read16(h + de::kBitsSelector);
    return sel ? bits_base(sel) + m.mem.read32(h + de::kBitsOffset) : 0;
  };
  int offset_misses = 0, form_misses = 0, unaligned = 0;
  for (const Kind kind : {Kind::Bitmap, Kind::DibTop, Kind::DibBottom}) {
    for (int i = 0; i < 4; ++i) {
      const Surface s = b.make(kind, 5 + i, 3, 16);
      const bool dib = kind != Kind::Bitmap;
      const uint32_t first = kind == Kind::DibBottom ? s.line(s.h - 1) : s.line(0);
      const std::optional<MemSurface> core = ReadMemSurface(m, s.header, true, 0);
      ASSERT_TRUE(core);
      EXPECT_EQ(core->line(kind == Kind::DibBottom ? s.h - 1 : 0), first);
      const uint32_t h = m.desc.linear(s.header, bm::kSize, sim::Access::Read);
      offset_misses += offset_ignored(h, dib) != first;
      form_misses += far_form_ignored(h, dib) != first;
      unaligned += (first - core->bits) % 4096 != 0;
    }
  }
  EXPECT_GT(offset_misses, 0);
  EXPECT_GT(form_misses, 0);
  EXPECT_GT(unaligned, 0);
  // The screen header's deDriverReserved: only its low word is the distance to HostInitBlock.
  const uint32_t reserved = b.mem().read32(b.rig().host.screen_header_linear() + de::kDriverReserved);
  EXPECT_NE(reserved >> 16, 0u);
  EXPECT_FALSE(m.desc.covers(b.rig().host.data_segment(),
                             b.rig().host.screen_header().off + reserved, 4));
  EXPECT_EQ(b.hw(hwinfo::kScreenHeader), b.rig().host.screen_header().dword());  // set up all the same
}

TEST(HostHeaders, ATaggedDibHeaderIsNeverReadThroughReserved1) {
  // A DIB-engine destination carrying VramTag: its deReserved1 is the tag, not a pointer.
  BlitBoard b(16);
  Surface s = b.make(Kind::DibTop, 4, 2, 16);
  const uint32_t h = b.m().desc.linear(s.header, 0, sim::Access::Read);
  // The bits named through deBitsSelector:deBitsOffset, whichever form the host chose.
  const sim::FarPtr16 far = sim::FarPtr16::from_dword(b.mem().read32(h + de::kReserved1));
  if (far.sel) {
    b.mem().write32(h + de::kBitsOffset, far.off);
    b.mem().write16(h + de::kBitsSelector, far.sel);
  }
  b.mem().write32(h + de::kReserved1, b.rig().host.config().vram_tag);
  BlitBoard::Call c{s.header, {}, {}, b.drawmode(2, 0, 0)};
  c.w = 4;
  c.h = 2;
  c.rop = 0xFF;
  ASSERT_EQ(b.blt(8, c), 1u);
  EXPECT_EQ(b.get(s, 3, 1), 0x7FFFu);
}

TEST(Refusals, AsTheEntriesAnswer) {
  BlitBoard b(16);
  Surface dst = b.make(Kind::Bitmap, 8, 8, 16);
  Surface mono = b.make(Kind::Bitmap, 8, 8, 1);
  Surface other = b.make(Kind::Bitmap, 8, 8, 8);
  Surface four = b.make(Kind::Bitmap, 8, 8, 4);
  const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
  RefBrush solid;
  solid.flags = 1;
  RefBrush hollow;
  hollow.style = 1;
  RefBrush nine;
  nine.style = 9;
  RefBrush hatched;
  hatched.style = 2;
  const sim::FarPtr16 brush = b.brush(solid).ptr;
  struct Case {
    const char* what;
    int slot;
    BlitBoard::Call c;
    uint32_t result;
  } cases[] = {
      {"no destination", 8, {{}, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0x00}, 0},
      {"destination depth", 8, {other.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0x00}, kDeclined},
      {"no source", 9, {dst.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC}, 0},
      {"empty before no source", 9, {dst.header, {}, {}, dm, 0, 0, 0, 0, 0, 4, 0xCC}, 1},
      {"source depth", 9, {dst.header, other.header, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC}, kDeclined},
      {"no drawing mode", 9, {dst.header, dst.header, {}, {}, 0, 0, 0, 0, 4, 4, 0xCC}, 0},
      {"no brush", 10, {dst.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0xF0}, 0},
      {"hollow brush", 10, {dst.header, {}, b.brush(hollow).ptr, dm, 0, 0, 0, 0, 4, 4, 0xF0}, 0},
      {"style 9", 10, {dst.header, {}, b.brush(nine).ptr, dm, 0, 0, 0, 0, 4, 4, 0xF0}, 0},
      {"pattern, no drawing mode", 10, {dst.header, {}, brush, {}, 0, 0, 0, 0, 4, 4, 0xF0}, 0},
      {"empty pattern", 10, {dst.header, {}, {}, dm, 9, 0, 0, 0, 4, 4, 0xF0}, 1},
      {"no source first", 11, {dst.header, {}, {}, dm, 0, 0, 0, 0, 0, 0, 0xB8}, 0},
      {"source and no brush", 11, {dst.header, dst.header, {}, dm, 0, 0, 0, 0, 4, 4, 0xB8}, 0},
      {"no brush before the source's depth", 11, {dst.header, four.header, {}, dm, 0, 0, 0, 0, 4, 4, 0xB8}, 0},
      {"source depth after the brush", 11, {dst.header, four.header, brush, dm, 0, 0, 0, 0, 4, 4, 0xB8},
       kDeclined},
      {"source and hollow", 11,
       {dst.header, dst.header, b.brush(hollow).ptr, dm, 0, 0, 0, 0, 4, 4, 0xB8}, 0},
      {"slot 8 no-op", 8, {dst.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0xAA}, 1},
      {"1-bit: colour source", 12, {mono.header, dst.header, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC},
       kDeclined},
      {"1-bit: other depth with a pattern", 12,
       {mono.header, other.header, brush, dm, 0, 0, 0, 0, 4, 4, 0xB8}, kDeclined},
      {"1-bit: no brush", 12, {mono.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0xF0}, 0},
      {"1-bit: hatched transparent", 12,
       {mono.header, {}, b.brush(hatched).ptr, b.drawmode(1, 0, 0), 0, 0, 0, 0, 4, 4, 0xF0},
       kDeclined},
      {"1-bit: hatched transparent with a source", 12,
       {mono.header, mono.header, b.brush(hatched).ptr, b.drawmode(1, 0, 0), 0, 0, 0, 0, 4, 4, 0xB8},
       0},
      {"1-bit: no source", 32, {mono.header, {}, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC}, 0},
      {"1-bit through slot 9", 9, {mono.header, mono.header, {}, dm, 0, 0, 0, 0, 4, 4, 0xCC}, 1},
  };
  for (const auto& k : cases) EXPECT_EQ(b.blt(k.slot, k.c), k.result) << k.what;
}

TEST(SwBitBltDst, WhitenessIsWhiteAndInversionTakesEveryBit) {
  BlitBoard b(16);
  Surface s = b.make(Kind::Bitmap, 3, 1, 16);
  b.put(s, 0, 0, 0x0000);
  b.put(s, 1, 0, 0x0000);
  BlitBoard::Call c{s.header, {}, {}, {}};
  c.h = 1;
  c.w = 1;
  c.rop = 0x55;
  ASSERT_EQ(b.blt(8, c), 1u);
  EXPECT_EQ(b.get(s, 0, 0), 0xFFFFu);
  c.dx = 1;
  c.rop = 0x5A;  // not a destination-only code: drawn as DSTINVERT
  ASSERT_EQ(b.blt(8, c), 1u);
  EXPECT_EQ(b.get(s, 1, 0), 0xFFFFu);
  c.dx = 2;
  c.rop = 0xFF;
  c.rop_low = 0x0062;  // the low word is not read
  ASSERT_EQ(b.blt(8, c), 1u);
  EXPECT_EQ(b.get(s, 2, 0), 0x7FFFu);
}

TEST(SwBitBltSrc, OneBitSources) {
  BlitBoard b(16);
  Surface src = b.make(Kind::Bitmap, 16, 1, 1);
  b.mem().write8(src.line(0), 0x04);  // only bit 2 of the first byte: pixel 5
  b.mem().write8(src.line(0) + 1, 0xA0);  // pixels 8 and 10
  Surface dst = b.make(Kind::Bitmap, 8, 1, 16);
  BlitBoard::Call c{dst.header, src.header, {}, b.drawmode(2, 0x1111, 0x2222)};
  c.sx = 5;
  c.w = 1;
  c.h = 1;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(9, c), 1u);
  EXPECT_EQ(b.get(dst, 0, 0), 0x1111u);  // bit 1: bkColor
  // Transparent SRCCOPY of bits 1010: only the second and fourth pixels change, to TextColor.
  for (int x = 0; x < 4; ++x) b.put(dst, x, 0, 0x0F0F);
  c.drawmode = b.drawmode(2 | 4, 0x1111, 0x2222);
  c.sx = 8;
  c.w = 4;
  ASSERT_EQ(b.blt(9, c), 1u);
  EXPECT_EQ(b.get(dst, 0, 0), 0x0F0Fu);
  EXPECT_EQ(b.get(dst, 1, 0), 0x2222u);
  EXPECT_EQ(b.get(dst, 2, 0), 0x0F0Fu);
  EXPECT_EQ(b.get(dst, 3, 0), 0x2222u);
}

TEST(SwBitBltSrc, NoSourceByteOutsideTheNeededOnesIsRead) {
  // A 1-bit source whose only byte is the last mapped byte: 5 pixels from x = 3 to x = 0.
  BlitBoard b(16);
  const uint32_t at = 0x01800000;
  b.mem().map_ram("tight", at, 0x1000);
  const uint16_t bits_sel = b.m().desc.allocate({.base = at + 0xFFF, .limit = 0});
  b.mem().write8(at + 0xFFF, 0x1F);
  Surface hdr = b.make(Kind::Bitmap, 8, 1, 1);
  const uint32_t h = b.m().desc.linear(hdr.header, 0, sim::Access::Read);
  b.mem().write16(h + bm::kWidthBytes, 1);
  b.mem().write32(h + bm::kBits, sim::FarPtr16{0, bits_sel}.dword());
  Surface mono = b.make(Kind::Bitmap, 8, 1, 1);
  b.mem().write8(mono.line(0), 0x00);
  BlitBoard::Call c{mono.header, hdr.header, {}, b.drawmode(2, 0, 0)};
  c.sx = 3;
  c.w = 5;
  c.h = 1;
  c.rop = 0xCC;
  ASSERT_EQ(b.blt(12, c), 1u);
  EXPECT_EQ(b.mem().read8(mono.line(0)), 0xF8);
  Surface dst = b.make(Kind::Bitmap, 8, 1, 16);
  c.dest = dst.header;
  ASSERT_EQ(b.blt(9, c), 1u);
}

TEST(SwBitBltPat, BrushAlignmentAndMonochromeModes) {
  BlitBoard b(16);
  RefBrush colour;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) colour.colour[r][k] = uint32_t(0x100 * r + k);
  Surface s = b.make(Kind::Bitmap, 16, 2, 16);
  BlitBoard::Call c{s.header, {}, b.brush(colour).ptr, b.drawmode(2, 0, 0)};
  c.dx = 5;
  c.dy = 1;
  c.w = 4;
  c.h = 1;
  c.rop = 0xF0;
  ASSERT_EQ(b.blt(10, c), 1u);
  EXPECT_EQ(b.get(s, 5, 1), 0x105u);  // column 5
  EXPECT_EQ(b.get(s, 8, 1), 0x100u);  // the fourth pixel: column 0

  // A hatched brush drawn TRANSPARENT whose foreground is bkColor changes only its 0 bits.
  RefBrush hatch;
  hatch.style = 2;
  hatch.fg = 0x1234;
  hatch.bg = 0x0777;
  for (auto& row : hatch.mask_rows) row = 0xF0;
  const sim::FarPtr16 hb = b.brush(hatch).ptr;
  for (int x = 0; x < 8; ++x) b.put(s, x, 0, 0x0001);
  BlitBoard::Call t{s.header, {}, hb, b.drawmode(1, 0x1234, 0)};
  t.w = 8;
  t.h = 1;
  t.rop = 0xF0;
  ASSERT_EQ(b.blt(10, t), 1u);
  EXPECT_EQ(b.get(s, 0, 0), 0x0001u);
  EXPECT_EQ(b.get(s, 7, 0), 0x0777u);
  t.drawmode = b.drawmode(2, 0x1234, 0);
  ASSERT_EQ(b.blt(10, t), 1u);
  EXPECT_EQ(b.get(s, 0, 0), 0x1234u);
  // Both colours bkColor: the 1 bits are left and the 0 bits still get the brush's +0x0A.
  hatch.bg = 0x1234;
  t.brush = b.brush(hatch).ptr;
  t.drawmode = b.drawmode(1, 0x1234, 0);
  for (int x = 0; x < 8; ++x) b.put(s, x, 0, 0x0001);
  ASSERT_EQ(b.blt(10, t), 1u);
  EXPECT_EQ(b.get(s, 0, 0), 0x0001u);
  EXPECT_EQ(b.get(s, 7, 0), 0x1234u);
  t.brush = hb;
  // PATINVERT under TRANSPARENT leaves a pixel whose result would be bkColor.
  b.put(s, 0, 0, 0x1234 ^ 0x0042);
  t.drawmode = b.drawmode(1, 0x0042, 0);
  t.rop = 0x5A;
  t.w = 1;
  ASSERT_EQ(b.blt(10, t), 1u);
  EXPECT_EQ(b.get(s, 0, 0), 0x1234u ^ 0x0042u);

  // A patterned brush with colours from the drawing mode gets them written into the brush.
  RefBrush pattern;
  pattern.style = 3;
  pattern.flags = 4;
  const Brush pb = b.brush(pattern);
  BlitBoard::Call p{s.header, {}, pb.ptr, b.drawmode(2, 0xFFFF1234, 0x80005678)};
  p.w = 1;
  p.h = 1;
  p.rop = 0xF0;
  ASSERT_EQ(b.blt(10, p), 1u);
  EXPECT_EQ(b.mem().read32(pb.linear + 0x04), 0x1234u);
  EXPECT_EQ(b.mem().read32(pb.linear + 0x0A), 0x5678u);
}

// A span list at the scratch buffer's start: clip rectangle, runs, end word.
uint32_t WriteSpans(BlitBoard& b, std::vector<int16_t> words) {
  const uint32_t at = sim::layout::kScratchBuffer + 0x5388;
  for (size_t i = 0; i < words.size(); ++i) b.mem().write16(at + 2 * uint32_t(i), uint16_t(words[i]));
  return at;
}

TEST(SpanFills, ClippedToTheListAndTheBitmap) {
  for (int bpp : {16, 1}) {
    BlitBoard b(16);
    Surface s = b.make(Kind::Bitmap, 20, 6, bpp);
    RefBrush solid;
    solid.flags = 1 | 2;
    solid.colour[0][0] = 0xFF;
    const uint32_t list = WriteSpans(b, {-10, -10, 12, 100,       // clip: left, top, right, bottom
                                         -2, 4, -5, 3, 10, 10, 8, 30, 0, 20,  // y -2, four lines
                                         5, 1, 2, 4,              // y 5
                                         9, 1, 0, 20,             // beyond the bitmap
                                         int16_t(0x8000)});
    BlitBoard::Call c{s.header, sim::FarPtr16::from_dword(list), b.brush(solid).ptr,
                      b.drawmode(2 | 8, 0, 0)};
    c.w = 1;
    c.h = 1;
    c.rop = 0xF0;
    ASSERT_EQ(b.blt(bpp == 1 ? 32 : 10, c), 1u) << bpp;
    const uint32_t on = bpp == 1 ? 1 : 0xFF;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool want = (y == 0 && x >= 8 && x < 12) || (y == 1 && x < 12) ||
                          (y == 5 && x >= 2 && x < 4);
        ASSERT_EQ(b.get(s, x, y) == on, want) << bpp << " " << x << "," << y;
      }
    // Destination-only codes fill the spans too, not the frame's rectangle.
    const uint32_t inv = WriteSpans(b, {0, 0, 20, 6, 3, 1, 0, 2, int16_t(0x8000)});
    c.src = sim::FarPtr16::from_dword(inv);
    c.rop = 0x00;
    ASSERT_EQ(b.blt(bpp == 1 ? 32 : 10, c), 1u);
    EXPECT_EQ(b.get(s, 0, 3), 0u);
    EXPECT_EQ(b.get(s, 0, 0), bpp == 1 ? 0u : b.get(s, 0, 0));
    // A list that runs to the end of the scratch buffer without its end word is refused.
    for (uint32_t a = 0; a < 0x10000; a += 2) b.mem().write16(sim::layout::kScratchBuffer + a, 0);
    c.src = sim::FarPtr16::from_dword(sim::layout::kScratchBuffer);
    EXPECT_EQ(b.blt(bpp == 1 ? 32 : 10, c), 0u);
  }
}

TEST(MonoBitBlt, EdgeMasksAndSolidShortcuts) {
  BlitBoard b(16);
  Surface s = b.make(Kind::Bitmap, 32, 1, 1);
  const uint32_t row = s.line(0);
  b.mem().write32(row, 0xFFFFFFFF);
  BlitBoard::Call c{s.header, {}, {}, b.drawmode(2, 0, 0)};
  c.dx = 3;
  c.w = 17;
  c.h = 1;
  c.rop = 0x00;  // BLACKNESS from x = 3 over 17 pixels
  ASSERT_EQ(b.blt(12, c), 1u);
  EXPECT_EQ(b.mem().read8(row), 0xE0);
  EXPECT_EQ(b.mem().read8(row + 1), 0x00);
  EXPECT_EQ(b.mem().read8(row + 2), 0x0F);
  EXPECT_EQ(b.mem().read8(row + 3), 0xFF);
  c.dx = 5;
  c.w = 2;
  c.rop = 0x55;  // one byte under LeftEdgeMask[5] AND RightEdgeMask[6] = 0x06
  b.mem().write8(row, 0x00);
  ASSERT_EQ(b.blt(12, c), 1u);
  EXPECT_EQ(b.mem().read8(row), 0x06);

  RefBrush solid;
  solid.flags = 2;
  for (uint8_t sb : {uint8_t(0x00), uint8_t(0xFF)}) {
    solid.colour[0][0] = sb;
    const sim::FarPtr16 br = b.brush(solid).ptr;
    BlitBoard::Call p{s.header, {}, br, b.drawmode(2, 0, 0)};
    p.w = 8;
    p.h = 1;
    b.mem().write8(row, 0x3C);
    p.rop = 0xFA;
    ASSERT_EQ(b.blt(12, p), 1u);
    EXPECT_EQ(b.mem().read8(row), sb ? 0xFF : 0x3C);
    b.mem().write8(row, 0x3C);
    p.rop = 0x50;  // white inverts, black clears
    ASSERT_EQ(b.blt(12, p), 1u);
    EXPECT_EQ(b.mem().read8(row), sb ? 0xC3 : 0x00);
  }
}

TEST(MonoBitBlt, HatchAndAnchoredPatterns) {
  BlitBoard b(16);
  Surface s = b.make(Kind::Bitmap, 24, 1, 1);
  RefBrush hatch;
  hatch.style = 2;
  hatch.fg = 0;
  hatch.bg = 0x7FFF;
  for (auto& r : hatch.mask_rows) r = 0x81;
  BlitBoard::Call c{s.header, {}, b.brush(hatch).ptr, b.drawmode(2, 0, 0)};
  c.w = 8;
  c.h = 1;
  c.rop = 0xF0;
  ASSERT_EQ(b.blt(12, c), 1u);
  EXPECT_EQ(b.mem().read8(s.line(0)), 0x7E);  // hatch lines as 0 bits
  // A colour pattern converted to 1 bit, drawn at x = 3 and x = 11: the same columns.
  RefBrush colour;
  colour.style = 4;
  for (int k = 0; k < 8; ++k) colour.colour[0][k] = k % 3 ? 0x1111 : 0x8000 | 0x2222;
  BlitBoard::Call p{s.header, {}, b.brush(colour).ptr, b.drawmode(2, 0x2222, 0)};
  p.dx = 3;
  p.w = 4;
  p.h = 1;
  p.rop = 0xF0;
  ASSERT_EQ(b.blt(12, p), 1u);
  p.dx = 11;
  ASSERT_EQ(b.blt(12, p), 1u);
  for (int x = 3; x < 7; ++x) EXPECT_EQ(b.get(s, x, 0), b.get(s, x + 8, 0)) << x;
  // The background compare masks both sides: a pixel with bit 15 still counts as background.
  EXPECT_EQ(b.get(s, 3, 0), 1u);
}

TEST(MonoTemp, SizesOfTheTemporaryBitmap) {
  // A 16-bpp source with a pattern code goes through a temporary 1-bit copy: 65536 bytes fit
  // the scratch buffer; one line more takes a host block with segments (width 100: 13 bytes a
  // line, 5041 lines a segment, 3 fill bytes), freed before the call returns.
  for (int lines : {5041, 5042}) {
    BlitBoard b(16);
    Surface src = b.make(Kind::Bitmap, 100, lines, 16);
    Surface dst = b.make(Kind::Bitmap, 100, lines, 1);
    RefBrush solid;
    solid.flags = 2;
    solid.colour[0][0] = 0xFF;
    BlitBoard::Call c{dst.header, src.header, b.brush(solid).ptr, b.drawmode(2, 0, 0)};
    c.w = 100;
    c.h = lines;
    c.rop = 0xB8;
    b.rig().host.clear_routine_calls();
    ASSERT_EQ(b.blt(32, c), 1u);
    const uint32_t hdr = b.rig().host.scratch_area_linear();
    EXPECT_EQ(b.mem().read16(hdr + bm::kWidthBytes), 13);
    const bool big = lines * 13 > 0x10000;
    EXPECT_EQ(b.mem().read16(hdr + bm::kScanSegment), big ? 5041 : 0);
    EXPECT_EQ(b.mem().read16(hdr + bm::kFillBytes), big ? 3 : 0);
    EXPECT_EQ(b.rig().host.routine_calls().size(), big ? 2u : 0u);
    EXPECT_TRUE(b.rig().host.problems().empty());
    EXPECT_EQ(b.mem().read8(b.rig().host.host_shared() + 0x59) & 1, big ? 0 : 1);
  }
}

TEST(MonoTemp, RefusedAllocationAnswersZero) {
  BlitBoard b(16);
  Surface src = b.make(Kind::Bitmap, 100, 5042, 16);
  Surface dst = b.make(Kind::Bitmap, 100, 5042, 1);
  RefBrush solid;
  solid.flags = 2;
  BlitBoard::Call c{dst.header, src.header, b.brush(solid).ptr, b.drawmode(2, 0, 0)};
  c.w = 100;
  c.h = 5042;
  c.rop = 0xB8;
  b.rig().host.heap().refuse_blocks = 1;
  EXPECT_EQ(b.blt(32, c), 0u);
  // Row 12 called from outside a row-46 call cannot call out to the host either.
  EXPECT_EQ(b.blt(12, c), 0u);
  EXPECT_EQ(b.blt(32, c), 1u);
}

TEST(Overlap, EveryDirectionAsThroughACopy) {
  for (int bits : {16, 32}) {
    for (int dx : {-1, 0, 1})
      for (int dy : {-1, 0, 1})
        for (uint8_t code : {uint8_t(0xCC), uint8_t(0x66), uint8_t(0xB8)}) {
          BlitBoard b(bits);
          std::mt19937 rng(uint32_t(dx * 3 + dy + 7));
          Surface s = b.make(Kind::DibTop, 12, 10, bits);
          b.fill_random(s, rng);
          RefBrush colour;
          for (auto& row : colour.colour)
            for (auto& px : row) px = rng();
          RefImage want = b.image(s);
          const RefImage before = want;
          RefCall rc;
          rc.slot = code == 0xB8 ? 11 : 9;
          rc.rop = code;
          rc.dx = 2 + dx, rc.dy = 2 + dy, rc.sx = 2, rc.sy = 2, rc.w = 8, rc.h = 6;
          rc.src = &before;
          rc.src_is_dest = true;
          rc.brush = &colour;
          RefBlit(bits, want, rc);
          BlitBoard::Call c{s.header, s.header, b.brush(colour).ptr, b.drawmode(2, 0, 0)};
          c.dx = rc.dx, c.dy = rc.dy, c.sx = 2, c.sy = 2, c.w = 8, c.h = 6;
          c.rop = code;
          ASSERT_EQ(b.blt(rc.slot, c), 1u);
          EXPECT_EQ(b.image(s), want) << bits << " " << dx << "," << dy << " " << int(code);
        }
  }
}

}  // namespace
}  // namespace kz::gen1::test

namespace kz::gen1::test {
namespace {

// The 8-bit build maps screen pixels through the host's second translate table while its
// translate byte is set; a device bitmap in video memory is never mapped, and the byte is as
// before afterwards.
TEST(Translate, ScreenPixelsOfTheEightBitBuild) {
  BlitBoard b(8, 32, 8);
  const uint32_t hsb = b.rig().host.host_shared();
  const uint32_t table = b.mem().read32(hsb + 0x54);
  for (uint32_t i = 0; i < 256; ++i) b.mem().write16(table + 2 * i, uint16_t(0x5500 | (255 - i)));
  b.mem().write8(hsb + 0x58, 1);
  Surface screen = b.screen();
  Surface dev = b.device(8, 2, 0x8000);
  for (int x = 0; x < 8; ++x) {
    b.put(screen, x, 0, uint32_t(x + 10));
    b.put(dev, x, 0, uint32_t(x + 10));
  }
  RefBrush solid;
  solid.flags = 1;
  Surface dst = b.make(Kind::Bitmap, 8, 1, 8);
  for (const Surface* src : {&screen, &dev}) {
    BlitBoard::Call c{dst.header, src->header, b.brush(solid).ptr, b.drawmode(2, 0, 0)};
    c.w = 8;
    c.h = 1;
    c.rop = 0xCC;  // the source through slot 11
    ASSERT_EQ(b.blt(11, c), 1u);
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(b.get(dst, x, 0), src == &screen ? 255u - (x + 10) : uint32_t(x + 10));
  }
  // Onto 1 bit: the background compare sees translated screen pixels, untranslated device ones.
  Surface mono = b.make(Kind::Bitmap, 8, 1, 1);
  for (const Surface* src : {&screen, &dev}) {
    BlitBoard::Call c{mono.header, src->header, {}, b.drawmode(2, src == &screen ? 255 - 12 : 12, 0)};
    c.w = 8;
    c.h = 1;
    c.rop = 0xCC;
    ASSERT_EQ(b.blt(12, c), 1u);
    EXPECT_EQ(b.mem().read8(mono.line(0)), 0x20) << (src == &screen ? "screen" : "device");
    EXPECT_EQ(b.mem().read8(hsb + 0x58), 1);
  }
}

// What a run holds in the simulated machine: selectors, regions, host blocks.
struct Held {
  size_t selectors, regions, blocks;
  friend bool operator==(const Held&, const Held&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Held& h) {
    return o << h.selectors << " selectors, " << h.regions << " regions, " << h.blocks << " blocks";
  }
};

TEST(RepeatedCalls, HoldNothingMoreInTheMachine) {
  // Every BitBlt entry, a read-back, a temporary 1-bit copy, the offscreen slots and export
  // function 4, called again and again with the host's records made and given back per call.
  BlitBoard b(16);
  sim::HostDriver& host = b.rig().host;
  const Surface m = b.make(Kind::Bitmap, 16, 16, 16);
  const Surface mono = b.make(Kind::Bitmap, 16, 16, 1);
  const Surface screen = b.screen();
  RefBrush solid;
  solid.flags = 1;
  const sim::FarPtr16 brush = b.brush(solid).ptr;
  const sim::HostMemory::Block lines = host.heap().alloc_block(16);
  b.mem().write16(lines.linear + 6, 200);
  host.call_dword(16, sim::FarPtr16{0, lines.selector}.dword());
  const sim::DeviceBitmap dev = sim::make_device_bitmap(host, 32, 32);
  auto held = [&] {
    return Held{b.m().desc.allocated(), b.mem().regions().size(), host.heap().live_blocks()};
  };
  auto round = [&] {
    const sim::FarPtr16 dm = b.drawmode(2, 0, 0);
    const struct {
      int slot;
      sim::FarPtr16 dest, src, brush;
      uint8_t rop;
    } calls[] = {{8, m.header, {}, {}, 0x55},           {9, m.header, screen.header, {}, 0xCC},
                 {10, m.header, {}, brush, 0xF0},       {11, m.header, m.header, brush, 0xB8},
                 {32, mono.header, screen.header, {}, 0xCC}, {4, screen.header, {}, {}, 0x55},
                 {5, screen.header, m.header, {}, 0xCC}, {6, screen.header, {}, brush, 0xF0},
                 {7, screen.header, m.header, brush, 0xB8}};
    for (const auto& c : calls) {
      BlitBoard::Call call{c.dest, c.src, c.brush, dm};
      call.w = call.h = 8;
      call.rop = c.rop;
      EXPECT_EQ(b.blt(c.slot, call), 1u) << c.slot;
    }
    EXPECT_EQ(host.call_dword(18, dev.header), 1u);
    EXPECT_EQ(host.call_dword(19, dev.header), 1u);
    const sim::HostMemory::Block rec = host.heap().alloc_block(24);
    sim::Regs r;
    r.record_selector = rec.selector;
    host.call_export(4, r);
    host.heap().free_block(rec.handle);
    host.heap().free_selector(dm.sel);
    b.rig().fifo.log().clear();
  };
  round();
  const Held first = held();
  for (int i = 0; i < 100; ++i) round();
  EXPECT_EQ(held(), first);
  EXPECT_TRUE(host.problems().empty());
}

}  // namespace
}  // namespace kz::gen1::test
