// The host-visible tables that the 8-bit builds of both generations match colours on: the palette
// is HwColorTable (HostSharedBlock+0x4C), the host's index translation the translate-active byte
// (+0x58) and the 256-word table at +0x50.
#pragma once

#include <cstdint>

#include "cores/common/entry_glue.h"
#include "cores/common/host_shared_block.h"
#include "cores/depth8/colour_match.h"

namespace kz::depth8 {

inline PaletteBytes HwPalette(const core::CoreGlue& glue) {
  return glue.mem().span(glue.shared().u32(core::hsb::kColorTable), 1024).first<1024>();
}

// A translate table that is not in memory translates nothing.
inline IndexTranslation HostTranslation(const core::CoreGlue& glue, uint32_t pixel_mask) {
  const core::RecordView shared = glue.shared();
  IndexTranslation t;
  t.active = shared.u8(core::hsb::kTranslateActive) != 0;
  t.pixel_mask = pixel_mask;
  const uint32_t table = shared.u32(core::hsb::kTranslateTable);
  if (t.active && glue.mem().is_ram(table, 512)) t.table = glue.mem().span(table, 512);
  return t;
}

}  // namespace kz::depth8
