// The host protocol spine: export functions, EntryTable, PrivateStackCall, call-out thunks and
// stubs, run through the simulated host as it drives a real core.
#include <gtest/gtest.h>

#include <functional>

#include "cores/common/host_shared_block.h"
#include "cores/common/image_layout.h"
#include "cores/gen1/core.h"
#include "sim/host/host_layout.h"
#include "sim/machine/fault.h"
#include "sim/rig.h"

using namespace kz;
using sim::FrameArgs;
using sim::Regs;

namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

// The message of the Fault that f raises ("" when none).
template <class F>
std::string fault_of(F&& f) {
  try {
    f();
  } catch (const sim::Fault& e) {
    return e.what();
  }
  return "";
}

struct Glue : ::testing::Test {
  sim::Rig rig;
  gen1::Core<16>& core = rig.load<gen1::Core<16>>();
  sim::LinearMemory& mem = rig.m.mem;
  uint32_t hsb(uint32_t off) { return mem.read32(rig.host.host_shared() + off); }
};

TEST_F(Glue, FunctionNumbersUseTheLow15Bits) {
  struct Case {
    uint32_t function;
    uint32_t result;
  } cases[] = {
      {0x0000, 0x030A},
      {0x8000, 0x030A},
      {0x8001, rig.host.hw_info_block()},
      {0x0001, rig.host.hw_info_block()},
      {0x0105, 0},
      {0x0100, 0},
      {0x0005, 0},
      {0x7FFF, 0},
  };
  for (const auto& c : cases) {
    Regs r;
    r.ds = 0x1357;  // caller's data selector
    r.second_result = 0xDEAD;
    Regs out = rig.host.call_export(c.function, r);
    EXPECT_EQ(out.result, c.result) << std::hex << c.function;
    if ((c.function & 0x7FFF) == 0) {
      EXPECT_EQ(out.second_result, 0u);
    }
  }
}

TEST_F(Glue, FunctionTwoGivesTheDataAreaAndTheSharedBlock) {
  Regs out = rig.host.call_export(2);
  EXPECT_EQ(out.result, core.glue().data_area());
  EXPECT_EQ(out.second_result, core.glue().host_shared());
  EXPECT_EQ(out.second_result, rig.host.entry_table() + 48 * 8);  // the block after the table
}

TEST_F(Glue, FunctionThreeFillsEveryRowSelectorAndTheSharedBlock) {
  const uint32_t t = rig.host.entry_table();
  for (int slot = 0; slot < 48; ++slot) {
    EXPECT_EQ(mem.read32(t + 8 * slot + 4), sim::kFlatCodeSelector) << slot;
    const bool empty = slot == 15 || (slot >= 22 && slot <= 31);
    EXPECT_EQ(mem.read32(t + 8 * slot) == 0, empty) << slot;
  }
  // Thunk far pointers: offset from the code start, code-alias selector, two zero bytes.
  const uint16_t alias = rig.host.code_alias_selector();
  for (uint32_t off : {0x60u, 0x68u, 0x70u, 0x78u, 0x88u, 0x90u}) {
    EXPECT_EQ(mem.read16(rig.host.host_shared() + off + 4), alias) << std::hex << off;
    EXPECT_EQ(mem.read16(rig.host.host_shared() + off + 6), 0) << std::hex << off;
    EXPECT_LT(hsb(off), 0x10000u);
  }
  // Host routines 1-6: their offsets widened, the host code selector.
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(hsb(0x98 + 8 * (n - 1)), sim::layout::kRoutine[n - 1]);
    EXPECT_EQ(mem.read16(rig.host.host_shared() + 0x98 + 8 * (n - 1) + 4), rig.host.code_selector());
  }
  // The host scratch buffer as a 6-byte far pointer: offset 0, its selector.
  EXPECT_EQ(hsb(0x80), 0u);
  EXPECT_EQ(mem.read16(rig.host.host_shared() + 0x84), rig.host.scratch_selector());
  EXPECT_EQ(mem.read16(rig.host.host_shared() + 0x5C), rig.host.core_data_selector());
  EXPECT_EQ(hsb(0xD0), rig.host.private_stack_end() - 8);
  EXPECT_EQ(mem.read16(rig.host.host_shared() + 0xD4), rig.host.core_data_selector());
  EXPECT_EQ(core.glue().scratch().buffer_linear, sim::layout::kScratchBuffer);
  const sim::FarPtr16 area_16e{uint16_t(sim::layout::kScratchArea + 0x16E), rig.host.data_segment()};
  EXPECT_EQ(core.glue().scratch().area_16e, area_16e.dword());
  // The heap's fields stay as loaded.
  EXPECT_EQ(hsb(0x00), 0u);
  EXPECT_EQ(hsb(0x08), 0u);
}

