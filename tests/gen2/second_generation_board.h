// The loader that puts a second-generation core of a build on the command ring's board, for the
// first generation's BitBlt board (tests/gen1/blit_fixture.h) in the tests that compare the two.
#pragma once

#include "cores/gen2/core.h"
#include "sim/rig.h"

namespace kz::gen2::test {

inline void LoadSecondGeneration(sim::Rig& rig, int bits) {
  if (bits == 8) rig.load<Core<8>>();
  else if (bits == 16) rig.load<Core<16>>();
  else rig.load<Core<32>>();
}

}  // namespace kz::gen2::test
