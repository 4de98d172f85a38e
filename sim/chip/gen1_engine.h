// The chip's engine behind the command channel of either generation (the first generation's FIFO,
// ChannelFifo, or the second's command ring, ChannelRing): the objects the cores create, bind
// and write, and the models of those objects that do something. The two generations' chips name
// the same objects by the same handles and methods; where they differ the engine follows the
// generation it was made for (GraphicsEngine(m, generation)), and every model says what it takes to
// differ. Gen1Engine is the name the first generation's models and tests know it by.
//
// What the engine takes the streams to mean:
// - A handle from 1 up to the class limit names a class of the chip (first generation: below
//   0x100; second: below 0x1000, whose classes go up to 0xFFB); classes always exist (handle 0 is
//   none: a write to a subchannel that nothing was bound to counts as one to a missing object).
//   Method 0x300 of a class creates the object whose handle is the value (a handle that exists
//   already is made anew); method 0x304 destroys the object with that handle, whichever class
//   made it (destroying a handle that does not exist is tolerated and counted).
// - First generation: classes 0xB, 0xD and 0x3E look objects up by name: 0x308 names the memory
//   context of the name, 0x30C its offset there, 0x310 its length; 0x300 then gives the named
//   object the value as its handle (twice for two objects of the same name). The board's names:
//   "CON:" (class 0xB), "COLORMAP0" (class 0xD, the colour table) and "WND0:" (class 0x3E). A name
//   the board does not have is a fault. The second generation creates every object by class and
//   looks nothing up. Other methods of a class (0x100 its notifier context, 0x104 the
//   notification request) are recorded.
// - An object (handle above the class limit) records every method written to it: 0x100 its
//   notifier context (second generation: 0x180 to 0x1A0 its contexts), 0x200 onwards links to
//   other objects, 0x300 onwards values, 0x400 onwards data. An object with a model acts on its
//   methods (the colour table 0x1F10, gen1_colour_table.h).
// - Memory contexts of the board are given by the rig: kNotifierAreaContext is the host's
//   notifier area, where the first generation's cores put the name of a look-up and the
//   colour-table image; the second generation's board contexts are in channel_ring.h.
// - A method 0x104 (RequestNotify) completes at the chip's next poll (ChannelFifo) or when the
//   chip has read the work after it (ChannelRing); before it completes, the queue up to it is done
//   and every model finishes its deferred work.
// - Every method is executed when it is written (first generation) or published (second), on
//   behalf of its place in the channel's queue: what it reads and writes in memory goes through
//   memory() (ChipMemory), which keeps what a queued operation wrote from the processor until the
//   channel has given the operation up as done.
//
// Adding a drawing object: write a class derived from ObjectModel in a file of its own, and
// register it for its handle in the GraphicsEngine constructor, for the generations that have it. It sees
// each method written to that object after the engine has recorded it, reads the object's state
// (links and values) and any other object's through the engine, and reaches memory through
// memory() (SurfaceView and Raster do), never through machine().mem: an access past the queue
// would show the processor work the chip has not done yet.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/chip/channel_fifo.h"
#include "sim/chip/chip_memory.h"
#include "sim/machine/machine.h"

namespace kz::sim {

inline constexpr uint32_t kClassLimit = 0x100;            // first generation: handles 1 up to this are classes
inline constexpr uint32_t kClassLimit2 = 0x1000;          // second generation
inline constexpr uint32_t kNotifierAreaContext = 0x1015;  // the host's notifier area
inline constexpr uint16_t kCreateMethod = 0x300;
inline constexpr uint16_t kDestroyMethod = 0x304;

class GraphicsEngine;
using Gen1Engine = GraphicsEngine;

// Which generation's chip an engine stands for.
enum class ChipGeneration : uint8_t { First = 1, Second = 2 };

struct EngineObject {
  bool exists = false;
  uint32_t made_by = 0;  // the class that created it; 0 for the board's own objects
  std::string name;      // the name it was looked up by
  std::map<uint16_t, uint32_t> methods;  // the last value written to each method

