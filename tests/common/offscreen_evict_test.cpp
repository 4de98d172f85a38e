// Device bitmaps in video memory: the header rewrite and its restore, copying back on every way
// video memory is given up, the flat fallback, the host's bitmap check, refusals, and the calls
// from inside the core.
#include "tests/common/offscreen_fixture.h"

namespace kz::test {
namespace {

// 640 x 480 with 2048 bytes per line (4096 at 32 bits per pixel).
sim::HostConfig screen(uint8_t bpp = 16) {
  sim::HostConfig c;
  c.bpp = bpp;
  c.width = 640;
  c.height = 480;
  c.pitch = bpp == 32 ? 4096 : 2048;
  c.vram_size = 8u << 20;
  return c;
}

template <int Bits>
struct Placed {
  uint32_t addr, pitch, row_bytes;
};

// Fills the bitmap's block as the chip would have drawn it: row bytes from a pattern, the rest of
// each pitch 0x55 (never copied back).
template <int Bits>
Placed<Bits> draw_in_vram(OffscreenBoard<Bits>& b, const Bitmap& bm, uint8_t seed) {
  Placed<Bits> p{b.mem.read32(bm.header_lin + de::kBitsOffset),
                 b.mem.read32(bm.header_lin + de::kDeltaScan), uint32_t(bm.w) * (Bits / 8)};
  for (int y = 0; y < bm.h; ++y)
    for (uint32_t x = 0; x < p.pitch; ++x)
      b.mem.write8(p.addr + uint32_t(y) * p.pitch + x,
                   x < p.row_bytes ? uint8_t(seed + y * 31 + x * 7) : 0x55);
  return p;
}

// The host bits block as it must be after a copy back: every row of the drawing at its place,
// every other byte as it was.
template <int Bits>
std::vector<uint8_t> copied_back(OffscreenBoard<Bits>& b, const Bitmap& bm, const Placed<Bits>& p) {
  std::vector<uint8_t> want = b.bytes(bm.bits_block, bm.bits_size);
  for (int y = 0; y < bm.h; ++y)
    for (uint32_t x = 0; x < p.row_bytes; ++x)
      want[bm.bits_off + uint32_t(int64_t(bm.delta) * y) + x] =
          b.mem.read8(p.addr + uint32_t(y) * p.pitch + x);
  return want;
}

TEST(OffscreenBitmaps, PlacingRewritesTheHeaderAndFreeingRestoresItExactly) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(101, 7);
  const std::vector<uint8_t> before = b.header_bytes(bm);
  ASSERT_EQ(b.place(bm), 1u);
  const uint32_t block = b.heap_start();

  std::vector<uint8_t> want = before;
  auto put16 = [&](uint32_t off, uint16_t v) { want[off] = uint8_t(v), want[off + 1] = uint8_t(v >> 8); };
  auto put32 = [&](uint32_t off, uint32_t v) { put16(off, uint16_t(v)), put16(off + 2, uint16_t(v >> 16)); };
  put16(de::kWidthBytes, 202);
  put32(de::kReserved1, b.tag());
  put32(de::kDeltaScan, 208);
  put32(de::kBitsOffset, block);
  put16(de::kBitsSelector, b.rig.host.core_data_selector());
  put32(de::kDriverReserved, block - b.vram());
  EXPECT_EQ(b.header_bytes(bm), want);

  const uint32_t n = b.view().alloc_nodes.at(0);
  EXPECT_EQ(b.mem.read32(n + nd::kOwner), bm.header);
  EXPECT_EQ(b.mem.read32(n + nd::kBitsAddress), block);
  EXPECT_EQ(b.mem.read32(n + nd::kSavedReserved1), 0x100u);
  EXPECT_EQ(b.mem.read32(n + nd::kSavedDeltaScan), 202u);
  EXPECT_EQ(b.mem.read16(n + nd::kSavedWidthBytes), 202u);
  EXPECT_EQ(b.mem.read32(n + nd::kSavedBitsOffset), bm.bits_off);
  EXPECT_EQ(b.mem.read16(n + nd::kSavedBitsSelector), bm.bits_sel);
  EXPECT_EQ(b.mem.read32(n + nd::kHeaderFlat), bm.header_lin);
  EXPECT_EQ(b.mem.read32(n + nd::kHostBitsFlat), bm.bits_block + bm.bits_off);

