// The second-generation drawing core for one pixel depth: the shared glue with the second
// generation's slot map, and the engine's operations behind its slots. Every operation writes the
// command ring (ring.h); the depth the record of the host names must be the build's.
#pragma once

#include <cstdint>
#include <type_traits>
#include <variant>

#include "cores/common/depth.h"
#include "cores/common/entry_glue.h"
#include "cores/common/offscreen/offscreen_manager.h"
#include "cores/common/record_view.h"
#include "cores/common/shape/output_state.h"
#include "cores/common/slot_map.h"
#include "cores/depth8/colour_match.h"
#include "cores/gen2/ring.h"
#include "sim/machine/machine.h"

namespace kz::gen2 {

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

  // Registers a drawing slot: its handler runs only while the engine is set up (after slot 1 and
  // before slot 2); otherwise the slot answers -1 and the host draws.
  void drawing_slot(int slot, core::CoreGlue::Handler h);

  // What slot 1 sets up and slot 2 forgets.
  struct EngineState {
    bool ready = false;        // the object graph stands and HwInfoBlock's pointers are valid
    uint16_t bits = 0;         // the word copy of the bits per pixel
    uint32_t pixel_mask = 0;   // PixelMask
    uint32_t opaque_mark = 0;  // OpaqueMark
  };
  const EngineState& engine() const { return engine_; }

  core::RecordView hw_info() const { return {glue_.mem(), glue_.hw_info_block()}; }
  // The direct-form ring writer of one entry: made when the entry starts writing, it stores the
  // ring state back when it goes.
  Ring ring() const { return Ring(glue_.machine(), glue_.hw_info_block()); }

  auto& colour_matcher() requires(Bits == 8) { return colour_; }
  // Output's decoded call and scan batch, kept from one call to the next.
  core::shape::OutputState& output_state() { return output_; }
  // RgbToPaletteIndex: the 8-bit build's match of a colour on HwColorTable and the host's index
  // translation (cores/depth8/host_tables.h).
  uint8_t RgbToPaletteIndex(uint32_t rgb) requires(Bits == 8);

 private:
  template <int B>
  friend uint32_t EngineSetup(Core<B>& core, sim::Regs& r);
  template <int B>
  friend uint32_t EngineReset(Core<B>& core, sim::Regs& r);

  core::CoreGlue glue_;
  core::OffscreenManager offscreen_;
  EngineState engine_;
  core::shape::OutputState output_;
  [[no_unique_address]] std::conditional_t<Bits == 8, depth8::ColourMatcher, std::monostate> colour_;
};

extern template class Core<8>;
extern template class Core<16>;
extern template class Core<32>;

}  // namespace kz::gen2