  uint32_t value(uint16_t method, uint32_t otherwise = 0) const {
    auto it = methods.find(method);
    return it == methods.end() ? otherwise : it->second;
  }
};

// The behaviour of one object.
class ObjectModel {
 public:
  virtual ~ObjectModel() = default;
  // The object was created (or made anew); its recorded methods are gone.
  virtual void created(Gen1Engine&, uint32_t /*handle*/) {}
  // A method written to the existing object, after the engine recorded it.
  virtual void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) = 0;
  // Deferred work, finished before a notification completes.
  virtual void complete_pending(Gen1Engine&) {}
  // Whether writing this method asks the chip to complete the notifier record when the work is
  // done, as RequestNotify does (an operation that notifies by itself).
  virtual bool notifies(uint16_t /*method*/) const { return false; }
};

struct MemoryContext {
  uint32_t base = 0;  // linear
  uint32_t size = 0;
};

class GraphicsEngine : public ChipEngine {
 public:
  explicit GraphicsEngine(Machine& m, ChipGeneration generation = ChipGeneration::First);
  GraphicsEngine(const GraphicsEngine&) = delete;
  GraphicsEngine& operator=(const GraphicsEngine&) = delete;

  Machine& machine() const { return m_; }
  ChipGeneration generation() const { return generation_; }
  bool second() const { return generation_ == ChipGeneration::Second; }
  // Handles from 1 below this are classes.
  uint32_t class_limit() const { return second() ? kClassLimit2 : kClassLimit; }
  // The memory the objects draw in and read from, through the FIFO's queue.
  ChipMemory& memory() { return memory_; }

  // The board: a memory context that exists from the start.
  void define_context(uint32_t handle, uint32_t base, uint32_t size);
  void add_model(uint32_t handle, std::unique_ptr<ObjectModel> model);

  // ChipEngine.
  void bind(uint8_t subch, uint32_t handle) override;
  void method(uint8_t subch, uint32_t handle, uint16_t method, uint32_t value) override;
  void complete_pending() override;
  bool notifies(uint8_t subch, uint32_t handle, uint16_t method) const override;
  ChipMemory* queue_memory() override { return &memory_; }

  // What the engine holds.
  bool exists(uint32_t handle) const;
  const EngineObject* object(uint32_t handle) const;
  uint32_t value(uint32_t handle, uint16_t method, uint32_t otherwise = 0) const;
  uint32_t bound(uint8_t subch) const { return bound_[subch & 7]; }
  std::optional<MemoryContext> context(uint32_t handle) const;
  // The handles of the existing objects that a class created, in order.
  std::vector<uint32_t> created_objects() const;
  template <class Model>
  Model* model(uint32_t handle) const {
    auto it = models_.find(handle);
    return it == models_.end() ? nullptr : dynamic_cast<Model*>(it->second.get());
  }

  // Pixels the drawing objects visited to draw (Raster::each): what a call costs.
  uint64_t pixels_visited() const { return pixels_visited_; }
  void count_pixels(uint32_t n) { pixels_visited_ += n; }

  // What the engine tolerated: destroying a handle that did not exist, creating one that did,
  // and binding or writing a handle that does not exist.
  uint32_t stray_destroys() const { return stray_destroys_; }
  uint32_t recreations() const { return recreations_; }
  const std::set<uint32_t>& missing_used() const { return missing_used_; }

 private:
  void class_method(uint32_t cls, uint16_t method, uint32_t value);
  void create(uint32_t handle, uint32_t cls, std::string name);
  void destroy(uint32_t handle);
  void look_up(uint32_t cls, uint32_t handle);
  EngineObject& entry(uint32_t handle);
  bool is_class(uint32_t handle) const;

  Machine& m_;
  ChipGeneration generation_;
  ChipMemory memory_;
  std::map<uint32_t, EngineObject> objects_;
  std::map<uint32_t, std::unique_ptr<ObjectModel>> models_;
  std::map<uint32_t, MemoryContext> contexts_;
  std::array<uint32_t, 8> bound_{};
  uint64_t pixels_visited_ = 0;
  uint32_t stray_destroys_ = 0;
  uint32_t recreations_ = 0;
  std::set<uint32_t> missing_used_;
};

}  // namespace kz::sim
