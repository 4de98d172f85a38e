// SetDIBitsToDevice of the second generation (slot 36) against the first generation's on the same
// calls: random DIBs of every depth, random bands, clips and run-length streams onto the screen
// and device bitmaps, and the files of the BMP suite, under the ring's timings. The screens agree
// pixel for pixel after the colour rules that differ between the generations, each named where it
// is used:
// - the 16-bit screens: the first generation's are 5-5-5, the second's 5-6-5: red and blue are
//   the same, the second's green has one bit more below the first's;
// - "table rule" (16-bit build, 4- and 8-bit colour tables and run-length colours): the second
//   generation lowers green by 2 where the first lowers it by 4, and the first truncates the 8-bit
//   tables the second biases; the random tables hold channels 8k + 4, on which both agree, and the
//   files' own tables agree up to one step of 5 bits;
// - "chip widening" (32-bit build, 16-bit DIBs): the first generation widens 5-bit fields with
//   their low bits (c << 3 | c & 7), the second's chip with their top bits (c << 3 | c >> 2): the
//   top 5 (6) bits agree;
// - "exact 4-bit tables" (32-bit build): the first generation cuts 4-bit table colours to 5 bits,
//   the second sends them whole: the random tables hold channels whose 5-bit widening is
//   themselves.
// Then the worked cases of the streams, and the indexed image's colour table, which the core
// rewrites only after the chip has finished the image that reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cores/common/dib/dib_header.h"
#include "cores/gen2/hw_info_block.h"
#include "sim/chip/chip_log.h"
#include "tests/gen1/dib_fixture.h"
#include "tests/gen2/second_generation_board.h"

#ifndef KZ_BMPSUITE_DIR
#define KZ_BMPSUITE_DIR "../shared/bmpsuite"
#endif

namespace kz::gen2::test {
namespace {

using gen1::test::BlitBoard;
using gen1::test::DibCall;
using gen1::test::Kind;
using gen1::test::PlacedDib;
using gen1::test::Surface;
using gen1::test::TestDib;

constexpr int kW = 64, kH = 48;

// How far the generations' colours may differ for a DIB (the rules above).
enum class Rule { Exact, TableStep, ChipWidening555, ChipWidening565, Exact4BitTables };

Rule RuleOf(int bits, const TestDib& d, bool own_table) {
  const bool rle = d.compression == 1 || d.compression == 2;
  if (bits == 32 && d.bpp == 16 && !rle) return d.rgb565 ? Rule::ChipWidening565 : Rule::ChipWidening555;
  if (bits == 32 && own_table && d.bpp == 4 && !rle) return Rule::Exact4BitTables;
  if (bits == 16 && own_table && (d.bpp == 4 || d.bpp == 8)) return Rule::TableStep;
  return Rule::Exact;
}

// Whether the second generation's pixel p2 is what the first generation's p1 is, under `rule`.
bool Same(int bits, Rule rule, uint32_t p1, uint32_t p2) {
  if (bits == 8) return p1 == p2;
  if (bits == 32) {
    const uint32_t mask = rule == Rule::ChipWidening555 || rule == Rule::Exact4BitTables ? 0xF8F8F8
                          : rule == Rule::ChipWidening565                             ? 0xF8FCF8
                                                                                      : 0xFFFFFF;
    return ((p1 ^ p2) & mask) == 0;
  }
  const int32_t r1 = int32_t(p1 >> 10 & 31), g1 = int32_t(p1 >> 5 & 31), b1 = int32_t(p1 & 31);
  const int32_t r2 = int32_t(p2 >> 11 & 31), g2 = int32_t(p2 >> 6 & 31), b2 = int32_t(p2 & 31);
  if (rule == Rule::TableStep) {
    // The biased rule of one generation against the truncating or the other biased one.
    auto near = [](int32_t a, int32_t b) { return a - b >= -1 && a - b <= 1; };
    return near(r1, r2) && near(g1, g2) && near(b1, b2);
  }
  return r1 == r2 && g1 == g2 && b1 == b2;
}

// A first-generation 16-bit pixel as the second generation's screen holds the same colour.
uint32_t To565(uint32_t p) { return (p >> 10 & 31) << 11 | (p >> 5 & 31) << 6 | (p & 31); }

struct Pair {
  BlitBoard one, two;
  Pair(int bits) : one(bits, kW, kH), two(bits, kW, kH, &LoadSecondGeneration) {}
};

struct Dests {
  Surface one, two;
  int w, h;
};
Dests Screens(Pair& p) { return {p.one.screen(), p.two.screen(), kW, kH}; }
Dests Devices(Pair& p) {
  // Below the visible screen, as the offscreen managers place them.
  const uint32_t off1 = p.one.rig().host.pitch() * (kH + 2), off2 = p.two.rig().host.pitch() * (kH + 2);
  return {p.one.device(40, 20, off1), p.two.device(40, 20, off2), 40, 20};
}

// Both destinations filled with the same colours.
void FillBoth(Pair& p, const Dests& d, std::mt19937& rng) {
  p.one.rig().chip_idle();
  p.two.rig().chip_idle();
  p.one.fill_random(d.one, rng);
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      const uint32_t v = p.one.get(d.one, x, y);
      p.two.put(d.two, x, y, p.one.bits() == 16 ? To565(v) : v);
    }
}

void ExpectSame(Pair& p, const Dests& d, Rule rule, const std::string& what) {
  p.one.rig().chip_idle();
  p.two.rig().chip_idle();
  int bad = 0;
  for (int y = 0; y < d.h && bad < 4; ++y)
    for (int x = 0; x < d.w && bad < 4; ++x) {
      const uint32_t a = p.one.get(d.one, x, y), b = p.two.get(d.two, x, y);
      if (!Same(p.one.bits(), rule, a, b)) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") first 0x" << std::hex << a << " second 0x" << b;
        ++bad;
      }
    }
}

