// How a fuzz target reads its input: every value it takes is a named field within a range, read
// from the next bytes (as few as the range needs, little-endian, reduced into the range). Past
// the end of the input every field reads as its lowest value, so that every input is a valid one.
//
// The same description writes inputs: an Encoder runs a target's decoder with values given by
// field name and emits the bytes that the Reader would turn back into those values. Recipes of
// seeds and of the reproducers of mended faults are written that way (recipes.cpp), so a stored
// input stays what its recipe says as long as the decoders keep their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kz::fuzz {

class Fields {
 public:
  virtual ~Fields() = default;
  // A value in [lo, hi].
  virtual int64_t take(const char* name, int64_t lo, int64_t hi) = 0;
  // Whether the input has more to give (a Reader: bytes left; an Encoder: values left).
  virtual bool more() const = 0;

  int32_t range(const char* name, int32_t lo, int32_t hi) { return int32_t(take(name, lo, hi)); }
  uint32_t u8(const char* name) { return uint32_t(take(name, 0, 0xFF)); }
  uint32_t u16(const char* name) { return uint32_t(take(name, 0, 0xFFFF)); }
  uint32_t u32(const char* name) { return uint32_t(take(name, 0, 0xFFFFFFFF)); }
  int16_t s16(const char* name) { return int16_t(take(name, -0x8000, 0x7FFF)); }
  bool flag(const char* name) { return take(name, 0, 1) != 0; }
  // One of n choices, 0 to n - 1.
  uint32_t pick(const char* name, uint32_t n) { return uint32_t(take(name, 0, int64_t(n) - 1)); }
  // A string of at most `max` bytes: its length, then its bytes.
  std::string text(const char* name, uint32_t max);
};

// Bytes needed for a range of span + 1 values.
inline unsigned BytesFor(uint64_t span) {
  unsigned n = 0;
  while (span) span >>= 8, ++n;
  return n;
}

class Reader final : public Fields {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}
  int64_t take(const char*, int64_t lo, int64_t hi) override {
    const uint64_t span = uint64_t(hi - lo);
    uint64_t raw = 0;
    for (unsigned i = 0; i < BytesFor(span); ++i)
      if (pos_ < data_.size()) raw |= uint64_t(data_[pos_++]) << (8 * i);
    return lo + int64_t(span == ~0ull ? raw : raw % (span + 1));
  }
  bool more() const override { return pos_ < data_.size(); }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Values by field name, each name's values used in the order the decoder asks for them; a field
// without a value given takes 0 (or the end of its range nearer to 0).
class Encoder final : public Fields {
 public:
  using Values = std::map<std::string, std::vector<int64_t>>;
  explicit Encoder(Values v) : values_(std::move(v)) {}
  int64_t take(const char* name, int64_t lo, int64_t hi) override {
    int64_t v = lo > 0 ? lo : hi < 0 ? hi : 0;
    auto it = values_.find(name);
    if (it != values_.end() && !it->second.empty()) {
      v = it->second.front();
      it->second.erase(it->second.begin());
      if (v < lo || v > hi)
        throw std::invalid_argument(std::string("recipe value of ") + name + " out of its range");
    }
    const uint64_t raw = uint64_t(v - lo);
    for (unsigned i = 0; i < BytesFor(uint64_t(hi - lo)); ++i) bytes_.push_back(uint8_t(raw >> (8 * i)));
    return v;
  }
  bool more() const override {
    for (const auto& [k, v] : values_)
      if (!v.empty()) return true;
    return false;
  }
  // The values of the next part of the input (a recipe gives them call by call).
  void next(Values v) { values_ = std::move(v); }
  // Every value given was used.
  std::string unused() const {
    for (const auto& [k, v] : values_)
      if (!v.empty()) return k;
    return "";
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  Values values_;
  std::vector<uint8_t> bytes_;
};

inline std::string Fields::text(const char* name, uint32_t max) {
  const std::string len_name = std::string(name) + ".length";
  const uint32_t n = uint32_t(take(len_name.c_str(), 0, max));
  std::string s;
  for (uint32_t i = 0; i < n; ++i) s.push_back(char(take(name, 0, 0xFF)));
  return s;
}

}  // namespace kz::fuzz
