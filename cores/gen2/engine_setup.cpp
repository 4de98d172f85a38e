#include "cores/gen2/engine_setup.h"

#include <optional>
#include <span>

#include "cores/common/host_access.h"
#include "cores/common/host_init_block.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/depth8/static_colours.h"
#include "cores/gen2/engine_streams.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/pixel_constants.h"

namespace kz::gen2 {

using core::RecordView;
using sim::FarPtr16;

namespace {

// The fields of HostInitBlock that HwInfoBlock copies to the same offsets.
constexpr core::CopiedField kCopied[] = {
    {hwinfo::kPixelsPerLine, 2}, {hwinfo::kVramLines, 2},     {hwinfo::kVramBase, 4},
    {hwinfo::kBitsPerPixel, 1},  {hwinfo::kFlags, 2},         {hwinfo::kChannelRegs, 4},
    {hwinfo::kStaging, 4},       {hwinfo::kHost1C, 4},        {hwinfo::kNotifiers, 4},
    {hwinfo::kVramTag, 4},       {hwinfo::kScreenPDevice, 4}, {hwinfo::kPitch, 4},
    {hwinfo::kHost30, 4},        {hwinfo::kVisibleWidth, 2},  {hwinfo::kVisibleHeight, 2},
    {hwinfo::kCommandBuffer, 4}, {hwinfo::kWritePosVar, 4},   {hwinfo::kHost48, 4},
    {hwinfo::kHost4C, 4},        {hwinfo::kIndexBuffer, 4},   {hwinfo::kFreeCountVar, 4},
    {hwinfo::kSubch7Var, 4},     {hwinfo::kHost5C, 4},        {hwinfo::kHost60, 4},
    {hwinfo::kOffscreenPolicy, 4}, {hwinfo::kPutPortFlag, 4},
};
constexpr uint32_t kHostRecordBytes = hwinfo::kSize;  // what the set-up reads of it
constexpr uint32_t kColorTableBytes = 0x400;
constexpr uint32_t kSetupRoom = 500, kResetRoom = 130;
constexpr uint32_t kColourTableObject = 0x1F10;
constexpr uint16_t kUpload = 0x310;  // byte offset, then byte length

// Host memory the record names: RAM, not video memory and not the core's own image.
bool HostRam(sim::Machine& m, const core::CoreGlue& glue, const RecordView& host, uint32_t a, uint32_t n) {
  const sim::Region* r = m.mem.find(a, n);
  return r && r->ram && r != m.mem.find(host.u32(hwinfo::kVramBase)) && r != m.mem.find(glue.base());
}

// The record must be of the build's depth and name the board's registers (a device, not memory)
// and the ring, its variables, the notifier records and the staging buffer in host memory.
bool BoardPresent(sim::Machine& m, const core::CoreGlue& glue, const RecordView& host, int bits) {
  if (host.u8(hwinfo::kBitsPerPixel) != bits) return false;
  const sim::Region* regs = m.mem.find(host.u32(hwinfo::kChannelRegs), ring::kRegsBytes);
  if (!regs || !regs->device) return false;
  auto ram = [&](uint32_t field, uint32_t bytes) { return HostRam(m, glue, host, host.u32(field), bytes); };
  return ram(hwinfo::kCommandBuffer, ring::kBufferBytes) && ram(hwinfo::kWritePosVar, 4) &&
         ram(hwinfo::kFreeCountVar, 4) && ram(hwinfo::kSubch7Var, 4) &&
         ram(hwinfo::kNotifiers, ring::kRecords * ring::kRecordBytes) &&
         ram(hwinfo::kStaging, hwinfo::kStagingBytes);
}

void CopyHostInitBlock(const RecordView& host, const RecordView& hw) {
  core::CopyFields(host, hw, kCopied);
  hw.set_u32(hwinfo::kCopyOf1C, host.u32(hwinfo::kHost1C));
}

}  // namespace

template <int Bits>
uint32_t EngineSetup(Core<Bits>& core, sim::Regs& r) {
  core::CoreGlue& glue = core.glue();
  sim::Machine& m = glue.machine();
  const uint16_t flags = r.frame_selector;

  // A host record out of the host's segment, of another depth, or without the board's registers
  // and host memory sets nothing up: the engine stays down and the drawing slots answer -1.
  const std::optional<RecordView> found =
      core::FindHostInitBlock(m, FarPtr16::from_dword(r.frame_pointer), kHostRecordBytes);
  if (!found || !BoardPresent(m, glue, *found, Bits)) return 1;
  const RecordView host = *found;
  const RecordView hw = core.hw_info();
  const RecordView shared = glue.shared();
  CopyHostInitBlock(host, hw);
  core.engine_.bits = hw.u8(hwinfo::kBitsPerPixel);

  // HwColorTable and, at 8 bits, the two translate tables, in the staging buffer.
  const uint32_t staging = hw.u32(hwinfo::kStaging);
  const uint32_t colours = staging + (Bits == 8 ? hwinfo::kColorTable8 : hwinfo::kColorTable);
  shared.set_u32(core::hsb::kColorTable, colours);
  if constexpr (Bits == 8) {
    shared.set_u32(core::hsb::kTranslateTable, staging + hwinfo::kTranslateTable8);
    shared.set_u32(core::hsb::kSecondTable, staging + hwinfo::kSecondTable8);
  }
  shared.set_u8(core::hsb::kTranslateActive, 0);

  const uint32_t records = hw.u32(hwinfo::kNotifiers);
  for (uint32_t k = 0; k < ring::kRecords; ++k) m.mem.write16(records + ring::kRecordBytes * k + ring::kStatus, 0);

  // The object graph, ending with the notification that the chip has done it all.
  Ring ring = core.ring();
  ring.wait_for_room(kSetupRoom);
  stream::Play(ring, stream::SetupStream(), Bits, flags, stream::ValuesFrom(hw, Bits));
  shared.set_u8(core::hsb::kTranslateActive, 0);

  const std::span<uint8_t, kColorTableBytes> table =
      m.mem.span(colours, kColorTableBytes).template first<kColorTableBytes>();
  if constexpr (Bits == 8) {
    depth8::WriteStaticColours(table);
    if (flags & hwinfo::kFlagUpload) {
      m.mem.write16(records + ring::kStatus, 0);
      ring.append(7, ring::kBind, kColourTableObject);
      ring.put();
      m.mem.write32(ring.place().subch7, kColourTableObject);
      const uint32_t whole[] = {0, kColorTableBytes};
      ring.append(7, kUpload, whole, 2);
      ring.put();
    } else {
      // The stream bound other objects on subchannel 7: the handle the host knew is stale.
      m.mem.write32(ring.place().subch7, 0);
    }
    core.colour_.BuildInverseColorTable(table);
  } else {
    const uint32_t entries = host.u32(hwinfo::kColorEntries);
    if (entries && m.mem.is_ram(entries, kColorTableBytes)) m.mem.move(colours, entries, kColorTableBytes);
    m.mem.write32(ring.place().subch7, 0);
  }

  core.engine_.pixel_mask = PixelMask(Bits);
  core.engine_.opaque_mark = OpaqueMark(Bits);
  core.engine_.ready = true;
  return 1;  // the ring state goes back to the host as the writer ends
}

template <int Bits>
uint32_t EngineReset(Core<Bits>& core, sim::Regs&) {
  core::CoreGlue& glue = core.glue();
  sim::Machine& m = glue.machine();
  const RecordView hw = core.hw_info();

  // Without a set-up before it there is no graph to take down and no ring to write to.
  std::optional<Ring> ring;
  if (core.engine_.ready) {
    ring.emplace(m, glue.hw_info_block());
    ring->wait_for_room(kResetRoom);
  }
  // The core forgets the staging buffer and the notifier records until the next set-up.
  for (uint32_t off : {hwinfo::kCopyOf1C, hwinfo::kStaging, hwinfo::kHost1C, hwinfo::kNotifiers})
    hw.set_u32(off, 0);
  if (ring) {
    stream::Play(*ring, stream::ResetStream(), Bits, 0, {});
    // The stream bound other objects on subchannel 7: the handle the host knew is stale.
    m.mem.write32(ring->place().subch7, 0);
  }
  ring.reset();  // the ring state back to the host

  // The temporary 1-bit bitmap's bits are the host scratch buffer again.
  const FarPtr16 header = FarPtr16::from_dword(glue.scratch().area);
  const uint32_t bits_at = uint32_t(header.off) + core::gdi_bitmap::kBits;
  if (!header.is_null()) {
    if (const std::optional<uint32_t> at = core::Reach(m, header.sel, bits_at, 4, sim::Access::Write))
      m.mem.write32(*at, glue.scratch().buffer);
  }

  core.engine_.ready = false;
  return 1;
}

template uint32_t EngineSetup(Core<8>&, sim::Regs&);
template uint32_t EngineSetup(Core<16>&, sim::Regs&);
template uint32_t EngineSetup(Core<32>&, sim::Regs&);
template uint32_t EngineReset(Core<8>&, sim::Regs&);
template uint32_t EngineReset(Core<16>&, sim::Regs&);
template uint32_t EngineReset(Core<32>&, sim::Regs&);

}  // namespace kz::gen2
