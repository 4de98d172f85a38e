// Slots 1 and 2 of the first generation: the copy of the host's record, the notifier-area layout,
// the colours, the free-space discipline, the reset, and the drawing slots' answer while the
// engine is down.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board.h"
#include "cores/common/host_shared_block.h"
#include "cores/gen1/hw_info_block.h"
#include "sim/host/host_layout.h"

using namespace kz;
using test::Board;
using sim::ChipEvent;

namespace {

// Minus one as an unsigned word, well apart from the small call counts that the handlers in these
// tests return.
constexpr uint32_t kDeclined = 0xFFFFFFFF;
constexpr uint32_t kRecordBytes = 0x68;

// The static colours by index.
constexpr std::pair<uint8_t, uint32_t> kStatic[20] = {
    {0, 0x000000},   {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},
    {5, 0x800080},   {6, 0x008080},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA4C8F0},
    {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00},
    {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF}, {254, 0x00FFFF}, {255, 0xFFFFFF},
};

// Sum of the absolute differences of the three colour bytes. 0x49AA92 is 87 + 10 + 18 = 115 from
// 0xA0A0A4 and 55 + 42 + 18 = 115 from 0x808080, a tie that matters further down.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

// Repeats a three-bit value to fill eight bits, so 0 stays 0, 7 becomes 0xFF and 5 becomes 0xA0 |
// 0x14 | 0x02 = 0xB6. The argument must not exceed 7.
uint32_t Widen3(uint32_t v) { return v << 5 | v << 2 | v >> 1; }

}  // namespace

TEST(Setup, CopiesTheHostRecordFieldByField) {
  // Core marks words that the set-up fills with values of its own; the loop passes over them and
  // the checks after it take them one by one.
  enum Kind { Copied, NotCopied, Core };
  struct Field {
    uint32_t offset, bytes;
    Kind kind;
  };
  const Field table[] = {
      {0x00, 2, Copied}, {0x02, 2, Copied},    {0x04, 4, Copied},    {0x08, 1, NotCopied},
      {0x09, 1, Copied}, {0x0A, 2, Copied},    {0x0C, 4, Copied},    {0x10, 4, Core},
      {0x14, 4, Core},   {0x18, 4, Core},      {0x1C, 4, Copied},    {0x20, 4, Copied},
      {0x24, 4, Core},   {0x28, 4, Copied},    {0x2C, 4, Copied},    {0x30, 4, Copied},
      {0x34, 4, Copied}, {0x38, 4, NotCopied}, {0x3C, 4, NotCopied}, {0x40, 2, Copied},
      {0x42, 2, Copied}, {0x44, 24, Copied},   {0x5C, 4, Copied},    {0x60, 8, NotCopied},
  };
  for (int bits : {16, 32, 8}) {
    SCOPED_TRACE(bits);
    Board b(bits);
    sim::LinearMemory& mem = b.mem();
    const uint32_t rec = b.rig().host.init_block_linear();
    const uint32_t hw = b.rig().host.hw_info_block();
    // A different byte at every offset, but for the channel and the notifier area.
    for (uint32_t i = 0; i < kRecordBytes; ++i) mem.write8(rec + i, uint8_t(0x80 + i));
    // These two have to be real addresses: with a bad channel or notifier area the set-up still
    // returns 1 but sets nothing up.
    mem.write32(rec + 0x0C, b.rig().host.channel_base());
    mem.write32(rec + 0x20, b.notifier());
    // The pattern in the host record runs from 0x80 to 0xE7, so an 0xEE found later in a field
    // that is not copied cannot have come from it.
    mem.fill(hw, 0xEE, kRecordBytes);
    ASSERT_EQ(b.setup(), 1u);

    uint32_t next = 0;
    for (const Field& f : table) {
      // A field that does not start where the last one ended stops the test. Together with the
      // check after the loop, this proves that the table covers all 0x68 bytes without gap or
      // overlap.
      ASSERT_EQ(f.offset, next);
      next = f.offset + f.bytes;
      for (uint32_t i = f.offset; i < next; ++i) {
        if (f.kind == Copied) {
          EXPECT_EQ(mem.read8(hw + i), mem.read8(rec + i)) << std::hex << i;
        } else if (f.kind == NotCopied) {
          EXPECT_EQ(mem.read8(hw + i), 0xEE) << std::hex << i;
        }
      }
    }
    EXPECT_EQ(next, kRecordBytes);
    EXPECT_EQ(b.hw(0x14), mem.read32(rec + 0x1C));
    EXPECT_EQ(b.hw(0x14), b.hw(0x1C));
    EXPECT_EQ(b.hw(0x18), b.notifier() + 0x20);
    EXPECT_EQ(b.hw(0x24), 0u);
    EXPECT_LE(b.hw(0x10), 0x7Cu);
  }
}