// The chip's defaults after a transfer: the screen's surface on subchannel 2, the default clip
// (as high as video memory is now, or as it was when the transfer did not change the clip).
void ExpectDefaults(BlitBoard& two, uint32_t clip_before) {
  two.rig().chip_idle();
  const sim::GraphicsEngine& e = two.rig().engine;
  const uint32_t clip = e.value(0x1060, 0x304);
  if (clip != clip_before) {
    EXPECT_EQ(clip, uint32_t(two.hw(hwinfo::kVramLines) & 0xFFFF) << 16 | 0x800);
  }
  EXPECT_EQ(two.rig().ring.bound(2), 0x1F00u);
  EXPECT_EQ(two.rig().ring.bound(4), 0x1300u);
  EXPECT_EQ(e.value(0x1060, 0x300), 0u);
  EXPECT_EQ(e.value(0x1F00, 0x304) & 0xFFFF, two.rig().host.pitch());
  EXPECT_EQ(e.value(0x1F00, 0x30C), 0u);
}

// Random tables on whose colours the rules of both generations agree (see above).
void Agreeable(int bits, TestDib& d) {
  for (uint32_t& e : d.table) {
    if (bits == 8) continue;
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
      const uint32_t k = e >> (s + 3) & 31;
      const uint32_t c = bits == 16 ? 8 * k + 4 : k << 3 | k >> 2;
      out |= c << s;
    }
    e = out;
  }
}

// A random RLE stream of `lines` lines: runs, absolute runs, deltas, ends of line, sometimes no end.
std::vector<uint8_t> RandomRle(std::mt19937& rng, bool rle8, int w, int lines) {
  std::vector<uint8_t> s;
  for (int y = 0; y < lines; ++y) {
    int x = 0;
    while (x < w + 4 && rng() % 6) {
      const int kind = int(rng() % 8);
      if (kind < 4) {
        const int n = int(rng() % 12) + 1;
        s.push_back(uint8_t(n));
        s.push_back(uint8_t(rng()));
        x += n;
      } else if (kind < 7) {
        const int n = int(rng() % 9) + 3;
        s.push_back(0);
        s.push_back(uint8_t(n));
        const int bytes = rle8 ? n : (n + 1) / 2;
        for (int i = 0; i < (bytes + 1) / 2 * 2; ++i) s.push_back(uint8_t(rng()));
        x += n;
      } else {
        s.insert(s.end(), {0, 2, uint8_t(rng() % 4), uint8_t(rng() % 2)});
      }
    }
    s.insert(s.end(), {0, 0});
  }
  if (rng() % 4) s.insert(s.end(), {0, 1});
  return s;
}

