// StretchRecord: what the stretch entries (slots 40 and 42) hand the stretch engine for one call,
// and what the engine works out from it for the band worker and the row converters. It lives for
// one call in the entry's locals; no field of it is host-visible.
#pragma once

#include <array>
#include <cstdint>

#include "sim/machine/far_ptr.h"

namespace kz::core::stretch {

// MarkerRop: SRCCOPY's code with a two-letter mark in the low word; it selects the chip path.
inline constexpr uint32_t kMarkerRop = 0x00CC4B5A;
inline constexpr uint32_t kSrcCopy = 0x00CC0020;

// An extents block of a HostFrame: height, width, y, x (signed 16-bit words, in that order).
struct Extents {
  int32_t h = 0, w = 0, y = 0, x = 0;
};

struct StretchRecord {
  // Filled by the entries.
  int kind = 0;               // 0 StretchBlt (a device bitmap), 1 StretchDIBits (a DIB)
  uint32_t bpp = 0;           // source bits per pixel
  int32_t width = 0;          // source width
  int32_t height = 0;         // source height; negative for a top-down DIB
  sim::FarPtr16 draw_mode;    // DRAWMODE
  uint16_t bits_sel = 0;      // the source bits: selector and 32-bit offset
  uint32_t bits_off = 0;
  bool bits_flat = false;     // bits_off is a linear address (FarToFlat gave it)
  int32_t pitch = 0;          // bytes between source rows (negative: bottom-up DIB engine surface)
  bool rgb565 = false;        // a 16-bpp source with 5-6-5 masks
  bool chip = false;          // the object-selection flag: take the command path
  bool dest_vram = false;     // the destination is a bitmap in video memory
  uint32_t dest_offset = 0, dest_pitch = 0;
  int32_t dest_width = 0, dest_height = 0;  // what the chip may draw into (screen or bitmap)
  uint32_t compression = 0;
  uint16_t segment_index = 0;         // non-zero: a huge BITMAP
  uint16_t lines_per_segment = 0x7FFF;
  uint16_t fill_bytes = 0;
  uint32_t colour_count = 0;
  uint32_t colour0 = 0, colour1 = 0;  // 1-bpp sources: the colours of 0 and 1 bits
  // The DIB's colour table as read (RGBQUAD dwords, or palette-index words in the 8-bit build),
  // entries past the colour count 0.
  std::array<uint32_t, 256> dib_colours{};
  bool identity = false;              // 8-bit build: IdentityColorTableFlag
  // 8-bit build: the colour matching of true-colour sources (0x00RRGGBB to a palette index).
  uint32_t (*match)(void* ctx, uint32_t rgb) = nullptr;
  void* match_ctx = nullptr;
  uint8_t rop3 = 0;                   // the ROP3 code

  // Filled by the engine.
  Extents src, dst;
  int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
  uint32_t byte_offset = 0;  // of the first source pixel within a row
  uint32_t lead = 0;         // 1 bpp: pixels left in the first byte; 4 bpp: 1 on a low nibble
  uint32_t row_width = 0;    // source pixels converted per row
  bool edge = false;         // the widened row reads past the source row
  uint32_t row_bytes = 0;    // bytes of one converted row in a BounceBuffer half
  bool row_end = false;      // 24 bpp: the row's last pixel is read from exactly its 3 bytes
  bool to555 = false;        // 16 bpp 5-6-5 sources are turned into 5-5-5 (the first generation)
  // 1 bpp: 4 pairs; 4 bpp: 256 pairs; 8 bpp: 256 entries (8-bit build: index tables).
  std::array<uint32_t, 256> table{};
  uint32_t object = 0;       // the scaling object
  int32_t start_y = 0;
  int32_t dest_left = 0, dest_right = 0;
  uint32_t skip_shift = 0;   // decimation: every 2^k-th row
};

}  // namespace kz::core::stretch
