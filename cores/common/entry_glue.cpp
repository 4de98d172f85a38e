/*
 * Presents the core to the host as an image in machine memory: load maps it, binds native routines
 * to its addresses and writes the table of entry rows. Export function 3 then fills the shared
 * block and the rows' selectors. After that, rows can be entered through private_stack_call, which
 * moves the call onto the core's private stack and enters the routine that the row names. A
 * routine that needs the host goes back through a thunk, which borrows the host stack saved by
 * that call. The shared block and the end of the private stack carry this state between them.
 */
#include "cores/common/entry_glue.h"

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "sim/machine/fault.h"

namespace kz::core {

using sim::FarPtr16;
using sim::FarPtr32;
using sim::Regs;
using sim::ReturnKind;

namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

struct ThunkInfo {
  const char* name;
  int routine;           // host routine 1..6
  uint32_t far_pointer;  // where export function 3 stores the thunk's far pointer
};

// The six call-out thunks in the order of their code: index i stands at kThunks + i * kThunkStride.
constexpr ThunkInfo kThunkInfo[6] = {
    {"CallHostAllocGlobal", 1, hsb::kThunkAllocGlobal},
    {"CallHostFreeGlobal", 2, hsb::kThunkFreeGlobal},
    {"CallHostAllocPages", 3, hsb::kThunkAllocPages},
    {"CallHostFreePages", 4, hsb::kThunkFreePages},
    {"CallHostFarToFlat", 5, hsb::kThunkFarToFlat},
    {"CallHostCheckBitmap", 6, hsb::kThunkCheckBitmap},
};

// 0 means the row has no shared stub; load and define_code both depend on that and give such a
// row, unless empty, an address of its own.
uint32_t stub_offset(RowRoutine r) {
  switch (r) {
    case RowRoutine::StubReturn100: return image::kStubReturn100;
    case RowRoutine::StubReturnOne: return image::kStubReturnOne;
    case RowRoutine::StubDecline: return image::kStubDecline;
    default: return 0;
  }
}

// Sets a flag for the lifetime of a call, also when a fault unwinds it.
class BusyScope {
 public:
  explicit BusyScope(bool& f) : f_(f) { f_ = true; }
  ~BusyScope() { f_ = false; }

 private:
  bool& f_;
};

}  // namespace

CoreGlue::CoreGlue(sim::Machine& m, uint32_t image_base, const SlotMap& map, std::string name)
    : m_(m), base_(image_base), map_(map), name_(std::move(name)) {}

// The routines bound to the image capture this object, so their definitions must go before it
// does; without a load there is nothing to undo.
CoreGlue::~CoreGlue() {
  if (!loaded_) return;
  m_.undefine_range(base_, image::kSize);
  m_.mem.unmap(base_);
}

void CoreGlue::load() {
  if (loaded_) sim::fault("core %s is already loaded", name_.c_str());
  m_.mem.map_ram("core image " + name_, base_, image::kSize);
  loaded_ = true;
  define_code();
  for (int slot = 0; slot < image::kSlots; ++slot) {
    const SlotRow& row = map_[slot];
    uint32_t off = 0;
    if (row.kind != RowKind::Empty) {
      uint32_t stub = stub_offset(row.routine);
      off = base_ + (stub ? stub : image::kRows + image::kRowStride * uint32_t(slot));
    }
    m_.mem.write32(row_address(slot), off);
    m_.mem.write32(row_address(slot) + 4, 0);
  }
}

void CoreGlue::set_handler(int slot, Handler h) {
  if (slot < 0 || slot >= image::kSlots || map_[slot].kind == RowKind::Empty ||
      map_[slot].routine != RowRoutine::Own)
    sim::fault("core %s: slot %d has no routine of its own", name_.c_str(), slot);
  handlers_[slot] = std::move(h);
}

