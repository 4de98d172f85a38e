/*
 * Saves one screen rectangle and later puts it back or drops it, each call running through a
 * short-lived ScreenSave object whose run() dispatches on the command in the host's frame. A save
 * tries offscreen video memory first and falls back to a heap block. Which of the two is held is
 * told by deDriverReserved in the save descriptor and by the block address in ScreenSaveState, and
 * restore and discard look at both. A save is refused while either is set, so a restore or discard
 * must come between two saves.
 */
#include "cores/gen1/save_screen.h"

#include <optional>

#include "cores/common/host_access.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/blit/blit_traits.h"
#include "cores/gen1/blit/read_back.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hwblit/hw_call.h"

namespace kz::gen1 {

namespace {

namespace de = core::dibengine;
namespace sb = save_block;

constexpr uint16_t kSave = 0, kRestore = 1, kDiscard = 2;
constexpr uint32_t kPolicyForbids = 0x0C;  // dword of the offscreen policy record

struct Rect {
  int32_t left, top, right, bottom;
  uint32_t top_left() const { return XY(left, top); }
  uint32_t bottom_right() const { return XY(right, bottom); }
};

template <int Bits>
class ScreenSave {
 public:
  using T = BlitTraits<Bits>;

  ScreenSave(BlitEnv& env, core::OffscreenManager& offscreen, core::SmallHeap& heap, ScreenSaveState& st)
      : env_(env), offscreen_(offscreen), heap_(heap), st_(st),
        descriptor_(sim::FarPtr16::from_dword(env.glue.scratch().area_16e)) {}

  uint32_t run() {
    // Twelve bytes reach just to the end of lpRect, the dword at +0x08.
    const std::optional<uint32_t> frame =
        core::Reach(env_.m(), env_.r.frame_selector, uint16_t(env_.r.frame_pointer), 0x0C, sim::Access::Read);
    if (!frame) return 0;
    const uint16_t command = env_.mem().read16(*frame + 0x06);
    const sim::FarPtr16 lp = sim::FarPtr16::from_dword(env_.mem().read32(*frame + 0x08));
    switch (command) {
      case kSave: return save(lp);
      case kRestore: return restore(lp);
      case kDiscard: return discard();
      default: return 0;
    }
  }

 private:
  // Coordinates are sign-extended to 32 bits, so a left of -1 stays negative for the screen check
  // in save(), and the width and height subtractions cannot overflow.
  std::optional<Rect> read_rect(sim::FarPtr16 lp) const {
    if (lp.is_null()) return std::nullopt;
    const std::optional<uint32_t> at = core::Reach(env_.m(), lp, 8, sim::Access::Read);
    if (!at) return std::nullopt;
    const core::RecordView v(env_.mem(), *at);
    return Rect{v.s16(0), v.s16(2), v.s16(4), v.s16(6)};
  }
  // The save descriptor, a DIB-engine header in the host's scratch area.
  std::optional<core::RecordView> descriptor() const {
    // Write access is asked for even by callers that only read, because the same view is used to
    // fill in the header and to clear deDriverReserved.
    const std::optional<uint32_t> at = core::Reach(env_.m(), descriptor_, de::kSize, sim::Access::Write);
    if (!at) return std::nullopt;
    return core::RecordView(env_.mem(), *at);
  }
  // An unreachable descriptor counts as nothing held. When this is true, descriptor() has just
  // succeeded, which restore() and discard() rely on when they dereference it.
  bool vram_held() const {
    const std::optional<core::RecordView> d = descriptor();
    return d && d->u32(de::kDriverReserved) != 0;
  }
  // No policy record means allowed. A record that is not in RAM, or whose dword is not 0, sends
  // the save to the heap.
  bool offscreen_allowed() const {
    const uint32_t policy = env_.hw().u32(hwinfo::kOffscreenPolicy);
    return !policy || (env_.mem().is_ram(policy + kPolicyForbids, 4) && !env_.mem().read32(policy + kPolicyForbids));
  }
  uint32_t screen_pitch() const { return env_.hw().u32(hwinfo::kPitch); }
  Fifo fifo() const { return Fifo(env_.m(), env_.glue.hw_info_block(), env_.st.fence_word); }

