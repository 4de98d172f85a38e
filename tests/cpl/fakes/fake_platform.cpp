/*
 * Answers platform calls from maps, flags and counters that a test sets beforehand, and keeps what
 * was asked in public lists for the test to read afterwards. Handles and message numbers come from
 * counters. A window class must be registered before a window of it can be created, and a page
 * must still be live for its destruction to lower the counter it raised.
 */
#include "fake_platform.h"

#include <cctype>

#include "cpl/driver/driver_registry.h"

namespace kz::cpl::fake {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

void FakeProfile::Set(ProfileFile file, std::string_view section, std::string_view key,
                      std::string_view value) {
  values_[{file, Lower(section), Lower(key)}] = std::string(value);
}

std::string FakeProfile::GetString(ProfileFile file, std::string_view section,
                                   std::string_view key, std::string_view fallback,
                                   size_t bufferSize) {
  auto it = values_.find({file, Lower(section), Lower(key)});
  std::string value = it == values_.end() ? std::string(fallback) : it->second;
  // One place goes to the terminator: a buffer of 4 turns "abcdef" into "abc". The fallback is cut
  // in the same way, and a size of 0 leaves the value whole.
  if (bufferSize > 0 && value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}

std::optional<FileVersion> FakeFiles::ProductVersion(std::string_view path) {
  // Noted before the lookup, so paths without a version are listed too.
  asked.emplace_back(path);
  auto it = versions_.find(std::string(path));
  if (it == versions_.end()) return std::nullopt;
  return it->second;
}

uint32_t FakeWindows::RegisterWindowMessage(std::string_view name) {
  const std::string key(name);
  if (refuseMessages.count(key)) return 0;
  // A name keeps its first number: two new names get 0xC100 and 0xC101, and repeating the first
  // gives 0xC100 again without using up a number.
  auto [it, added] = messages.try_emplace(key, nextMessage_);
  if (added) ++nextMessage_;
  return it->second;
}

bool FakeWindows::RegisterClass(const WindowClassDesc& desc) {
  classes.push_back(desc);
  // A repeated name returns false, though its description has already been recorded above.
  return classNames_.insert(std::string(desc.name)).second;
}

WindowHandle FakeWindows::CreateWindow(const WindowDesc& desc) {
  if (failCreate || !classNames_.count(std::string(desc.className))) return nullptr;
  created.push_back(desc);
  return reinterpret_cast<WindowHandle>(nextWindow_++);
}

PageHandle FakeSheets::CreatePage(const PageDescription& page) {
  created.push_back(page);
  // Filled before the failure check so that it stays in step with `created`.
  escapesAtCreation.push_back(driver ? driver->log().size() : 0);
  if (failCreate) return nullptr;
  auto handle = reinterpret_cast<PageHandle>(next_++);
  live_[handle] = page.refParent;
  if (page.refParent) ++*page.refParent;
  return handle;
}

void FakeSheets::DestroyPage(PageHandle page) {
  destroyed.push_back(page);
  auto it = live_.find(page);
  // An unknown or already destroyed page is recorded but must not lower the counter a second time.
  if (it == live_.end()) return;
  if (it->second) --*it->second;
  live_.erase(it);
}

void FakeSheets::CloseSheet(const std::vector<PageHandle>& accepted) {
  for (PageHandle page : accepted) DestroyPage(page);
}

int32_t FakeControls::ComboAddString(WindowHandle w, int32_t id, std::string_view text) {
  auto& items = combos[{w, id}].items;
  items.emplace_back(std::string(text), 0);
  return static_cast<int32_t>(items.size()) - 1;
}

void FakeControls::ComboSetItemData(WindowHandle w, int32_t id, int32_t index, uintptr_t data) {
  auto& items = combos[{w, id}].items;
  // An index outside the list, such as -1, changes no item.
  if (index >= 0 && static_cast<size_t>(index) < items.size()) items[index].second = data;
}

uintptr_t FakeControls::ComboGetItemData(WindowHandle w, int32_t id, int32_t index) {
  auto& items = combos[{w, id}].items;
  return index >= 0 && static_cast<size_t>(index) < items.size() ? items[index].second : 0;
}

void FakePlatform::SetDisplaySettings(std::string_view resolution, std::string_view bitsPerPixel) {
  registry.SetText(RegRoot::CurrentConfig, kDisplaySettingsKey, "Resolution", resolution);
  registry.SetText(RegRoot::CurrentConfig, kDisplaySettingsKey, "BitsPerPixel", bitsPerPixel);
}

}  // namespace kz::cpl::fake
