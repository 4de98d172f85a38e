// Where the host's HostInitBlock lies: in the screen header's segment, at the header's offset plus
// the low word of its deDriverReserved. Both generations' set-ups find it so.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cores/common/record_view.h"
#include "sim/machine/machine.h"

namespace kz::core {

// The first `bytes` bytes of the record, when the host's selector covers the header's field and
// the record and lets them be read; nothing otherwise.
std::optional<RecordView> FindHostInitBlock(sim::Machine& m, sim::FarPtr16 header, uint32_t bytes);

// A field that HwInfoBlock copies from HostInitBlock at the same offset.
struct CopiedField {
  uint32_t offset;
  uint32_t bytes;
};
void CopyFields(const RecordView& from, const RecordView& to, std::span<const CopiedField> fields);

}  // namespace kz::core
