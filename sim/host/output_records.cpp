/*
 * Makes the small records that Output takes and issues the call itself. Each maker gets a zeroed
 * block through block(), returns early when that gives a null pointer, and then writes its fields
 * at the linear address it received. The records stay allocated until the caller frees their
 * blocks.
 */
#include "sim/host/output_records.h"

#include "cores/common/records/drawmode.h"

namespace kz::sim {

namespace {
// Zero bytes are raised to 2, so an empty word list still gets a block and a pointer that is not
// null. *linear is set only on success.
FarPtr16 block(HostDriver& host, uint32_t bytes, uint32_t* linear, HostMemory::Block* out) {
  const HostMemory::Block b = host.heap().alloc_block(bytes ? bytes : 2);
  if (out) *out = b;
  if (!b.handle) return {};
  host.machine().mem.fill(b.linear, 0, bytes ? bytes : 2);
  *linear = b.linear;
  return {0, b.selector};
}
}  // namespace

FarPtr16 make_pen(HostDriver& host, const PenFields& p, HostMemory::Block* out) {
  uint32_t a = 0;
  const FarPtr16 f = block(host, 0x10, &a, out);
  if (f.is_null()) return f;
  // The bytes between style and colour, and those after colour, stay zero from block().
  host.machine().mem.write16(a, p.style);
  host.machine().mem.write32(a + 8, p.colour);
  return f;
}

FarPtr16 make_words(HostDriver& host, const std::vector<int16_t>& words, HostMemory::Block* out) {
  uint32_t a = 0;
  const FarPtr16 f = block(host, uint32_t(2 * words.size()), &a, out);
  if (f.is_null()) return f;
  // The cast keeps the bit pattern, so -1 is stored as 0xFFFF.
  for (size_t i = 0; i < words.size(); ++i) host.machine().mem.write16(a + 2 * uint32_t(i), uint16_t(words[i]));
  return f;
}

FarPtr16 make_rect(HostDriver& host, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   HostMemory::Block* out) {
  return make_words(host, {left, top, right, bottom}, out);
}

FarPtr16 make_rop2_drawmode(HostDriver& host, uint16_t rop2, uint16_t bk_mode, uint32_t bk, uint32_t text,
                            HostMemory::Block* out) {
  namespace dm = core::drawmode;
  uint32_t a = 0;
  const FarPtr16 f = block(host, 0x20, &a, out);
  if (f.is_null()) return f;
  LinearMemory& m = host.machine().mem;
  m.write16(a + dm::kRop2, rop2);
  m.write16(a + dm::kBkMode, bk_mode);
  m.write32(a + dm::kBkColor, bk);
  m.write32(a + dm::kTextColor, text);
  return f;
}

uint32_t call_output(HostDriver& host, const OutputArgs& a) {
  FrameArgs f;
  f.d(a.dest).w(a.style).sw(a.count).ptr(a.points).ptr(a.pen).ptr(a.brush).ptr(a.draw_mode).ptr(a.clip);
  return host.call(33, f);
}

}  // namespace kz::sim
