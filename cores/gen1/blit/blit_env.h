// What the processor blitters work with: the core's glue (its records and the call-outs into
// the host), its raster-operation selection and the blitters' own engine state, plus the
// processor state of the call in progress.
#pragma once

#include <cstdint>
#include <vector>

#include "cores/common/entry_glue.h"
#include "cores/common/record_view.h"
#include "cores/gen1/blit/row_kernels.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/rop/rop2_fragments.h"
#include "sim/machine/machine.h"

namespace kz::gen1 {

// The video-memory offset and pitch (bytes) from which read-backs copy.
struct ReadBackSource {
  uint32_t offset = 0;
  uint32_t pitch = 0;
};

// How the rows of a call are combined: whole-word kernels with dedicated copy and fill loops, or
// the general path that calls the selected fragment for every pixel. Fast unless a test asks.
enum class KernelMode : uint8_t { Fast, General };

// The blitters' engine state, one per core.
struct BlitState {
  ReadBackSource read_back;
  KernelMode kernels = KernelMode::Fast;
  // The version of the row kernels the fast path runs: the machine's choice unless a test or a
  // benchmark asks for another.
  const RowKernels* isa = &ChosenRowKernels();
  uint32_t fence_word = 0;  // linear address of the word CommandFence exchanges with

  // Scratch rows for one call, grown as needed and never shrunk.
  enum Row {
    kSource, kZero, kFlags, kCopy, kPattern, kExpand,
    kResult,       // a row's result before it is merged into the destination
    kDraw,         // a row's mask of the pixels drawn
    kMaskPattern,  // the mask rows of a transparent monochrome brush
    kMaskExpand,   // the masks of the pixels of each 1-bit source byte value
    kRows
  };
  uint8_t* row(Row which, size_t bytes) {
    std::vector<uint8_t>& v = rows_[which];
    if (v.size() < bytes) v.resize(bytes);
    return v.data();
  }
  const uint8_t* zeros(size_t bytes) {
    std::vector<uint8_t>& v = rows_[kZero];
    if (v.size() < bytes) v.assign(bytes, 0);
    return v.data();
  }

 private:
  std::vector<uint8_t> rows_[kRows];
};

struct BlitEnv {
  core::CoreGlue& glue;
  RopSelection& rop;
  BlitState& st;
  sim::Regs& r;

  sim::Machine& m() const { return glue.machine(); }
  sim::LinearMemory& mem() const { return glue.mem(); }
  core::RecordView hw() const { return {glue.mem(), glue.hw_info_block()}; }
  uint32_t vram_tag() const { return hw().u32(hwinfo::kVramTag); }
  uint32_t screen_header() const { return hw().u32(hwinfo::kScreenHeader); }
  bool fast() const { return st.kernels == KernelMode::Fast; }
};

}  // namespace kz::gen1
