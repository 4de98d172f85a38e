// What the stretch engine, its band worker and the row converters write the chip through: the
// groups of method writes of one stretch, each with its own wait for room, named by what they do.
// The first generation writes them into the command FIFO (cores/gen1/stretch/fifo_channel.h);
// another transport implements the same groups over its own waits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cores/common/stretch/stretch_record.h"

namespace kz::core::stretch {

// How a LineToCommand member sends its dwords: in groups of `group` dwords, each after a wait for
// their room, to 0x400, 0x404, ... in turn (`cycle`) or all to 0x400; the dwords left over (fewer
// than a group) after one wait for all of them, each to 0x400.
struct RowGrouping {
  uint32_t group = 4;
  bool cycle = true;
};

// One batch of the buffer path, as the chip is to draw it.
struct BatchWrite {
  uint32_t dest_point = 0;   // x | y << 16
  uint32_t dest_size = 0;    // width | rows << 16
  uint32_t source_size = 0;  // row width | rows in the half << 16
  uint32_t row_bytes = 0;
  int half = 0;
  uint32_t phases = 0;       // horizontal | vertical << 16, in 1/16 of a source pixel
};

class StretchChannel {
 public:
  virtual ~StretchChannel() = default;

  // Before the bands: the ROP3 code, the scaling object (bound when it is not already), the
  // destination surface of a bitmap in video memory, the clip.
  virtual void begin(const StretchRecord& rec) = 0;
  // After the bands: the screen's surface again for a bitmap in video memory.
  virtual void end(const StretchRecord& rec) = 0;
  // The start of a strip: the cached room is given up, so that the first wait reads the chip's.
  virtual void strip() = 0;

  // The buffer path: the two halves of BounceBuffer (linear addresses) and their size.
  virtual uint32_t half_address(int half) const = 0;
  virtual uint32_t half_bytes() const = 0;
  // The steps of the band, after the chip is done with the batches before (the notifier).
  virtual void buffer_steps(uint32_t hstep, uint32_t vstep) = 0;
  // A batch whose rows are in its half: waits for the batch before, asks for the notifier and
  // kicks this one.
  virtual void buffer_batch(const StretchRecord& rec, const BatchWrite& b) = 0;

  // The command path: the image's source size, factors and destination point (12.4).
  virtual void command_image(uint32_t source_size, uint32_t hfactor, uint32_t vfactor,
                             uint32_t point) = 0;
  // One converted row of n dwords.
  virtual void command_row(const uint32_t* dwords, size_t n, RowGrouping g) = 0;
};

}  // namespace kz::core::stretch
