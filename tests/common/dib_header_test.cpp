// What every DIB transfer reads first: the header checks, the colour table, the band arithmetic
// and the clip (worked examples, and the cases that once went wrong).
#include <gtest/gtest.h>

#include <vector>

#include "cores/common/dib/dib_band.h"
#include "cores/common/dib/dib_header.h"

namespace kz::core::dib {
namespace {

constexpr uint32_t kBase = 0x100000;

// A BITMAPINFO in memory of its own, reached through a selector of `limit` + 1 bytes.
struct Info {
  sim::Machine m;
  sim::FarPtr16 ptr;
  explicit Info(uint32_t limit = 0xFFF) {
    m.mem.map_ram("info", kBase, 0x1000);
    ptr = {0, m.desc.allocate({.base = kBase, .limit = limit})};
  }
  void header(uint32_t size, int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t clr_used = 0,
              uint16_t planes = 1) {
    m.mem.write32(kBase + kBiSize, size);
    m.mem.write32(kBase + kBiWidth, uint32_t(w));
    m.mem.write32(kBase + kBiHeight, uint32_t(h));
    m.mem.write16(kBase + kBiPlanes, planes);
    m.mem.write16(kBase + kBiBitCount, bpp);
    m.mem.write32(kBase + kBiCompression, compression);
    m.mem.write32(kBase + kBiClrUsed, clr_used);
  }
  void masks(uint32_t r, uint32_t g, uint32_t b) {
    m.mem.write32(kBase + 40, r);
    m.mem.write32(kBase + 44, g);
    m.mem.write32(kBase + 48, b);
  }
  Early check(DibHeader& h) { return ReadDibHeader(m, ptr, h); }
};

TEST(DibHeader, ChecksAnswerAsTheTransfersDo) {
  struct Case {
    const char* name;
    uint32_t size;
    uint16_t bpp, planes;
    uint32_t compression;
    uint32_t r, g, b;
    Early want;
    bool rgb565;
  };
  const Case cases[] = {
      {"plain 24 bits", 40, 24, 1, kBiRgb, 0, 0, 0, std::nullopt, false},
      {"an old 12-byte header", 12, 8, 1, kBiRgb, 0, 0, 0, kRefused, false},
      {"a 39-byte header", 39, 8, 1, kBiRgb, 0, 0, 0, kRefused, false},
      {"two planes", 40, 8, 2, kBiRgb, 0, 0, 0, 0u, false},
      {"5-5-5 masks", 40, 16, 1, kBiBitfields, 0x7C00, 0x3E0, 0x1F, std::nullopt, false},
      {"5-6-5 masks", 40, 16, 1, kBiBitfields, 0xF800, 0x7E0, 0x1F, std::nullopt, true},
      {"8-8-8 masks", 40, 32, 1, kBiBitfields, 0xFF0000, 0xFF00, 0xFF, std::nullopt, false},
      {"other 16-bit masks", 40, 16, 1, kBiBitfields, 0xF800, 0x7C0, 0x3F, kRefused, false},
      {"8-8-8 masks at 16 bits", 40, 16, 1, kBiBitfields, 0xFF0000, 0xFF00, 0xFF, kRefused, false},
      {"masks at 24 bits", 40, 24, 1, kBiBitfields, 0xFF0000, 0xFF00, 0xFF, kRefused, false},
      // A larger header: the masks are still read at offset 40.
      {"masks of a 108-byte header", 108, 16, 1, kBiBitfields, 0xF800, 0x7E0, 0x1F, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Info info;
    info.header(c.size, 10, 10, c.bpp, c.compression, 0, c.planes);
    info.masks(c.r, c.g, c.b);
    if (c.size > 52) info.m.mem.write32(kBase + c.size, 0x12345678);  // what lies at biSize is not a mask
    DibHeader h;
    EXPECT_EQ(info.check(h), c.want);
    if (!c.want) {
      EXPECT_EQ(h.rgb565, c.rgb565);
    }
  }
}

TEST(DibHeader, UnreadableHeadersAnswerZero) {
  Info info(20);  // the selector covers half a header
  info.header(40, 10, 10, 8, kBiRgb);
  DibHeader h;
  EXPECT_EQ(info.check(h), 0u);
  EXPECT_EQ(ReadDibHeader(info.m, {}, h), 0u);
}

TEST(DibHeader, RunLengthFormatsNeedTheirDepthAndABottomUpDib) {
  DibHeader h;
  h.height = 5;
  for (auto [compression, bpp, height, ok] :
       {std::tuple{kBiRle8, 8, 5, true}, {kBiRle4, 4, 5, true}, {kBiRle8, 4, 5, false},
        {kBiRle4, 8, 5, false}, {kBiRle8, 8, -5, false}, {4u, 8, 5, false}}) {
    h.compression = compression;
    h.bit_count = uint16_t(bpp);
    h.height = height;
    EXPECT_EQ(CheckRleHeader(h).has_value(), !ok) << compression << " " << bpp << " " << height;
  }
}

TEST(DibHeader, ColourTableEntriesPastTheCountOrTheSelectorAreBlack) {
  Info info(40 + 4 * 6 - 1);  // the selector ends after six entries
  info.header(40, 4, 4, 8, kBiRgb, 4);
  for (uint32_t i = 0; i < 8; ++i) info.m.mem.write32(kBase + 40 + 4 * i, 0x100 + i);
  DibHeader h;
  ASSERT_FALSE(info.check(h));
  std::array<uint32_t, 256> t = ReadColourTable(info.m, h, 256, 4);
  EXPECT_EQ(t[3], 0x103u);
  EXPECT_EQ(t[4], 0u);  // past biClrUsed
  h.clr_used = 0;       // 0 means all 256, but the selector holds six
  t = ReadColourTable(info.m, h, 256, 4);
  EXPECT_EQ(t[5], 0x105u);
  EXPECT_EQ(t[6], 0u);
  h.clr_used = 300;  // more than 256 means 256
  EXPECT_EQ(TableEntries(h, 256), 256u);
  EXPECT_EQ(ReadColourTable(info.m, h, 4, 2)[2], 0x101u);  // words: entry 1's low half
}

TEST(DibBand, BottomUpBandsLandBelowTheDibsTop) {
  const ClipRect open{0, 0, 2048, 0x4000};
  // Height 100, band 10 + 20: lines 29 down to 10 at rows 70 to 89; buffer line 19 first.
  std::optional<Band> b = ClipBand(10, 20, 100, 0, open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->y, 70);
  EXPECT_EQ(b->lines, 20);
  EXPECT_EQ(b->first, 19);
  EXPECT_EQ(b->step, -1);
  // More lines than lie above the start: H - start lines, starting the excess lower.
  b = ClipBand(90, 20, 100, 0, open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->lines, 10);
  EXPECT_EQ(b->y, 10);
  EXPECT_EQ(b->first, 9);
  // A start below the bottom: the buffer starts at line 0.
  b = ClipBand(-5, 10, 100, 0, open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->lines, 5);
  EXPECT_EQ(b->y, 95);
  EXPECT_EQ(b->first, 4);
  EXPECT_FALSE(ClipBand(100, 5, 100, 0, open));
  EXPECT_FALSE(ClipBand(0, -1, 100, 0, open));
}

TEST(DibBand, AClipTopCuttingABandStartsAtTheRightLineAndStaysInTheBand) {
  // Rows 70 to 89 with the clip's top at 80: lines 19 down to 10, ten of them, none below the band.
  const std::optional<Band> b = ClipBand(10, 20, 100, 0, {0, 80, 2048, 0x4000});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->y, 80);
  EXPECT_EQ(b->lines, 10);
  EXPECT_EQ(b->first, 9);
  EXPECT_EQ(b->first + (b->lines - 1) * b->step, 0);
  // The bottom clips too.
  const std::optional<Band> c = ClipBand(10, 20, 100, 0, {0, 0, 2048, 75});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->lines, 5);
}

TEST(DibBand, TopDownBandsStartAtTheirTopLine) {
  const ClipRect open{0, 0, 2048, 0x4000};
  std::optional<Band> b = ClipBand(10, 20, -100, 5, open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->y, 5);
  EXPECT_EQ(b->lines, 20);
  EXPECT_EQ(b->first, 0);
  EXPECT_EQ(b->step, 1);
  b = ClipBand(10, 20, -100, 5, {0, 10, 2048, 0x4000});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->y, 10);
  EXPECT_EQ(b->lines, 15);
  EXPECT_EQ(b->first, 5);
  // A band reaching above the top: the buffer starts at the DIB's top line.
  b = ClipBand(90, 20, -100, 0, open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->lines, 10);
  EXPECT_EQ(b->first, 0);
}

