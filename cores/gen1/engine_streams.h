// The command streams that build the chip's object graph at set-up and take it down at reset,
// one of each per build, as constant tables.
//
// A stream is a list of steps. A step opens with its room (the bytes its WaitForRoom asks for)
// and, where a set-up flag selects it, its gate; the entries after it until the next step are
// written in order: binds (method 0), method writes with constant or symbolic values, and the
// parts of a name look-up (the name into the name buffer, the notifier marked busy, the wait for
// the notifier).
#pragma once

#include <cstdint>
#include <span>

#include "cores/common/record_view.h"
#include "cores/gen1/fifo.h"

namespace kz::gen1::stream {

// Slot 1's flags.
inline constexpr uint16_t kFlagUpload = 1u << 0;  // 8-bit build: upload the colour table at the end
inline constexpr uint16_t kFlagNoWnd0 = 1u << 1;  // leave out the "WND0:" look-up

enum class Op : uint8_t {
  Step,           // value: room in bytes; gate
  Bind,           // subch <- value
  Write,          // subch: method = value (or the symbolic value)
  Name,           // the name, NUL-terminated, into the name buffer
  NotifierBusy,   // the notifier record's status byte := 0xFF
  NotifierWait,   // spin until the chip has changed it
  NotifierClear,  // the status byte := 0
};

// Values that the set-up takes from HwInfoBlock.
enum class Sym : uint8_t {
  None,
  Pitch,        // screen pitch in bytes (+0x30)
  VisibleSize,  // visible height << 16 | visible width (+0x42, +0x40)
  VramBase,     // linear address of video memory (+0x04)
  Host1C,       // the host record's +0x1C
  Host34,       // the host record's +0x34
};

enum class Gate : uint8_t {
  Always,
  Wnd0,    // only when flags bit 1 is clear
  Upload,  // only when flags bit 0 is set
};

struct Entry {
  Op op;
  uint8_t subch = 0;
  uint16_t method = 0;
  uint32_t value = 0;
  Sym sym = Sym::None;
  Gate gate = Gate::Always;
  const char* name = nullptr;
};

constexpr Entry Step(uint32_t room, Gate gate = Gate::Always) {
  return {Op::Step, 0, 0, room, Sym::None, gate};
}
constexpr Entry Bind(uint8_t subch, uint32_t handle) { return {Op::Bind, subch, 0, handle}; }
constexpr Entry Set(uint8_t subch, uint16_t method, uint32_t value) {
  return {Op::Write, subch, method, value};
}
constexpr Entry Set(uint8_t subch, uint16_t method, Sym value) {
  return {Op::Write, subch, method, 0, value};
}
constexpr Entry Name(const char* name) {
  return {Op::Name, 0, 0, 0, Sym::None, Gate::Always, name};
}
inline constexpr Entry kBusy{Op::NotifierBusy};
inline constexpr Entry kWait{Op::NotifierWait};
inline constexpr Entry kClear{Op::NotifierClear};

using Stream = std::span<const Entry>;

Stream SetupStream(int bits);
Stream ResetStream(int bits);

// The symbolic values, read from HwInfoBlock.
struct Values {
  uint32_t pitch = 0, visible_size = 0, vram_base = 0, host_1c = 0, host_34 = 0;
};
Values ValuesFrom(const core::RecordView& hw_info);

// Whether a step's gate lets the flags through.
bool Selected(Gate gate, uint16_t flags);

// The bytes a step writes: 4 for each bind and method write after `step` until the next step.
uint32_t StepBytes(Stream s, size_t step);

// The index of the first step behind `gate`, or s.size() when there is none.
size_t FirstGated(Stream s, Gate gate);

// Writes the steps that the flags select, each after a WaitForRoom for its room, or for the bytes
// it writes when those are more. With `fresh`, the first wait re-reads the free-space register
// whatever the cached count says.
void Play(Fifo& fifo, Stream s, uint16_t flags, const Values& values, bool fresh);

}  // namespace kz::gen1::stream
