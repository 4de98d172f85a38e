// The ROP2 fragments and a core's current raster-operation selection.
#pragma once

#include <array>
#include <cstdint>

#include "cores/gen1/rop/rop3_fragments.h"
#include "cores/gen1/rop/rop_tables.h"

namespace kz::gen1 {

namespace rop_detail {

constexpr std::array<Rop3Fragment, 17> MakeRop2FragmentTable() {
  std::array<Rop3Fragment, 17> table{};
  for (unsigned k = 0; k <= 16; ++k) table[k] = Rop3FragmentTable[Rop2ToRop3PatWord[k]];
  return table;
}

}  // namespace rop_detail

// Entry k (1..16) is the fragment of Rop2ToRop3Pat for ROP2 code k. The current ROP2 fragment
// is RopSelection::rop2, not entry 0; entry 0 holds the fragment of code 0x00, the code that the
// word form of Rop2ToRop3Pat gives for index 0.
inline constexpr std::array<Rop3Fragment, 17> Rop2FragmentTable =
    rop_detail::MakeRop2FragmentTable();

// The fragments a drawing call selected: chosen once per call, then called for every pixel or
// pixel group. One per core instance; until its first selection each leaves the destination as
// it is (code 0xAA, R2_NOP).
struct RopSelection {
  Rop3Fragment rop3 = Rop3FragmentTable[0xAA];  // current ROP3 fragment
  Rop3Fragment rop2 = Rop2FragmentTable[11];    // current ROP2 fragment

  void SelectRop3(uint8_t code) { rop3 = Rop3FragmentTable[code]; }

  // A ROP2 code outside 1..16 is refused: false, and the selection stays as it was, so that the
  // caller answers the call instead of drawing with a code the host never meant.
  bool SelectRop2(uint32_t k) {
    if (k < 1 || k > 16) return false;
    rop2 = Rop2FragmentTable[k];
    return true;
  }
};

}  // namespace kz::gen1
