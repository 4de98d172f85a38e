/*
 * Turns the stretch engine's calls into writes on the cached command ring. begin comes first: it
 * sets the raster operation, binds the scaling object, and sets the surface and the clip. Pixels
 * then go by one of two paths: buffer_steps and buffer_batch point the object at a staging half,
 * while command_image and command_row carry the pixels in the ring itself. end closes the stretch
 * by setting the surface's offset and pitch again. Each method waits for room before it writes.
 */
#include "cores/gen2/stretch/ring_channel.h"

namespace kz::gen2 {

namespace {
// The 16-bit casts keep the sign bits of a negative left out of the top half: left 16 and top 2
// give 0x00020010.
uint32_t ClipPoint(const core::stretch::StretchRecord& r) {
  return uint32_t(uint16_t(r.clip_left)) | uint32_t(uint16_t(r.clip_top)) << 16;
}
uint32_t ClipSize(const core::stretch::StretchRecord& r) {
  return uint32_t(uint16_t(r.clip_right - r.clip_left)) |
         uint32_t(uint16_t(r.clip_bottom - r.clip_top)) << 16;
}
}  // namespace

RingStretchChannel::RingStretchChannel(CachedRing& ring, uint32_t hw_info, int bits)
    : ring_(ring), mem_(ring.machine().mem), hw_(hw_info),
      staging_(mem_.read32(hw_info + hwinfo::kStaging)), bits_(bits) {}

void RingStretchChannel::begin(const core::stretch::StretchRecord& rec) {
  wait(2);
  ring_.write(kRopSub, 0x300, rec.rop3);
  ring_.kick();
  // One wait for what goes before the bands, and a fixed 20 dwords taken for it.
  wait(2000);
  ring_.take(20);
  // The bind is skipped while subchannel 7 already holds the object. The record must change with
  // the bind, since buffer_batch rebinds from it.
  if (mem_.read32(ring_.place().subch7) != rec.object) {
    ring_.append(kStretchSub, ring::kBind, rec.object);
    mem_.write32(ring_.place().subch7, rec.object);
  }
  if (rec.dest_vram) {
    ring_.append(kSurfaceSub, 0x30C, rec.dest_offset);
    ring_.append(kSurfaceSub, 0x304, surface_pitch(rec.dest_pitch));
  }
  const uint32_t clip[2] = {ClipPoint(rec), ClipSize(rec)};
  ring_.append(kStretchSub, command_object(rec.object) ? 0x310 : 0x308, clip, 2);
  ring_.kick();
}

void RingStretchChannel::end(const core::stretch::StretchRecord& rec) {
  if (!rec.dest_vram) return;
  wait(4);
  ring_.write(kSurfaceSub, 0x30C, 0);
  ring_.write(kSurfaceSub, 0x304, surface_pitch(mem_.read32(hw_ + hwinfo::kPitch)));
  ring_.kick();
}

// The steps are kept as well as sent, because buffer_batch sends them again with each batch.
void RingStretchChannel::buffer_steps(uint32_t hstep, uint32_t vstep) {
  hstep_ = hstep;
  vstep_ = vstep;
  ring_.wait_idle(kBatchRecord);
  wait(4);
  const uint32_t steps[2] = {hstep, vstep};
  ring_.burst(kStretchSub, 0x318, steps, 2);
  ring_.kick();
}

void RingStretchChannel::buffer_batch(const core::stretch::StretchRecord& rec,
                                      const core::stretch::BatchWrite& b) {
  // The half the batch before this one used is read: the chip is done with the batch.
  ring_.wait_idle(kBatchRecord);
  // Marked before the notify request goes out; a later mark could overwrite a completion already
  // reported.
  ring_.mark_pending(kBatchRecord);
  // Covers the 19 dwords below, headers included: 2 + 3 + 3 + 3 + 4 + 2 + 2.
  wait(20);
  ring_.write(kStretchSub, ring::kBind, mem_.read32(ring_.place().subch7));
  const uint32_t clip[2] = {ClipPoint(rec), ClipSize(rec)};
  ring_.burst(kStretchSub, 0x308, clip, 2);
  const uint32_t steps[2] = {hstep_, vstep_};
  ring_.burst(kStretchSub, 0x318, steps, 2);
  const uint32_t dest[2] = {b.dest_point, b.dest_size};
  ring_.burst(kStretchSub, 0x310, dest, 2);
  const uint32_t source[3] = {b.source_size, b.row_bytes | kRowFlags, kHalfOffset[b.half & 1]};
  ring_.burst(kStretchSub, 0x400, source, 3);
  ring_.write(kStretchSub, ring::kRequestNotify, 0);
  ring_.write(kStretchSub, 0x40C, b.phases);
  ring_.kick();
}

void RingStretchChannel::command_image(uint32_t source_size, uint32_t hfactor, uint32_t vfactor,
                                       uint32_t point) {
  // No kick here: these writes are published by the kick of the next command_row.
  wait(10);
  const uint32_t image[3] = {source_size, hfactor, vfactor};
  ring_.burst(kStretchSub, 0x304, image, 3);
  ring_.write(kStretchSub, 0x318, point);
}

void RingStretchChannel::command_row(const uint32_t* d, size_t n, core::stretch::RowGrouping) {
  if (n == 0) return;
  const uint32_t most = ring::MaxCount(ring::kDataPorts);
  // Rounds up to count the headers: if most were 100, 250 dwords would need 3 pieces and a wait
  // for 253.
  const uint32_t pieces = uint32_t((n + most - 1) / most);
  wait(uint32_t(n) + pieces);
  ring_.burst(kStretchSub, ring::kDataPorts, d, uint32_t(n));
  ring_.kick();
}

}  // namespace kz::gen2
