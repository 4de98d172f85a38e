// The object-graph streams of set-up and reset. The values are the chip's and are written exactly
// as listed; the order of the bursts inside a row is the chip's too.
#include "cores/gen2/engine_streams.h"

#include <initializer_list>

#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/pixel_constants.h"

namespace kz::gen2::stream {

namespace {

constexpr Gate kNot8 = Gate::Not8;
constexpr Gate kOnly8 = Gate::Only8;
// These stand for numbers known only at run time. Resolve replaces them from Values while the
// stream is played, which lets the tables themselves be constants.
constexpr Value kP = S(Sym::Pitch);
constexpr Value kWH = S(Sym::VisibleSize);
constexpr Value kClip = S(Sym::ClipSize);
constexpr Value kMark = S(Sym::Mark);

// The count is the number of data dwords after the burst's header, not counting the header itself.
constexpr Entry Make(Op op, uint8_t subch, uint16_t method, Gate gate, uint8_t count) {
  Entry e;
  e.op = op;
  e.subch = subch;
  e.method = method;
  e.gate = gate;
  e.count = count;
  return e;
}
// A row carries no data. It opens a group that lasts until the next Row or NotifyRow, and its gate
// decides for the whole group; Play hands the ring over once per selected row.
constexpr Entry Row(Gate gate = Gate::Always) { return Make(Op::Row, 0, 0, gate, 0); }
// Groups bursts as Row does and is selected at every depth, but Play also waits on the notifier
// record before and after it.
constexpr Entry NotifyRow() { return Make(Op::Notify, 0, 0, Gate::Always, 0); }
// The handle travels as the burst's one data value. The method stays 0 because Play puts
// ring::kBind in its place.
constexpr Entry Bind(uint8_t subch, uint32_t handle, Gate gate = Gate::Always) {
  Entry e = Make(Op::Bind, subch, 0, gate, 1);
  e.values[0] = V(handle);
  return e;
}
// A burst may hold at most five values, the size of Play's buffer; the two surface bursts of
// set-up row 21, at 0x300 and 0x314, use all five.
constexpr Entry Set(uint8_t subch, uint16_t method, std::initializer_list<Value> values,
                    Gate gate = Gate::Always) {
  Entry e = Make(Op::Write, subch, method, gate, uint8_t(values.size()));
  uint8_t i = 0;
  for (const Value& v : values) e.values[i++] = v;
  return e;
}
constexpr Entry Set(uint8_t subch, uint16_t method, uint32_t value, Gate gate = Gate::Always) {
  return Set(subch, method, {V(value)}, gate);
}
// Takes a value that is already symbolic or depends on the depth, such as kClip or a ByDepth
// triple; plain numbers go through the overload above.
constexpr Entry Set(uint8_t subch, uint16_t method, Value value, Gate gate = Gate::Always) {
  return Set(subch, method, {value}, gate);
}

// Set-up, every build; the 8-bit build's differences are gated.
constexpr Entry kSetup[] = {
    Row(),  // 1
        Bind(0, 0x19), Set(0, 0x300, 0x1060), Bind(0, 0x1060),
    Row(),  // 2
        Set(0, 0x180, 0x1007),
    Row(),  // 3
        Bind(3, 0x39), Set(3, 0x300, 0x1020), Set(3, 0x300, 0x1022),
    Row(),  // 4
        Bind(4, 0x43), Set(4, 0x300, 0x1030),
        Bind(5, 0x12, kNot8), Set(5, 0x300, 0x1040, kNot8),
        Bind(6, 0x44), Set(6, 0x300, 0x1050),
    Row(),  // 5
        Bind(1, 0x5C), Set(1, 0x300, 0x1100),
    Row(),  // 6
        Bind(2, 0x61), Set(2, 0x300, 0x1300), Set(2, 0x300, 0x1600, kNot8),
        Set(2, 0x300, 0x1680, kNot8),
    Row(),  // 7
        Bind(3, 0x4A), Set(3, 0x300, 0x1400), Set(3, 0x300, 0x1200), Set(3, 0x300, 0x1900, kNot8),
    Row(),  // 8
        Bind(4, 0x5D), Set(4, 0x300, 0x1500),
    Row(),  // 9
        Bind(5, 0x5F), Set(5, 0x300, 0x1700),
    Row(),  // 10
        Bind(7, 0xFF8), Set(7, 0x300, 0x1F80),
    Row(),  // 11
        Bind(0, 0x76), Set(0, 0x300, 0x1B00), Set(0, 0x300, 0x1C00, kNot8),
        Set(0, 0x300, 0x1C80, kNot8),
    Row(kNot8),  // 12
        Bind(6, 0x77), Set(6, 0x300, 0x1800), Set(6, 0x300, 0x1D00), Set(6, 0x300, 0x1A00),
        Set(6, 0x300, 0x1A80),
    Row(kNot8),  // 13
        Bind(1, 0x60), Set(1, 0x300, 0x1E00), Set(1, 0x300, 0x1E01),
    Row(),  // 14
        Bind(0, 0xFFB), Set(0, 0x300, 0x1F81), Set(0, 0x300, 0x1F11),
    Row(kOnly8),  // after 14 at 8 bits
        Bind(1, 0x39), Set(1, 0x300, 0x1F90),
    Row(),  // 15
        Bind(2, 0x51), Set(2, 0x300, 0x1FF8),
    Row(),  // 16
        Bind(2, 0xFFA), Set(2, 0x300, 0x1FF0),
    Row(),  // 17
        Bind(2, 0xFF9), Set(2, 0x300, 0x1F10),
    Row(Gate::Surface),  // 18
        Bind(1, 0x42), Set(1, 0x300, 0x1F00),
    Row(kNot8),  // 19
        Bind(2, 0x1F10), Set(2, 0x200, {V(0x1F11), V(0x1F81)}), Set(2, 0x180, {V(0x1005), V(0x1015)}),
        Set(2, 0x308, {V(0xFC00), V(0x400)}),
    Row(),  // 20
        Bind(3, 0x1FF0), Set(3, 0x200, ByDepth(0x1F11, 0x1F81, 0x1F81)),
    Row(),  // 21
        Bind(0, 0x1F80), Set(0, 0x200, 0x1F81), Set(0, 0x184, {V(0x1012), V(0x1012)}),
        Set(0, 0x180, 0x1005), Set(0, 0x300, {V(0), kP, kWH, ByDepth(1, 5, 6), V(0)}),
        Set(0, 0x314, {V(0), kP, kWH, ByDepth(1, 5, 6), V(0)}),
    Row(kOnly8),  // after 21 at 8 bits: the colour table
        Bind(1, 0x1F10), Set(1, 0x180, 0x1005), Set(1, 0x200, {V(0x1F11), V(0x1F81)}),
        Set(1, 0x180, {V(0x1005), V(0x1015)}), Set(1, 0x308, {V(0xF800), V(0x400)}),
    Row(),  // 22
        Bind(0, 0x1F00), Set(0, 0x184, {V(0x1010), V(0x1010)}),
        Set(0, 0x300, {ByDepth(1, 4, 6), kP, V(0), V(0)}), Bind(0, 0x1700), Set(0, 0x188, 0x1060),
        Set(0, 0x18C, 0x1050), Set(0, 0x190, 0x1030), Set(0, 0x2FC, 1), Set(0, 0x19C, 0x1F00),
    Row(),  // 23
        Bind(0, 0x1B00), Set(0, 0x188, 0x1050), Set(0, 0x198, 0x1F00), Set(0, 0x18C, 0x1030),
        Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(5, 1, 5)),
    Row(kNot8),  // 24
        Bind(0, 0x1900), Set(0, 0x184, 0x1010), Set(0, 0x198, 0x1F00), Set(0, 0x190, 0x1040),
        Set(0, 0x2FC, 2), Set(0, 0x300, 3), Set(0, 0x304, 1),
    Row(kNot8),  // 25
        Bind(0, 0x1040), Set(0, 0x300, 0x7FFFFFFF),
    Row(kNot8),  // 26
        Bind(0, 0x1C80), Set(0, 0x188, 0x1050), Set(0, 0x198, 0x1F00), Set(0, 0x18C, 0x1030),
        Set(0, 0x2FC, 1), Set(0, 0x300, 3),
    Row(kNot8),  // 27
        Bind(0, 0x1C00), Set(0, 0x188, 0x1050), Set(0, 0x198, 0x1F00), Set(0, 0x18C, 0x1030),
        Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(0, 5, 1)),
    Row(kNot8),  // 28
        Bind(0, 0x1800), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1015), Set(0, 0x188, 0x1050),
        Set(0, 0x18C, 0x1030), Set(0, 0x198, 0x1F00), Set(0, 0x300, ByDepth(0, 7, 4)), Set(0, 0x304, 1),
    Row(kNot8),  // 29
        Bind(0, 0x1A80), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1015), Set(0, 0x188, 0x1050),
        Set(0, 0x18C, 0x1030), Set(0, 0x198, 0x1F00), Set(0, 0x300, 2), Set(0, 0x304, 1),
    Row(kNot8),  // 30
        Bind(0, 0x1A00), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1015), Set(0, 0x188, 0x1050),
        Set(0, 0x18C, 0x1030), Set(0, 0x198, 0x1F00), Set(0, 0x300, ByDepth(0, 4, 7)), Set(0, 0x304, 1),
    Row(kNot8),  // 31
        Bind(0, 0x1D00), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1017), Set(0, 0x188, 0x1050),
        Set(0, 0x18C, 0x1030), Set(0, 0x198, 0x1F00), Set(0, 0x300, ByDepth(0, 7, 4)), Set(0, 0x304, 1),
    Row(kNot8),  // 32
        Bind(0, 0x1600), Set(0, 0x188, 0x1060), Set(0, 0x18C, 0x1050), Set(0, 0x190, 0x1030),
        Set(0, 0x19C, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(0, 5, 1)),
    Row(kNot8),  // 33
        Bind(0, 0x1680), Set(0, 0x188, 0x1060), Set(0, 0x18C, 0x1050), Set(0, 0x190, 0x1030),
        Set(0, 0x19C, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, 3),
    Row(kNot8),  // 34
        Bind(0, 0x1E00), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1014), Set(0, 0x18C, 0x1060),
        Set(0, 0x190, 0x1050), Set(0, 0x194, 0x1030), Set(0, 0x1A0, 0x1F00), Set(0, 0x3E4, 1),
        Set(0, 0x3E8, 5),
    Row(kNot8),  // 35
        Bind(0, 0x1E01), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1010), Set(0, 0x18C, 0x1060),
        Set(0, 0x190, 0x1050), Set(0, 0x194, 0x1030), Set(0, 0x1A0, 0x1F00), Set(0, 0x3E4, 1),
        Set(0, 0x3E8, 5),
    Row(),  // 36
        Bind(0, 0x1500), Set(0, 0x184, 0x1060), Set(0, 0x188, 0x1050), Set(0, 0x18C, 0x1030),
        Set(0, 0x198, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(3, 1, 3)),
    Row(),  // 37
        Bind(0, 0x1200), Set(0, 0x184, 0x1010), Set(0, 0x188, 0x1050), Set(0, 0x18C, 0x1030),
        Set(0, 0x198, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(3, 1, 3)), Set(0, 0x304, 1),
    Row(),  // 38
        Bind(0, 0x1300), Set(0, 0x188, 0x1060), Set(0, 0x18C, 0x1050), Set(0, 0x190, 0x1030),
        Set(0, 0x19C, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(5, 1, 5)),
    Row(),  // 39
        Bind(0, 0x1400), Set(0, 0x184, 0x1010), Set(0, 0x198, 0x1F00), Set(0, 0x2FC, 0),
        Set(0, 0x300, ByDepth(0, 1, 3), kNot8), Set(0, 0x304, 1), Set(0, 0x180, 0x1005),
    Row(),  // 40
        Bind(0, 0x1100), Set(0, 0x184, 0x1060), Set(0, 0x188, 0x1050), Set(0, 0x18C, 0x1030),
        Set(0, 0x198, 0x1F00), Set(0, 0x2FC, 1), Set(0, 0x300, ByDepth(0, 1, 3), kNot8),
    Row(),  // 41
        Bind(0, 0x1020), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1012), Set(0, 0x188, 0x1000),
        Bind(0, 0x1022), Set(0, 0x180, 0x1005), Set(0, 0x184, 0x1012), Set(0, 0x188, 0x1000),
    Row(),  // 42
        Bind(0, 0x1060), Set(0, 0x300, 0), Set(0, 0x304, kClip), Bind(1, 0x1030), Bind(2, 0x1F00),
        Bind(3, 0x1200), Bind(4, 0x1300), Bind(5, 0x1400), Bind(6, 0x1050),
        Set(6, 0x300, ByDepth(3, 1, 3)), Set(6, 0x304, 1), Set(6, 0x30C, 1), Set(6, 0x310, kMark),
        Set(6, 0x314, kMark),
    NotifyRow(),  // 43: the notification that the whole stream has been done
        Set(0, 0x104, 0), Set(0, 0x100, 0),
};