  EXPECT_EQ(b.free(bm), 1u);
  EXPECT_EQ(b.header_bytes(bm), before);
  EXPECT_TRUE(b.view().alloc.empty());
}

// The ways video memory is given up; each copies placed bitmaps back into host memory.
enum class GiveUp { EvictAll, Notify3, Rebuild16, Rebuild2 };

template <int Bits>
void give_up(OffscreenBoard<Bits>& b, GiveUp how) {
  switch (how) {
    case GiveUp::EvictAll: b.rig.host.call_dword(17, 1); break;
    case GiveUp::Notify3: b.rig.host.notify(3); break;
    case GiveUp::Rebuild16: b.heap_init(1100); break;
    case GiveUp::Rebuild2: b.rig.host.notify(2); break;
  }
}

struct TripCase {
  int w, h;
  int32_t delta;  // host pitch, negative for a bottom-up layout
  uint32_t skew;  // misalignment of the host bits
};

template <int Bits>
void round_trips(std::initializer_list<TripCase> cases) {
  for (GiveUp how : {GiveUp::EvictAll, GiveUp::Notify3, GiveUp::Rebuild16, GiveUp::Rebuild2}) {
    for (const TripCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << Bits << " bpp, way " << int(how) << ", " << c.w << " x "
                                        << c.h << " pitch " << c.delta << " skew " << c.skew);
      OffscreenBoard<Bits> b(screen(Bits));
      b.heap_init(1000);
      Bitmap one = b.make_bitmap(c.w, c.h, c.delta, c.skew);
      Bitmap two = b.make_bitmap(c.h + 17, c.w, 0, 0);
      const std::vector<uint8_t> h1 = b.header_bytes(one), h2 = b.header_bytes(two);
      ASSERT_EQ(b.place(one), 1u);
      ASSERT_EQ(b.place(two), 1u);
      const Placed<Bits> p1 = draw_in_vram(b, one, 3), p2 = draw_in_vram(b, two, 9);
      const std::vector<uint8_t> want1 = copied_back(b, one, p1), want2 = copied_back(b, two, p2);
      give_up(b, how);
      EXPECT_EQ(b.bytes(one.bits_block, uint32_t(want1.size())), want1);
      EXPECT_EQ(b.bytes(two.bits_block, uint32_t(want2.size())), want2);
      EXPECT_EQ(b.header_bytes(one), h1);
      EXPECT_EQ(b.header_bytes(two), h2);
    }
  }
}

TEST(OffscreenBitmaps, EvictionCopiesBackWithEitherPitchSign) {
  round_trips<16>({{37, 5, 80, 0}, {37, 5, -80, 0}, {20, 9, 40, 1}, {20, 9, -44, 3}, {64, 3, 130, 2}});
  round_trips<8>({{37, 5, 40, 1}, {37, 5, -40, 2}, {19, 20, -19, 3}});
  round_trips<32>({{17, 4, -68, 1}, {17, 4, 72, 2}});
}

TEST(OffscreenBitmaps, GivingUpFallsBackToFlatAddresses) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap one = b.make_bitmap(40, 20), two = b.make_bitmap(30, 30, -64, 1);
  const std::vector<uint8_t> h1 = b.header_bytes(one), h2 = b.header_bytes(two);
  ASSERT_EQ(b.place(one), 1u);
  ASSERT_EQ(b.place(two), 1u);
  const auto p1 = draw_in_vram(b, one, 1), p2 = draw_in_vram(b, two, 2);
  const auto want1 = copied_back(b, one, p1), want2 = copied_back(b, two, p2);
  // None of the host's selectors serves in the caller's context.
  for (const Bitmap* x : {&one, &two}) {
    b.rig.m.desc.release(x->header_sel);
    b.rig.m.desc.release(x->bits_sel);
  }
  b.rig.host.notify(3);
  EXPECT_EQ(b.bytes(one.bits_block, uint32_t(want1.size())), want1);
  EXPECT_EQ(b.bytes(two.bits_block, uint32_t(want2.size())), want2);
  EXPECT_EQ(b.header_bytes(one), h1);
  EXPECT_EQ(b.header_bytes(two), h2);
  EXPECT_FALSE(b.core.offscreen().enabled());
}

