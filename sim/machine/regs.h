// The processor state that the host protocol passes values in. The protocol names its values by
// role; each role has a field of its own here rather than a register name, and the host and the
// cores agree on the struct. The last group is the processor's own state: segment selectors, the
// instruction and stack pointers and the interrupt flag.
#pragma once

#include <cstdint>

namespace kz::sim {

struct Regs {
  // Export function and slot results.
  uint32_t function_number = 0;
  uint32_t result = 0;
  uint32_t second_result = 0;

  // Export function 4.
  uint32_t record_offset = 0;   // record pointer: 32-bit offset
  uint16_t record_selector = 0; // record pointer: selector
  uint16_t event_number = 0;

  // Export function 3.
  uint16_t code_alias_selector = 0;
  uint16_t host_code_selector = 0;
  uint16_t routine_offsets[6] = {};
  uint32_t scratch_area_pointer = 0;  // 16:16
  uint32_t entry_table_address = 0;
  uint32_t private_stack_end = 0;

  // Slot entry through row 46, and what a slot routine receives.
  uint32_t slot_address = 0;
  uint16_t frame_distance = 0;
  uint32_t frame_pointer = 0;   // 16-bit offset widened to 32 bits (slot 20: its code)
  uint16_t frame_selector = 0;  // slot 1: its flags
  uint16_t data_selector = 0;

  // Call-outs into the host.
  uint32_t byte_count = 0;
  uint32_t block_pointer = 0;  // 16:16
  uint16_t block_handle = 0;
  uint32_t page_count = 0;
  uint32_t page_address = 0;
  uint32_t page_handle = 0;
  uint32_t far_pointer = 0;  // 16:16, selector in the high half
  uint32_t flat_address = 0;
  uint16_t header_selector = 0;
  uint32_t check_result = 0;

  // General values that a routine may use freely and a call-out keeps.
  uint32_t general[4] = {};

  // Processor state.
  uint16_t cs = 0, ds = 0, es = 0, ss = 0;
  uint32_t eip = 0, esp = 0;
  bool interrupts_enabled = true;
};

constexpr uint16_t hi16(uint32_t v) { return uint16_t(v >> 16); }
constexpr uint16_t lo16(uint32_t v) { return uint16_t(v); }

}  // namespace kz::sim
