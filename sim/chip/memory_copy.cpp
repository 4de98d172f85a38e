/*
 * Carries out a line copy when 0x328 is written, with the parameters the engine holds from the
 * object's earlier methods. Place turns each side into a linear address and faults on lines that
 * leave their context, before a byte has moved. Each copy is then recorded, and pending() asks the
 * memory about the latest one.
 */
#include "sim/chip/memory_copy.h"

#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

// The linear address of the lines of a copy in a context, checked against the context.
uint32_t Place(const Gen1Engine& e, uint32_t handle, uint16_t context_method, uint32_t offset,
               uint32_t pitch, uint32_t bytes, uint32_t lines, const char* what) {
  const uint32_t ctx_handle = e.value(handle, context_method);
  const std::optional<MemoryContext> ctx = e.context(ctx_handle);
  if (!ctx) fault("chip: memory copy 0x%X: its %s context 0x%X does not exist", handle, what, ctx_handle);
  // 64 bits keep the product from wrapping. The last line counts its bytes, not a whole pitch: 3
  // lines of 0x40 bytes at pitch 0x80 from offset 0x100 end at 0x240. Without lines the end is 0,
  // so the offset does not matter.
  const uint64_t end = lines ? uint64_t(offset) + uint64_t(lines - 1) * pitch + bytes : 0;
  if (end > ctx->size)
    fault("chip: memory copy 0x%X: %u lines of %u bytes from %s offset 0x%X (pitch %u) run past "
          "the context's 0x%X bytes",
          handle, lines, bytes, what, offset, pitch, ctx->size);
  return ctx->base + offset;
}

}  // namespace

void MemoryCopyModel::method(Gen1Engine& e, uint32_t handle, uint16_t method, uint32_t) {
  if (method != 0x328) return;
  const uint32_t format = e.value(handle, 0x324);
  if (format != 0x101) fault("chip: memory copy 0x%X: format 0x%X is not served", handle, format);
  Copy c;
  c.source_pitch = e.value(handle, 0x314);
  c.destination_pitch = e.value(handle, 0x318);
  c.line_bytes = e.value(handle, 0x31C);
  c.lines = e.value(handle, 0x320);
  c.source = Place(e, handle, source_context_, e.value(handle, 0x30C), c.source_pitch, c.line_bytes, c.lines,
                   "source");
  c.destination = Place(e, handle, destination_context_, e.value(handle, 0x310), c.destination_pitch,
                        c.line_bytes, c.lines, "destination");
  // Line by line, each read whole before it is written (the copy's lines never overlap in use).
  ChipMemory& mem = e.memory();
  std::vector<uint8_t> line(c.line_bytes);
  for (uint32_t i = 0; i < c.lines; ++i) {
    mem.read_block(c.source + i * c.source_pitch, line.data(), line.size());
    mem.write_block(c.destination + i * c.destination_pitch, line.data(), line.size());
  }
  started_.push_back(c);
}

bool MemoryCopyModel::pending(Gen1Engine& e) const {
  if (started_.empty()) return false;
  const Copy& c = started_.back();
  // Only the line bytes are asked about, as the gap up to the pitch is not written by the copy.
  for (uint32_t i = 0; i < c.lines; ++i)
    if (e.memory().pending(c.destination + i * c.destination_pitch, c.line_bytes)) return true;
  return false;
}

}  // namespace kz::sim
