// The extension target: the strict readers of registry text, the readers of the registry
// values the extension shares with the driver, and the decoding of the driver's escape replies.
// The strict readers must take exactly what their writers write (what they accept formats back
// to the same text); settings loaded, saved and loaded again save the same; replies of any
// length and content leave the records as the commands define them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "cpl/centring/screen_centring.h"
#include "cpl/correction/correction_settings.h"
#include "cpl/driver/display_driver.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/driver/escape_commands.h"
#include "cpl/driver/strict_parse.h"
#include "cpl/pages/tv_centring.h"
#include "fake_platform.h"
#include "tests/fuzz/fields.h"
#include "tests/fuzz/finding.h"
#include "tests/fuzz/targets.h"

namespace kz::fuzz {

namespace {

using cpl::NumberForm;

std::string Format(int32_t v, NumberForm form) {
  char b[16];
  switch (form) {
    case NumberForm::Decimal: std::snprintf(b, sizeof b, "%d", v); break;
    case NumberForm::UpperHex: std::snprintf(b, sizeof b, "%X", unsigned(v)); break;
    case NumberForm::LowerHex2: std::snprintf(b, sizeof b, "%02x", unsigned(v)); break;
  }
  return b;
}

// Mostly characters the writers use, now and then any byte.
std::string Text(Fields& f, const char* name) {
  static constexpr char kAlphabet[] = "0123456789abcdefABCDEF-, x+ ";
  const uint32_t n = uint32_t(f.range((std::string(name) + ".length").c_str(), 0, 24));
  std::string s;
  for (uint32_t i = 0; i < n; ++i)
    s.push_back(f.flag((std::string(name) + ".any").c_str()) ? char(f.u8(name))
                                                             : kAlphabet[f.pick(name, sizeof kAlphabet - 1)]);
  return s;
}

void StrictReaders(Fields& f) {
  const std::string t = Text(f, "text");
  const NumberForm form = NumberForm(f.pick("form", 3));
  int32_t lo = f.flag("lo.any") ? int32_t(f.u32("lo")) : f.range("lo.near", -300, 300);
  int32_t hi = f.flag("hi.any") ? int32_t(f.u32("hi")) : f.range("hi.near", -300, 300);
  if (lo > hi) std::swap(lo, hi);
  if (const auto v = cpl::ParseNumber(t, form, lo, hi)) {
    KZ_FUZZ_CHECK(*v >= lo && *v <= hi, "ParseNumber(\"%s\") = %d lies outside [%d, %d]", t.c_str(), *v, lo, hi);
    KZ_FUZZ_CHECK(Format(*v, form) == t, "ParseNumber took \"%s\" (%d), which its writer writes \"%s\"",
                  t.c_str(), *v, Format(*v, form).c_str());
  }
  std::array<int32_t, 6> out;
  out.fill(0x5A5A5A5A);
  const size_t n = 1 + f.pick("fields", 6);
  const char sep = f.flag("separator") ? ' ' : ',';
  if (cpl::ParseFields(t, sep, form, lo, hi, std::span(out).first(n))) {
    std::string back;
    for (size_t i = 0; i < n; ++i) back += (i ? std::string(1, sep) : "") + Format(out[i], form);
    KZ_FUZZ_CHECK(back == t, "ParseFields took \"%s\", which its writer writes \"%s\"", t.c_str(), back.c_str());
  } else {
    for (int32_t v : out) KZ_FUZZ_CHECK(v == 0x5A5A5A5A, "ParseFields refused \"%s\" and wrote its fields", t.c_str());
  }
  if (const auto c = cpl::ParseCentringValue(t))
    KZ_FUZZ_CHECK(cpl::FormatCentringValue(*c) == t, "the centring value \"%s\" is written back \"%s\"", t.c_str(),
                  cpl::FormatCentringValue(*c).c_str());
  // The TV counts are four strict hex fields, each read as at most 255: what is taken is written
  // back as the text with every count above 0xFF cut to FF.
  if (const auto c = cpl::ParseTvCounts(t)) {
    std::array<int32_t, 4> raw{};
    KZ_FUZZ_CHECK(cpl::ParseFields(t, ',', NumberForm::UpperHex, 0, 0x7FFFFFFF, raw),
                  "the TV counts \"%s\" were taken, but not as four fields", t.c_str());
    std::string want;
    for (size_t i = 0; i < raw.size(); ++i) want += (i ? "," : "") + Format(std::min(raw[i], 0xFF), NumberForm::UpperHex);
    KZ_FUZZ_CHECK(cpl::FormatTvCounts(*c) == want, "the TV counts \"%s\" are written back \"%s\"", t.c_str(),
                  cpl::FormatTvCounts(*c).c_str());
  }
}

// A driver whose every reply comes from the input: a result and bytes over the output buffer.
class FuzzDriver final : public cpl::DriverChannel {
 public:
  explicit FuzzDriver(Fields& f) : f_(f) {}
  int32_t Escape(std::span<const uint8_t>, std::span<uint8_t> out) override {
    static constexpr int32_t kResults[] = {1, 0, -1, 2};
    const uint32_t k = f_.pick("reply.result", 5);
    const int32_t result = k < 4 ? kResults[k] : int32_t(f_.u32("reply.value"));
    const uint32_t n = out.empty() ? 0 : uint32_t(f_.range("reply.bytes", 0, int32_t(out.size())));
    for (uint32_t i = 0; i < n; ++i) out[i] = uint8_t(f_.u8("reply.byte"));
    return result;
  }
  uint32_t LastError() override { return f_.u32("reply.error"); }

