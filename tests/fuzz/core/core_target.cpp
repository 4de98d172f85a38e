// The core target: an input is a header (the core, the screen, the channel's policies, the pool
// of surfaces) and then calls. A first-generation core makes every call on two boards that differ
// only in the row kernels the processor paths use (fast and general); their results must agree
// after every call and their pictures whenever the input compares them, and at its end. A
// second-generation core runs on the ring's board beside a twin: the first generation's core of
// the same build on its own board, which makes the calls both generations serve alike, as long
// as every call before it was one of those (or changed nothing); then their results and pictures
// must agree in the same way. After every call each board checks what must not change
// (board.cpp).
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
constexpr uint32_t kDeclined = 0xFFFFFFFF;

uint32_t Make(core::Board& b, const core::CallPlan& p, int n, const char* which) {
  try {
    return b.call(p);
  } catch (const Finding& e) {
    Fail("call %d (%s, %s): %s", n, p.name.c_str(), which, e.what());
  } catch (const sim::Fault& e) {
    Fail("call %d (%s, %s): the platform faulted: %s", n, p.name.c_str(), which, e.what());
  }
}

// The bits of video memory's pixels that the two generations' pixel masks treat differently,
// and so are not compared: the top byte of a 32-bit pixel, bit 15 of a 16-bit one (5-5-5 in the
// first generation, 5-6-5 in the second).
struct FreeBits {
  uint32_t every = 0;  // in every `every`-th byte, from the pixel's lowest one
  uint8_t bits = 0;    // these bits of that byte's last byte
  bool at(uint32_t k) const { return every && k % every == every - 1; }
};
FreeBits FreeBitsOf(bool ring, int bits) {
  if (!ring) return {};
  if (bits == 32) return {4, 0xFF};
  if (bits == 16) return {2, 0x80};
  return {};
}

void SamePictures(core::Board& fast, core::Board& general, const char* when, const char* who,
                  FreeBits free = {}) {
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
      const bool masked = free.every && i == 0;  // block 0 is video memory, from its start
      uint32_t k = 0;
      while (k < n && (x[k] == y[k] || (masked && free.at(k) && ((x[k] ^ y[k]) & ~free.bits) == 0))) ++k;
      if (k == n) continue;
      Fail("%s: %s drew differently (byte 0x%zX of the picture: 0x%02X, 0x%02X)", when, who, offset + at + k, x[k],
           y[k]);
    }
    offset += a[i].second;
  }
}

// How the first generation's core of the build stands to a call the second generation's made
// (and answered `ra`): it makes it alike (both boards must answer and draw alike), the call
// changed nothing on the ring's board (the twin only places its records), or the boards part.
enum class Twin { Alike, Unchanged, Apart };
Twin TwinOf(const core::CallPlan& p, uint32_t ra, const core::CoreKind& kind, const kz::core::SlotMap& one) {
  const kz::core::SlotMap& two = *kind.map;
  switch (p.kind) {
    case core::CallKind::Compare:
    case core::CallKind::Idle:
    case core::CallKind::Refuse:
    case core::CallKind::Reset:
    case core::CallKind::Export4: return Twin::Alike;
    // A record the ring's core refuses (board a checks that it changed nothing) may be one the
    // first generation's takes.
    case core::CallKind::Setup: return p.init_edits.empty() ? Twin::Alike : Twin::Unchanged;
    default: break;
  }
  if (p.slot < 0 || size_t(p.slot) >= two.size()) return Twin::Apart;
  // The offscreen heap: the second generation's rows and blocks are 32-byte aligned, so its
  // bitmaps land elsewhere in video memory; and its answers are no declines.
  if (p.slot >= 16 && p.slot <= 20) return Twin::Apart;
  // Stretching: the generations' ratio rules (whole numbers against 12.20 fixed point) send some
  // extents down different paths, whose sampling differs; the stretch tests compare them where
  // the paths agree.
  if (p.slot == 40 || p.slot == 42) return Twin::Apart;
  const kz::core::SlotRow &a = two[size_t(p.slot)], &b = one[size_t(p.slot)];
  const bool same = a.kind == b.kind && a.routine == b.routine;
  if (a.kind == kz::core::RowKind::Empty) return Twin::Unchanged;
  if (a.routine != kz::core::RowRoutine::Own) return same ? Twin::Alike : Twin::Unchanged;  // a stub
  if (ra == kDeclined) return Twin::Unchanged;  // the host draws it
  // The generations' colour rules for DIBs differ: at 16 bits their pixels (5-5-5 and 5-6-5);
  // at every depth 4-bit DIBs (the first generation truncates the colours to 5-5-5 for its image
  // object) and 16-bit DIBs (the second generation's image objects widen them by the chip's rule).
  if (p.dib_bits && (kind.bits == 16 || p.dib_bits == 4 || p.dib_bits == 16)) return Twin::Apart;
  return same && std::strcmp(a.name, b.name) == 0 ? Twin::Alike : Twin::Apart;
}

}  // namespace

