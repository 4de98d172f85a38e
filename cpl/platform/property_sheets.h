// Property-sheet pages: creation from a description (CreatePropertySheetPageA) and destruction
// of a page that no sheet took (DestroyPropertySheetPage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cpl/platform/com_types.h"
#include "cpl/platform/win_types.h"

namespace kz::cpl {

// One PROPSHEETPAGE. The dialog procedure is the one of page-table row `row`; the backend routes
// the page's messages to it. The sheet raises *refParent when it creates the page's window and
// lowers it when it destroys the page (PSP_USEREFPARENT).
struct PageDescription {
  uint32_t flags = 0;
  ModuleHandle instance = nullptr;
  uint16_t dialogId = 0;
  uint16_t iconId = 0;
  std::string title;
  size_t row = 0;
  LPARAM lParam = 0;
  uint32_t* refParent = nullptr;
};

class PropertySheets {
 public:
  virtual ~PropertySheets() = default;
  // Null when the page cannot be created.
  virtual PageHandle CreatePage(const PageDescription& page) = 0;
  virtual void DestroyPage(PageHandle page) = 0;
};

}  // namespace kz::cpl
