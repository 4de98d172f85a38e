// The core target: an input is a header (the core, the screen, the FIFO's policies, the pool of
// surfaces) and then calls. Every call is made on two boards that differ only in the row kernels
// the processor paths use (fast and general); their results must agree after every call and
// their pictures whenever the input compares them, and at its end. After every call each board
// checks what must not change (board.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "sim/machine/fault.h"
#include "tests/fuzz/core/board.h"
#include "tests/fuzz/core/slots.h"
#include "tests/fuzz/finding.h"
#include "tests/fuzz/targets.h"

namespace kz::fuzz {

namespace {

constexpr int kMaxCalls = 48;

uint32_t Make(core::Board& b, const core::CallPlan& p, int n, const char* which) {
  try {
    return b.call(p);
  } catch (const Finding& e) {
    Fail("call %d (%s, %s kernels): %s", n, p.name.c_str(), which, e.what());
  } catch (const sim::Fault& e) {
    Fail("call %d (%s, %s kernels): the platform faulted: %s", n, p.name.c_str(), which, e.what());
  }
}

void SamePictures(core::Board& fast, core::Board& general, const char* when) {
  const auto a = fast.picture(), b = general.picture();
  KZ_FUZZ_CHECK(a.size() == b.size(), "%s: the boards placed %zu and %zu blocks", when, a.size(), b.size());
  // Compared a piece at a time: a picture is mostly the megabyte of video memory.
  uint8_t x[4096], y[4096];
  size_t offset = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    KZ_FUZZ_CHECK(a[i].second == b[i].second, "%s: block %zu is %u bytes on one board and %u on the other", when, i,
                  a[i].second, b[i].second);
    for (uint32_t at = 0; at < a[i].second; at += sizeof x) {
      const uint32_t n = std::min<uint32_t>(sizeof x, a[i].second - at);
      fast.mem().read_block(a[i].first + at, x, n);
      general.mem().read_block(b[i].first + at, y, n);
      if (std::memcmp(x, y, n) == 0) continue;
      uint32_t k = 0;
      while (x[k] == y[k]) ++k;
      Fail("%s: the fast and the general row kernels drew differently (byte 0x%zX of the picture: 0x%02X, 0x%02X)",
           when, offset + at + k, x[k], y[k]);
    }
    offset += a[i].second;
  }
}

}  // namespace

void CoreTarget(std::span<const uint8_t> input) {
  Reader f(input);
  const core::Header h = core::DecodeHeader(f);
  const core::CoreKind& kind = core::kCoreKinds[h.core];
  const core::Context c{uint32_t(h.pool.size()), kind.bits, kind.generation, kind.map};
  core::Board fast(h, true), general(h, false);
  // KZ_FUZZ_TRACE=1 prints every call and its result (to see what an input does).
  static const bool trace = std::getenv("KZ_FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%s, screen %ux%u, %zu surfaces\n", kind.name, h.width, h.height, h.pool.size());
  for (int n = 0; n < kMaxCalls && f.more(); ++n) {
    const core::Entry* entry = nullptr;
    const core::CallPlan p = core::DecodeCall(f, c, &entry);
    if (!(entry->generations & (1u << kind.generation))) continue;
    const uint32_t a = Make(fast, p, n, "fast");
    const uint32_t b = Make(general, p, n, "general");
    if (trace) std::fprintf(stderr, "  %2d %-18s 0x%X\n", n, p.name.c_str(), a);
    KZ_FUZZ_CHECK(a == b, "call %d (%s): the fast kernels answer 0x%X, the general ones 0x%X", n, p.name.c_str(), a, b);
    if (p.kind == core::CallKind::Compare) SamePictures(fast, general, ("call " + std::to_string(n)).c_str());
  }
  SamePictures(fast, general, "at the end");
}

}  // namespace kz::fuzz
