// What a SetDIBitsToDevice entry reads before it draws, the same in both generations: its
// HostFrame, the clip rectangle, the destination (the screen, or a device bitmap in video memory
// told by VramTag), and where the DIB's lines or its encoded stream lie in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cores/common/dib/dib_band.h"
#include "cores/common/dib/dib_header.h"
#include "cores/common/entry_glue.h"
#include "sim/machine/far_ptr.h"
#include "sim/machine/machine.h"

namespace kz::core::dib {

// SetDIBitsToDevice HostFrame: offsets from the frame pointer.
namespace frame {
inline constexpr uint32_t kColorInfo = 0x06;   // 16:16
inline constexpr uint32_t kBitmapInfo = 0x0A;  // 16:16
inline constexpr uint32_t kBits = 0x0E;        // 16:16
inline constexpr uint32_t kDrawMode = 0x12;    // 16:16, not read
inline constexpr uint32_t kClipRect = 0x16;    // 16:16, null: no clip
inline constexpr uint32_t kNumScans = 0x1A;    // signed 16
inline constexpr uint32_t kStartScan = 0x1C;   // signed 16
inline constexpr uint32_t kDestY = 0x1E;       // signed 16
inline constexpr uint32_t kDestX = 0x20;       // signed 16
inline constexpr uint32_t kPDevice = 0x22;     // 16:16
inline constexpr uint32_t kSize = 0x26;
}  // namespace frame

struct DibFrame {
  sim::FarPtr16 color_info, bitmap_info, bits, clip_rect, pdevice;
  int32_t num_scans = 0, start_scan = 0, dest_y = 0, dest_x = 0;
};
// Null when the frame is not readable where the registers place it.
std::optional<DibFrame> ReadDibFrame(sim::Machine& m, const sim::Regs& r);

// The RECT (left, top, right, bottom as signed 16-bit words). Null when the pointer is null or
// the rectangle cannot be read (then the transfer has no clip).
std::optional<ClipRect> ReadClipRect(sim::Machine& m, sim::FarPtr16 p);

// The destination. Null when the header is null or cannot be read.
struct DibDest {
  bool tagged = false;   // a device bitmap in video memory
  uint32_t pitch = 0;    // its deDeltaScan
  uint32_t offset = 0;   // its deDriverReserved: where its bits lie in video memory
  int32_t width = 0, height = 0;  // its deWidth and deHeight
};
std::optional<DibDest> ReadDibDest(sim::Machine& m, sim::FarPtr16 p, uint32_t vram_tag);

// Buffer lines of an uncompressed DIB: line j at base + j * stride.
struct DibLines {
  uint32_t base = 0;
  uint32_t stride = 0;
  bool flat = false;  // reached through FarToFlat
  uint32_t line(int32_t j) const { return base + uint32_t(j) * stride; }
};
// The buffer lines lo to hi (lo <= hi), of which `bytes` each are read: through lpBits's
// selector when it covers them all and they lie in memory; else through the flat address FarToFlat gives, when those
// lines lie in the memory block that holds the flat address. Null when neither.
std::optional<DibLines> LocateLines(CoreGlue& glue, sim::Regs& r, sim::FarPtr16 bits,
                                    uint32_t stride, int32_t lo, int32_t hi, uint32_t bytes);

// An encoded stream of `size` bytes (biSizeImage) at lpBits: through its selector when that
// covers it, else through FarToFlat; either way cut to the memory the stream's address lies in.
// Empty when nothing of it can be read.
std::span<const uint8_t> LocateStream(CoreGlue& glue, sim::Regs& r, sim::FarPtr16 bits,
                                      uint32_t size);

// The destination and clip of a transfer whose header passed its checks.
struct DibTarget {
  DibDest dest;
  ClipRect clip;
  bool clip_given = false;
};
// 0 for a null bits pointer or destination, or a destination header or clip rectangle that cannot
// be read. The clip (the frame's, or `fallback` without one) is cut to the destination: a device
// bitmap's size, or the visible screen of screen_w x screen_h.
Early ReadDibTarget(sim::Machine& m, const DibFrame& f, uint32_t vram_tag, int32_t screen_w,
                    int32_t screen_h, const ClipRect& fallback, DibTarget& out);

// The 8-bit builds' table of 65,536 palette indices for 16-bit pixels (lpColorInfo): a readable
// selector with a limit of at least 0xFFFF that covers the table. Null otherwise.
const uint8_t* ColourInfoTable(sim::Machine& m, sim::FarPtr16 p);

// The columns and lines an uncompressed transfer draws.
struct DibSpan {
  int32_t x = 0, w = 0;  // wDestX, and the width after the right clip
  Band band;             // the lines (band.lines is L, band.y the row of the first)
  int32_t skip = 0;      // DIB pixels cut by the left clip in software
  int32_t xc = 0, wc = 0;  // the first column and the width drawn after it
};
// Nothing when the width or the band is empty (answer 0). The left clip is cut in software from
// 8 bits per pixel on (the chip's clip does it below); at 8 bits a single line narrower than
// `round_below` pixels keeps its skip a multiple of 4. wc may be 0 or less: the left clip took
// everything.
std::optional<DibSpan> ClipSpan(const DibFrame& f, const DibHeader& h, const ClipRect& clip, int32_t round_below);

// Where the processor writes the lines itself: the linear address of pixel (xc, Y) of a
// destination at `base` (linear) with `pitch`, when all L lines of wc pixels of `px_bytes` lie in
// memory. Nothing otherwise.
std::optional<uint32_t> DirectFirst(sim::Machine& m, uint64_t base, uint32_t pitch, const DibSpan& s, uint32_t px_bytes);

}  // namespace kz::core::dib