TEST(Setup, PlacesItsRecordsInTheNotifierArea) {
  struct Build {
    int bits;
    // In the 16- and 32-bit builds 256 colours of four bytes from 0x7C00 end at 0x8000, where the
    // glyph slots begin. The 8-bit build starts its colours 0x400 lower, which leaves 0x7C00 and
    // 0x7E00 for the tables named at +0x50 and +0x54.
    uint32_t colours, pixel_mask;
  } builds[] = {{16, 0x7C00, 0x7FFF}, {32, 0x7C00, 0x00FFFFFF}, {8, 0x7800, 0xFF}};
  for (const Build& build : builds) {
    SCOPED_TRACE(build.bits);
    Board b(build.bits);
    const uint32_t hsb = b.rig().host.host_shared();
    // Recognisable values show that the 16- and 32-bit set-ups leave these two pointers alone. The
    // byte at +0x58 starts at 1 so that its clearing can be seen in each build.
    b.mem().write32(hsb + 0x50, 0x11111111);
    b.mem().write32(hsb + 0x54, 0x22222222);
    b.mem().write8(hsb + 0x58, 1);
    b.setup();
    EXPECT_EQ(b.shared(0x4C), b.notifier() + build.colours);
    EXPECT_EQ(b.shared(0x50), build.bits == 8 ? b.notifier() + 0x7C00 : 0x11111111u);
    EXPECT_EQ(b.shared(0x54), build.bits == 8 ? b.notifier() + 0x7E00 : 0x22222222u);
    EXPECT_EQ(b.mem().read8(hsb + 0x58), 0);
    uint32_t glyphs = 0, mask = 0;
    switch (build.bits) {
      case 8: glyphs = b.core<8>().engine().glyph_slots, mask = b.core<8>().engine().pixel_mask; break;
      case 16: glyphs = b.core<16>().engine().glyph_slots, mask = b.core<16>().engine().pixel_mask; break;
      default: glyphs = b.core<32>().engine().glyph_slots, mask = b.core<32>().engine().pixel_mask;
    }
    EXPECT_EQ(glyphs, b.notifier() + 0x8000);
    EXPECT_EQ(mask, build.pixel_mask);
  }
}

TEST(Setup, LoadsTheHostsColourEntriesOnlyWhenItNamesThem) {
  enum Entries { Named, Zero, Elsewhere };
  for (int bits : {16, 32})
    for (Entries entries : {Named, Zero, Elsewhere}) {
      sim::HostConfig cfg;
      cfg.colour_entries = entries == Named;
      Board b(bits, cfg);
      // An address with no memory behind it must be treated like a zero pointer: the table keeps
      // its filler.
      if (entries == Elsewhere) b.mem().write32(b.rig().host.init_block_linear() + 0x38, 0x0F000000);
      const uint32_t table = b.notifier() + 0x7C00;
      b.mem().fill(table, 0x5A, 1024);
      b.setup();
      // The host's named entries are a grey ramp, so entry 5 is 0x050505; in the other two cases
      // the 0x5A filler has to survive.
      for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(b.mem().read32(table + 4 * i), entries == Named ? i * 0x010101 : 0x5A5A5A5Au) << i;
    }
}

TEST(Setup, TheEightBitBuildStartsFromTheStaticColours) {
  Board b(8);
  const uint32_t table = b.notifier() + 0x7800;
  b.mem().fill(table, 0x5A, 1024);
  b.setup();
  // Entries 10 to 245 have no static colour and are expected to be zero. Because the table was
  // filled with 0x5A first, the set-up must have written those zeros itself.
  uint32_t expected[256] = {};
  for (auto [index, colour] : kStatic) expected[index] = colour;
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(b.mem().read32(table + 4 * i), expected[i]) << i;
}

// Every cell of the inverse colour table is the nearest static colour of HwColorTable, the later
// one at equal distance.
TEST(Setup, TheEightBitBuildBuildsTheInverseColourTable) {
  Board b(8);
  b.setup();
  const auto& inverse = b.core<8>().colour_matcher().inverse_color_table();
  const uint32_t table = b.shared(0x4C);
  for (uint32_t i = 0; i < 1024; ++i) {
    // The index packs three bits of red, four of green and three of blue. 0x154 splits into 2, 10
    // and 4, which widen to 0x49, 0xAA and 0x92.
    const uint32_t cell = Widen3(i >> 7) << 16 | ((i >> 3) & 15) * 0x11 << 8 | Widen3(i & 7);
    uint8_t best = 0;
    int best_distance = Distance(cell, b.mem().read32(table));
    for (auto [index, unused] : kStatic) {
      const int d = Distance(cell, b.mem().read32(table + 4 * index));
      // Since kStatic is in rising index order, accepting an equal distance is what lets the later
      // entry win; a plain "less than" would keep 247 for the tie at 0x49AA92 instead of 248.
      if (d <= best_distance) best = index, best_distance = d;
    }
    ASSERT_EQ(inverse[i], best) << std::hex << i;
  }
}

