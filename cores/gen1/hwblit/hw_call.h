// One call of a chip BitBlt entry (slots 4 to 7): its frame, its destination (the screen, or a
// device bitmap in video memory, told by VramTag), the build's FIFO writer and the 8-bit build's
// colour translation; and the method writes that the entries share: the destination surface
// switched to a bitmap and back, the subchannel-7 binding, the default clip.
//
// Every rectangle is cut to its destination first (the screen's visible area, or the device
// bitmap's width and height, and never past the chip's default clip of 2048 x 16384), so that a
// rectangle that starts above or left of the destination or runs past its far edges draws only
// into it, and every size sent fits the chip's 16-bit fields. Every group of writes waits for room
// first; the free count is stored back when the call ends (the FIFO writer's destructor).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "cores/common/host_access.h"
#include "cores/common/host_shared_block.h"
#include "cores/common/records/bitblt_frame.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/blit/blit_env.h"
#include "cores/gen1/blit/blit_frame.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_build.h"

namespace kz::gen1 {

// Subchannels as set-up leaves them, and the objects the entries bind.
inline constexpr uint8_t kClipSub = 0, kRopSub = 1, kSurfaceSub = 2, kRectSub = 3, kImageSub = 4,
                         kPatternSub = 6, kBlitSub = 7;
inline constexpr uint32_t kDestSurface = 0x1F00, kSourceSurface = 0x1F05, kBlitObject = 0x1700,
                          kImageObject = 0x1300, kLineObject = 0x1100;
inline constexpr uint32_t kDefaultClipSize = 0x40000800;  // 2048 wide (low half), 16384 high

// A point or size with X (or the width) in the low half.
inline uint32_t XY(int32_t x, int32_t y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }
inline int32_t EvenUp(int32_t v) { return (v + 1) & ~1; }

// The 8-bit build's translation of colour indices through the host's 256-word tables, active
// while the HostSharedBlock's translate-active byte is set; a table outside memory translates
// nothing.
struct Translator {
  sim::LinearMemory* mem = nullptr;
  bool active = false;
  uint32_t table = 0, second = 0;  // +0x50 and +0x54
  uint32_t colour(uint32_t c) const { return active && table ? mem->read16(table + 2 * (c & 0xFF)) : c; }
  uint8_t index(uint8_t b, bool second_table = false) const {
    const uint32_t t = second_table ? second : table;
    return active && t ? uint8_t(mem->read16(t + 2 * uint32_t(b))) : b;
  }
};

template <int Bits>
Translator ReadTranslator(BlitEnv& env) {
  Translator t;
  if constexpr (HwBuild<Bits>::kTranslates) {
    const core::RecordView hsb = env.glue.shared();
    t.mem = &env.mem();
    t.active = hsb.u8(core::hsb::kTranslateActive) != 0;
    auto usable = [&](uint32_t a) { return env.mem().is_ram(a, 0x200) ? a : 0; };
    t.table = usable(hsb.u32(core::hsb::kTranslateTable));
    t.second = usable(hsb.u32(core::hsb::kSecondTable));
  }
  return t;
}

// The destination: a device bitmap in video memory (deReserved1 is VramTag) with its pitch and
// offset, or the screen.
struct HwDest {
  bool tagged = false;
  uint32_t pitch = 0, offset = 0;
  int32_t width = 0, height = 0;  // what the chip may draw into
};

// The chip's default clip: the most any destination takes.
inline constexpr int32_t kChipClipWidth = 2048, kChipClipHeight = 16384;

template <int Bits>
class HwCall {
 public:
  using Build = HwBuild<Bits>;

  explicit HwCall(BlitEnv& e)
      : env(e), fifo(e.m(), e.glue.hw_info_block(), e.st.fence_word), tr(ReadTranslator<Bits>(e)) {
    frame = ReadBitBltFrame(e.m(), e.r);
    if (!frame) return;
    rop_word = e.mem().read16(frame->frame + core::bitblt_frame::kRopCode);
    rop = uint8_t(rop_word);
    dest_ok_ = ReadDest(frame->dest);
  }
  // The frame and the destination header are readable.
  bool ok() const { return frame && dest_ok_; }

