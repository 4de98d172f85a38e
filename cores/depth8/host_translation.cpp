/*
 * Takes one snapshot of the host's index translation; the table is probed for its full 512 bytes
 * only when the active byte is set, otherwise t.table keeps its default.
 */
#include "cores/depth8/host_translation.h"

#include "cores/common/host_shared_block.h"

namespace kz::depth8 {

IndexTranslation HostTranslation(const core::CoreGlue& glue, uint32_t pixel_mask) {
  const core::RecordView shared = glue.shared();
  IndexTranslation t;
  t.active = shared.u8(core::hsb::kTranslateActive) != 0;
  t.pixel_mask = pixel_mask;
  const uint32_t table = shared.u32(core::hsb::kTranslateTable);
  if (t.active && glue.mem().is_ram(table, 512)) t.table = glue.mem().span(table, 512);
  return t;
}

}  // namespace kz::depth8
