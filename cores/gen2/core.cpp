#include "cores/gen2/core.h"

#include <string>

namespace kz::gen2 {

template <int Bits>
Core<Bits>::Core(sim::Machine& m, uint32_t image_base)
    : glue_(m, image_base, core::kGen2SlotMap, "gen2/kz" + std::to_string(Bits)) {}

template class Core<8>;
template class Core<16>;
template class Core<32>;

}  // namespace kz::gen2