TEST(ColourMatching, RgbToPaletteIndexThroughTheHostsTables) {
  Board b(8);
  b.setup();
  auto& core = b.core<8>();
  // A colour is matched through its cell and not by its exact value, so even a static colour can
  // answer with a neighbour: 0xFFFBF0 is entry 246 but comes back as 255.
  const struct {
    uint32_t rgb;
    uint8_t index;
  } cases[] = {
      {0x00FFFFFF, 255}, {0x00000000, 0},   {0x00800000, 1},  {0x00C0C0C0, 7},
      {0x0040A080, 248},  // its cell, 0x49AA92, is equally near 247 and 248: the later one
      {0x00C0DCC0, 246}, {0x00FFFBF0, 255}, {0x00A0A0A4, 7},  // static colours that move
  };
  for (const auto& c : cases) EXPECT_EQ(core.RgbToPaletteIndex(c.rgb), c.index) << std::hex << c.rgb;

  // The host's translation: the table the set-up named at +0x50, applied while +0x58 is set.
  const uint32_t translate = b.shared(0x50);
  // The table holds 16-bit entries, and the 0xAB in the high byte must not reach the result: index
  // 252 translates to 0xAB03 and the answer is 3.
  for (uint32_t i = 0; i < 256; ++i) b.mem().write16(translate + 2 * i, uint16_t(0xAB00 | (i ^ 0xFF)));
  b.mem().write8(b.rig().host.host_shared() + 0x58, 1);
  EXPECT_EQ(core.RgbToPaletteIndex(0x0000FF), 252 ^ 0xFF);
  EXPECT_EQ(core.RgbToPaletteIndex(0x0000FF), 252 ^ 0xFF);  // cached
  b.mem().write8(b.rig().host.host_shared() + 0x58, 0);
  EXPECT_EQ(core.RgbToPaletteIndex(0x00FF0000), 249);
  // A translate table that is not in memory translates nothing.
  b.mem().write32(b.rig().host.host_shared() + 0x50, 0x0F000000);
  b.mem().write8(b.rig().host.host_shared() + 0x58, 1);
  // This same colour answered 3 while the translation worked, so an answer cached then must not
  // come back now.
  EXPECT_EQ(core.RgbToPaletteIndex(0x0000FF), 252);

  // The first colour acts as the background: black entry 0 answers 1 and white entry 255 answers
  // 0.
  core.colour_matcher().SetConversionColours(0x000000, 0xFFFFFF);
  EXPECT_EQ(core.NearerToBackground(0), 1);
  EXPECT_EQ(core.NearerToBackground(255), 0);
  // Each channel of 0x7F7F7F is 127 from black and 128 from white, so entry 0 wins by the smallest
  // possible margin.
  EXPECT_EQ(core.NearerPaletteEntry(0x7F7F7F, 0, 255), 0);
}

TEST(Setup, TheFirstWaitReadsTheRegisterWhateverTheCachedCount) {
  Board b(16);
  // A cached count of 0x7C would satisfy a wait that trusted it, and then the first event would be
  // a write instead of a register read.
  b.mem().write32(b.rig().host.hw_info_block() + 0x10, 0x7C);
  b.setup();
  ASSERT_FALSE(b.rig().fifo.log().events().empty());
  EXPECT_EQ(b.rig().fifo.log().events().front().kind, ChipEvent::FreeRead);
}