void CoreTarget(std::span<const uint8_t> input) {
  Reader f(input);
  const core::Header h = core::DecodeHeader(f);
  const core::CoreKind& kind = core::kCoreKinds[h.core];
  const core::Context c{uint32_t(h.pool.size()), kind.bits, kind.generation, kind.map};
  const bool ring = kind.generation == 2;
  core::Header twin_header = h;
  if (ring) twin_header.core = uint32_t(core::TwinKind(h.core));
  const core::CoreKind& twin = core::kCoreKinds[twin_header.core];
  core::Board a(h, true), b(twin_header, ring);
  const char* who = ring ? "the two generations" : "the fast and the general row kernels";
  const char* name_a = ring ? "second generation" : "fast kernels";
  const char* name_b = ring ? "first generation" : "general kernels";
  bool together = true;  // every call that may have changed board a was made on board b too
  const FreeBits masked = FreeBitsOf(ring, kind.bits);
  // KZ_FUZZ_TRACE=1 prints every call and its result (to see what an input does).
  static const bool trace = std::getenv("KZ_FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%s, screen %ux%u, %zu surfaces\n", kind.name, h.width, h.height, h.pool.size());
  for (int n = 0; n < kMaxCalls && f.more(); ++n) {
    const core::Entry* entry = nullptr;
    const core::CallPlan p = core::DecodeCall(f, c, &entry);
    if (!(entry->generations & (1u << kind.generation))) continue;
    const uint32_t ra = Make(a, p, n, name_a);
    if (trace) std::fprintf(stderr, "  %2d %-18s 0x%X\n", n, p.name.c_str(), ra);
    const Twin t = ring ? (together ? TwinOf(p, ra, kind, *twin.map) : Twin::Apart) : Twin::Alike;
    if (t == Twin::Unchanged) b.call(p, false);
    if (t != Twin::Alike) {
      if (trace && together && t == Twin::Apart) std::fprintf(stderr, "     (the first generation's twin stops)\n");
      together = together && t == Twin::Unchanged;
      continue;
    }
    const uint32_t rb = Make(b, p, n, name_b);
    if (trace && ring) std::fprintf(stderr, "     first generation: 0x%X\n", rb);
    if (ring && rb == kDeclined && ra != kDeclined) {
      together = false;  // the first generation leaves it to the host
      continue;
    }
    KZ_FUZZ_CHECK(ra == rb, "call %d (%s): the board of the %s answers 0x%X, that of the %s 0x%X", n, p.name.c_str(),
                  name_a, ra, name_b, rb);
    if (p.kind == core::CallKind::Compare) SamePictures(a, b, ("call " + std::to_string(n)).c_str(), who, masked);
  }
  if (together) SamePictures(a, b, "at the end", who, masked);
}

}  // namespace kz::fuzz
