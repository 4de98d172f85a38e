/*
 * Exercises the simulated machine from the bottom up: linear memory with RAM and device regions,
 * the descriptor table that turns a selector and offset into a linear address, and the Machine
 * that joins the two for stack operations and far calls on a Regs. Each test builds its own
 * objects, so no state passes between them. Refused operations are expected to throw Fault.
 */
#include <gtest/gtest.h>

#include "sim/machine/fault.h"
#include "sim/machine/machine.h"

using namespace kz::sim;

// The region covers 0x1000 to 0x10FF. The dword is stored as 44 33 22 11, so the word at 0x1002 is
// 0x1122. The span of 0x81 bytes from 0x1080 would need 0x1100, one byte too many, while 0x80
// bytes end exactly at the region's end.
TEST(LinearMemory, LittleEndianAndBounds) {
  LinearMemory m;
  m.map_ram("a", 0x1000, 0x100);
  m.write32(0x1000, 0x11223344);
  EXPECT_EQ(m.read8(0x1000), 0x44);
  EXPECT_EQ(m.read16(0x1002), 0x1122);
  EXPECT_THROW(m.read32(0x10FE), Fault);  // runs past the region's end
  EXPECT_THROW(m.read8(0x0FFF), Fault);
  EXPECT_THROW(m.span(0x1080, 0x81), Fault);
  EXPECT_EQ(m.span(0x1080, 0x80).size(), 0x80u);
  EXPECT_THROW(m.map_ram("b", 0x10F0, 0x20), Fault);  // overlap
}

// Source 0 to 7 and destination 2 to 9 overlap. A plain ascending byte copy would overwrite byte 2
// before reading it and repeat 1, 2 throughout.
TEST(LinearMemory, MoveIsOverlapSafe) {
  LinearMemory m;
  m.map_ram("a", 0, 16);
  for (int i = 0; i < 8; ++i) m.write8(i, uint8_t(i + 1));
  m.move(2, 0, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.read8(2 + i), i + 1);
}

// Reads answer with the offset they were given and writes record theirs, so a test can see which
// address reached the device.
struct Dev : MmioDevice {
  uint32_t last_off = 0, last_val = 0;
  uint32_t mmio_read(uint32_t off, unsigned) override { return off; }
  void mmio_write(uint32_t off, unsigned, uint32_t v) override { last_off = off, last_val = v; }
};

// A device sees offsets from its region's base: 0xD0002100 arrives as 0x2100.
TEST(LinearMemory, DeviceRegionsForwardAndRefuseSpans) {
  LinearMemory m;
  Dev d;
  m.map_device("chip", 0xD0000000, 0x10000, d);
  m.write32(0xD0002100, 7);
  EXPECT_EQ(d.last_off, 0x2100u);
  EXPECT_EQ(m.read16(0xD0000010), 0x10);
  EXPECT_THROW(m.span(0xD0000000, 4), Fault);
}

TEST(Descriptors, QueriesAndChecks) {
  DescriptorTable t;
  // The limit is the last valid offset, not the size: four bytes at 0xFC end on 0xFF and fit, four
  // at 0xFD reach 0x100 and do not.
  uint16_t s = t.allocate({.base = 0x5000, .limit = 0xFF});
  uint16_t ro = t.allocate({.base = 0, .limit = 0xF, .writable = false});
  uint16_t gone = t.allocate({.base = 0, .limit = 0xF, .present = false});
  // The low three bits of an x86 selector are the table indicator and the privilege level; all set
  // means a local table entry at level 3.
  EXPECT_EQ(s & 7, 7);
  EXPECT_EQ(t.limit(s), 0xFFu);
  EXPECT_EQ(t.limit(s ^ 1), 0xFFu);  // the privilege bits name the same segment
  EXPECT_FALSE(t.limit(0).has_value());
  EXPECT_FALSE(t.limit(gone).has_value());
  EXPECT_TRUE(t.readable(s));
  EXPECT_FALSE(t.writable(ro));
  EXPECT_TRUE(t.covers(s, 0xFC, 4));
  EXPECT_FALSE(t.covers(s, 0xFD, 4));
  EXPECT_EQ(t.linear(s, 0x10, 4, Access::Read), 0x5010u);
  EXPECT_THROW(t.linear(s, 0xFD, 4, Access::Read), Fault);
  EXPECT_THROW(t.linear(0, 0, 0, Access::Read), Fault);
  EXPECT_EQ(FarPtr16::from_dword(0x12345678).sel, 0x1234);
}