TEST(OffscreenBitmaps, GivingUpFallsBackToFlatAddressesPerBitmap) {
  // One bitmap's selectors are gone, the other's serve: each is copied back and restored.
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap gone = b.make_bitmap(40, 20), kept = b.make_bitmap(30, 30);
  const std::vector<uint8_t> h1 = b.header_bytes(gone), h2 = b.header_bytes(kept);
  ASSERT_EQ(b.place(gone), 1u);
  ASSERT_EQ(b.place(kept), 1u);
  const auto p1 = draw_in_vram(b, gone, 1), p2 = draw_in_vram(b, kept, 2);
  const auto want1 = copied_back(b, gone, p1), want2 = copied_back(b, kept, p2);
  b.rig.m.desc.release(gone.header_sel);
  b.rig.m.desc.release(gone.bits_sel);
  b.rig.host.notify(3);
  EXPECT_EQ(b.bytes(gone.bits_block, uint32_t(want1.size())), want1);
  EXPECT_EQ(b.bytes(kept.bits_block, uint32_t(want2.size())), want2);
  EXPECT_EQ(b.header_bytes(gone), h1);
  EXPECT_EQ(b.header_bytes(kept), h2);
}

TEST(OffscreenBitmaps, HeadersAreWrittenOnlyThroughSelectorsThatAllowIt) {
  // The header's own selector turns read-only after placing: slot 19 keeps the block, slot 17
  // forgets the node without a write, code 3 restores the header through its flat address.
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  ASSERT_EQ(b.place(bm), 1u);
  const std::vector<uint8_t> placed = b.header_bytes(bm);
  b.rig.m.desc.lookup_mut(bm.header_sel)->writable = false;
  EXPECT_EQ(b.free(bm), 1u);
  EXPECT_EQ(b.view().alloc.size(), 1u);
  EXPECT_EQ(b.header_bytes(bm), placed);
  b.rig.host.call_dword(17, 1);
  EXPECT_EQ(b.header_bytes(bm), placed);
  b.heap_init(1001);
  Bitmap other = b.make_bitmap(50, 20);
  const std::vector<uint8_t> other_original = b.header_bytes(other);
  ASSERT_EQ(b.place(other), 1u);
  b.rig.m.desc.lookup_mut(other.header_sel)->writable = false;
  b.rig.host.notify(3);
  EXPECT_EQ(b.header_bytes(other), other_original);
}

TEST(OffscreenBitmaps, AfterAResetHeadersAreStillGivenBack) {
  // Only building the heap and placing wait for the engine; freeing and giving up do not.
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap one = b.make_bitmap(50, 20), two = b.make_bitmap(40, 20), three = b.make_bitmap(30, 20);
  const std::vector<uint8_t> h1 = b.header_bytes(one), h2 = b.header_bytes(two), h3 = b.header_bytes(three);
  for (const Bitmap* x : {&one, &two, &three}) ASSERT_EQ(b.place(*x), 1u);
  const auto p1 = draw_in_vram(b, one, 9);
  const auto want1 = copied_back(b, one, p1);
  b.rig.host.reset();
  EXPECT_EQ(b.free(one), 1u);
  EXPECT_EQ(b.header_bytes(one), h1);
  EXPECT_EQ(b.place(one), 0u);
  EXPECT_EQ(b.rig.host.call_dword(17, 1), 1u);
  EXPECT_EQ(b.header_bytes(two), h2);
  ASSERT_EQ(b.rig.host.setup(), 1u);
  b.heap_init(1100);
  ASSERT_EQ(b.place(one), 1u);
  draw_in_vram(b, one, 9);
  b.rig.host.reset();
  EXPECT_EQ(b.rig.host.notify(3), 3u);
  EXPECT_EQ(b.header_bytes(one), h1);
  EXPECT_EQ(b.bytes(one.bits_block, uint32_t(want1.size())), want1);
  // With the engine down the heap is not built again.
  EXPECT_EQ(b.heap_init(1200), kMinusOne);
  EXPECT_EQ(b.rig.host.notify(2), 2u);
  EXPECT_FALSE(b.core.offscreen().enabled());
  EXPECT_EQ(b.place(three), 0u);
  EXPECT_EQ(b.header_bytes(three), h3);
}

TEST(OffscreenBitmaps, EvictAllWithoutCopyRestoresHeadersOnly) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  const std::vector<uint8_t> header = b.header_bytes(bm);
  const std::vector<uint8_t> bits = b.bytes(bm.bits_block, bm.bits_size);
  ASSERT_EQ(b.place(bm), 1u);
  draw_in_vram(b, bm, 5);
  b.rig.host.call_dword(17, 0);
  EXPECT_EQ(b.header_bytes(bm), header);
  EXPECT_EQ(b.bytes(bm.bits_block, bm.bits_size), bits);
}

