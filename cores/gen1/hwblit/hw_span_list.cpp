/*
 * Decodes a span list from the scratch buffer into clip bounds and one entry per line, checking
 * each read against the buffer's end.
 */
#include "cores/gen1/hwblit/hw_span_list.h"

#include "cores/common/records/span_list.h"

namespace kz::gen1 {

std::optional<HwSpanList> ReadHwSpanList(BlitEnv& env, uint32_t address) {
  namespace sl = core::span_list;
  const uint32_t buf = env.glue.scratch().buffer_linear;
  const uint64_t end = uint64_t(buf) + 0x10000;
  sim::LinearMemory& mem = env.mem();
  // Held in 64 bits so that adding a length near 4 GB cannot wrap past the end check.
  uint64_t at = address;
  if (at < buf || at + sl::kFirstRun > end || !mem.is_ram(buf, 0x10000)) return std::nullopt;
  auto word = [&](uint64_t a) { return int32_t(int16_t(mem.read16(uint32_t(a)))); };
  HwSpanList l;
  l.left = word(at + sl::kClipLeft);
  l.top = word(at + sl::kClipTop);
  l.right = word(at + sl::kClipRight);
  l.bottom = word(at + sl::kClipBottom);
  at += sl::kFirstRun;
  for (;;) {
    if (at + 2 > end) return std::nullopt;
    if (mem.read16(uint32_t(at)) == sl::kEnd) return l;
    if (at + 4 > end) return std::nullopt;
    const int32_t y = word(at), n = word(at + 2);
    at += 4;
    for (int32_t i = 0; i < n; ++i, at += 4) {
      if (at + 4 > end) return std::nullopt;
      l.spans.push_back({word(at), word(at + 2), y + i});
    }
  }
}

}  // namespace kz::gen1
