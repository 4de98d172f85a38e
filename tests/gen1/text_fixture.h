// A board for the text tests: the processor BitBlt tests' board (screen, device bitmaps in video
// memory, drawing modes), the fonts of fonts/, host records made for one call, and ExtTextOut and
// the glyph cache called as the host calls them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cores/common/records/drawmode.h"
#include "sim/host/host_fonts.h"
#include "tests/gen1/blit_fixture.h"
#include "tests/gen1/text_reference.h"

#ifndef KZ_FONTS_DIR
#error "KZ_FONTS_DIR names the folder of the fonts"
#endif

namespace kz::gen1::test {

inline std::vector<uint8_t> FontFile(const std::string& name) {
  std::vector<uint8_t> f = sim::read_file(std::string(KZ_FONTS_DIR) + "/" + name);
  EXPECT_FALSE(f.empty()) << "cannot read font " << name;
  return f;
}
inline const char* kFixedFont = "misc-fixed-9x15.fnt";
inline const char* kProportionalFont = "misc-fixed-9x15-proportional.fnt";

struct Text {
  sim::FarPtr16 dest;
  int x = 0, y = 0;
  int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
  std::vector<uint32_t> chars;
  bool wide_chars = false;  // chars as 16-bit words
  std::vector<int16_t> widths;
  bool with_widths = false;
  sim::FarPtr16 font;
  uint16_t options = 0;
  uint16_t bk_mode = 1;
  uint32_t colour = 0;
  int16_t char_extra = 0;
  std::optional<int16_t> count;  // wCount when not the length of chars
};

class TextBoard : public BlitBoard {
 public:
  explicit TextBoard(int bits, uint16_t w = 96, uint16_t h = 40) : BlitBoard(bits, w, h) {}
  ~TextBoard() { release(); }

  sim::HostDriver& host() { return rig().host; }

  // Host memory holding these bytes, freed by release().
  sim::FarPtr16 block(const void* data, size_t n) {
    const sim::HostMemory::Block b = host().heap().alloc_block(uint32_t(std::max<size_t>(n, 1)));
    if (n) mem().write_block(b.linear, data, n);
    handles_.push_back(b.handle);
    return {0, b.selector};
  }
  void release() {
    for (uint16_t h : handles_) host().heap().free_block(h);
    handles_.clear();
  }
  sim::FarPtr16 font(const std::vector<uint8_t>& file) {
    const sim::HostFont f = sim::load_font(host(), file);
    handles_.push_back(f.handle);
    return f.info;
  }
  sim::FarPtr16 glyph_set(const sim::GlyphSetContents& contents) {
    const sim::HostGlyphSet s = sim::make_glyph_set(host(), contents);
    handles_.push_back(s.handle);
    return s.ptr;
  }

  // ExtTextOut through row 46.
  uint32_t text_out(const Text& t) {
    sim::TextOutArgs a;
    a.dest = t.dest;
    a.x = int16_t(t.x);
    a.y = int16_t(t.y);
    const int16_t rect[4] = {int16_t(t.clip_left), int16_t(t.clip_top), int16_t(t.clip_right),
                             int16_t(t.clip_bottom)};
    a.clip_rect = block(rect, sizeof rect);
    std::vector<uint8_t> s;
    for (uint32_t c : t.chars) {
      s.push_back(uint8_t(c));
      if (t.wide_chars) s.push_back(uint8_t(c >> 8));
    }
    a.string = block(s.data(), s.size());
    a.count = t.count ? *t.count : int16_t(t.chars.size());
    a.font = t.font;
    a.drawmode = drawmode(t.bk_mode, 0x1234, t.colour);
    mem().write16(m().desc.linear(a.drawmode, 0x18, sim::Access::Write) + 0x16, uint16_t(t.char_extra));
    if (t.with_widths) a.char_widths = block(t.widths.data(), 2 * t.widths.size());
    a.options = t.options;
    return host().call(14, sim::ext_text_out_frame(a));
  }

  // All of video memory.
  std::vector<uint8_t> vram() {
    rig().chip_idle();
    const uint32_t n = host().config().vram_size;
    std::vector<uint8_t> v(n);
    mem().read_block(host().vram_base(), v.data(), n);
    return v;
  }
  // `before` with the surface's pixels replaced by the image's.
  std::vector<uint8_t> with_image(std::vector<uint8_t> before, const Surface& s, const RefImage& img) {
    const uint32_t bytes = uint32_t(bits()) / 8;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const uint32_t at = s.pixel_address(x, y) - host().vram_base(), v = img.at(x, y);
        std::memcpy(&before[at], &v, bytes);
      }
    return before;
  }

  // The pixel that a text colour leaves in the destination (its colour bits).
  uint32_t stored(uint32_t colour) const {
    return colour & (bits() == 8 ? 0xFFu : bits() == 16 ? 0x7FFFu : 0xFFFFFFu);
  }

 private:
  std::vector<uint16_t> handles_;
};

// The first byte at which two video-memory images differ, as a message; "" when they agree.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      char b[96];
      std::snprintf(b, sizeof b, "video memory +0x%zX: 0x%02X instead of 0x%02X", i, got[i], want[i]);
      return b;
    }
  return "";
}

}  // namespace kz::gen1::test