// Reset, every build.
constexpr Entry kReset[] = {
    Row(),  // 1
        Bind(3, 0x39), Set(3, 0x304, 0x1020), Set(3, 0x304, 0x1022),
    Row(),  // 2
        Bind(4, 0x43), Set(4, 0x304, 0x1030),
    Row(kNot8),  // 3
        Bind(5, 0x12), Set(5, 0x304, 0x1040),
    Row(),  // 4
        Bind(6, 0x44), Set(6, 0x304, 0x1050),
    Row(),  // 5
        Bind(7, 0x19), Set(7, 0x304, 0x1060),
    Row(),  // 6
        Bind(1, 0x5C), Set(1, 0x304, 0x1100),
    Row(),  // 7
        Bind(2, 0x4A), Set(2, 0x304, 0x1400), Set(2, 0x304, 0x1200), Set(2, 0x304, 0x1900, kNot8),
    Row(),  // 8
        Bind(3, 0x61), Set(3, 0x304, 0x1300), Set(3, 0x304, 0x1600, kNot8),
        Set(3, 0x304, 0x1680, kNot8),
    Row(),  // 9
        Bind(4, 0x5D), Set(4, 0x304, 0x1500),
    Row(),  // 10
        Bind(5, 0x5F), Set(5, 0x304, 0x1700),
    Row(kNot8),  // 11
        Bind(6, 0x77), Set(6, 0x304, 0x1800), Set(6, 0x304, 0x1D00), Set(6, 0x304, 0x1A00),
        Set(6, 0x304, 0x1A80),
    Row(),  // 12
        Bind(7, 0xFF8), Set(7, 0x304, 0x1F80),
    Row(),  // 13
        Bind(0, 0x76), Set(0, 0x304, 0x1B00), Set(0, 0x304, 0x1C00, kNot8),
        Set(0, 0x304, 0x1C80, kNot8),
    Row(kNot8),  // 14
        Bind(1, 0x60), Set(1, 0x304, 0x1E00),
    Row(),  // 15
        Bind(2, 0xFF9), Set(2, 0x304, 0x1F10),
    Row(),  // 16
        Bind(3, 0x39), Set(3, 0x304, 0x1F90),
    Row(),  // 17
        Bind(4, 0x51), Set(4, 0x304, 0x1FF8),
    Row(),  // 18
        Bind(5, 0xFFA), Set(5, 0x304, 0x1FF0),
    Row(),  // 19
        Bind(6, 0xFFB), Set(6, 0x304, 0x1F81), Set(6, 0x304, 0x1F11),
};

