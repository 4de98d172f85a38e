#include "cores/gen1/core.h"

#include <string>

#include "cores/common/core_data_layout.h"
#include "cores/gen1/blit/mono_bitblt.h"
#include "cores/depth8/palette.h"
#include "cores/gen1/blit/sw_bitblt.h"
#include "cores/gen1/dib/set_dibits.h"
#include "cores/gen1/engine_build.h"
#include "cores/gen1/engine_setup.h"
#include "cores/gen1/gamma_ramp.h"
#include "cores/gen1/hwblit/hw_blit.h"
#include "cores/gen1/offscreen_gen1.h"
#include "cores/gen1/output/output.h"
#include "cores/gen1/pixel/pixel.h"
#include "cores/gen1/stretch/stretch_entries.h"

namespace kz::gen1 {

namespace {
const core::SlotMap& slot_map_for(int bits) {
  return bits == 8 ? core::kGen1Depth8SlotMap : core::kGen1SlotMap;
}
constexpr uint32_t kDeclined = 0xFFFFFFFF;
}  // namespace

template <int Bits>
Core<Bits>::Core(sim::Machine& m, uint32_t image_base)
    : glue_(m, image_base, slot_map_for(Bits), "gen1/kz" + std::to_string(Bits)),
      offscreen_(glue_, offscreen_params(D::kShift)), heap_(glue_),
      glyphs_(glue_, heap_, offscreen_, [this] { return engine_.ready ? engine_.glyph_slots : 0; }) {
  offscreen_.set_clip_reset([this] { offscreen_reset_clip(glue_.machine(), glue_.hw_info_block()); });
  offscreen_.set_chip_wait([this] { offscreen_wait_chip(glue_.machine(), glue_.hw_info_block()); });
  offscreen_.set_engine_ready([this] { return engine_.ready; });
  offscreen_.install(glue_);
  glue_.set_handler(1, [this](sim::Regs& r) { return EngineSetup(*this, r); });
  glue_.set_handler(2, [this](sim::Regs& r) { return EngineReset(*this, r); });
  install_blitters();
  install_colours();
  install_screen_save();
  install_output();
  install_text();
  install_pixels_and_dibs();
}

template <int Bits>
void Core<Bits>::drawing_slot(int slot, core::CoreGlue::Handler h) {
  glue_.set_handler(slot, [this, h = std::move(h)](sim::Regs& r) {
    return engine_.ready ? h(r) : kDeclined;
  });
}

template <int Bits>
Fifo Core<Bits>::fifo() const {
  const uint32_t fence = EngineBuild<Bits>::kCommandFence
                             ? glue_.core_data() + core::core_data::kCommandFenceWord
                             : 0;
  return Fifo(glue_.machine(), glue_.hw_info_block(), fence);
}

// The BitBlt entries: the processor's for memory bitmaps (the 8-bit build's slots 8 to 10 work on
// byte pixels) and the chip's for the screen and device bitmaps in video memory.
template <int Bits>
void Core<Bits>::install_blitters() {
  blit_.fence_word =
      EngineBuild<Bits>::kCommandFence ? glue_.core_data() + core::core_data::kCommandFenceWord : 0;
  auto entry = [this](uint32_t (*fn)(BlitEnv&)) {
    return [this, fn](sim::Regs& r) {
      BlitEnv env{glue_, rop_, blit_, r};
      return fn(env);
    };
  };
  drawing_slot(8, entry(&SwBitBltDst<Bits>));
  drawing_slot(9, entry(&SwBitBltSrc<Bits>));
  drawing_slot(10, entry(&SwBitBltPat<Bits>));
  drawing_slot(11, entry(&SwBitBltSrcPat<Bits>));
  drawing_slot(12, entry(&MonoBitBlt<Bits>));
  drawing_slot(32, entry(&MonoBitBlt<Bits>));
  drawing_slot(4, entry(&HwBitBltDst<Bits>));
  drawing_slot(5, entry(&HwBitBltSrc<Bits>));
  drawing_slot(6, entry(&HwBitBltPat<Bits>));
  drawing_slot(7, entry(&HwBitBltSrcPat<Bits>));
  drawing_slot(47, entry(&ClearScreen<Bits>));
  // The stretch entries (slots 40 and 42); the 8-bit build matches true-colour sources through
  // this core's RgbToPaletteIndex.
  StretchColourMatch colours;
  if constexpr (Bits == 8) {
    colours.ctx = this;
    colours.match = [](void* c, uint32_t rgb) -> uint32_t {
      return static_cast<Core<8>*>(c)->RgbToPaletteIndex(rgb);
    };
    colours.forget = [](void* c) { static_cast<Core<8>*>(c)->colour_matcher().ForgetCachedColour(); };
  }
  drawing_slot(40, [this, colours](sim::Regs& r) {
    BlitEnv env{glue_, rop_, blit_, r};
    return StretchBltDispatch<Bits>(env, colours);
  });
  drawing_slot(42, [this, colours](sim::Regs& r) {
    BlitEnv env{glue_, rop_, blit_, r};
    return StretchDIBitsDispatch<Bits>(env, colours);
  });
}

// Pixel and ScanLR (the chip's entries for the screen and device bitmaps, the processor's for
// memory bitmaps) and SetDIBitsToDevice, which in the 8-bit build matches colours through this
// core's RgbToPaletteIndex.
template <int Bits>
void Core<Bits>::install_pixels_and_dibs() {
  auto entry = [this](uint32_t (*fn)(BlitEnv&)) {
    return [this, fn](sim::Regs& r) {
      BlitEnv env{glue_, rop_, blit_, r};
      return fn(env);
    };
  };
  drawing_slot(34, entry(&HwScanLR<Bits>));
  drawing_slot(35, entry(&SwScanLR<Bits>));
  drawing_slot(37, entry(&HwPixel<Bits>));
  drawing_slot(38, entry(&SwPixel<Bits>));
  ColourMatch match;
  if constexpr (Bits == 8)
    match = {[](void* core, uint32_t rgb) { return static_cast<Core<8>*>(core)->RgbToPaletteIndex(rgb); },
             this};
  drawing_slot(36, [this, match](sim::Regs& r) {
    BlitEnv env{glue_, rop_, blit_, r};
    return HwSetDIBitsToDevice<Bits>(env, match);
  });
}

// The chip's colour table: the 8-bit build's palette upload and screen retranslation (slots 3
// and 45), the gamma ramp of the others (slot 21).
template <int Bits>
void Core<Bits>::install_colours() {
  using Entry = uint32_t (*)(core::CoreGlue&, Fifo&, sim::Regs&);
  auto entry = [this](Entry fn) {
    return [this, fn](sim::Regs& r) {
      Fifo f = fifo();
      return fn(glue_, f, r);
    };
  };
  if constexpr (Bits == 8) {
    drawing_slot(3, entry(&depth8::HwSetPalette));
    drawing_slot(45, entry(&depth8::HwUpdateColors));
  } else {
    drawing_slot(21, entry(&GammaRamp));
  }
}

// Screen save and restore (slot 39).
template <int Bits>
void Core<Bits>::install_screen_save() {
  drawing_slot(39, [this](sim::Regs& r) {
    BlitEnv env{glue_, rop_, blit_, r};
    return HwSaveScreenBitmap<Bits>(env, offscreen_, heap_, screen_save_);
  });
}

// Output (slot 33).
template <int Bits>
void Core<Bits>::install_output() {
  drawing_slot(33, [this](sim::Regs& r) {
    BlitEnv env{glue_, rop_, blit_, r};
    Gen1Shapes<Bits> shapes(env, output_);
    return shapes.Dispatch();
  });
}

// Text output and the glyph cache, whose video-memory copies follow the offscreen heap.
template <int Bits>
void Core<Bits>::install_text() {
  offscreen_.set_glyph_hooks([this] { glyphs_.drop_vram(); }, [this] { glyphs_.restore_vram(); });
  drawing_slot(13, [this](sim::Regs& r) { return glyphs_.realize(r); });
  drawing_slot(14, [this](sim::Regs& r) { return HwExtTextOut<Bits>(glue_, text_, r); });
}

template class Core<8>;
template class Core<16>;
template class Core<32>;

}  // namespace kz::gen1
