#include "cpl/driver/strict_parse.h"

#include <array>

namespace kz::cpl {
namespace {

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> ParseNumber(std::string_view text, int base, int32_t min, int32_t max) {
  bool negative = false;
  if (base == 10 && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    const int d = DigitValue(c, base);
    if (d < 0) return std::nullopt;
    value = value * base + d;
    if (value > int64_t{1} << 32) return std::nullopt;  // beyond any 32-bit range
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> ParseDecimal(std::string_view text, int32_t min, int32_t max) {
  return ParseNumber(text, 10, min, max);
}

bool ParseFields(std::string_view text, char separator, int base, int32_t min, int32_t max,
                 std::span<int32_t> out) {
  std::array<int32_t, 8> values{};
  if (out.size() > values.size() || out.empty()) return false;
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t end = i + 1 < out.size() ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return false;
    const auto v = ParseNumber(text.substr(0, end), base, min, max);
    if (!v) return false;
    values[i] = *v;
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = values[i];
  return true;
}

}  // namespace kz::cpl