void CoreGlue::define_code() {
  const std::string p = name_ + ".";
  m_.define(base_ + image::kExport, ReturnKind::Far32, p + "KZVD_PM_API",
            [this](Regs& r) { export_function(r); });
  m_.define(base_ + image::kStubReturnOneNear, ReturnKind::Near32, p + "StubReturnOneNear",
            [](Regs& r) { r.result = 1; });
  m_.define(base_ + image::kStubReturn100, ReturnKind::Far32, p + "StubReturn100",
            [](Regs& r) { r.result = 0x100; });
  m_.define(base_ + image::kStubReturnOne, ReturnKind::Far32, p + "StubReturnOne",
            [](Regs& r) { r.result = 1; });
  m_.define(base_ + image::kStubDecline, ReturnKind::Far32, p + "StubDecline",
            [](Regs& r) { r.result = kDeclined; });
  for (int i = 0; i < 6; ++i)
    m_.define(base_ + image::kThunks + image::kThunkStride * uint32_t(i), ReturnKind::Far32,
              p + kThunkInfo[i].name, [this, i](Regs& r) { thunk(r, i); });
  for (int slot = 0; slot < image::kSlots; ++slot) {
    const SlotRow& row = map_[slot];
    if (row.kind == RowKind::Empty || stub_offset(row.routine)) continue;
    uint32_t at = base_ + image::kRows + image::kRowStride * uint32_t(slot);
    if (row.routine == RowRoutine::PrivateStackCall) {
      // Bound as a jump because private_stack_call arranges the return itself, on whichever stack
      // it ends with.
      m_.define(at, ReturnKind::Jump, p + row.name, [this](Regs& r) { private_stack_call(r); });
      continue;
    }
    // Captures the slot, not the handler, so set_handler also works after load.
    m_.define(at, row.kind == RowKind::Near ? ReturnKind::Near32 : ReturnKind::Far32, p + row.name,
              [this, slot](Regs& r) { run_row(r, slot); });
  }
}

void CoreGlue::run_row(Regs& r, int slot) {
  // An operation that this build does not serve yet is left to the host.
  r.result = handlers_[slot] ? handlers_[slot](r) : kDeclined;
}

// ---------------------------------------------------------------------------------------------
// Export KZVD_PM_API

void CoreGlue::export_function(Regs& r) {
  const uint16_t caller_ds = r.ds;
  r.ds = r.data_selector;
  // Bit 15 is ignored: 0x8003 selects function 3 just as 3 does.
  switch (r.function_number & 0x7FFF) {
    case 0:
      r.result = 0x030A;
      r.second_result = 0;
      break;
    case 1:
      m_.call_near32(r, base_ + image::kStubReturnOneNear, base_ + image::kCallReturn);
      r.result = hw_info_block();
      break;
    case 2:
      m_.call_near32(r, base_ + image::kStubReturnOneNear, base_ + image::kCallReturn);
      r.result = data_area();
      r.second_result = host_shared();
      break;
    case 3: function3(r); break;
    case 4: function4(r); break;
    default: r.result = 0; break;
  }
  r.ds = caller_ds;
}

// Ties core and host together: publishes the thunks' far pointers, takes the host's routines and
// scratch area from the registers, and completes the row table. The rows' selectors are 0 before
// it has run, and the thunks look up the host's routines where it stores them.
void CoreGlue::function3(Regs& r) {
  RecordView s = shared();
  const uint16_t code_sel = r.cs;
  for (int i = 0; i < 6; ++i)
    s.set_far32(kThunkInfo[i].far_pointer,
                {image::kThunks + image::kThunkStride * uint32_t(i), r.code_alias_selector});
  for (int n = 1; n <= 6; ++n)
    s.set_far32(hsb::host_routine(n), {r.routine_offsets[n - 1], r.host_code_selector});

  const FarPtr16 area = FarPtr16::from_dword(r.scratch_area_pointer);
  scratch_.area = area.dword();
  // The cast keeps 16 bits, so the offset wraps within 64 KiB: 0xFFF0 + 0x20 becomes 0x0010.
  scratch_.area_20 = FarPtr16{uint16_t(area.off + 0x20), area.sel}.dword();
  scratch_.area_16e = FarPtr16{uint16_t(area.off + 0x16E), area.sel}.dword();
  // An area the host's selector does not reach names no scratch buffer: what needs one refuses.
  if (const std::optional<uint32_t> area_lin = Reach(m_, area, 0x20, sim::Access::Read)) {
    // The reach of 0x20 bytes ends exactly with the dword at 0x1C, so a field read further on
    // needs a longer reach.
    scratch_.buffer = m_.mem.read32(*area_lin + 0x0A);
    scratch_.buffer_linear = m_.mem.read32(*area_lin + 0x1C);
  } else {
    scratch_.buffer = scratch_.buffer_linear = 0;
  }
  const FarPtr16 buf = FarPtr16::from_dword(scratch_.buffer);
  s.set_far32(hsb::kScratchBuffer, {buf.off, buf.sel});

  for (int slot = 0; slot < image::kSlots; ++slot) m_.mem.write32(row_address(slot) + 4, code_sel);

  s.set_u16(hsb::kDataSelector, r.data_selector);
  // Leaves 8 bytes below the private stack's end for the far return that private_stack_call copies
  // there.
  s.set_u32(hsb::kPrivateStackEntry, private_stack_end() - 8);
  s.set_u16(hsb::kPrivateStackEntry + 4, r.data_selector);

  r.entry_table_address = entry_table();
  r.private_stack_end = private_stack_end();
  // data_selector and code_alias_selector go back as they came.
}

