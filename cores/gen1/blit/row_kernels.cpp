// The baseline version of the row kernels, the tables of the baseline, and the choice of the
// version the machine runs.
#define KZ_ROW_VECTOR_BYTES 16
#define KZ_ROW_MASKED 0
#define KZ_ROW_OBJECT kBaselineRowKernels
#define KZ_ROW_NAME "baseline"
#include "cores/gen1/blit/row_kernels_body.h"

#include <vector>

namespace kz::gen1 {

#if KZ_ROW_KERNELS_X86
extern const RowKernels kAvx2RowKernels;
extern const RowKernels kAvx512RowKernels;
#endif

const std::array<RowKernel, 256> RowKernelTable = MakeTable(std::make_index_sequence<256>{});

void FillRow(uint8_t* d, size_t bytes, uint64_t value) { Fill(d, bytes, value); }

std::span<const RowKernels* const> UsableRowKernels() {
  static const std::vector<const RowKernels*> usable = [] {
    std::vector<const RowKernels*> v{&kBaselineRowKernels};
#if KZ_ROW_KERNELS_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) v.push_back(&kAvx2RowKernels);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("bmi2"))
      v.push_back(&kAvx512RowKernels);
#endif
    return v;
  }();
  return usable;
}

const RowKernels& ChosenRowKernels() {
  static const RowKernels& chosen = *UsableRowKernels().back();
  return chosen;
}

}  // namespace kz::gen1
