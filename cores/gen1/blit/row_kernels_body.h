// The body of one version of the row kernels, included by the source file of each instruction
// set with:
//   KZ_ROW_VECTOR_BYTES  the width of the vectors the loops work in (16, 32 or 64)
//   KZ_ROW_MASKED        1 where the processor has byte-masked loads and stores and the ternary
//                        logic instruction (whose 8-bit table is a ROP3 code as it stands)
//   KZ_ROW_OBJECT        the name of the RowKernels object to define
//   KZ_ROW_NAME          its name string
// Everything else here has internal linkage: the versions, built with different instruction
// sets, never share a routine.
#include <cstring>
#include <utility>

#if KZ_ROW_MASKED
#include <immintrin.h>
#endif

#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/rop/rop3_definition.h"

namespace kz::gen1 {
namespace {

constexpr size_t W = KZ_ROW_VECTOR_BYTES;
using VW = uint32_t __attribute__((vector_size(W)));
using V16 = uint32_t __attribute__((vector_size(16)));

template <class X>
inline X Load(const uint8_t* p) {
  X v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class X>
inline void Store(uint8_t* p, X v) {
  std::memcpy(p, &v, sizeof v);
}

// The function of the truth table T (see rop3_definition.h) on words or vectors.
template <unsigned T, class X>
inline X F1(X x) {
  if constexpr (T == 0) return X{};
  else if constexpr (T == 1) return ~x;
  else if constexpr (T == 2) return x;
  else return ~X{};
}
template <unsigned T, class X>
inline X F2(X x, X y) {
  return F1<T & 3>(y) ^ (x & F1<(T ^ (T >> 2)) & 3>(y));
}
template <unsigned T, class X>
inline X F3(X x, X y, X z) {
  return F2<T & 15>(y, z) ^ (x & F2<(T ^ (T >> 4)) & 15>(y, z));
}
// Code F of destination, pattern and source.
template <uint8_t F, class X>
inline X Op(X d, X p, X s) {
  return F3<F>(p, s, d);
}

template <uint8_t F>
void CombineRow(uint8_t* __restrict d, const uint8_t* __restrict p, const uint8_t* __restrict s,
                size_t bytes) {
  size_t i = 0;
#if KZ_ROW_MASKED
  for (; i + 64 <= bytes; i += 64)
    _mm512_storeu_si512(d + i, _mm512_ternarylogic_epi32(_mm512_loadu_si512(p + i), _mm512_loadu_si512(s + i),
                                                         _mm512_loadu_si512(d + i), F));
  if (i < bytes) {
    const __mmask64 k = _bzhi_u64(~0ull, unsigned(bytes - i));
    const __m512i r = _mm512_ternarylogic_epi32(_mm512_maskz_loadu_epi8(k, p + i), _mm512_maskz_loadu_epi8(k, s + i),
                                                _mm512_maskz_loadu_epi8(k, d + i), F);
    _mm512_mask_storeu_epi8(d + i, k, r);
  }
#else
  for (; i + 2 * W <= bytes; i += 2 * W) {
    Store(d + i, Op<F>(Load<VW>(d + i), Load<VW>(p + i), Load<VW>(s + i)));
    Store(d + i + W, Op<F>(Load<VW>(d + i + W), Load<VW>(p + i + W), Load<VW>(s + i + W)));
  }
  for (; i + W <= bytes; i += W) Store(d + i, Op<F>(Load<VW>(d + i), Load<VW>(p + i), Load<VW>(s + i)));
  if constexpr (W > 16)
    for (; i + 16 <= bytes; i += 16) Store(d + i, Op<F>(Load<V16>(d + i), Load<V16>(p + i), Load<V16>(s + i)));
  for (; i + 4 <= bytes; i += 4)
    Store(d + i, Op<F>(Load<uint32_t>(d + i), Load<uint32_t>(p + i), Load<uint32_t>(s + i)));
  for (; i < bytes; ++i) d[i] = uint8_t(Op<F>(uint32_t(d[i]), uint32_t(p[i]), uint32_t(s[i])));
#endif
}

void CopyRow(uint8_t* d, const uint8_t*, const uint8_t* s, size_t bytes) { std::memmove(d, s, bytes); }

// Rows of sizeof(X) to 2 * sizeof(X) bytes: both ends loaded before either is stored.
template <class X>
void CopyRowEnds(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss, size_t bytes, size_t rows) {
  const size_t last = bytes - sizeof(X);
  for (size_t i = 0; i < rows; ++i, d += ds, s += ss) {
    const X a = Load<X>(s), b = Load<X>(s + last);
    Store(d, a);
    Store(d + last, b);
  }
}

void CopyRows(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss, size_t bytes, size_t rows) {
  if (bytes > 2 * W) {
    for (size_t i = 0; i < rows; ++i, d += ds, s += ss) std::memmove(d, s, bytes);
    return;
  }
  if (bytes >= W) return CopyRowEnds<VW>(d, ds, s, ss, bytes, rows);
#if KZ_ROW_MASKED
  const __mmask64 k = _bzhi_u64(~0ull, unsigned(bytes));
  for (size_t i = 0; i < rows; ++i, d += ds, s += ss) _mm512_mask_storeu_epi8(d, k, _mm512_maskz_loadu_epi8(k, s));
#else
  if constexpr (W > 16)
    if (bytes >= 16) return CopyRowEnds<V16>(d, ds, s, ss, bytes, rows);
  if (bytes >= 8) return CopyRowEnds<uint64_t>(d, ds, s, ss, bytes, rows);
  if (bytes >= 4) return CopyRowEnds<uint32_t>(d, ds, s, ss, bytes, rows);
  if (bytes >= 2) return CopyRowEnds<uint16_t>(d, ds, s, ss, bytes, rows);
  if (bytes == 1)
    for (size_t i = 0; i < rows; ++i, d += ds, s += ss) *d = *s;
#endif
}
void KeepRow(uint8_t*, const uint8_t*, const uint8_t*, size_t) {}

// The 8-byte value as it stands `offset` bytes into a row that starts in phase.
inline uint64_t InPhase(uint64_t value, size_t offset) {
  const unsigned shift = unsigned(offset & 7) * 8;
  return shift ? value >> shift | value << (64 - shift) : value;
}

// A vector of 32-bit lanes holding the 8-byte value repeated.
template <class X>
inline X Splat(uint64_t value) {
  X x = {};
  for (size_t i = 0; i < sizeof(X) / 4; ++i) x[i] = uint32_t(i & 1 ? value >> 32 : value);
  return x;
}

#if KZ_ROW_KERNELS_X86 && defined(__x86_64__)
#define KZ_ROW_STRING_FILL 1
// Qwords of `value` from d on (d 8-byte aligned or not; the value as it stands at d).
inline void StringFill(uint8_t* d, size_t qwords, uint64_t value) {
  asm volatile("rep stosq" : "+D"(d), "+c"(qwords) : "a"(value) : "memory");
}
#endif

#if KZ_ROW_MASKED
// Byte-masked stores at the unaligned ends, aligned stores between, nothing stored twice. The
// stores are of 32 bytes: 64-byte ones measured 5% to 30% slower on fills, on short and long
// rows, in and out of the caches.
void Fill(uint8_t* d, size_t bytes, uint64_t value) {
  const size_t head = (32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31;
  const __m256i v = _mm256_set1_epi64x(static_cast<long long>(value));
  if (bytes <= head) return _mm256_mask_storeu_epi8(d, _bzhi_u32(~0u, unsigned(bytes)), v);
  if (head) _mm256_mask_storeu_epi8(d, _bzhi_u32(~0u, unsigned(head)), v);
  size_t i = head;
#if KZ_ROW_STRING_FILL
  if (bytes - i >= kStringFillBytes) {
    // From a 64-byte boundary: the string store writes whole lines from there.
    const size_t lead = (64 - (reinterpret_cast<uintptr_t>(d + i) & 63)) & 63;
    if (lead) _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), _mm256_set1_epi64x(static_cast<long long>(InPhase(value, i))));
    i += lead;
    const size_t q = (bytes - i) / 8;
    StringFill(d + i, q, InPhase(value, i));
    i += q * 8;
  }
#endif
  const __m256i a = _mm256_set1_epi64x(static_cast<long long>(InPhase(value, i)));
  for (; i + 128 <= bytes; i += 128)
    for (size_t k = 0; k < 128; k += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + k), a);
  for (; i + 32 <= bytes; i += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), a);
  if (i < bytes) _mm256_mask_storeu_epi8(d + i, _bzhi_u32(~0u, unsigned(bytes - i)), a);
}
#else
// Rows of at least sizeof(X) bytes: an unaligned store at each end, aligned stores between.
template <class X>
void FillWide(uint8_t* d, size_t bytes, uint64_t value) {
  constexpr size_t N = sizeof(X);
  Store(d, Splat<X>(value));
  size_t i = N - (reinterpret_cast<uintptr_t>(d) & (N - 1));
#if KZ_ROW_STRING_FILL
  if (bytes - i >= kStringFillBytes) {
    const size_t q = (bytes - i) / 8;
    StringFill(d + i, q, InPhase(value, i));
    i += q * 8;
  }
#endif
  const X v = Splat<X>(InPhase(value, i));
  for (; i + 4 * N <= bytes; i += 4 * N)
    for (size_t k = 0; k < 4; ++k) std::memcpy(__builtin_assume_aligned(d + i + k * N, N), &v, N);
  for (; i + N <= bytes; i += N) std::memcpy(__builtin_assume_aligned(d + i, N), &v, N);
  Store(d + bytes - N, Splat<X>(InPhase(value, bytes - N)));
}

