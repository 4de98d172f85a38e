// The records of text output: the ExtTextOut HostFrame, the host's own glyph sets and their glyph
// records, and the GlyphCacheSlot records that slot 13 fills. Offsets stay as the host lays them.
#pragma once

#include <cstdint>

namespace kz::gen1 {

// The ExtTextOut HostFrame (slot 14).
namespace text_frame {
inline constexpr uint32_t kOptions = 0x06;     // 16: wOptions
inline constexpr uint32_t kOpaqueRect = 0x08;  // 16:16, not read
inline constexpr uint32_t kCharWidths = 0x0C;  // 16:16: one 16-bit advance a character, or null
inline constexpr uint32_t kTextXForm = 0x10;   // 16:16, not read
inline constexpr uint32_t kDrawMode = 0x14;    // 16:16
inline constexpr uint32_t kFontInfo = 0x18;    // 16:16: FONTINFO, or a host glyph set
inline constexpr uint32_t kCount = 0x1C;       // 16, signed: wCount
inline constexpr uint32_t kString = 0x1E;      // 16:16
inline constexpr uint32_t kClipRect = 0x22;    // 16:16: RECT
inline constexpr uint32_t kDestY = 0x26;       // 16
inline constexpr uint32_t kDestX = 0x28;       // 16
inline constexpr uint32_t kDestDev = 0x2A;     // 16:16
inline constexpr uint32_t kSize = 0x2E;

inline constexpr uint16_t kGlyphIndices = 0x0010;  // 16-bit characters, used as glyph indices
inline constexpr uint16_t kHostGlyphSet = 0x0200;  // lpFontInfo is a host glyph set
inline constexpr uint16_t kBlended = 0x1000;       // draw through the blending expansion object
}  // namespace text_frame

// The DRAWMODE fields of text beyond those of drawmode.h.
inline constexpr uint32_t kDrawModeCharExtra = 0x16;  // 16
inline constexpr uint32_t kDrawModeTextSize = 0x18;   // the bytes text output reads

// A host glyph set: at offset 0 of the segment its pointer's selector names.
namespace glyph_set {
inline constexpr uint32_t kFlags = 0x02;        // 16
inline constexpr uint32_t kCount = 0x04;        // 16
inline constexpr uint32_t kGlyphTable = 0x06;   // 32: offset of the table (one entry an index)
inline constexpr uint32_t kAdvanceTable = 0x0A; // 32: offset of the 16-bit advances
inline constexpr uint32_t kHeight = 0x0E;       // 16
inline constexpr uint32_t kKey = 0x12;          // 32
inline constexpr uint32_t kHeaderSize = 0x16;

inline constexpr uint16_t kUsableFlag = 0x0002;  // slot 14 may draw it (option 0x0200)
inline constexpr uint16_t kWideFlag = 0x0080;    // wide records, a table of 32-bit offsets

// Glyph records: wide, and narrow.
inline constexpr uint32_t kWideBits = 0x0C;    // x (16, signed), y above the baseline (16),
                                               // width (16), height (16), bits (32)
inline constexpr uint32_t kNarrowBits = 0x06;  // x (8, signed), y (8, signed), width (8),
                                               // height (8), bits (16)
}  // namespace glyph_set

// GlyphCacheSlot: eight records of 24 bytes at notifier area + 0x8000; free while the key is 0.
namespace glyph_slot {
inline constexpr uint32_t kKey = 0x00;
inline constexpr uint32_t kHostCopy = 0x04;
inline constexpr uint32_t kVramCopy = 0x08;    // linear; 0 = none
inline constexpr uint32_t kVramOffset = 0x0C;  // from the start of video memory; 0 = none
inline constexpr uint32_t kStrideCode = 0x10;  // log2(stride) << 28
inline constexpr uint32_t kCount = 0x14;       // 16
inline constexpr uint32_t kStride = 0x16;      // 16
inline constexpr uint32_t kRecordSize = 24;
inline constexpr uint32_t kRecords = 8;

inline constexpr uint32_t kMaxGlyphs = 256;
inline constexpr uint32_t kMaxHeight = 16;
inline constexpr uint32_t kMinStride = 8, kMaxStride = 512;
// A cached glyph: dword 0 y offset << 16 OR x offset, dword 1 height << 16 OR width, then the
// bit words.
inline constexpr uint32_t kGlyphHeader = 8;
// Both copies of a set of `count` glyphs.
inline constexpr uint32_t copy_size(uint32_t stride, uint32_t count) {
  return (stride * count + 15) & ~15u;
}
}  // namespace glyph_slot

}  // namespace kz::gen1
