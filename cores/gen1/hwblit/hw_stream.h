// Streaming data into an object's data methods (0x400 and up) in bursts, each burst after its own
// wait for room, and packing pixels into the dwords the chip takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_build.h"

namespace kz::gen1 {

inline constexpr uint16_t kDataMethod = 0x400;

// The dwords in bursts of the first size while that many remain, then of the next size, and so
// on; the burst of k dwords goes to base to base + 4(k - 1) (the data methods, 0x400 unless the
// object's data lie elsewhere) after a wait for 4k bytes. The last size repeats until nothing is
// left (sizes end with 1 unless the count is known to divide).
inline void SendBursts(Fifo& f, uint8_t subch, const uint32_t* d, size_t n,
                       std::initializer_list<uint32_t> sizes, uint16_t base = kDataMethod) {
  size_t i = 0;
  for (uint32_t s : sizes)
    while (s && n - i >= s) {
      f.wait_for_room(4 * s, subch);
      for (uint32_t k = 0; k < s; ++k) f.write(subch, uint16_t(base + 4 * k), d[i + k]);
      i += s;
    }
}

// An upload row: bursts of `burst` dwords; the rest either after one wait for 32 bytes as pairs
// to 0x400 and 0x404 and a last single to 0x400, or as single dwords each after its own wait.
inline void SendUploadRow(Fifo& f, uint8_t subch, const uint32_t* d, size_t n, uint32_t burst,
                          bool rest_in_pairs) {
  size_t i = n - n % burst;
  SendBursts(f, subch, d, i, {burst});
  if (!rest_in_pairs) {
    SendBursts(f, subch, d + i, n - i, {1});
    return;
  }
  if (i == n) return;
  f.wait_for_group(32, uint32_t(4 * (n - i)), subch);
  for (; n - i >= 2; i += 2) {
    f.write(subch, kDataMethod, d[i]);
    f.write(subch, kDataMethod + 4, d[i + 1]);
  }
  if (i < n) f.write(subch, kDataMethod, d[i]);
}

// Pixels (values of the build's depth) packed into dwords, the first pixel lowest; the last
// dword is filled up with 0.
template <int Bits>
std::vector<uint32_t> PackPixels(const uint32_t* px, size_t n) {
  constexpr size_t per = HwBuild<Bits>::kPixelsPerDword;
  std::vector<uint32_t> out((n + per - 1) / per, 0);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = px[i];
    if constexpr (Bits < 32) v &= (1u << Bits) - 1;
    out[i / per] |= v << (Bits * (i % per));
  }
  return out;
}

}  // namespace kz::gen1