  // Subchannel 2: the source surface, then the destination surface.
  static void surfaces(Fifo& f, uint32_t src_pitch, uint32_t src_offset, uint32_t dst_pitch, uint32_t dst_offset) {
    // Six entries of 4 bytes each. The destination surface is bound last, so later writes to this
    // subchannel reach it.
    f.wait_for_room(24, kSurfaceSub);
    f.bind(kSurfaceSub, kSourceSurface);
    f.write(kSurfaceSub, 0x308, src_pitch);
    f.write(kSurfaceSub, 0x30C, src_offset);
    f.bind(kSurfaceSub, kDestSurface);
    f.write(kSurfaceSub, 0x308, dst_pitch);
    f.write(kSurfaceSub, 0x30C, dst_offset);
  }
  // The blit object under SRCCOPY, from `from` to `to`.
  void blit(Fifo& f, uint32_t from, uint32_t to, uint32_t size) const {
    const core::RecordView hw = env_.hw();
    // The hardware info block remembers the object bound to subchannel 7, which other drawing code
    // may have changed. The bind and its 4 bytes of room are needed only when it differs, and the
    // record must be updated with it.
    const bool bind = hw.u32(hwinfo::kSubch7Handle) != kBlitObject;
    f.wait_for_room(bind ? 20 : 16, kBlitSub);
    if (bind) {
      f.bind(kBlitSub, kBlitObject);
      hw.set_u32(hwinfo::kSubch7Handle, kBlitObject);
    }
    f.write(kRopSub, 0x300, 0xCC);
    f.write(kBlitSub, 0x300, from);
    f.write(kBlitSub, 0x304, to);
    f.write(kBlitSub, 0x308, size);
  }

  uint32_t save(sim::FarPtr16 lp) {
    const std::optional<Rect> r = read_rect(lp);
    // This test precedes the writes to the descriptor, which still describes the earlier save
    // while one is held.
    if (!r || st_.block || vram_held()) return 0;
    const int32_t w = r->right - r->left, h = r->bottom - r->top;
    if (w <= 0 || h <= 0) return 0;
    // Only what lies on the visible screen can be read back and put back.
    if (r->left < 0 || r->top < 0 || r->right > env_.hw().u16(hwinfo::kVisibleWidth) ||
        r->bottom > env_.hw().u16(hwinfo::kVisibleHeight))
      return 0;
    const std::optional<core::RecordView> d = descriptor();
    if (!d) return 0;
    d->set_u16(de::kType, de::kTypeValue);
    d->set_u16(de::kVersion, de::kVersionValue);
    d->set_u32(de::kReserved1, env_.vram_tag());
    d->set_u8(de::kBitsPixel, uint8_t(Bits));
    d->set_u16(de::kWidth, uint16_t(w));
    d->set_u16(de::kHeight, uint16_t(h));
    // The result is tested as signed: 0 and values with bit 31 set, such as 0xFFFFFFFF, both count
    // as failure and lead to the heap.
    if (offscreen_allowed() && int32_t(offscreen_.alloc_bitmap_near(env_.r, descriptor_.dword())) > 0)
      return save_to_vram(*r, *d, w, h);
    return save_to_heap(*r, w, h);
  }

  uint32_t save_to_vram(const Rect& r, const core::RecordView& d, int32_t w, int32_t h) {
    st_.top_left = r.top_left();
    st_.bottom_right = r.bottom_right();
    st_.size = XY(w, h);
    Fifo f = fifo();
    // Pitch and offset are read from the descriptor only now, after the allocation; save() itself
    // never sets them.
    surfaces(f, screen_pitch(), 0, d.u32(de::kDeltaScan), d.u32(de::kDriverReserved));
    blit(f, r.top_left(), 0, st_.size);
    // The destination surface still points at the saved copy. It is set back to the screen, or
    // later drawing through it would land in offscreen memory.
    f.wait_for_room(8, kSurfaceSub);
    f.write(kSurfaceSub, 0x308, screen_pitch());
    f.write(kSurfaceSub, 0x30C, 0);
    return 1;
  }

  uint32_t save_to_heap(const Rect& r, int32_t w, int32_t h) {
    const uint32_t p = ChunkLineBytes<Bits>(uint32_t(w));
    if (p > T::kBounceHalf) return 0;  // not one line fits a half
    // Computed in 64 bits so that a large rectangle cannot wrap to a small allocation.
    const uint64_t bytes = sb::kRows + uint64_t(p) * uint64_t(h);
    if (bytes > 0xFFFFFFFFu) return 0;
    const uint32_t block = heap_.alloc(env_.r, uint32_t(bytes));
    if (!block) return 0;
    const core::RecordView b(env_.mem(), block);
    b.set_u32(sb::kTopLeft, r.top_left());
    b.set_u32(sb::kBottomRight, r.bottom_right());
    b.set_u32(sb::kSize, XY(w, h));
    b.set_u32(sb::kRowsAddress, block + sb::kRows);
    {
      // The rows come back through the halves in chunks of at most half the rectangle.
      ReadBack<Bits> rb(env_, ReadBackSource{0, screen_pitch()}, r.left, r.top, w, h, h, uint32_t(h));
      if (rb.start()) {
        st_.block = block;
        // Rows are stored p bytes apart without gaps, so a chunk moves in one piece: with p = 64,
        // a chunk of 10 rows from row 20 puts 640 bytes at kRows + 1280.
        rb.run([&](int32_t row, int32_t rows, uint32_t from, uint32_t) {
          env_.mem().move(block + sb::kRows + uint32_t(row) * p, from, size_t(uint32_t(rows)) * p);
        });
        return 1;
      }
    }
    // Reached when the read-back could not start; st_.block is still 0, so nothing is held.
    heap_.free(env_.r, block);
    return 0;
  }