TEST(Setup, AHostRecordOutsideItsSegmentOrWithoutTheBoardsChannelAndANotifierAreaSetsNothingUp) {
  const struct {
    const char* what;
    uint32_t field;  // in the screen header (0x2C) or the host record (0x0C, 0x20)
    bool in_header;
    uint32_t value;  // 0: the case's own address below
  } cases[] = {
      {"the record would lie past the limit", 0x2C, true, 0xFFF0},
      {"no notifier area", 0x20, false, 0x0F000000},
      {"the notifier area in video memory", 0x20, false, sim::layout::kVram},
      {"the notifier area in the core's image", 0x20, false, sim::layout::kCoreImage},
      {"no channel", 0x0C, false, 0x0F000000},
      {"memory named as the channel", 0x0C, false, sim::layout::kNotifierArea},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board b(16);
    auto& core = b.core<16>();
    int calls = 0;
    core.drawing_slot(9, [&](sim::Regs&) { return uint32_t(++calls); });
    // The case that moves the record is written into the screen header, the others into the record
    // itself. At 0xFFF0 the record's 0x68 bytes would run up to 0x10057.
    const uint32_t record = c.in_header ? b.rig().host.screen_header_linear() : b.rig().host.init_block_linear();
    b.mem().write32(record + c.field, c.value);
    b.rig().m.spin_bound = 1000;
    // The set-up returns 1 even when it does nothing, so the proof lies in the empty event list,
    // the ready flag and the slot's answer.
    EXPECT_EQ(b.setup(), 1u);
    EXPECT_TRUE(b.chip_events().empty());
    EXPECT_FALSE(core.engine().ready);
    EXPECT_EQ(b.rig().host.call(9, {}), kDeclined);
    EXPECT_EQ(calls, 0);
  }
}

TEST(Export, RecordPointersAreCheckedBeforeUse) {
  // Function 4's record: unwritable, too short or without memory behind it is not filled and no
  // counter is touched.
  Board b(16);
  sim::Machine& m = b.rig().m;
  const sim::HostMemory::Block rec = b.rig().host.heap().alloc_block(32);
  const uint16_t ro = m.desc.allocate({.base = rec.linear, .limit = 31, .writable = false});
  // A limit is the last valid offset, so this selector reaches 23 bytes of the 32-byte block.
  const uint16_t shorter = m.desc.allocate({.base = rec.linear, .limit = 22});
  for (uint16_t sel : {ro, shorter, sim::kFlatDataSelector, uint16_t(0)}) {
    sim::Regs r;
    r.record_selector = sel;
    r.record_offset = sel == sim::kFlatDataSelector ? 0x100 : 0;
    // Clearing the log for each selector ties a counter access to the case that caused it.
    m.msr.clear_log();
    b.rig().host.call_export(4, r);
    EXPECT_TRUE(m.msr.log().empty()) << std::hex << sel;
    for (uint32_t i = 0; i < 32; i += 4) EXPECT_EQ(b.mem().read32(rec.linear + i), 0u);
  }
  // Function 3's scratch area the selector does not reach: no scratch buffer, nothing read.
  sim::Regs r;
  r.code_alias_selector = b.rig().host.code_alias_selector();
  r.host_code_selector = b.rig().host.code_selector();
  r.scratch_area_pointer = sim::FarPtr16{0xFFF0, b.rig().host.data_segment()}.dword();
  b.rig().host.call_export(3, r);
  EXPECT_EQ(b.core<16>().glue().scratch().buffer_linear, 0u);
}

TEST(DrawingSlots, AnswerMinusOneBeforeSetupAndAfterReset) {
  Board b(32);
  int calls = 0;
  b.core<32>().drawing_slot(9, [&](sim::Regs&) { return uint32_t(++calls); });
  EXPECT_EQ(b.rig().host.call(9, {}), kDeclined);
  b.setup();
  EXPECT_EQ(b.rig().host.call(9, {}), 1u);
  b.reset();
  EXPECT_EQ(b.rig().host.call(9, {}), kDeclined);
  // The two declined calls did not reach the handler. It also stays installed across the reset, so
  // the next set-up makes it answer 2 without being registered again.
  EXPECT_EQ(calls, 1);
  b.setup();
  EXPECT_EQ(b.rig().host.call(9, {}), 2u);
}

TEST(Reset, ForgetsThePointersIntoHostMemory) {
  for (int bits : {16, 32, 8}) {
    SCOPED_TRACE(bits);
    Board b(bits);
    b.setup();
    const uint32_t hw = b.rig().host.hw_info_block();
    const uint32_t area = b.rig().host.scratch_area_linear();
    // An operation had pointed the temporary 1-bit bitmap at a larger host block.
    b.mem().write32(hw + 0x60, 0x1234);
    b.mem().write16(hw + 0x64, 0x5678);
    b.mem().write32(area + 0x0A, 0x9ABC0000);
    ASSERT_EQ(b.reset(), 1u);
    for (uint32_t off : {0x14u, 0x18u, 0x1Cu, 0x20u, 0x24u}) EXPECT_EQ(b.hw(off), 0u) << off;
    EXPECT_EQ(b.hw(0x60), sim::layout::kScratchArea);
    EXPECT_EQ(b.mem().read16(hw + 0x64), b.rig().host.data_segment());
    EXPECT_EQ(b.mem().read32(area + 0x0A), (sim::FarPtr16{0, b.rig().host.scratch_selector()}.dword()));
    EXPECT_NE(b.hw(0x04), 0u);  // the rest stays
  }
}

