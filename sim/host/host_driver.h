// The 16-bit host display driver in place of the real one: it owns the host's segments (code,
// stack, data with HostScratchArea, the screen's DIBENGINE header and HostInitBlock, the 64 KB
// scratch buffer), the notifier area and the host's memory manager; it starts a core through its
// export in the order the core relies on, calls its slots with HostFrames on the host's own
// stack, and serves the six host routines of the call-outs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sim/host/host_frame.h"
#include "sim/host/host_layout.h"
#include "sim/host/host_memory.h"
#include "sim/machine/machine.h"

namespace kz::sim {

struct HostConfig {
  int generation = 1;          // whose HostInitBlock and board: 1 the FIFO's, 2 the command ring's
  bool put_port = false;       // second generation: HostInitBlock +0x68 (the port write before puts)
  uint16_t width = 1024;   // visible pixels
  uint16_t height = 768;   // visible lines
  uint8_t bpp = 16;
  uint32_t pitch = 0;          // bytes per line of video memory; 0 = width * bytes per pixel
  uint32_t vram_size = 4u << 20;
  uint16_t vram_lines = 0;     // lines of video memory reported at start; 0 = the visible height
  uint16_t flags = 0;          // HostInitBlock +0x0A
  uint32_t vram_tag = 0x4D52565A;
  uint32_t host_1c = 0x00001C1C, host_34 = 0x00003434;
  uint32_t host_values[6] = {0x44, 0x48, 0x4C, 0x50, 0x54, 0x58};
  bool colour_entries = true;  // HostInitBlock +0x38 names 256 colour entries (else 0)
  uint16_t host_locals = 0x20; // bytes between a HostFrame and the stack pointer at a call
  uint16_t stack_top = 0xFFF0; // host stack pointer between calls
  // The high word of the screen header's deDriverReserved, which only the host reads.
  uint16_t driver_reserved_high = 0xA5C3;
  // Bytes of host blocks and pages live at once (benchmarks of large bitmaps raise it).
  uint32_t heap_budget = layout::kHostHeapSize;
};

struct HostRoutineCall {
  int routine;        // 1 to 6
  uint32_t argument;  // byte count, handle, page count, far pointer or selector
  uint32_t answer;    // block pointer, page address, flat address or check result (0 for frees)
};

class HostDriver {
 public:
  HostDriver(Machine& m, const HostConfig& cfg);
  HostDriver(const HostDriver&) = delete;
  HostDriver& operator=(const HostDriver&) = delete;

  Machine& machine() const { return m_; }
  const HostConfig& config() const { return cfg_; }
  HostMemory& heap() { return heap_; }

  // Selectors.
  uint16_t code_selector() const { return code_sel_; }
  uint16_t stack_selector() const { return stack_sel_; }
  uint16_t data_segment() const { return data_sel_; }
  uint16_t scratch_selector() const { return scratch_sel_; }
  uint16_t core_data_selector() const { return core_data_sel_; }
  uint16_t code_alias_selector() const { return code_alias_sel_; }

  // Host records.
  FarPtr16 screen_header() const;
  uint32_t screen_header_linear() const;
  uint32_t init_block_linear() const;
  uint32_t scratch_area_linear() const;
  FarPtr16 scratch_area() const;
  uint32_t notifier_area() const;
  uint32_t vram_base() const;
  uint32_t pitch() const { return pitch_; }
  uint32_t channel_base() const;
  uint32_t ring_regs() const { return layout::kRingRegs; }
  uint32_t colour_entries_linear() const;
  uint32_t policy_record_linear() const;
  // The second generation's ring state, owned by the host between calls.
  uint32_t write_pos_var() const;   // HostWritePos
  uint32_t free_count_var() const;  // HostFreeCount
  uint32_t subch7_var() const;      // HostSubch7Handle
  uint32_t command_buffer() const { return layout::kCommandBuffer; }
  uint32_t staging() const { return layout::kStaging; }
  uint32_t index_buffer() const { return layout::kIndexBuffer; }

  // Starting a core: the image is already placed at image_base with its export at
  // export_linear. Runs export function 3, then 1 and 2, and remembers what they gave.
  void attach(uint32_t image_base, uint32_t export_linear);
  uint32_t image_base() const { return image_base_; }
  uint32_t entry_table() const { return entry_table_; }
  uint32_t private_stack_end() const { return private_stack_end_; }
  uint32_t hw_info_block() const { return hw_info_; }
  uint32_t data_area() const { return data_area_; }
  uint32_t host_shared() const { return host_shared_; }