  uint32_t restore(sim::FarPtr16 lp) {
    const std::optional<Rect> r = read_rect(lp);
    if (!r) return 0;
    if (vram_held()) {
      // Another rectangle is refused with the save left in place, so a matching restore or a
      // discard can still follow.
      if (r->top_left() != st_.top_left || r->bottom_right() != st_.bottom_right) return 0;
      const core::RecordView d = *descriptor();
      {
        Fifo f = fifo();
        surfaces(f, d.u32(de::kDeltaScan), d.u32(de::kDriverReserved), screen_pitch(), 0);
        blit(f, 0, st_.top_left, st_.size);
        // The copy is done before its block goes back to the heap.
        f.wait_for_empty(kBlitSub);
      }
      // The copy is used up: after a restore, a second one finds nothing held and answers 0.
      release_vram(d);
      return 1;
    }
    if (!st_.block) return 0;
    const uint32_t block = st_.block;
    const core::RecordView b(env_.mem(), block);
    if (b.u32(sb::kTopLeft) != r->top_left() || b.u32(sb::kBottomRight) != r->bottom_right()) return 0;
    st_.block = 0;
    const uint32_t w = b.u16(sb::kSize), h = b.u16(sb::kSize + 2);
    // Must be the same computation as in save_to_heap(), since the block does not store its row
    // length.
    const uint32_t p = ChunkLineBytes<Bits>(w);
    {
      Fifo f = fifo();
      f.wait_for_room(16, kImageSub);
      f.write(kRopSub, 0x300, 0xCC);
      f.write(kImageSub, 0x304, b.u32(sb::kTopLeft));
      f.write(kImageSub, 0x308, XY(int32_t(w), int32_t(h)));
      // The second size counts the padding pixels of each row. If a width of 5 at 8 bits gives p =
      // 8, the image is drawn 5 wide but fed 8 wide.
      f.write(kImageSub, 0x30C, XY(int32_t(p / T::kBytes), int32_t(h)));
      for (uint32_t y = 0; y < h; ++y) {
        const uint32_t row = block + sb::kRows + y * p;
        uint32_t k = 0;
        // Four dwords per wait go to 0x400 to 0x40C, and the rest singly to 0x400. A row of 40
        // bytes takes two groups and two single dwords; p is a multiple of 4, so nothing is left
        // over.
        for (; p - k >= 16; k += 16) {
          f.wait_for_room(16, kImageSub);
          for (uint32_t j = 0; j < 16; j += 4)
            f.write(kImageSub, uint16_t(0x400 + j), env_.mem().read32(row + k + j));
        }
        for (; p - k >= 4; k += 4) {
          f.wait_for_room(4, kImageSub);
          f.write(kImageSub, 0x400, env_.mem().read32(row + k));
        }
      }
    }
    heap_.free(env_.r, block);
    return 1;
  }

  // Works with either kind of save or with none, so it can be repeated.
  uint32_t discard() {
    if (vram_held()) release_vram(*descriptor());
    if (st_.block) {
      heap_.free(env_.r, st_.block);
      st_.block = 0;
    }
    return 1;
  }

  // The free call comes first, while the descriptor is still intact; clearing deDriverReserved
  // then makes vram_held() false and allows the next save.
  void release_vram(const core::RecordView& d) {
    offscreen_.free_bitmap_near(env_.r, descriptor_.dword());
    d.set_u32(de::kDriverReserved, 0);
  }

  BlitEnv& env_;
  core::OffscreenManager& offscreen_;
  core::SmallHeap& heap_;
  ScreenSaveState& st_;
  const sim::FarPtr16 descriptor_;
};

}  // namespace

template <int Bits>
uint32_t HwSaveScreenBitmap(BlitEnv& env, core::OffscreenManager& offscreen, core::SmallHeap& heap,
                            ScreenSaveState& st) {
  return ScreenSave<Bits>(env, offscreen, heap, st).run();
}

// The template body is visible only here, so each pixel depth in use needs its own instantiation.
template uint32_t HwSaveScreenBitmap<8>(BlitEnv&, core::OffscreenManager&, core::SmallHeap&, ScreenSaveState&);
template uint32_t HwSaveScreenBitmap<16>(BlitEnv&, core::OffscreenManager&, core::SmallHeap&, ScreenSaveState&);
template uint32_t HwSaveScreenBitmap<32>(BlitEnv&, core::OffscreenManager&, core::SmallHeap&, ScreenSaveState&);

}  // namespace kz::gen1
