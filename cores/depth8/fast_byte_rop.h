// The fast byte raster-operation spans of the 8-bit build: twelve routines that apply one raster
// operation, or its complement, to a run of byte pixels 16 bytes a step (one vector of four
// 32-bit words; a pattern routine's last step may be 8 bytes). A ROP3 code and its complement share one routine: the code is folded onto 128
// indices, and a 32-bit XOR mask turns the routine's result into the code's or its complement.
// Codes without a routine get the empty routine, and the caller draws the run through the code's
// fragment (or, in the entries, a row kernel that computes the same).
//
// A routine works on FastByteRopState: it reads and writes the bytes under the two pointers,
// advances them past the bytes it did and leaves in n the bytes it left. Routines without a
// pattern operand finish the run (n = 0); pattern routines stop when fewer than 8 bytes remain,
// so that the pattern keeps its phase (n = 0 to 7); the empty routine changes nothing.
#pragma once

#include <array>
#include <cstdint>

namespace kz::depth8 {

struct FastByteRopState {
  uint32_t p0 = 0, p1 = 0;  // pattern bytes 0 to 3 and 4 to 7 of every 8-byte group
  uint32_t x = 0;           // XOR mask: 0 or 0xFFFFFFFF
  int32_t n = 0;            // bytes still to do
  uint8_t* d = nullptr;     // the run's next destination byte
  const uint8_t* s = nullptr;  // the run's next source byte (routines that read the source)
};

using FastByteRop = void (*)(FastByteRopState&);

// The routine of nothing: n and the pointers stay.
void FastByteRopNone(FastByteRopState&);

// Entry i is the routine of folded index i (FastByteRopNone where there is none).
extern const std::array<FastByteRop, 128> FastByteRopTable;
// Entry i is 1 where index i's raster operation is the complement of what its routine computes
// before the XOR.
extern const std::array<uint8_t, 128> FastByteRopInvert;

// Folds ROP3 code r onto its index: r itself up to 0x7F, else the complementary code 0xFF - r.
constexpr uint8_t FastByteRopIndex(uint8_t r) { return r <= 0x7F ? r : uint8_t(~r & 0x7F); }

// Which operands a routine reads (Rop3OperandUsage bits of its index).
uint8_t FastByteRopOperands(uint8_t index);

struct FastByteRopChoice {
  FastByteRop routine = &FastByteRopNone;
  uint32_t x = 0;
};

// The routine and XOR mask of code r. Code 0xAA folds onto the routine of 0x55, which
// complements the destination whatever the mask: it gets the empty routine, so the caller's
// fragment leaves the destination as it is.
FastByteRopChoice SelectFastByteRop(uint8_t r);

}  // namespace kz::depth8
