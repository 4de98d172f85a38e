/*
 * Plays tables of FIFO commands to the chip. A Step entry opens a group, its gate decides from the
 * flags whether the group is played, and its room is waited for before the writes that follow.
 * Symbolic values are filled in from a Values snapshot taken from the hardware info block by
 * ValuesFrom.
 */
#include <algorithm>
#include <cstring>

#include "cores/gen1/engine_streams.h"

namespace kz::gen1::stream {

// The visible size has the height in the high half: 640 by 480 gives 0x01E00280.
Values ValuesFrom(const core::RecordView& hw) {
  return {
      .pitch = hw.u32(hwinfo::kPitch),
      .visible_size = uint32_t(hw.u16(hwinfo::kVisibleHeight)) << 16 | hw.u16(hwinfo::kVisibleWidth),
      .vram_base = hw.u32(hwinfo::kVramBase),
      .host_1c = hw.u32(hwinfo::kHost1C),
      .host_34 = hw.u32(hwinfo::kHost34),
  };
}

bool Selected(Gate gate, uint16_t flags) {
  switch (gate) {
    case Gate::Always: return true;
    case Gate::Wnd0: return !(flags & kFlagNoWnd0);
    case Gate::Upload: return (flags & kFlagUpload) != 0;
  }
  return false;
}

// Counts up to the next Step, 4 bytes for each Bind or Write; name and notifier entries take no
// room. Bind, Write, NotifierBusy, Write gives 12.
uint32_t StepBytes(Stream s, size_t step) {
  uint32_t bytes = 0;
  for (size_t i = step + 1; i < s.size() && s[i].op != Op::Step; ++i)
    if (s[i].op == Op::Bind || s[i].op == Op::Write) bytes += 4;
  return bytes;
}

// The stream's size, not a valid index, means no step has this gate.
size_t FirstGated(Stream s, Gate gate) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].op == Op::Step && s[i].gate == gate) return i;
  return s.size();
}

namespace {

uint32_t Resolve(const Entry& e, const Values& v) {
  switch (e.sym) {
    case Sym::None: return e.value;
    case Sym::Pitch: return v.pitch;
    case Sym::VisibleSize: return v.visible_size;
    case Sym::VramBase: return v.vram_base;
    case Sym::Host1C: return v.host_1c;
    case Sym::Host34: return v.host_34;
  }
  return e.value;
}

}  // namespace

void Play(Fifo& fifo, Stream s, uint16_t flags, const Values& values, bool fresh) {
  sim::LinearMemory& mem = fifo.machine().mem;
  // Entries ahead of the first Step are played too, without a wait.
  bool selected = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const Entry& e = s[i];
    if (e.op == Op::Step) {
      selected = Selected(e.gate, flags);
      if (!selected) continue;
      // A step never writes more than it waited for, even where its listed room is smaller.
      const uint32_t need = std::max(e.value, StepBytes(s, i));
      if (fresh) fifo.wait_for_room_fresh(need);
      else fifo.wait_for_room(need);
      // Only the first step actually played uses the fresh wait; skipped steps leave the request
      // pending.
      fresh = false;
      continue;
    }
    if (!selected) continue;
    switch (e.op) {
      case Op::Bind: fifo.bind(e.subch, e.value); break;
      case Op::Write: fifo.write(e.subch, e.method, Resolve(e, values)); break;
      case Op::Name:
        mem.write_block(fifo.notifier() + notifier::kNameBuffer, e.name, std::strlen(e.name) + 1);
        break;
      case Op::NotifierBusy: fifo.notifier_busy(); break;
      case Op::NotifierWait: fifo.wait_notifier(); break;
      case Op::NotifierClear: fifo.notifier_clear(); break;
      case Op::Step: break;
    }
  }
}

}  // namespace kz::gen1::stream
