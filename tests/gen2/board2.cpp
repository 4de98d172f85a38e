/*
 * Picks the core build for a run-time pixel depth, loads it into a simulated rig, and reads back
 * ring memory and logged put stores.
 */
#include "board2.h"

namespace kz::test {

Board2::Board2(int bits, sim::HostConfig cfg) : bits_(bits) {
  cfg.bpp = uint8_t(bits);
  cfg.generation = 2;
  rig_ = std::make_unique<sim::Rig>(cfg);
  // core_ is untyped, so engine_ready must map bits to the same build; anything but 8 or 16 means
  // 32.
  switch (bits) {
    case 8: core_ = &rig_->load<gen2::Core<8>>(); break;
    case 16: core_ = &rig_->load<gen2::Core<16>>(); break;
    default: core_ = &rig_->load<gen2::Core<32>>(); break;
  }
}

bool Board2::engine_ready() {
  switch (bits_) {
    case 8: return core<8>().engine().ready;
    case 16: return core<16>().engine().ready;
    default: return core<32>().engine().ready;
  }
}

std::vector<uint32_t> Board2::ring_words(uint32_t from, uint32_t n) {
  std::vector<uint32_t> v(n);
  // No wrap at the ring's end: from 8, the second dword is read at byte 12.
  for (uint32_t i = 0; i < n; ++i) v[i] = mem().read32(host().command_buffer() + from + 4 * i);
  return v;
}

std::vector<uint32_t> Board2::puts() {
  std::vector<uint32_t> v;
  for (const sim::ChipEvent& e : ring().log().events())
    if (e.kind == sim::ChipEvent::Put) v.push_back(e.value);
  return v;
}

}  // namespace kz::test
