// The slot maps of every build, against the table of the entry-point layout transcribed here: the
// routine of each row, which rows are empty, which are near; and the EntryTable that a loaded core
// of each build gives the host.
#include <gtest/gtest.h>

#include <string>

#include "cores/common/slot_map.h"
#include "cores/gen1/core.h"
#include "cores/gen2/core.h"
#include "sim/rig.h"

using namespace kz;

namespace {

// Slot, first generation (16 and 32 bits), its 8-bit build, second generation (every build);
// "" is an empty row.
struct Row {
  // Used as the index into a build's slot map and, times 8, as the offset of the slot's entry in a
  // loaded core's table.
  int slot;
  const char* gen1;
  const char* gen1_8;
  const char* gen2;
};

constexpr Row kTable[] = {
    {0, "StubReturn100", "StubReturn100", "StubReturn100"},
    {1, "EngineSetup", "EngineSetup", "EngineSetup"},
    {2, "EngineReset", "EngineReset", "EngineReset"},
    {3, "StubReturnOne", "HwSetPalette", "HwSetPalette"},
    {4, "HwBitBltDst", "HwBitBltDst", ""},
    {5, "HwBitBltSrc", "HwBitBltSrc", ""},
    {6, "HwBitBltPat", "HwBitBltPat", ""},
    {7, "HwBitBltSrcPat", "HwBitBltSrcPat", ""},
    {8, "SwBitBltDst", "SwBitBltDst", "HwBitBlt"},
    {9, "SwBitBltSrc", "SwBitBltSrc", ""},
    {10, "SwBitBltPat", "SwBitBltPat", ""},
    {11, "SwBitBltSrcPat", "SwBitBltSrcPat", ""},
    {12, "MonoBitBlt", "MonoBitBlt", ""},
    {13, "GlyphCacheRealize", "GlyphCacheRealize", ""},
    {14, "HwExtTextOut", "HwExtTextOut", ""},
    {15, "", "", ""},
    {16, "OffscreenHeapInit", "OffscreenHeapInit", "OffscreenHeapInit"},
    {17, "OffscreenEvictAll", "OffscreenEvictAll", "OffscreenEvictAll"},
    {18, "OffscreenAllocBitmap", "OffscreenAllocBitmap", "OffscreenAllocBitmap"},
    {19, "OffscreenFreeBitmap", "OffscreenFreeBitmap", "OffscreenFreeBitmap"},
    {20, "OffscreenNotify", "OffscreenNotify", "OffscreenNotify"},
    {21, "GammaRamp", "StubReturnOne", "GammaRamp"},
    {22, "", "", "OffscreenAllocForHost"},
    {23, "", "", "OffscreenFreeForHost"},
    {24, "", "", ""}, {25, "", "", ""}, {26, "", "", ""}, {27, "", "", ""},
    {28, "", "", ""}, {29, "", "", ""}, {30, "", "", ""}, {31, "", "", ""},
    {32, "MonoBitBltFar", "MonoBitBltFar", ""},
    {33, "OutputDispatch", "OutputDispatch", "OutputDispatch"},
    {34, "HwScanLR", "HwScanLR", ""},
    {35, "SwScanLR", "SwScanLR", ""},
    {36, "HwSetDIBitsToDevice", "HwSetDIBitsToDevice", "HwSetDIBitsToDevice"},
    {37, "HwPixel", "HwPixel", ""},
    {38, "SwPixel", "SwPixel", ""},
    {39, "HwSaveScreenBitmap", "HwSaveScreenBitmap", ""},
    {40, "StretchBltDispatch", "StretchBltDispatch", "StretchBltDispatch"},
    {41, "StubDecline", "StubDecline", "StubDecline"},
    {42, "StretchDIBitsDispatch", "StretchDIBitsDispatch", "StretchDIBitsDispatch"},
    {43, "StubDecline", "StubDecline", "StubDecline"},
    {44, "StubDecline", "StubDecline", "StubDecline"},
    {45, "StubReturnOne", "HwUpdateColors", "HwUpdateColors"},
    {46, "PrivateStackCall", "PrivateStackCall", "PrivateStackCall"},
    {47, "ClearScreen", "ClearScreen", ""},
};
// Catches a row dropped or added by mistake, but not a wrong slot number, since the tests look
// rows up by their slot field and not by position.
static_assert(std::size(kTable) == 48);

// The four routines named here have enumerators of their own; any other name, such as "HwPixel",
// maps to Own. Empty names are filtered out by the caller before this is reached.
core::RowRoutine routine_of(const std::string& name) {
  if (name == "StubReturn100") return core::RowRoutine::StubReturn100;
  if (name == "StubReturnOne") return core::RowRoutine::StubReturnOne;
  if (name == "StubDecline") return core::RowRoutine::StubDecline;
  if (name == "PrivateStackCall") return core::RowRoutine::PrivateStackCall;
  return core::RowRoutine::Own;
}

struct Build {
  const char* name;
  const core::SlotMap& map;
  // A pointer to the Row member that holds this build's names, so one loop over kTable serves
  // every build.
  const char* Row::*column;
};

// The order matters: LoadedCoresGiveTheirEntryTables picks these by index.
const Build kBuilds[] = {
    {"first generation, 16 and 32 bits", core::kGen1SlotMap, &Row::gen1},
    {"first generation, 8 bits", core::kGen1Depth8SlotMap, &Row::gen1_8},
    {"second generation", core::kGen2SlotMap, &Row::gen2},
};

// Checks the slot maps by themselves, with no core loaded.
TEST(SlotMaps, AreTheEntryPointTable) {
  for (const Build& b : kBuilds) {
    for (const Row& row : kTable) {
      const std::string want = row.*b.column;
      const core::SlotRow& got = b.map[size_t(row.slot)];
      SCOPED_TRACE(std::string(b.name) + ", slot " + std::to_string(row.slot));
      // For an empty row only the kind is compared. Skipping the rest also keeps slot 12 of the
      // second generation, which is empty there, from being expected to be near.
      if (want.empty()) {
        EXPECT_EQ(got.kind, core::RowKind::Empty);
        continue;
      }
      EXPECT_EQ(got.name, want);
      EXPECT_EQ(got.routine, routine_of(want));
      // Rows 12 and 20 hold near procedures; every other row a far one.
      EXPECT_EQ(got.kind, row.slot == 12 || row.slot == 20 ? core::RowKind::Near : core::RowKind::Far);
    }
  }
}

// The EntryTable a loaded core hands the host: empty rows 0, the stubs' rows the stub routines.
template <class CoreT>
void ExpectEntryTable(const Build& b) {
  // A new rig for each call, so no core sees memory left by another. The core is loaded before the
  // table's address is asked for.
  sim::Rig rig;
  rig.load<CoreT>();
  const uint32_t t = rig.host.entry_table();
  // Entries are 8 bytes apart and the first dword of each is read, so slot 41 is at t + 328. These
  // two serve as references for the stub rows: decline comes from the StubDecline row 41, and one
  // from row 0, which is StubReturn100.
  const uint32_t decline = rig.m.mem.read32(t + 8 * 41), one = rig.m.mem.read32(t + 8 * 0);
  for (const Row& row : kTable) {
    SCOPED_TRACE(std::string(b.name) + ", slot " + std::to_string(row.slot));
    const std::string want = row.*b.column;
    const uint32_t off = rig.m.mem.read32(t + 8 * uint32_t(row.slot));
    // Checks both directions: an empty row must read 0, and a named row must not.
    EXPECT_EQ(off == 0, want.empty());
    // Slots 41, 43 and 44 must all hold the same address, that is, share one stub.
    if (want == "StubDecline") {
      EXPECT_EQ(off, decline);
    }
    if (want == "StubReturn100") {
      EXPECT_EQ(off, one);
    }
    // A nonzero value is not enough: the machine must also have code at that address.
    if (!want.empty()) {
      EXPECT_NE(rig.m.code_at(off), nullptr);
    }
  }
}

// The template argument and the build must be paired by hand. In the first generation 16 and 32
// bits share a column while 8 bits has its own, because slots 3, 21 and 45 differ; the second
// generation uses one column for all three depths.
TEST(SlotMaps, LoadedCoresGiveTheirEntryTables) {
  ExpectEntryTable<gen1::Core<16>>(kBuilds[0]);
  ExpectEntryTable<gen1::Core<32>>(kBuilds[0]);
  ExpectEntryTable<gen1::Core<8>>(kBuilds[1]);
  ExpectEntryTable<gen2::Core<8>>(kBuilds[2]);
  ExpectEntryTable<gen2::Core<16>>(kBuilds[2]);
  ExpectEntryTable<gen2::Core<32>>(kBuilds[2]);
}

}  // namespace