TEST(OffscreenBitmaps, EvictAllAsksTheHostAndForgetsWhatItDeclines) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap keep = b.make_bitmap(50, 20), go = b.make_bitmap(60, 20);
  const std::vector<uint8_t> go_header = b.header_bytes(go);
  ASSERT_EQ(b.place(keep), 1u);
  ASSERT_EQ(b.place(go), 1u);
  b.core.offscreen().alloc_block(100);
  const std::vector<uint8_t> keep_placed = b.header_bytes(keep);
  b.rig.host.set_check_result(keep.header_sel, 0);
  const uint32_t save = b.rig.host.scratch_area_linear() + 0x16E;
  b.mem.write32(save + de::kDriverReserved, 0x1234);
  int drops = 0;
  b.core.offscreen().set_glyph_hooks([&] { ++drops; }, {});
  b.rig.host.clear_routine_calls();

  b.rig.host.call_dword(17, 1);
  EXPECT_EQ(b.header_bytes(keep), keep_placed);
  EXPECT_EQ(b.header_bytes(go), go_header);
  std::vector<uint32_t> checked;
  for (const auto& c : b.rig.host.routine_calls())
    if (c.routine == 6) checked.push_back(c.argument);
  EXPECT_EQ(checked, (std::vector<uint32_t>{go.header_sel, keep.header_sel}));  // newest first
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(b.mem.read32(save + de::kDriverReserved), 0u);
  EXPECT_FALSE(b.core.offscreen().enabled());
  EXPECT_EQ(b.heap_start(), 0u);
  Bitmap later = b.make_bitmap(50, 20);
  EXPECT_EQ(b.place(later), 0u);
}

TEST(OffscreenBitmaps, VideoMemoryGoneUntilRebuilt) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  std::vector<std::string> hooks;
  b.core.offscreen().set_glyph_hooks([&] { hooks.push_back("drop"); },
                                     [&] { hooks.push_back("restore"); });
  b.rig.host.notify(3);
  EXPECT_EQ(b.place(bm), 0u);
  EXPECT_EQ(hooks, (std::vector<std::string>{"drop"}));
  b.rig.host.notify(2);
  EXPECT_EQ(hooks, (std::vector<std::string>{"drop", "drop", "restore"}));
  ASSERT_EQ(b.place(bm), 1u);
  // Other codes are answered with themselves and change nothing.
  const HeapView before = b.view();
  EXPECT_EQ(b.rig.host.notify(7), 7u);
  EXPECT_EQ(b.rig.host.notify(0), 0u);
  EXPECT_EQ(b.view().alloc, before.alloc);
  EXPECT_EQ(b.view().free, before.free);
  // A second give-up and the line count that does not grow leave the heap disabled.
  b.rig.host.notify(3);
  b.heap_init(900);
  EXPECT_FALSE(b.core.offscreen().enabled());
}

TEST(OffscreenBitmaps, TheGlyphCacheTakesRawBlocksOnceTheHeapStands) {
  OffscreenBoard<16> b(screen());
  uint32_t got = 0;
  b.core.offscreen().set_glyph_hooks({}, [&] { got = b.core.offscreen().alloc_block(4096); });
  b.heap_init(1000);
  EXPECT_EQ(got, b.vram() + 2048 * 480);
}

// ---- refusals

struct FreeCase {
  const char* name;
  uint32_t field;  // header offset to change, with its width
  int width;
  uint32_t value;
  bool freed;
};

