// The first generation's part in building the offscreen heap: the clip reset through the FIFO.
#include "tests/common/offscreen_fixture.h"

namespace kz {
namespace {

namespace hw = gen1::hwinfo;

using ClipBoard = test::OffscreenBoard<16>;

TEST(OffscreenClip, BuildingTheHeapResetsTheClipOfSubchannel0) {
  ClipBoard b{sim::HostConfig{}};
  b.rig.fifo.log().clear();
  EXPECT_EQ(b.heap_init(1000), 0xFFFFFFFFu);
  using E = sim::ChipEvent;
  const std::vector<E> want = {
      {E::Write, 0, 0x300, 0, 0x1060},
      {E::Write, 0, 0x304, 0x40000800, 0x1060},
  };
  EXPECT_EQ(b.rig.fifo.log().writes(), want);
  // The count is stored back: exactly the credit the chip still grants.
  EXPECT_EQ(b.mem.read32(b.rig.host.hw_info_block() + hw::kFreeCount), b.rig.fifo.credit());
}

TEST(OffscreenClip, NoClipResetWhenTheHeapStaysDisabled) {
  ClipBoard b{sim::HostConfig{}};
  b.rig.fifo.log().clear();
  b.heap_init(700);  // not above the 768 lines there are
  b.rig.host.notify(3);
  EXPECT_TRUE(b.rig.fifo.log().events().empty());
}

TEST(OffscreenClip, EveryBuildHasSlots16To20) {
  auto check = [](auto& rig, auto& core) {
    EXPECT_EQ(rig.host.call_dword(18, 0), 0u);  // nothing placed before set-up
    rig.host.setup();
    EXPECT_EQ(rig.host.notify(5), 5u);
    EXPECT_EQ(rig.host.call_dword(18, 0), 0u);
    EXPECT_EQ(rig.host.call_dword(19, 0), 1u);
    EXPECT_EQ(rig.host.call_dword(17, 0), 1u);
    EXPECT_FALSE(core.offscreen().enabled());
  };
  sim::Rig r8, r32;
  check(r8, r8.load<gen1::Core<8>>());
  check(r32, r32.load<gen1::Core<32>>());
}

}  // namespace
}  // namespace kz
