/*
 * Finds the host's record through the screen header, checking the header's field before following
 * it, and copies chosen fields byte by byte between two records that the caller has already
 * reached.
 */
#include "cores/common/host_init_block.h"

#include "cores/common/host_access.h"
#include "cores/common/records/gdi_headers.h"

namespace kz::core {

std::optional<RecordView> FindHostInitBlock(sim::Machine& m, sim::FarPtr16 header, uint32_t bytes) {
  const uint32_t reserved_at = uint32_t(header.off) + dibengine::kDriverReserved;
  const std::optional<uint32_t> reserved = Reach(m, header.sel, reserved_at, 4, sim::Access::Read);
  if (!reserved) return std::nullopt;
  const uint32_t distance = m.mem.read32(*reserved) & 0xFFFF;
  // The sum is kept in 32 bits: offset 0xFF00 plus distance 0x0200 gives 0x10100, which is tested
  // against the selector instead of wrapping to 0x0100.
  const uint32_t at = uint32_t(header.off) + distance;
  const std::optional<uint32_t> record = Reach(m, header.sel, at, bytes, sim::Access::Read);
  if (!record) return std::nullopt;
  return RecordView{m.mem, *record};
}

void CopyFields(const RecordView& from, const RecordView& to, std::span<const CopiedField> fields) {
  for (const CopiedField& f : fields)
    for (uint32_t i = 0; i < f.bytes; ++i) to.set_u8(f.offset + i, from.u8(f.offset + i));
}

}  // namespace kz::core
