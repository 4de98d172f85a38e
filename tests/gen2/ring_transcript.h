// The set-up and reset streams of the second generation as the ring should hold them, written down
// in the notation of their tables ("s0: bind 0x19; 0x300=0x1060; bind 0x1060"), one string a row,
// and read here into the ring's words: every "bind X" one MethodHeader of one dword to method 0,
// every "M=v" one header of one dword, every "M=v1, v2, ..." one header of that many dwords;
// "a/b" is the 16-bit value a and the 32-bit value b; P, WH, CLIP and MARK the symbolic values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kz::test {

struct RingSymbols {
  uint32_t pitch = 0, visible_size = 0, clip_size = 0, mark = 0;
};

// The words of each row, for the build (16 or 32 picks the side of "a/b").
std::vector<std::vector<uint32_t>> ReadRows(const std::vector<std::string>& rows, int bits,
                                            const RingSymbols& sym);

// The tables: set-up at 16 and 32 bits (rows 1 to 43), set-up at 8 bits (its own rows, in order),
// reset at 16 and 32 and at 8 bits.
extern const std::vector<std::string> kSetupRows;
extern const std::vector<std::string> kSetup8Rows;
extern const std::vector<std::string> kResetRows;
extern const std::vector<std::string> kReset8Rows;

}  // namespace kz::test