 private:
  Fields& f_;
};

void EscapeReplies(Fields& f) {
  FuzzDriver d(f);
  cpl::DisplayMode mode;
  cpl::QueryRefreshRates(d, mode);
  cpl::QueryMemorySize(d);
  cpl::QueryBiosVersion(d);
  cpl::QueryDeviceId(d);
  std::array<uint8_t, 12> addin;
  cpl::QueryAddIn(d, addin);
  cpl::TvStatus tv;
  cpl::QueryTvStatus(d, tv);
  for (int32_t v : {tv.vgaMonitor, tv.composite, tv.sVideo, tv.tvOff, tv.pal})
    KZ_FUZZ_CHECK(v == 0 || v == 1, "a TV status flag reads %d", v);
  cpl::ReadTvRegister(d, uint16_t(f.u16("tv.register")));
  std::array<uint8_t, 2> data;
  cpl::QueryDriverData(d, data);
}

// The registry's values as any program may have left them: text of any length, with or
// without its terminator, or another type.
void PutValue(cpl::fake::MemoryRegistry& r, cpl::RegRoot root, std::string_view path, std::string_view name,
              Fields& f) {
  switch (f.pick("value.form", 4)) {
    case 0: return;  // missing
    case 1: r.SetText(root, path, name, Text(f, "value.text")); return;
    default: {
      const std::string s = f.text("value.bytes", 100);
      r.SetRaw(root, path, name, f.flag("value.binary") ? cpl::REG_BINARY : cpl::REG_SZ,
               std::vector<uint8_t>(s.begin(), s.end()));
      return;
    }
  }
}

void RegistryReaders(Fields& f) {
  cpl::fake::FakePlatform fp;
  cpl::Platform p = fp.platform();
  using cpl::RegRoot;
  PutValue(fp.registry, RegRoot::CurrentConfig, cpl::kDisplaySettingsKey, "Resolution", f);
  PutValue(fp.registry, RegRoot::CurrentConfig, cpl::kDisplaySettingsKey, "BitsPerPixel", f);
  const std::string product(cpl::kProductKey);
  for (const cpl::Correction which : {cpl::Correction::Gamma, cpl::Correction::Chroma})
    for (const char* name : {"ON/OFF", "CURVE_ON/OFF", "CorrectionType", "Channel", "PaletteTable",
                             "Contrast_1", "Brightness_1", "Contrast_2", "Brightness_2", "Red_Line",
                             "Green_Line", "Blue_Line", "RGB_Line"})
      if (f.flag("product.value")) PutValue(fp.registry, RegRoot::LocalMachine, product, cpl::CorrectionValueName(which, name), f);
  cpl::DisplayMode mode;
  mode.bitsPerPixel = 16, mode.width = 800, mode.height = 600, mode.refreshRate = 75;
  PutValue(fp.registry, RegRoot::LocalMachine, cpl::DriverKeyPath(cpl::DriverKeyKind::ScreenCentering),
           cpl::CentringValueName(mode), f);
  PutValue(fp.registry, RegRoot::LocalMachine, cpl::DriverKeyPath(cpl::DriverKeyKind::TvFeatures), "800x600x16", f);

  cpl::ReadDisplaySettings(fp.registry, mode);
  cpl::ScreenCentring centring;
  centring.LoadCentring(p, mode);
  cpl::TvCentring tv;
  tv.Load(p, "800x600x16");
  KZ_FUZZ_CHECK(tv.vertical() >= -cpl::kTvCountLimit && tv.vertical() <= cpl::kTvCountLimit &&
                    tv.horizontal() >= -cpl::kTvCountLimit && tv.horizontal() <= cpl::kTvCountLimit,
                "stored TV counts load as offsets %d, %d", tv.vertical(), tv.horizontal());

  // Loading, saving and loading again saves the same values.
  for (const cpl::Correction which : {cpl::Correction::Gamma, cpl::Correction::Chroma}) {
    cpl::CorrectionState state;
    cpl::LoadCorrectionSettings(state, which, p, "ENU");
    fp.trace.events.clear();
    cpl::SaveCorrectionSettings(state, which, p);
    const std::vector<std::string> first = fp.trace.events;
    cpl::CorrectionState again;
    cpl::LoadCorrectionSettings(again, which, p, "ENU");
    fp.trace.events.clear();
    cpl::SaveCorrectionSettings(again, which, p);
    KZ_FUZZ_CHECK(fp.trace.events == first, "settings saved, loaded and saved again are saved differently%s",
                  first.empty() ? "" : (": " + first.front()).c_str());
  }
  KZ_FUZZ_CHECK(fp.registry.OpenHandles() == 0, "%zu registry keys left open", fp.registry.OpenHandles());
}

}  // namespace

void CplTarget(std::span<const uint8_t> input) {
  Reader f(input);
  CplInput(f);
}

void CplInput(Fields& f) {
  switch (f.pick("part", 3)) {
    case 0: StrictReaders(f); break;
    case 1: EscapeReplies(f); break;
    default: RegistryReaders(f); break;
  }
}

}  // namespace kz::fuzz
