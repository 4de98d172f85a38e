/*
 * Builds a simulated display board for one fuzz case, runs planned calls into the graphics core
 * loaded on it and checks what they leave behind. DecodeHeader turns fuzz input into a Header,
 * from which the Board constructor makes the rig, loads a core from kCoreKinds and fills the
 * surface pool. Board::call then places a plan's records in host memory, builds the argument
 * frame, makes the call and ends in check_after. The ranges gathered in placed_ by make_pool and
 * place are what picture hands out for comparison, after the chip has gone idle.
 */
#include "tests/fuzz/core/board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/core.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen2/core.h"
#include "sim/chip/gen1_raster.h"
#include "sim/host/device_bitmap.h"
#include "sim/host/host_fonts.h"
#include "sim/host/host_layout.h"
#include "sim/host/memory_bitmap.h"
#include "tests/fuzz/finding.h"

#ifndef KZ_FONTS_DIR
#error "KZ_FONTS_DIR names the folder of the fonts"
#endif

namespace kz::fuzz::core {

namespace de = kz::core::dibengine;

namespace {

// Bounds three things that must agree: the memory the rig is configured with, the room a
// VramDevice surface may take, and the first range that picture returns.
constexpr uint32_t kVramSize = 1u << 20;

// The first generation: its core's engine state and the chip state every call leaves behind
// (the default clip, subchannel 2 bound to the destination surface on the screen, the
// subchannel-7 cache naming what is bound there, the stored free count equal to the credit).
template <int Bits>
class Gen1Loaded final : public LoadedCore {
 public:
  // Only a reference to the loaded core is kept, so the rig has to outlive this object; Board's
  // destructor sees to that order.
  explicit Gen1Loaded(sim::Rig& rig) : core_(rig.load<gen1::Core<Bits>>()) {}
  void set_fast_kernels(bool fast) override {
    core_.blit_state().kernels = fast ? gen1::KernelMode::Fast : gen1::KernelMode::General;
  }
  bool ready() const override { return core_.engine().ready; }
  void check_chip(Board& b) const override {
    // Until setup has succeeded there is no engine state to hold the chip to, so a board created
    // without setup passes here. The second generation's check has no such exit.
    if (!ready()) return;
    sim::Gen1Engine& e = b.rig().engine;
    sim::ChannelFifo& fifo = b.rig().fifo;
    KZ_FUZZ_CHECK(e.value(sim::kClipHandle, 0x300) == 0 && e.value(sim::kClipHandle, 0x304) == 0x40000800,
                  "the clip is not the default (0x%X, 0x%X)", e.value(sim::kClipHandle, 0x300),
                  e.value(sim::kClipHandle, 0x304));
    KZ_FUZZ_CHECK(fifo.bound(2) == sim::kDestSurfaceHandle, "subchannel 2 holds 0x%X", fifo.bound(2));
    KZ_FUZZ_CHECK(e.value(sim::kDestSurfaceHandle, 0x308) == b.rig().host.pitch() &&
                      e.value(sim::kDestSurfaceHandle, 0x30C) == 0,
                  "the destination surface is left at pitch 0x%X offset 0x%X",
                  e.value(sim::kDestSurfaceHandle, 0x308), e.value(sim::kDestSurfaceHandle, 0x30C));
    // A cached value of zero claims nothing and is accepted whatever the subchannel holds; a
    // nonzero one must match the real binding, or the core could skip a bind it needs.
    const uint32_t cached = b.hw(gen1::hwinfo::kSubch7Handle);
    KZ_FUZZ_CHECK(!cached || cached == fifo.bound(7), "subchannel 7 is cached as 0x%X but holds 0x%X",
                  cached, fifo.bound(7));
    KZ_FUZZ_CHECK(b.hw(gen1::hwinfo::kFreeCount) == fifo.credit(),
                  "the stored free count 0x%X is not the credit 0x%X", b.hw(gen1::hwinfo::kFreeCount),
                  fifo.credit());
  }

