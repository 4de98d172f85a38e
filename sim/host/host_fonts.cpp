/*
 * Puts font data into the simulated host's memory and builds the frame for a text call. A font
 * file goes either unchanged into a block through load_font, or through glyph_set_from_font into
 * plain glyphs, which make_glyph_set packs into the host's glyph set layout. Both block builders
 * draw on the host's heap and return the handle by which the block can be freed; a zero handle
 * means failure.
 */
#include "sim/host/host_fonts.h"

#include <fstream>
#include <iterator>

namespace kz::sim {

namespace {
uint16_t U16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f[at] | f[at + 1] << 8); }
// Reads four bytes without a bounds check, so the caller has to compare with the file size first.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) { return U16(f, at) | uint32_t(U16(f, at + 2)) << 16; }
}  // namespace

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

HostFont load_font(HostDriver& host, const std::vector<uint8_t>& file) {
  HostFont f;
  // The least accepted size is 0x42 + 0x52 = 0x94 bytes; a shorter file gives the zero handle.
  if (file.size() < kFontInfoOffset + 0x52) return f;
  const HostMemory::Block b = host.heap().alloc_block(uint32_t(file.size()));
  if (!b.handle) return f;
  host.machine().mem.write_block(b.linear, file.data(), file.size());
  f.info = {uint16_t(kFontInfoOffset), b.selector};
  f.selector = b.selector;
  f.handle = b.handle;
  f.linear = b.linear;
  // The file's own length; the block behind it may be up to 15 bytes longer through rounding.
  f.size = uint32_t(file.size());
  return f;
}

HostGlyphSet make_glyph_set(HostDriver& host, const GlyphSetContents& contents) {
  const bool wide = contents.wide();
  const uint32_t n = uint32_t(contents.glyphs.size());
  const uint32_t table = 0x16, entry = wide ? 4 : 2;
  const uint32_t advances = table + entry * n;
  // This first pass fixes each record's offset, because the total must be known before the block
  // is allocated. One narrow 8 x 16 glyph has its advance at 0x18, ending at 0x1A, and its record
  // at 0x1C; the record adds 6 + 16 bytes, so size ends at 0x32.
  uint32_t size = advances + 2 * n;
  std::vector<uint32_t> offsets;
  for (const HostGlyph& g : contents.glyphs) {
    size = (size + 3) & ~3u;
    offsets.push_back(size);
    const uint32_t bits = uint32_t(g.width * g.height);
    size += (wide ? 12 : 6) + 4 * ((bits + 31) / 32);
  }
  HostGlyphSet s;
  const HostMemory::Block b = host.heap().alloc_block(size);
  if (!b.handle) return s;
  LinearMemory& m = host.machine().mem;
  m.fill(b.linear, 0, size);
  const uint32_t a = b.linear;
  m.write16(a + 0x02, contents.flags);
  m.write16(a + 0x04, uint16_t(n));
  m.write32(a + 0x06, table);
  m.write32(a + 0x0A, advances);
  m.write16(a + 0x0E, contents.height);
  m.write32(a + 0x12, contents.key);
  for (uint32_t i = 0; i < n; ++i) {
    const HostGlyph& g = contents.glyphs[i];
    const uint32_t rec = a + offsets[i], bits = uint32_t(g.width * g.height);
    if (wide) m.write32(a + table + 4 * i, offsets[i]);
    else m.write16(a + table + 2 * i, uint16_t(offsets[i]));
    m.write16(a + advances + 2 * i, uint16_t(g.advance));
    uint32_t data;
    if (wide) {
      m.write16(rec, uint16_t(g.x_offset));
      m.write16(rec + 2, uint16_t(g.y_offset));
      m.write16(rec + 4, uint16_t(g.width));
      m.write16(rec + 6, uint16_t(g.height));
      m.write32(rec + 8, bits);
      data = rec + 12;
    } else {
      m.write8(rec, uint8_t(g.x_offset));
      m.write8(rec + 1, uint8_t(g.y_offset));
      m.write8(rec + 2, uint8_t(g.width));
      m.write8(rec + 3, uint8_t(g.height));
      m.write16(rec + 4, uint16_t(bits));
      data = rec + 6;
    }
    // Only set pixels are written, which relies on the zero fill above. Pixel 10 sets mask 0x20 in
    // byte 1.
    for (uint32_t k = 0; k < bits; ++k)
      if (g.pixels[k]) m.write8(data + k / 8, uint8_t(m.read8(data + k / 8) | 0x80 >> (k % 8)));
  }
  s.ptr = {0, b.selector};
  s.selector = b.selector;
  s.handle = b.handle;
  s.linear = b.linear;
  s.size = size;
  return s;
}

GlyphSetContents glyph_set_from_font(const std::vector<uint8_t>& file) {
  GlyphSetContents contents;
  const size_t fi = kFontInfoOffset;
  if (file.size() < fi + 0x52) return contents;
  const int height = U16(file, fi + 0x16), ascent = U16(file, fi + 0x08);
  const int first = file[fi + 0x1D], last = file[fi + 0x1E], def = file[fi + 0x1F];
  contents.height = uint16_t(height);
  for (int code = 0; code < 256; ++code) {
    int index = code - first;
    // def is used as an index directly, already counted from first. With first 32, code 10 gives
    // -22 and takes def.
    if (index < 0 || index > last - first) index = def;
    const size_t e = fi + 0x52 + 6 * size_t(index);
    HostGlyph g;
    // An entry outside the file still adds an empty glyph, so a glyph's position stays equal to
    // its character code.
    if (e + 6 <= file.size()) {
      g.width = U16(file, e);
      const uint32_t off = U32(file, e + 2);
      g.height = height;
      g.y_offset = ascent;
      g.advance = g.width;
      g.pixels.assign(size_t(g.width * g.height), 0);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < g.width; ++x) {
          // The bitmap is stored in byte columns eight pixels wide, each running the full height.
          // With height 16, the pixel at x 9, y 3 is bit 6 of the byte at off + 19.
          const size_t at = off + size_t(x / 8) * size_t(height) + size_t(y);
          if (at < file.size() && file[at] >> (7 - x % 8) & 1) g.pixels[size_t(y * g.width + x)] = 1;
        }
    }
    contents.glyphs.push_back(std::move(g));
  }
  return contents;
}

FrameArgs ext_text_out_frame(const TextOutArgs& a) {
  FrameArgs f;
  // The order of this chain fixes the stack offsets: options, added last, lies at +6, and the
  // arguments take 40 bytes in all.
  f.ptr(a.dest).sw(a.x).sw(a.y).ptr(a.clip_rect).ptr(a.string).sw(a.count).ptr(a.font)
      .ptr(a.drawmode).ptr(a.xform).ptr(a.char_widths).ptr(a.opaque_rect).w(a.options);
  return f;
}

}  // namespace kz::sim
