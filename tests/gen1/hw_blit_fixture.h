// Helpers of the chip BitBlt tests: the state every chip entry must leave behind, and the method
// writes of a call as the test expects them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/chip/chip_log.h"
#include "sim/chip/gen1_raster.h"
#include "sim/host/host_layout.h"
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
using Stream = std::vector<std::string>;
inline std::string W(int subch, uint16_t method, uint32_t value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d: 0x%03X = 0x%X", subch, method, value);
  return buf;
}
inline std::string Bind(int subch, uint32_t handle) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d <- 0x%X", subch, handle);
  return buf;
}
inline const std::string kFence = "fence";
inline uint32_t XYv(int x, int y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }
inline void Append(Stream& s, const Stream& more) { s.insert(s.end(), more.begin(), more.end()); }

// A fresh log, then the call.
inline uint32_t CallSlot(BlitBoard& b, int slot, const BlitBoard::Call& c) {
  b.rig().fifo.log().clear();
  return b.blt(slot, c);
}

// The writes to one method of one subchannel, in order.
inline std::vector<uint32_t> Values(BlitBoard& b, uint8_t subch, uint16_t method) {
  std::vector<uint32_t> v;
  for (const sim::ChipEvent& e : b.rig().fifo.log().writes())
    if (e.subch == subch && e.method == method) v.push_back(e.value);
  return v;
}

// An 8 x 8 colour brush whose pixel (c, r) is 0x100 r + c.
inline RefBrush CountingBrush(uint16_t style = 3) {
  RefBrush br;
  br.style = style;
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) br.colour[r][k] = uint32_t(0x100 * r + k);
  return br;
}
inline uint32_t CountingBrushAt(int x, int y) { return uint32_t(0x100 * (y & 7) + (x & 7)); }

// A span list of these words (the clip, then the runs) and its end word, where Output builds
// its lists in the host scratch buffer; its flat address.
inline uint32_t PutSpanList(BlitBoard& b, std::initializer_list<int16_t> words) {
  return b.span_list(words);
}

inline Stream Writes(BlitBoard& b) {
  Stream v;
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