TEST(OffscreenBitmaps, FreeingChecksTheHeader) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  const FreeCase cases[] = {
      {"type", de::kType, 2, 0, false},
      {"version", de::kVersion, 2, 0x300, false},
      {"not_in_vram", de::kReserved1, 4, 0x100, false},
      {"depth", de::kBitsPixel, 1, 8, false},
      {"no_offset", de::kDriverReserved, 4, 0, false},
      {"offset_too_far", de::kDriverReserved, 4, 0x1000001, false},
      // At the limit the offset matches no block and the owner finds the node.
      {"offset_at_limit", de::kDriverReserved, 4, 0x1000000, true},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bm = b.make_bitmap(50, 20);
    ASSERT_EQ(b.place(bm), 1u);
    const uint32_t at = bm.header_lin + c.field;
    const uint32_t old = c.width == 1 ? b.mem.read8(at) : c.width == 2 ? b.mem.read16(at) : b.mem.read32(at);
    auto set = [&](uint32_t v) {
      if (c.width == 1) b.mem.write8(at, uint8_t(v));
      else if (c.width == 2) b.mem.write16(at, uint16_t(v));
      else b.mem.write32(at, v);
    };
    set(c.value);
    const std::vector<uint8_t> header = b.header_bytes(bm);
    EXPECT_EQ(b.free(bm), 1u);
    EXPECT_EQ(b.view().alloc.empty(), c.freed);
    if (!c.freed) {
      EXPECT_EQ(b.header_bytes(bm), header);
      set(old);
      ASSERT_EQ(b.free(bm), 1u);
    }
    EXPECT_TRUE(b.view().alloc.empty());
  }
}

// Aliases of a header's memory under other selectors.
uint32_t alias(sim::Machine& m, const Bitmap& bm, uint32_t limit, bool readable = true,
               bool writable = true) {
  return sim::FarPtr16{0, m.desc.allocate({.base = bm.header_lin, .limit = limit, .readable = readable,
                                           .writable = writable})}
      .dword();
}
// A selector whose limit covers a header at its offset 0 while the header's block ends before.
uint32_t over_wide(sim::Machine& m, const Bitmap& bm) {
  const uint32_t block_end = bm.header_lin + m.desc.limit(bm.header_sel).value_or(0) + 1;
  return sim::FarPtr16{0, m.desc.allocate({.base = block_end - 0x10, .limit = 0xFFFF})}.dword();
}
// The system's flat selector at an offset where no memory lies.
constexpr uint32_t kFlatNowhere = sim::FarPtr16{0x0100, sim::kFlatDataSelector}.dword();

TEST(OffscreenBitmaps, FreeingChecksTheHeaderPointer) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  ASSERT_EQ(b.place(bm), 1u);
  const std::vector<uint8_t> placed = b.header_bytes(bm);
  const uint32_t bad[] = {
      0x00000020,                         // null selector
      0x7FF70000,                         // no such selector
      alias(b.rig.m, bm, 0x2E),           // too short for the header
      alias(b.rig.m, bm, 0x2F, false),    // not readable
      alias(b.rig.m, bm, 0x2F, true, false),  // read-only: the header could not be restored
      over_wide(b.rig.m, bm),             // past the end of the header's block
      kFlatNowhere,                       // no memory behind the flat selector
  };
  for (uint32_t p : bad) {
    EXPECT_EQ(b.rig.host.call_dword(19, p), 1u) << std::hex << p;
    EXPECT_EQ(b.view().alloc.size(), 1u);
    EXPECT_EQ(b.header_bytes(bm), placed);
  }
  // The same header under its selector with another privilege level is the owner.
  EXPECT_EQ(b.rig.host.call_dword(19, bm.header ^ 0x10000), 1u);
  EXPECT_TRUE(b.view().alloc.empty());
  EXPECT_EQ(b.mem.read32(bm.header_lin + de::kReserved1), 0x100u);
}

TEST(OffscreenBitmaps, PlacingChecksTheHeader) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  const std::vector<uint8_t> header = b.header_bytes(bm);
  for (uint32_t p : {0x00000020u, 0x7FF70000u, alias(b.rig.m, bm, 0x2E),
                     alias(b.rig.m, bm, 0x2F, false), alias(b.rig.m, bm, 0x2F, true, false),
                     over_wide(b.rig.m, bm), kFlatNowhere})
    EXPECT_EQ(b.rig.host.call_dword(18, p), 0u) << std::hex << p;
  Bitmap wrong_type = b.make_bitmap(50, 20), wrong_version = b.make_bitmap(50, 20);
  Bitmap wrong_depth = b.make_bitmap(50, 20);
  b.mem.write16(wrong_type.header_lin + de::kType, 0);
  b.mem.write16(wrong_version.header_lin + de::kVersion, 0x300);
  b.mem.write8(wrong_depth.header_lin + de::kBitsPixel, 32);
  for (const Bitmap* x : {&wrong_type, &wrong_version, &wrong_depth}) EXPECT_EQ(b.place(*x), 0u);
  EXPECT_EQ(b.header_bytes(bm), header);
  EXPECT_TRUE(b.view().alloc.empty());
  // A bitmap already in video memory is not placed a second time.
  ASSERT_EQ(b.place(bm), 1u);
  EXPECT_EQ(b.place(bm), 0u);
  EXPECT_EQ(b.view().alloc.size(), 1u);
  ASSERT_EQ(b.free(bm), 1u);
  EXPECT_EQ(b.header_bytes(bm), header);
}

