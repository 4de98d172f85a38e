// The glyph cache (slot 13) and its video-memory copies across the offscreen heap's life: the
// records and both copies as the cached form defines them, the refusals, and text drawn from the
// set, from the cache's video-memory copy and from its host copy, identical each time.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "cores/gen1/core.h"
#include "cores/gen1/notifier_area.h"
#include "tests/gen1/text_fixture.h"

namespace kz::gen1::test {
namespace {

struct Record {
  uint32_t key, host, vram, offset, stride_code;
  uint16_t count, stride;
};

// The glyph bits as the host's layout packs them, dword by dword.
std::vector<uint32_t> PackedBits(const sim::HostGlyph& g) {
  std::vector<uint32_t> w((size_t(g.width * g.height) + 31) / 32);
  for (size_t i = 0; i < g.pixels.size(); ++i)
    if (g.pixels[i]) w[i / 32] |= 1u << (8 * (i % 32 / 8) + 7 - i % 8);
  return w;
}

// The stride the cached form gives the largest glyph: its bits in dwords plus 8 bytes, rounded up
// to a power of two from 8.
uint32_t ExpectedStride(const sim::GlyphSetContents& s) {
  uint32_t bits = 0;
  for (const sim::HostGlyph& g : s.glyphs) bits = std::max(bits, uint32_t(g.width * g.height));
  const uint32_t entry = (bits + 31) / 32 * 4 + 8;
  uint32_t stride = 8;
  while (stride < entry) stride *= 2;
  return stride;
}

struct Cache : ::testing::Test {
  TextBoard b{16};
  uint32_t slots() { return b.rig().host.notifier_area() + notifier::kGlyphSlots; }

  uint32_t heap_init(uint16_t lines) {
    const sim::HostMemory::Block blk = b.rig().host.heap().alloc_block(16);
    b.mem().write16(blk.linear + 6, lines);
    const uint32_t r = b.rig().host.call_dword(16, sim::FarPtr16{0, blk.selector}.dword());
    b.rig().host.heap().free_block(blk.handle);
    return r;
  }
  uint32_t realize(sim::FarPtr16 set) { return b.rig().host.call_dword(13, set.dword()); }
  Record record(uint32_t at) {
    sim::LinearMemory& m = b.mem();
    return {m.read32(at), m.read32(at + 4), m.read32(at + 8), m.read32(at + 12), m.read32(at + 16),
            m.read16(at + 0x14), m.read16(at + 0x16)};
  }

