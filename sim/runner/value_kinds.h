// Helpers that calls share with the value kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kz::runner {

// A number within lo..hi.
std::optional<int64_t> ranged(const std::string& s, int64_t lo, int64_t hi);

// One argument of a raw slot frame: a dword or a word.
struct FrameArg {
  bool dword;
  uint32_t value;
};
std::optional<FrameArg> parse_frame_arg(const std::string& s);

// Output's lists: exactly n comma-separated signed 16-bit numbers (for n < 0 an even number of
// at least -n), and a line of span records Y:X0,X1[,X0,X1...] as the record's words.
std::optional<std::vector<int16_t>> parse_numbers(const std::string& s, int n);
std::optional<std::vector<int16_t>> parse_span_record(const std::string& s);
// A rectangle "left,top,right,bottom" of signed 16-bit values, as the kind `rect` packs it into
// one value, and unpacked.
struct Rect16 {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<int64_t> parse_rect(const std::string& s);
Rect16 unpack_rect(int64_t v);

// Where a font file is: a bare file name is looked up in the fonts folder (fonts/ of the source
// tree); any other path is taken as it is.
std::string font_path(const std::string& file);

}  // namespace kz::runner
