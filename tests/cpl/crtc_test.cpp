// The CRTC behind its ports: the stand-in's write protection, the register order of reading and
// writing the shadow, and the nudges of the retrace positions.
#include "cpl/centring/crtc.h"

#include <gtest/gtest.h>

#include <random>

#include "fake_vga_ports.h"

namespace kz::cpl {
namespace {

using fake::FakeVgaPorts;
using fake::PortAccess;

// The vertical retrace start as the register layout defines it.
uint32_t StartOf(const FakeVgaPorts& p) {
  return p.crtc[0x10] | ((p.crtc[0x07] >> 2) & 1u) << 8 | ((p.crtc[0x07] >> 7) & 1u) << 9;
}
uint32_t VerticalWidth(const FakeVgaPorts& p) { return (p.crtc[0x11] - StartOf(p)) & 0x0F; }
uint32_t HorizontalWidth(const FakeVgaPorts& p) { return (p.crtc[0x05] - p.crtc[0x04]) & 0x1F; }

void SetRegisters(FakeVgaPorts& p, uint8_t r04, uint8_t r05, uint8_t r07, uint8_t r10,
                  uint8_t r11) {
  p.crtc[0x04] = r04;
  p.crtc[0x05] = r05;
  p.crtc[0x07] = r07;
  p.crtc[0x10] = r10;
  p.crtc[0x11] = r11;
}

TEST(CrtcStandIn, WriteProtectionOfRegisters0To7) {
  FakeVgaPorts p;
  p.crtc[0x11] = 0x80;
  p.crtc[0x07] = 0x00;
  WriteCrtcRegister(p, 0x04, 0x55);
  WriteCrtcRegister(p, 0x07, 0xFF);
  WriteCrtcRegister(p, 0x10, 0x66);
  EXPECT_EQ(p.crtc[0x04], 0x00);
  EXPECT_EQ(p.crtc[0x07], 0x10);  // only bit 4 gets through
  EXPECT_EQ(p.crtc[0x10], 0x66);
  WriteCrtcRegister(p, 0x11, 0x0C);
  WriteCrtcRegister(p, 0x04, 0x55);
  WriteCrtcRegister(p, 0x07, 0xEF);
  EXPECT_EQ(p.crtc[0x04], 0x55);
  EXPECT_EQ(p.crtc[0x07], 0xEF);
  EXPECT_EQ(ReadCrtcRegister(p, 0x04), 0x55);
}

TEST(CrtcShadowAccess, ReadOrderAndWriteOrder) {
  FakeVgaPorts p;
  SetRegisters(p, 0x54, 0x80, 0x1F, 0xEA, 0x8C);  // protected
  CrtcShadow shadow;
  ReadCrtc(p, shadow);
  EXPECT_EQ(shadow, (CrtcShadow{0x54, 0x80, 0x1F, 0xEA, 0x8C}));
  const std::vector<PortAccess> reads = {
      {true, 0x3D4, 0x04}, {false, 0x3D5, 0x54}, {true, 0x3D4, 0x05}, {false, 0x3D5, 0x80},
      {true, 0x3D4, 0x10}, {false, 0x3D5, 0xEA}, {true, 0x3D4, 0x07}, {false, 0x3D5, 0x1F},
      {true, 0x3D4, 0x11}, {false, 0x3D5, 0x8C}};
  EXPECT_EQ(p.log, reads);

  // Written back over other values while the registers are protected, every retrace field takes
  // effect, the other bits stay as the hardware has them, and the protection ends as the shadow
  // has it.
  SetRegisters(p, 0x11, 0x22, 0x33, 0x44, 0x85);
  p.log.clear();
  WriteCrtc(p, shadow);
  EXPECT_EQ(p.crtc[0x04], 0x54);
  EXPECT_EQ(p.crtc[0x05], 0x20);  // skew and blanking bits of 0x22, end 0x00 of 0x80
  EXPECT_EQ(p.crtc[0x07], 0x37);  // 0x33 with bits 2 and 7 of 0x1F
  EXPECT_EQ(p.crtc[0x10], 0xEA);
  EXPECT_EQ(p.crtc[0x11], 0x8C);
  std::vector<uint8_t> written;  // the register selected before each data write
  uint8_t selected = 0;
  for (const PortAccess& a : p.log) {
    if (a.write && a.port == 0x3D4) selected = a.value;
    if (a.write && a.port == 0x3D5) written.push_back(selected);
  }
  // The protection is lifted, then the five in their order.
  EXPECT_EQ(written, (std::vector<uint8_t>{0x11, 0x04, 0x05, 0x10, 0x07, 0x11}));
}

TEST(CrtcShadowAccess, WriteTouchesOnlyTheRetraceFields) {
  std::mt19937 random(11);
  const std::pair<uint8_t, uint8_t> fields[] = {
      {0x04, 0xFF}, {0x05, 0x1F}, {0x07, 0x84}, {0x10, 0xFF}, {0x11, 0x8F}};
  for (int round = 0; round < 500; ++round) {
    FakeVgaPorts p;
    for (auto [r, mask] : fields) p.crtc[r] = static_cast<uint8_t>(random());
    const auto before = p.crtc;
    const auto byte = [&random] { return static_cast<uint32_t>(random() & 0xFF); };
    const CrtcShadow shadow{byte(), byte(), byte(), byte(), byte()};
    const uint32_t values[] = {shadow.r04, shadow.r05, shadow.r07, shadow.r10, shadow.r11};
    WriteCrtc(p, shadow);
    for (size_t i = 0; i < std::size(fields); ++i) {
      const auto [r, mask] = fields[i];
      EXPECT_EQ(p.crtc[r], (before[r] & ~mask) | (values[i] & mask)) << "register " << int(r);
    }
  }
}

TEST(Nudges, ExamplesOfTheRegisters) {
  {
    FakeVgaPorts p;
    SetRegisters(p, 0, 0, 0x1F, 0xEA, 0x8C);  // start 0x1EA, width 2
    NudgeVertical(p, kNudgeUp);
    EXPECT_EQ(p.crtc[0x10], 0xEB);
    EXPECT_EQ(p.crtc[0x07] & 0x84, 0x04);  // bit 2 stays 1, bit 7 stays 0
    EXPECT_EQ(p.crtc[0x11], 0x0D);
  }
  {
    FakeVgaPorts p;
    SetRegisters(p, 0, 0, 0x04, 0xFF, 0x01);  // start 0x1FF
    NudgeVertical(p, kNudgeUp);
    EXPECT_EQ(p.crtc[0x10], 0x00);
    EXPECT_EQ(p.crtc[0x07] & 0x84, 0x80);  // start 0x200
  }
  {
    FakeVgaPorts p;
    SetRegisters(p, 0x54, 0x80, 0, 0, 0);  // width 0x0C
    NudgeHorizontal(p, kNudgeLeft);
    EXPECT_EQ(p.crtc[0x04], 0x55);
    EXPECT_EQ(p.crtc[0x05], 0x81);
  }
}

TEST(Nudges, HorizontalNudgeWorksInProtectedModes) {
  FakeVgaPorts p;
  SetRegisters(p, 0x54, 0x80, 0, 0, 0x8C);
  NudgeHorizontal(p, 1);
  EXPECT_EQ(p.crtc[0x04], 0x53);
  EXPECT_EQ(p.crtc[0x05], 0x9F);  // 0x80 with the end at 0x53 + 0x0C
  EXPECT_EQ(p.crtc[0x11], 0x0C);
}

TEST(Nudges, OverRandomRegisters) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    FakeVgaPorts p;
    for (uint8_t r : {0x04, 0x05, 0x07, 0x10, 0x11}) p.crtc[r] = static_cast<uint8_t>(random());
    const auto before = p.crtc;
    const uint32_t start = StartOf(p), vWidth = VerticalWidth(p), hWidth = HorizontalWidth(p);
    SCOPED_TRACE(testing::Message() << "round " << round);

    NudgeVertical(p, kNudgeUp);
    EXPECT_EQ(StartOf(p), (start + 1) % 1024);
    EXPECT_EQ(VerticalWidth(p), vWidth);
    EXPECT_EQ(p.crtc[0x11] & 0x80, 0);
    NudgeVertical(p, 3);
    EXPECT_EQ(StartOf(p), start);

    NudgeHorizontal(p, kNudgeLeft);
    EXPECT_EQ(p.crtc[0x04], static_cast<uint8_t>(before[0x04] + 1));
    EXPECT_EQ(HorizontalWidth(p), hWidth);
    NudgeHorizontal(p, 1);

    // Up then down and left then right put every register back; only the protection stays off.
    auto expected = before;
    expected[0x11] &= 0x7F;
    EXPECT_EQ(p.crtc, expected);
  }
}

}  // namespace
}  // namespace kz::cpl
