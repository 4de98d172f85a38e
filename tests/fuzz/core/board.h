// The core target's board: one simulated board per core instance (the FIFO's or the ring's, as
// the core's generation asks), the pool of surfaces every call picks from, and the making of a
// CallPlan's call with the checks of what must not change. The target runs two boards and
// compares them: for a first-generation core, the same core with the fast row kernels and with
// the general path; for a second-generation core, it and its first-generation twin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cores/common/slot_map.h"
#include "sim/rig.h"
#include "tests/fuzz/core/plan.h"

namespace kz::fuzz::core {

// A core under test, as the board drives it.
class LoadedCore {
 public:
  virtual ~LoadedCore() = default;
  virtual void set_fast_kernels(bool fast) = 0;
  // Set up (after slot 1 and before slot 2): the drawing slots draw.
  virtual bool ready() const = 0;
  // What every call must leave of the generation's chip state (the first generation's while the
  // core is set up, the second's ring state always); a Finding when it does not.
  virtual void check_chip(Board& b) const = 0;
};

// The cores the target can run: a generation joins with its loader and chip checks.
struct CoreKind {
  const char* name;
  int generation;
  int bits;
  std::unique_ptr<LoadedCore> (*load)(sim::Rig& rig);
  const kz::core::SlotMap* map;
};
extern const std::vector<CoreKind> kCoreKinds;
// The first generation's core of the same build as kCoreKinds[core] (a second-generation core's
// twin).
int TwinKind(uint32_t core);

struct SurfaceShape {
  enum Kind : uint8_t { Screen, Bitmap, Huge, DibTop, DibBottom, HostDevice, VramDevice, kKinds };
  Kind kind = Screen;
  int w = 0, h = 0, bpp = 0;
  uint32_t extra = 0;  // huge: lines per segment; host device: pitch and skew; vram: where
};

// What the input fixes before its calls.
struct Header {
  uint32_t core = 0;  // index into kCoreKinds
  uint16_t width = 64, height = 48;
  uint8_t policy = 0, drawing = 0;
  uint32_t seed = 1;
  bool setup = true;
  std::vector<SurfaceShape> pool;  // the screen is always surface 0
};
Header DecodeHeader(Fields& f);

struct PoolSurface {
  SurfaceShape shape;
  sim::FarPtr16 header;
  uint32_t header_linear = 0, header_size = 0;
  // Where its bits lie (host memory; video memory is compared whole).
  std::vector<std::pair<uint32_t, uint32_t>> bits;
  bool in_vram = false;
};

class Board {
 public:
  Board(const Header& h, bool fast_kernels);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  sim::Rig& rig() { return *rig_; }
  sim::Machine& m() { return rig_->m; }
  sim::LinearMemory& mem() { return rig_->m.mem; }
  const CoreKind& kind() const { return kind_; }
  LoadedCore& core() { return *core_; }
  const std::vector<PoolSurface>& pool() const { return pool_; }
  uint32_t hw(uint32_t off) { return mem().read32(rig_->host.hw_info_block() + off); }

  // Makes the call; its result. A Finding when a rule broke (a fault of the platform passes
  // through as it is).
  // With `make` false the records are placed (so that the board's host memory keeps step with a
  // board that makes the call) and the call is not made.
  uint32_t call(const CallPlan& p, bool make = true);

  // The parts of memory the two boards are compared on, after the chip has finished: video
  // memory, then every block the target placed, in the order placed (linear address, size).
  std::vector<std::pair<uint32_t, uint32_t>> picture();

  // Blocks from the host with its refusals lifted (the target's own records).
  sim::HostMemory::Block block(uint32_t bytes);

 private:
  struct Placed {
    sim::FarPtr16 far;
    uint32_t flat = 0;
    uint32_t linear = 0, size = 0;  // what was written
  };
  Placed place(const std::vector<uint8_t>& bytes, const Placement& p);
  void make_pool(const Header& h);
  void check_after(const CallPlan& p);

  const CoreKind& kind_;
  std::unique_ptr<sim::Rig> rig_;
  std::unique_ptr<LoadedCore> core_;
  std::vector<PoolSurface> pool_;
  std::vector<std::pair<uint32_t, uint32_t>> placed_;  // linear, size of every placed record
  bool trace_ = false;  // KZ_FUZZ_TRACE: the pool and every record placed (the fast board only)
};

// The font files of fonts/, read once.
const std::vector<uint8_t>& FontFile(int which);  // 0 fixed pitch, 1 proportional

}  // namespace kz::fuzz::core