// Both queries and the translation itself must agree on each row, so a right cannot be reported
// one way and enforced another.
TEST(Descriptors, RightsAreEnforcedByEveryTranslation) {
  DescriptorTable t;
  const uint16_t data = t.allocate({.base = 0x5000, .limit = 0xFF});
  const uint16_t ro = t.allocate({.base = 0x5000, .limit = 0xFF, .writable = false});
  const uint16_t code = t.allocate({.base = 0x5000, .limit = 0xFF, .code = true});
  const uint16_t exec_only = t.allocate({.base = 0x5000, .limit = 0xFF, .code = true, .readable = false});
  struct Case {
    uint16_t sel;
    Access access;
    bool allowed;
  } cases[] = {
      {data, Access::Read, true},       {data, Access::Write, true},    {data, Access::Execute, false},
      {ro, Access::Read, true},         {ro, Access::Write, false},     {ro, Access::Execute, false},
      {code, Access::Read, true},       {code, Access::Write, false},   {code, Access::Execute, true},
      {exec_only, Access::Read, false}, {exec_only, Access::Write, false}, {exec_only, Access::Execute, true},
  };
  // An allowed access translates to base 0x5000 plus 0x10; a denied one must throw although its
  // offset is within the limit.
  for (const Case& c : cases) {
    EXPECT_EQ(t.allows(c.sel, c.access), c.allowed) << std::hex << c.sel << " " << to_string(c.access);
    EXPECT_EQ(t.reaches(c.sel, 0x10, 4, c.access), c.allowed);
    if (c.allowed) EXPECT_EQ(t.linear(c.sel, 0x10, 4, c.access), 0x5010u);
    else EXPECT_THROW(t.linear(c.sel, 0x10, 4, c.access), Fault);
  }
  EXPECT_FALSE(t.writable(code));
  EXPECT_FALSE(t.readable(exec_only));
}

TEST(Descriptors, AFullTableFailsAtOnce) {
  DescriptorTable t;
  uint16_t last = 0;
  // Keeps the selector of the final slot, which is later the only one free and so the only one
  // allocate can return.
  for (size_t i = 0; i < DescriptorTable::kCapacity; ++i) last = t.allocate({});
  EXPECT_EQ(t.allocated(), DescriptorTable::kCapacity);
  try {
    t.allocate({});
    ADD_FAILURE() << "no fault";
  } catch (const Fault& e) {
    // The text is checked so that a fault raised for some other reason does not pass.
    EXPECT_NE(std::string(e.what()).find("descriptor table is full"), std::string::npos);
  }
  // A selector given back is there to be taken again.
  t.release(last);
  EXPECT_EQ(t.allocated(), DescriptorTable::kCapacity - 1);
  EXPECT_EQ(t.allocate({}), last);
}

TEST(Machine, SixteenBitStackWrapsWithinItsSegment) {
  Machine m;
  m.mem.map_ram("stack", 0x20000, 0x10000);
  Regs r;
  r.ss = m.desc.allocate({.base = 0x20000, .limit = 0xFFFF});
  // The first push takes SP from 2 to 0, the second from 0 to 0xFFFE, which is linear 0x2FFFE.
  r.esp = 0x12340002;
  m.push16(r, 0xBEEF);
  m.push16(r, 0xCAFE);  // SP 0x0000 - 2 wraps to 0xFFFE; the high half of ESP is not touched
  EXPECT_EQ(r.esp, 0x1234FFFEu);
  EXPECT_EQ(m.mem.read16(0x2FFFE), 0xCAFE);
  EXPECT_EQ(m.pop16(r), 0xCAFE);
  EXPECT_EQ(m.pop16(r), 0xBEEF);
  EXPECT_EQ(r.esp, 0x12340002u);
}

TEST(Machine, FarCallChecksWhereControlComesBack) {
  Machine m;
  m.mem.map_ram("stack", 0x20000, 0x1000);
  uint16_t cs = m.desc.allocate({.base = 0x40000, .limit = 0xFFFF, .code = true, .big = true});
  m.define(0x40010, ReturnKind::Far32, "ok", [](Regs& r) { r.result = 1; });
  // The extra pop leaves the stack out of balance, which the call has to notice when the routine
  // returns.
  m.define(0x40020, ReturnKind::Far32, "pops too much", [&](Regs& r) { m.pop32(r); });
  Regs r;
  r.ss = m.desc.allocate({.base = 0x20000, .limit = 0xFFF, .big = true});
  r.esp = 0x800;
  m.call_far32(r, cs, 0x10, 0x77, 0x1234);
  EXPECT_EQ(r.result, 1u);
  EXPECT_EQ(r.esp, 0x800u);
  EXPECT_THROW(m.call_far32(r, cs, 0x20, 0x77, 0x1234), Fault);
  EXPECT_THROW(m.call_far32(r, cs, 0x30, 0x77, 0x1234), Fault);  // no code there
  // Same base and offset as the call that worked, so only the segment's type can cause the fault.
  uint16_t data = m.desc.allocate({.base = 0x40000, .limit = 0xFFFF});
  EXPECT_THROW(m.call_far32(r, data, 0x10, 0x77, 0x1234), Fault);  // not a code segment
  // A push through a read-only stack segment faults.
  r.ss = m.desc.allocate({.base = 0x20000, .limit = 0xFFF, .writable = false, .big = true});
  EXPECT_THROW(m.call_far32(r, cs, 0x10, 0x77, 0x1234), Fault);
}

TEST(Machine, SpinBoundTurnsAHangIntoAFault) {
  Machine m;
  m.spin_bound = 100;
  int ticks = 0;
  m.add_spin_hook([&] { ++ticks; });
  SpinWait w(m);
  // The loop has no exit of its own; the fault at the bound is what ends it, after the hook has
  // run once for each of the 100 rounds.
  EXPECT_THROW(
      {
        for (;;) w();
      },
      Fault);
  EXPECT_EQ(ticks, 100);
}
