/*
 * Sets up a simulated board with one core and gives tests bitmaps, brushes and drawing modes to
 * pass to its BitBlt slots. A test builds the board, makes surfaces, fills them, passes their
 * header pointers to blt and reads the result back with image. The pixel helpers find their
 * addresses through Surface::line rather than by asking the core, so a core that computes an
 * address wrongly shows up as a difference. All of it works on the memory of the one rig, which
 * the board owns.
 */
#include "tests/gen1/blit_fixture.h"

#include "sim/host/host_layout.h"

#include <algorithm>
#include <stdexcept>

namespace kz::gen1::test {

namespace de = core::dibengine;

uint32_t Surface::line(int y) const {
  switch (kind) {
    case Kind::Huge:
      return base + uint32_t(y) / segment * 0x10000 + uint32_t(y) % segment * width_bytes;
    case Kind::DibBottom: return base + uint32_t(h - 1 - y) * width_bytes;
    default: return base + uint32_t(y) * width_bytes;
  }
}

BlitBoard::BlitBoard(int bits, uint16_t screen_w, uint16_t screen_h)
    : bits_(bits),
      rig_(std::make_unique<sim::Rig>(sim::HostConfig{.width = screen_w, .height = screen_h,
                                                       .bpp = uint8_t(bits)})) {
  // core_ is untyped, so bits_ is what later tells which Core to cast it back to. The choice here
  // and the casts in the setters must agree: any depth other than 8 or 16 means Core<32>.
  if (bits == 8) core_ = &rig_->load<Core<8>>();
  else if (bits == 16) core_ = &rig_->load<Core<16>>();
  else core_ = &rig_->load<Core<32>>();
  rig_->host.setup();
  // Drops what setup logged, so that a test sees only the entries its own calls cause.
  rig_->fifo.log().clear();
}

BlitBoard::BlitBoard(int bits, uint16_t screen_w, uint16_t screen_h, Loader second_generation)
    : bits_(bits),
      rig_(std::make_unique<sim::Rig>(sim::HostConfig{.generation = 2, .width = screen_w,
                                                       .height = screen_h, .bpp = uint8_t(bits)})) {
  // The loader places the core, and core_ stays null; the members that cast core_ are for boards
  // built by the other constructor.
  second_generation(*rig_, bits);
  rig_->host.setup();
  rig_->ring.log().clear();
}

void BlitBoard::set_kernels(KernelMode k) {
  if (!core_) return;  // the second generation has no processor kernels
  if (bits_ == 8) static_cast<Core<8>*>(core_)->blit_state().kernels = k;
  else if (bits_ == 16) static_cast<Core<16>*>(core_)->blit_state().kernels = k;
  else static_cast<Core<32>*>(core_)->blit_state().kernels = k;
}

// Stores the address of k, not a copy, so the table must outlive the calls that use it.
void BlitBoard::set_row_kernels(const RowKernels& k) {
  if (bits_ == 8) static_cast<Core<8>*>(core_)->blit_state().isa = &k;
  else if (bits_ == 16) static_cast<Core<16>*>(core_)->blit_state().isa = &k;
  else static_cast<Core<32>*>(core_)->blit_state().isa = &k;
}

uint32_t BlitBoard::alloc(uint32_t bytes, uint16_t* sel) {
  const sim::HostMemory::Block b = rig_->host.heap().alloc_block(bytes);
  *sel = b.selector;
  return b.linear;
}

Surface BlitBoard::make(Kind kind, int w, int h, int bpp, uint32_t segment) {
  const sim::MemoryLayout layout = kind == Kind::DibTop      ? sim::MemoryLayout::DibTopDown
                                   : kind == Kind::DibBottom ? sim::MemoryLayout::DibBottomUp
                                                             : sim::MemoryLayout::Bitmap;
  // The host gets the segment length for a huge bitmap only; other kinds pass 0.
  const sim::MemoryBitmap mb = sim::make_memory_bitmap(rig_->host, w, h, bpp, layout,
                                                       kind == Kind::Huge ? segment : 0);
  // A bitmap the host could not hold would make every later check of it meaningless.
  if (!mb.header) throw std::runtime_error("the host could not hold a test bitmap");
  Surface s;
  s.kind = kind;
  s.header = sim::FarPtr16::from_dword(mb.header);
  s.w = w;
  s.h = h;
  s.bpp = bpp;
  s.base = mb.bits_lin;
  s.width_bytes = mb.width_bytes;
  s.segment = segment;
  return s;
}

Surface BlitBoard::screen() {
  Surface s;
  s.kind = Kind::Screen;
  s.header = rig_->host.screen_header();
  s.w = rig_->host.config().width;
  s.h = rig_->host.config().height;
  s.bpp = bits_;
  // The screen starts at video memory offset 0, so vram_offset keeps its default.
  s.base = rig_->host.vram_base();
  s.width_bytes = rig_->host.pitch();
  return s;
}

Surface BlitBoard::device(int w, int h, uint32_t vram_offset) {
  Surface s;
  s.kind = Kind::Device;
  s.w = w;
  s.h = h;
  s.bpp = bits_;
  s.vram_offset = vram_offset;
  // Rounds the line up to a multiple of 8 bytes: 5 pixels of 16 bits take 10 bytes and get 16.
  s.width_bytes = (uint32_t(w) * uint32_t(bits_) / 8 + 7) & ~7u;
  s.base = rig_->host.vram_base() + vram_offset;
  uint16_t hsel;
  const uint32_t hdr = alloc(0x40, &hsel);
  s.header = {0, hsel};
  sim::LinearMemory& m = mem();
  m.write16(hdr + de::kType, de::kTypeValue);
  m.write16(hdr + de::kWidth, uint16_t(w));
  m.write16(hdr + de::kHeight, uint16_t(h));
  m.write8(hdr + de::kBitsPixel, uint8_t(bits_));
  m.write32(hdr + de::kReserved1, rig_->host.config().vram_tag);
  m.write32(hdr + de::kDeltaScan, s.width_bytes);
  // The bits are given twice: here as a linear address to go with the flat selector, and below as
  // an offset within video memory.
  m.write32(hdr + de::kBitsOffset, s.base);
  m.write16(hdr + de::kBitsSelector, sim::kFlatDataSelector);
  m.write32(hdr + de::kDriverReserved, vram_offset);
  // Its lines are video memory the engine knows of, as the offscreen heap makes them.
  const uint32_t lines = (vram_offset + uint32_t(h) * s.width_bytes) / rig_->host.pitch() + 1;
  const uint32_t at = rig_->host.hw_info_block() + hwinfo::kVramLines;
  // Only ever raises the count, so a second bitmap placed lower does not hide the first. With a
  // pitch of 256, a bitmap ending at byte 12928 needs 12928 / 256 + 1 = 51 lines. The field has 16
  // bits, hence the cap.
  if (m.read16(at) < lines) m.write16(at, uint16_t(std::min<uint32_t>(lines, 0xFFFF)));
  return s;
}

// The test looks at or changes memory as the host would once the chip is done: every access
// first lets the chip finish its queue.
uint32_t BlitBoard::get(const Surface& s, int x, int y) {
  rig_->chip_idle();
  // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1.
  if (s.bpp == 1) return (mem().read8(s.line(y) + uint32_t(x) / 8) >> (7 - x % 8)) & 1;
  const uint32_t a = s.pixel_address(x, y);
  return s.bpp == 8 ? mem().read8(a) : s.bpp == 16 ? mem().read16(a) : mem().read32(a);
}

void BlitBoard::put(const Surface& s, int x, int y, uint32_t v) {
  rig_->chip_idle();
  if (s.bpp == 1) {
    const uint32_t a = s.line(y) + uint32_t(x) / 8;
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    // Rewrites the whole byte with one bit changed, which keeps the seven neighbouring pixels.
    mem().write8(a, uint8_t(v & 1 ? mem().read8(a) | bit : mem().read8(a) & ~bit));
    return;
  }
  const uint32_t a = s.pixel_address(x, y);
  if (s.bpp == 8) mem().write8(a, uint8_t(v));
  else if (s.bpp == 16) mem().write16(a, uint16_t(v));
  else mem().write32(a, v);
}

void BlitBoard::fill_random(const Surface& s, std::mt19937& rng) {
  // Whole lines, padding included, so that a write outside the rectangle shows up.
  rig_->chip_idle();
  // Takes one random number per byte in line order, so equal generators give surfaces of equal
  // size the same contents, whatever their layout.
  for (int y = 0; y < s.h; ++y)
    for (uint32_t i = 0; i < s.width_bytes; ++i) mem().write8(s.line(y) + i, uint8_t(rng()));
}

// Holds the w x h pixels only; changes to the padding of a line do not appear in it.
RefImage BlitBoard::image(const Surface& s) {
  RefImage img(s.w, s.h, s.bpp);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) img.at(x, y) = get(s, x, y);
  return img;
}

