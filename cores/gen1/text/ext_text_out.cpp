/*
 * Draws a string by streaming monochrome glyph words into the chip's command FIFO. A call object
 * is built per call: it checks the caller's frame and destination, loads clip, colour, string and
 * widths, then takes one of two paths, one for host glyph sets and one for FONTINFO fonts. Both
 * paths first gather the string's glyphs into the list kept in TextState, so unreadable data ends
 * the call before the first FIFO write. Then they aim the surface at the destination, set clip and
 * colour, send the glyphs and aim the surface back at the screen. FIFO writes need room waited for
 * beforehand, and room left over is given back.
 */
#include "cores/gen1/text/ext_text_out.h"

#include <algorithm>
#include <optional>

#include "cores/common/host_shared_block.h"
#include "cores/common/record_view.h"
#include "cores/common/records/drawmode.h"
#include "cores/common/records/font_info.h"
#include "cores/common/records/gdi_headers.h"
#include "cores/gen1/fifo.h"
#include "cores/gen1/hw_info_block.h"
#include "cores/gen1/hwblit/hw_build.h"
#include "cores/gen1/text/glyph_set.h"
#include "cores/gen1/text/text_records.h"

namespace kz::gen1 {

namespace {

namespace tf = text_frame;
namespace fi = core::font_info;
namespace de = core::dibengine;

constexpr uint32_t kDeclined = 0xFFFFFFFF;
constexpr uint8_t kSurfaceSub = 2, kTextSub = 5;
constexpr uint32_t kExpansionObject = 0x1400, kBlendObject = 0x1900;
// Byte offsets of the methods on the text subchannel. Both paths use the clip, colour and data
// ones; kSize and kPoint serve host glyph sets only, and the three below serve FONTINFO fonts
// only.
constexpr uint16_t kClipTopLeft = 0xBEC, kClipBottomRight = 0xBF0, kColour = 0xBF4, kSize = 0xBF8,
                   kPoint = 0xBFC, kData = 0xC00;
constexpr uint16_t kColumnSize = 0x13F4, kDrawnSize = 0x13F8, kPen = 0x13FC;

// Packs x into the low half and y into the high half. The 16-bit casts keep a negative x from
// spilling into y: (-1, 2) gives 0x0002FFFF.
inline uint32_t XY(int32_t x, int32_t y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

// The state of one call. What must outlive it, the width table and the glyph list's storage, sits
// in TextState.
template <int Bits>
class TextCall {
 public:
  TextCall(core::CoreGlue& g, TextState& st, sim::Regs& r)
      : g_(g), st_(st), r_(r), m_(g.machine()), mem_(g.mem()), hw_(g.mem(), g.hw_info_block()),
        fifo_(g.machine(), g.hw_info_block()) {}

  uint32_t run();

 private:
  using Build = HwBuild<Bits>;

  // The linear address of [p, p + len) when p's selector is readable and covers it.
  std::optional<uint32_t> reach(sim::FarPtr16 p, uint32_t offset, uint64_t len) const {
    // The sum is 64-bit so that an offset near 4 GB cannot wrap round and pass the checks below. A
    // range that ends exactly at 4 GB is still accepted.
    const uint64_t off = uint64_t(p.off) + offset;
    if (!m_.desc.allows(p.sel, sim::Access::Read) || off + len > 0x100000000ull) return std::nullopt;
    if (len && !m_.desc.covers(p.sel, uint32_t(off), uint32_t(len))) return std::nullopt;
    // The selector's limit alone does not say that memory lies behind it (the flat selector, a
    // selector wider than its block).
    const uint32_t lin = m_.desc.linear(p.sel, uint32_t(off), 0, sim::Access::Read);
    if (len && !m_.mem.is_ram(lin, uint32_t(len))) return std::nullopt;
    return lin;
  }
  // Reads a 16:16 pointer out of the frame; valid only once run() has set frame_.
  sim::FarPtr16 far(uint32_t off) const { return sim::FarPtr16::from_dword(mem_.read32(frame_ + off)); }

  bool read_destination();
  // No bounds check here: i must be below count_, the length for which run() has checked the
  // string.
  uint32_t character(uint32_t i) const {
    return wide_chars_ ? mem_.read16(string_ + 2 * i) : mem_.read8(string_ + i);
  }
  // Widths are signed, so a negative one moves the pen left. No value means that the caller passed
  // no width array, and each path then falls back on its own glyph widths.
  std::optional<int32_t> char_width(uint32_t i) const {
    if (!widths_) return std::nullopt;
    return int16_t(mem_.read16(widths_ + 2 * i));
  }

  // Does nothing for the screen, which relies on the surface object already describing the screen.
  // That is why surface_to_screen() must follow on the path that ends a drawing call.
  void surface_to_dest() {
    if (!tagged_) return;
    fifo_.wait_for_room(8, kSurfaceSub);
    fifo_.write(kSurfaceSub, 0x308, dest_pitch_);
    fifo_.write(kSurfaceSub, 0x30C, dest_offset_);
  }
  void surface_to_screen() {
    if (!tagged_) return;
    fifo_.wait_for_room(8, kSurfaceSub);
    fifo_.write(kSurfaceSub, 0x308, hw_.u32(hwinfo::kPitch));
    fifo_.write(kSurfaceSub, 0x30C, 0);
  }

  uint32_t host_glyph_set(const HostGlyphSet& set, uint16_t options);
  uint32_t font_info();
  void send_host_glyph(const TextState::Glyph& gl);
  void send_font_glyph(const TextState::Glyph& gl, bool in_fours, uint32_t trailing);
  uint32_t word(const TextState::Glyph& gl, uint32_t k) const;

  core::CoreGlue& g_;
  TextState& st_;
  sim::Regs& r_;
  sim::Machine& m_;
  sim::LinearMemory& mem_;
  core::RecordView hw_;
  Fifo fifo_;

  uint32_t frame_ = 0;
  // True when the destination is a device bitmap in video memory, whose pitch and offset are then
  // held below; false for the screen.
  bool tagged_ = false;
  uint32_t dest_pitch_ = 0, dest_offset_ = 0;
  uint32_t count_ = 0;
  bool wide_chars_ = false;
  uint32_t string_ = 0, widths_ = 0;
  // The clip edges as signed numbers, for skipping glyphs on the CPU. clip0_ and clip1_ hold the
  // same rectangle as packed dwords, the form in which the chip gets it.
  int32_t clip_left_ = 0, clip_top_ = 0, clip_right_ = 0, clip_bottom_ = 0;
  uint32_t clip0_ = 0, clip1_ = 0;
  uint32_t colour_ = 0;
  uint16_t bk_mode_ = 0;
  int32_t char_extra_ = 0;
  int16_t dest_x_ = 0, dest_y_ = 0;
};

// Accepts two destinations: the screen, known by its header pointer alone, and a bitmap whose
// header carries the video-memory tag. A tag of 0 is refused, since an ordinary header with 0 in
// that field would match it.
template <int Bits>
bool TextCall<Bits>::read_destination() {
  const sim::FarPtr16 dev = far(tf::kDestDev);
  if (dev.dword() == hw_.u32(hwinfo::kScreenHeader)) return true;
  const std::optional<uint32_t> h = reach(dev, 0, de::kSize);
  const uint32_t tag = hw_.u32(hwinfo::kVramTag);
  if (!h || !tag || mem_.read32(*h + de::kReserved1) != tag) return false;
  tagged_ = true;
  dest_pitch_ = mem_.read32(*h + de::kDeltaScan);
  dest_offset_ = mem_.read32(*h + de::kDriverReserved);
  return true;
}

// Checks inputs in a fixed order and picks the path. The order decides the result when several
// things are wrong: an unsupported destination is declined before the count is looked at, and a
// glyph set is opened before an empty string returns 1.
template <int Bits>
uint32_t TextCall<Bits>::run() {
  const uint16_t off = uint16_t(r_.frame_pointer);
  const std::optional<uint32_t> frame = reach({off, r_.frame_selector}, 0, tf::kSize);
  if (!frame) return 0;
  frame_ = *frame;
  if (!read_destination()) return kDeclined;
  const int16_t count = int16_t(mem_.read16(frame_ + tf::kCount));
  if (count < 0) return kDeclined;
  count_ = uint32_t(count);
  const uint16_t options = mem_.read16(frame_ + tf::kOptions);
  const sim::FarPtr16 font = far(tf::kFontInfo);
  std::optional<HostGlyphSet> set;
  if (options & tf::kHostGlyphSet) {
    set = HostGlyphSet::Open(m_, font.sel);
    if (!set) return 0;
    if (!(set->flags() & glyph_set::kUsableFlag)) return kDeclined;
  }
  // An empty string succeeds here, so its clip, DRAWMODE, string and width pointers are not
  // examined.
  if (count_ == 0) return 1;

  const std::optional<uint32_t> clip = reach(far(tf::kClipRect), 0, 8);
  const std::optional<uint32_t> dm = reach(far(tf::kDrawMode), 0, kDrawModeTextSize);
  if (!clip || !dm) return 0;
  clip0_ = mem_.read32(*clip);
  clip1_ = mem_.read32(*clip + 4);
  clip_left_ = int16_t(clip0_);
  clip_top_ = int16_t(clip0_ >> 16);
  clip_right_ = int16_t(clip1_);
  clip_bottom_ = int16_t(clip1_ >> 16);
  bk_mode_ = mem_.read16(*dm + core::drawmode::kBkMode);
  char_extra_ = int16_t(mem_.read16(*dm + kDrawModeCharExtra));
  colour_ = mem_.read32(*dm + core::drawmode::kTextColor);
  const core::RecordView hsb = g_.shared();
  // On the screen with translation active, the colour's low byte indexes a table of 256 words:
  // colour 7 reads the word at table + 14. If the table is not in RAM, the colour stays as it was.
  if (!tagged_ && hsb.u8(core::hsb::kTranslateActive)) {
    const uint32_t table = hsb.u32(core::hsb::kTranslateTable);
    if (mem_.is_ram(table, 0x200)) colour_ = mem_.read16(table + 2 * (colour_ & 0xFF));
  }

  uint16_t font_type = 0;
  if (!set) {
    const std::optional<uint32_t> f = reach(font, 0, fi::kCharTable);
    if (!f) return 0;
    font_type = mem_.read16(*f + fi::kType);
  }
  // Glyph indices are 16-bit and characters 8-bit. This must be settled before the string is
  // checked, because it doubles the length that has to be readable.
  wide_chars_ = (options & tf::kGlyphIndices) || (!set && (font_type & fi::kGlyphIndexType));
  const std::optional<uint32_t> str = reach(far(tf::kString), 0, uint64_t(count_) * (wide_chars_ ? 2 : 1));
  if (!str) return 0;
  string_ = *str;
  const sim::FarPtr16 widths = far(tf::kCharWidths);
  // A null width array is allowed and leaves widths_ at 0; one that is given but unreadable fails
  // the call.
  if (!widths.is_null()) {
    const std::optional<uint32_t> w = reach(widths, 0, 2ull * count_);
    if (!w) return 0;
    widths_ = *w;
  }
  dest_x_ = int16_t(mem_.read16(frame_ + tf::kDestX));
  dest_y_ = int16_t(mem_.read16(frame_ + tf::kDestY));
  return set ? host_glyph_set(*set, options) : font_info();
}

// ---------------------------------------------------------------------------------------------
// The host's glyph sets (option 0x0200)

template <int Bits>
uint32_t TextCall<Bits>::host_glyph_set(const HostGlyphSet& set, uint16_t options) {
  const int32_t height = set.height();
  // Coarse vertical test that takes the set's height on both sides of dest_y_. With height 16, y
  // 100 and clip bottom 80, 84 > 80, so nothing can show and no glyph is read.
  if (dest_y_ - height > clip_bottom_ || dest_y_ + height < clip_top_) return 1;

  // Every glyph and advance the string uses, read before anything is written.
  st_.glyphs.clear();
  for (uint32_t i = 0; i < count_; ++i) {
    const uint32_t index = character(i);
    TextState::Glyph gl;
    // An index past the set leaves the glyph undrawn, with zero size.
    if (index < set.count()) {
      const std::optional<GlyphRecord> rec = set.glyph(index);
      if (!rec) return 0;
      gl.drawn = true;
      gl.bits = rec->bits_linear;
      gl.words = rec->words();
      gl.bytes = gl.words * 4;
      gl.width = int32_t(rec->width);
      gl.height = int32_t(rec->height);
      gl.x_offset = rec->x_offset;
      gl.y_offset = rec->y_offset;
      gl.bit_count = rec->bits;
      gl.host_form_wide = set.wide();
    }
    // The caller's width wins over the set's own advance. An undrawn glyph without a width array
    // keeps advance 0.
    if (const std::optional<int32_t> w = char_width(i)) {
      gl.advance = *w;
    } else if (gl.drawn) {
      const std::optional<int16_t> a = set.advance(index);
      if (!a) return 0;
      gl.advance = *a;
    }
    st_.glyphs.push_back(gl);
  }

  surface_to_dest();
  const bool blended = options & tf::kBlended;
  uint32_t colour = colour_;
  uint32_t value = 0;
  // The 8-bit build never binds the blend object: value stays 0 there, and the text goes out as
  // plain expansion.
  if (blended && Bits != 8) {
    fifo_.wait_for_room(16, kTextSub);
    fifo_.bind(kTextSub, kBlendObject);
    // The 16-bit build spreads its 5-5-5 colour to 8 bits a channel, so 0x7FFF becomes 0xF8F8F8.
    colour = Bits == 16 ? (colour & 0x1F) << 3 | (colour & 0x3E0) << 6 | (colour & 0x7C00) << 9
                        : colour & 0xFFFFFF;
    value = bk_mode_;
    constexpr uint32_t kLevels[] = {0x40000000, 0x80000000, 0xC0000000};
    // Values 3, 4 and 5 select a level in the colour's top two bits: 3 gives 0x40000000 and 5
    // gives 0xC0000000.
    const bool levelled = value >= 3 && value <= 5;
    if (levelled) fifo_.write(kTextSub, kColour, colour | kLevels[value - 3]);
    fifo_.give_back(levelled ? 8 : 12);  // room waited for and not used stays granted
  }
  fifo_.wait_for_room(12, kTextSub);
  fifo_.write(kTextSub, kClipTopLeft, clip0_);
  fifo_.write(kTextSub, kClipBottomRight, clip1_);
  // Value 0 covers plain text and the 8-bit build. A levelled colour has already been sent above,
  // so the room kept for this write is returned.
  if (value == 0) fifo_.write(kTextSub, kColour, colour | Build::kMark);
  else fifo_.give_back(4);

  int16_t x = dest_x_;
  const int32_t y = dest_y_;
  // Starts empty so that the first glyph drawn sends its size. Later glyphs of equal size skip
  // that method and need 4 bytes of room instead of 8.
  std::optional<uint32_t> previous_size;  // of the last glyph drawn in this call
  for (const TextState::Glyph& gl : st_.glyphs) {
    const int32_t left = x + gl.x_offset, top = y - gl.y_offset;
    // Edges are half-open: a glyph whose left equals the clip's right is skipped, as is one whose
    // right equals the clip's left.
    if (gl.drawn && left < clip_right_ && clip_left_ < left + gl.width && top < clip_bottom_ &&
        (gl.width || gl.height) && clip_top_ < top + gl.height) {
      const uint32_t size = uint32_t(gl.height & 0xFFFF) << 16 | uint32_t(gl.width & 0xFFFF);
      if (size != previous_size) {
        fifo_.wait_for_room(8, kTextSub);
        fifo_.write(kTextSub, kSize, size);
        previous_size = size;
      } else {
        fifo_.wait_for_room(4, kTextSub);
      }
      fifo_.write(kTextSub, kPoint, XY(left, top));
      send_host_glyph(gl);
    }
    // Runs for skipped glyphs too, so those after them keep their places. The pen wraps at 16
    // bits.
    x = int16_t(x + gl.advance);
  }

  // The FONTINFO path binds no object of its own, so the expansion object has to be back on the
  // subchannel before the call ends.
  if (blended) {
    fifo_.wait_for_room(4, kTextSub);
    fifo_.bind(kTextSub, kExpansionObject);
  }
  surface_to_screen();
  return 1;
}

template <int Bits>
void TextCall<Bits>::send_host_glyph(const TextState::Glyph& gl) {
  const uint32_t n = gl.words;
  // A small glyph waits once for all its words, a large one piecemeal. The limit is 16 words for
  // wide records and 928 bits, 29 full dwords, for the others.
  const bool large = gl.host_form_wide ? n > 16 : gl.bit_count > 928;
  if (!large && n) fifo_.wait_for_room(4 * n, kTextSub);
  uint32_t k = 0;
  // Groups of four go to four consecutive data ports and the rest to the first port. Six words use
  // 0xC00 to 0xC0C, then 0xC00 twice.
  for (; k + 4 <= n; k += 4) {
    if (large) fifo_.wait_for_room(16, kTextSub);
    for (uint32_t j = 0; j < 4; ++j) fifo_.write(kTextSub, uint16_t(kData + 4 * j), word(gl, k + j));
  }
  for (; k < n; ++k) {
    if (large) fifo_.wait_for_room(4, kTextSub);
    fifo_.write(kTextSub, kData, word(gl, k));
  }
}

// ---------------------------------------------------------------------------------------------
// FONTINFO fonts

template <int Bits>
uint32_t TextCall<Bits>::word(const TextState::Glyph& gl, uint32_t k) const {
  const uint32_t at = 4 * k;
  if (at + 4 <= gl.bytes) return mem_.read32(gl.bits + at);
  // The last dword of a glyph: bytes past the glyph's own are sent as 0 (nothing outside the glyph
  // is read; the chip does not draw those bits).
  uint32_t v = 0;
  // With 6 bytes and k = 1, at is 4, so bytes 4 and 5 fill the low half and the high half stays 0.
  for (uint32_t b = 0; at + b < gl.bytes; ++b) v |= uint32_t(mem_.read8(gl.bits + at + b)) << 8 * b;
  return v;
}

template <int Bits>
uint32_t TextCall<Bits>::font_info() {
  const sim::FarPtr16 font = far(tf::kFontInfo);
  // Dereferenced without a test because run() has already checked this same range.
  const uint32_t f = *reach(font, 0, fi::kCharTable);
  const uint32_t pix_width = mem_.read16(f + fi::kPixWidth), max_width = mem_.read16(f + fi::kMaxWidth);
  const uint32_t height = mem_.read16(f + fi::kPixHeight);
  const uint8_t first = mem_.read8(f + fi::kFirstChar), last = mem_.read8(f + fi::kLastChar);
  const uint8_t default_char = mem_.read8(f + fi::kDefaultChar);
  const int32_t glyphs_in_font = int32_t(last) - int32_t(first) + 1;  // may be 0 or less
  const bool fixed = pix_width > 0 && pix_width == max_width;

  // Words for glyphs one to four bytes wide, recomputed only when the height changes. Height 13
  // gives 4, 7, 10 and 13. The initial height 0 agrees with the zeroed table.
  if (st_.width_height != height) {
    for (uint32_t k = 1; k <= 4; ++k) st_.width_words[k - 1] = (k * height + 3) >> 2;
    st_.width_height = height;
  }
  if (dest_y_ + int32_t(height) <= clip_top_) return 1;

  auto words_for = [&](uint32_t w) -> uint32_t {
    if (w < 1) return 0;
    // Width 9 gives slot 1, the count for two bytes per row.
    if (w <= 32) return st_.width_words[(w - 1) >> 3];
    return (fi::glyph_bytes(w, height) + 3) >> 2;
  };

  // Every glyph the string uses, read before anything is written.
  st_.glyphs.clear();
  for (uint32_t i = 0; i < count_; ++i) {
    int32_t index;
    if (wide_chars_) {
      index = int32_t(character(i));
    } else {
      // Byte characters count from the font's first one: with first 32, character 65 becomes index
      // 33. The default character is already stored relative to the first, so it is not reduced
      // again.
      index = int32_t(character(i)) - first;
      if (index < 0 || index > int32_t(last) - int32_t(first)) index = default_char;
    }
    TextState::Glyph gl;
    if (index < glyphs_in_font) {
      // run() checked the font only up to its character table, so each entry needs its own check.
      const std::optional<uint32_t> e = reach(font, fi::kCharTable + fi::kEntrySize * uint32_t(index), fi::kEntrySize);
      if (!e) return 0;
      const uint32_t w = fixed ? pix_width : mem_.read16(*e + fi::kEntryWidth);
      const uint32_t offset = mem_.read32(*e + fi::kEntryOffset);
      gl.bytes = fi::glyph_bytes(w, height);
      // The glyph's offset counts from the start of the font's selector, not from the font
      // pointer's offset.
      const std::optional<uint32_t> bits = reach({0, font.sel}, offset, gl.bytes);
      if (!bits) return 0;
      gl.drawn = true;
      gl.bits = *bits;
      gl.width = int32_t(w);
      gl.words = words_for(w);
    }
    // Fixed fonts ignore the caller's width array. Proportional ones use it, or else the glyph's
    // width, which is 0 for an undrawn glyph.
    gl.advance = fixed ? int32_t(pix_width) + char_extra_
                       : char_extra_ + char_width(i).value_or(gl.width);
    st_.glyphs.push_back(gl);
  }

  // How glyph words go out, chosen once from the widest glyph; and from the most words a glyph
  // takes, which a width table that does not fit the font's glyphs can make larger: a glyph sent
  // whole must fit an empty FIFO, or its wait would never end.
  const uint32_t widest = fixed ? pix_width : max_width;
  uint32_t most_words = 0;
  for (const TextState::Glyph& gl : st_.glyphs) most_words = std::max(most_words, gl.words);
  // Data bytes plus the methods sent with a glyph: the pen for fixed fonts, size and pen for
  // proportional ones. With 60 data bytes a fixed font gets 64 and is sent whole, while a
  // proportional one gets 68 and is split.
  const uint32_t m = std::max<uint32_t>((fi::glyph_bytes(widest, height) + 3) & ~3u, 4 * most_words) +
                     (fixed ? 4 : 8);
  const bool in_fours = m > 64;

  surface_to_dest();
  // Room for seven methods. The fixed branch uses six and returns 4 bytes; the proportional one
  // uses four and returns 12.
  fifo_.wait_for_room(28, kTextSub);
  fifo_.write(kTextSub, kClipTopLeft, clip0_);
  fifo_.write(kTextSub, kClipBottomRight, clip1_);
  fifo_.write(kTextSub, kColour, colour_ | Build::kMark);
  fifo_.write(kTextSub, kColumnSize, height << 16 | 8);

  int16_t x = dest_x_;
  const int16_t y = dest_y_;
  // Fixed fonts send the drawn size once and move the pen after each glyph; proportional fonts
  // send the pen before each glyph they draw.
  if (fixed) {
    fifo_.write(kTextSub, kDrawnSize, height << 16 | pix_width);
    fifo_.write(kTextSub, kPen, XY(x, y));
    fifo_.give_back(4);
    for (const TextState::Glyph& gl : st_.glyphs) {
      // The loop goes on past the right edge, because a negative advance can bring the pen back.
      const bool send = gl.drawn && x < clip_right_;
      // The pen write that follows the glyph's words is waited for with them.
      if (send) send_font_glyph(gl, in_fours, 4);
      else fifo_.wait_for_room(4, kTextSub);
      x = int16_t(x + gl.advance);
      fifo_.write(kTextSub, kPen, XY(x, y));
    }
  } else {
    fifo_.give_back(12);
    std::optional<uint32_t> previous_size;
    for (const TextState::Glyph& gl : st_.glyphs) {
      if (gl.drawn && x < clip_right_) {
        const uint32_t size = height << 16 | uint32_t(gl.width & 0xFFFF);
        const bool new_size = size != previous_size;
        // Bytes of methods before the words: pen alone, or size and pen.
        const uint32_t methods = new_size ? 8 : 4;
        // The small method waits for the methods and all the words at once.
        if (!in_fours) fifo_.wait_for_room(methods + 4 * gl.words, kTextSub);
        else fifo_.wait_for_room(methods, kTextSub);
        if (new_size) fifo_.write(kTextSub, kDrawnSize, size);
        previous_size = size;
        fifo_.write(kTextSub, kPen, XY(x, y));
        send_font_glyph(gl, in_fours, 0);
      }
      x = int16_t(x + gl.advance);
    }
  }
  surface_to_screen();
  return 1;
}

// One glyph's words: all but the last to the data ports, the last to 0xC04 only when it is not 0.
// `trailing`: bytes of methods after the words that the last wait covers too (the small method of
// proportional fonts has waited already).
template <int Bits>
void TextCall<Bits>::send_font_glyph(const TextState::Glyph& gl, bool in_fours, uint32_t trailing) {
  const uint32_t n = gl.words;
  // A glyph without words still has to obtain the room for its caller's pen write.
  if (n == 0) {
    if (trailing) fifo_.wait_for_room(trailing, kTextSub);
    return;
  }
  uint32_t k = 0;
  if (!in_fours) {
    if (trailing) fifo_.wait_for_room(4 * n + trailing, kTextSub);
    for (; k + 1 < n; ++k) fifo_.write(kTextSub, kData, word(gl, k));
  } else {
    // Sends blocks of 16 while more than 17 words remain, so the last word is always left for the
    // end. With 40 words, two blocks go out and 8 words remain: three pairs, one single and the
    // last.
    while (n - 1 - k > 16) {
      fifo_.wait_for_room(64, kTextSub);
      for (uint32_t j = 0; j < 16; ++j) fifo_.write(kTextSub, uint16_t(kData + 4 * (j & 3)), word(gl, k + j));
      k += 16;
    }
    fifo_.wait_for_room(4 * (n - k) + trailing, kTextSub);
    for (; k + 2 < n; k += 2) {
      fifo_.write(kTextSub, kData, word(gl, k));
      fifo_.write(kTextSub, kData + 4, word(gl, k + 1));
    }
    if (k + 1 < n) fifo_.write(kTextSub, kData, word(gl, k++));
  }
  // The wait counted this word, so when it is 0 and not written, its 4 bytes are returned.
  if (const uint32_t last = word(gl, n - 1)) fifo_.write(kTextSub, kData + 4, last);
  else fifo_.give_back(4);
}

}  // namespace

template <int Bits>
uint32_t HwExtTextOut(core::CoreGlue& glue, TextState& st, sim::Regs& r) {
  return TextCall<Bits>(glue, st, r).run();
}

// The template's body is in this source file, so only the depths instantiated here can be linked.
template uint32_t HwExtTextOut<8>(core::CoreGlue&, TextState&, sim::Regs&);
template uint32_t HwExtTextOut<16>(core::CoreGlue&, TextState&, sim::Regs&);
template uint32_t HwExtTextOut<32>(core::CoreGlue&, TextState&, sim::Regs&);

}  // namespace kz::gen1
