// The row kernels for processors with AVX-512 (foundation and byte/word instructions) and BMI2:
// 64-byte vectors, byte-masked ends of rows, one ternary-logic instruction per raster operation.
#define KZ_ROW_VECTOR_BYTES 64
#define KZ_ROW_MASKED 1
#define KZ_ROW_OBJECT kAvx512RowKernels
#define KZ_ROW_NAME "avx512"
#include "cores/gen1/blit/row_kernels_body.h"
