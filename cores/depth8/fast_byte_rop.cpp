#include "cores/depth8/fast_byte_rop.h"

#include "cores/common/unaligned.h"
#include "cores/gen1/rop/rop3_definition.h"

namespace kz::depth8 {

namespace {

using core::Load32;
using core::Store32;

// The operation of a routine on one 32-bit word of destination, source and pattern, before the
// XOR mask.
using WordOp = uint32_t (*)(uint32_t d, uint32_t s, uint32_t p);

// Routines without a pattern: 16 bytes a step, then single bytes under the mask's low byte.
template <WordOp Op>
void Finishing(FastByteRopState& st) {
  uint8_t* d = st.d;
  const uint8_t* s = st.s;
  int32_t n = st.n;
  const uint32_t x = st.x;
  for (; n >= 16; n -= 16, d += 16, s = s ? s + 16 : s)
    for (int k = 0; k < 16; k += 4)
      Store32(d + k, Op(Load32(d + k), s ? Load32(s + k) : 0, 0) ^ x);
  for (; n > 0; --n, ++d, s = s ? s + 1 : s)
    *d = uint8_t(Op(*d, s ? *s : 0, 0) ^ x);
  st.d = d, st.s = s, st.n = 0;
}

// Routines with a pattern: 8 bytes a step (P0, P1), or 16 (P0, P1, P0, P1) and then one of 8;
// they stop when fewer than 8 bytes remain.
template <WordOp Op, bool Sixteen>
void Patterned(FastByteRopState& st) {
  uint8_t* d = st.d;
  const uint8_t* s = st.s;
  int32_t n = st.n;
  const uint32_t x = st.x, p[2] = {st.p0, st.p1};
  auto step8 = [&] {
    for (int k = 0; k < 8; k += 4)
      Store32(d + k, Op(Load32(d + k), s ? Load32(s + k) : 0, p[k / 4]) ^ x);
    d += 8, n -= 8;
    if (s) s += 8;
  };
  if constexpr (Sixteen) {
    while (n >= 16) {
      step8();
      step8();
    }
    if (n >= 8) step8();
  } else {
    while (n >= 8) step8();
  }
  st.d = d, st.s = s, st.n = n;
}

constexpr uint32_t OpZero(uint32_t, uint32_t, uint32_t) { return 0; }
constexpr uint32_t OpSOrP(uint32_t, uint32_t s, uint32_t p) { return s | p; }
constexpr uint32_t OpDOrP(uint32_t d, uint32_t, uint32_t p) { return d | p; }
constexpr uint32_t OpP(uint32_t, uint32_t, uint32_t p) { return p; }
constexpr uint32_t OpDOrS(uint32_t d, uint32_t s, uint32_t) { return d | s; }
constexpr uint32_t OpS(uint32_t, uint32_t s, uint32_t) { return s; }
constexpr uint32_t OpSAndP(uint32_t, uint32_t s, uint32_t p) { return s & p; }
constexpr uint32_t OpNotDAndS(uint32_t d, uint32_t s, uint32_t) { return ~d & s; }
constexpr uint32_t OpDXorP(uint32_t d, uint32_t, uint32_t p) { return d ^ p; }
constexpr uint32_t OpDXorS(uint32_t d, uint32_t s, uint32_t) { return d ^ s; }
constexpr uint32_t OpDAndS(uint32_t d, uint32_t s, uint32_t) { return d & s; }

}  // namespace

void FastByteRopNone(FastByteRopState&) {}

namespace {

// Index 0x55 complements the destination; the mask is not applied.
void Complement(FastByteRopState& st) {
  uint8_t* d = st.d;
  int32_t n = st.n;
  for (; n >= 16; n -= 16, d += 16)
    for (int k = 0; k < 16; k += 4) Store32(d + k, ~Load32(d + k));
  for (; n > 0; --n, ++d) *d = uint8_t(~*d);
  if (st.s) st.s += d - st.d;
  st.d = d, st.n = 0;
}

struct Row {
  uint8_t index;
  FastByteRop routine;
  uint8_t invert;
};

// The twelve routines by folded index, and whether each index's operation is the complement of
// what its routine computes.
constexpr Row kRoutines[] = {
    {0x00, &Finishing<OpZero>, 0},
    {0x03, &Patterned<OpSOrP, false>, 1},
    {0x05, &Patterned<OpDOrP, false>, 1},
    {0x0F, &Patterned<OpP, true>, 1},
    {0x11, &Finishing<OpDOrS>, 1},
    {0x33, &Finishing<OpS>, 1},
    {0x3F, &Patterned<OpSAndP, false>, 1},
    {0x44, &Finishing<OpNotDAndS>, 0},
    {0x55, &Complement, 1},
    {0x5A, &Patterned<OpDXorP, false>, 0},
    {0x66, &Finishing<OpDXorS>, 0},
    {0x77, &Finishing<OpDAndS>, 1},
};

// The indices without a routine whose operation is a complement (their entries have no effect:
// the empty routine ignores the mask).
constexpr uint8_t kInvertedWithoutRoutine[] = {
    0x01, 0x06, 0x07, 0x09, 0x0B, 0x0D, 0x0E, 0x12, 0x13, 0x14, 0x15, 0x17, 0x19, 0x1B,
    0x1D, 0x1F, 0x21, 0x23, 0x25, 0x29, 0x2B, 0x2F, 0x31, 0x37, 0x3B, 0x41, 0x43, 0x45,
    0x47, 0x49, 0x4D, 0x4F, 0x51, 0x53, 0x54, 0x57, 0x5D, 0x5F, 0x61, 0x68, 0x69, 0x6B,
    0x6D, 0x6F, 0x71, 0x73, 0x75, 0x79, 0x7B, 0x7D, 0x7F,
};

constexpr std::array<FastByteRop, 128> MakeTable() {
  std::array<FastByteRop, 128> t{};
  for (FastByteRop& r : t) r = &FastByteRopNone;
  for (const Row& row : kRoutines) t[row.index] = row.routine;
  return t;
}

constexpr std::array<uint8_t, 128> MakeInvert() {
  std::array<uint8_t, 128> t{};
  for (const Row& row : kRoutines) t[row.index] = row.invert;
  for (uint8_t i : kInvertedWithoutRoutine) t[i] = 1;
  return t;
}

}  // namespace

const std::array<FastByteRop, 128> FastByteRopTable = MakeTable();
const std::array<uint8_t, 128> FastByteRopInvert = MakeInvert();

uint8_t FastByteRopOperands(uint8_t index) { return gen1::Rop3OperandUsage[index & 0x7F]; }

FastByteRopChoice SelectFastByteRop(uint8_t r) {
  FastByteRopChoice c;
  if (r == 0xAA) return c;
  const uint8_t i = FastByteRopIndex(r);
  c.routine = FastByteRopTable[i];
  c.x = (r > 0x7F) != (FastByteRopInvert[i] != 0) ? 0xFFFFFFFF : 0;
  return c;
}

}  // namespace kz::depth8
