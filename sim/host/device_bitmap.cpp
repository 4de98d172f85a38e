/*
 * Creates a bitmap from two host heap blocks, one for the header and one for the bits, and fills
 * in the header. The caller owns both until free_device_bitmap, which skips null handles and so
 * also takes the result of a failed creation.
 */
#include "sim/host/device_bitmap.h"

#include "cores/common/records/gdi_headers.h"

namespace kz::sim {

namespace de = kz::core::dibengine;

DeviceBitmap make_device_bitmap(HostDriver& host, int w, int h, int32_t pitch, uint32_t skew,
                                uint8_t fill) {
  DeviceBitmap b;
  b.w = w;
  b.h = h;
  const uint8_t bpp = host.config().bpp;
  const uint32_t row = uint32_t(w) * (bpp / 8u);
  // The step is a positive size, and the direction is left to delta. Without a pitch, a row of 3
  // bytes gives (3 + 1) & ~1 = 4, and one of 4 stays 4.
  const uint32_t step = pitch ? uint32_t(pitch < 0 ? -pitch : pitch) : (row + 1) & ~1u;
  b.delta = pitch < 0 ? -int32_t(step) : int32_t(step);
  // The host places the bits 0, 16 or 48 bytes into their block, past the skew asked for.
  static constexpr uint32_t kLeads[] = {0, 16, 48};
  skew += kLeads[host.next_variation() % 3];
  b.bits_size = step * uint32_t(h) + skew + 4;
  const HostMemory::Block hb = host.heap().alloc_block(de::kSize);
  const HostMemory::Block bb = host.heap().alloc_block(b.bits_size);
  // Either allocation can fail alone, so the one that succeeded is given back.
  if (!hb.handle || !bb.handle) {
    if (hb.handle) host.heap().free_block(hb.handle);
    if (bb.handle) host.heap().free_block(bb.handle);
    return {};
  }
  b.header_sel = hb.selector;
  b.header_handle = hb.handle;
  b.header = FarPtr16{0, hb.selector}.dword();
  b.header_lin = hb.linear;
  b.bits_sel = bb.selector;
  b.bits_handle = bb.handle;
  b.bits_block = bb.linear;
  // With a negative pitch the top row is the last in memory: 10 rows of 64 bytes at skew 16 start
  // at 16 + 9 * 64 = 592, and delta -64 leads down to 16.
  b.bits_off = skew + (pitch < 0 ? uint32_t(h - 1) * step : 0);

  LinearMemory& mem = host.machine().mem;
  mem.fill(bb.linear, fill, b.bits_size);
  const uint32_t x = b.header_lin;
  mem.fill(x, 0, de::kSize);
  mem.write16(x + de::kType, de::kTypeValue);
  mem.write16(x + de::kWidth, uint16_t(w));
  mem.write16(x + de::kHeight, uint16_t(h));
  mem.write16(x + de::kWidthBytes, uint16_t(step));
  mem.write8(x + de::kPlanes, 1);
  mem.write8(x + de::kBitsPixel, bpp);
  mem.write32(x + de::kDeltaScan, uint32_t(b.delta));
  mem.write32(x + de::kPDevice, host.screen_header().dword());
  mem.write32(x + de::kBitsOffset, b.bits_off);
  mem.write16(x + de::kBitsSelector, b.bits_sel);
  mem.write16(x + de::kVersion, de::kVersionValue);
  return b;
}

void free_device_bitmap(HostDriver& host, const DeviceBitmap& b) {
  if (b.header_handle) host.heap().free_block(b.header_handle);
  if (b.bits_handle) host.heap().free_block(b.bits_handle);
}

}  // namespace kz::sim
