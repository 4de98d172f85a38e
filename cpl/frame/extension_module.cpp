/*
 * Connects the shell, the property pages, the hidden window and the display driver through one
 * shared module object. Library load registers the messages and reads the display mode; a class
 * object then yields an extension whose AddPages checks the driver, creates the pages and offers
 * them to the sheet. From then on DispatchPage routes dialog messages to the handler of a row,
 * while HiddenWindowProc forwards display and correction changes to the windows recorded through
 * SetPageWindow. Load must come first, because pages and hidden window use instance_ and IsMessage
 * needs the registered ids.
 */
#include "cpl/frame/extension_module.h"

#include <new>

#include "cpl/frame/com_objects.h"
#include "cpl/driver/driver_registry.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {
namespace {

// The order must match RegisteredMessage, since the enum value is the index of the id.
constexpr std::array<std::string_view, kRegisteredMessageCount> kMessageNames = {
    "VLGamma Gamma Changed", "VLGamma Chroma Changed", "QVRX Gamma Changed",
    "QVRX Chroma Changed", "Veloran Change"};

// The display drivers too old for the pages: minor 2 before build 96, minor 3 before build 1101.
bool DriverTooOld(const ProductVersion3& v) {
  // Build 95 of minor 2 is refused and build 96 accepted; a minor other than 2 or 3 is not refused
  // at all.
  return (v.minor == 2 && v.build < 96) || (v.minor == 3 && v.build < 1101);
}

}  // namespace

ExtensionModule::ExtensionModule(const Platform& platform)
    : platform_(platform), driver_(platform), palette_(platform_.ports, platform_.debug) {
  // Handlers are made once per table row and reused for each page of that row, so what a handler
  // stores outlives its window.
  for (size_t row = 0; row < kPageRows; ++row) pageHandlers_[row] = PageTable()[row].makeHandler();
}

ExtensionModule::~ExtensionModule() = default;

bool ExtensionModule::OnLibraryNotification(uint32_t reason, ModuleHandle instance) {
  if (reason != DLL_PROCESS_ATTACH) return true;
  for (size_t i = 0; i < kRegisteredMessageCount; ++i)
    messageIds_[i] = platform_.windows.RegisterWindowMessage(kMessageNames[i]);
  instance_ = instance;
  driver_.RefreshDisplayMode();
  return true;
}

HRESULT ExtensionModule::GetClassObject(const Guid& classId, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(classId == kExtensionClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ExtensionFactory(*this);
  if (!factory) return E_OUTOFMEMORY;
  return HandOut(factory, iid, out);
}

HRESULT ExtensionModule::CanUnloadNow() const {
  // The pages and the hidden window run code of this library for as long as they live.
  return liveObjects_ == 0 && livePages_ == 0 && !hiddenWindow_ ? S_OK : S_FALSE;
}

HRESULT ExtensionModule::AddPages(AddPageCallback add, LPARAM argument) {
  uint32_t count = 0;
  // A missing or too old driver is not reported as an error: the shell gets S_OK and the sheet is
  // offered no page.
  if (!CreateExtensionPages(count)) return S_OK;
  for (size_t slot = 0; slot < pagesCreated_; ++slot) {
    PageHandle page = pageHandles_[slot];
    // A page that could not be created stops the offering like a refused one. If slot 1 is
    // refused, slots 1 and 2 are destroyed while slot 0 stays with the sheet, which already took
    // it.
    if (!page || add(page, argument)) continue;
    // The sheet took none of the pages from this one on: they are ours to destroy.
    for (size_t rest = slot; rest < pagesCreated_; ++rest) {
      if (pageHandles_[rest]) platform_.sheets.DestroyPage(pageHandles_[rest]);
      pageHandles_[rest] = nullptr;
    }
    return E_FAIL;
  }
  return S_OK;
}

void ExtensionModule::CreateHiddenWindow() {
  // The window is kept for later calls, so a second property sheet does not create another.
  if (hiddenWindow_) return;
  WindowClassDesc windowClass{kHiddenClassName, CS_HREDRAW | CS_VREDRAW, this, instance_};
  platform_.windows.RegisterClass(windowClass);  // fails quietly when the class exists
  hiddenWindow_ = platform_.windows.CreateWindow(
      {kHiddenClassName, kHiddenWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
       CW_USEDEFAULT, CW_USEDEFAULT, instance_});
  if (!hiddenWindow_) platform_.ui.MessageBox(nullptr, "window fail", std::nullopt, MB_OK);
}

bool ExtensionModule::CreateExtensionPages(uint32_t& count) {
  count = 0;
  pagesCreated_ = 0;
  const int32_t present = driver_.DriverIsPresent();
  // Created even when the driver is absent, since the test of present comes after it.
  CreateHiddenWindow();
  if (present <= 0) return false;
  driver_.CollectBoardInfo();
  if (DriverTooOld(driver_.board().driverVersion)) return false;
  gammaOn_ = ReadProductInt(platform_.registry, "GAMMA_ON/OFF", 0, 1);
  chromaOn_ = ReadProductInt(platform_.registry, "CHROMA_ON/OFF", 0, 1);
  languageCode_ = platform_.profile.GetString(ProfileFile::WinIni, "intl", "sLanguage", "", 4);
  if (languageCode_.size() > 3) languageCode_.resize(3);

  CreatePage(0, kCardPageRow, str::kCardPageTitle);
  CreatePage(1, kMonitorPageRow, str::kMonitorPageTitle);
  driver_.QueryTvStatus();  // the TV page starts from fresh status flags
  CreatePage(2, kTvPageRow, str::kTvPageTitle);
  // Three slots count as filled even if a handle is null; AddPages checks for that, and count
  // covers only the real pages.
  pagesCreated_ = 3;
  for (size_t slot = 0; slot < pagesCreated_; ++slot)
    if (pageHandles_[slot]) ++count;
  return true;
}

void ExtensionModule::CreatePage(size_t slot, size_t rowIndex, uint16_t titleId) {
  pageHandles_[slot] = MakePage(rowIndex, titleId);
}

PageHandle ExtensionModule::MakePage(size_t row, uint16_t titleId) {
  if (row >= kPageRows) return nullptr;
  PageDescription page;
  page.flags = PSP_USEHICON | PSP_USETITLE | PSP_USEREFPARENT;
  page.instance = instance_;
  page.dialogId = PageTable()[row].dialogId;
  page.iconId = kPageIconId;
  page.title = platform_.strings.Load(titleId, kTitleBufferSize);
  page.row = row;
  // Points at the member itself, so the module must outlive the pages; CanUnloadNow reads the same
  // counter.
  page.refParent = &livePages_;
  return platform_.sheets.CreatePage(page);
}

intptr_t ExtensionModule::HandleMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam) {
  return HiddenWindowProc(window, message, wParam, lParam);
}