  // What the host draws from a cache record (its video-memory copy when there is one): the
  // glyphs of `chars` at their cached offsets, advancing by the set's advances.
  RefImage draw_from_cache(uint32_t rec, const sim::GlyphSetContents& contents, const RefText& t, RefImage img) {
    const Record r = record(rec);
    const uint32_t copy = r.vram ? r.vram : r.host;
    int x = t.x;
    for (uint32_t c : t.chars) {
      const uint32_t at = copy + c * r.stride;
      const uint32_t d0 = b.mem().read32(at), d1 = b.mem().read32(at + 4);
      const int xo = int16_t(d0), yo = int16_t(d0 >> 16), w = int(d1 & 0xFFFF), h = int(d1 >> 16);
      for (int i = 0; i < w * h; ++i) {
        const uint32_t word = b.mem().read32(at + 8 + uint32_t(i / 32) * 4);
        if (!(word >> (8 * (i % 32 / 8) + 7 - i % 8) & 1)) continue;
        const int px = x + xo + i % w, py = t.y - yo + i / w;
        if (px >= t.clip_left && px < t.clip_right && py >= t.clip_top && py < t.clip_bottom) img.at(px, py) = t.pixel;
      }
      x += contents.glyphs[c].advance;
    }
    return img;
  }
};

TEST_F(Cache, RealizeFillsARecordWithBothCopiesInTheCachedForm) {
  ASSERT_EQ(heap_init(400), 0xFFFFFFFFu);
  std::mt19937 rng(7);
  for (bool wide : {false, true}) {
    const sim::GlyphSetContents contents = MakeRandomGlyphSet(rng, 30, 20, 16, wide, 16);
    const uint32_t rec = realize(b.glyph_set(contents));
    ASSERT_EQ(rec, slots() + (wide ? 24u : 0u));
    const Record r = record(rec);
    const uint32_t stride = ExpectedStride(contents);
    EXPECT_EQ(r.key, contents.key);
    EXPECT_EQ(r.count, 30u);
    EXPECT_EQ(r.stride, stride);
    EXPECT_EQ(r.stride_code, uint32_t(std::countr_zero(stride)) << 28);
    ASSERT_NE(r.host, 0u);
    ASSERT_NE(r.vram, 0u);
    EXPECT_EQ(r.vram, b.rig().host.vram_base() + r.offset);
    EXPECT_GE(r.vram, b.hw(hwinfo::kHeapStart));
    for (uint32_t i = 0; i < 30; ++i) {
      const sim::HostGlyph& g = contents.glyphs[i];
      const uint32_t at = r.host + i * stride;
      EXPECT_EQ(b.mem().read32(at), uint32_t(uint16_t(g.y_offset)) << 16 | uint16_t(g.x_offset)) << i;
      EXPECT_EQ(b.mem().read32(at + 4), uint32_t(g.height) << 16 | uint32_t(g.width)) << i;
      const std::vector<uint32_t> bits = PackedBits(g);
      for (size_t k = 0; k < bits.size(); ++k) EXPECT_EQ(b.mem().read32(at + 8 + 4 * uint32_t(k)), bits[k]);
    }
    const uint32_t size = (stride * 30 + 15) & ~15u;
    std::vector<uint8_t> host(size), vram(size);
    b.mem().read_block(r.host, host.data(), size);
    b.mem().read_block(r.vram, vram.data(), size);
    EXPECT_EQ(host, vram);
  }
}

TEST_F(Cache, StrideLimitsAndRefusals) {
  ASSERT_EQ(heap_init(400), 0xFFFFFFFFu);
  auto one = [](int w, int h, bool wide = true) {
    sim::GlyphSetContents s;
    s.flags = wide ? 0x0082 : 0x0002;
    s.height = 8;
    sim::HostGlyph g;
    g.width = w;
    g.height = h;
    g.pixels.assign(size_t(w * h), 1);
    s.glyphs.push_back(g);
    return s;
  };
  struct Case {
    const char* what;
    sim::GlyphSetContents contents;
    uint32_t stride;  // 0: refused
  } cases[] = {
      {"1 bit", one(1, 1), 16},
      {"4032 bits", one(63, 64), 512},
      {"4033 bits", one(37, 109), 0},
      {"no bits", one(0, 0), 8},
      {"height 17", [&] { auto s = one(2, 2); s.height = 17; return s; }(), 0},
      {"257 glyphs", [&] { auto s = one(2, 2); s.glyphs.resize(257, s.glyphs[0]); return s; }(), 0},
      {"256 glyphs", [&] { auto s = one(2, 2, false); s.glyphs.resize(256, s.glyphs[0]); return s; }(), 16},
      {"key 0", [&] { auto s = one(2, 2); s.key = 0; return s; }(), 0},
  };
  uint32_t taken = 0;
  for (const Case& c : cases) {
    const size_t pages = b.rig().host.heap().live_pages();
    const uint32_t rec = realize(b.glyph_set(c.contents));
    if (!c.stride) {
      EXPECT_EQ(rec, 0u) << c.what;
      EXPECT_EQ(b.mem().read32(slots() + 24 * taken), 0u) << c.what << ": the record stays free";
      EXPECT_EQ(b.rig().host.heap().live_pages(), pages) << c.what;
      continue;
    }
    ASSERT_EQ(rec, slots() + 24 * taken) << c.what;
    EXPECT_EQ(record(rec).stride, c.stride) << c.what;
    ++taken;
  }
  // A record outside its segment.
  sim::GlyphSetContents bad = one(4, 4);
  const sim::FarPtr16 p = b.glyph_set(bad);
  b.mem().write32(b.m().desc.linear(p, 0x1A, sim::Access::Write) + 0x16, 0x7FFFFFF0);
  EXPECT_EQ(realize(p), 0u);
  // Sets of the same key take a record each (keys are not compared); a ninth set is refused.
  while (taken < 8) ASSERT_EQ(realize(b.glyph_set(one(2, 2))), slots() + 24 * taken++);
  EXPECT_EQ(realize(b.glyph_set(one(2, 2))), 0u);
}

TEST_F(Cache, ARefusedHostCopyLeavesTheRecordFreeAndNoVideoCopyIsNoFailure) {
  const sim::GlyphSetContents contents = sim::glyph_set_from_font(FontFile(kFixedFont));
  b.rig().host.heap().refuse_pages = 1;
  EXPECT_EQ(realize(b.glyph_set(contents)), 0u);
  EXPECT_EQ(b.mem().read32(slots()), 0u);
  // The offscreen heap is not built: a record with its host copy only.
  const uint32_t rec = realize(b.glyph_set(contents));
  ASSERT_EQ(rec, slots());
  EXPECT_NE(record(rec).host, 0u);
  EXPECT_EQ(record(rec).vram, 0u);
  EXPECT_EQ(record(rec).offset, 0u);
}

TEST_F(Cache, TextIsTheSameFromTheSetTheVideoCopyAndTheHostCopy) {
  ASSERT_EQ(heap_init(400), 0xFFFFFFFFu);
  const sim::GlyphSetContents contents = sim::glyph_set_from_font(FontFile(kFixedFont));
  const sim::FarPtr16 set = b.glyph_set(contents);
  const uint32_t rec = realize(set);
  ASSERT_NE(rec, 0u);
  const Surface screen = b.screen();
  Text t;
  t.dest = screen.header;
  t.x = 3;
  t.y = 20;
  t.clip_right = screen.w;
  t.clip_bottom = screen.h;
  t.font = set;
  t.options = 0x0200;
  t.colour = 0x2A5;
  for (char c : std::string("Glyphs!")) t.chars.push_back(uint8_t(c));
  RefText rt;
  rt.x = t.x;
  rt.y = t.y;
  rt.clip_right = t.clip_right;
  rt.clip_bottom = t.clip_bottom;
  rt.chars = t.chars;
  rt.pixel = b.stored(t.colour);
  RefImage blank(screen.w, screen.h, 16);
  RefImage want = blank;
  RenderGlyphSetText(want, contents, rt);

  auto check = [&](const std::string& when, bool vram_copy) {
    SCOPED_TRACE(when);
    EXPECT_EQ(record(rec).vram != 0, vram_copy);
    EXPECT_EQ(draw_from_cache(rec, contents, rt, blank), want);
    b.load(screen, blank);
    ASSERT_EQ(b.text_out(t), 1u);
    EXPECT_EQ(b.image(screen), want);
  };
  check("realized", true);
  const uint32_t host = record(rec).host;
  b.rig().host.notify(3);  // video memory given up
  EXPECT_EQ(record(rec).offset, 0u);
  check("video memory given up", false);
  b.rig().host.notify(2);  // and back
  EXPECT_EQ(record(rec).host, host);
  EXPECT_EQ(record(rec).vram, b.rig().host.vram_base() + record(rec).offset);
  check("video memory back", true);
  b.rig().host.call_dword(17, 1);  // all evicted
  check("evicted", false);
  ASSERT_EQ(heap_init(401), 0xFFFFFFFFu);
  check("heap built again", true);
  // A heap that is not built again (the line count is not above the current one): the restore
  // finds no block, and the record keeps no stale address.
  ASSERT_EQ(heap_init(100), 0xFFFFFFFFu);
  EXPECT_EQ(record(rec).offset, 0u);
  check("heap left disabled", false);
}

TEST_F(Cache, DropAndRestoreLeaveEmptyRecordsAlone) {
  ASSERT_EQ(heap_init(400), 0xFFFFFFFFu);
  // An empty record (key 0) with stale values.
  const uint32_t empty = slots() + 24 * 3;
  for (uint32_t off = 4; off < 24; off += 4) b.mem().write32(empty + off, 0xA5A5A5A5);
  std::vector<uint8_t> before(24), after(24);
  b.mem().read_block(empty, before.data(), 24);
  b.rig().host.notify(3);
  b.rig().host.notify(2);
  ASSERT_EQ(heap_init(100), 0xFFFFFFFFu);
  b.mem().read_block(empty, after.data(), 24);
  EXPECT_EQ(after, before);
}

TEST(CacheRestore, ARestoreThatFindsNoBlockClearsTheRecordsCopy) {
  sim::Rig rig;
  gen1::Core<16>& core = rig.load<gen1::Core<16>>();
  rig.host.setup();
  sim::GlyphSetContents contents;
  contents.height = 4;
  contents.glyphs.resize(3);
  const sim::HostGlyphSet set = sim::make_glyph_set(rig.host, contents);
  const uint32_t rec = rig.host.call_dword(13, set.ptr.dword());
  ASSERT_EQ(rec, rig.host.notifier_area() + notifier::kGlyphSlots);
  // A copy the record still names, in a heap that is gone.
  rig.m.mem.write32(rec + 8, rig.host.vram_base() + 0x40000);
  rig.m.mem.write32(rec + 12, 0x40000);
  core.glyph_cache().restore_vram();
  EXPECT_EQ(rig.m.mem.read32(rec + 8), 0u);
  EXPECT_EQ(rig.m.mem.read32(rec + 12), 0u);
  EXPECT_NE(rig.m.mem.read32(rec + 4), 0u);  // the host copy stays
}

TEST(CacheBeforeSetUp, DropAndRestoreTouchNothing) {
  sim::Rig rig;
  gen1::Core<16>& core = rig.load<gen1::Core<16>>();
  const uint32_t at = rig.host.notifier_area() + notifier::kGlyphSlots;
  for (uint32_t i = 0; i < 8 * 24; i += 4) rig.m.mem.write32(at + i, 0x11000000 + i);
  std::vector<uint8_t> before(8 * 24), after(8 * 24);
  rig.m.mem.read_block(at, before.data(), before.size());
  core.glyph_cache().drop_vram();
  core.glyph_cache().restore_vram();
  rig.host.setup();
  rig.host.reset();
  core.glyph_cache().drop_vram();
  core.glyph_cache().restore_vram();
  rig.m.mem.read_block(at, after.data(), after.size());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kz::gen1::test
