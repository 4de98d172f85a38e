/*
 * Takes each method the channel delivers, records it under its handle, and then either carries it
 * out as a class request (create, look up, destroy) or passes it to the model registered for that
 * handle. Objects and models sit in separate maps with the handle as key, so a model stays
 * registered while its object is created, destroyed and made anew, and an object may have no model
 * at all. Recording comes before acting, so a model or a name look-up can read the latest values
 * back through the object's entry.
 */
#include "sim/chip/gen1_engine.h"

#include <algorithm>

#include "sim/chip/gen1_blit.h"
#include "sim/chip/gen1_colour_table.h"
#include "sim/chip/gen1_expansion.h"
#include "sim/chip/gen1_image.h"
#include "sim/chip/gen1_line.h"
#include "sim/chip/gen1_polygon.h"
#include "sim/chip/gen1_rectangle.h"
#include "sim/chip/gen1_stretch.h"
#include "sim/chip/gen2_image.h"
#include "sim/chip/gen2_line.h"
#include "sim/chip/gen2_pattern.h"
#include "sim/chip/gen2_polygon.h"
#include "sim/chip/gen2_rectangle.h"
#include "sim/chip/memory_copy.h"
#include "sim/chip/ring_stretch.h"
#include "sim/machine/fault.h"

namespace kz::sim {

namespace {

// These are recorded on the class's own entry and read back when the create method arrives, so
// they must be written before it.
constexpr uint16_t kNameContext = 0x308;
constexpr uint16_t kNameOffset = 0x30C;
constexpr uint16_t kNameLength = 0x310;

struct BoardName {
  const char* name;
  uint32_t look_up_class;
};
// A name counts only together with its class: "CON:" asked for through class 0xD is a fault.
constexpr BoardName kBoardNames[] = {{"CON:", 0xB}, {"COLORMAP0", 0xD}, {"WND0:", 0x3E}};

bool IsLookUpClass(uint32_t cls) {
  return std::any_of(std::begin(kBoardNames), std::end(kBoardNames),
                     [cls](const BoardName& n) { return n.look_up_class == cls; });
}

}  // namespace

GraphicsEngine::GraphicsEngine(Machine& m, ChipGeneration generation) : m_(m), generation_(generation), memory_(m.mem) {
  if (second()) {
    // The second generation's objects name their memory contexts among 0x180 to 0x1A0: the
    // colour table its image's at 0x184, the memory copies their source's at 0x184 and their
    // destination's at 0x188.
    add_model(kColourTableHandle, std::make_unique<ColourTableModel>(0x184));
    add_model(kMemoryCopyHandle, std::make_unique<MemoryCopyModel>(0x184, 0x188));
    add_model(kPlacementCopyHandle, std::make_unique<MemoryCopyModel>(0x184, 0x188));
    add_model(kImage2Handle, std::make_unique<Image2Model>());
    add_model(kImage565Handle2, std::make_unique<Image2Model>());
    add_model(kImage555Handle2, std::make_unique<Image2Model>());
    add_model(kIndexedImageHandle, std::make_unique<IndexedImageModel>());
    add_model(kExpansion2Handle, std::make_unique<Expansion2Model>());
    add_model(kPatternHandle, std::make_unique<PatternModel2>());
    add_model(kRectangleHandle, std::make_unique<RectangleModel2>());
    add_model(kLineHandle, std::make_unique<LineModel2>());
    add_model(kPolygonHandle, std::make_unique<PolygonModel2>());
    AddRingScalingModels(*this);
    // Without this return the registrations below would replace the models of handles that both
    // generations have, such as kLineHandle, because add_model overwrites.
    return;
  }
  add_model(kColourTableHandle, std::make_unique<ColourTableModel>());
  add_model(kMemoryCopyHandle, std::make_unique<MemoryCopyModel>());
  add_model(kRectangleHandle, std::make_unique<RectangleModel>());
  add_model(kImageHandle, std::make_unique<ImageModel>());
  add_model(kImage555Handle, std::make_unique<ImageModel>());
  add_model(kBlitHandle, std::make_unique<BlitModel>());
  add_model(kLineHandle, std::make_unique<LineModel>());
  add_model(kPolygonHandle, std::make_unique<PolygonModel>());
  add_model(kExpansionHandle, std::make_unique<ExpansionModel>());
  add_model(kBlendExpansionHandle, std::make_unique<ExpansionModel>());
  add_model(kStretchBuffer16, std::make_unique<StretchBufferModel>());
  add_model(kStretchBuffer32, std::make_unique<StretchBufferModel>());
  add_model(kStretchCommand16, std::make_unique<StretchCommandModel>());
  add_model(kStretchCommand32, std::make_unique<StretchCommandModel>());
}

void GraphicsEngine::define_context(uint32_t handle, uint32_t base, uint32_t size) {
  // The extent goes in contexts_, and the object entry beside it keeps a bind or write of the
  // handle from being counted as missing.
  contexts_[handle] = {base, size};
  EngineObject& o = entry(handle);
  o.exists = true;
  // Zero keeps the board's contexts out of created_objects().
  o.made_by = 0;
}

void GraphicsEngine::add_model(uint32_t handle, std::unique_ptr<ObjectModel> model) {
  models_[handle] = std::move(model);
}

bool GraphicsEngine::is_class(uint32_t handle) const { return handle != 0 && handle < class_limit(); }

// Makes the entry on first use, with exists still false unless the handle is a class. The
// reference stays good while other objects are added, since a std::map does not move its elements.
EngineObject& GraphicsEngine::entry(uint32_t handle) {
  EngineObject& o = objects_[handle];
  if (is_class(handle)) o.exists = true;
  return o;
}

bool GraphicsEngine::exists(uint32_t handle) const {
  // Answered without the map, because a class that nothing has written to yet has no entry.
  if (is_class(handle)) return true;
  auto it = objects_.find(handle);
  return it != objects_.end() && it->second.exists;
}

const EngineObject* GraphicsEngine::object(uint32_t handle) const {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : &it->second;
}

// An unknown handle and a method that was never written both give the fallback. The exists flag is
// not consulted.
uint32_t GraphicsEngine::value(uint32_t handle, uint16_t method, uint32_t otherwise) const {
  const EngineObject* o = object(handle);
  return o ? o->value(method, otherwise) : otherwise;
}

std::optional<MemoryContext> GraphicsEngine::context(uint32_t handle) const {
  auto it = contexts_.find(handle);
  if (it == contexts_.end()) return std::nullopt;
  return it->second;
}

std::vector<uint32_t> GraphicsEngine::created_objects() const {
  std::vector<uint32_t> v;
  // The map's order gives ascending handles. Class entries exist too, but their made_by stays 0,
  // so they are left out.
  for (const auto& [handle, o] : objects_)
    if (o.exists && o.made_by) v.push_back(handle);
  return v;
}

void GraphicsEngine::bind(uint8_t subch, uint32_t handle) {
  // The mask keeps the index within the eight slots, so subchannel 9 lands in slot 1. A missing
  // handle is still bound, and noted as missing.
  bound_[subch & 7] = handle;
  if (!exists(handle)) missing_used_.insert(handle);
}

void GraphicsEngine::method(uint8_t, uint32_t handle, uint16_t method, uint32_t value) {
  EngineObject& o = entry(handle);
  // Values for a missing object are kept as well, but they go no further than this entry, and
  // create() throws them away when it replaces the entry.
  o.methods[method] = value;
  if (is_class(handle)) return class_method(handle, method, value);
  if (!o.exists) {
    missing_used_.insert(handle);
    return;
  }
  if (ObjectModel* mdl = model<ObjectModel>(handle)) mdl->method(*this, handle, method, value);
}

void GraphicsEngine::complete_pending() {
  // Runs over every registered model, whether or not its object exists at the moment.
  for (auto& [handle, mdl] : models_) mdl->complete_pending(*this);
}

bool GraphicsEngine::notifies(uint8_t, uint32_t handle, uint16_t method) const {
  const ObjectModel* mdl = model<ObjectModel>(handle);
  // A model is registered from construction on, so the object's existence has to be checked
  // separately.
  return mdl && exists(handle) && mdl->notifies(method);
}

void GraphicsEngine::class_method(uint32_t cls, uint16_t method, uint32_t value) {
  if (method == kCreateMethod) {
    // Only the first generation looks names up. A create through class 0xD there searches for
    // "COLORMAP0", while in the second generation it makes an ordinary object of class 0xD.
    if (!second() && IsLookUpClass(cls)) look_up(cls, value);
    else create(value, cls, {});
  } else if (method == kDestroyMethod) {
    destroy(value);
  }
}

void GraphicsEngine::create(uint32_t handle, uint32_t cls, std::string name) {
  // The comparison also refuses handle 0, which stands for no object.
  if (handle < class_limit()) fault("chip: class 0x%X asked to create 0x%X, a class handle", cls, handle);
  EngineObject& o = entry(handle);
  if (o.exists) ++recreations_;
  // Replaces the whole entry, so no method value survives from an earlier life of the handle. The
  // model is told afterwards and therefore sees the empty object.
  o = EngineObject{true, cls, std::move(name), {}};
  if (ObjectModel* mdl = model<ObjectModel>(handle)) mdl->created(*this, handle);
}

void GraphicsEngine::destroy(uint32_t handle) {
  auto it = objects_.find(handle);
  // The end() test must come before the iterator is followed. Class handles are refused here too,
  // so a class cannot be destroyed.
  if (handle < class_limit() || it == objects_.end() || !it->second.exists) {
    ++stray_destroys_;
    return;
  }
  // The entry stays in the map, marked as gone, so creating the handle again later does not count
  // as a recreation.
  it->second.exists = false;
  it->second.methods.clear();
}

void GraphicsEngine::look_up(uint32_t cls, uint32_t handle) {
  const EngineObject& c = objects_[cls];
  const uint32_t ctx_handle = c.value(kNameContext);
  const uint32_t offset = c.value(kNameOffset);
  const uint32_t length = c.value(kNameLength);
  const std::optional<MemoryContext> ctx = context(ctx_handle);
  // The sum is made in 64 bits because a 32-bit one could wrap: offset 0xFFFFFFF0 with length 0x20
  // would become 0x10 and pass for a name inside the context.
  if (!ctx || uint64_t(offset) + length > ctx->size)
    fault("chip: look-up through class 0x%X: the name at 0x%X + 0x%X (%u bytes) is outside every "
          "memory context",
          cls, ctx_handle, offset, length);
  std::string name(length, '\0');
  memory_.read_block(ctx->base + offset, name.data(), length);
  // The whole string is compared, length included: "CON:" must be sent with length 4, and a
  // terminating zero counted in the length would spoil the match. An empty name matches nothing
  // and ends in the fault below.
  for (const BoardName& n : kBoardNames)
    if (name == n.name && n.look_up_class == cls) return create(handle, cls, name);
  fault("chip: class 0x%X has no object named \"%s\"", cls, name.c_str());
}

}  // namespace kz::sim