bool ExtensionModule::IsMessage(uint32_t message, RegisteredMessage which) const {
  const uint32_t id = RegisteredMessageId(which);
  return id != 0 && message == id;  // a message that could not be registered matches nothing
}

void ExtensionModule::SendDisplayChange(PageKind kind) {
  if (WindowHandle page = PageWindow(kind)) platform_.windows.SendMessage(page, WM_DISPLAYCHANGE, 0, 0);
}

intptr_t ExtensionModule::HiddenWindowProc(WindowHandle window, uint32_t message,
                                           uintptr_t wParam, intptr_t lParam) {
  // Done first, for every message, so that a page told of a change below finds the display mode
  // already read again.
  driver_.RefreshDisplayMode();
  if (message == WM_DISPLAYCHANGE) {
    SendDisplayChange(activePage_);
  } else if (IsMessage(message, RegisteredMessage::VlChromaChanged)) {
    ReloadCorrectionSettings(correction_, Correction::Chroma, platform_, languageCode_);
    SendDisplayChange(PageKind::VideoChroma);
  } else if (IsMessage(message, RegisteredMessage::VlGammaChanged)) {
    ReloadCorrectionSettings(correction_, Correction::Gamma, platform_, languageCode_);
    SendDisplayChange(PageKind::DesktopGamma);
  }
  return platform_.windows.DefWindowProc(window, message, wParam, lParam);
}

intptr_t ExtensionModule::DispatchPage(size_t row, WindowHandle window,
                                       const DialogMessage& message) {
  if (row >= kPageRows) return 0;
  PageContext context{*this, window};
  // The handler runs before the cleanup below, so its OnDestroy can still find the window through
  // PageWindow.
  const intptr_t result = RoutePageMessage(*pageHandlers_[row], context, message);
  if (message.message == WM_DESTROY) {
    // The sheet is closing: nothing may be forwarded to this window any more (its handle may
    // soon name another window).
    const PageKind kind = PageTable()[row].kind;
    // Another window of the same kind may be recorded by now; only the one being destroyed is
    // cleared.
    if (PageWindow(kind) == window) SetPageWindow(kind, nullptr);
    if (activePage_ == kind) activePage_ = PageKind::None;
  }
  return result;
}

void ExtensionModule::SetPageWindow(PageKind kind, WindowHandle window) {
  const auto index = static_cast<size_t>(kind);
  // None is refused, so PageWindow(None) stays null and SendDisplayChange sends nothing while no
  // page is active.
  if (index < kPageKindCount && kind != PageKind::None) pageWindows_[index] = window;
}

WindowHandle ExtensionModule::PageWindow(PageKind kind) const {
  const auto index = static_cast<size_t>(kind);
  return index < kPageKindCount ? pageWindows_[index] : nullptr;
}

}  // namespace kz::cpl