  uint32_t screen_pitch() const { return env.hw().u32(hwinfo::kPitch); }
  uint32_t mark(uint32_t c) const { return c | Build::kMark; }
  // The destination's surface values: the bitmap's, or the screen's.
  uint32_t dest_pitch() const { return dest.tagged ? dest.pitch : screen_pitch(); }
  uint32_t dest_offset() const { return dest.tagged ? dest.offset : 0; }

  // Subchannel 2's surface: pitch and offset after a wait for 8 bytes.
  void write_surface(uint32_t pitch, uint32_t offset, bool offset_first) {
    fifo.wait_for_room(8, kSurfaceSub);
    if (offset_first) {
      fifo.write(kSurfaceSub, 0x30C, offset);
      fifo.write(kSurfaceSub, 0x308, pitch);
    } else {
      fifo.write(kSurfaceSub, 0x308, pitch);
      fifo.write(kSurfaceSub, 0x30C, offset);
    }
  }
  // A device bitmap gets the destination surface before the drawing and the screen's after it.
  void surface_to_bitmap(bool offset_first = false) {
    if (dest.tagged) write_surface(dest.pitch, dest.offset, offset_first);
  }
  void surface_to_screen(bool offset_first = false) {
    if (dest.tagged) write_surface(screen_pitch(), 0, offset_first);
  }
  // Cuts the rectangle to the destination (moving the source along when it has one); false when
  // nothing is left.
  bool clip_to_dest(BltRect& r, bool with_source) const {
    return ClipToDestination(r, std::min(dest.width, kChipClipWidth),
                             std::min(dest.height, kChipClipHeight), with_source);
  }
  // The blit object on subchannel 7 unless HwInfoBlock records it there (room already waited for).
  void bind_blit() {
    const core::RecordView hw = env.hw();
    if (hw.u32(hwinfo::kSubch7Handle) == kBlitObject) return;
    fifo.bind(kBlitSub, kBlitObject);
    hw.set_u32(hwinfo::kSubch7Handle, kBlitObject);
  }
  bool blit_bound() const { return env.hw().u32(hwinfo::kSubch7Handle) == kBlitObject; }
  // The clip (subchannel 0), room already waited for.
  void write_clip(int32_t x, int32_t y, int32_t w, int32_t h) {
    fifo.write(kClipSub, 0x300, XY(x, y));
    fifo.write(kClipSub, 0x304, XY(w, h));
  }
  void default_clip() {
    fifo.wait_for_room(8, kClipSub);
    fifo.write(kClipSub, 0x300, 0);
    fifo.write(kClipSub, 0x304, kDefaultClipSize);
  }

  BlitEnv& env;
  std::optional<BitBltCall> frame;
  uint16_t rop_word = 0;  // written to the raster-operation method as the frame holds it
  uint8_t rop = 0;        // the code, for decisions and table look-ups
  HwDest dest;
  Fifo fifo;
  Translator tr;

 private:
  bool ReadDest(sim::FarPtr16 p) {
    namespace de = core::dibengine;
    const sim::Machine& m = env.m();
    const std::optional<uint32_t> at = core::Reach(m, p, de::kDeltaScan, sim::Access::Read);
    if (!at) return false;
    const uint32_t h = *at;
    const uint32_t tag = env.vram_tag();
    dest.tagged = tag && env.mem().read32(h + de::kReserved1) == tag;
    if (!dest.tagged) {
      // The screen's surface: its visible area.
      dest.width = env.hw().u16(hwinfo::kVisibleWidth);
      dest.height = env.hw().u16(hwinfo::kVisibleHeight);
      return true;
    }
    if (!core::Reach(m, p, de::kSize, sim::Access::Read)) return false;
    dest.pitch = env.mem().read32(h + de::kDeltaScan);
    dest.offset = env.mem().read32(h + de::kDriverReserved);
    dest.width = int16_t(env.mem().read16(h + de::kWidth));
    dest.height = int16_t(env.mem().read16(h + de::kHeight));
    return true;
  }
  bool dest_ok_ = false;
};

}  // namespace kz::gen1
