// Fonts as the host keeps them in its memory: raster fonts of the platform (the Windows 3.x font
// file, whose header from dfType on is FONTINFO) and glyph sets of the host's own layout.
//
// The host's glyph set layout (at offset 0 of a segment of its own): the header of text_records.h
// (flags, count, glyph table offset, advance table offset, height, key), the glyph table (one
// 16-bit or, with the wide flag 0x0080, 32-bit offset a glyph index), the advance table (16 bits a
// glyph index), then the glyph records: narrow (x offset, y offset above the baseline, width,
// height as bytes, the number of bits as a word) or wide (the same as words, the bits as a dword),
// each followed by its bits: width x height bits, row after row without padding, packed into
// dwords from their low byte, a byte's most significant bit leftmost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/host/host_driver.h"
#include "sim/host/host_frame.h"

namespace kz::sim {

// A font file in a block of its own, placed at offset 0 of its segment: lpFontInfo is that
// segment at offset 0x42 (the file's dfType), so the character table's offsets from the start of
// the file are offsets in the font's segment.
struct HostFont {
  FarPtr16 info;
  uint16_t selector = 0;
  uint16_t handle = 0;
  uint32_t linear = 0;  // the file's first byte
  uint32_t size = 0;
};
inline constexpr uint32_t kFontInfoOffset = 0x42;

// Null handle when the host is out of memory or the file is too small to be a font.
HostFont load_font(HostDriver& host, const std::vector<uint8_t>& file);
// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);

struct HostGlyph {
  int x_offset = 0, y_offset = 0;  // y offset: of the top row above the baseline
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height, row after row, 0 or 1
  int advance = 0;
};
struct GlyphSetContents {
  uint16_t flags = 0x0002;  // usable by ExtTextOut
  uint32_t key = 1;
  uint16_t height = 0;
  std::vector<HostGlyph> glyphs;  // by glyph index
  bool wide() const { return flags & 0x0080; }
};
struct HostGlyphSet {
  FarPtr16 ptr;  // the segment at offset 0
  uint16_t selector = 0;
  uint16_t handle = 0;
  uint32_t linear = 0;
  uint32_t size = 0;
};
HostGlyphSet make_glyph_set(HostDriver& host, const GlyphSetContents& contents);

// The 256 glyphs of a font file as a glyph set indexed by character code (codes outside the font
// take its default character), the baseline at the font's ascent, each glyph's advance its width.
// Empty glyphs when the file is not a font this reads.
GlyphSetContents glyph_set_from_font(const std::vector<uint8_t>& file);

// The arguments of the display-driver call ExtTextOut, and its HostFrame in declaration order.
struct TextOutArgs {
  FarPtr16 dest;
  int16_t x = 0, y = 0;
  FarPtr16 clip_rect, string;
  int16_t count = 0;
  FarPtr16 font, drawmode, xform, char_widths, opaque_rect;
  uint16_t options = 0;
};
FrameArgs ext_text_out_frame(const TextOutArgs& a);

}  // namespace kz::sim