TEST_F(Glue, FunctionFourSamplesTheCounters) {
  rig.m.msr.set(0x10, 0x1122334455667788ull);
  rig.m.msr.set(0x11, 0xABCD1234FFFFFFFFull);
  rig.m.msr.set(0x12, 0x0000000100000002ull);
  rig.m.msr.set(0x13, 0x0000000300000004ull);
  const uint32_t rec = rig.host.heap().alloc_block(24).linear;
  const uint16_t sel = rig.m.desc.allocate({.base = rec, .limit = 23});
  struct Case {
    uint16_t event, programmed;
  } cases[] = {{0x29, 0x29}, {0x2A, 0}, {0x05, 5}};
  for (const auto& c : cases) {
    rig.m.msr.clear_log();
    Regs r;
    r.record_selector = sel;
    r.record_offset = 0;
    r.event_number = c.event;
    r.interrupts_enabled = false;
    Regs out = rig.host.call_export(4, r);
    EXPECT_TRUE(out.interrupts_enabled);
    const uint64_t cesr = rig.m.msr.peek(0x11);
    EXPECT_EQ(uint32_t(cesr >> 32), 0xABCD1234u);
    // bits 9-15 and 25-31 kept, both event fields programmed, CC0 = 110b and CC1 = 010b
    EXPECT_EQ(uint32_t(cesr) & 0xFE00FE00u, 0xFE00FE00u);
    EXPECT_EQ(uint32_t(cesr) & 0x3F, c.programmed);
    EXPECT_EQ((uint32_t(cesr) >> 16) & 0x3F, c.programmed);
    EXPECT_EQ((uint32_t(cesr) >> 6) & 7, 6u);
    EXPECT_EQ((uint32_t(cesr) >> 22) & 7, 2u);
    rig.m.msr.set(0x11, 0xABCD1234FFFFFFFFull);
    for (const auto& a : rig.m.msr.log()) EXPECT_FALSE(a.interrupts_enabled);
  }
  // The last sample, low dword first: TSC, counter 1 (0x13), counter 0 (0x12).
  EXPECT_EQ(mem.read64(rec + 0x00), 0x1122334455667788ull + 2 * rig.m.msr.tsc_step);
  EXPECT_EQ(mem.read32(rec + 0x08), 4u);
  EXPECT_EQ(mem.read32(rec + 0x0C), 3u);
  EXPECT_EQ(mem.read64(rec + 0x10), 0x0000000100000002ull);
}

TEST_F(Glue, StubSlots) {
  EXPECT_EQ(rig.host.call(0, {}), 0x100u);
  EXPECT_EQ(rig.host.call(3, {}), 1u);   // StubReturnOne in the 16-bit build
  EXPECT_EQ(rig.host.call(41, {}), kDeclined);
  EXPECT_EQ(rig.host.call(43, {}), kDeclined);
  EXPECT_EQ(rig.host.call(44, {}), kDeclined);
  EXPECT_EQ(rig.host.call(45, {}), 1u);
  // Rows 41, 43 and 44 all hold the one StubDecline routine.
  const uint32_t t = rig.host.entry_table();
  EXPECT_EQ(mem.read32(t + 8 * 41), mem.read32(t + 8 * 43));
}