void Fill(uint8_t* d, size_t bytes, uint64_t value) {
  if (bytes >= W) return FillWide<VW>(d, bytes, value);
  if constexpr (W > 16)
    if (bytes >= 16) return FillWide<V16>(d, bytes, value);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) Store(d + i, value);
  for (; i < bytes; ++i) d[i] = uint8_t(value >> (8 * (i & 7)));
}
#endif

void ZeroRow(uint8_t* d, const uint8_t*, const uint8_t*, size_t bytes) { Fill(d, bytes, 0); }
void OnesRow(uint8_t* d, const uint8_t*, const uint8_t*, size_t bytes) { Fill(d, bytes, ~0ull); }

// Vectors of W bytes in lanes of one pixel.
template <class E>
struct Lanes;
template <>
struct Lanes<uint8_t> {
  typedef uint8_t V __attribute__((vector_size(W)));
};
template <>
struct Lanes<uint16_t> {
  typedef uint16_t V __attribute__((vector_size(W)));
};
template <>
struct Lanes<uint32_t> {
  typedef uint32_t V __attribute__((vector_size(W)));
};

template <class E>
void Select(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* key, uint32_t mask,
            uint32_t match, size_t pixels) {
  using VE = typename Lanes<E>::V;
  const size_t bytes = pixels * sizeof(E);
  const VE m = VE{} + E(mask), t = VE{} + E(match);
  size_t i = 0;
  for (; i + W <= bytes; i += W) {
    const VE eq = (VE)((Load<VE>(key + i) & m) == t);
    Store(out + i, (Load<VE>(a + i) & eq) | (Load<VE>(b + i) & ~eq));
  }
  for (; i < bytes; i += sizeof(E)) {
    const bool eq = E(Load<E>(key + i) & E(mask)) == E(match);
    Store(out + i, eq ? Load<E>(a + i) : Load<E>(b + i));
  }
}

template <size_t Code>
constexpr RowKernel KernelOf() {
  constexpr uint8_t f = FragmentFunctionCode(uint8_t(Code));
  if constexpr (f == 0xCC) return &CopyRow;
  else if constexpr (f == 0x00) return &ZeroRow;
  else if constexpr (f == 0xFF) return &OnesRow;
  else if constexpr (f == 0xAA) return &KeepRow;
  else return &CombineRow<f>;
}

template <size_t... Code>
constexpr std::array<RowKernel, 256> MakeTable(std::index_sequence<Code...>) {
  return {{KernelOf<Code>()...}};
}

}  // namespace

extern const RowKernels KZ_ROW_OBJECT;
const RowKernels KZ_ROW_OBJECT = {KZ_ROW_NAME, MakeTable(std::make_index_sequence<256>{}), &Fill,
                                  {&Select<uint8_t>, &Select<uint16_t>, &Select<uint32_t>}, &CopyRows};

}  // namespace kz::gen1
