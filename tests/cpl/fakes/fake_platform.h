// The rest of the platform in memory, and the whole bundle: profile files, version resources,
// windows and registered messages, property sheets, controls, the screen and the debugger.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cpl/platform/platform.h"
#include "cpl/strings/table_strings.h"
#include "event_trace.h"
#include "fake_drawing.h"
#include "fake_vga_ports.h"
#include "memory_registry.h"
#include "scripted_driver.h"
#include "scripted_ui.h"

namespace kz::cpl::fake {

// Section and key are lowered both when storing and when reading, so "Display" and "DISPLAY" meet
// in one entry. The value keeps its case.
class FakeProfile final : public Profile {
 public:
  void Set(ProfileFile file, std::string_view section, std::string_view key,
           std::string_view value);
  std::string GetString(ProfileFile file, std::string_view section, std::string_view key,
                        std::string_view fallback, size_t bufferSize) override;
  bool WriteString(ProfileFile file, std::string_view section, std::string_view key,
                   std::string_view value) override {
    // Uses the same store as the test's own Set, so the next GetString returns the written value;
    // only writes made through this method reach `writes`.
    Set(file, section, key, value);
    // Keeps the caller's own case, as in "Section|Key=1", and does not tell which profile file was
    // meant.
    writes.push_back(std::string(section) + "|" + std::string(key) + "=" + std::string(value));
    return true;
  }
  std::vector<std::string> writes;

 private:
  std::map<std::tuple<ProfileFile, std::string, std::string>, std::string> values_;
};

class FakeFiles final : public SystemFiles {
 public:
  static constexpr std::string_view kSystemDirectory = "C:\\WINDOWS\\SYSTEM";
  // Stored under the path exactly as spelled; a different case makes it a different file.
  void SetVersion(std::string_view path, FileVersion version) { versions_[std::string(path)] = version; }
  std::string SystemDirectory() override { return std::string(kSystemDirectory); }
  std::optional<FileVersion> ProductVersion(std::string_view path) override;
  bool WriteTextFile(std::string_view path, std::string_view text) override {
    // A second write to the same path replaces the first, so only the last text can be read back.
    written[std::string(path)] = std::string(text);
    return true;
  }
  std::vector<std::string> asked;
  std::map<std::string, std::string> written;

 private:
  std::map<std::string, FileVersion> versions_;
};

struct SentMessage {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  friend bool operator==(const SentMessage&, const SentMessage&) = default;
};

// Outgoing messages are only recorded and no window procedure is called, so a test has to deliver
// messages to the code itself.
class FakeWindows final : public WindowManager {
 public:
  // Differs from the 0 that SendMessage gives, so a result of 0x5A5A shows that the message went
  // to default handling.
  static constexpr intptr_t kDefaultResult = 0x5A5A;
  uint32_t RegisterWindowMessage(std::string_view name) override;
  bool RegisterClass(const WindowClassDesc& desc) override;
  WindowHandle CreateWindow(const WindowDesc& desc) override;
  intptr_t DefWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) override {
    ++defaultCalls;
    return kDefaultResult;
  }
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override {
    sent.push_back({window, message, wParam, lParam});
    return 0;
  }
  void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam,
                 uint32_t timeoutMs) override {
    // The target is stored as kBroadcastWindow, which gives a broadcast the same shape as a direct
    // send, with its timeout beside it.
    broadcasts.push_back({{kBroadcastWindow, message, wParam, lParam}, timeoutMs});
  }
  void SetCapture(WindowHandle window) override { capture = window; }
  void ReleaseCapture() override { capture = nullptr; }
  void ShowUpArrowCursor() override { ++upArrowCursors; }
  // The queue is the test's script; it ends with WM_QUIT.
  bool GetMessage(QueuedMessage& message) override {
    // An empty queue stops the message loop as well, and leaves `message` untouched.
    if (queue.empty()) return false;
    message = queue.front();
    // Removed before the result is worked out, so the quit message is used up too. Two ordinary
    // messages followed by a quit give true, true, false.
    queue.erase(queue.begin());
    return message.message != 0x0012;  // WM_QUIT
  }
  void DispatchMessage(const QueuedMessage& message) override { dispatched.push_back(message); }
  void PostQuit(int32_t) override { ++quitsPosted; }

  std::vector<std::pair<SentMessage, uint32_t>> broadcasts;
  WindowHandle capture = nullptr;
  int upArrowCursors = 0;
  std::vector<QueuedMessage> queue;
  std::vector<QueuedMessage> dispatched;
  int quitsPosted = 0;

  std::set<std::string> refuseMessages;  // names whose registration gives 0
  // Makes CreateWindow return null even for a registered class.
  bool failCreate = false;
  // Names with the numbers they were given; a test can look one up here to send that message.
  std::map<std::string, uint32_t> messages;
  // Includes repeated registrations, whereas `classNames_` holds each name once.
  std::vector<WindowClassDesc> classes;
  // Holds successful creations only; a refused window leaves no entry and uses no handle.
  std::vector<WindowDesc> created;
  std::vector<SentMessage> sent;
  int defaultCalls = 0;

 private:
  std::set<std::string> classNames_;
  // Windows gives registered messages numbers from 0xC000 to 0xFFFF, so counting from here keeps
  // them apart from the WM_USER and WM_APP ranges.
  uint32_t nextMessage_ = 0xC100;
  // Starts away from zero because a null handle means failure. Page handles start at 0x3000, so
  // the two kinds stay distinct for the first 4096 windows.
  uintptr_t nextWindow_ = 0x2000;
};