const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

struct Timing {
  sim::ChannelRing::Policy policy;
  sim::ChannelRing::Drawing drawing;
};

class SetDIBits2 : public testing::TestWithParam<std::tuple<int, Timing>> {};

TEST_P(SetDIBits2, RandomTransfersDrawTheFirstGenerationsPixels) {
  const int bits = std::get<0>(GetParam());
  const Timing timing = std::get<1>(GetParam());
  Pair p(bits);
  p.two.rig().ring.set_policy(timing.policy, 3);
  p.two.rig().ring.set_drawing(timing.drawing);
  std::mt19937 rng(bits * 31 + int(timing.policy));
  for (int t = 0; t < 150; ++t) {
    const Dests dest = t % 3 == 2 ? Devices(p) : Screens(p);
    FillBoth(p, dest, rng);
    const int w = int(rng() % 45) + 1, h = int(rng() % 20) + 1;
    TestDib d;
    if (t % 5 == 4) {
      const bool rle8 = rng() % 2;
      d = gen1::test::RandomDib(rng, bits, rle8 ? 8 : 4, w, h);
      d.compression = rle8 ? 1 : 2;
      d.bits = RandomRle(rng, rle8, w, h);
    } else {
      const uint16_t bpp = kDepths[rng() % 6];
      d = gen1::test::RandomDib(rng, bits, bpp, w, rng() % 4 == 0 ? -h : h, bpp == 16 && rng() % 2);
      if (bits == 8 && d.rgb565) continue;  // needs the host's table
    }
    Agreeable(bits, d);
    DibCall c;
    c.x = int(rng() % 80) - 16;
    c.y = int(rng() % 60) - 12;
    c.start = rng() % 5 == 0 ? int(rng() % 8) - 2 : 0;
    c.lines = rng() % 5 == 0 ? int(rng() % 24) : h;
    if (rng() % 3 == 0) {
      const int l = int(rng() % 70) - 5, tp = int(rng() % 50) - 5;
      c.clip = core::dib::ClipRect{l, tp, l + int(rng() % 50), tp + int(rng() % 40)};
    }
    if (rng() % 8 == 0) c.lines = 1;  // single lines
    SCOPED_TRACE(testing::Message() << "call " << t << ": " << d.bpp << " bpp (compression " << d.compression
                                    << ") " << w << " x " << d.h << " at " << c.x << "," << c.y << " band "
                                    << c.start << "+" << c.lines << (c.clip ? " clipped" : "")
                                    << (dest.one.kind == Kind::Device ? " device" : " screen"));
    const PlacedDib p1 = Place(p.one, d), p2 = Place(p.two, d);
    p.two.rig().chip_idle();
    const uint32_t clip_before = p.two.rig().engine.value(0x1060, 0x304);
    c.dest = dest.one.header;
    const uint32_t lines = SetDIBits(p.one, d, p1, c);
    c.dest = dest.two.header;
    ASSERT_EQ(SetDIBits(p.two, d, p2, c), lines);
    ExpectSame(p, dest, RuleOf(bits, d, false), "pixels");
    ExpectDefaults(p.two, clip_before);
    ASSERT_FALSE(HasFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SetDIBits2,
    testing::Combine(testing::Values(16, 32, 8),
                     testing::Values(Timing{sim::ChannelRing::Policy::Generous, sim::ChannelRing::Drawing::Lazy},
                                     Timing{sim::ChannelRing::Policy::Random, sim::ChannelRing::Drawing::Random})),
    [](const auto& i) {
      return "bpp" + std::to_string(std::get<0>(i.param)) +
             (std::get<1>(i.param).policy == sim::ChannelRing::Policy::Random ? "_random" : "_lazy");
    });

// --- The BMP suite -------------------------------------------------------------------------

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
  return at + 4 <= v.size() ? uint32_t(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24) : 0;
}

// A file's info header with what follows it up to the bits, and its bits, in host memory.
PlacedDib PlaceFile(BlitBoard& b, const std::vector<uint8_t>& file) {
  const uint32_t bits_at = std::min<uint32_t>(Le32(file, 10), uint32_t(file.size()));
  const uint32_t info_bytes = bits_at > 14 ? bits_at - 14 : 0;
  sim::HostMemory& heap = b.rig().host.heap();
  const sim::HostMemory::Block ib = heap.alloc_block(std::max<uint32_t>(info_bytes, 1));
  b.mem().write_block(ib.linear, file.data() + 14, info_bytes);
  const uint32_t n = uint32_t(file.size()) - bits_at;
  const sim::HostMemory::Block bb = heap.alloc_block(std::max<uint32_t>(n, 1));
  b.mem().write_block(bb.linear, file.data() + bits_at, n);
  return {{0, ib.selector}, bb.selector, bb.linear, n};
}

TEST(SetDIBits2Suite, EveryFileGivesTheFirstGenerationsScreen) {
  const std::filesystem::path dir = std::filesystem::path(KZ_BMPSUITE_DIR) / "g";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "the BMP suite is not at " << dir.string();
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".bmp") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const int bits : {16, 32, 8}) {
    for (const auto& path : files) {
      SCOPED_TRACE(path.filename().string() + " at " + std::to_string(bits) + " bits");
      const std::vector<uint8_t> file = ReadFile(path);
      Pair p(bits);
      const Dests dest = Screens(p);
      const PlacedDib p1 = PlaceFile(p.one, file), p2 = PlaceFile(p.two, file);
      // The whole file as one band: the line count from the header (an old header has none).
      TestDib d;
      d.w = int32_t(Le32(file, 18));
      d.h = int32_t(Le32(file, 22));
      d.bpp = file.size() > 28 ? uint16_t(file[28] | file[29] << 8) : 0;
      d.compression = Le32(file, 30);
      d.rgb565 = d.compression == 3 && Le32(file, 14 + 44) == 0x7E0;
      const int lines = std::min(d.h < 0 ? -d.h : d.h, 0x7FFF);
      for (BlitBoard* b : {&p.one, &p.two}) {
        b->rig().chip_idle();
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) b->put(b->screen(), x, y, 0);
      }
      auto call = [&](BlitBoard& b, const PlacedDib& pl) {
        sim::FrameArgs f;
        f.ptr(b.screen().header).sw(2).sw(1).sw(0).sw(int16_t(lines)).ptr({}).d(0).ptr({0, pl.bits_sel}).ptr(pl.info).ptr({});
        return b.rig().host.call(36, f);
      };
      const uint32_t one = call(p.one, p1);
      EXPECT_EQ(call(p.two, p2), one);
      ExpectSame(p, dest, RuleOf(bits, d, true), "pixels");
    }
  }
}

