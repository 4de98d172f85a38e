#include "cores/gen1/core.h"

#include <string>

#include "cores/common/core_data_layout.h"
#include "cores/gen1/blit/mono_bitblt.h"
#include "cores/gen1/blit/sw_bitblt.h"
#include "cores/gen1/offscreen_gen1.h"

namespace kz::gen1 {

namespace {
const core::SlotMap& slot_map_for(int bits) {
  return bits == 8 ? core::kGen1Depth8SlotMap : core::kGen1SlotMap;
}
}  // namespace

template <int Bits>
Core<Bits>::Core(sim::Machine& m, uint32_t image_base)
    : glue_(m, image_base, slot_map_for(Bits), "gen1/kz" + std::to_string(Bits)),
      offscreen_(glue_, offscreen_params(D::kShift)) {
  offscreen_.set_clip_reset([this] { offscreen_reset_clip(glue_.machine(), glue_.hw_info_block()); });
  offscreen_.install();
  install_blitters();
}

// The processor BitBlt entries for memory bitmaps (the 8-bit build's byte-pixel slots 8 to 10
// are its own).
template <int Bits>
void Core<Bits>::install_blitters() {
  blit_.fence_word = glue_.core_data() + core::core_data::kBlitFence;
  auto entry = [this](uint32_t (*fn)(BlitEnv&)) {
    return [this, fn](sim::Regs& r) {
      BlitEnv env{glue_, rop_, blit_, r};
      return fn(env);
    };
  };
  if constexpr (Bits != 8) {
    glue_.set_handler(8, entry(&SwBitBltDst<Bits>));
    glue_.set_handler(9, entry(&SwBitBltSrc<Bits>));
    glue_.set_handler(10, entry(&SwBitBltPat<Bits>));
  }
  glue_.set_handler(11, entry(&SwBitBltSrcPat<Bits>));
  glue_.set_handler(12, entry(&MonoBitBlt<Bits>));
  glue_.set_handler(32, entry(&MonoBitBlt<Bits>));
}

template class Core<8>;
template class Core<16>;
template class Core<32>;

}  // namespace kz::gen1
