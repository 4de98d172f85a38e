// The palette dumps: the primary or secondary palette as the hardware holds it, written to a
// text file entry by entry. Nothing in this edition calls them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cpl/palette/palette_library.h"
#include "cpl/platform/system_files.h"

namespace kz::cpl {

// The dump's text; none when the controller does not answer.
std::optional<std::string> PrimaryPaletteDump(PaletteLibrary& library);
std::optional<std::string> SecondaryPaletteDump(PaletteLibrary& library);
// The dump written to the file at `path`; false when there is none or the file cannot be
// written.
bool WritePaletteDump(SystemFiles& files, std::string_view path,
                      const std::optional<std::string>& dump);

}  // namespace kz::cpl
