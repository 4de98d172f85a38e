// A whole simulated board: the processor, the first generation's command FIFO with its engine,
// the host display driver and one loaded core. Tests and the runner build one per core under test, so several
// cores can run side by side in one process.
#pragma once

#include <memory>

#include "sim/chip/channel_fifo.h"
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
      : host(m, cfg), fifo(m, host.channel_base(), host.notifier_area()), engine(m) {
    fifo.set_engine(&engine);
    engine.define_context(kNotifierAreaContext, host.notifier_area(), layout::kNotifierAreaSize);
    // The memory-to-memory copy's contexts: video memory, and the staging halves that set-up
    // places after the notifier record.
    engine.define_context(kVideoMemoryContext, host.vram_base(), cfg.vram_size);
    engine.define_context(kStagingContext, host.notifier_area() + 0x20, 2 * 0x3DF0);
    // The drawing objects' surfaces: video memory again.
    engine.define_context(kSurfaceContext, host.vram_base(), cfg.vram_size);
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
  void chip_idle() { fifo.run_until_idle(); }

  Machine m;
  HostDriver host;
  ChannelFifo fifo;
  Gen1Engine engine;

 private:
  std::shared_ptr<void> core_;
};

}  // namespace kz::sim