// --- Streams and colour rules --------------------------------------------------------------

std::vector<sim::ChipEvent> Writes(BlitBoard& b) {
  std::vector<sim::ChipEvent> w;
  for (const sim::ChipEvent& e : b.rig().ring.log().events())
    if (e.kind == sim::ChipEvent::Write) w.push_back(e);
  return w;
}
uint32_t Value(const std::vector<sim::ChipEvent>& w, uint8_t subch, uint16_t method) {
  for (const sim::ChipEvent& e : w)
    if (e.subch == subch && e.method == method) return e.value;
  ADD_FAILURE() << "no write to method 0x" << std::hex << method << " of subchannel " << std::dec << int(subch);
  return 0;
}

TEST(SetDIBits2Streams, AFourBitDibOfWidth13SendsSixteenAndTheBiasedTable) {
  BlitBoard two(16, kW, kH, &LoadSecondGeneration);
  TestDib d;
  d.w = 13;
  d.h = 2;
  d.bpp = 4;
  d.table = {0x00040204, 0x00FFFFFF};
  d.table.resize(16, 0x00123456);
  d.bits.assign(size_t(d.stride()) * 2, 0x10);
  const PlacedDib pl = Place(two, d);
  DibCall c;
  c.dest = two.screen().header;
  c.x = 3;
  c.y = 4;
  c.lines = 2;
  two.rig().ring.log().clear();
  ASSERT_EQ(SetDIBits(two, d, pl, c), 2u);
  const std::vector<sim::ChipEvent> w = Writes(two);
  EXPECT_EQ(Value(w, 4, 0x3EC), 1u);
  EXPECT_EQ(Value(w, 4, 0x3F0), 0x800u);
  EXPECT_EQ(Value(w, 4, 0x3F4), 3u | 4u << 16);
  EXPECT_EQ(Value(w, 4, 0x3F8), 13u | 2u << 16);
  EXPECT_EQ(Value(w, 4, 0x3FC), 16u | 2u << 16);
  const uint32_t table = two.hw(hwinfo::kIndexBuffer) + hwinfo::kIndexTableOffset;
  EXPECT_EQ(two.mem().read32(table), 0u);
  EXPECT_EQ(two.mem().read32(table + 4), 0x00F8FCF8u);
  EXPECT_EQ(two.mem().read32(table + 8), 0x00083050u) << "0x12, 0x34, 0x56 less 4, 2, 4, cut";
  // Every pixel is index 1 then 0: white, black.
  two.rig().chip_idle();
  EXPECT_EQ(two.get(two.screen(), 3, 4), 0xFFFFu);
  EXPECT_EQ(two.get(two.screen(), 4, 4), 0u);
}