// Pages the sheet holds raise the module's count on creation and lower it when destroyed.
class FakeSheets final : public PropertySheets {
 public:
  PageHandle CreatePage(const PageDescription& page) override;
  void DestroyPage(PageHandle page) override;
  // The sheet closes: every page it holds (the accepted ones) is destroyed.
  void CloseSheet(const std::vector<PageHandle>& accepted);

  // Has an entry for each attempt, including those refused by `failCreate`, and shares its indexes
  // with `escapesAtCreation`.
  std::vector<PageDescription> created;
  std::vector<PageHandle> destroyed;
  std::vector<size_t> escapesAtCreation;  // driver log length when each page was made
  // While this is null, the recorded log length is 0.
  const ScriptedDriver* driver = nullptr;
  // Refuses the page after it has been recorded but before the module's counter is raised.
  bool failCreate = false;

 private:
  // Maps each live page to the counter it raised, or to null if it has none. The counter is
  // written again on destruction, so it must still exist then.
  std::map<PageHandle, uint32_t*> live_;
  uintptr_t next_ = 0x3000;
};

// Control state by window and id; enough to see what a page set.
class FakeControls final : public DialogControls {
 public:
  void SetItemText(WindowHandle w, int32_t id, std::string_view text) override {
    texts[{w, id}] = std::string(text);
  }
  void SetWindowText(WindowHandle w, std::string_view text) override {
    windowTexts[w] = std::string(text);
  }
  // Reading a control that was never set gives an empty string and also adds an entry, so the size
  // of these maps counts controls touched, not just controls set.
  std::string GetItemText(WindowHandle w, int32_t id) override { return texts[{w, id}]; }
  void EnableItem(WindowHandle w, int32_t id, bool enable) override { enabled[{w, id}] = enable; }
  void CheckButton(WindowHandle w, int32_t id, bool checked) override { checks[{w, id}] = checked; }
  bool IsButtonChecked(WindowHandle w, int32_t id) override { return checks[{w, id}]; }
  void CheckRadioButton(WindowHandle w, int32_t first, int32_t last, int32_t checked) override {
    // Both ends are included: with first 10, last 12 and checked 11, buttons 10 and 12 are cleared
    // and 11 is set. A checked id outside the range clears the whole group.
    for (int32_t id = first; id <= last; ++id) checks[{w, id}] = id == checked;
  }
  // A fresh Combo drops the items and also puts the selection back to -1.
  void ComboReset(WindowHandle w, int32_t id) override { combos[{w, id}] = {}; }
  int32_t ComboAddString(WindowHandle w, int32_t id, std::string_view text) override;
  void ComboSetItemData(WindowHandle w, int32_t id, int32_t index, uintptr_t data) override;
  uintptr_t ComboGetItemData(WindowHandle w, int32_t id, int32_t index) override;
  void ComboSetSelection(WindowHandle w, int32_t id, int32_t index) override {
    // Stored as given, without comparing it with the number of items.
    combos[{w, id}].selection = index;
  }
  int32_t ComboGetSelection(WindowHandle w, int32_t id) override { return combos[{w, id}].selection; }
  int32_t ComboCount(WindowHandle w, int32_t id) override {
    return static_cast<int32_t>(combos[{w, id}].items.size());
  }
  void TrackbarSetRange(WindowHandle w, int32_t id, int32_t min, int32_t max) override {
    // Only the limits change; the position is neither moved nor clamped to them.
    trackbars[{w, id}].min = min;
    trackbars[{w, id}].max = max;
  }
  void TrackbarSetTicFrequency(WindowHandle w, int32_t id, int32_t every) override {
    trackbars[{w, id}].ticEvery = every;
  }
  void TrackbarSetPosition(WindowHandle w, int32_t id, int32_t position) override {
    trackbars[{w, id}].position = position;
  }
  int32_t TrackbarGetPosition(WindowHandle w, int32_t id) override {
    return trackbars[{w, id}].position;
  }
  void SetUserData(WindowHandle w, intptr_t value) override { userData[w] = value; }
  intptr_t GetUserData(WindowHandle w) override { return userData[w]; }
  void NotifySheetChanged(WindowHandle page) override { sheetChanged.push_back(page); }
  void UpdateWindow(WindowHandle w) override { updated.push_back(w); }
  // Records the dialog, and runs `modal` when the test set it: the dialog's messages are the
  // test's to send.
  intptr_t RunModal(uint16_t templateId, WindowHandle owner, PageHandler& handler) override {
    modals.push_back({templateId, owner});
    // Runs inside the call, so the effects of the dialog are in place before RunModal returns.
    // `modalResult` is read afterwards, so the hook may still change it.
    if (modal) modal(templateId, handler);
    return modalResult;
  }
  // Only recorded: the result given here does not become the return value of RunModal.
  void EndDialog(WindowHandle w, intptr_t result) override { ended.push_back({w, result}); }
  void ScrollSetRange(WindowHandle w, int32_t id, int32_t min, int32_t max) override {
    scrollBars[{w, id}].min = min;
    scrollBars[{w, id}].max = max;
  }
  void ScrollSetPosition(WindowHandle w, int32_t id, int32_t position) override {
    scrollBars[{w, id}].position = position;
  }
  int32_t ScrollGetPosition(WindowHandle w, int32_t id) override {
    return scrollBars[{w, id}].position;
  }
  bool CreateScrollBar(WindowHandle w, int32_t id, int32_t x, int32_t y, int32_t width,
                       int32_t height) override {
    // Makes no entry in `scrollBars`; that comes with the first call that sets or reads a range or
    // position.
    createdScrollBars.push_back({w, id, x, y, width, height});
    return true;
  }
  // A control window of the tests is its id as a handle.
  int32_t ControlId(WindowHandle control) override {
    // No lookup takes place: a handle made from the number 1005 gives the id 1005.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(control));
  }
  void SetFocus(WindowHandle w, int32_t id) override { focus = {w, id}; }
  void Invalidate(WindowHandle w) override { invalidated.push_back(w); }

