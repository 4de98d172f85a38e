#include "cores/gen1/engine_setup.h"

#include <optional>
#include <span>

#include "cores/common/host_access.h"
#include "cores/common/host_init_block.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/depth8/static_colours.h"
#include "cores/gen1/engine_build.h"
#include "cores/gen1/engine_streams.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/notifier_area.h"

namespace kz::gen1 {

using core::RecordView;
using sim::FarPtr16;

namespace {

// The fields of HostInitBlock that HwInfoBlock copies to the same offsets.
constexpr core::CopiedField kCopied[] = {
    {hwinfo::kPixelsPerLine, 2}, {hwinfo::kVramLines, 2},     {hwinfo::kVramBase, 4},
    {hwinfo::kBitsPerPixel, 1},  {hwinfo::kFlags, 2},         {hwinfo::kFifo, 4},
    {hwinfo::kHost1C, 4},        {hwinfo::kNotifierArea, 4},  {hwinfo::kVramTag, 4},
    {hwinfo::kScreenHeader, 4},  {hwinfo::kPitch, 4},         {hwinfo::kHost34, 4},
    {hwinfo::kVisibleWidth, 2},  {hwinfo::kVisibleHeight, 2}, {hwinfo::kHostValues, 6 * 4},
    {hwinfo::kOffscreenPolicy, 4},
};
constexpr uint32_t kHostRecordBytes = hwinfo::kOffscreenPolicy + 4;  // what the set-up reads of it
constexpr uint32_t kChannelBytes = 8 * kWindow;

// The record must name the board's channel (a device window, not memory) and a notifier area
// in host memory: RAM outside video memory and outside the core's own image.
bool BoardPresent(sim::Machine& m, const core::CoreGlue& glue, const RecordView& host) {
  const sim::Region* channel = m.mem.find(host.u32(hwinfo::kFifo), kChannelBytes);
  if (!channel || !channel->device) return false;
  const uint32_t area = host.u32(hwinfo::kNotifierArea);
  const sim::Region* notifier = m.mem.find(area, notifier::kSize);
  if (!notifier || !notifier->ram) return false;
  return notifier != m.mem.find(host.u32(hwinfo::kVramBase)) && notifier != m.mem.find(glue.base());
}

void CopyHostInitBlock(const RecordView& host, const RecordView& hw) {
  core::CopyFields(host, hw, kCopied);
  hw.set_u32(hwinfo::kCopyOf1C, host.u32(hwinfo::kHost1C));
}

}  // namespace

template <int Bits>
uint32_t EngineSetup(Core<Bits>& core, sim::Regs& r) {
  using Build = EngineBuild<Bits>;
  core::CoreGlue& glue = core.glue();
  sim::Machine& m = glue.machine();
  const uint16_t flags = r.frame_selector;

  // A host record out of the host's segment, or one without a channel or a notifier area, sets
  // nothing up: the engine stays down and the drawing slots keep answering -1.
  const std::optional<RecordView> found = core::FindHostInitBlock(m, FarPtr16::from_dword(r.frame_pointer), kHostRecordBytes);
  if (!found || !BoardPresent(m, glue, *found)) return 1;
  const RecordView host = *found;
  const RecordView hw = core.hw_info();
  const RecordView shared = glue.shared();
  CopyHostInitBlock(host, hw);

  // The notifier area.
  const uint32_t area = hw.u32(hwinfo::kNotifierArea);
  const uint32_t colours = area + Build::kColorTable;
  hw.set_u32(hwinfo::kBounceBuffer, area + notifier::kBounceBuffer);
  shared.set_u32(core::hsb::kColorTable, colours);
  core.engine_.glyph_slots = area + notifier::kGlyphSlots;
  if constexpr (Build::kOwnIndexTables) {
    shared.set_u32(core::hsb::kTranslateTable, area + notifier::kTranslateTable8);
    shared.set_u32(core::hsb::kSecondTable, area + notifier::kSecondTable8);
    m.mem.write8(area + notifier::kStatus, 0);
  }

  // The object graph, up to the colour-table upload that a flag may ask for.
  Fifo fifo = core.fifo();
  const stream::Stream graph = stream::SetupStream(Bits);
  const size_t upload = stream::FirstGated(graph, stream::Gate::Upload);
  const stream::Values values = stream::ValuesFrom(hw);
  stream::Play(fifo, graph.first(upload), flags, values, true);

  // The colours, then the upload, so that the chip reads the colours just stored.
  const std::span<uint8_t, notifier::kColorTableBytes> table =
      m.mem.span(colours, notifier::kColorTableBytes).first<notifier::kColorTableBytes>();
  if constexpr (Build::kStaticColours) {
    shared.set_u8(core::hsb::kTranslateActive, 0);
    depth8::WriteStaticColours(table);
  } else {
    const uint32_t entries = host.u32(hwinfo::kColorEntries);
    if (entries && m.mem.is_ram(entries, notifier::kColorTableBytes))
      m.mem.move(colours, entries, notifier::kColorTableBytes);
  }
  stream::Play(fifo, graph.subspan(upload), flags, values, false);
  if constexpr (Build::kStaticColours) core.colour_.BuildInverseColorTable(table);

  fifo.store();
  hw.set_u32(hwinfo::kSubch7Handle, 0);
  core.engine_.pixel_mask = Build::kPixelMask;
  if constexpr (!Build::kOwnIndexTables) shared.set_u8(core::hsb::kTranslateActive, 0);
  core.engine_.ready = true;
  return 1;
}

template <int Bits>
uint32_t EngineReset(Core<Bits>& core, sim::Regs&) {
  core::CoreGlue& glue = core.glue();
  sim::Machine& m = glue.machine();
  const RecordView hw = core.hw_info();

  // Without a set-up before it there is no graph to take down and no channel to write to.
  if (core.engine_.ready) {
    Fifo fifo = core.fifo();  // stores the free count back when it ends
    stream::Play(fifo, stream::ResetStream(Bits), 0, {}, false);
  }
  for (uint32_t off : {hwinfo::kCopyOf1C, hwinfo::kBounceBuffer, hwinfo::kHost1C,
                       hwinfo::kNotifierArea, hwinfo::kSubch7Handle})
    hw.set_u32(off, 0);

  // The temporary 1-bit bitmap is the HostScratchArea header again, its bits the scratch buffer.
  const FarPtr16 header = FarPtr16::from_dword(glue.scratch().area);
  hw.set_u32(hwinfo::kTempMono, header.off);
  hw.set_u16(hwinfo::kTempMono + 4, header.sel);
  const uint32_t bits_at = uint32_t(header.off) + core::gdi_bitmap::kBits;
  if (!header.is_null()) {
    if (const std::optional<uint32_t> at = core::Reach(m, header.sel, bits_at, 4, sim::Access::Write))
      m.mem.write32(*at, glue.scratch().buffer);
  }

  core.engine_.ready = false;
  core.engine_.glyph_slots = 0;
  return 1;
}

template uint32_t EngineSetup(Core<8>&, sim::Regs&);
template uint32_t EngineSetup(Core<16>&, sim::Regs&);
template uint32_t EngineSetup(Core<32>&, sim::Regs&);
template uint32_t EngineReset(Core<8>&, sim::Regs&);
template uint32_t EngineReset(Core<16>&, sim::Regs&);
template uint32_t EngineReset(Core<32>&, sim::Regs&);

}  // namespace kz::gen1