TEST(OffscreenBitmaps, FreeingAHeaderWithBit15OfReserved1ChangesNothingUnlessItIsTheTag) {
  // A tag with bit 15 set: the bitmaps placed with it are freed like any other.
  sim::HostConfig cfg = screen();
  cfg.vram_tag = 0x4D52D65A;
  OffscreenBoard<16> b(cfg);
  b.heap_init(1000);
  Bitmap bm = b.make_bitmap(50, 20);
  const std::vector<uint8_t> original = b.header_bytes(bm);
  ASSERT_EQ(b.place(bm), 1u);
  EXPECT_EQ(b.free(bm), 1u);
  EXPECT_EQ(b.header_bytes(bm), original);
  EXPECT_TRUE(b.view().alloc.empty());
  // Bit 15 without the tag: nothing changes, the block stays allocated.
  ASSERT_EQ(b.place(bm), 1u);
  b.mem.write32(bm.header_lin + de::kReserved1, 0x00008001);
  const std::vector<uint8_t> marked = b.header_bytes(bm);
  EXPECT_EQ(b.free(bm), 1u);
  EXPECT_EQ(b.header_bytes(bm), marked);
  EXPECT_EQ(b.view().alloc.size(), 1u);
}

// ---- from inside the core

TEST(OffscreenBitmaps, NearCallsPlaceAndFreeTheSaveDescriptor) {
  OffscreenBoard<16> b(screen());
  b.heap_init(1000);
  const uint32_t save = b.rig.host.scratch_area_linear() + 0x16E;
  const uint32_t save_ptr =
      sim::FarPtr16{uint16_t(sim::layout::kScratchArea + 0x16E), b.rig.host.data_segment()}.dword();
  b.mem.write16(save + de::kType, de::kTypeValue);
  b.mem.write16(save + de::kVersion, de::kVersionValue);
  b.mem.write32(save + de::kReserved1, b.tag());
  b.mem.write8(save + de::kBitsPixel, 16);
  b.mem.write16(save + de::kWidth, 300);
  b.mem.write16(save + de::kHeight, 40);
  b.mem.write32(save + de::kBitsOffset, 0x2000);  // whatever the area held: never copied to
  b.mem.write16(save + de::kBitsSelector, b.rig.host.data_segment());
  uint32_t placed = 0, freed = 0, frame = 0;
  bool free_now = false;
  b.core.glue().set_handler(39, [&](sim::Regs& r) {
    core::OffscreenManager& m = b.core.offscreen();
    if (free_now) {
      freed = m.free_bitmap_near(r, save_ptr);
    } else {
      placed = m.alloc_bitmap_near(r, save_ptr);
    }
    frame = b.mem.read32(m.state() + core::offscreen::kNearFrame);
    return 1u;
  });
  b.rig.host.call(39, {});
  EXPECT_EQ(placed, 1u);
  EXPECT_EQ(frame, save_ptr);
  EXPECT_EQ(b.mem.read32(save + de::kDeltaScan), 608u);
  EXPECT_EQ(b.mem.read32(save + de::kDriverReserved), b.heap_start() - b.vram());
  const uint32_t n = b.view().alloc_nodes.at(0);
  EXPECT_EQ(b.mem.read32(n + nd::kOwner), save_ptr);
  EXPECT_EQ(b.mem.read32(n + nd::kHostBitsFlat), 0u);

  // Giving up video memory leaves the descriptor alone but forgets the save it held.
  b.rig.host.notify(3);
  EXPECT_EQ(b.mem.read32(save + de::kDriverReserved), 0u);
  EXPECT_EQ(b.mem.read32(save + de::kDeltaScan), 608u);

  b.rig.host.notify(2);
  b.rig.host.call(39, {});
  ASSERT_EQ(placed, 1u);
  free_now = true;
  b.rig.host.call(39, {});
  EXPECT_EQ(freed, 1u);
  EXPECT_TRUE(b.view().alloc.empty());
  EXPECT_EQ(b.view().free.size(), 1u);
}

}  // namespace
}  // namespace kz::test
