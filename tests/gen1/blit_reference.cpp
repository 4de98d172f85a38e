/*
 * Computes, one pixel at a time, the picture and result code that a blit should give, for tests to
 * compare with. RefBlit clips the rectangle, settles which operands take part, turns the brush
 * into a MonoPattern or ColourPattern, and combines the operands of each pixel through Rop3Bits. A
 * call with a span list goes through RefSpans, which calls RefBlit again for single lines. Nothing
 * is kept between calls: the destination image is the only thing changed.
 */
#include "tests/gen1/blit_reference.h"

#include <algorithm>
#include <cstdlib>

namespace kz::gen1::test {

// Each bit position looks up its result in the code, indexed by pattern, source and destination as
// a number from 0 to 7. For 0xCC the set entries are 2, 3, 6 and 7, those with the source bit set,
// so the result equals s.
uint32_t Rop3Bits(uint8_t code, uint32_t d, uint32_t p, uint32_t s) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i) {
    const unsigned idx = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
    r |= uint32_t((code >> idx) & 1) << i;
  }
  return r;
}

namespace {

constexpr uint32_t kDeclined = 0xFFFFFFFF;

// The source matters if two table entries that differ only in index bit 1 disagree. In 0xB8 entry
// 1 is 0 and entry 3 is 1, so it reads the source; 0xF0 has no such pair.
bool ReadsS(uint8_t c) {
  for (int i = 0; i < 8; ++i)
    if (((c >> i) & 1) != ((c >> (i ^ 2)) & 1)) return true;
  return false;
}
// Entries four apart are the two halves of the code, so this is true exactly when its hex digits
// differ: 0xF0 yes, 0xCC no.
bool ReadsP(uint8_t c) {
  for (int i = 0; i < 8; ++i)
    if (((c >> i) & 1) != ((c >> (i ^ 4)) & 1)) return true;
  return false;
}

uint32_t PixelMask(int bits) { return bits == 8 ? 0xFF : bits == 16 ? 0x7FFF : 0xFFFFFF; }
// 32 bits need their own case because shifting a 32-bit value by 32 is undefined.
uint32_t AllBits(int bits) { return bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1; }

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int sh = 0; sh < 24; sh += 8) d += std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF));
  return d;
}
uint32_t Palette(const uint8_t* pal, uint32_t i) {
  i &= 0xFF;
  return uint32_t(pal[4 * i]) | uint32_t(pal[4 * i + 1]) << 8 | uint32_t(pal[4 * i + 2]) << 16;
}

// The pattern bit of a 1-bit destination pixel; sets `refuse` for a hatched transparent brush.
struct MonoPattern {
  uint8_t rows[8];
  bool solid = false;
  uint8_t solid_byte = 0;
  unsigned bit(int x, int y) const {
    // Bit 7 is the leftmost pixel. Callers pass destination coordinates, so the pattern is
    // anchored to the bitmap's origin, not to the rectangle's corner.
    const uint8_t b = solid ? solid_byte : rows[y & 7];
    return (b >> (7 - (x & 7))) & 1;
  }
};

MonoPattern MonoPatternOf(int bits, const RefBrush& b, const RefCall& c) {
  MonoPattern mp;
  uint8_t mask_rows[8];
  std::copy(std::begin(b.mask_rows), std::end(b.mask_rows), mask_rows);
  // Here the 1-bit rows are derived from the colour cells. At 8 bits a cell becomes 1 if its
  // palette colour is at least as near to bk as to text, so a tie gives 1; other depths need an
  // exact match under PixelMask.
  if (b.style >= 3 && !(b.flags & 4)) {
    for (int r = 0; r < 8; ++r) {
      uint8_t v = 0;
      for (int k = 0; k < 8; ++k) {
        unsigned bit;
        if (bits == 8) {
          const uint32_t px = Palette(c.palette, b.colour[r][k]);
          bit = Distance(px, Palette(c.palette, c.bk)) <= Distance(px, Palette(c.palette, c.text));
        } else {
          bit = (b.colour[r][k] & PixelMask(bits)) == (c.bk & PixelMask(bits));
        }
        v = uint8_t(v << 1 | bit);
      }
      mask_rows[r] = v;
    }
  }
  const uint8_t* rows = b.style == 3 ? b.mono_rows : mask_rows;
  bool invert = b.style == 2 && (bits == 8 ? (b.fg & 0xFFFF) == 0 && (b.bg & 0xFFFF) != 0
                                           : b.fg == 0 && b.bg != 0);
  // This sets the inversion and does not toggle it, so a brush that meets both conditions is still
  // inverted once.
  if (bits == 8 && (b.flags & 0x20) && (b.priv & 0x20) && (b.bg & 0xFF) > b.dither) invert = true;
  for (int r = 0; r < 8; ++r) mp.rows[r] = uint8_t(rows[r] ^ (invert ? 0xFF : 0));
  if (b.flags & 2) {
    mp.solid = true;
    mp.solid_byte = uint8_t(b.colour[0][0]);
  }
  return mp;
}

