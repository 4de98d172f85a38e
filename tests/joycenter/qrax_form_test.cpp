/*
 * Runs the centring form against a fake joystick, an in-memory registry and a scripted message box
 * that share one trace, so a test can compare the order of calls across all three. A click on
 * BitBtn2 asks for the driver's key name and the stick's position, reads a 112-byte calibration
 * record, sets each axis range so that the position is its middle, writes the record back and
 * notifies the driver. The tests change one input at a time and check the trace, the stored bytes,
 * the open handles and whether the form closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/joycenter/form_layout.h"
#include "tools/joycenter/qrax_form.h"
#include "tools/platform/memory_registry.h"
#include "tools/platform/scripted_message_box.h"

using namespace kz::joycenter;
using namespace kz::tools;

namespace {

// These strings are constructed in the order of their definitions, each from the one above, and
// the expected trace further down uses them too. Moving one below its user would read it before it
// exists.
const std::string kDriver = "vjoy.drv<0000>";
const std::string kDriverPath =
    "HKLM\\System\\CurrentControlSet\\control\\MediaResources\\joystick\\" + kDriver;
const std::string kSettingsPath = kDriverPath + "\\CurrentJoystickSettings";

// The public fields are the answers, which a test may change before the click. Only a reference to
// the trace is held, so the trace must outlive this object.
class FakeJoystick final : public JoystickApi {
 public:
  explicit FakeJoystick(CallTrace& trace) : trace_(trace) {}
  std::string driver_key = kDriver;
  uint32_t caps = 0;
  uint32_t x = 600, y = 300, r = 0;
  uint32_t pos_result = kJoyErrNoError;

  uint32_t get_dev_caps(uint32_t id, JoyCaps& out) override {
    // The driver's id fills only the key name, a stick's id only the capability bits. The copy
    // adds no NUL and stops at the array's size, so a long name leaves the array full and
    // unterminated.
    if (id == kJoyIdDriver)
      std::memcpy(out.reg_key.data(), driver_key.data(),
                  std::min(driver_key.size(), out.reg_key.size()));
    else
      out.caps = caps;
    // The signed cast prints the driver's id as -1 instead of a large unsigned number.
    log("joyGetDevCaps(" + std::to_string(int32_t(id)) + ") = 0");
    return kJoyErrNoError;
  }
  uint32_t get_pos_ex(uint32_t id, JoyPosition& p) override {
    char line[64];
    std::snprintf(line, sizeof line, "joyGetPosEx(%u, %u, 0x%X) = %u", id, p.size, p.flags,
                  pos_result);
    log(line);
    // A failed read leaves the caller's position as it was, so the form has to go by the return
    // value.
    if (pos_result == kJoyErrNoError) p.x = x, p.y = y, p.r = r;
    return pos_result;
  }
  uint32_t config_changed(uint32_t flags) override {
    log("joyConfigChanged(" + std::to_string(flags) + ") = 0");
    return kJoyErrNoError;
  }

 private:
  void log(std::string s) { trace_.push_back(std::move(s)); }
  CallTrace& trace_;
};

// Every byte starts out different (0xA0 upward, wrapping past 0xFF), so a byte changed or moved by
// mistake shows up in a comparison. Each axis then gets a little-endian minimum and, 24 bytes
// further on, its maximum: for X, offsets 12 and 36.
std::vector<uint8_t> Record() {
  std::vector<uint8_t> rec(112);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = uint8_t(0xA0 + i);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) rec[at + i] = uint8_t(v >> (8 * i));
  };
  put(12, 0), put(36, 1000);   // X
  put(16, 0), put(40, 1000);   // Y
  put(24, 0), put(48, 1000);   // rudder
  return rec;
}

// One program run: the registry holds a calibration value, given by path, name, type and data.
struct Rig {
  // The members are declared in order of dependence: the trace before the fakes that log to it,
  // and all of them before the form that takes them by reference.
  CallTrace trace;
  MemoryRegistry registry;
  FakeJoystick joystick{trace};
  ScriptedMessageBox messages{trace};
  TForm1 form{joystick, registry, messages};

  explicit Rig(std::vector<uint8_t> data = Record(), const std::string& path = kSettingsPath,
               const char* name = "Joystick1Configuration", uint32_t type = kRegBinary) {
    registry.put(path, name, type, data);
    // Attached after the value is stored, so the trace starts empty and holds only what the form
    // causes.
    registry.set_trace(&trace);
  }
  Rig(const Rig&) = delete;  // the fakes refer to one another
  // An absent value reads as an empty vector, so before-and-after comparisons also work for a rig
  // whose value lies under another name or key.
  std::vector<uint8_t> Stored() const {
    const RegValue* v = registry.find(kSettingsPath, "Joystick1Configuration");
    return v ? v->data : std::vector<uint8_t>{};
  }
};

// The first lines of every centring: the driver, the stick, the driver's key.
CallTrace Opening(const char* flags) {
  // The flags are passed as text, 0x103 without a rudder and 0x10B with one. The 52 is the size
  // that the form sets in the position structure.
  return {"joyGetDevCaps(-1) = 0",
          "joyGetDevCaps(0) = 0",
          std::string("joyGetPosEx(0, 52, ") + flags + ") = 0",
          "RegOpenKeyEx(HKLM, \"System\\CurrentControlSet\\control\\MediaResources\\joystick\\" +
              kDriver + "\", KEY_ALL_ACCESS) = 0"};
}

CallTrace Joined(CallTrace a, const CallTrace& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The value is queried twice, for its size and then for its data, and the settings key is reopened
// through create for the write. Both keys are closed before the driver is told, by which time the
// new record is in place.
const CallTrace kReadWriteAndNotify = {
    "RegOpenKeyEx(" + kDriverPath + ", \"CurrentJoystickSettings\", KEY_ALL_ACCESS) = 0",
    "RegQueryValueEx(" + kSettingsPath + ", \"Joystick1Configuration\", size only) = 0",
    "RegQueryValueEx(" + kSettingsPath + ", \"Joystick1Configuration\", 112 bytes) = 0",
    "RegCloseKey(" + kSettingsPath + ") = 0",
    "RegCreateKeyEx(" + kDriverPath + ", \"CurrentJoystickSettings\", KEY_ALL_ACCESS) = 0",
    "RegSetValueEx(" + kSettingsPath + ", \"Joystick1Configuration\", REG_BINARY, 112 bytes) = 0",
    "RegCloseKey(" + kSettingsPath + ") = 0",
    "RegCloseKey(" + kDriverPath + ") = 0",
    "joyConfigChanged(0) = 0"};

// Uses the layout of Record: with min_offset 12 the minimum goes to bytes 12 to 15 and the maximum
// to bytes 36 to 39.
void SetRange(std::vector<uint8_t>& rec, size_t min_offset, uint32_t lo, uint32_t hi) {
  for (int i = 0; i < 4; ++i) {
    rec[min_offset + i] = uint8_t(lo >> (8 * i));
    rec[min_offset + 24 + i] = uint8_t(hi >> (8 * i));
  }
}

}  // namespace

TEST(TForm1, CenterItWithoutRudderRewritesXAndY) {
  Rig rig;
  rig.joystick.r = 900;  // read but unused: the stick reports no rudder
  rig.form.Click("BitBtn2");
  EXPECT_EQ(rig.trace, Joined(Opening("0x103"), kReadWriteAndNotify));
  std::vector<uint8_t> expected = Record();
  // X stands at 600 in 0 to 1000. The nearer limit is 400 away, so the new range is 600 - 400 to
  // 600 + 400.
  SetRange(expected, 12, 200, 1000);
  // Y stands at 300, nearer the lower limit, so the minimum stays 0 and the maximum comes down to
  // 600.
  SetRange(expected, 16, 0, 600);
  EXPECT_EQ(rig.Stored(), expected);
  EXPECT_TRUE(rig.form.closed());
  EXPECT_EQ(rig.registry.open_handles(), 0u);
  EXPECT_EQ(rig.form.last_centring().kind, Centring::Recentred);
}

TEST(TForm1, CenterItWithRudder) {
  Rig rig;
  // This capability turns the request flags into 0x10B and has the third range rewritten as well.
  rig.joystick.caps = kJoyCapsHasR;
  rig.joystick.r = 900;
  rig.form.Click("BitBtn2");
  EXPECT_EQ(rig.trace, Joined(Opening("0x10B"), kReadWriteAndNotify));
  std::vector<uint8_t> expected = Record();
  SetRange(expected, 12, 200, 1000);
  SetRange(expected, 16, 0, 600);
  // The rudder at 900 is 100 below its maximum, which gives 800 to 1000.
  SetRange(expected, 24, 800, 1000);
  EXPECT_EQ(rig.Stored(), expected);
}

TEST(TForm1, DriverKeyNameStopsAt31Characters) {
  Rig rig;
  rig.joystick.driver_key = std::string(40, 'k');  // no NUL within the 32 bytes
  rig.form.Click("BitBtn2");
  // Ends the test here if the trace is too short for the index below.
  ASSERT_GE(rig.trace.size(), 4u);
  EXPECT_EQ(rig.trace[3], "RegOpenKeyEx(HKLM, \"System\\CurrentControlSet\\control\\"
                          "MediaResources\\joystick\\" + std::string(31, 'k') +
                              "\", KEY_ALL_ACCESS) = 2");
}

TEST(TForm1, KeyNotFoundIsShownAndTheDriverStillTold) {
  Rig rig;
  // The registry has no key of this name, so the open fails with 2 before any settings are looked
  // for.
  rig.joystick.driver_key = "other.drv";
  rig.form.Click("BitBtn2");
  CallTrace expected = {
      "joyGetDevCaps(-1) = 0", "joyGetDevCaps(0) = 0", "joyGetPosEx(0, 52, 0x103) = 0",
      "RegOpenKeyEx(HKLM, \"System\\CurrentControlSet\\control\\MediaResources\\joystick\\"
      "other.drv\", KEY_ALL_ACCESS) = 2",
      "MessageBox(\"Joystick Registry Key Not Found!\", \"Information\", 0x40) = 1",
      "joyConfigChanged(0) = 0"};
  // Comparing the whole trace also shows that no close follows the failed open.
  EXPECT_EQ(rig.trace, expected);
  EXPECT_EQ(rig.Stored(), Record());
  EXPECT_TRUE(rig.form.closed());
}

// The form takes exactly 112 bytes: 100 counts as a short record, while 113, padded with a zero,
// ends in an error message.
std::vector<uint8_t> Resized(size_t n) {
  std::vector<uint8_t> rec = Record();
  rec.resize(n);
  return rec;
}

// Refused writes are traced as well, so this finds attempts and not just successes.
bool Wrote(const CallTrace& trace) {
  for (const std::string& line : trace)
    if (line.starts_with("RegSetValueEx")) return true;
  return false;
}

// Nothing is written; the driver is told and the program closes.
TEST(TForm1, NothingWrittenWithoutAWholeRecordAndAPosition) {
  struct Case {
    const char* what;
    Rig rig;
    Centring::Kind outcome;
    // The size of the value found: 112 even when the position could not be read, and 0 when there
    // was no value.
    uint32_t bytes;
  };
  // Rig cannot be copied, but each one here is constructed directly in its array element, so its
  // inner references stay valid.
  Case cases[] = {
      {"position not read", Rig(), Centring::NoPosition, 112},
      {"record short", Rig(Resized(100)), Centring::ShortRecord, 100},
      {"value missing", Rig(Record(), kSettingsPath, "Joystick2Configuration"), Centring::NoRecord, 0},
      {"subkey missing", Rig(Record(), kDriverPath + "\\OtherSettings"), Centring::NoRecord, 0},
  };
  cases[0].rig.joystick.pos_result = kJoyErrUnplugged;
  for (Case& c : cases) {
    std::vector<uint8_t> before = c.rig.Stored();
    c.rig.form.Click("BitBtn2");
    EXPECT_FALSE(Wrote(c.rig.trace)) << c.what;
    EXPECT_EQ(c.rig.Stored(), before) << c.what;
    EXPECT_TRUE(c.rig.form.closed()) << c.what;
    EXPECT_EQ(c.rig.trace.back(), "joyConfigChanged(0) = 0") << c.what;
    EXPECT_EQ(c.rig.registry.open_handles(), 0u) << c.what;
    EXPECT_EQ(c.rig.form.last_centring().kind, c.outcome) << c.what;  // for the front end to tell
    EXPECT_EQ(c.rig.form.last_centring().bytes, c.bytes) << c.what;
  }
}

// A registry error is shown under the application's title; the keys are released, the driver
// is not told and the form stays open.
TEST(TForm1, RegistryErrorKeepsTheFormOpen) {
  struct Case {
    const char* what;
    Rig rig;
  };
  Case cases[] = {
      {"text value", Rig(Record(), kSettingsPath, "Joystick1Configuration", kRegSz)},
      {"value too long", Rig(Resized(113))},
      {"write refused", Rig()},
  };
  // Denied after the record was stored, so reading succeeds and only the write fails.
  cases[2].rig.registry.deny_writes(kSettingsPath);
  for (Case& c : cases) {
    std::vector<uint8_t> before = c.rig.Stored();
    c.rig.form.Click("BitBtn2");
    const CallTrace& t = c.rig.trace;
    // With fewer than two lines, the unsigned subtraction below would wrap around.
    ASSERT_GE(t.size(), 2u) << c.what;
    // The driver's key is closed before the message box appears, so no key stays open while it is
    // shown.
    EXPECT_EQ(t[t.size() - 2], "RegCloseKey(" + kDriverPath + ") = 0") << c.what;
    EXPECT_TRUE(t.back().starts_with("MessageBox(\"Cannot ")) << t.back();
    EXPECT_TRUE(t.back().ends_with("\", \"QRAX!\", 0x10) = 1")) << t.back();
    EXPECT_EQ(c.rig.Stored(), before) << c.what;
    EXPECT_FALSE(c.rig.form.closed()) << c.what;
    EXPECT_EQ(c.rig.registry.open_handles(), 0u) << c.what;
  }
}

TEST(TForm1, CancelAndEscapeCloseWithoutTouchingAnything) {
  for (bool escape : {false, true}) {
    Rig rig;
    if (escape)
      rig.form.KeyDown(FormKey::Escape);
    else
      rig.form.Click("BitBtn1");
    EXPECT_TRUE(rig.form.closed());
    rig.form.Click("BitBtn2");  // a closed form takes no more clicks
    EXPECT_TRUE(rig.trace.empty());
  }
  // A fresh rig is needed, as a closed form would ignore this input whatever it was.
  Rig rig;
  rig.form.KeyDown(FormKey::Other);
  rig.form.Click("Panel3");
  EXPECT_FALSE(rig.form.closed());
  EXPECT_TRUE(rig.trace.empty());
}

TEST(FormLayout, TextsByteForByte) {
  EXPECT_EQ(std::string(kApplicationTitle), "QRAX!");
  EXPECT_EQ(kForm1.caption, "QRAX v1.2");
  EXPECT_EQ(FindControl("BitBtn1")->caption, "Cancel It!  ");  // two trailing blanks
  EXPECT_EQ(FindControl("BitBtn2")->caption, "Center It! ");   // one
  EXPECT_TRUE(FindControl("BitBtn1")->cancel);
  EXPECT_FALSE(FindControl("BitBtn2")->cancel);
}
