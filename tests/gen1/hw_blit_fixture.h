// Helpers of the chip BitBlt tests: the state every chip entry must leave behind, and the method
// writes of a call as the test expects them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/chip/chip_log.h"
#include "sim/chip/gen1_raster.h"
#include "tests/gen1/blit_fixture.h"

namespace kz::gen1::test {

// The default clip, subchannel 2 bound to the destination surface pointing at the screen, the
// subchannel-7 cache either empty or naming what is bound there, and the stored free count
// exactly the credit the FIFO still grants.
inline void ExpectChipDefaults(BlitBoard& b, const std::string& where = "") {
  SCOPED_TRACE(where);
  sim::Gen1Engine& e = b.rig().engine;
  EXPECT_EQ(e.value(sim::kClipHandle, 0x300), 0u);
  EXPECT_EQ(e.value(sim::kClipHandle, 0x304), 0x40000800u);
  EXPECT_EQ(b.rig().fifo.bound(2), sim::kDestSurfaceHandle);
  EXPECT_EQ(e.value(sim::kDestSurfaceHandle, 0x308), b.rig().host.pitch());
  EXPECT_EQ(e.value(sim::kDestSurfaceHandle, 0x30C), 0u);
  const uint32_t cached = b.hw(hwinfo::kSubch7Handle);
  if (cached) {
    EXPECT_EQ(cached, b.rig().fifo.bound(7));
  }
  EXPECT_EQ(b.hw(hwinfo::kFreeCount), b.rig().fifo.credit());
}

// Method writes (and fences) in the log, written as "n: 0xMMM = V", "n <- H" and "fence".
inline std::vector<std::string> Writes(BlitBoard& b) {
  std::vector<std::string> v;
  char buf[64];
  for (const sim::ChipEvent& e : b.rig().fifo.log().events()) {
    if (e.kind == sim::ChipEvent::Fence) {
      v.push_back("fence");
    } else if (e.kind == sim::ChipEvent::Write) {
      if (e.method == 0) std::snprintf(buf, sizeof buf, "%u <- 0x%X", e.subch, e.value);
      else std::snprintf(buf, sizeof buf, "%u: 0x%03X = 0x%X", e.subch, e.method, e.value);
      v.push_back(buf);
    }
  }
  return v;
}

inline uint32_t PixelMaskOf(int bits) { return bits == 8 ? 0xFF : bits == 16 ? 0x7FFF : 0xFFFFFF; }

// The two images agree in the colour bits of every pixel.
inline void ExpectSamePixels(const RefImage& chip, const RefImage& cpu, int bits) {
  ASSERT_EQ(chip.w, cpu.w);
  ASSERT_EQ(chip.h, cpu.h);
  const uint32_t m = PixelMaskOf(bits);
  for (int y = 0; y < chip.h; ++y)
    for (int x = 0; x < chip.w; ++x)
      ASSERT_EQ(chip.at(x, y) & m, cpu.at(x, y) & m) << "pixel " << x << "," << y;
}

}  // namespace kz::gen1::test
