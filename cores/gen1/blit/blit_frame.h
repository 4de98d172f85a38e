// The BitBlt frame, the drawing mode and the clipping are shared by both generations
// (cores/common/blit_frame.h); the first generation's code names them here.
#pragma once

#include "cores/common/blit_frame.h"

namespace kz::gen1 {

using core::BitBltCall;
using core::BltRect;
using core::ClipToDestination;
using core::ClipToSource;
using core::DrawMode;
using core::ReadBitBltFrame;
using core::ReadDrawMode;
using core::WriteFrameSource;

}  // namespace kz::gen1
