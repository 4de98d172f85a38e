// The offscreen allocator as defined, for the tests: first fit over address-ordered holes, merged
// on free.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>

namespace kz::test {

// Both maps go from a block's start to its size. Bytes move from holes to used in alloc and back
// in release, which joins touching neighbours.
struct ReferenceHeap {
  std::map<uint32_t, uint32_t> holes, used;
  void reset(uint32_t start, uint32_t end) {
    holes.clear();
    used.clear();
    if (end > start) holes[start] = end - start;
  }
  uint32_t alloc(uint32_t size) {
    for (auto [a, s] : holes) {
      if (s < size) continue;
      // The loop's a and s are copies, so they outlive this erase.
      holes.erase(a);
      if (s > size) holes[a + size] = s - size;
      used[a] = size;
      return a;
    }
    return 0;
  }
  void release(uint32_t a) {
    uint32_t s = used.at(a);
    used.erase(a);
    auto next = holes.find(a + s);
    if (next != holes.end()) {
      s += next->second;
      holes.erase(next);
    }
    // Any hole starting at the block's end is already gone, so the candidate is the one before
    // this position.
    auto prev = holes.lower_bound(a);
    if (prev != holes.begin() && std::prev(prev)->first + std::prev(prev)->second == a) {
      std::prev(prev)->second += s;
      return;
    }
    holes[a] = s;
  }
};

}  // namespace kz::test