// Without a symbol the value is a literal chosen by depth, and anything other than 8 or 16 takes
// the 32-bit one. ByDepth(1, 5, 6) in row 21 thus gives 1, 5 or 6 at 8, 16 or 32 bits.
uint32_t Resolve(const Value& v, int bits, const Values& values) {
  switch (v.sym) {
    case Sym::None: return bits == 8 ? v.at8 : bits == 16 ? v.at16 : v.at32;
    case Sym::Pitch: return values.pitch;
    case Sym::VisibleSize: return values.visible_size;
    case Sym::ClipSize: return values.clip_size;
    case Sym::Mark: return values.mark;
  }
  return 0;
}

// Calls row(entry) at each row the depth and flags select and burst(entry) for each burst of it.
template <class RowFn, class BurstFn>
void Walk(Stream s, int bits, uint16_t flags, RowFn row, BurstFn burst) {
  // Bursts ahead of the first row would count as selected; both tables begin with a Row, so none
  // are.
  bool selected = true;
  for (const Entry& e : s) {
    if (e.op == Op::Row || e.op == Op::Notify) {
      // An unselected row silences its bursts and is not reported, so the row before it stays open
      // in Play until the next selected one. At 8 bits rows 12 and 13 drop out, and row 11 is put
      // when row 14 opens.
      selected = Selected(e.gate, bits, flags);
      if (selected) row(e);
    } else if (selected && Selected(e.gate, bits, flags)) {
      // A burst needs its row's gate and its own. In set-up row 4 at 8 bits, the bursts on
      // subchannel 5 drop out while those on 4 and 6 still go.
      burst(e);
    }
  }
}

}  // namespace