TEST(SetDIBits2Streams, TheColourRulesOfTheSixteenBitBuild) {
  BlitBoard two(16, kW, kH, &LoadSecondGeneration);
  DibCall c;
  c.dest = two.screen().header;
  c.lines = 1;
  // A 24-bit pixel (blue 0xFF, green 0x80, red 0x40) becomes 0x441F.
  TestDib rgb;
  rgb.w = 1;
  rgb.h = 1;
  rgb.bpp = 24;
  rgb.bits = {0xFF, 0x80, 0x40, 0};
  ASSERT_EQ(SetDIBits(two, rgb, Place(two, rgb), c), 1u);
  two.rig().chip_idle();
  EXPECT_EQ(two.get(two.screen(), 0, 0), 0x441Fu);
  // The 1-bit colours of black and white carry the opaque mark.
  TestDib mono;
  mono.w = 8;
  mono.h = 1;
  mono.bpp = 1;
  mono.table = {0, 0x00FFFFFF};
  mono.bits = {0xA5, 0, 0, 0};
  two.rig().ring.log().clear();
  ASSERT_EQ(SetDIBits(two, mono, Place(two, mono), c), 1u);
  const std::vector<sim::ChipEvent> w = Writes(two);
  EXPECT_EQ(Value(w, 5, 0xBEC), 0xFFFF0000u);
  EXPECT_EQ(Value(w, 5, 0xBF0), 0xFFFFFFFFu);
  EXPECT_EQ(Value(w, 5, 0xBF4), 32u | 1u << 16);
  EXPECT_EQ(Value(w, 5, 0xBF8), 8u | 1u << 16);
  // A 5-5-5 DIB goes unchanged through 0x1680, the same with 5-6-5 masks through 0x1300.
  for (const bool rgb565 : {false, true}) {
    TestDib px;
    px.w = 2;
    px.h = 1;
    px.bpp = 16;
    px.rgb565 = rgb565;
    px.compression = rgb565 ? 3 : 0;
    px.bits = {0x34, 0x12, 0x78, 0x56};
    two.rig().ring.log().clear();
    ASSERT_EQ(SetDIBits(two, px, Place(two, px), c), 1u);
    const std::vector<sim::ChipEvent> v = Writes(two);
    EXPECT_EQ(Value(v, 4, 0x400), 0x56781234u);
    const bool bound555 = std::any_of(v.begin(), v.end(), [](const sim::ChipEvent& e) {
      return e.subch == 4 && e.method == 0 && e.value == 0x1680;
    });
    EXPECT_EQ(bound555, !rgb565);
  }
}

