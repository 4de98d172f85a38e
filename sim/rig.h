// A whole simulated board: the processor, the chip's command channel with its engine (the first
// generation's command FIFO, or the second generation's command ring, as the host's configuration
// names the generation), the host display driver and one loaded core. Tests and the runner build
// one per core under test, so several cores can run side by side in one process.
#pragma once

#include <memory>

#include "sim/chip/channel_fifo.h"
#include "sim/chip/channel_ring.h"
#include "sim/chip/gen1_engine.h"
#include "sim/chip/gen1_raster.h"
#include "sim/chip/memory_copy.h"
#include "sim/host/host_driver.h"
#include "sim/host/host_layout.h"
#include "sim/machine/machine.h"

namespace kz::sim {

class Rig {
 public:
  explicit Rig(const HostConfig& cfg = {})
      : host(m, cfg), fifo(m, host.channel_base(), host.notifier_area()), ring(m, host.ring_regs()),
        engine(m, cfg.generation == 2 ? ChipGeneration::Second : ChipGeneration::First) {
    if (cfg.generation == 2) wire_ring(cfg);
    else wire_fifo(cfg);
  }
  ~Rig() { core_.reset(); }

  // Places a core of type CoreT (constructible from (Machine&, image base)) and starts it.
  template <class CoreT>
  CoreT& load() {
    auto c = std::make_shared<CoreT>(m, layout::kCoreImage);
    c->load();
    core_ = c;
    host.attach(layout::kCoreImage, c->export_address());
    return *c;
  }
  // Attaches a core that something else placed (a shared library's loader hook).
  void attach(uint32_t export_linear) { host.attach(layout::kCoreImage, export_linear); }

  // The chip finishes what it was given, before a test or the runner looks at video memory (or
  // writes it as a host would): queued drawing stays poison until then.
  void chip_idle() {
    fifo.run_until_idle();
    ring.run_until_idle();
  }
  bool second_generation() const { return engine.second(); }
  // The log of the channel the core writes.
  ChipLog& log() { return second_generation() ? ring.log() : fifo.log(); }

  Machine m;
  HostDriver host;
  ChannelFifo fifo;  // the first generation's channel
  ChannelRing ring;  // the second generation's
  GraphicsEngine engine;  // behind the channel the host's configuration names

 private:
  void wire_fifo(const HostConfig& cfg) {
    fifo.set_engine(&engine);
    engine.define_context(kNotifierAreaContext, host.notifier_area(), layout::kNotifierAreaSize);
    // The memory-to-memory copy's contexts: video memory, and the staging halves that set-up
    // places after the notifier record.
    engine.define_context(kVideoMemoryContext, host.vram_base(), cfg.vram_size);
    engine.define_context(kStagingContext, host.notifier_area() + 0x20, 2 * 0x3DF0);
    // The drawing objects' surfaces: video memory again.
    engine.define_context(kSurfaceContext, host.vram_base(), cfg.vram_size);
  }
  // The second generation's board: the ring in host memory, the notifier records at the notifier
  // area's start, and the memory contexts its objects name.
  void wire_ring(const HostConfig& cfg) {
    ring.set_engine(&engine);
    ring.attach(host.command_buffer(), host.notifier_area());
    ring.set_port_flag(cfg.put_port);
    const uint32_t records = ChannelRing::kRecords * ChannelRing::kRecordBytes;
    engine.define_context(kRingStagingContext, host.staging(), 0x10000);
    engine.define_context(kRingRecordsContext, host.notifier_area(), records);
    engine.define_context(kRingRecordsContext2, host.notifier_area(), records);
    engine.define_context(kRingVramContext, host.vram_base(), cfg.vram_size);
    engine.define_context(kRingCopyVramContext, host.vram_base(), cfg.vram_size);
    engine.define_context(kRingIndexContext, host.index_buffer(), layout::kIndexBufferSize);
    engine.define_context(kRingTableContext, host.staging(), 0x10000);
  }

  std::shared_ptr<void> core_;
};

}  // namespace kz::sim