// The pattern pixel of a colour destination and whether it is a two-colour brush drawn with
// the background left (transparent monochrome brush).
struct ColourPattern {
  enum { Solid, Mono, Colour } kind = Solid;
  uint32_t solid = 0, fg = 0, bg = 0;
  uint8_t rows[8] = {};
  uint32_t colour[8][8] = {};
  bool opaque = false;
  uint32_t at(int x, int y) const {
    if (kind == Solid) return solid;
    if (kind == Mono) return (rows[y & 7] >> (7 - (x & 7))) & 1 ? fg : bg;
    return colour[y & 7][x & 7];
  }
};

// Returns false for a refused style, which RefBlit reports as 0. The order of the 8-bit tests
// matters: styles from 3 up are settled before the dither flags are looked at.
bool ColourPatternOf(int bits, const RefBrush& b, const RefCall& c, ColourPattern& cp) {
  const uint32_t mask = PixelMask(bits);
  if (b.style == 1 || b.style > 8) return false;
  std::copy(&b.colour[0][0], &b.colour[0][0] + 64, &cp.colour[0][0]);
  const bool solid = b.flags & 1, mono = b.flags & 4;
  if (bits == 8) {
    auto colour = [&] {
      cp.kind = ColourPattern::Colour;
      if (mono)
        for (int r = 0; r < 8; ++r)
          for (int k = 0; k < 8; ++k)
            cp.colour[r][k] = (b.mono_rows[r] >> (7 - k)) & 1 ? (c.bk & 0xFF) : (c.text & 0xFF);
      return true;
    };
    if (b.style >= 3) return colour();
    if (b.style == 2 && !solid) {
      cp.kind = ColourPattern::Mono;
      std::copy(std::begin(b.mask_rows), std::end(b.mask_rows), cp.rows);
      cp.fg = b.fg & 0xFF;
      cp.bg = b.bg & 0xFF;
      return true;
    }
    if (b.flags & 0x20) {
      if ((b.priv & 0x20) && !solid) {
        cp.kind = ColourPattern::Mono;
        // Opaque exempts the two-colour pattern from the background mode, so both its colours are
        // drawn even when bkMode is 1.
        cp.opaque = true;
        std::copy(std::begin(b.mask_rows), std::end(b.mask_rows), cp.rows);
        cp.fg = b.dither;
        cp.bg = b.bg & 0xFF;
        return true;
      }
      if (b.priv & 0x10) return colour();
    }
    cp.kind = ColourPattern::Solid;
    cp.solid = b.colour[0][0] & 0xFF;
    return true;
  }
  if ((b.style == 0 || b.style == 2) && solid) {
    cp.kind = ColourPattern::Solid;
    cp.solid = b.colour[0][0];
    if (c.slot == 10) cp.solid &= mask;
  } else if (b.style == 2) {
    cp.kind = ColourPattern::Mono;
    std::copy(std::begin(b.mask_rows), std::end(b.mask_rows), cp.rows);
    cp.fg = b.fg;
    cp.bg = b.bg;
  } else if (mono) {
    cp.kind = ColourPattern::Mono;
    cp.opaque = true;
    std::copy(b.style == 3 ? std::begin(b.mono_rows) : std::begin(b.mask_rows),
              b.style == 3 ? std::end(b.mono_rows) : std::end(b.mask_rows), cp.rows);
    cp.fg = c.bk & mask;
    cp.bg = c.text & mask;
  } else {
    cp.kind = ColourPattern::Colour;
  }
  return true;
}

}  // namespace

