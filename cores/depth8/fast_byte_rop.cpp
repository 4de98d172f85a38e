#include "cores/depth8/fast_byte_rop.h"

#include <cstring>

#include "cores/gen1/rop/rop3_definition.h"

namespace kz::depth8 {

namespace {

// A 16-byte step is done as one vector of four 32-bit words: the same bytes as four 32-bit
// accesses, since every operation here is bitwise. The source is a separate row (the bounce
// half of a read-back), never the destination.
using V16 = uint32_t __attribute__((vector_size(16)));

inline V16 LoadV(const uint8_t* p) {
  V16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreV(uint8_t* p, V16 v) { std::memcpy(p, &v, sizeof v); }
inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// The operation of a routine on words (or vectors) of destination, source and pattern, before the
// XOR mask; kSource: whether it reads the source.
#define KZ_BYTE_OP(Name, Source, expr)             \
  struct Name {                                     \
    static constexpr bool kSource = Source;         \
    template <class X>                              \
    X operator()(X d, X s, X p) const {             \
      (void)d, (void)s, (void)p;                    \
      return expr;                                  \
    }                                               \
  };
KZ_BYTE_OP(OpZero, false, X{})
KZ_BYTE_OP(OpSOrP, true, s | p)
KZ_BYTE_OP(OpDOrP, false, d | p)
KZ_BYTE_OP(OpP, false, p)
KZ_BYTE_OP(OpDOrS, true, d | s)
KZ_BYTE_OP(OpS, true, s)
KZ_BYTE_OP(OpSAndP, true, s & p)
KZ_BYTE_OP(OpNotDAndS, true, ~d & s)
KZ_BYTE_OP(OpDXorP, false, d ^ p)
KZ_BYTE_OP(OpDXorS, true, d ^ s)
KZ_BYTE_OP(OpDAndS, true, d & s)
#undef KZ_BYTE_OP

// Both pointers advanced past `done` bytes (the source only where there is one).
inline void Advance(FastByteRopState& st, int32_t done) {
  st.d += done;
  if (st.s) st.s += done;
  st.n -= done;
}

// Routines without a pattern: 16 bytes a step, then single bytes under the mask's low byte. A
// routine that reads the source reads 0 where there is none.
template <class Op, bool Source>
void FinishingOn(FastByteRopState& st) {
  uint8_t* d = st.d;
  const uint8_t* s = st.s;
  const int32_t n = st.n;
  const uint32_t x = st.x;
  const V16 xv = {x, x, x, x};
  int32_t k = 0;
  for (; k + 16 <= n; k += 16) StoreV(d + k, Op{}(LoadV(d + k), Source ? LoadV(s + k) : V16{}, V16{}) ^ xv);
  for (; k < n; ++k) d[k] = uint8_t(Op{}(uint32_t(d[k]), Source ? uint32_t(s[k]) : 0u, 0u) ^ x);
  Advance(st, n > 0 ? n : 0);
  st.n = 0;
}

template <class Op>
void Finishing(FastByteRopState& st) {
  if (Op::kSource && st.s) FinishingOn<Op, true>(st);
  else FinishingOn<Op, false>(st);
}

// Routines with a pattern: they stop when fewer than 8 bytes remain, so that the pattern keeps
// its phase. Steps of 16 bytes (P0, P1, P0, P1), then one of 8: the same bytes as steps of 8.
template <class Op, bool Source>
void PatternedOn(FastByteRopState& st) {
  uint8_t* d = st.d;
  const uint8_t* s = st.s;
  const int32_t n = st.n;
  const uint32_t x = st.x;
  const V16 pv = {st.p0, st.p1, st.p0, st.p1}, xv = {x, x, x, x};
  int32_t k = 0;
  for (; k + 16 <= n; k += 16) StoreV(d + k, Op{}(LoadV(d + k), Source ? LoadV(s + k) : V16{}, pv) ^ xv);
  const uint64_t p = st.p0 | uint64_t(st.p1) << 32, x64 = x | uint64_t(x) << 32;
  if (k + 8 <= n) {
    Store64(d + k, Op{}(Load64(d + k), Source ? Load64(s + k) : uint64_t{0}, p) ^ x64);
    k += 8;
  }
  Advance(st, k);
}

template <class Op>
void Patterned(FastByteRopState& st) {
  if (Op::kSource && st.s) PatternedOn<Op, true>(st);
  else PatternedOn<Op, false>(st);
}

}  // namespace

void FastByteRopNone(FastByteRopState&) {}

namespace {

// Index 0x55 complements the destination; the mask is not applied.
void Complement(FastByteRopState& st) {
  uint8_t* d = st.d;
  const int32_t n = st.n;
  int32_t k = 0;
  for (; k + 16 <= n; k += 16) StoreV(d + k, ~LoadV(d + k));
  for (; k < n; ++k) d[k] = uint8_t(~d[k]);
  Advance(st, n > 0 ? n : 0);
  st.n = 0;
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
    {0x03, &Patterned<OpSOrP>, 1},
    {0x05, &Patterned<OpDOrP>, 1},
    {0x0F, &Patterned<OpP>, 1},
    {0x11, &Finishing<OpDOrS>, 1},
    {0x33, &Finishing<OpS>, 1},
    {0x3F, &Patterned<OpSAndP>, 1},
    {0x44, &Finishing<OpNotDAndS>, 0},
    {0x55, &Complement, 1},
    {0x5A, &Patterned<OpDXorP>, 0},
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