// What a slot routine saw when it ran.
struct Seen {
  Regs r;
  uint32_t far_return_off = 0, far_return_sel = 0;
};

TEST_F(Glue, PrivateStackCallMovesTheCallOntoThePrivateStack) {
  Seen seen;
  const uint32_t end = rig.host.private_stack_end();
  core.glue().set_handler(4, [&](Regs& r) {
    seen.r = r;
    seen.far_return_off = mem.read32(end - 8);
    seen.far_return_sel = mem.read32(end - 4);
    return 7u;
  });
  struct Case {
    uint16_t stack_top;
    uint16_t args;  // words of arguments
  } cases[] = {{0xFFF0, 4}, {0x0010, 2}, {0x000E, 3}};  // the last two wrap the frame past 0xFFFF
  for (const auto& c : cases) {
    rig.host.cpu().esp = c.stack_top;
    FrameArgs a;
    for (uint16_t i = 0; i < c.args; ++i) a.w(uint16_t(0xA000 + i));
    EXPECT_EQ(rig.host.call(4, a), 7u);
    const uint16_t frame = rig.host.last_frame_offset();
    EXPECT_EQ(seen.r.frame_pointer, frame);
    EXPECT_EQ(seen.r.frame_selector, rig.host.stack_selector());
    // The last declared argument lies at +6 of the frame.
    EXPECT_EQ(mem.read16(sim::layout::kHostStack + uint16_t(frame + 6)), 0xA000 + c.args - 1);
    EXPECT_EQ(seen.r.ss, rig.host.core_data_selector());
    EXPECT_EQ(seen.r.ds, rig.host.core_data_selector());
    EXPECT_EQ(seen.r.esp, end - 8);
    EXPECT_EQ(seen.far_return_off, sim::layout::kResume);
    EXPECT_EQ(seen.far_return_sel, rig.host.code_selector());
    // After the far return the host's stack is recorded at end + 4 and + 8: the stack pointer as
    // it was once the far return was taken off.
    const uint32_t host_sp = mem.read32(end + 4);
    EXPECT_EQ(mem.read16(end + 8), rig.host.stack_selector());
    EXPECT_EQ(uint16_t(frame - host_sp), 0x20);  // the host's locals lie between
  }
  rig.host.cpu().esp = 0xFFF0;
}

TEST_F(Glue, PrivateStackCallRefusesWhatItCannotJumpTo) {
  const uint32_t t = rig.host.entry_table();
  const uint32_t bad[] = {
      t - 8,          // before the table
      t + 48 * 8,     // past it
      t + 8 * 4 + 4,  // a row's selector field
      t + 8 * 15,     // an empty row
      t + 8 * 12,     // a near row
      t + 8 * 20,     // the other near row
      t + 8 * 46,     // itself
  };
  for (uint32_t a : bad) {
    Regs out = rig.host.call_through_row46(a, FrameArgs{}.w(1));
    EXPECT_EQ(out.result, kDeclined) << std::hex << a;
  }
  // The private stack was never taken.
  EXPECT_EQ(mem.read32(rig.host.private_stack_end() + 4), 0u);
}

TEST_F(Glue, AReentrantSlotCallIsRefused) {
  uint32_t inner = 0;
  core.glue().set_handler(4, [&](Regs& r) {
    // A host routine that calls back into the core while the first call is in progress.
    rig.m.define(sim::layout::kHostCode + sim::layout::kRoutine[4], sim::ReturnKind::Far16, "reenter",
                 [&](Regs& hr) {
                   // The nested call starts from the host routine's own stack pointer.
                   const uint32_t saved = rig.host.cpu().esp;
                   rig.host.cpu().esp = hr.esp;
                   inner = rig.host.call(5, {});
                   rig.host.cpu().esp = saved;
                 });
    core.glue().call_far_to_flat(r, 0);
    return 1u;
  });
  EXPECT_EQ(rig.host.call(4, {}), 1u);
  EXPECT_EQ(inner, kDeclined);
}