  // Calls the export with the given function number (and whatever else r carries); returns the
  // processor state after the call.
  Regs call_export(uint32_t function, Regs r);
  Regs call_export(uint32_t function) { return call_export(function, Regs{}); }

  // Slot 1 (screen header in place of the frame pointer, flags in place of the frame selector)
  // and slot 2, far-called directly on the host's stack.
  uint32_t setup(uint16_t flags = 0);
  uint32_t reset();
  // Slot 20 from the system's flat 32-bit context (near call).
  uint32_t notify(uint32_t code);
  // A drawing call through row 46 with a HostFrame of these arguments.
  uint32_t call(int slot, const FrameArgs& args);
  // Slots 13, 16 to 19, 22 and 23: the frame pointer designates their one dword.
  uint32_t call_dword(int slot, uint32_t arg);
  // Row 12, near-called from the flat context with the frame of these arguments.
  uint32_t call_near(int slot, const FrameArgs& args);
  // Row 46 with an arbitrary slot address and frame distance (what the host normally computes).
  Regs call_through_row46(uint32_t slot_address, const FrameArgs& args, Regs r = {});

  // The processor state the host runs with between calls.
  Regs& cpu() { return cpu_; }
  // State of the last slot call: where its frame lay.
  uint16_t last_frame_offset() const { return last_frame_; }
  // The slot the host called last (-1: none since forget_last_slot), for a caller that tells
  // what a result means.
  int last_slot() const { return last_slot_; }
  void forget_last_slot() { last_slot_ = -1; }

  // Routine 6 answers per selector; unset selectors answer `default_check`.
  void set_check_result(uint16_t selector, uint32_t value) { checks_[selector_key(selector)] = value; }
  uint32_t default_check = 1;
  const std::vector<HostRoutineCall>& routine_calls() const { return routine_calls_; }
  void clear_routine_calls() { routine_calls_.clear(); }

  // What the real host may vary from one bitmap to the next (where the bits start in their
  // block, which form of the bits pointer a DIB header uses): a different answer per call.
  uint32_t next_variation() { return variation_++; }

  // Everything the host can find wrong: its memory manager's accounting.
  std::vector<std::string> problems() const { return heap_.problems(); }

 private:
  void build_records();
  void build_init_block_gen1();
  void build_init_block_gen2();
  void define_routines();
  uint16_t push_frame(Regs& r, const FrameArgs& args);
  void reload_host_stack(Regs& r, uint32_t expected_sp);
  void clobber(Regs& r, int routine);
  void check_routine_stack(const Regs& r, int routine) const;
  // The host's stack pointer at the call into the core in progress (0: none), for the lifetime of
  // the call; a nested call puts the outer one's back.
  class CallInProgress {
   public:
    CallInProgress(uint32_t& slot, uint32_t sp) : slot_(slot), outer_(slot) { slot_ = sp; }
    ~CallInProgress() { slot_ = outer_; }
    CallInProgress(const CallInProgress&) = delete;
    CallInProgress& operator=(const CallInProgress&) = delete;

   private:
    uint32_t& slot_;
    uint32_t outer_;
  };
  // Far-calls a row directly on the host's stack (slots 1 and 2).
  uint32_t call_row_far(int slot, Regs& r);
  // Far-calls row 46 for the given slot address from the host's stack as r holds it.
  void enter_row46(Regs& r, uint32_t slot_address);

  Machine& m_;
  HostConfig cfg_;
  uint32_t pitch_;
  HostMemory heap_;
  Regs cpu_;
  uint16_t code_sel_ = 0, stack_sel_ = 0, data_sel_ = 0, scratch_sel_ = 0;
  uint16_t core_data_sel_ = 0, code_alias_sel_ = 0;
  uint32_t image_base_ = 0, export_ = 0, entry_table_ = 0, private_stack_end_ = 0;
  uint32_t hw_info_ = 0, data_area_ = 0, host_shared_ = 0;
  uint16_t last_frame_ = 0;
  int last_slot_ = -1;
  std::map<uint16_t, uint32_t> checks_;
  uint32_t call_sp_ = 0;
  uint32_t variation_ = 1;
  uint32_t scramble_ = 0x2545F491;
  std::vector<HostRoutineCall> routine_calls_;
};

}  // namespace kz::sim
