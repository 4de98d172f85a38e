/*
 * Copies part of a palette image from memory into the chip's table when the upload length is
 * written, using the context, image range and offset the engine holds by then, and gives entries
 * back as 32-bit values.
 */
#include "sim/chip/gen1_colour_table.h"

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {
constexpr uint16_t kImageOffset = 0x308;
constexpr uint16_t kImageLength = 0x30C;
constexpr uint16_t kUploadOffset = 0x310;
constexpr uint16_t kUploadLength = 0x314;
}  // namespace

void ColourTableModel::method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) {
  if (method != kUploadLength) return;
  const uint32_t offset = engine.value(handle, kUploadOffset);
  const uint32_t image_offset = engine.value(handle, kImageOffset);
  const uint32_t image_length = engine.value(handle, kImageLength);
  const std::optional<MemoryContext> ctx = engine.context(engine.value(handle, context_method_));
  // The sums are 64-bit so that a huge offset cannot wrap round and pass. With a 0x400-byte image,
  // 0x10 bytes at 0x3F0 fit and 0x11 do not; the kBytes limit also keeps the copy within table_.
  const bool inside = ctx && image_length <= kBytes && uint64_t(offset) + value <= image_length &&
                      uint64_t(image_offset) + image_length <= ctx->size;
  if (!inside)
    fault("chip: colour-table upload of 0x%X bytes at 0x%X lies outside its image (0x%X bytes at "
          "0x%X of context 0x%X)",
          value, offset, image_length, image_offset, engine.value(handle, context_method_));
  engine.memory().read_block(ctx->base + image_offset + offset, table_.data() + offset, value);
  ++uploads_;
}

uint32_t ColourTableModel::entry(unsigned i) const {
  // The index wraps at 256, so entry 256 is entry 0.
  const uint8_t* e = table_.data() + 4 * (i & 0xFF);
  return uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
}

}  // namespace kz::sim