namespace {

// A span list (bkMode carries SpanListFlag): the brush's refusals once, then every cut span as a
// rectangle one line high.
uint32_t RefSpans(int bits, RefImage& dst, const RefCall& c) {
  if (!c.brush) return 0;
  RefCall one = c;
  // Without clearing this, RefBlit would come straight back here and never end.
  one.spans = nullptr;
  one.src = nullptr;
  // The trial pixel goes into a copy, so a refused brush leaves the destination untouched.
  RefImage probe = dst;
  one.dx = one.dy = 0;
  one.w = one.h = 1;
  if (const uint32_t r = RefBlit(bits, probe, one); r != 1) return r;
  const int left = std::max(c.clip_left, 0), right = std::min(c.clip_right, dst.w);
  const int top = std::max(c.clip_top, 0), bottom = std::min(c.clip_bottom, dst.h);
  for (const RefCall::Span& s : *c.spans) {
    // Right and bottom edges are exclusive: a span from 2 to 9 cut to 4 and 8 draws four pixels
    // starting at x = 4.
    const int x0 = std::max(s.x0, left), x1 = std::min(s.x1, right);
    if (x0 >= x1 || s.y < top || s.y >= bottom) continue;
    one.dx = x0, one.dy = s.y, one.w = x1 - x0, one.h = 1;
    RefBlit(bits, dst, one);
  }
  return 1;
}

}  // namespace