 private:
  gen1::Core<Bits>& core_;
};

template <int Bits>
std::unique_ptr<LoadedCore> LoadGen1(sim::Rig& rig) {
  return std::make_unique<Gen1Loaded<Bits>>(rig);
}

// The second generation: the ring state the host keeps between calls, stored back and valid after
// every call (whether the engine is set up or not): HostWritePos inside the ring, on a dword and
// where the chip's put offset says the published commands end; HostFreeCount no more room than
// lies before the ring's end or, after a wrap, before the chip's read position; HostSubch7Handle
// naming what is bound there; no notifier record marked pending without a request the chip
// will complete (a later wait on it would spin forever).
template <int Bits>
class Gen2Loaded final : public LoadedCore {
 public:
  explicit Gen2Loaded(sim::Rig& rig) : core_(rig.load<gen2::Core<Bits>>()) {}
  // The flag is ignored for this generation, so the Board constructor's fast_kernels only decides
  // whether tracing can be on.
  void set_fast_kernels(bool) override {}
  bool ready() const override { return core_.engine().ready; }
  void check_chip(Board& b) const override {
    sim::ChannelRing& ring = b.rig().ring;
    const sim::HostDriver& host = b.rig().host;
    const uint32_t w = b.mem().read32(host.write_pos_var());
    const int32_t free = int32_t(b.mem().read32(host.free_count_var()));
    const uint32_t s7 = b.mem().read32(host.subch7_var());
    // Unsigned, so a position below the buffer wraps to a huge offset; the check that follows
    // tests w itself as well.
    const uint32_t off = w - host.command_buffer();
    KZ_FUZZ_CHECK(w >= host.command_buffer() && off <= sim::ChannelRing::kUsable && off % 4 == 0,
                  "HostWritePos 0x%X lies outside the ring", w);
    KZ_FUZZ_CHECK(off == ring.put(), "HostWritePos is offset 0x%X of the ring, the chip's put offset 0x%X", off,
                  ring.put());
    // If the read position is ahead, the host has wrapped and must stop one dword short of it,
    // since a put equal to get would look like an empty ring. With off 0x100 and get 0x200 the end
    // is 0x1FC, which allows at most 63 free dwords. With get at or behind off, the room runs to
    // the ring's end.
    const uint32_t end = ring.get() > off ? ring.get() - 4 : sim::ChannelRing::kUsable;
    // The sum is done in 64 bits because four times a large corrupt count would overflow 32 bits
    // and could slip under the end.
    KZ_FUZZ_CHECK(free >= 0 && uint64_t(off) + 4 * uint64_t(uint32_t(free)) <= end,
                  "HostFreeCount %d at offset 0x%X reaches past 0x%X (the chip reads at 0x%X)", free, off, end,
                  ring.get());
    KZ_FUZZ_CHECK(!s7 || s7 == ring.bound(7), "subchannel 7 is recorded as 0x%X but holds 0x%X", s7, ring.bound(7));
    for (uint32_t k = 0; k < sim::ChannelRing::kRecords; ++k) {
      const uint16_t status = b.mem().read16(host.notifier_area() + 16 * k + sim::ChannelRing::kStatus);
      KZ_FUZZ_CHECK(status != sim::ChannelRing::kPending || ring.request_pending(int(k)),
                    "notifier record %u is marked pending with no request the chip will complete", k);
    }
  }

