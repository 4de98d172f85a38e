// The row kernels for processors with AVX2: 32-byte vectors.
#define KZ_ROW_VECTOR_BYTES 32
#define KZ_ROW_MASKED 0
#define KZ_ROW_OBJECT kAvx2RowKernels
#define KZ_ROW_NAME "avx2"
#include "cores/gen1/blit/row_kernels_body.h"
