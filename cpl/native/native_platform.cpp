/*
 * Implements each platform interface with a stand-alone object that needs no operating system, and
 * bundles them into one Platform. Reads report absence, writes are refused or dropped, and calls
 * that would create something mostly return a failure value, so callers run their ordinary error
 * paths. The exceptions are message boxes, which get an affirmative answer, and windows, which get
 * made-up handles. Only the window manager keeps state of its own here: its message numbers and
 * its handle counter. NativePlatform owns the objects and must outlive every user of the Platform
 * it hands out.
 */
#include "cpl/native/native_platform.h"

#include <map>
#include <string>

#include "cpl/strings/table_strings.h"

namespace kz::cpl {
namespace {

class SilentDriver final : public DriverChannel {
 public:
  // On the platform an escape result of 0 means that the driver does not support the request. The
  // output span is left untouched, so a caller must not take its contents for an answer.
  int32_t Escape(std::span<const uint8_t>, std::span<uint8_t>) override { return 0; }
  uint32_t LastError() override { return 0; }
};

// Opening or reading fails as it does for a key that does not exist, while creating or setting
// fails as it does for a key without write permission. The output parameters are not assigned on
// these failures, so callers have to test the status before they use a key, type or size.
class EmptyRegistry final : public Registry {
 public:
  RegStatus Open(RegRoot, std::string_view, RegAccess, RegKey&) override {
    return ERROR_FILE_NOT_FOUND;
  }
  RegStatus Create(RegRoot, std::string_view, RegAccess, RegKey&) override {
    return ERROR_ACCESS_DENIED;
  }
  RegStatus Query(RegKey, std::string_view, uint32_t&, std::span<uint8_t>, size_t&) override {
    return ERROR_FILE_NOT_FOUND;
  }
  RegStatus Set(RegKey, std::string_view, uint32_t, std::span<const uint8_t>) override {
    return ERROR_ACCESS_DENIED;
  }
  RegStatus DeleteValue(RegKey, std::string_view) override { return ERROR_FILE_NOT_FOUND; }
  void Close(RegKey) override {}
};

class EmptyProfile final : public Profile {
 public:
  // The fallback comes back for every section and key, so the defaults that callers pass become
  // the effective settings.
  std::string GetString(ProfileFile, std::string_view, std::string_view, std::string_view fallback,
                        size_t) override {
    return std::string(fallback);
  }
  bool WriteString(ProfileFile, std::string_view, std::string_view, std::string_view) override {
    return false;
  }
};

class NoFiles final : public SystemFiles {
 public:
  std::string SystemDirectory() override { return {}; }
  // No value means that the file has no version information, which a caller can tell apart from a
  // version of 0.0.0.
  std::optional<FileVersion> ProductVersion(std::string_view) override { return std::nullopt; }
  bool WriteTextFile(std::string_view, std::string_view) override { return false; }
};

class DefaultAnswers final : public UserInterface {
 public:
  int32_t MessageBox(WindowHandle, std::string_view, std::optional<std::string_view>,
                     uint32_t style) override {
    // The low four bits of the style select the set of buttons; icon and default-button flags lie
    // above them and are masked off. For example, MB_YESNO with MB_ICONQUESTION is 0x24, and 0x24
    // & 0x0F is 4, which is MB_YESNO, so the answer is IDYES.
    return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
  }
  void WinHelp(WindowHandle, std::string_view, uint32_t, uintptr_t) override {}
  void Beep() override {}
  bool EndSession(uint32_t) override { return false; }
};

// Nothing set on a control is remembered: a text, check mark or position written here reads back
// as empty, false or 0. Code running on this platform cannot use the controls to hold its state.
class NoControls final : public DialogControls {
 public:
  void SetItemText(WindowHandle, int32_t, std::string_view) override {}
  void SetWindowText(WindowHandle, std::string_view) override {}
  std::string GetItemText(WindowHandle, int32_t) override { return {}; }
  void EnableItem(WindowHandle, int32_t, bool) override {}
  void CheckButton(WindowHandle, int32_t, bool) override {}
  bool IsButtonChecked(WindowHandle, int32_t) override { return false; }
  void CheckRadioButton(WindowHandle, int32_t, int32_t, int32_t) override {}
  void ComboReset(WindowHandle, int32_t) override {}
  // The platform's combo boxes report an error or a missing selection as -1, so this value and the
  // one from ComboGetSelection cannot be mistaken for index 0.
  int32_t ComboAddString(WindowHandle, int32_t, std::string_view) override { return -1; }
  void ComboSetItemData(WindowHandle, int32_t, int32_t, uintptr_t) override {}
  uintptr_t ComboGetItemData(WindowHandle, int32_t, int32_t) override { return 0; }
  void ComboSetSelection(WindowHandle, int32_t, int32_t) override {}
  int32_t ComboGetSelection(WindowHandle, int32_t) override { return -1; }
  int32_t ComboCount(WindowHandle, int32_t) override { return 0; }
  void TrackbarSetRange(WindowHandle, int32_t, int32_t, int32_t) override {}
  void TrackbarSetTicFrequency(WindowHandle, int32_t, int32_t) override {}
  void TrackbarSetPosition(WindowHandle, int32_t, int32_t) override {}
  int32_t TrackbarGetPosition(WindowHandle, int32_t) override { return 0; }
  void SetUserData(WindowHandle, intptr_t) override {}
  intptr_t GetUserData(WindowHandle) override { return 0; }
  void NotifySheetChanged(WindowHandle) override {}
  void UpdateWindow(WindowHandle) override {}
  // The platform's modal dialog call returns -1 when the dialog cannot be created. The value
  // differs from IDOK and IDCANCEL, and the handler is never called.
  intptr_t RunModal(uint16_t, WindowHandle, PageHandler&) override { return -1; }
  void EndDialog(WindowHandle, intptr_t) override {}
  void ScrollSetRange(WindowHandle, int32_t, int32_t, int32_t) override {}
  void ScrollSetPosition(WindowHandle, int32_t, int32_t) override {}
  int32_t ScrollGetPosition(WindowHandle, int32_t) override { return 0; }
  // A false result makes CursorColourDialog skip the range and position of that bar.
  bool CreateScrollBar(WindowHandle, int32_t, int32_t, int32_t, int32_t, int32_t) override {
    return false;
  }
  int32_t ControlId(WindowHandle) override { return 0; }
  void SetFocus(WindowHandle, int32_t) override {}
  void Invalidate(WindowHandle) override {}
};

// Messages are numbered as the platform numbers registered ones; windows exist only as handles.
class HandleWindows final : public WindowManager {
 public:
  uint32_t RegisterWindowMessage(std::string_view name) override {
    // try_emplace inserts only when the name is new, so registering a name again returns its first
    // number. The first name gets 0xC000, a second one 0xC001, and the first name asked again
    // still gets 0xC000. The counter moves only after an insertion, which keeps the numbers
    // consecutive.
    auto [it, added] = messages_.try_emplace(std::string(name), next_message_);
    if (added) ++next_message_;
    return it->second;
  }
  bool RegisterClass(const WindowClassDesc&) override { return true; }
  WindowHandle CreateWindow(const WindowDesc&) override {
    // The counter is raised before use, so the first handle is 1 and no window gets the null
    // handle that would signal failure.
    return reinterpret_cast<WindowHandle>(++windows_);
  }
  intptr_t DefWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
  intptr_t SendMessage(WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
  void Broadcast(uint32_t, uintptr_t, intptr_t, uint32_t) override {}
  void SetCapture(WindowHandle) override {}
  void ReleaseCapture() override {}
  void ShowUpArrowCursor() override {}
  // On the platform a false result means that the quit message was taken, so a loop of the usual
  // form ends at once instead of waiting.
  bool GetMessage(QueuedMessage&) override { return false; }
  void DispatchMessage(const QueuedMessage&) override {}
  void PostQuit(int32_t) override {}

 private:
  std::map<std::string, uint32_t> messages_;
  uint32_t next_message_ = 0xC000;
  uintptr_t windows_ = 0;
};

class NoSheets final : public PropertySheets {
 public:
  // A null page handle is the platform's sign that a page could not be created, so there is no
  // page for DestroyPage to release.
  PageHandle CreatePage(const PageDescription&) override { return nullptr; }
  void DestroyPage(PageHandle) override {}
};

class NoScreen final : public ScreenCaps {
 public:
  int32_t BitsPerPixel() override { return 0; }
};

// No window has a surface, a control or a bitmap.
class NoDrawing final : public Drawing {
 public:
  DeviceContext BeginPaint(WindowHandle) override { return 0; }
  void EndPaint(WindowHandle) override {}
  DeviceContext GetDC(WindowHandle) override { return 0; }
  void ReleaseDC(WindowHandle, DeviceContext) override {}
  std::optional<Point> ControlOrigin(WindowHandle, int32_t) override { return std::nullopt; }
  std::optional<Point> CursorInControl(WindowHandle, int32_t) override { return std::nullopt; }
  std::optional<PixelImage> LoadBitmap(uint16_t) override { return std::nullopt; }
  // Without a device palette there is no nearest colour to look up, so the requested colour comes
  // back unchanged.
  ColorRef DeviceColour(DeviceContext, ColorRef colour) override { return colour; }
  PixelImage ReadPixels(DeviceContext, int32_t, int32_t, int32_t, int32_t) override { return {}; }
  void WritePixels(DeviceContext, int32_t, int32_t, const PixelImage&) override {}
  void FillRect(DeviceContext, const Rect&, ColorRef) override {}
  void FrameRect(DeviceContext, const Rect&, ColorRef) override {}
  void Line(DeviceContext, Point, Point, ColorRef) override {}
  void Ellipse(DeviceContext, const Rect&, ColorRef, ColorRef) override {}
  ColorRef ScreenPixel(int32_t, int32_t) override { return 0; }
  Rect WindowRect(WindowHandle) override { return {}; }
  Point ScreenToClient(WindowHandle, Point screen) override { return screen; }
};

class NoDebugger final : public DebugOutput {
 public:
  void Write(std::string_view) override {}
};

}  // namespace

// Defined here so that the header needs none of these classes. The Platform refers to these
// members and does not copy them, so they must stay at one address; allocating the struct on the
// heap ensures that even though the Platform is built separately.
struct NativePlatform::Backends {
  SilentDriver driver;
  EmptyRegistry registry;
  EmptyProfile profile;
  NoFiles files;
  NullVgaPorts ports;
  DefaultAnswers ui;
  NoControls controls;
  HandleWindows windows;
  NoSheets sheets;
  TableStrings strings;
  NoScreen screen;
  NoDebugger debug;
  NoDrawing drawing;
};

// The backends must exist before the Platform that refers to them. The header declares backends_
// ahead of platform_, so destruction runs the other way and the Platform goes first. The arguments
// follow the order that Platform expects, which is not quite the order of the members in Backends:
// drawing comes last in both, but a new backend has to be added in both places.
NativePlatform::NativePlatform() : backends_(std::make_unique<Backends>()) {
  Backends& b = *backends_;
  platform_ = std::make_unique<Platform>(Platform{b.driver, b.registry, b.profile, b.files,
                                                  b.ports, b.ui, b.controls, b.windows, b.sheets,
                                                  b.strings, b.screen, b.debug,
                                                  b.drawing});
}

// Defaulted here and not in the header, because deleting through the unique_ptr requires the
// complete Backends type.
NativePlatform::~NativePlatform() = default;

}  // namespace kz::cpl
