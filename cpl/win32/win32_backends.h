// The extension's platform interfaces on the Win32 calls, each method one translation into its
// call; and the bundle of them that the library's host hands the module.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "cpl/win32/windows_api.h"

namespace kz::cpl {

// Handles between the logic's opaque types and the platform's.
inline HWND H(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle W(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// Keeps no state: an escape borrows the screen's device context for its own duration, so calls do
// not depend on an earlier one.
class Win32DriverChannel final : public DriverChannel {
 public:
  // The result is ExtEscape's own: positive on success, zero when the driver does not implement
  // the escape, negative on an error.
  int32_t Escape(std::span<const uint8_t> in, std::span<uint8_t> out) override;
  // The code is kept per thread and a later platform call may overwrite it, so it has to be read
  // before other calls are made.
  uint32_t LastError() override;
};

// The caller owns the keys: one obtained from Open or Create stays open until it is passed to
// Close, as nothing here remembers it.
class Win32Registry final : public Registry {
 public:
  // `key` is written on both outcomes: the opened key on ERROR_SUCCESS, otherwise 0.
  RegStatus Open(RegRoot root, std::string_view path, RegAccess access, RegKey& key) override;
  // Opens the key if it exists and creates it if not. The caller is not told which of the two
  // happened.
  RegStatus Create(RegRoot root, std::string_view path, RegAccess access, RegKey& key) override;
  // `size` goes in as the number of bytes that may be written, so for a non-empty `buffer` it must
  // not exceed the buffer's length, and it comes out as the size the registry reports. An empty
  // buffer asks for the type and size alone.
  RegStatus Query(RegKey key, std::string_view name, uint32_t& type, std::span<uint8_t> buffer,
                  size_t& size) override;
  // The byte count is passed on unchanged, so for a string type `data` must include the
  // terminating NUL.
  RegStatus Set(RegKey key, std::string_view name, uint32_t type,
                std::span<const uint8_t> data) override;
  RegStatus DeleteValue(RegKey key, std::string_view name) override;
  void Close(RegKey key) override;
};

class Win32Profile final : public Profile {
 public:
  // `bufferSize` counts the terminating NUL: with 8, a ten-character value comes back as its first
  // 7 characters. A size of 0 gives an empty string without a read.
  std::string GetString(ProfileFile file, std::string_view section, std::string_view key,
                        std::string_view fallback, size_t bufferSize) override;
  // An empty `value` is stored as an empty value; it does not delete the key, which the platform
  // does only for a null pointer.
  bool WriteString(ProfileFile file, std::string_view section, std::string_view key,
                   std::string_view value) override;
};

class Win32SystemFiles final : public SystemFiles {
 public:
  // Empty when the call fails or the path does not fit the fixed buffer.
  std::string SystemDirectory() override;
  std::optional<FileVersion> ProductVersion(std::string_view path) override;
  // Replaces an existing file. True means that the whole text was written and the handle closed.
  bool WriteTextFile(std::string_view path, std::string_view text) override;
};

// The display controller's ports by the processor's in and out instructions: possible only
// where the system lets a library do it, on Windows 9x.
class Win9xVgaPorts final : public VgaPorts {
 public:
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
};
// Chooses between the two port backends in Win32Platform::platform().
bool IsWindows9x();

class Win32UserInterface final : public UserInterface {
 public:
  // No caption and an empty caption differ: without one the platform shows its default title, with
  // an empty one the title is blank.
  int32_t MessageBox(WindowHandle owner, std::string_view text,
                     std::optional<std::string_view> caption, uint32_t style) override;
  void WinHelp(WindowHandle owner, std::string_view file, uint32_t command,
               uintptr_t data) override;
  void Beep() override;
  // True means that the platform accepted the request; the session ends afterwards, while the
  // program is still running.
  bool EndSession(uint32_t flags) override;
};

// Controls are named by their dialog and id, and their contents live in the controls themselves.
// The only member is the reference to the library's instance, needed to find dialog templates and
// to create a scroll bar.
class Win32DialogControls final : public DialogControls {
 public:
  // Binds to the caller's variable and does not copy its value, so that variable must outlive this
  // object.
  explicit Win32DialogControls(const HINSTANCE& instance) : instance_(instance) {}
  void SetItemText(WindowHandle dialog, int32_t id, std::string_view text) override;
  void SetWindowText(WindowHandle window, std::string_view text) override;
  std::string GetItemText(WindowHandle dialog, int32_t id) override;
  void EnableItem(WindowHandle dialog, int32_t id, bool enable) override;
  void CheckButton(WindowHandle dialog, int32_t id, bool checked) override;
  bool IsButtonChecked(WindowHandle dialog, int32_t id) override;
  void CheckRadioButton(WindowHandle dialog, int32_t first, int32_t last,
                        int32_t checked) override;
  void ComboReset(WindowHandle dialog, int32_t id) override;
  int32_t ComboAddString(WindowHandle dialog, int32_t id, std::string_view text) override;
  // `index` should be the one ComboAddString returned: in a sorted list a new string need not be
  // the last.
  void ComboSetItemData(WindowHandle dialog, int32_t id, int32_t index, uintptr_t data) override;
  uintptr_t ComboGetItemData(WindowHandle dialog, int32_t id, int32_t index) override;
  void ComboSetSelection(WindowHandle dialog, int32_t id, int32_t index) override;
  int32_t ComboGetSelection(WindowHandle dialog, int32_t id) override;
  int32_t ComboCount(WindowHandle dialog, int32_t id) override;
  void TrackbarSetRange(WindowHandle dialog, int32_t id, int32_t min, int32_t max) override;
  void TrackbarSetTicFrequency(WindowHandle dialog, int32_t id, int32_t every) override;
  void TrackbarSetPosition(WindowHandle dialog, int32_t id, int32_t position) override;
  int32_t TrackbarGetPosition(WindowHandle dialog, int32_t id) override;
  // One value per window. It is separate from the slot in which ModalDialogProc keeps a modal
  // dialog's handler, so the two do not overwrite each other.
  void SetUserData(WindowHandle window, intptr_t value) override;
  intptr_t GetUserData(WindowHandle window) override;
  void NotifySheetChanged(WindowHandle page) override;
  void UpdateWindow(WindowHandle window) override;
  // Returns only after the dialog has closed, so `handler` needs to live just for the call. The
  // result is the value given to EndDialog, or -1 if the dialog could not be created.
  intptr_t RunModal(uint16_t templateId, WindowHandle owner, PageHandler& handler) override;
  void EndDialog(WindowHandle dialog, intptr_t result) override;
  void ScrollSetRange(WindowHandle dialog, int32_t id, int32_t min, int32_t max) override;
  void ScrollSetPosition(WindowHandle dialog, int32_t id, int32_t position) override;
  int32_t ScrollGetPosition(WindowHandle dialog, int32_t id) override;
  bool CreateScrollBar(WindowHandle dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                       int32_t height) override;
  int32_t ControlId(WindowHandle control) override;
  void SetFocus(WindowHandle dialog, int32_t id) override;
  void Invalidate(WindowHandle window) override;

 private:
  // A reference because the object is built before the handle is known: DllMain stores it in
  // Win32Platform::instance at process attach, and later calls read it from there.
  const HINSTANCE& instance_;
};

class Win32Drawing final : public Drawing {
 public:
  explicit Win32Drawing(const HINSTANCE& instance) : instance_(instance) {}
  // Must be paired with EndPaint for the same window, which releases the context and forgets the
  // paint state.
  DeviceContext BeginPaint(WindowHandle window) override;
  void EndPaint(WindowHandle window) override;
  // The context belongs to the caller until it is given to ReleaseDC with the same window.
  DeviceContext GetDC(WindowHandle window) override;
  void ReleaseDC(WindowHandle window, DeviceContext dc) override;
  // The control's top left corner in the client coordinates of `window`; nothing if there is no
  // such control.
  std::optional<Point> ControlOrigin(WindowHandle window, int32_t controlId) override;
  // Relative to the control's client area. The cursor need not be over it, so coordinates can be
  // negative or exceed its size.
  std::optional<Point> CursorInControl(WindowHandle window, int32_t controlId) override;
  std::optional<PixelImage> LoadBitmap(uint16_t bitmapId) override;
  // The colour as a bitmap of the device's format retains it: on a 16-bit display, neighbouring
  // colours can come back as the same one.
  ColorRef DeviceColour(DeviceContext dc, ColorRef colour) override;
  PixelImage ReadPixels(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                        int32_t height) override;
  void WritePixels(DeviceContext dc, int32_t x, int32_t y, const PixelImage& image) override;
  void FillRect(DeviceContext dc, const Rect& rect, ColorRef colour) override;
  void FrameRect(DeviceContext dc, const Rect& rect, ColorRef colour) override;
  void Line(DeviceContext dc, Point from, Point to, ColorRef colour) override;
  void Ellipse(DeviceContext dc, const Rect& box, ColorRef fill, ColorRef pen) override;
  // Screen coordinates. A point that cannot be read gives 0, the same value as black.
  ColorRef ScreenPixel(int32_t x, int32_t y) override;
  Rect WindowRect(WindowHandle window) override;
  Point ScreenToClient(WindowHandle window, Point screen) override;

 private:
  const HINSTANCE& instance_;
  // A map leaves its elements in place when others are added or removed, so the painting of one
  // window does not move the structure of another.
  std::map<HWND, PAINTSTRUCT> painting_;  // the windows between BeginPaint and EndPaint
};

class Win32WindowManager final : public WindowManager {
 public:
  uint32_t RegisterWindowMessage(std::string_view name) override;
  bool RegisterClass(const WindowClassDesc& desc) override;
  WindowHandle CreateWindow(const WindowDesc& desc) override;
  intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) override;
  void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam,
                 uint32_t timeoutMs) override;
  void SetCapture(WindowHandle window) override;
  void ReleaseCapture() override;
  void ShowUpArrowCursor() override;
  bool GetMessage(QueuedMessage& message) override;
  void DispatchMessage(const QueuedMessage& message) override;
  void PostQuit(int32_t exitCode) override;
  // The procedure given with the class of `window`; null for a class not registered here.
  WindowProcedure* ProcedureOf(HWND window) const;

 private:
  // ClassWindowProc calls through these pointers, so a procedure object must outlive the windows
  // of its class.
  std::map<std::string, WindowProcedure*> procedures_;  // by class name
};

class Win32PropertySheets final : public PropertySheets {
 public:
  PageHandle CreatePage(const PageDescription& page) override;
  void DestroyPage(PageHandle page) override;

