// The command streams that build the engine's object graph at set-up and take it down at reset,
// for all three builds, as constant tables.
//
// A stream is a list of rows; a row is a group of bursts published together (one put update after
// the row). A burst is a bind (method 0) or one MethodHeader with its list of values. Where the
// builds differ an entry carries a gate (left out at 8 bits, only at 8 bits, or left out when
// set-up's flag bit 1 asks for no surfaces object) and a value per depth; values the set-up takes
// from HwInfoBlock are symbolic.
#pragma once

#include <cstdint>
#include <span>

#include "cores/common/record_view.h"
#include "cores/gen2/ring.h"

namespace kz::gen2::stream {

enum class Op : uint8_t {
  Row,     // a new row (the bursts after it, up to the next row, are published together)
  Notify,  // a new row that is a notification on record 0: written after the record is seen idle
           // and marked pending, and waited for after its put update (NotifyAndWait)
  Bind,   // subch <- value
  Write,  // subch: method = the values
};

// Values that the set-up takes from HwInfoBlock and the depth.
enum class Sym : uint8_t {
  None,
  Pitch,        // the screen pitch (+0x2C)
  VisibleSize,  // visible height << 16 | visible width (+0x3E, +0x3C)
  ClipSize,     // lines of video memory << 16 | 2048 (+0x02)
  Mark,         // OpaqueMark of the depth
};

enum class Gate : uint8_t {
  Always,
  Not8,     // left out at 8 bits per pixel
  Only8,    // only at 8 bits per pixel
  Surface,  // left out when flag bit 1 is set
};

// A value: constant for every depth, per depth (8, 16, 32), or symbolic.
struct Value {
  uint32_t at8 = 0, at16 = 0, at32 = 0;
  Sym sym = Sym::None;
};
constexpr Value V(uint32_t v) { return {v, v, v}; }
constexpr Value ByDepth(uint32_t at8, uint32_t at16, uint32_t at32) { return {at8, at16, at32}; }
constexpr Value S(Sym s) { return {0, 0, 0, s}; }

struct Entry {
  Op op = Op::Row;
  uint8_t subch = 0;
  uint16_t method = 0;
  Gate gate = Gate::Always;
  uint8_t count = 0;
  Value values[5] = {};
};

using Stream = std::span<const Entry>;

Stream SetupStream();
Stream ResetStream();

// The symbolic values, read from HwInfoBlock and the depth.
struct Values {
  uint32_t pitch = 0, visible_size = 0, clip_size = 0, mark = 0;
};
Values ValuesFrom(const core::RecordView& hw_info, int bits);

bool Selected(Gate gate, int bits, uint16_t flags);

// Dwords the stream writes for a depth and flags (headers and data).
uint32_t Dwords(Stream s, int bits, uint16_t flags);

// Writes the rows the depth and flags select, each published by one put update (the room for them
// reserved by the caller).
void Play(Ring& ring, Stream s, int bits, uint16_t flags, const Values& values);

}  // namespace kz::gen2::stream
