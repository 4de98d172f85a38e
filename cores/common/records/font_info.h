// The fields of the platform's FONTINFO record (a raster font's header from dfType on, as the
// Windows 3.x font format lays it out) that the cores read, by offset from lpFontInfo.
#pragma once

#include <cstdint>

namespace kz::core::font_info {
inline constexpr uint32_t kType = 0x00;         // 16: bit 0x20 = the characters are glyph indices
inline constexpr uint32_t kAscent = 0x08;       // 16
inline constexpr uint32_t kPixWidth = 0x14;     // 16: the width of every glyph; 0 = proportional
inline constexpr uint32_t kPixHeight = 0x16;    // 16
inline constexpr uint32_t kMaxWidth = 0x1B;     // 16
inline constexpr uint32_t kFirstChar = 0x1D;    // 8
inline constexpr uint32_t kLastChar = 0x1E;     // 8
inline constexpr uint32_t kDefaultChar = 0x1F;  // 8: a glyph index
inline constexpr uint32_t kCharTable = 0x52;    // entries of 6 bytes
inline constexpr uint32_t kEntrySize = 6;       // +0 width (16), +2 offset of the bits (32)
inline constexpr uint32_t kEntryWidth = 0;
inline constexpr uint32_t kEntryOffset = 2;

inline constexpr uint16_t kGlyphIndexType = 0x20;

// A glyph of width w and height h: for every 8 pixels of width one byte per row, column after
// column, a byte's most significant bit leftmost.
inline constexpr uint32_t glyph_bytes(uint32_t w, uint32_t h) { return h * ((w + 7) >> 3); }
}  // namespace kz::core::font_info
