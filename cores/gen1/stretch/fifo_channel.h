// The stretch engine's writes through the first generation's command FIFO: the raster operation
// on subchannel 1, a bitmap in video memory on subchannel 2, and the scaling object on
// subchannel 7, each group after its own wait for room. The free count is the operation's Fifo:
// the row converters start every row with a fresh read of the free register, and the count that
// is stored back when the call ends is exactly the room the chip still grants.
#pragma once

#include <cstdint>

#include "cores/common/stretch/stretch_channel.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/notifier_area.h"

namespace kz::gen1 {

class FifoStretchChannel final : public core::stretch::StretchChannel {
 public:
  static constexpr uint8_t kRopSub = 1, kSurfaceSub = 2, kStretchSub = 7;
  // BounceBuffer's halves: their distance, and the offsets the chip reads them at from the
  // notifier area.
  static constexpr uint32_t kHalfStride = 0x3DF0;
  static constexpr uint32_t kHalfOffset[2] = {notifier::kBounceBuffer,
                                              notifier::kBounceBuffer + kHalfStride};

  FifoStretchChannel(Fifo& f, uint32_t hw_info) : f_(f), hw_(hw_info) {}

  void begin(const core::stretch::StretchRecord& rec) override {
    sim::LinearMemory& mem = f_.machine().mem;
    const bool bind = mem.read32(hw_ + hwinfo::kSubch7Handle) != rec.object;
    f_.wait_for_group(8, bind ? 8 : 4, kRopSub);
    f_.write(kRopSub, 0x300, rec.rop3);
    if (bind) {
      f_.bind(kStretchSub, rec.object);
      mem.write32(hw_ + hwinfo::kSubch7Handle, rec.object);
    }
    if (rec.dest_vram) {
      f_.wait_for_room(8, kSurfaceSub);
      f_.write(kSurfaceSub, 0x308, rec.dest_pitch);
      f_.write(kSurfaceSub, 0x30C, rec.dest_offset);
    }
    const uint32_t point = uint32_t(uint16_t(rec.clip_left)) | uint32_t(uint16_t(rec.clip_top)) << 16;
    const uint32_t size = uint32_t(uint16_t(rec.clip_right - rec.clip_left)) |
                          uint32_t(uint16_t(rec.clip_bottom - rec.clip_top)) << 16;
    const uint16_t at = command_object(rec.object) ? 0x310 : 0x308;
    f_.wait_for_room(8, kStretchSub);
    f_.write(kStretchSub, at, point);
    f_.write(kStretchSub, uint16_t(at + 4), size);
  }

  void end(const core::stretch::StretchRecord& rec) override {
    if (!rec.dest_vram) return;
    f_.wait_for_room(8, kSurfaceSub);
    f_.write(kSurfaceSub, 0x308, f_.machine().mem.read32(hw_ + hwinfo::kPitch));
    f_.write(kSurfaceSub, 0x30C, 0);
  }

  void strip() override { fresh_ = true; }

  uint32_t half_address(int half) const override {
    return f_.notifier() + kHalfOffset[half & 1];
  }
  uint32_t half_bytes() const override { return kHalfStride; }

  void buffer_steps(uint32_t hstep, uint32_t vstep) override {
    f_.wait_notifier();
    room(8);
    f_.write(kStretchSub, 0x318, hstep);
    f_.write(kStretchSub, 0x31C, vstep);
  }

  void buffer_batch(const core::stretch::StretchRecord&,
                    const core::stretch::BatchWrite& b) override {
    f_.wait_notifier();
    f_.notifier_busy();
    room(0x1C);
    f_.write(kStretchSub, 0x310, b.dest_point);
    f_.write(kStretchSub, 0x314, b.dest_size);
    f_.write(kStretchSub, 0x400, b.source_size);
    f_.write(kStretchSub, 0x404, b.row_bytes);
    f_.write(kStretchSub, 0x408, kHalfOffset[b.half & 1]);
    f_.request_notify(kStretchSub);
    f_.write(kStretchSub, 0x40C, b.phases);
  }

  void command_image(uint32_t source_size, uint32_t hfactor, uint32_t vfactor,
                     uint32_t point) override {
    room(0x10);
    f_.write(kStretchSub, 0x304, source_size);
    f_.write(kStretchSub, 0x308, hfactor);
    f_.write(kStretchSub, 0x30C, vfactor);
    f_.write(kStretchSub, 0x318, point);
  }

  // A row: groups of g dwords to 0x400, 0x404, ... (or all to 0x400), each after a wait for its
  // room; the dwords left over after one wait for all of them, each to 0x400. Every row starts
  // with a fresh read of the free register.
  void command_row(const uint32_t* d, size_t n, core::stretch::RowGrouping g) override {
    fresh_ = true;
    size_t i = 0;
    for (; i + g.group <= n; i += g.group) {
      room(4 * g.group);
      for (uint32_t k = 0; k < g.group; ++k)
        f_.write(kStretchSub, uint16_t(0x400 + (g.cycle ? 4 * k : 0)), d[i + k]);
    }
    if (i < n) {
      room(uint32_t(4 * (n - i)));
      for (; i < n; ++i) f_.write(kStretchSub, 0x400, d[i]);
    }
  }

  static bool command_object(uint32_t object) { return object == 0x1B00 || object == 0x1C00; }

 private:
  void room(uint32_t bytes) {
    if (fresh_) {
      f_.wait_for_room_fresh(bytes, kStretchSub);
      fresh_ = false;
    } else {
      f_.wait_for_room(bytes, kStretchSub);
    }
  }

  Fifo& f_;
  uint32_t hw_;
  bool fresh_ = false;
};

}  // namespace kz::gen1
