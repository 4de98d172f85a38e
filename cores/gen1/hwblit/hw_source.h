// The source of the chip entries with a source (slots 5 and 7): clipping against the source, the
// source's kind, and the two ways a source in host memory reaches the chip: the image object
// (pixels of the build's depth, uploaded row by row) and the rectangle object's colour expansion
// (1-bit rows with the DRAWMODE's two colours).
//
// Every row but the last is read up to its last whole dword, also past the source's width; the
// last row only up to its last pixel. What lies outside the memory that the source's selector
// covers is never read: it is sent as 0.
#pragma once

#include <cstdint>
#include <optional>

#include "cores/gen1/blit/mem_surface.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

enum class HwSourceKind : uint8_t { Chip, Memory, Mono };

struct HwSource {
  HwSourceKind kind = HwSourceKind::Chip;
  HeaderInfo info;
  ReadBackSource chip;       // Chip: offset and pitch in video memory
  MemSurface surface;        // Memory and Mono
  bool second_table = false; // the 8-bit build's screen read by the processor: its own table
  bool same_as_dest = false; // the very header of the destination
  bool processor_reads_vram = false;  // the 8-bit build's translation: video memory read as Memory
};

// The answer of an entry that stops early (0 bad argument, 1 nothing to draw, -1 not handled).
using Early = std::optional<uint32_t>;

// No source: 0; a header that cannot be read: 0; the rectangle clipped against the source's
// width and height (the destination follows), nothing left: 1.
template <int Bits>
Early ClipToHwSource(HwCall<Bits>& c, HeaderInfo& info);

// The source's kind: on the chip (the screen or a tagged device bitmap), in memory at the build's
// depth, or a 1-bit bitmap; any other depth answers -1, a surface that cannot be walked 0. In
// the 8-bit build, while translation is active, a tagged device bitmap (and, with
// `translate_screen`, the screen) is read by the processor through its header's bits instead,
// after a wait for an empty FIFO (the chip may still be drawing there).
template <int Bits>
Early SortHwSource(HwCall<Bits>& c, const HeaderInfo& info, bool translate_screen, HwSource& out);

// Pixel x of line y of a memory source, translated in the 8-bit build while translation is
// active.
template <int Bits>
uint32_t SourcePixel(HwCall<Bits>& c, const HwSource& s, int32_t x, int32_t y);

// The shape of an upload: the first pixel sent is rounded down to the build's dword, each row
// sends n pixels (whole dwords), and the last row is sent apart when it would read past the
// source's width (rounded up to even in the 8-bit build).
struct UploadShape {
  int32_t lead = 0;  // pixels sent before SrcX
  int32_t n = 0;     // pixels sent per row
  bool last_apart = false;
};
template <int Bits>
UploadShape ShapeUpload(const BltRect& r, int32_t src_width);

// The image object's point, size drawn and size sent for `rows` rows from row `first_row` of
// the rectangle (room already waited for).
template <int Bits>
void WriteImageHeader(HwCall<Bits>& c, const BltRect& r, const UploadShape& u, int32_t first_row,
                      int32_t rows);

// Whether the rows of an upload go from the last to the first: video memory read by the
// processor (the 8-bit build's translation) that is the destination itself, drawn lower down, so
// that every row is read before the chip draws over it. Each row is then an image of its own,
// and SendUploadRows writes the image methods; otherwise the caller writes them once for all rows.
bool RowsBottomUp(const HwSource& s, const BltRect& r);

// The rows, SrcY first (or last: RowsBottomUp). `each_dword`: every dword after its own wait for
// 4 bytes; otherwise the build's bursts.
template <int Bits>
void SendUploadRows(HwCall<Bits>& c, const HwSource& s, const BltRect& r, const UploadShape& u,
                    bool each_dword);

// The raster operation and the colour expansion's seven methods after one wait for 32 bytes,
// then the 1-bit rows as dwords each after a wait for 4 bytes. Colours as sent (marked).
template <int Bits>
void SendExpansion(HwCall<Bits>& c, const HwSource& s, const BltRect& r, uint32_t zero_colour,
                   uint32_t one_colour);

}  // namespace kz::gen1
