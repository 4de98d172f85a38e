// The programs' target: the stand-ins' registry file and the joystick utility's calibration
// record. A file that loads saves to a text that loads back to the same registry and saves to
// the same text again; a record of any length and content under the driver's key is recentred
// on any position as the utility defines it, every other byte as it was.
#include <algorithm>
#include <sstream>
#include <string>

#include "tests/fuzz/fields.h"
#include "tests/fuzz/finding.h"
#include "tests/fuzz/targets.h"
#include "tools/joycenter/calibration.h"
#include "tools/joycenter/joystick.h"
#include "tools/joycenter/qrax_form.h"
#include "tools/platform/memory_registry.h"
#include "tools/platform/registry_file.h"
#include "tools/platform/scripted_message_box.h"

namespace kz::fuzz {

namespace {

// Flattens a registry to text so that two can be compared with ==. Keys and values are written in
// the order entries() gives them, so a change of order counts as a difference, as does a change of
// a value's type.
std::string Dump(const tools::MemoryRegistry& r) {
  std::string s;
  for (const auto& k : r.entries()) {
    s += k.path + "\n";
    for (const tools::RegValue* v : k.values) {
      s += "\t" + v->name + "\t" + std::to_string(v->type) + "\t";
      s.append(v->data.begin(), v->data.end());
      s += "\n";
    }
  }
  return s;
}

// The loader returns an error text, empty on success. Input it refuses is no finding; only a text
// that loads once must survive the round trip.
void RegistryFile(const std::string& text) {
  tools::MemoryRegistry a;
  std::istringstream in(text);
  if (!tools::LoadRegistryText(in, a).empty()) return;
  std::ostringstream saved;
  tools::SaveRegistryText(saved, a);
  tools::MemoryRegistry b;
  std::istringstream back(saved.str());
  const std::string error = tools::LoadRegistryText(back, b);
  // Checked before the dumps, so that a refused load is reported with the loader's own error and
  // not as a difference.
  KZ_FUZZ_CHECK(error.empty(), "a saved registry does not load again: %s", error.c_str());
  KZ_FUZZ_CHECK(Dump(a) == Dump(b), "a saved registry loads back different");
  std::ostringstream again;
  tools::SaveRegistryText(again, b);
  // The second save is held against the first, not against the input, which may spell the same
  // registry another way.
  KZ_FUZZ_CHECK(again.str() == saved.str(), "a registry saved, loaded and saved again is saved differently");
}

// A joystick whose answers are the fuzzed fields. Caps and configuration calls succeed whatever
// the input; only the position call can fail, through pos_result.
class FuzzJoystick final : public joycenter::JoystickApi {
 public:
  uint32_t x = 0, y = 0, r = 0, caps = 0, pos_result = 0;
  uint32_t get_dev_caps(uint32_t id, joycenter::JoyCaps& out) override {
    if (id == joycenter::kJoyIdDriver) {
      // Must stay the same name as in CalibrationInput's path, or the form looks under another key
      // than the one filled. Just these eight characters are written, with no terminator; the rest
      // of reg_key is as the caller left it.
      const std::string key = "fuzz.drv";
      std::copy(key.begin(), key.end(), out.reg_key.begin());
    } else {
      out.caps = caps;
    }
    return joycenter::kJoyErrNoError;
  }
  uint32_t get_pos_ex(uint32_t, joycenter::JoyPosition& p) override {
    // On an error the caller's position stays untouched.
    if (pos_result == joycenter::kJoyErrNoError) p.x = x, p.y = y, p.r = r;
    return pos_result;
  }
  uint32_t config_changed(uint32_t) override { return joycenter::kJoyErrNoError; }
};

}  // namespace

// Takes Fields, not bytes, because recipes.cpp runs this same function with an Encoder to write
// the stored calibration input. The field names read here are therefore the ones its recipe must
// use.
void CalibrationInput(Fields& f) {
  using namespace joycenter;
  const std::string path = std::string("HKLM\\") + kJoystickKeyPrefix + "fuzz.drv\\" + kSettingsSubkey;
  tools::MemoryRegistry reg;
  const std::string data = f.text("record", 160);
  const uint32_t type = f.flag("record.sz") ? tools::kRegSz : tools::kRegBinary;
  reg.put(path, kConfigurationValue, type, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  FuzzJoystick joy;
  joy.caps = f.flag("rudder") ? kJoyCapsHasR : 0;
  joy.x = f.u32("x"), joy.y = f.u32("y"), joy.r = f.u32("r");
  joy.pos_result = f.flag("unplugged") ? kJoyErrUnplugged : kJoyErrNoError;
  tools::CallTrace trace;
  tools::ScriptedMessageBox boxes(trace);
  TForm1 form(joy, reg, boxes);
  form.BitBtn2Click();
  const tools::RegValue* after = reg.find(path, kConfigurationValue);
  KZ_FUZZ_CHECK(after, "the calibration value is gone");
  // Whatever the reason for not recentring, the bytes must be exactly those put in.
  if (form.last_centring().kind != Centring::Recentred) {
    KZ_FUZZ_CHECK(std::string(after->data.begin(), after->data.end()) == data,
                  "the record changed although nothing was recentred");
    return;
  }
  // Besides being a rule of its own, this keeps the two copies below from reading past the end of
  // a short record.
  KZ_FUZZ_CHECK(data.size() >= kCalibrationRecordSize && after->data.size() == data.size(),
                "a record of %zu bytes was rewritten as %zu", data.size(), after->data.size());
  CalibrationRecord before{}, now{};
  std::copy_n(data.begin(), kCalibrationRecordSize, before.begin());
  std::copy_n(after->data.begin(), kCalibrationRecordSize, now.begin());
  const size_t fields[] = {kMinXOffset, kMinYOffset, kMinROffset, kMaxXOffset, kMaxYOffset, kMaxROffset};
  for (size_t i = 0; i < kCalibrationRecordSize; ++i) {
    bool field = false;
    // A field covers four bytes: one at offset 16 would exempt bytes 16 to 19.
    for (size_t at : fields) field |= i >= at && i < at + 4;
    KZ_FUZZ_CHECK(field || before[i] == now[i], "byte %zu of the record changed", i);
  }
  // The cast matters where char is signed: 0xE8 in data would otherwise compare as -24 against
  // 232.
  for (size_t i = kCalibrationRecordSize; i < data.size(); ++i)
    KZ_FUZZ_CHECK(uint8_t(data[i]) == after->data[i], "byte %zu past the record changed", i);
  struct Axis {
    size_t lo, hi;
    uint32_t pos;
    bool used;
  } axes[] = {{kMinXOffset, kMaxXOffset, joy.x, true},
              {kMinYOffset, kMaxYOffset, joy.y, true},
              {kMinROffset, kMaxROffset, joy.r, joy.caps != 0}};
  for (const Axis& a : axes) {
    const AxisRange old{ReadField(before, a.lo), ReadField(before, a.hi)};
    const AxisRange got{ReadField(now, a.lo), ReadField(now, a.hi)};
    // A position outside the old range, ends excepted, is not judged. An inverted range (lo above
    // hi) is skipped too, since no position lies within it.
    if (!a.used || a.pos < old.lo || a.pos > old.hi) continue;
    // The new range must lie inside the old one with the position exactly in its middle. With
    // 0..1000 and position 300, 0..600 passes (300 on both sides), while 0..1000 fails (300
    // against 700).
    KZ_FUZZ_CHECK(got.lo >= old.lo && got.hi <= old.hi && got.lo <= a.pos && a.pos <= got.hi &&
                      uint64_t(a.pos) - got.lo == uint64_t(got.hi) - a.pos,
                  "the range %u..%u recentred on %u is %u..%u", old.lo, old.hi, a.pos, got.lo, got.hi);
  }
}

// The low bit of the first byte picks the part and its other bits are ignored. The stored inputs
// in recipes.cpp start with 1 or 0 accordingly, so changing this rule would send them to the wrong
// part.
void ProgramsTarget(std::span<const uint8_t> input) {
  if (input.empty()) return;
  if (input[0] & 1) {
    // The rest is a registry file.
    RegistryFile(std::string(input.begin() + 1, input.end()));
    return;
  }
  Reader f(input.subspan(1));
  CalibrationInput(f);
}

}  // namespace kz::fuzz
