// Helpers of the second generation's Output tests: the ring timings they run under, the chip state
// every Output call must leave behind, and the bursts a call wrote into the ring, read back from
// the ring's words for the tests that transcribe command streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cores/gen2/hw_info_block.h"
#include "sim/chip/gen1_raster.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen2::test {

struct Timing {
  sim::ChannelRing::Policy policy;
  sim::ChannelRing::Drawing drawing;
};

// The default clip (2048 wide, as high as video memory), the surfaces object on subchannel 2 with
// the screen's pitch and offset 0, the pattern object monochrome again.
inline void ExpectSecondGenerationDefaults(gen1::test::BlitBoard& b) {
  sim::GraphicsEngine& e = b.rig().engine;
  b.rig().chip_idle();
  // The lines of video memory when the clip was last reset (placing a device bitmap raises them).
  const uint32_t size = e.value(sim::kClipHandle, 0x304);
  EXPECT_EQ(e.value(sim::kClipHandle, 0x300), 0u);
  EXPECT_EQ(size & 0xFFFF, 2048u);
  EXPECT_GE(size >> 16, b.rig().host.config().height);
  EXPECT_LE(size >> 16, b.hw(hwinfo::kVramLines) & 0xFFFF);
  EXPECT_EQ(b.rig().ring.bound(2), sim::kDestSurfaceHandle);
  EXPECT_EQ(e.value(sim::kDestSurfaceHandle, 0x304) & 0xFFFF, b.rig().host.pitch());
  EXPECT_EQ(e.value(sim::kDestSurfaceHandle, 0x30C), 0u);
  EXPECT_EQ(e.value(sim::kPatternHandle, 0x30C), 1u);
}

// A burst as the ring holds it: the MethodHeader, then its data.
using Burst = std::vector<uint32_t>;

// The bursts in the ring from byte offset `from` up to the chip's put offset (jumps followed).
inline std::vector<Burst> BurstsSince(gen1::test::BlitBoard& b, uint32_t from) {
  std::vector<Burst> out;
  const uint32_t ring = b.rig().host.command_buffer();
  const uint32_t put = b.rig().ring.put();
  uint32_t at = from;
  while (at != put) {
    const uint32_t h = b.mem().read32(ring + at);
    if (h == 0x20000000) {
      at = 0;
      continue;
    }
    const uint32_t n = h >> 18;
    Burst burst{h};
    for (uint32_t i = 1; i <= n; ++i) burst.push_back(b.mem().read32(ring + at + 4 * i));
    out.push_back(burst);
    at += 4 * (n + 1);
  }
  return out;
}

// A burst of n data dwords to `method` of `subch`, written out.
inline Burst B(uint32_t subch, uint32_t method, std::vector<uint32_t> data) {
  Burst b{uint32_t(data.size()) << 18 | subch << 13 | method};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace kz::gen2::test
