// The stretch entries of both generations: StretchBltDispatch (slot 40) and
// StretchDIBitsDispatch (slot 42). They read the HostFrame, refuse what the stretch engine cannot
// do, hand requests of equal extents to the core's own BitBlt and SetDIBitsToDevice rows (a frame
// built in the host scratch buffer, called far as the host would), copy a stretched screen or
// video-memory source into a temporary bitmap first, and otherwise fill a StretchRecord and run
// the stretch engine, whose result they return. What a generation does differently (its records'
// values, its colour rules, whether it has the BitBlt rows, its channel to the chip) comes in a
// StretchGeneration.
#pragma once

#include <cstdint>
#include <functional>

#include "cores/common/entry_glue.h"
#include "cores/common/stretch/stretch_engine.h"
#include "cores/common/stretch/stretch_record.h"
#include "sim/machine/regs.h"

namespace kz::core::stretch {

// The StretchBlt HostFrame (offsets from the frame pointer).
namespace stretch_frame {
inline constexpr uint32_t kClipRect = 0x06;
inline constexpr uint32_t kDrawMode = 0x0A;
inline constexpr uint32_t kPBrush = 0x0E;
inline constexpr uint32_t kRop3 = 0x12;
inline constexpr uint32_t kSrcExtents = 0x16;  // height, width, y, x
inline constexpr uint32_t kSrcDev = 0x1E;
inline constexpr uint32_t kDestExtents = 0x22;
inline constexpr uint32_t kDestDev = 0x2A;
inline constexpr uint32_t kSize = 0x2E;
}  // namespace stretch_frame

// The StretchDIBits HostFrame.
namespace stretch_dib_frame {
inline constexpr uint32_t kClipRect = 0x06;
inline constexpr uint32_t kDrawMode = 0x0A;
inline constexpr uint32_t kRop3 = 0x12;
inline constexpr uint32_t kTranslate = 0x16;   // 8-bit build: handed on as lpColorInfo
inline constexpr uint32_t kBitmapInfo = 0x1A;
inline constexpr uint32_t kBits = 0x1E;
inline constexpr uint32_t kSrcExtents = 0x22;  // height, width, y (lines from the bottom), x
inline constexpr uint32_t kDestExtents = 0x2A;
inline constexpr uint32_t kPDevice = 0x34;
inline constexpr uint32_t kSize = 0x38;
}  // namespace stretch_dib_frame

// Scratch-buffer offsets of the forwarded frame and of the temporary copy's header.
inline constexpr uint32_t kForwardFrame = 0x1388;
inline constexpr uint32_t kTempCopyHeader = 0xFF00;

// The 8-bit build's colour matching of true-colour sources (RgbToPaletteIndex of the core), and
// the forgetting of its cached colour before a call's first row.
struct StretchColourMatch {
  uint32_t (*match)(void* ctx, uint32_t rgb) = nullptr;
  void (*forget)(void* ctx) = nullptr;
  void* ctx = nullptr;

  // Hands the matching to the record and, for sources of 16 bits per pixel or more, the
  // forgetting to the build.
  void apply(StretchRecord& rec, StretchBuild& build) const;
};

struct StretchGeneration {
  uint32_t vram_tag = 0;  // HwInfoBlock's VramTag
  uint32_t screen = 0;    // the screen's PDevice, as a 16:16 dword
  uint16_t hw_flags = 0;  // HwInfoBlock's flags word
  // BitBlt rows 5 and 9 exist: they take the requests of equal extents and copy a stretched
  // screen or video-memory source into the temporary bitmap. Without them both answer -1.
  bool blt_rows = true;
  // A 16-bpp StretchBlt source holds 5-6-5 pixels (the screen's own format), not 5-5-5.
  bool blt_565 = false;
  // The colours of a 1-bpp source in the 16- and 32-bit builds: from the DRAWMODE's TextColor
  // and bkColor (StretchBlt) and from the first two RGBQUADs (StretchDIBits).
  uint32_t (*mono_blt)(uint32_t colour) = nullptr;
  uint32_t (*mono_dib)(uint32_t quad) = nullptr;
  // The stretch engine over the generation's channel.
  std::function<int32_t(StretchRecord&, const StretchInput&)> run;
};

template <int Bits>
uint32_t StretchBltDispatch(CoreGlue& glue, sim::Regs& r, const StretchGeneration& gen);
template <int Bits>
uint32_t StretchDIBitsDispatch(CoreGlue& glue, sim::Regs& r, const StretchGeneration& gen);

}  // namespace kz::core::stretch
