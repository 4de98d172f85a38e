// The first-generation drawing core for one pixel depth: the shared glue with the first
// generation's slot map, and the engine's operations behind its slots.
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
#include "cores/common/small_heap.h"
#include "cores/depth8/colour_match.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/rop/rop2_fragments.h"
#include "cores/gen1/save_screen.h"
#include "cores/gen1/text/ext_text_out.h"
#include "cores/gen1/text/glyph_cache.h"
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
  core::SmallHeap& heap() { return heap_; }
  GlyphCache& glyph_cache() { return glyphs_; }
  BlitState& blit_state() { return blit_; }
  RopSelection& rop() { return rop_; }
  core::shape::OutputState& output() { return output_; }
  const ScreenSaveState& screen_save() const { return screen_save_; }

  // Registers a drawing slot: its handler runs only while the engine is set up (after slot 1 and
  // before slot 2); otherwise the slot answers -1 and the host draws.
  void drawing_slot(int slot, core::CoreGlue::Handler h);

  // What slot 1 sets up and slot 2 forgets.
  struct EngineState {
    bool ready = false;        // the object graph stands and the pointers below are valid
    uint32_t pixel_mask = 0;   // PixelMask
    uint32_t glyph_slots = 0;  // linear address of the GlyphCacheSlot array
  };
  const EngineState& engine() const { return engine_; }

  core::RecordView hw_info() const { return {glue_.mem(), glue_.hw_info_block()}; }
  // The writer of ChannelFifo for one operation, with this build's CommandFence.
  Fifo fifo() const;

  // Colour matching of the 8-bit build, on HwColorTable and the host's index translation as the
  // HostSharedBlock names them.
  uint8_t NearerPaletteEntry(uint32_t rgb, uint8_t a, uint8_t b) const requires(Bits == 8);
  uint8_t RgbToPaletteIndex(uint32_t rgb) requires(Bits == 8);
  int NearerToBackground(uint32_t index) const requires(Bits == 8);
  // (The return type is deduced so that the explicit instantiations of the other depths, which
  // some compilers instantiate despite the constraint, bind their placeholder.)
  auto& colour_matcher() requires(Bits == 8) { return colour_; }

 private:
  template <int B>
  friend uint32_t EngineSetup(Core<B>& core, sim::Regs& r);
  template <int B>
  friend uint32_t EngineReset(Core<B>& core, sim::Regs& r);
  void install_blitters();
  void install_colours();
  void install_screen_save();
  void install_output();
  void install_text();
  void install_pixels_and_dibs();

  core::CoreGlue glue_;
  core::OffscreenManager offscreen_;
  core::SmallHeap heap_;
  GlyphCache glyphs_;
  TextState text_;
  EngineState engine_;
  [[no_unique_address]] std::conditional_t<Bits == 8, depth8::ColourMatcher, std::monostate> colour_;
  RopSelection rop_;
  BlitState blit_;
  core::shape::OutputState output_;
  ScreenSaveState screen_save_;
};

extern template class Core<8>;
extern template class Core<16>;
extern template class Core<32>;

}  // namespace kz::gen1