 private:
  gen2::Core<Bits>& core_;
};

template <int Bits>
std::unique_ptr<LoadedCore> LoadGen2(sim::Rig& rig) {
  return std::make_unique<Gen2Loaded<Bits>>(rig);
}

// Advances the caller's state in place and returns its upper 24 bits, as the low bits of such a
// generator repeat after short periods. A dword filled from one result therefore has a zero top
// byte.
uint32_t Lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

}  // namespace

// Numbered by their place (stored inputs name them): append, never reorder.
const std::vector<CoreKind> kCoreKinds = {
    {"gen1/kz16", 1, 16, LoadGen1<16>, &kz::core::kGen1SlotMap},
    {"gen1/kz32", 1, 32, LoadGen1<32>, &kz::core::kGen1SlotMap},
    {"gen1/kz8", 1, 8, LoadGen1<8>, &kz::core::kGen1Depth8SlotMap},
    {"gen2/kz16", 2, 16, LoadGen2<16>, &kz::core::kGen2SlotMap},
    {"gen2/kz32", 2, 32, LoadGen2<32>, &kz::core::kGen2SlotMap},
    {"gen2/kz8", 2, 8, LoadGen2<8>, &kz::core::kGen2SlotMap},
};

// Finds the first-generation entry of the same depth, taking the index modulo the table size.
// Index 3 (gen2/kz16) gives 0 and index 5 (gen2/kz8) gives 2, while a first-generation index gives
// itself.
int TwinKind(uint32_t core) {
  const CoreKind& k = kCoreKinds[core % kCoreKinds.size()];
  for (size_t i = 0; i < kCoreKinds.size(); ++i)
    if (kCoreKinds[i].generation == 1 && kCoreKinds[i].bits == k.bits) return int(i);
  // Reached only if the table has no first-generation entry of that depth; at present it has one
  // for 8, 16 and 32 bits.
  return 0;
}

// Both files are read on the first call and kept in a function static, so the returned reference
// stays valid for later calls. Only the low bit of the argument counts: even picks the fixed font,
// odd the proportional one.
const std::vector<uint8_t>& FontFile(int which) {
  static const std::vector<uint8_t> files[2] = {
      sim::read_file(std::string(KZ_FONTS_DIR) + "/misc-fixed-9x15.fnt"),
      sim::read_file(std::string(KZ_FONTS_DIR) + "/misc-fixed-9x15-proportional.fnt")};
  return files[which & 1];
}

Header DecodeHeader(Fields& f) {
  Header h;
  h.core = f.pick("core", uint32_t(kCoreKinds.size()));
  h.width = uint16_t(f.range("screen.width", 16, 320));
  h.height = uint16_t(f.range("screen.height", 8, 200));
  h.policy = uint8_t(f.pick("fifo.policy", 3));
  // 0 to 2 the drawing policy; on the ring's board 3 to 5 the same with the port write before
  // every put store.
  h.drawing = uint8_t(f.pick("fifo.drawing", 6));
  h.seed = f.u8("seed");
  h.setup = f.pick("setup", 8) != 0;  // mostly set up before the first call
  const uint32_t n = f.range("pool.count", 0, 7);
  h.pool.push_back({SurfaceShape::Screen, h.width, h.height, 0, 0});
  for (uint32_t i = 0; i < n; ++i) {
    SurfaceShape s;
    // The value starts at 1, so kind 0 is never drawn here; the screen is already in the pool as
    // entry 0.
    s.kind = SurfaceShape::Kind(1 + f.pick("pool.kind", SurfaceShape::kKinds - 1));
    // Now and then one as wide as the 16-bit extents go.
    const bool wide = f.pick("pool.wide", 8) == 7;
    // Wide surfaces get few rows to bound their memory: 32767 pixels at 32 bits make 131068 bytes
    // a row, so four rows stay near half a megabyte.
    s.w = wide ? f.range("pool.w.wide", 81, 32767) : f.range("pool.w", 1, 80);
    s.h = wide ? f.range("pool.h.wide", 1, 4) : f.range("pool.h", 1, 64);
    s.bpp = int(f.pick("pool.bpp", 6));  // 1, the build's, 8, 16, 24, 32
    // Raw bits that make_pool reads differently by kind: the segment height of a Huge bitmap, the
    // pitch and its sign for a HostDevice, the distance below the screen for a VramDevice.
    s.extra = f.u16("pool.extra");
    h.pool.push_back(s);
  }
  return h;
}

// Tracing needs both the fast kernels and the environment variable, so a board built with the
// general kernels from the same header stays silent.
Board::Board(const Header& h, bool fast_kernels)
    : kind_(kCoreKinds[h.core % kCoreKinds.size()]), trace_(fast_kernels && std::getenv("KZ_FUZZ_TRACE")) {
  sim::HostConfig cfg;
  cfg.width = h.width;
  cfg.height = h.height;
  cfg.bpp = uint8_t(kind_.bits);
  cfg.vram_size = kVramSize;
  cfg.generation = kind_.generation;
  // A drawing value of 4 on the second generation turns the port write on and, as 4 % 3 is 1, also
  // picks Eager. The first generation uses the remainder alone.
  cfg.put_port = kind_.generation == 2 && h.drawing >= 3;
  rig_ = std::make_unique<sim::Rig>(cfg);
  if (kind_.generation == 2) {
    static constexpr sim::ChannelRing::Policy kPolicies[] = {
        sim::ChannelRing::Policy::Generous, sim::ChannelRing::Policy::Stingy, sim::ChannelRing::Policy::Random};
    static constexpr sim::ChannelRing::Drawing kDrawings[] = {
        sim::ChannelRing::Drawing::Lazy, sim::ChannelRing::Drawing::Eager, sim::ChannelRing::Drawing::Random};
    rig_->ring.set_policy(kPolicies[h.policy % 3], h.seed + 1);
    rig_->ring.set_drawing(kDrawings[h.drawing % 3]);
    rig_->ring.log().enabled = false;
  } else {
    static constexpr sim::ChannelFifo::Policy kPolicies[] = {
        sim::ChannelFifo::Policy::Generous, sim::ChannelFifo::Policy::Stingy, sim::ChannelFifo::Policy::Random};
    static constexpr sim::ChannelFifo::Drawing kDrawings[] = {
        sim::ChannelFifo::Drawing::Lazy, sim::ChannelFifo::Drawing::Eager, sim::ChannelFifo::Drawing::Random};
    rig_->fifo.set_policy(kPolicies[h.policy % 3], h.seed + 1);
    rig_->fifo.set_drawing(kDrawings[h.drawing % 3]);
    rig_->fifo.log().enabled = false;
  }
  // The order matters: the chip policies are in place before the core is loaded, the kernel choice
  // is made before setup can run the core, and the pool comes last because it writes to video
  // memory and allocates from the host heap.
  core_ = kind_.load(*rig_);
  core_->set_fast_kernels(fast_kernels);
  // Without this step the case's calls reach a core whose engine is not set up, until a Setup plan
  // does it.
  if (h.setup) rig_->host.setup();
  make_pool(h);
}

Board::~Board() {
  // The wrapper holds a reference to the core that the rig loaded, so it goes before the rig does.
  core_.reset();
  rig_.reset();
}

// Allocates for the harness itself. The count of blocks to refuse is set aside and put back, so a
// Refuse plan is neither used up by placing records nor able to make that fail. The heap may still
// return no handle, which callers test for.
sim::HostMemory::Block Board::block(uint32_t bytes) {
  sim::HostMemory& heap = rig_->host.heap();
  const int refuse = heap.refuse_blocks;
  heap.refuse_blocks = 0;
  const sim::HostMemory::Block b = heap.alloc_block(bytes);
  heap.refuse_blocks = refuse;
  return b;
}

void Board::make_pool(const Header& h) {
  sim::HostDriver& host = rig_->host;
  sim::LinearMemory& mem = this->mem();
  // The contents depend on the header alone, so two boards made from one header start with the
  // same pixels. The stream is shared by the screen and the surfaces after it, so an added or
  // moved draw changes everything filled later.
  uint32_t seed = h.seed * 2654435761u + 1;
  // Setup may have left commands queued; they must finish before the host writes pixels, or they
  // could draw over them.
  rig_->chip_idle();
  // The screen's pixels.
  for (uint32_t i = 0; i < host.pitch() * h.height; i += 4) mem.write32(host.vram_base() + i, Lcg(seed));
  const int build = kind_.bits;
  for (const SurfaceShape& s : h.pool) {
    PoolSurface p;
    p.shape = s;
    static constexpr int kDepths[] = {1, 0, 8, 16, 24, 32};
    // The table's zero entry stands for the build's own depth. Index 1 on a 16-bit build gives 16,
    // index 4 gives 24. From here on p.shape.bpp holds the real depth instead of the index.
    const int bpp = kDepths[s.bpp % 6] ? kDepths[s.bpp % 6] : build;
    p.shape.bpp = bpp;
    switch (s.kind) {
      case SurfaceShape::Screen:
        p.header = host.screen_header();
        p.header_linear = host.screen_header_linear();
        p.header_size = de::kSize;
        p.in_vram = true;
        p.shape.bpp = build;
        break;
      case SurfaceShape::Bitmap:
      case SurfaceShape::Huge:
      case SurfaceShape::DibTop:
      case SurfaceShape::DibBottom: {
        const sim::MemoryLayout layout = s.kind == SurfaceShape::DibTop      ? sim::MemoryLayout::DibTopDown
                                         : s.kind == SurfaceShape::DibBottom ? sim::MemoryLayout::DibBottomUp
                                                                            : sim::MemoryLayout::Bitmap;
        uint32_t segment = 0;
        if (s.kind == SurfaceShape::Huge) {
          // Bytes in a row, rounded up to an even count: 5 pixels at 24 bits need 15 bytes and
          // take 16.
          const uint32_t row = ((uint32_t(s.w) * uint32_t(bpp) + 7) / 8 + 1) & ~1u;
          const uint32_t most = std::max<uint32_t>(1, std::min<uint32_t>(uint32_t(s.h), 0x10000 / row));
          const uint32_t least = std::min<uint32_t>(most, (uint32_t(s.h) + 7) / 8);  // at most 8 segments
          // Picks the rows per segment between least and most. For 80x64 at 8 bits a row is 80
          // bytes, most is 64 and least is 8, so an extra of 100 gives 8 + 100 % 57 = 51. A row
          // longer than 64K makes the quotient zero, which the lower bound of 1 catches.
          segment = least + s.extra % (most - least + 1);
        }
        const sim::MemoryBitmap b = sim::make_memory_bitmap(host, s.w, s.h, bpp, layout, segment);
        if (!b.header) break;
        p.header = sim::FarPtr16::from_dword(b.header);
        p.header_linear = b.header_lin;
        p.header_size = 0x40;
        for (int y = 0; y < s.h; ++y) {
          // Each row is recorded as its own range, so the list holds whether rows run upward,
          // downward or break at a segment.
          p.bits.push_back({b.line(y), b.width_bytes});
          for (uint32_t i = 0; i < b.width_bytes; ++i) mem.write8(b.line(y) + i, uint8_t(Lcg(seed)));
        }
        break;
      }
      case SurfaceShape::HostDevice: {
        const uint32_t row = uint32_t(s.w) * uint32_t(build / 8);
        int32_t pitch = 0;
        // The low six bits widen the even row by twice their value: 5 pixels at 16 bits with extra
        // 3 give 10 + 6 = 16. When they are zero, the pitch of 0 is passed on to
        // make_device_bitmap.
        if (s.extra & 0x3F) pitch = int32_t(((row + 1) & ~1u) + 2 * (s.extra & 0x3F));
        // Bit 6 makes the pitch negative. As zero has no sign, an unset pitch first becomes the
        // even row size, so the bit still has an effect.
        if (s.extra & 0x40) pitch = -(pitch ? pitch : int32_t((row + 1) & ~1u));
        const sim::DeviceBitmap b = sim::make_device_bitmap(host, s.w, s.h, pitch, (s.extra >> 8) & 0x3F,
                                                            uint8_t(Lcg(seed)));
        if (!b.header_handle) break;
        p.header = sim::FarPtr16::from_dword(b.header);
        p.header_linear = b.header_lin;
        p.header_size = de::kSize;
        p.bits.push_back({b.bits_block, b.bits_size});
        break;
      }
      case SurfaceShape::VramDevice: {
        // A device bitmap in video memory below the screen, its header as the offscreen heap
        // leaves it (tagged, its offset in deDriverReserved).
        const uint32_t width_bytes = (uint32_t(s.w) * uint32_t(build) / 8 + 7) & ~7u;
        // Counted from the end of the screen, not from the previous surface, so two of this kind
        // may overlap. The result is aligned to 16 bytes.
        const uint32_t offset = (host.pitch() * h.height + (s.extra & 0xFF) * 64 + 15) & ~15u;
        // A surface that would run past video memory is left without a header, as after a failed
        // allocation.
        if (offset + width_bytes * uint32_t(s.h) > kVramSize) break;
        const sim::HostMemory::Block hb = block(de::kSize);
        if (!hb.handle) break;
        const uint32_t x = hb.linear;
        mem.fill(x, 0, de::kSize);
        mem.write16(x + de::kType, de::kTypeValue);
        mem.write16(x + de::kWidth, uint16_t(s.w));
        mem.write16(x + de::kHeight, uint16_t(s.h));
        mem.write16(x + de::kWidthBytes, uint16_t(width_bytes));
        mem.write8(x + de::kPlanes, 1);
        mem.write8(x + de::kBitsPixel, uint8_t(build));
        mem.write32(x + de::kReserved1, host.config().vram_tag);
        mem.write32(x + de::kDeltaScan, width_bytes);
        // The flat selector goes with a linear address, so the base of video memory is added here,
        // while deDriverReserved below takes the offset relative to that base.
        mem.write32(x + de::kBitsOffset, host.vram_base() + offset);
        mem.write16(x + de::kBitsSelector, sim::kFlatDataSelector);
        mem.write16(x + de::kVersion, de::kVersionValue);
        mem.write32(x + de::kDriverReserved, offset);
        p.header = {0, hb.selector};
        p.header_linear = x;
        p.header_size = de::kSize;
        p.in_vram = true;
        break;
      }
      default: break;
    }
    if (trace_)
      std::fprintf(stderr, "  surface %zu: kind %d, %dx%d, %d bits, header %04X:%04X at 0x%08X\n", pool_.size(),
                   int(s.kind), s.w, s.h, p.shape.bpp, p.header.sel, p.header.off, p.header_linear);
    // Pixels in video memory need no range of their own, because picture lists the whole of it.
    if (p.header_linear) placed_.push_back({p.header_linear, p.header_size});
    for (const auto& r : p.bits) placed_.push_back(r);
    // A surface that could not be made is added too, so that pool indices keep matching the
    // header's list.
    pool_.push_back(p);
  }
}

// Puts a record's bytes where the placement says and returns the pointers to pass for it. In the
// result, linear and size describe the bytes to be compared, while flat and far are the two
// pointer forms for arguments. If an allocation fails the result stays empty and the call goes on
// with it.
Board::Placed Board::place(const std::vector<uint8_t>& bytes, const Placement& p) {
  Placed out;
  const uint32_t n = uint32_t(bytes.size());
  // Limited so that at least one byte of a nonempty record stays covered: 10 bytes with a cut of
  // 20 give 9.
  const uint32_t cut = std::min(p.cut, n ? n - 1 : 0);
  auto put = [&](uint32_t linear, uint32_t count) {
    if (count) mem().write_block(linear, bytes.data(), count);
    out.linear = linear;
    out.size = count;
    placed_.push_back({linear, count});
  };
  switch (p.kind) {
    case Placement::Block:
    case Placement::AtLimit:
    case Placement::ReadOnly: {
      const sim::HostMemory::Block b = block(std::max(n, 1u));
      if (!b.handle) break;
      put(b.linear, n);
      out.flat = b.linear;
      out.far = {0, b.selector};
      if (p.kind == Placement::Block) break;
      const uint16_t at = uint16_t(p.at);
      const uint32_t covered = n - cut;
      // The base is moved back by the offset so that the far pointer still lands on the block's
      // first byte. With 40 bytes, a cut of 4 and an offset of 0x100, the limit is 0x100 + 35 =
      // 0x123: the last four bytes are written but lie beyond the limit.
      sim::Descriptor d{.base = b.linear - at, .limit = at + (covered ? covered - 1 : 0)};
      d.writable = p.kind != Placement::ReadOnly;
      out.far = {at, m().desc.allocate(d)};
      break;
    }
    case Placement::Wide: {
      // Here the block itself is cut short while the selector reaches 64K, so the limit does not
      // stop a read past the held bytes. 40 bytes with a cut of 4 leave 36 held and written.
      const uint32_t held = std::max(n - cut, 1u);
      const sim::HostMemory::Block b = block(held);
      if (!b.handle) break;
      put(b.linear, std::min(n, held));
      out.flat = b.linear;
      out.far = {0, m().desc.allocate({.base = b.linear, .limit = 0xFFFF})};
      break;
    }
    // Nothing is written for this kind. The far pointer keeps only the low 16 bits of the address,
    // the flat one all of it.
    case Placement::Flat:
      out.far = {uint16_t(p.at), sim::kFlatDataSelector};
      out.flat = p.at;
      break;
    case Placement::Scratch: {
      const uint32_t at = p.at & 0xFFFF;
      // The write stops at the end of the 64K buffer: at 0xFFF0 only 16 bytes fit and the rest of
      // the record is dropped.
      const uint32_t room = 0x10000 - at;
      const uint32_t lin = sim::layout::kScratchBuffer + at;
      if (n) mem().write_block(lin, bytes.data(), std::min(n, room));
      out.linear = lin;
      out.size = 0;  // the core's own buffer: not compared
      out.flat = lin;
      out.far = {uint16_t(at), rig_->host.scratch_selector()};
      break;
    }
    case Placement::Null: break;
    case Placement::Wild:
      out.far = sim::FarPtr16::from_dword(p.at);
      out.flat = p.at;
      break;
    default: break;
  }
  return out;
}

// Carries out one plan. Compare, Idle and Refuse act on the rig whatever make says and return
// before the checks. For the other kinds a false make places the records and skips the call
// itself.
uint32_t Board::call(const CallPlan& p, bool make) {
  sim::HostDriver& host = rig_->host;
  switch (p.kind) {
    case CallKind::Compare:
    case CallKind::Idle: rig_->chip_idle(); return 0;
    case CallKind::Refuse:
      // The low byte counts block allocations to refuse and the bits above it pages: 0x203 means 3
      // blocks and 2 pages. The counts stay on the heap for later calls.
      host.heap().refuse_blocks = int(p.value & 0xFF);
      host.heap().refuse_pages = int(p.value >> 8);
      return 0;
    default: break;
  }

  // The records, and what of them and of the sources must come out unchanged. A call with a
  // header of fuzzed fields or a pointer of fuzzed bits may name any memory as its bits, so
  // only the others are held to it.
  bool exact = true;
  for (const Record& r : p.records)
    if (!r.edits.empty() || r.where.kind == Placement::Wild) exact = false;
  std::vector<Placed> placed;
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>>> kept;
  auto keep = [&](uint32_t linear, uint32_t size) {
    std::vector<uint8_t> v(size);
    if (size) mem().read_block(linear, v.data(), size);
    kept.push_back({{linear, size}, std::move(v)});
  };
  for (const Record& r : p.records) {
    std::vector<uint8_t> bytes = r.bytes(*this);
    // Edits are laid down low byte first and clipped to the record. A four-byte 0x11223344 at
    // offset 2 of a four-byte record changes only bytes 2 and 3, to 0x44 and 0x33.
    for (const Edit& e : r.edits)
      for (uint32_t i = 0; i < e.size && e.offset + i < bytes.size(); ++i)
        bytes[e.offset + i] = uint8_t(e.value >> (8 * i));
    placed.push_back(place(bytes, r.where));
    if (trace_)
      std::fprintf(stderr, "       record %zu: %zu bytes, placement %d, at 0x%08X (%u placed), pointer %04X:%04X%s\n",
                   placed.size() - 1, bytes.size(), int(r.where.kind), placed.back().linear, placed.back().size,
                   placed.back().far.sel, placed.back().far.off, r.edits.empty() ? "" : ", edited");
    if (exact && !r.writable && r.where.kind != Placement::Scratch) keep(placed.back().linear, placed.back().size);
  }
  // Leaving only after the records are placed keeps this board's allocations and placed_ in step
  // with a board that does make the call.
  if (!make) return 0;
  // Source pixels must survive the call unless the surface is also the destination, which may be
  // written. Indices outside the pool are passed over.
  if (exact)
    for (int s : p.sources)
      if (s != p.dest && s >= 0 && size_t(s) < pool_.size() && !pool_[size_t(s)].in_vram)
        for (const auto& [lin, size] : pool_[size_t(s)].bits) keep(lin, size);

  sim::FrameArgs args;
  for (const Arg& a : p.args) {
    switch (a.kind) {
      case Arg::Word: args.w(uint16_t(a.value)); break;
      case Arg::Dword: args.d(a.value); break;
      case Arg::Far: {
        // The argument's value is an index into this plan's records and is not reduced, so the
        // plan must name a record it has; pool arguments are taken modulo the pool size instead.
        const sim::FarPtr16 f = placed[a.value].far;
        // The addition wraps within 16 bits and leaves the selector alone, as offset arithmetic on
        // a far pointer does.
        args.ptr({uint16_t(f.off + a.plus), f.sel});
        break;
      }
      case Arg::Flat: args.d(placed[a.value].flat); break;
      case Arg::PoolFar: args.ptr(pool_[a.value % pool_.size()].header); break;
    }
  }

  if (trace_) {
    std::fprintf(stderr, "       frame:");
    for (const sim::FrameArgs::Arg& a : args.args()) std::fprintf(stderr, a.dword ? " %08X" : " %04X", a.value);
    std::fprintf(stderr, "\n");
  }
  uint32_t result = 0;
  switch (p.kind) {
    case CallKind::Row46: result = host.call(p.slot, args); break;
    case CallKind::Near: result = host.call_near(p.slot, args); break;
    case CallKind::Dword: result = host.call_dword(p.slot, args.args().empty() ? 0 : args.args()[0].value); break;
    case CallKind::Setup: {
      // A HostInitBlock changed for this call is one the core must refuse: nothing it keeps
      // may change, and the engine stays as it was.
      const uint32_t init = host.init_block_linear(), hw_at = host.hw_info_block();
      std::vector<uint8_t> init_before(0x80), hw_before(0x80), screen_before(de::kSize);
      mem().read_block(init, init_before.data(), init_before.size());
      mem().read_block(hw_at, hw_before.data(), hw_before.size());
      mem().read_block(host.screen_header_linear(), screen_before.data(), screen_before.size());
      const bool was_ready = core_->ready();
      for (const Edit& e : p.init_edits) {
        // Offsets from 0x1000 on are the screen header's (its deDriverReserved).
        const uint32_t at = e.offset >= 0x1000 ? host.screen_header_linear() + e.offset - 0x1000 : init + e.offset;
        for (uint32_t i = 0; i < e.size; ++i) mem().write8(at + i, uint8_t(e.value >> (8 * i)));
      }
      result = host.setup(uint16_t(p.value));
      // Put back before the check and whether or not there were edits, so a changed field lasts
      // for this one setup and later calls see the host's own record.
      mem().write_block(init, init_before.data(), init_before.size());
      mem().write_block(host.screen_header_linear(), screen_before.data(), screen_before.size());
      // A setup without edits may rightly change the hardware block and the ready state, so only
      // an edited one is held to leaving both alone.
      if (!p.init_edits.empty()) {
        std::vector<uint8_t> hw_after(0x80);
        mem().read_block(hw_at, hw_after.data(), hw_after.size());
        KZ_FUZZ_CHECK(hw_after == hw_before && core_->ready() == was_ready,
                      "slot 1 took a host record that names no board (edit at 0x%X = 0x%X)",
                      p.init_edits[0].offset, p.init_edits[0].value);
      }
      break;
    }
    case CallKind::Reset: result = host.reset(); break;
    case CallKind::Notify: result = host.notify(p.value); break;
    // This entry takes its input in registers, not from the frame: the first record's pointer,
    // moved by the first argument's plus, and the event number. Without records the pointer is a
    // default one.
    case CallKind::Export4: {
      sim::Regs r;
      const sim::FarPtr16 f = placed.empty() ? sim::FarPtr16{} : placed[0].far;
      r.record_selector = f.sel;
      r.record_offset = f.off + (p.args.empty() ? 0 : p.args[0].plus);
      r.event_number = uint16_t(p.value);
      result = host.call_export(4, r).result;
      break;
    }
    default: break;
  }

  for (const auto& [where, bytes] : kept) {
    std::vector<uint8_t> now(where.second);
    if (where.second) mem().read_block(where.first, now.data(), where.second);
    if (now == bytes) continue;
    // Needs no bound: both vectors have the same size and are known to differ, so a mismatch comes
    // before the end.
    size_t k = 0;
    while (now[k] == bytes[k]) ++k;
    Fail("%s wrote byte %zu (0x%02X, was 0x%02X) of the %u at 0x%08X that it only reads", p.name.c_str(), k,
         now[k], bytes[k], where.second, where.first);
  }
  // Runs after each call that was made, so a broken rule is reported under the plan that just ran.
  check_after(p);
  return result;
}

void Board::check_after(const CallPlan& p) {
  const sim::HostMemory& heap = rig_->host.heap();
  // The counters are compared with zero, not with their values before the call, so a bad free
  // during the constructor's setup shows up here too, under the first call made.
  KZ_FUZZ_CHECK(heap.double_frees == 0 && heap.bad_handles == 0,
                "%s: the host counts %d double frees and %d frees of unknown handles", p.name.c_str(),
                heap.double_frees, heap.bad_handles);
  core_->check_chip(*this);
}

// Returns address ranges, not contents, in the order they were placed after the whole of video
// memory. Waiting for the chip first means that queued drawing has reached memory by the time the
// caller reads them.
std::vector<std::pair<uint32_t, uint32_t>> Board::picture() {
  rig_->chip_idle();
  std::vector<std::pair<uint32_t, uint32_t>> parts{{rig_->host.vram_base(), kVramSize}};
  parts.insert(parts.end(), placed_.begin(), placed_.end());
  return parts;
}

}  // namespace kz::fuzz::core
