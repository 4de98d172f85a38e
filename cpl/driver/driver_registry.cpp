/*
 * Reads and writes text values under the product key, the driver's subkeys and the current display
 * settings. Callers name a value; the helpers open or create its key, pass the handle to QueryText
 * or SetText, and close it on return through KeyScope. Reads through ReadCreated create a missing
 * key as a side effect, while the Open paths leave the registry as it was. Number readers build on
 * the text readers, so a failed read reaches them as empty text and ends as 0.
 */
#include "cpl/driver/driver_registry.h"

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "cpl/driver/strict_parse.h"
#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

// The same key as DriverKeyPath(CurrentRefreshRates), since registry paths ignore case.
constexpr std::string_view kRefreshRatesKey =
    "SOFTWARE\\Korvane Semiconductor\\Driver\\Current Refresh Rates";
constexpr std::string_view kFullScreen3DOverride = "FullScreen3DOverride";

// An open key, closed when it goes out of scope.
class KeyScope {
 public:
  explicit KeyScope(Registry& registry) : registry_(registry) {}
  ~KeyScope() {
    if (key_) registry_.Close(key_);
  }
  KeyScope(const KeyScope&) = delete;
  KeyScope& operator=(const KeyScope&) = delete;

  // Success needs both the status and a nonzero handle. Use a scope for one Open or Create only: a
  // second would overwrite the handle, and the first would not be closed.
  bool Open(RegRoot root, std::string_view path, RegAccess access) {
    return registry_.Open(root, path, access, key_) == ERROR_SUCCESS && key_;
  }
  bool Create(std::string_view path) {
    return registry_.Create(RegRoot::LocalMachine, path, RegAccess::All, key_) ==
               ERROR_SUCCESS &&
           key_;
  }
  RegKey key() const { return key_; }

 private:
  Registry& registry_;
  RegKey key_ = 0;
};

bool ReadCreated(Registry& registry, std::string_view path, std::string_view name,
                 std::string& out) {
  // Cleared here too, because QueryText does not run when the key cannot be created.
  out.clear();
  KeyScope key(registry);
  return key.Create(path) && QueryText(registry, key.key(), name, kValueBufferSize, out);
}

bool WriteCreated(Registry& registry, std::string_view path, std::string_view name,
                  std::string_view text) {
  KeyScope key(registry);
  return key.Create(path) && SetText(registry, key.key(), name, text);
}

}  // namespace

std::string DriverKeyPath(int32_t kind) {
  static constexpr std::array<std::string_view, 9> kSubkeys = {
      "Screen Centering", "Current Refresh Rates", "FIFO Overrides",
      "HW Acceleration Settings", "Override Refresh Rates", "Veloran",
      "Resolution Preferences", "", "TV Features"};
  std::string path(kDriverKey);
  path += '\\';
  // Kind 7 has an empty subkey, and a kind outside 0 to 8 adds nothing, so both end in the
  // backslash.
  if (kind >= 0 && kind < static_cast<int32_t>(kSubkeys.size())) path += kSubkeys[kind];
  return path;
}

bool QueryText(Registry& registry, RegKey key, std::string_view name, size_t bufferSize,
               std::string& out) {
  out.clear();
  std::vector<uint8_t> buffer(bufferSize, 0);
  uint32_t type = 0;
  size_t size = bufferSize;
  if (registry.Query(key, name, type, buffer, size) != ERROR_SUCCESS) return false;
  // A size beyond the buffer means the text did not fit, whatever the status said.
  if (size > bufferSize) return false;
  // Only the bytes reported as read are searched. The zero-filled rest of the buffer must not pass
  // for a terminator: "60" stored as two bytes fails, as three it gives "60". Text after the first
  // zero is dropped.
  const void* end = std::memchr(buffer.data(), 0, size);
  if (!end) return false;
  out.assign(reinterpret_cast<const char*>(buffer.data()),
             static_cast<const uint8_t*>(end) - buffer.data());
  return true;
}

bool SetText(Registry& registry, RegKey key, std::string_view name, std::string_view text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  // The terminator is part of the stored data; without it QueryText would refuse the value later.
  data.push_back(0);
  return registry.Set(key, name, REG_SZ, data) == ERROR_SUCCESS;
}

