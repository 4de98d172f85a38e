// The first generation's engine model behind the command FIFO: objects per handle, creation and
// destruction through classes, name look-ups, the colour table, and a plugged-in object model.
#include "sim/chip/gen1_engine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/chip/gen1_colour_table.h"
#include "sim/machine/fault.h"

using namespace kz::sim;

namespace {

constexpr uint32_t kArea = 0x10000;  // a memory context of the board

struct Engine : ::testing::Test {
  Machine m;
  Gen1Engine e{m};
  void SetUp() override {
    m.mem.map_ram("context", kArea, 0x10000);
    e.define_context(kNotifierAreaContext, kArea, 0x10000);
  }
  // Binds `obj` on subchannel s and writes method = value, as the FIFO forwards them.
  void write(uint8_t s, uint32_t obj, uint16_t method, uint32_t value) {
    if (e.bound(s) != obj) e.bind(s, obj);
    e.method(s, obj, method, value);
  }
  void look_up(uint32_t cls, const char* name, uint32_t handle) {
    m.mem.write_block(kArea + 0x20, name, std::strlen(name) + 1);
    write(1, cls, 0x308, kNotifierAreaContext);
    write(1, cls, 0x30C, 0x20);
    write(1, cls, 0x310, uint32_t(std::strlen(name)));
    write(1, cls, 0x300, handle);
  }
};

// Counts what it is told.
struct Recorder : ObjectModel {
  int created_calls = 0, pending_calls = 0;
  std::vector<std::pair<uint16_t, uint32_t>> seen;
  void created(Gen1Engine&, uint32_t) override { ++created_calls; }
  void method(Gen1Engine& engine, uint32_t handle, uint16_t method, uint32_t value) override {
    EXPECT_EQ(engine.value(handle, method), value);  // recorded before the model sees it
    seen.emplace_back(method, value);
  }
  void complete_pending(Gen1Engine&) override { ++pending_calls; }
};

}  // namespace

TEST_F(Engine, ClassesCreateAndDestroyObjects) {
  write(0, 0x13, 0x300, 0x1110);
  write(0, 0x13, 0x300, 0x1310);
  ASSERT_TRUE(e.exists(0x1110));
  EXPECT_EQ(e.object(0x1110)->made_by, 0x13u);
  write(2, 0x1110, 0x200, 0x1111);
  EXPECT_EQ(e.value(0x1110, 0x200), 0x1111u);
  // Any class takes any object down; the recorded state goes with it.
  write(3, 0xE, 0x304, 0x1110);
  EXPECT_FALSE(e.exists(0x1110));
  EXPECT_EQ(e.value(0x1110, 0x200), 0u);
  EXPECT_EQ(e.created_objects(), std::vector<uint32_t>{0x1310});
  EXPECT_EQ(e.stray_destroys(), 0u);
}

TEST_F(Engine, ToleratesStrayDestroysRecreationsAndMissingObjects) {
  write(0, 0x3, 0x304, 0x1003);  // never created
  EXPECT_EQ(e.stray_destroys(), 1u);
  write(0, 0x3, 0x300, 0x1002);
  write(0, 0x3, 0x300, 0x1002);
  EXPECT_EQ(e.recreations(), 1u);
  write(4, 0x1234, 0x300, 7);  // bound and written without existing
  e.method(5, 0, 0x300, 0);    // written with nothing bound
  EXPECT_EQ(e.missing_used(), (std::set<uint32_t>{0, 0x1234}));
  EXPECT_FALSE(e.exists(0));
  EXPECT_FALSE(e.exists(0x1234));
  EXPECT_TRUE(e.exists(0x3F));  // classes always exist
}

TEST_F(Engine, ALookUpGivesTheNamedObjectItsHandle) {
  look_up(0x3E, "WND0:", 0x1F00);
  write(1, 0x3E, 0x300, 0x1F05);  // a second object of the same name
  look_up(0xB, "CON:", 0x1FF0);
  for (uint32_t h : {0x1F00u, 0x1F05u}) {
    ASSERT_TRUE(e.exists(h));
    EXPECT_EQ(e.object(h)->name, "WND0:");
    EXPECT_EQ(e.object(h)->made_by, 0x3Eu);
  }
  EXPECT_EQ(e.object(0x1FF0)->name, "CON:");
}

TEST_F(Engine, ALookUpOfANameTheBoardLacksFaults) {
  EXPECT_THROW(look_up(0x3E, "WND1:", 0x1F00), Fault);
  EXPECT_THROW(look_up(0xB, "COLORMAP0", 0x1F10), Fault);  // the wrong class for the name
  write(1, 0xD, 0x308, 0x9999);  // no such context
  EXPECT_THROW(write(1, 0xD, 0x300, 0x1F10), Fault);
}

TEST_F(Engine, TheColourTableReadsItsImageAtUpload) {
  for (uint32_t i = 0; i < 256; ++i) m.mem.write32(kArea + 0x7C00 + 4 * i, 0x00010203 * i);
  look_up(0xD, "COLORMAP0", kColourTableHandle);
  write(2, kColourTableHandle, 0x300, kNotifierAreaContext);
  write(2, kColourTableHandle, 0x308, 0x7C00);
  write(2, kColourTableHandle, 0x30C, 0x400);
  auto* table = e.model<ColourTableModel>(kColourTableHandle);
  ASSERT_NE(table, nullptr);
  write(7, kColourTableHandle, 0x310, 0x10);  // entries 4 and 5
  write(7, kColourTableHandle, 0x314, 8);
  EXPECT_EQ(table->uploads(), 1u);
  EXPECT_EQ(table->entry(3), 0u);
  EXPECT_EQ(table->entry(4), 0x00010203u * 4);
  EXPECT_EQ(table->entry(5), 0x00010203u * 5);
  EXPECT_EQ(table->entry(6), 0u);
  write(7, kColourTableHandle, 0x310, 0x3FC);
  EXPECT_THROW(write(7, kColourTableHandle, 0x314, 8), Fault);  // past the image
}

TEST_F(Engine, APluggedModelSeesItsObjectsMethods) {
  auto rec = std::make_unique<Recorder>();
  Recorder* r = rec.get();
  e.add_model(0x1200, std::move(rec));
  write(3, 0x1200, 0x400, 1);  // before it exists: recorded, not acted on
  EXPECT_TRUE(r->seen.empty());
  write(0, 0x4B, 0x300, 0x1200);
  EXPECT_EQ(r->created_calls, 1);
  write(3, 0x1200, 0x304, 0x1234);
  write(3, 0x1200, 0x400, 0x00050006);
  EXPECT_EQ(r->seen, (std::vector<std::pair<uint16_t, uint32_t>>{{0x304, 0x1234}, {0x400, 0x00050006}}));
  EXPECT_EQ(e.model<Recorder>(0x1200), r);
  e.complete_pending();
  EXPECT_EQ(r->pending_calls, 1);
}