 private:
  // Adding to the end of a deque does not move the strings already there, so a pointer to an
  // earlier title's text stays good; a vector could reallocate and break it.
  std::deque<std::string> titles_;  // the pages' titles, kept while the library is loaded
};

class Win32StringResources final : public StringResources {
 public:
  explicit Win32StringResources(const HINSTANCE& instance) : instance_(instance) {}
  // `bufferSize` includes the terminating NUL. An unknown id gives an empty string.
  std::string Load(uint16_t id, size_t bufferSize) override;

 private:
  const HINSTANCE& instance_;
};

class Win32ScreenCaps final : public ScreenCaps {
 public:
  int32_t BitsPerPixel() override;
};

class Win32DebugOutput final : public DebugOutput {
 public:
  void Write(std::string_view line) override;
};

// Every backend, and the platform bundle over them. `instance` is the library's, set when the
// library is attached to a process.
struct Win32Platform {
  // Declared ahead of the backends that bind a reference to it. Those references stay tied to this
  // very object, so a copy of the struct would still read the original's handle.
  HINSTANCE instance = nullptr;
  Win32DriverChannel driver;
  Win32Registry registry;
  Win32Profile profile;
  Win32SystemFiles files;
  Win9xVgaPorts portsWin9x;
  NullVgaPorts portsNull;
  Win32UserInterface ui;
  Win32DialogControls controls{instance};
  Win32WindowManager windows;
  Win32PropertySheets sheets;
  Win32StringResources strings{instance};
  Win32ScreenCaps screen;
  Win32DebugOutput debug;
  Win32Drawing drawing{instance};

  // The ports are chosen once, when the bundle is made. The cast gives both arms of the
  // conditional a common type, as the two port classes are related only through VgaPorts.
  Platform platform() {
    VgaPorts& ports = IsWindows9x() ? static_cast<VgaPorts&>(portsWin9x) : portsNull;
    return Platform{driver, registry, profile, files,   ports, ui,    controls,
                    windows, sheets,  strings, screen, debug, drawing};
  }
};

// The dialog message the page procedures hand on: the raw message, with the notification code
// of WM_NOTIFY and the item of WM_DRAWITEM decoded.
DialogMessage DecodeDialogMessage(UINT message, WPARAM wParam, ::LPARAM lParam);

}  // namespace kz::cpl
