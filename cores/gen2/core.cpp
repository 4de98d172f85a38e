/*
 * Builds the core of one depth by tying each slot number to the function that serves it. The
 * handlers capture this, so a Core must stay at one address for as long as its glue can call them.
 * Slots 1 and 2 switch the engine state on and off, and the slots registered through drawing_slot
 * look at that state on every call.
 */
#include "cores/gen2/core.h"

#include <string>

#include "cores/gen2/engine_setup.h"
#include "cores/gen2/hw_bitblt.h"
#include "cores/gen2/offscreen_gen2.h"
#include "cores/gen2/output/output.h"
#include "cores/gen2/palette.h"
#include "cores/gen2/set_dibits.h"
#include "cores/depth8/host_tables.h"
#include "cores/gen2/stretch/stretch_entries.h"

namespace kz::gen2 {

namespace {
constexpr uint32_t kDeclined = 0xFFFFFFFF;
}  // namespace

template <int Bits>
Core<Bits>::Core(sim::Machine& m, uint32_t image_base)
    : glue_(m, image_base, core::kGen2SlotMap, "gen2/kz" + std::to_string(Bits)),
      offscreen_(glue_, offscreen_params(core::Depth<Bits>::kShift)) {
  offscreen_.set_clip_reset([this] { offscreen_reset_clip(glue_.machine(), glue_.hw_info_block()); });
  offscreen_.set_chip_wait([this] { offscreen_wait_chip(glue_.machine(), glue_.hw_info_block()); });
  offscreen_.set_engine_ready([this] { return engine_.ready; });
  offscreen_.install(glue_);
  // Slots 1 and 2 bypass drawing_slot: set-up has to run while ready is still false, and reset
  // also clears its pointers when no set-up came before.
  glue_.set_handler(1, [this](sim::Regs& r) { return EngineSetup(*this, r); });
  glue_.set_handler(2, [this](sim::Regs& r) { return EngineReset(*this, r); });
  install_raw_blocks(*this);
  drawing_slot(3, [this](sim::Regs& r) { return HwSetPalette(*this, r); });
  drawing_slot(8, [this](sim::Regs& r) { return HwBitBlt(*this, r); });
  drawing_slot(21, [this](sim::Regs& r) { return GammaRamp(*this, r); });
  drawing_slot(33, [this](sim::Regs& r) { return OutputDispatch(*this, r); });
  drawing_slot(36, [this](sim::Regs& r) { return HwSetDIBitsToDevice(*this, r); });
  drawing_slot(45, [this](sim::Regs& r) { return HwUpdateColors(*this, r); });
  drawing_slot(40, [this](sim::Regs& r) { return StretchBltDispatch(*this, r); });
  drawing_slot(42, [this](sim::Regs& r) { return StretchDIBitsDispatch(*this, r); });
}

template <int Bits>
void Core<Bits>::drawing_slot(int slot, core::CoreGlue::Handler h) {
  // The flag is read when the slot is called, not when it is registered, so one registration in
  // the constructor serves any number of set-ups and resets.
  glue_.set_handler(slot, [this, h = std::move(h)](sim::Regs& r) {
    return engine_.ready ? h(r) : kDeclined;
  });
}

template <int Bits>
uint8_t Core<Bits>::RgbToPaletteIndex(uint32_t rgb)
  requires(Bits == 8)
{
  // The explicit instantiations below make some compilers instantiate this member in every build,
  // whatever its constraint: only the 8-bit build has the colour matcher it reads.
  if constexpr (Bits == 8) {
    return colour_.RgbToPaletteIndex(rgb, depth8::HostTranslation(glue_, engine_.pixel_mask));
  } else {
    // This branch exists only to compile at 16 and 32 bits; masking with 0 uses the parameter and
    // gives 0.
    return uint8_t(rgb & 0);
  }
}

// These match the extern declarations in core.h; another depth needs a line in both places, or its
// members are not found at link time.
template class Core<8>;
template class Core<16>;
template class Core<32>;

}  // namespace kz::gen2
