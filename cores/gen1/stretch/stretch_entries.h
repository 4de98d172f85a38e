// The stretch entries of the first generation: StretchBltDispatch (slot 40) and
// StretchDIBitsDispatch (slot 42). They read the HostFrame, refuse what the stretch engine cannot
// do, hand requests of equal extents to the core's own BitBlt and SetDIBitsToDevice rows (a frame
// built in the host scratch buffer, called far as the host would), copy a stretched screen or
// video-memory source into a temporary bitmap first, and otherwise fill a StretchRecord and run
// the stretch engine (cores/common/stretch), whose result they return.
#pragma once

#include <cstdint>

#include "cores/gen1/blit/blit_env.h"

namespace kz::gen1 {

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
};

template <int Bits>
uint32_t StretchBltDispatch(BlitEnv& env, const StretchColourMatch& colours = {});
template <int Bits>
uint32_t StretchDIBitsDispatch(BlitEnv& env, const StretchColourMatch& colours = {});

}  // namespace kz::gen1