bool ReadProductValue(Registry& registry, std::string_view name, std::string& out) {
  return ReadCreated(registry, kProductKey, name, out);
}

bool WriteProductValue(Registry& registry, std::string_view name, std::string_view text) {
  return WriteCreated(registry, kProductKey, name, text);
}

bool ReadExistingProductValue(Registry& registry, std::string_view name, std::string& out) {
  out.clear();
  KeyScope key(registry);
  return key.Open(RegRoot::LocalMachine, kProductKey, RegAccess::Read) &&
         QueryText(registry, key.key(), name, kValueBufferSize, out);
}

std::string ModeValueName(const DisplayMode& mode) {
  // For example "1024x768x16". The driver's values are looked up by this exact text, so the format
  // must not change.
  return FormatText("%dx%dx%d", mode.width, mode.height, mode.bitsPerPixel);
}

bool ReadDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name,
                     std::string& out) {
  return ReadCreated(registry, DriverKeyPath(kind), name, out);
}

bool WriteDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name,
                      std::string_view text) {
  return WriteCreated(registry, DriverKeyPath(kind), name, text);
}

bool DeleteDriverValue(Registry& registry, DriverKeyKind kind, std::string_view name) {
  KeyScope key(registry);
  // Deleting a value that is not there also gives false, so false does not mean that the value
  // remains.
  return key.Open(RegRoot::LocalMachine, DriverKeyPath(kind), RegAccess::Write) &&
         registry.DeleteValue(key.key(), name) == ERROR_SUCCESS;
}

int32_t ReadDriverInt(Registry& registry, DriverKeyKind kind, std::string_view name) {
  std::string text;
  // The result can be ignored because a failed read leaves the text empty. A stored 0 and a
  // missing value look the same to the caller.
  ReadDriverValue(registry, kind, name, text);
  return ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max())
      .value_or(0);
}

int32_t ReadProductInt(Registry& registry, std::string_view name, int32_t min, int32_t max) {
  std::string text;
  ReadProductValue(registry, name, text);
  // The fallback is 0 even when 0 lies outside min to max, so callers with a higher minimum must
  // expect it.
  return ParseDecimal(text, min, max).value_or(0);
}

bool SetFullScreen3DOverride(Registry& registry) {
  return WriteCreated(registry, kRefreshRatesKey, kFullScreen3DOverride, "60");
}

bool ClearFullScreen3DOverride(Registry& registry) {
  KeyScope key(registry);
  return key.Open(RegRoot::LocalMachine, kRefreshRatesKey, RegAccess::Write) &&
         registry.DeleteValue(key.key(), kFullScreen3DOverride) == ERROR_SUCCESS;
}

bool HasFullScreen3DOverride(Registry& registry) {
  KeyScope key(registry);
  std::string text;
  // Tests presence, not content: any terminated text that fits in 50 bytes counts, even an empty
  // one.
  return key.Open(RegRoot::LocalMachine, kRefreshRatesKey, RegAccess::Read) &&
         QueryText(registry, key.key(), kFullScreen3DOverride, 50, text);
}

bool ReadDisplaySettings(Registry& registry, DisplayMode& mode) {
  // Set first, so that each early return or failed value leaves -1 and no figure from an earlier
  // refresh.
  mode.width = mode.height = mode.bitsPerPixel = -1;
  KeyScope key(registry);
  if (!key.Open(RegRoot::CurrentConfig, kDisplaySettingsKey, RegAccess::Read)) return false;
  std::string text;
  std::array<int32_t, 2> size{};
  // "1024,768" gives 1024 and 768. Width and height are taken together or not at all, each within
  // 1 to 65535.
  const bool haveSize = QueryText(registry, key.key(), "Resolution", kValueBufferSize, text) &&
                        ParseFields(text, ',', NumberForm::Decimal, 1, 65535, size);
  if (haveSize) {
    mode.width = size[0];
    mode.height = size[1];
  }
  std::optional<int32_t> bits;
  // Read even when the size failed, so the mode can hold a valid depth beside a width of -1 while
  // the function answers false.
  if (QueryText(registry, key.key(), "BitsPerPixel", kValueBufferSize, text))
    bits = ParseDecimal(text, 1, 32);
  if (bits) mode.bitsPerPixel = *bits;
  return haveSize && bits.has_value();
}

}  // namespace kz::cpl
