// The colour-table object of the first generation's engine (looked up by "COLORMAP0", handle
// 0x1F10): the chip's 256 colour entries and their upload from an image in memory.
//
// Methods: 0x300 the memory context of the image (the second generation's chip: 0x184), 0x308 the
// image's offset in it, 0x30C the image's length (at most 0x400 bytes); an upload names a byte offset in the image (0x310) and
// then a byte length (0x314): writing the length copies those bytes of the image into the same
// bytes of the chip's table. An upload outside the image is a fault.
#pragma once

#include <array>
#include <cstdint>

#include "sim/chip/gen1_engine.h"

namespace kz::sim {

inline constexpr uint32_t kColourTableHandle = 0x1F10;

class ColourTableModel : public ObjectModel {
 public:
  static constexpr uint32_t kBytes = 0x400;

  explicit ColourTableModel(uint16_t context_method = 0x300) : context_method_(context_method) {}

  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override;

  // Entry i as 0x00RRGGBB (as uploaded; the top byte as the image held it).
  uint32_t entry(unsigned i) const;
  uint32_t uploads() const { return uploads_; }

 private:
  uint16_t context_method_;
  std::array<uint8_t, kBytes> table_{};
  uint32_t uploads_ = 0;
};

}  // namespace kz::sim