void BlitBoard::load(const Surface& s, const RefImage& img) {
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) put(s, x, y, img.at(x, y));
}

sim::FarPtr16 BlitBoard::drawmode(uint16_t bk_mode, uint32_t bk, uint32_t text) {
  return sim::make_drawmode(rig_->host, bk_mode, bk, text);
}

Brush BlitBoard::brush(const RefBrush& b) {
  Brush out;
  out.ptr = sim::make_brush(rig_->host, b, bits_, &out.linear);
  return out;
}

uint32_t BlitBoard::blt(int slot, const Call& c) {
  sim::FrameArgs a;
  // The order of the arguments is the order the slot expects. The code goes in the high word of
  // the last operand before the brush: rop 0xCC with rop_low 0x20 gives 0x00CC0020.
  a.ptr(c.dest).sw(int16_t(c.dx)).sw(int16_t(c.dy)).ptr(c.src).sw(int16_t(c.sx)).sw(int16_t(c.sy))
      .sw(int16_t(c.w)).sw(int16_t(c.h)).d(uint32_t(c.rop) << 16 | c.rop_low).ptr(c.brush)
      .ptr(c.drawmode);
  return slot == 12 ? rig_->host.call_near(12, a) : rig_->host.call(slot, a);
}

uint32_t BlitBoard::span_list(const std::vector<int16_t>& words) {
  const uint32_t at = sim::layout::kScratchBuffer + 0x5388;
  uint32_t a = at;
  for (int16_t w : words) mem().write16(a, uint16_t(w)), a += 2;
  // The end word stands where the next run's line number would. Each call writes at the same
  // address, so a list lasts only until the next one.
  mem().write16(a, 0x8000);
  return at;
}