Stream SetupStream() { return kSetup; }
// This stream has no symbols, no Surface gate and no NotifyRow. EngineReset can therefore pass
// empty values and zero flags, and Play returns after the last put without waiting for the chip.
Stream ResetStream() { return kReset; }

// The block must already hold the host's fields, which is why EngineSetup copies the host record
// before it calls this.
Values ValuesFrom(const core::RecordView& hw, int bits) {
  // Sizes are packed with the height in the high half: 1024 by 768 visible gives 0x03000400. The
  // clip takes the video memory's lines rather than the visible height, so it is not cut off at
  // the screen's last line, and its low half is fixed at 0x800. The casts keep a height of 0x8000
  // or more from shifting into the sign of an int.
  return {
      .pitch = hw.u32(hwinfo::kPitch),
      .visible_size = uint32_t(hw.u16(hwinfo::kVisibleHeight)) << 16 | hw.u16(hwinfo::kVisibleWidth),
      .clip_size = uint32_t(hw.u16(hwinfo::kVramLines)) << 16 | 0x800,
      .mark = OpaqueMark(bits),
  };
}

bool Selected(Gate gate, int bits, uint16_t flags) {
  switch (gate) {
    case Gate::Always: return true;
    case Gate::Not8: return bits != 8;
    case Gate::Only8: return bits == 8;
    // The flag removes only row 18, which creates 0x1F00. Later rows still bind that handle and
    // pass it to other objects, whether or not this stream created it.
    case Gate::Surface: return !(flags & hwinfo::kFlagNoSurface);
  }
  // A gate outside the cases above selects nothing, so its entry is left out of the count and of
  // the stream alike.
  return false;
}

