// All module-wide state of the extension and the frame that the shell drives: the class object
// and extension object behind the two exports, the creation and offering of the pages, and the
// hidden window that hears display changes and the settings announcements of other software.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cpl/platform/com_types.h"
#include "cpl/correction/correction_settings.h"
#include "cpl/driver/display_driver.h"
#include "cpl/frame/page_handler.h"
#include "cpl/frame/page_table.h"
#include "cpl/palette/palette_library.h"
#include "cpl/platform/platform.h"
#include "cpl/platform/window_procedure.h"

namespace kz::cpl {

// {6B2E9A14-3C7D-4F81-A25E-90D4C73B1F68}
inline constexpr Guid kExtensionClassId = {0x6B2E9A14, 0x3C7D, 0x4F81,
                                           {0xA2, 0x5E, 0x90, 0xD4, 0xC7, 0x3B, 0x1F, 0x68}};

inline constexpr std::string_view kHiddenClassName = "MyClass";
inline constexpr std::string_view kHiddenWindowTitle = "SortDemo Sample Application";
inline constexpr uint16_t kPageIconId = 171;
inline constexpr size_t kTitleBufferSize = 80;

// The window messages registered when the library loads.
enum class RegisteredMessage : size_t {
  VlGammaChanged,   // received: "VLGamma Gamma Changed"
  VlChromaChanged,  // received: "VLGamma Chroma Changed"
  GammaChanged,     // sent by the gamma page: "QVRX Gamma Changed"
  ChromaChanged,    // sent by the chroma page: "QVRX Chroma Changed"
  VeloranChange,    // "Veloran Change", never used
};
inline constexpr size_t kRegisteredMessageCount = 5;

class ExtensionModule final : private WindowProcedure {
 public:
  explicit ExtensionModule(const Platform& platform);
  ~ExtensionModule();
  ExtensionModule(const ExtensionModule&) = delete;
  ExtensionModule& operator=(const ExtensionModule&) = delete;

  // The library's load notification: on process attach registers the window messages, keeps
  // the instance and reads the display mode once. Every notification answers true.
  bool OnLibraryNotification(uint32_t reason, ModuleHandle instance);

  // The two exports.
  HRESULT GetClassObject(const Guid& classId, const Guid& iid, void** out);
  HRESULT CanUnloadNow() const;

  // IShellPropSheetExt::AddPages of an extension object.
  HRESULT AddPages(AddPageCallback add, LPARAM argument);
  // Creates the pages when the driver is there and new enough; true and their number in `count`
  // when it did.
  bool CreateExtensionPages(uint32_t& count);

  // A page of page-table row `row` titled with string `titleId`, created as the edition creates
  // its own: the way a test harness reaches the rows this edition does not create.
  PageHandle MakePage(size_t row, uint16_t titleId);

  // The procedure of the hidden window.
  intptr_t HiddenWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);
  // The dialog procedure of page-table row `row`.
  intptr_t DispatchPage(size_t row, WindowHandle window, const DialogMessage& message);

  // Called by the constructor and destructor of every class and extension object.
  void ObjectCreated() { ++liveObjects_; }
  void ObjectDestroyed() { --liveObjects_; }
  int32_t LiveObjectCount() const { return liveObjects_; }

  // What the pages set and read.
  void SetActivePage(PageKind kind) { activePage_ = kind; }
  PageKind ActivePage() const { return activePage_; }
  void SetPageWindow(PageKind kind, WindowHandle window);
  WindowHandle PageWindow(PageKind kind) const;

  const Platform& platform() const { return platform_; }
  DisplayDriver& driver() { return driver_; }
  CorrectionState& correction() { return correction_; }
  PaletteLibrary& palette() { return palette_; }
  // The on/off flag of a correction page, as the card-information page shows it.
  void SetCorrectionOn(Correction which, int32_t on) {
    (which == Correction::Gamma ? gammaOn_ : chromaOn_) = on;
  }
  ModuleHandle instance() const { return instance_; }
  PageHandle PageHandleAt(size_t slot) const { return pageHandles_[slot]; }
  // The handler of page-table row `row`, which lives as long as the module.
  PageHandler& PageHandlerAt(size_t row) { return *pageHandlers_[row]; }
  WindowHandle HiddenWindow() const { return hiddenWindow_; }
  uint32_t RegisteredMessageId(RegisteredMessage which) const {
    return messageIds_[static_cast<size_t>(which)];
  }
  int32_t GammaOn() const { return gammaOn_; }
  int32_t ChromaOn() const { return chromaOn_; }
  const std::string& LanguageCode() const { return languageCode_; }

 private:
  intptr_t HandleMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) override;
  void CreateHiddenWindow();
  void CreatePage(size_t slot, size_t rowIndex, uint16_t titleId);
  bool IsMessage(uint32_t message, RegisteredMessage which) const;
  void SendDisplayChange(PageKind kind);

  Platform platform_;
  DisplayDriver driver_;
  CorrectionState correction_;
  PaletteLibrary palette_;
  int32_t liveObjects_ = 0;
  uint32_t livePages_ = 0;  // raised and lowered by the sheet for every page it holds
  ModuleHandle instance_ = nullptr;
  std::array<uint32_t, kRegisteredMessageCount> messageIds_{};
  std::array<PageHandle, kPageRows> pageHandles_{};
  size_t pagesCreated_ = 0;  // slots filled by the last CreateExtensionPages
  PageKind activePage_ = PageKind::None;
  std::array<WindowHandle, kPageKindCount> pageWindows_{};
  std::array<std::unique_ptr<PageHandler>, kPageRows> pageHandlers_;
  WindowHandle hiddenWindow_ = nullptr;
  int32_t gammaOn_ = 0;
  int32_t chromaOn_ = 0;
  std::string languageCode_;
};

}  // namespace kz::cpl