TEST_F(Glue, RowsTwelveAndThirtyTwoReachTheSameOperation) {
  int calls = 0;
  auto op = [&](Regs& r) {
    ++calls;
    return mem.read16(sim::layout::kHostStack + uint16_t(r.frame_pointer + 6));
  };
  core.glue().set_handler(12, op);
  core.glue().set_handler(32, op);
  EXPECT_EQ(rig.host.call_near(12, FrameArgs{}.w(0x4321)), 0x4321u);
  EXPECT_EQ(rig.host.call(32, FrameArgs{}.w(0x1234)), 0x1234u);
  EXPECT_EQ(calls, 2);
  // A near row entered far, or a far row entered near, comes back to the wrong place.
  EXPECT_THROW(rig.host.call_near(32, FrameArgs{}.w(1)), sim::Fault);
}

// ---- call-outs

TEST_F(Glue, PageCallOutStoresAddressAndKeepsTheHandleWhenRefused) {
  uint32_t address = 0;
  int pages = 1;
  core.glue().set_handler(4, [&](Regs& r) {
    address = core.glue().call_alloc_pages(r, uint32_t(pages));
    return 1u;
  });
  rig.host.call(4, {});
  ASSERT_NE(address, 0u);
  EXPECT_EQ(address % 4096, 0u);
  EXPECT_EQ(hsb(0x08), address);
  const uint32_t handle = hsb(0x04);
  EXPECT_NE(handle, 0u);
  rig.host.heap().refuse_pages = 1;
  rig.host.call(4, {});
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(hsb(0x08), 0u);
  EXPECT_EQ(hsb(0x04), handle);
}

TEST_F(Glue, GlobalCallOutKeepsEveryOtherValue) {
  Regs before, after;
  core.glue().set_handler(4, [&](Regs& r) {
    r.general[0] = 0x11111111;
    r.general[3] = 0x44444444;
    r.es = 0x77;
    before = r;
    core.glue().call_alloc_global(r, 1000);
    after = r;
    core.glue().call_free_global(r, mem.read16(rig.host.host_shared() + 0x5A));
    return 1u;
  });
  rig.host.call(4, {});
  ASSERT_NE(after.block_pointer, 0u);
  EXPECT_EQ(core.glue().last_block_pointer(), after.block_pointer);
  EXPECT_EQ(sim::FarPtr16::from_dword(after.block_pointer).off, 0);
  EXPECT_EQ(after.general[0], before.general[0]);
  EXPECT_EQ(after.general[3], before.general[3]);
  EXPECT_EQ(after.es, before.es);
  EXPECT_EQ(after.esp, before.esp);
  EXPECT_EQ(after.ss, before.ss);
  EXPECT_EQ(after.ds, before.ds);
  EXPECT_TRUE(rig.host.problems().empty());
  // The host routines ran on the host's stack below the frame of the call in progress.
  ASSERT_EQ(rig.host.routine_calls().size(), 2u);
  EXPECT_EQ(rig.host.routine_calls()[0].routine, 1);
  EXPECT_EQ(rig.host.routine_calls()[0].argument, 1000u);
  EXPECT_EQ(rig.host.routine_calls()[1].routine, 2);
}

// A call-out thunk of our own in place of CallHostAllocGlobal, wrong in one way: it does not put
// the caller's values back, or it calls the host routine on the private stack.
enum class ThunkFault { KeepsWhatTheRoutineLeft, StaysOnThePrivateStack };

void install_wrong_alloc_thunk(sim::Machine& m, uint32_t image_base, uint32_t shared, ThunkFault f) {
  const uint32_t at = image_base + core::image::kThunks;  // CallHostAllocGlobal is the first
  constexpr uint16_t resume = uint16_t(core::image::kThunks + core::image::kThunkResume);
  m.define(at, sim::ReturnKind::Far32, "wrong thunk", [&m, shared, f](Regs& r) {
    const uint16_t alias = m.mem.read16(shared + core::hsb::kThunkAllocGlobal + 4);
    const uint32_t core_sp = r.esp;
    const uint16_t core_ss = r.ss;
    if (f == ThunkFault::KeepsWhatTheRoutineLeft) {
      const uint32_t end = m.mem.read32(shared + core::hsb::kPrivateStackEntry) + 8;
      r.esp = m.mem.read32(end + 4);
      r.ss = m.mem.read16(end + 8);
    }
    m.push16(r, alias);
    m.push16(r, resume);
    const uint32_t routine = shared + core::hsb::host_routine(1);
    m.enter(r, m.mem.read16(routine + 4), m.mem.read32(routine));
    r.esp = core_sp;
    r.ss = core_ss;
  });
}