// Returns 1 when drawn or when nothing is left to draw, 0 when refused, and kDeclined when left to
// the host. The order of the early exits is part of the expected result: a rectangle clipped to
// nothing gives 1 even with a null brush.
uint32_t RefBlit(int bits, RefImage& dst, const RefCall& c) {
  if (c.spans) return RefSpans(bits, dst, c);
  const uint32_t mask = PixelMask(bits), all = AllBits(dst.bpp);
  const bool mono_dst = dst.bpp == 1;
  const uint8_t code = c.rop;
  // A 1-bit destination takes its operands from what the code reads; a colour destination takes
  // them from the slot number, whatever the code.
  const bool use_src = mono_dst ? ReadsS(code) : (c.slot == 9 || c.slot == 11);
  const bool use_pat = mono_dst ? ReadsP(code) : (c.slot == 10 || c.slot == 11);

  int dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy, w = c.w, h = c.h;
  // dx is zeroed last because the other two steps need it. With dx = -3, w = 10 and sx = 5, this
  // leaves w = 7, sx = 8 and dx = 0.
  if (dx < 0) w += dx, sx -= use_src ? dx : 0, dx = 0;
  if (dy < 0) h += dy, sy -= use_src ? dy : 0, dy = 0;
  if (w <= 0 || h <= 0) return 1;
  w = std::min(w, dst.w - dx);
  h = std::min(h, dst.h - dy);
  if (w <= 0 || h <= 0) return 1;
  if (use_src) {
    if (!c.src) return 0;
    // dx grows by as much as w shrinks, so the right edge stays put and the destination clipping
    // above still holds.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    w = std::min(w, c.src->w - sx);
    h = std::min(h, c.src->h - sy);
    if (w <= 0 || h <= 0) return 1;
    // The 8-bit build's slot 9 reads only video memory; the host draws the rest.
    if (bits == 8 && c.slot == 9 && !mono_dst && !c.src_in_vram) return kDeclined;
  }
  // Without this exit, code 0xAA would reach slot 8's last case below and invert the destination
  // instead of leaving it.
  if (!mono_dst && c.slot == 8 && code == 0xAA) return 1;
  if (use_pat && !c.brush) return 0;
  RefImage src = c.src ? *c.src : RefImage{};  // read as if copied first
  if (c.translate)
    for (uint32_t& v : src.px) v = c.translate[v & 0xFF];

  if (mono_dst) {
    // A colour memory source is left to the host unless a pattern is drawn with it.
    if (use_src && src.bpp != 1 && !use_pat && !c.src_in_vram) return kDeclined;
    MonoPattern mp{};
    if (use_pat) {
      const RefBrush& b = *c.brush;
      if (b.style == 1 || b.style > 8) return 0;
      // A hatch in mode 1 without a span list is not drawn: the result is 0 if the code also reads
      // the source, else kDeclined.
      if (b.style == 2 && (c.bk_mode & 3) == 1 && !(c.bk_mode & 8)) return use_src ? 0 : kDeclined;
      mp = MonoPatternOf(bits, b, c);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t& d = dst.at(dx + x, dy + y);
        uint32_t s = 0;
        if (use_src) {
          const uint32_t v = src.at(sx + x, sy + y);
          s = src.bpp == 1 ? v : (v & mask) == (c.bk & mask);
        }
        const uint32_t p = use_pat ? mp.bit(dx + x, dy + y) : 0;
        // Rop3Bits fills all 32 bits, and a code such as 0x01 sets the unused upper ones, so only
        // the lowest is kept.
        d = Rop3Bits(code, d, p, s) & 1;
      }
    return 1;
  }

  ColourPattern cp;
  if (use_pat && !ColourPatternOf(bits, *c.brush, c, cp)) return 0;
  // The 8-bit build's slot 10 draws a monochrome brush from the colour pattern that the host
  // realized in the brush, but for a hatch drawn TRANSPARENT through a span list.
  const bool span_hatch = (c.bk_mode & 8) && (c.bk_mode & 3) == 1 && !cp.opaque;
  if (bits == 8 && c.slot == 10 && cp.kind == ColourPattern::Mono && !span_hatch)
    cp.kind = ColourPattern::Colour;
  // Slot 10 is transparent in mode 1 only, slot 11 in every mode but 2, so modes 0 and 3 differ
  // between them.
  const bool mono_transparent =
      use_pat && cp.kind == ColourPattern::Mono && !cp.opaque &&
      (c.slot == 10 ? (c.bk_mode & 3) == 1 : (c.bk_mode & 3) != 2);
  const bool transparent_blt = use_src && (c.bk_mode & 4);
  // Slot 10's PATCOPY under a transparent monochrome brush: where the 1 bits' colour is bkColor
  // the 1 bits are left, else where the 0 bits' colour is, the 0 bits; otherwise all are drawn.
  int leave_bit = -1;
  // The 8-bit build leaves the 0 bits.
  if (mono_transparent && c.slot == 10 && code == 0xF0) {
    // In the comparisons for other depths the brush colour keeps its high bits: at 16 bits a
    // foreground of 0x9234 does not match a bk of 0x1234.
    if (bits == 8) leave_bit = 0;
    else if ((cp.fg & all) == (c.bk & mask)) leave_bit = 1;
    else if ((cp.bg & all) == (c.bk & mask)) leave_bit = 0;
  }
  // At 16 bits slot 9 keeps bit 15 of the colours it expands a 1-bit source to: bk 0x9234 stays so
  // there but becomes 0x1234 in slot 11.
  const uint32_t one = c.bk & (c.slot == 9 ? (bits == 16 ? 0xFFFF : mask) : mask);
  const uint32_t zero = c.text & (c.slot == 9 ? (bits == 16 ? 0xFFFF : mask) : mask);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& d = dst.at(dx + x, dy + y);
      if (c.slot == 8) {
        d = code == 0x00 ? 0 : code == 0xFF ? (bits == 8 ? 0xFF : mask) : ~d & all;
        continue;
      }
      uint32_t s = 0;
      bool background = false;
      if (use_src) {
        const uint32_t v = src.at(sx + x, sy + y);
        if (src.bpp == 1) {
          s = v ? one : zero;
          background = v;
        } else {
          s = v;
          background = (v & mask) == (c.bk & mask);
        }
      }
      if (transparent_blt && background) continue;
      // The operands as the slot passes them: slot 10 its pattern in the source operand; the
      // twelve codes that read pattern and destination only take their pattern from there.
      const uint32_t p_op = c.slot == 11 ? cp.at(dx + x, dy + y) : 0;
      const uint32_t s_op = c.slot == 10 ? cp.at(dx + x, dy + y) : s;
      // For such codes s_op fills the pattern position, so 0xF0 copies the brush in slot 10 but
      // the source in slots 9 and 11.
      const bool pattern_in_source = ReadsP(code) && !ReadsS(code);
      const uint32_t r =
          (pattern_in_source ? Rop3Bits(code, d, s_op, 0) : Rop3Bits(code, d, p_op, s_op)) & all;
      if (leave_bit >= 0) {
        if (int((cp.rows[(dy + y) & 7] >> (7 - ((dx + x) & 7))) & 1) != leave_bit) d = r;
        continue;
      }
      // The test is on the combined result, not on the pattern bit, so a pixel is skipped whenever
      // the outcome happens to equal the masked bk.
      if (mono_transparent && r == (c.bk & mask)) continue;
      d = r;
    }
  return 1;
}

}  // namespace kz::gen1::test
