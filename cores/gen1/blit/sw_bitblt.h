// The processor BitBlt entries for memory-bitmap destinations of the build's depth: slot 8
// (destination only), slot 9 (with a source), slot 10 (with a pattern; also Output's interior
// filler through a span list) and slot 11 (with source and pattern). A 1-bit destination is
// handed to MonoBitBlt. Each reads the BitBlt HostFrame that the call's registers locate and
// answers in the slot result convention.
#pragma once

#include <cstdint>

#include "cores/depth8/byte_rows.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/blit/mem_surface.h"

namespace kz::gen1 {

template <int Bits> uint32_t SwBitBltDst(BlitEnv& env);
template <int Bits> uint32_t SwBitBltSrc(BlitEnv& env);
template <int Bits> uint32_t SwBitBltPat(BlitEnv& env);
template <int Bits> uint32_t SwBitBltSrcPat(BlitEnv& env);

// The 8-bit build's line work of code r for a call that passes its source (slot 9) or pattern
// (slot 10) in the fragment's source operand: the code's fragment and FastByteRop routine, and
// for a source code without a routine the row kernel of `kernels` for the middle of its lines.
depth8::ByteRop ByteRopOf(uint8_t code, depth8::ByteOperands operands, const RowKernels& kernels);

// The processor's share of the 8-bit build's slot 9: n lines of the rectangle from its row `row`
// on, drawn from lines `pitch` bytes apart at `source` (a chunk read back into host memory) into
// the destination surface, by the line work chosen for the call.
void DrawByteSourceRows(const depth8::SourceLines& lines, const MemSurface& dst, const BltRect& rc,
                        int32_t row, int32_t n, const uint8_t* source, uint32_t pitch);

}  // namespace kz::gen1
