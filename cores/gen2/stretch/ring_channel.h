// The stretch engine's writes through the second generation's command ring, in the cached form
// (CachedRing, which the caller makes when the engine starts and which publishes at each kick
// and stores the ring state back when it goes): the raster operation on subchannel 1, a bitmap in
// video memory on subchannel 2, the scaling object on subchannel 7. Every wait runs while the
// cached free count is not above its N.
//
// Rows of the command path go as one burst each, followed by a kick; a row of more dwords than a
// header can carry to the data port is cut into bursts to that port (ring::MaxCount), each with
// its own header, and the wait covers the headers of all of them.
#pragma once

#include <cstdint>

#include "cores/common/stretch/stretch_channel.h"
#include "cores/gen2/hw_info_block.h"
#include "cores/gen2/ring.h"

namespace kz::gen2 {

class RingStretchChannel final : public core::stretch::StretchChannel {
 public:
  static constexpr uint8_t kRopSub = 1, kSurfaceSub = 2, kStretchSub = 7;
  static constexpr uint32_t kHalfOffset[2] = {0, hwinfo::kHalf1};
  static constexpr uint32_t kHalfBytes = hwinfo::kHalf1, kHalfBytes8 = 0x7C00;
  static constexpr uint32_t kRowFlags = 0x01010000;  // with the row bytes: rows one after another
  static constexpr int kBatchRecord = 0;

  RingStretchChannel(CachedRing& ring, uint32_t hw_info, int bits);

  void begin(const core::stretch::StretchRecord& rec) override;
  void end(const core::stretch::StretchRecord& rec) override;
  void strip() override {}
  uint32_t half_address(int half) const override { return staging_ + kHalfOffset[half & 1]; }
  uint32_t half_bytes() const override { return bits_ == 8 ? kHalfBytes8 : kHalfBytes; }
  void buffer_steps(uint32_t hstep, uint32_t vstep) override;
  void buffer_batch(const core::stretch::StretchRecord& rec,
                    const core::stretch::BatchWrite& b) override;
  void command_image(uint32_t source_size, uint32_t hfactor, uint32_t vfactor,
                     uint32_t point) override;
  void command_row(const uint32_t* dwords, size_t n, core::stretch::RowGrouping g) override;

  static bool command_object(uint32_t object) {
    return object == 0x1B00 || object == 0x1C00 || object == 0x1C80;
  }

 private:
  void wait(uint32_t n) { ring_.wait_for_room(n, true); }
  uint32_t surface_pitch(uint32_t pitch) const { return pitch | pitch << 16; }

  CachedRing& ring_;
  sim::LinearMemory& mem_;
  uint32_t hw_ = 0, staging_ = 0;
  int bits_ = 16;
  uint32_t hstep_ = 0, vstep_ = 0;
};

}  // namespace kz::gen2