TEST_F(Glue, AThunkThatDoesNotGiveBackTheCallersValuesIsCaught) {
  install_wrong_alloc_thunk(rig.m, core.glue().base(), rig.host.host_shared(),
                            ThunkFault::KeepsWhatTheRoutineLeft);
  Regs before, after;
  core.glue().set_handler(4, [&](Regs& r) {
    r.general[0] = 0x11111111;
    r.es = 0x77;
    before = r;
    core.glue().call_alloc_global(r, 64);
    after = r;
    return 1u;
  });
  rig.host.call(4, {});
  // What GlobalCallOutKeepsEveryOtherValue checks fails for this thunk: the host routine changed
  // the general values and the segment registers, and nobody put them back.
  EXPECT_NE(after.general[0], before.general[0]);
  EXPECT_NE(after.es, before.es);
  EXPECT_NE(after.ds, before.ds);
}

TEST_F(Glue, AThunkThatCallsTheHostOnThePrivateStackFails) {
  install_wrong_alloc_thunk(rig.m, core.glue().base(), rig.host.host_shared(),
                            ThunkFault::StaysOnThePrivateStack);
  core.glue().set_handler(4, [&](Regs& r) {
    core.glue().call_alloc_global(r, 64);
    return 1u;
  });
  EXPECT_NE(fault_of([&] { rig.host.call(4, {}); }).find("not on the host's stack"), std::string::npos);
}

TEST_F(Glue, HostRoutinesRunOnlyInsideACallThroughRow46) {
  // Slot 1 is far-called by the host directly: a call-out from there would run the host routine on
  // the host stack saved by an earlier call.
  rig.host.call(0, {});
  core.glue().set_handler(1, [&](Regs& r) {
    core.glue().call_alloc_pages(r, 1);
    return 1u;
  });
  EXPECT_NE(fault_of([&] { rig.host.setup(); }).find("no call into the core is in progress"),
            std::string::npos);
}

TEST_F(Glue, FlatAndCheckCallOutsGiveTheRoutinesValue) {
  uint32_t flat = 0, check_a = 0, check_b = 0, wide = 0;
  const uint16_t sel = rig.host.data_segment();
  rig.host.set_check_result(sel, 0);
  core.glue().set_handler(4, [&](Regs& r) {
    flat = core.glue().call_far_to_flat(r, sim::FarPtr16{0x0123, sel}.dword());
    wide = core.glue().far_to_flat(r, rig.host.scratch_selector(), 0x00020010);
    check_a = core.glue().call_check_bitmap(r, sel);
    check_b = core.glue().call_check_bitmap(r, rig.host.scratch_selector());
    return 1u;
  });
  rig.host.call(4, {});
  EXPECT_EQ(flat, sim::layout::kHostData + 0x123);
  EXPECT_EQ(wide, sim::layout::kScratchBuffer + 0x00020010);
  EXPECT_EQ(check_a, 0u);
  EXPECT_EQ(check_b, 1u);
}

TEST_F(Glue, ACallOutThroughAWrongPointerFails) {
  core.glue().set_handler(4, [&](Regs& r) {
    core.glue().call_alloc_pages(r, 1);
    return 1u;
  });
  const uint32_t p = rig.host.host_shared() + 0x70;
  const uint32_t good = mem.read32(p);
  mem.write32(p, good + 4);  // inside the thunk, not at its start
  EXPECT_THROW(rig.host.call(4, {}), sim::Fault);
  mem.write32(p, good);
  mem.write32(rig.host.host_shared() + 0xA8, 0x0180);  // host routine 3 moved
  EXPECT_THROW(rig.host.call(4, {}), sim::Fault);
}