void CoreGlue::function4(Regs& r) {
  // A record the pointer does not reach for writing is not filled, and no counter is touched.
  const std::optional<uint32_t> at =
      Reach(m_, r.record_selector, r.record_offset, 24, sim::Access::Write);
  if (!at) return;
  const uint32_t rec = *at;
  // Interrupts stay off from the first register read to the last, so that no interrupt handler
  // runs between the three values of a record.
  r.interrupts_enabled = false;
  m_.mem.write64(rec + 0x00, m_.msr.read(r, 0x10));
  uint32_t event = r.event_number;
  if (event > 0x29) event = 0;
  const uint64_t cesr = m_.msr.read(r, 0x11);
  // Keeps bits 9 to 15 and 25 to 31 and writes the event into both halves: event 5 with none of
  // the kept bits set gives 0x00850185. The upper 32 bits go back unchanged.
  const uint32_t lo = (uint32_t(cesr) & 0xFE00FE00u) | event | event << 16 | 0x00800180u;
  m_.msr.write(r, 0x11, (cesr & 0xFFFFFFFF00000000ull) | lo);
  m_.mem.write64(rec + 0x08, m_.msr.read(r, 0x13));
  m_.mem.write64(rec + 0x10, m_.msr.read(r, 0x12));
  r.interrupts_enabled = true;
}

// ---------------------------------------------------------------------------------------------
// PrivateStackCall (row 46)

void CoreGlue::private_stack_call(Regs& r) {
  // The wanted row: inside the table, at a row's offset field, a far routine other than this one.
  const uint32_t rel = r.slot_address - entry_table();
  // A slot address 24 bytes into the table is row 3; one 28 bytes in is refused, as it points at a
  // selector half.
  const bool in_table = r.slot_address >= entry_table() && rel < 8u * image::kSlots && rel % 8 == 0;
  const int slot = in_table ? int(rel / 8) : -1;
  const bool callable = in_table && map_[slot].kind == RowKind::Far &&
                        map_[slot].routine != RowRoutine::PrivateStackCall &&
                        m_.mem.read32(r.slot_address) != 0;
  // The core is not reentrant: the private stack holds the call in progress.
  if (!callable || in_call_) return decline_on_host_stack(r);

  RecordView s = shared();
  const uint32_t entry = s.u32(hsb::kPrivateStackEntry);  // private-stack end - 8
  const uint32_t end = entry + 8;
  // Taken off the host stack first, so that the esp saved below is the one the host has once its
  // return address is gone.
  const uint32_t ret_off = m_.pop32(r);
  const uint32_t ret_sel = m_.pop32(r);
  // The far return goes into the private stack's last 8 bytes. When the routine returns, esp
  // equals end, and the host finds its own stack pointer at end + 4 and its selector at end + 8.
  m_.mem.write32(entry, ret_off);
  m_.mem.write32(entry + 4, ret_sel);
  m_.mem.write32(end + 4, r.esp);
  m_.mem.write16(end + 8, r.ss);

  // Must be worked out while esp and ss are still the host's.
  r.frame_pointer = uint16_t(r.esp + r.frame_distance);
  r.frame_selector = r.ss;
  r.ss = s.u16(hsb::kPrivateStackEntry + 4);
  r.esp = entry;

  // Held until enter comes back, so a call arriving while the host serves a thunk is declined
  // instead of overwriting the saved host stack.
  BusyScope busy(in_call_);
  const uint32_t target = m_.mem.read32(r.slot_address);
  const uint16_t target_sel = uint16_t(m_.mem.read32(r.slot_address + 4));
  m_.enter(r, target_sel, target);
}

// Answers -1 without touching the private stack. The host finds its stack at the returned stack
// pointer + 4 and + 8, so the far return is laid out on the host's own stack with that pair
// above it, in the free space below the host's stack pointer.
void CoreGlue::decline_on_host_stack(Regs& r) {
  const uint32_t ret_off = m_.pop32(r);
  const uint32_t ret_sel = m_.pop32(r);
  const uint32_t host_sp = r.esp;
  const uint16_t host_ss = r.ss;
  // Below the host's stack pointer: [far return][4 unused][host sp][host ss]
  sim::Regs t = r;
  // Pushed from the top down. With the host at 0x1000 the frame starts at 0x0FEC; after the far
  // return esp is 0x0FF4, the saved pointer lies at 0x0FF8 and the selector at 0x0FFC. The zero
  // word pads the selector to a dword.
  m_.push16(t, 0);
  m_.push16(t, host_ss);
  m_.push32(t, host_sp);
  m_.push32(t, 0);
  m_.push32(t, ret_sel);
  m_.push32(t, ret_off);
  r.esp = t.esp;
  r.result = kDeclined;
  m_.ret_far32(r);
}

