#include "cores/gen1/core.h"

#include <string>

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
}

template class Core<8>;
template class Core<16>;
template class Core<32>;

}  // namespace kz::gen1
