// The glue between the host and a core, the same for both generations: the export KZVD_PM_API
// with its five functions, the EntryTable built from a slot map, PrivateStackCall (row 46), the
// six call-out thunks into the host's routines, and the stub entries.
//
// The glue places the core's image in linear memory and defines its routines in the processor's
// code space; the operations themselves are handlers that the generation's engine installs per
// slot. A handler runs with the processor state of its call and returns the slot result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "cores/common/image_layout.h"
#include "cores/common/record_view.h"
#include "cores/common/slot_map.h"
#include "sim/machine/machine.h"

namespace kz::core {

class CoreGlue {
 public:
  using Handler = std::function<uint32_t(sim::Regs&)>;

  CoreGlue(sim::Machine& m, uint32_t image_base, const SlotMap& map, std::string name);
  ~CoreGlue();
  CoreGlue(const CoreGlue&) = delete;
  CoreGlue& operator=(const CoreGlue&) = delete;

  // Places the image: maps its memory (zero-filled) and defines its code. The EntryTable rows get
  // their offsets now and their selectors from export function 3.
  void load();
  void set_handler(int slot, Handler h);

  sim::Machine& machine() const { return m_; }
  sim::LinearMemory& mem() const { return m_.mem; }
  const SlotMap& slot_map() const { return map_; }
  uint32_t base() const { return base_; }
  uint32_t export_address() const { return base_ + image::kExport; }
  uint32_t entry_table() const { return base_ + image::kEntryTable; }
  uint32_t row_address(int slot) const { return entry_table() + 8 * uint32_t(slot); }
  uint32_t host_shared() const { return base_ + image::kHostShared; }
  uint32_t private_stack_end() const { return base_ + image::kPrivateStackEnd; }
  uint32_t data_area() const { return base_ + image::kDataArea; }
  uint32_t hw_info_block() const { return base_ + image::kHwInfoBlock; }
  uint32_t core_data() const { return base_ + image::kCoreData; }
  RecordView shared() const { return {m_.mem, host_shared()}; }

  // The body of KZVD_PM_API, without the far return (the shared library's exported symbol runs
  // it directly; the code space entry adds the return).
  void export_function(sim::Regs& r);

  // Call-outs from code that runs inside a slot entered through row 46. Each goes through the
  // thunk far pointer that export function 3 stored in the HostSharedBlock.
  uint32_t call_alloc_global(sim::Regs& r, uint32_t bytes);  // block pointer (16:16), 0 refused
  void call_free_global(sim::Regs& r, uint16_t handle);
  uint32_t call_alloc_pages(sim::Regs& r, uint32_t pages);  // page address, 0 refused
  void call_free_pages(sim::Regs& r, uint32_t handle);
  uint32_t call_far_to_flat(sim::Regs& r, uint32_t far16);
  uint32_t call_check_bitmap(sim::Regs& r, uint16_t selector);
  // FarToFlat: a selector with a 32-bit offset; the offset's high half is added back.
  uint32_t far_to_flat(sim::Regs& r, uint16_t selector, uint32_t offset);

  // Core variables recorded by export function 3.
  struct Scratch {
    uint32_t area = 0;       // 16:16 scratch-area pointer
    uint32_t area_20 = 0;    // scratch area + 0x20
    uint32_t area_16e = 0;   // scratch area + 0x16E
    uint32_t buffer = 0;     // the area's dword +0x0A: the host scratch buffer, 16:16
    uint32_t buffer_linear = 0;  // the area's dword +0x1C
  };
  const Scratch& scratch() const { return scratch_; }
  uint32_t last_block_pointer() const { return last_block_pointer_; }
  uint16_t data_selector() const { return shared().u16(0x5C); }
  bool in_call() const { return in_call_; }

 private:
  void define_code();
  void run_row(sim::Regs& r, int slot);
  void private_stack_call(sim::Regs& r);
  void decline_on_host_stack(sim::Regs& r);
  void thunk(sim::Regs& r, int index);
  uint32_t call_thunk(sim::Regs& r, uint32_t far_ptr_offset);
  void function3(sim::Regs& r);
  void function4(sim::Regs& r);

  sim::Machine& m_;
  uint32_t base_;
  const SlotMap& map_;
  std::string name_;
  bool loaded_ = false;
  std::array<Handler, image::kSlots> handlers_{};
  Scratch scratch_;
  uint32_t last_block_pointer_ = 0;
  bool in_call_ = false;
};

}  // namespace kz::core
