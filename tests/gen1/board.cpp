/*
 * Builds a simulated host at one colour depth, loads a core into it, and reads layout values and
 * logged chip events back from that rig.
 */
#include "board.h"

namespace kz::test {

Board::Board(int bits, sim::HostConfig cfg) : bits_(bits) {
  cfg.bpp = uint8_t(bits);
  rig_ = std::make_unique<sim::Rig>(cfg);
  // core_ drops the type chosen here, so core<Bits>() must name the same build; its cast checks
  // nothing.
  switch (bits) {
    case 8: core_ = &rig_->load<gen1::Core<8>>(); break;
    case 16: core_ = &rig_->load<gen1::Core<16>>(); break;
    default: core_ = &rig_->load<gen1::Core<32>>(); break;
  }
}

Symbols Board::symbols() const {
  const sim::HostConfig& c = rig_->host.config();
  // Height fills the high half: 64 by 48 gives 0x00300040.
  return {.pitch = rig_->host.pitch(),
          .visible_size = uint32_t(c.height) << 16 | c.width,
          .vram_base = rig_->host.vram_base(),
          .host_1c = c.host_1c,
          .host_34 = c.host_34};
}

std::vector<sim::ChipEvent> Board::chip_events() const {
  std::vector<sim::ChipEvent> v;
  for (const sim::ChipEvent& e : rig_->fifo.log().events())
    if (e.kind == sim::ChipEvent::Write || e.kind == sim::ChipEvent::Notified) v.push_back(e);
  return v;
}

}  // namespace kz::test