// ---------------------------------------------------------------------------------------------
// Call-out thunks

void CoreGlue::thunk(Regs& r, int index) {
  const ThunkInfo& info = kThunkInfo[index];
  RecordView s = shared();
  // The host routine may change registers: this copy goes back at the end with only that routine's
  // results and the stack registers replaced.
  const Regs saved = r;
  const uint16_t code_alias = s.u16(info.far_pointer + 4);
  const uint16_t resume = uint16_t(image::kThunks + image::kThunkStride * uint32_t(index) +
                                   image::kThunkResume);

  r.ds = r.ss;
  s.set_u32(hsb::kSavedCoreStack, r.esp);
  s.set_u16(hsb::kSavedCoreStack + 4, r.ss);
  // private_stack_call stored the host's stack here, so a thunk depends on running inside a call
  // made through it.
  const uint32_t end = s.u32(hsb::kPrivateStackEntry) + 8;
  r.esp = m_.mem.read32(end + 4);
  r.ss = m_.mem.read16(end + 8);
  // Forms a 16-bit far return address, selector pushed first, so that the host routine comes back
  // to the resume point in the thunk.
  m_.push16(r, code_alias);
  m_.push16(r, resume);
  const FarPtr32 routine = s.far32(hsb::host_routine(info.routine));
  m_.enter(r, routine.sel, routine.off);
  if (r.cs != code_alias || r.eip != resume)
    sim::fault("host routine %d returned to 0x%04X:0x%08X instead of the resume point of %s",
               info.routine, r.cs, r.eip, info.name);
  r.esp = s.u32(hsb::kSavedCoreStack);
  r.ss = s.u16(hsb::kSavedCoreStack + 4);

  Regs out = saved;
  switch (info.routine) {
    case 1:
      out.block_pointer = r.block_pointer;
      last_block_pointer_ = r.block_pointer;
      s.set_u16(hsb::kBlockHandle, r.block_handle);
      break;
    case 3:
      s.set_u32(hsb::kPageAddress, r.page_address);
      // A failed allocation stores address 0 but leaves the earlier handle in place.
      if (r.page_address) s.set_u32(hsb::kPageHandle, r.page_handle);
      break;
    case 5: out.flat_address = r.flat_address; break;
    case 6: out.check_result = r.check_result; break;
    default: break;
  }
  out.esp = r.esp;
  out.ss = r.ss;
  r = out;
}

uint32_t CoreGlue::call_thunk(Regs& r, uint32_t far_ptr_offset) {
  const FarPtr32 p = shared().far32(far_ptr_offset);
  const uint16_t cs = r.cs ? r.cs : sim::kFlatCodeSelector;
  // The call returns to kCallReturn, so the caller's eip is kept here and put back afterwards.
  const uint32_t eip = r.eip;
  m_.call_far32(r, p.sel, p.off, cs, base_ + image::kCallReturn);
  r.eip = eip;
  return 0;
}

uint32_t CoreGlue::call_alloc_global(Regs& r, uint32_t bytes) {
  r.byte_count = bytes;
  call_thunk(r, hsb::kThunkAllocGlobal);
  return r.block_pointer;
}

void CoreGlue::call_free_global(Regs& r, uint16_t handle) {
  r.block_handle = handle;
  call_thunk(r, hsb::kThunkFreeGlobal);
}

uint32_t CoreGlue::call_alloc_pages(Regs& r, uint32_t pages) {
  r.page_count = pages;
  call_thunk(r, hsb::kThunkAllocPages);
  // The address comes from the shared block because the thunk restores page_address along with the
  // other registers.
  return shared().u32(hsb::kPageAddress);
}

void CoreGlue::call_free_pages(Regs& r, uint32_t handle) {
  r.page_handle = handle;
  call_thunk(r, hsb::kThunkFreePages);
}

uint32_t CoreGlue::call_far_to_flat(Regs& r, uint32_t far16) {
  r.far_pointer = far16;
  call_thunk(r, hsb::kThunkFarToFlat);
  return r.flat_address;
}

uint32_t CoreGlue::call_check_bitmap(Regs& r, uint16_t selector) {
  r.header_selector = selector;
  call_thunk(r, hsb::kThunkCheckBitmap);
  return r.check_result;
}

uint32_t CoreGlue::far_to_flat(Regs& r, uint16_t selector, uint32_t offset) {
  // The far pointer holds only a 16-bit offset, so the upper half is added afterwards: for 0x12345
  // the host converts 0x2345 and 0x10000 is added. This counts on the selector's memory being
  // contiguous in the flat space.
  return call_far_to_flat(r, uint32_t(selector) << 16 | (offset & 0xFFFF)) + (offset & 0xFFFF0000u);
}

}  // namespace kz::core