TEST_F(Glue, HostAccountingCatchesLeaksAndDoubleFrees) {
  uint16_t handle = 0;
  core.glue().set_handler(4, [&](Regs& r) {
    core.glue().call_alloc_global(r, 64);
    handle = mem.read16(rig.host.host_shared() + 0x5A);
    return 1u;
  });
  rig.host.call(4, {});
  ASSERT_EQ(rig.host.problems().size(), 1u);  // leaked
  core.glue().set_handler(4, [&](Regs& r) {
    core.glue().call_free_global(r, handle);
    return 1u;
  });
  rig.host.call(4, {});
  EXPECT_TRUE(rig.host.problems().empty());
  rig.host.call(4, {});  // again
  EXPECT_EQ(rig.host.heap().double_frees, 1);
  EXPECT_EQ(rig.host.problems().size(), 1u);
}

// Operations that touch host memory the way the platform forbids fail at the access.
TEST_F(Glue, AnOperationThatBreaksASelectorsRightsFails) {
  const sim::HostMemory::Block blk = rig.host.heap().alloc_block(64);
  const uint16_t ro = rig.m.desc.allocate({.base = blk.linear, .limit = 63, .writable = false});
  const uint16_t exec_only =
      rig.m.desc.allocate({.base = blk.linear, .limit = 63, .code = true, .readable = false});
  struct Case {
    const char* what;
    std::function<void()> op;
  } cases[] = {
      {"a write through a read-only selector",
       [&] { mem.write16(rig.m.desc.linear(ro, 0, 2, sim::Access::Write), 1); }},
      {"a read through an execute-only selector",
       [&] { mem.read16(rig.m.desc.linear(exec_only, 0, 2, sim::Access::Read)); }},
      {"a write to a record opened through a read-only selector",
       [&] { core::SegmentRecord(rig.m, ro, 0).set_u32(0x0A, 0); }},
  };
  for (const Case& c : cases) {
    core.glue().set_handler(4, [&](Regs&) {
      c.op();
      return 1u;
    });
    EXPECT_THROW(rig.host.call(4, {}), sim::Fault) << c.what;
  }
  EXPECT_EQ(core::SegmentRecord(rig.m, ro, 0).u32(0x0A), 0u);  // reading it is allowed
}

TEST_F(Glue, AnOperationThatReadsPastItsBlockOrAfterItsFreeFails) {
  struct Case {
    const char* what;
    bool free_first;
    uint32_t at;  // from the block's start
  } cases[] = {{"past the end", false, 1024}, {"before the start", false, uint32_t(-1)},
               {"after the free", true, 0}};
  for (const Case& c : cases) {
    core.glue().set_handler(4, [&](Regs& r) {
      const uint32_t block = core.glue().call_alloc_global(r, 1024);
      const uint16_t handle = mem.read16(rig.host.host_shared() + core::hsb::kBlockHandle);
      const uint32_t lin = core.glue().call_far_to_flat(r, block);
      if (c.free_first) core.glue().call_free_global(r, handle);
      mem.read8(lin + c.at);
      return 1u;
    });
    EXPECT_THROW(rig.host.call(4, {}), sim::Fault) << c.what;
  }
}

TEST_F(Glue, UnbuiltOperationsAreLeftToTheHost) {
  EXPECT_EQ(rig.host.call(33, {}), kDeclined);
}

TEST(GlueSideBySide, SeveralCoresRunInOneProcess) {
  sim::Rig a, b;
  auto& c16 = a.load<gen1::Core<16>>();
  auto& c32 = b.load<gen1::Core<32>>();
  c16.glue().set_handler(4, [](Regs&) { return 16u; });
  c32.glue().set_handler(4, [](Regs&) { return 32u; });
  EXPECT_EQ(a.host.call(4, {}), 16u);
  EXPECT_EQ(b.host.call(4, {}), 32u);
}

}  // namespace
