#include "tests/gen1/blit_fixture.h"

#include "cores/common/records/pbrush.h"
#include "sim/chip/channel_fifo.h"
#include "sim/host/host_layout.h"

namespace kz::gen1::test {

namespace de = core::dibengine;
namespace bm = core::gdi_bitmap;
namespace pb = core::pbrush;

uint32_t Surface::line(int y) const {
  switch (kind) {
    case Kind::Huge:
      return base + uint32_t(y) / segment * 0x10000 + uint32_t(y) % segment * width_bytes;
    case Kind::DibBottom: return base + uint32_t(h - 1 - y) * width_bytes;
    default: return base + uint32_t(y) * width_bytes;
  }
}

// The engine behind the FIFO as far as these tests need it: subchannel 7's copy object.
struct BlitBoard::Engine : sim::ChipEngine {
  sim::MemoryCopy& copy;
  uint32_t bound7 = 0;
  explicit Engine(sim::MemoryCopy& c) : copy(c) {}
  void bind(uint8_t subch, uint32_t handle) override {
    if (subch == 7) bound7 = handle;
  }
  void method(uint8_t subch, uint32_t handle, uint16_t m, uint32_t v) override {
    if (subch == 7 && handle == sim::MemoryCopy::kHandle) copy.method(m, v);
  }
};

BlitBoard::BlitBoard(int bits, uint16_t screen_w, uint16_t screen_h)
    : bits_(bits),
      rig_(std::make_unique<sim::Rig>(sim::HostConfig{.width = screen_w, .height = screen_h,
                                                       .bpp = uint8_t(bits)})),
      copy_(rig_->m),
      engine_(std::make_unique<Engine>(copy_)) {
  if (bits == 8) core_ = &rig_->load<Core<8>>();
  else if (bits == 16) core_ = &rig_->load<Core<16>>();
  else core_ = &rig_->load<Core<32>>();
  rig_->fifo.set_engine(engine_.get());
  rig_->m.add_spin_hook([this] { copy_.complete(); });
  // What set-up leaves in HwInfoBlock for the read-back.
  sim::HostDriver& host = rig_->host;
  const uint32_t notifier = host.notifier_area();
  set_hw(hwinfo::kVramBase, host.vram_base());
  set_hw(hwinfo::kFifo, host.channel_base());
  set_hw(hwinfo::kBounceBuffer, notifier + 0x20);
  set_hw(hwinfo::kNotifierArea, notifier);
  set_hw(hwinfo::kVramTag, host.config().vram_tag);
  set_hw(hwinfo::kScreenHeader, host.screen_header().dword());
  set_hw(hwinfo::kPitch, host.pitch());
  copy_.set_source_base(host.vram_base());
  copy_.set_destination_base(notifier + 0x20);
  copy_.set_notifier(notifier);
}

BlitBoard::~BlitBoard() { rig_->fifo.set_engine(nullptr); }

void BlitBoard::set_kernels(KernelMode k) {
  if (bits_ == 8) static_cast<Core<8>*>(core_)->blit_state().kernels = k;
  else if (bits_ == 16) static_cast<Core<16>*>(core_)->blit_state().kernels = k;
  else static_cast<Core<32>*>(core_)->blit_state().kernels = k;
}

uint32_t BlitBoard::alloc(uint32_t bytes, uint16_t* sel) {
  const sim::HostMemory::Block b = rig_->host.heap().alloc_block(bytes);
  *sel = b.selector;
  return b.linear;
}

Surface BlitBoard::make(Kind kind, int w, int h, int bpp, uint32_t segment) {
  Surface s;
  s.kind = kind;
  s.w = w;
  s.h = h;
  s.bpp = bpp;
  const uint32_t row = (uint32_t(w) * uint32_t(bpp) + 7) / 8;
  s.width_bytes = (row + 3) & ~3u;  // a little slack after each line
  if (kind == Kind::Bitmap || kind == Kind::Huge) s.width_bytes = (row + 1) & ~1u;
  uint16_t hsel, bsel;
  const uint32_t hdr = alloc(0x40, &hsel);
  s.header = {0, hsel};
  uint32_t bytes = s.width_bytes * uint32_t(h);
  if (kind == Kind::Huge) {
    s.segment = segment;
    bytes = (uint32_t(h) + segment - 1) / segment * 0x10000;
  }
  s.base = alloc(std::max(bytes, 1u), &bsel);
  sim::LinearMemory& m = mem();
  if (kind == Kind::Bitmap || kind == Kind::Huge) {
    m.write16(hdr + bm::kType, 0);
    m.write16(hdr + bm::kWidth, uint16_t(w));
    m.write16(hdr + bm::kHeight, uint16_t(h));
    m.write16(hdr + bm::kWidthBytes, uint16_t(s.width_bytes));
    m.write8(hdr + bm::kPlanes, 1);
    m.write8(hdr + bm::kBitsPixel, uint8_t(bpp));
    m.write32(hdr + bm::kBits, sim::FarPtr16{0, bsel}.dword());
    if (kind == Kind::Huge) {
      m.write16(hdr + bm::kScanSegment, uint16_t(segment));
      m.write16(hdr + bm::kFillBytes, uint16_t(0x10000 - segment * s.width_bytes));
    }
  } else {
    m.write16(hdr + de::kType, de::kTypeValue);
    m.write16(hdr + de::kWidth, uint16_t(w));
    m.write16(hdr + de::kHeight, uint16_t(h));
    m.write16(hdr + de::kWidthBytes, uint16_t(row));
    m.write8(hdr + de::kPlanes, 1);
    m.write8(hdr + de::kBitsPixel, uint8_t(bpp));
    const int32_t delta = kind == Kind::DibBottom ? -int32_t(s.width_bytes) : int32_t(s.width_bytes);
    m.write32(hdr + de::kDeltaScan, uint32_t(delta));
    m.write32(hdr + de::kBitsOffset, 0);
    m.write16(hdr + de::kBitsSelector, bsel);
    m.write16(hdr + de::kVersion, de::kVersionValue);
  }
  return s;
}

Surface BlitBoard::screen() {
  Surface s;
  s.kind = Kind::Screen;
  s.header = rig_->host.screen_header();
  s.w = rig_->host.config().width;
  s.h = rig_->host.config().height;
  s.bpp = bits_;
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
  m.write32(hdr + de::kBitsOffset, s.base);
  m.write16(hdr + de::kBitsSelector, sim::kFlatDataSelector);
  m.write32(hdr + de::kDriverReserved, vram_offset);
  return s;
}

uint32_t BlitBoard::get(const Surface& s, int x, int y) {
  if (s.bpp == 1) return (mem().read8(s.line(y) + uint32_t(x) / 8) >> (7 - x % 8)) & 1;
  const uint32_t a = s.pixel_address(x, y);
  return s.bpp == 8 ? mem().read8(a) : s.bpp == 16 ? mem().read16(a) : mem().read32(a);
}

void BlitBoard::put(const Surface& s, int x, int y, uint32_t v) {
  if (s.bpp == 1) {
    const uint32_t a = s.line(y) + uint32_t(x) / 8;
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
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
  for (int y = 0; y < s.h; ++y)
    for (uint32_t i = 0; i < s.width_bytes; ++i) mem().write8(s.line(y) + i, uint8_t(rng()));
}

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
  uint16_t sel;
  const uint32_t a = alloc(0x20, &sel);
  mem().write16(a + 0, 13);
  mem().write16(a + 2, bk_mode);
  mem().write32(a + 4, bk);
  mem().write32(a + 8, text);
  return {0, sel};
}

Brush BlitBoard::brush(const RefBrush& b) {
  uint16_t sel;
  Brush out;
  out.linear = alloc(0x200, &sel);
  out.ptr = {0, sel};
  sim::LinearMemory& m = mem();
  const uint32_t a = out.linear;
  m.write8(a + pb::kFlags, b.flags);
  m.write16(a + pb::kStyle, b.style);
  m.write32(a + pb::kFgColor, b.fg);
  m.write32(a + pb::kBgColor, b.bg);
  if (bits_ == 8) m.write8(a + pb::kDitherColor, b.dither);
  for (uint32_t r = 0; r < 8; ++r) {
    m.write8(a + pb::kMonoRows + 4 * r, b.mono_rows[r]);
    m.write8(a + pb::kMaskRows + 4 * r, b.mask_rows[r]);
    for (uint32_t c = 0; c < 8; ++c) {
      const uint32_t at = a + pb::kColourPattern + (8 * r + c) * uint32_t(bits_) / 8;
      if (bits_ == 8) m.write8(at, uint8_t(b.colour[r][c]));
      else if (bits_ == 16) m.write16(at, uint16_t(b.colour[r][c]));
      else m.write32(at, b.colour[r][c]);
    }
  }
  if (bits_ == 8) m.write8(a + pb::kPrivate, b.priv);
  return out;
}

uint32_t BlitBoard::blt(int slot, const Call& c) {
  sim::FrameArgs a;
  a.ptr(c.dest).sw(int16_t(c.dx)).sw(int16_t(c.dy)).ptr(c.src).sw(int16_t(c.sx)).sw(int16_t(c.sy))
      .sw(int16_t(c.w)).sw(int16_t(c.h)).d(uint32_t(c.rop) << 16 | c.rop_low).ptr(c.brush)
      .ptr(c.drawmode);
  return slot == 12 ? rig_->host.call_near(12, a) : rig_->host.call(slot, a);
}

uint32_t BlitBoard::frame_word(uint32_t off) {
  return mem().read16(sim::layout::kHostStack + rig_->host.last_frame_offset() + off);
}

}  // namespace kz::gen1::test
