// The first-generation drawing core for one pixel depth: the shared glue with the first
// generation's slot map, and the engine's operations behind its slots.
#pragma once

#include <cstdint>

#include "cores/common/depth.h"
#include "cores/common/entry_glue.h"
#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/slot_map.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/rop/rop2_fragments.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {

template <int Bits>
class Core {
 public:
  using D = core::Depth<Bits>;
  static constexpr int kBits = Bits;

  Core(sim::Machine& m, uint32_t image_base);

  void load() { glue_.load(); }
  uint32_t export_address() const { return glue_.export_address(); }
  core::CoreGlue& glue() { return glue_; }
  const core::CoreGlue& glue() const { return glue_; }
  core::OffscreenManager& offscreen() { return offscreen_; }
  BlitState& blit_state() { return blit_; }
  RopSelection& rop() { return rop_; }

 private:
  void install_blitters();

  core::CoreGlue glue_;
  core::OffscreenManager offscreen_;
  RopSelection rop_;
  BlitState blit_;
};

extern template class Core<8>;
extern template class Core<16>;
extern template class Core<32>;

}  // namespace kz::gen1