  using Control = std::pair<WindowHandle, int32_t>;
  // An item's place in the list is its index, and its data is 0 until ComboSetItemData changes it.
  struct Combo {
    std::vector<std::pair<std::string, uintptr_t>> items;
    int32_t selection = -1;
  };
  // Serves scroll bars too, where `ticEvery` stays 0.
  struct Trackbar {
    int32_t min = 0, max = 0, ticEvery = 0, position = 0;
  };
  std::map<Control, std::string> texts;
  std::map<WindowHandle, std::string> windowTexts;
  std::map<Control, bool> enabled;
  std::map<Control, bool> checks;
  std::map<Control, Combo> combos;
  std::map<Control, Trackbar> trackbars;
  // Separate from `trackbars`, so the same window and id can appear in both without sharing a
  // position.
  std::map<Control, Trackbar> scrollBars;
  struct CreatedScrollBar {
    WindowHandle dialog;
    int32_t id, x, y, width, height;
    friend bool operator==(const CreatedScrollBar&, const CreatedScrollBar&) = default;
  };
  std::vector<CreatedScrollBar> createdScrollBars;
  Control focus{};
  std::vector<WindowHandle> invalidated;
  std::map<WindowHandle, intptr_t> userData;
  std::vector<WindowHandle> sheetChanged;
  std::vector<WindowHandle> updated;
  std::vector<std::pair<WindowHandle, intptr_t>> ended;
  std::vector<std::pair<uint16_t, WindowHandle>> modals;
  // The default of 1 is the value of IDOK.
  intptr_t modalResult = 1;
  // While empty, RunModal returns at once and the handler receives nothing.
  std::function<void(uint16_t templateId, PageHandler& handler)> modal;
};

class FakeScreen final : public ScreenCaps {
 public:
  int32_t BitsPerPixel() override { return bitsPerPixel; }
  // Read afresh on each call, so a test can change the depth midway.
  int32_t bitsPerPixel = 16;
};

class RecordingDebug final : public DebugOutput {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Every fake, and the platform bundle over them.
struct FakePlatform {
  ScriptedDriver driver;
  MemoryRegistry registry;
  FakeProfile profile;
  FakeFiles files;
  FakeVgaPorts ports;
  ScriptedUi ui;
  FakeControls controls;
  FakeWindows windows;
  FakeSheets sheets;
  TableStrings strings;
  FakeScreen screen;
  RecordingDebug debug;
  FakeDrawing drawing;
  EventTrace trace;  // registry writes, escapes and message boxes, in order

  FakePlatform() {
    // These pointers aim at members of this same object. One trace shared by the registry, the
    // driver and the UI is what puts their events in a common order.
    sheets.driver = &driver;
    registry.trace = &trace;
    driver.trace = &trace;
    ui.trace = &trace;
  }
  // A copy would still point at the driver and trace of the object it was copied from.
  FakePlatform(const FakePlatform&) = delete;
  Platform platform() {
    // Arguments are matched by position, so this order has to follow that of Platform.
    return Platform{driver,   registry, profile, files,  ports, ui,     controls,
                    windows,  sheets,   strings, screen, debug, drawing};
  }
  // Display settings of the current hardware profile.
  void SetDisplaySettings(std::string_view resolution, std::string_view bitsPerPixel);
};

}  // namespace kz::cpl::fake