SpanListWords RandomSpanList(std::mt19937& rng, int w, int h) {
  // Both ends are included, and hi must not be below lo: in(-2, 30) picks among 33 values.
  auto in = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  SpanListWords l;
  l.left = in(-6, w / 2);
  // About one time in eight the right edge is drawn from left - 4 to left, which makes the clip
  // empty or inverted.
  l.right = rng() % 8 ? in(l.left, w + 8) : in(l.left - 4, l.left);
  l.top = in(-6, h / 2);
  l.bottom = rng() % 8 ? in(l.top, h + 8) : in(l.top - 4, l.top);
  l.words = {int16_t(l.left), int16_t(l.top), int16_t(l.right), int16_t(l.bottom)};
  for (int runs = in(1, 3); runs > 0; --runs) {
    const int y = in(-4, h + 2), n = in(0, 8);
    l.words.push_back(int16_t(y));
    l.words.push_back(int16_t(n));
    for (int i = 0; i < n; ++i) {
      // The end may fall up to two pixels before the start, or on it, which gives the empty spans.
      const int x0 = in(-10, w + 4), x1 = x0 + in(-2, 30);
      l.words.push_back(int16_t(x0));
      l.words.push_back(int16_t(x1));
      l.spans.push_back({x0, x1, y + i});
    }
  }
  return l;
}

uint32_t BlitBoard::frame_word(uint32_t off) {
  return mem().read16(sim::layout::kHostStack + rig_->host.last_frame_offset() + off);
}

}  // namespace kz::gen1::test