TEST(DibBand, RunLengthBandsSkipWhatLiesBelowTheClip) {
  // A clip bottom two rows above the bitmap's bottom: the first two decoded lines are skipped.
  std::optional<RleBand> b = ClipRleBand(0, 10, 10, 0, {0, 0, 2048, 8});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->y, 9);
  EXPECT_EQ(b->skip, 2);
  EXPECT_EQ(b->lines, 8);
  // The top clip takes lines from the end.
  b = ClipRleBand(0, 10, 10, 0, {0, 3, 2048, 0x4000});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->lines, 7);
  EXPECT_EQ(b->skip, 0);
  // A band inside the DIB lands where its lines land in an uncompressed transfer.
  b = ClipRleBand(2, 4, 10, 0, {0, 0, 2048, 0x4000});
  const std::optional<Band> u = ClipBand(2, 4, 10, 0, {0, 0, 2048, 0x4000});
  ASSERT_TRUE(b && u);
  EXPECT_EQ(b->y, u->y + u->lines - 1);  // the first decoded line is the band's lowest
  EXPECT_FALSE(ClipRleBand(0, 10, -10, 0, {0, 0, 2048, 0x4000}));
}

TEST(DibBand, TheClipIsCutToTheDestination) {
  EXPECT_EQ(TransferClip(ClipRect{-5, -3, 500, 40}, {0, 0, 2048, 0x4000}, 64, 48), (ClipRect{0, 0, 64, 40}));
  EXPECT_EQ(TransferClip(std::nullopt, {0, 0, 2048, 0x4000}, 64, 48), (ClipRect{0, 0, 64, 48}));
  EXPECT_EQ(ClipWidth(60, 10, {0, 0, 64, 48}), 4);
  EXPECT_EQ(ClipWidth(2, 10, {0, 0, 64, 48}), 10);
  EXPECT_LE(ClipWidth(70, 10, {0, 0, 64, 48}), 0);
}

}  // namespace
}  // namespace kz::core::dib

namespace kz::core::dib {
namespace {

// A selector wider than its block (the flat selector is the widest) covers bytes that no memory
// holds: a header there is refused, not read.
TEST(DibHeader, AHeaderWithoutMemoryBehindItsSelectorIsRefused) {
  for (const uint32_t off : {0xFF8u, 0xFFCu, 0x2000u}) {
    Info info(0xFFFFF);
    info.header(40, 8, 8, 8, kBiRgb);
    if (off < 0x1000) info.m.mem.write32(kBase + off, 40);
    info.ptr.off = uint16_t(off);
    DibHeader h;
    EXPECT_EQ(info.check(h), Early(0u)) << std::hex << off;
  }
}

}  // namespace
}  // namespace kz::core::dib