TEST(Reset, WithoutASetupWritesNoStream) {
  Board b(16);
  // The host's pointers are put back even with no engine to take down, but the FIFO is not
  // touched, not even for a read.
  EXPECT_EQ(b.reset(), 1u);
  EXPECT_TRUE(b.rig().fifo.log().events().empty());
  EXPECT_EQ(b.hw(0x60), sim::layout::kScratchArea);
}

TEST(WaitForRoom, ReReadsTheRegisterOnlyWhileShort) {
  Board b(16);
  b.setup();
  auto& core = b.core<16>();
  auto& log = b.rig().fifo.log();
  const uint32_t cached = b.rig().host.hw_info_block() + gen1::hwinfo::kFreeCount;
  auto reads = [&] {
    std::vector<uint32_t> v;
    for (const ChipEvent& e : log.events())
      if (e.kind == ChipEvent::FreeRead) v.push_back(e.value);
    return v;
  };
  // Enough cached: no read.
  b.mem().write32(cached, 40);
  log.clear();
  {
    // Each Fifo lives in a block of its own, so the cached word in host memory is examined after
    // the object is gone: 40 - 16 leaves 24.
    gen1::Fifo f = core.fifo();
    f.wait_for_room(16);
    EXPECT_EQ(f.count(), 24u);
  }
  EXPECT_TRUE(reads().empty());
  EXPECT_EQ(b.mem().read32(cached), 24u);

  // Short: one read of a drained FIFO, and the count is what it reported less the burst.
  b.mem().write32(cached, 8);
  log.clear();
  {
    gen1::Fifo f = core.fifo();
    f.wait_for_room(16);
  }
  EXPECT_EQ(reads(), std::vector<uint32_t>{0x7C});
  EXPECT_EQ(b.mem().read32(cached), 0x7Cu - 16);

  // A full FIFO that drains slowly: reads until it reports enough.
  b.rig().fifo.set_policy(sim::ChannelFifo::Policy::Stingy);
  {
    gen1::Fifo f = core.fifo();
    // 0x7C is 124 bytes, room for exactly the 31 four-byte writes that follow. They leave both the
    // FIFO full and the cached count at zero.
    f.wait_for_room_fresh(0x7C);
    for (int i = 0; i < 31; ++i) f.write(0, 0x300, 0);
  }
  log.clear();
  {
    gen1::Fifo f = core.fifo();
    f.wait_for_room(16);
  }
  // Four bytes drain per read, so the fourth read is the first to report the 16 bytes wanted, and
  // the burst then uses all of them.
  EXPECT_EQ(reads(), (std::vector<uint32_t>{4, 8, 12, 16}));
  EXPECT_EQ(b.mem().read32(cached), 0u);
}

TEST(Fifo, NotifierHandshake) {
  Board b(16);
  b.setup();
  b.rig().fifo.log().clear();
  gen1::Fifo f = b.core<16>().fifo();
  f.wait_notifier();  // nothing pending: returns at once
  // The busy mark goes in before the request. Set afterwards, it could overwrite a completion
  // already reported, and the wait would then have nothing left to end it.
  f.notifier_busy();
  EXPECT_EQ(b.mem().read8(b.notifier() + 0x0F), 0xFF);
  f.wait_for_room(4);
  f.request_notify(7);
  f.wait_notifier();
  EXPECT_NE(b.mem().read8(b.notifier() + 0x0F), 0xFF);
  const std::vector<ChipEvent> expected = {{ChipEvent::Write, 7, 0x104, 0, 0x3F}, {ChipEvent::Notified}};
  EXPECT_EQ(b.chip_events(), expected);
}

TEST(Fifo, CommandFenceOnlyInTheSixteenBitBuild) {
  for (int bits : {16, 32, 8}) {
    Board b(bits);
    b.setup();
    b.rig().fifo.log().clear();
    switch (bits) {
      case 8: b.core<8>().fifo().command_fence(); break;
      case 16: b.core<16>().fifo().command_fence(); break;
      default: b.core<32>().fifo().command_fence();
    }
    const auto& events = b.rig().fifo.log().events();
    EXPECT_EQ(events.size(), bits == 16 ? 1u : 0u) << bits;
    if (!events.empty()) {
      EXPECT_EQ(events[0].kind, ChipEvent::Fence);
    }
  }
}