// The indexed image's colour table lies in host memory, and the chip reads it while it draws the
// image: a core that wrote the next table before the chip had finished would change the colours
// of an image still in the ring.
TEST(SetDIBits2Table, TheNextTableIsWrittenOnlyAfterTheChipHasFinishedTheImage) {
  for (const int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    BlitBoard two(bits, kW, kH, &LoadSecondGeneration);
    two.rig().ring.set_policy(sim::ChannelRing::Policy::Stingy);
    two.rig().ring.set_drawing(sim::ChannelRing::Drawing::Lazy);
    auto dib = [&](uint32_t colour) {
      TestDib d;
      d.w = 16;
      d.h = 4;
      d.bpp = 4;
      d.table.assign(16, colour);
      d.bits.assign(size_t(d.stride()) * 4, 0x77);
      return d;
    };
    DibCall c;
    c.dest = two.screen().header;
    c.lines = 4;
    const TestDib a = dib(0x00FFFFFF), b = dib(0x000C0E0C);
    ASSERT_EQ(SetDIBits(two, a, Place(two, a), c), 4u);
    ASSERT_GT(two.rig().ring.unread(), 0u) << "the image waits in the ring";
    c.x = 20;
    ASSERT_EQ(SetDIBits(two, b, Place(two, b), c), 4u);
    two.rig().chip_idle();
    const uint32_t white = bits == 16 ? 0xFFFF : 0xFFFFFF, dark = bits == 16 ? 0x0861 : 0x0C0E0C;
    EXPECT_EQ(two.get(two.screen(), 5, 2), white);
    EXPECT_EQ(two.get(two.screen(), 25, 2), dark);

    // What a core that does not wait would do: the table rewritten while the image is unread.
    c.x = 40;
    ASSERT_EQ(SetDIBits(two, a, Place(two, a), c), 4u);
    ASSERT_GT(two.rig().ring.unread(), 0u);
    const uint32_t table = two.hw(hwinfo::kIndexBuffer) + hwinfo::kIndexTableOffset;
    for (uint32_t i = 0; i < 16; ++i) two.mem().write32(table + 4 * i, 0x00080C08);
    EXPECT_THROW(two.rig().chip_idle(), sim::Fault);
  }
}

TEST(SetDIBits2Refusals, AnswersAndNothingWrittenBeforeTheChecks) {
  for (const int bits : {16, 32, 8}) {
    SCOPED_TRACE(bits);
    BlitBoard two(bits, kW, kH, &LoadSecondGeneration);
    std::mt19937 rng(5);
    TestDib d = gen1::test::RandomDib(rng, bits, 8, 8, 4);
    const PlacedDib pl = Place(two, d);
    DibCall c;
    c.dest = two.screen().header;
    c.lines = 4;
    two.rig().chip_idle();
    const uint32_t puts = two.rig().ring.put_stores();
    DibCall off = c;
    off.x = kW + 5;
    EXPECT_EQ(SetDIBits(two, d, pl, off), 0u) << "right of the screen";
    DibCall no_dest = c;
    no_dest.dest = {};
    EXPECT_EQ(SetDIBits(two, d, pl, no_dest), 0u);
    TestDib bad = d;
    bad.bpp = 16;
    bad.compression = 3;  // masks of no accepted set: the fixture writes 5-5-5 ones, then spoiled
    PlacedDib bp = Place(two, bad);
    two.mem().write32(two.m().desc.lookup(bp.info.sel)->base + 40, 0x7E00);
    EXPECT_EQ(SetDIBits(two, bad, bp, c), 0xFFFFFFFFu);
    if (bits == 8) {
      TestDib f565 = gen1::test::RandomDib(rng, bits, 16, 8, 4, true);
      EXPECT_EQ(SetDIBits(two, f565, Place(two, f565), c), 0xFFFFFFFEu);
    }
    EXPECT_EQ(two.rig().ring.put_stores(), puts);
  }
}

}  // namespace
}  // namespace kz::gen2::test