// Counts what Play would append for the same depth and flags: one header plus the data of each
// selected burst. At 16 or 32 bits reset is 49 bursts of two dwords, 98 in all, and set-up with
// its surface row comes to 464. EngineReset asks for room of 130 and EngineSetup for 500, so added
// rows have to be weighed against those figures.
uint32_t Dwords(Stream s, int bits, uint16_t flags) {
  uint32_t n = 0;
  Walk(s, bits, flags, [](const Entry&) {}, [&n](const Entry& e) { n += 1 + e.count; });
  return n;
}

// Sends the stream row by row, each with its own put. It does not ask for room for the stream, so
// the caller does that first.
void Play(Ring& ring, Stream s, int bits, uint16_t flags, const Values& values) {
  constexpr int kRecord = 0;
  bool open = false, notifying = false;
  // Ends the open row, if there is one. The wait has to follow the put, since the chip cannot
  // answer a notification that it has not yet been handed.
  auto close = [&] {
    if (!open) return;
    ring.put();
    if (notifying) ring.wait_idle(kRecord);
  };
  Walk(
      s, bits, flags,
      [&](const Entry& row) {
        // The previous row is handed over first, so a notifying row begins its wait with
        // everything before it already put.
        close();
        open = true;
        notifying = row.op == Op::Notify;
        if (notifying) {
          // Any earlier use of the record must be over before it is marked again. The mark is made
          // before this row's bursts are put; made later, it could overwrite the chip's answer and
          // leave the closing wait without an end.
          ring.wait_idle(kRecord);
          ring.mark_pending(kRecord);
        }
      },
      [&](const Entry& e) {
        // Nothing checks the count against this size, so a longer burst in a table would write
        // past the end.
        uint32_t data[5];
        for (uint8_t i = 0; i < e.count; ++i) data[i] = Resolve(e.values[i], bits, values);
        // A Bind entry's own method is ignored here in favour of ring::kBind.
        ring.append(e.subch, e.op == Op::Bind ? ring::kBind : e.method, data, e.count);
      });
  // No row follows the last one to close it. Without this call the final row would never be put,
  // and set-up would go on without waiting for its notification.
  close();
}

}  // namespace kz::gen2::stream
