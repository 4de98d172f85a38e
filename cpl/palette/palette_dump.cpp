/*
 * Turns a palette read through PaletteLibrary into a text table and writes it to a file. Reading
 * and writing are separate steps joined by an optional string, so a failed read travels on as an
 * empty optional.
 */
#include "cpl/palette/palette_dump.h"

#include <span>

#include "cpl/strings/format_text.h"

namespace kz::cpl {
namespace {

std::string Dump(std::string_view which, int32_t bitsPerPixel, std::span<const DacEntry> table) {
  const bool full = bitsPerPixel > 8;
  // Up to 8 bits per pixel only the low six bits of a component are printed, so 0xFF shows as 63;
  // at greater depths it shows as 255.
  const unsigned mask = full ? 255 : 63;
  std::string text = "Korvane Semiconductor\nDUMP of ";
  text.append(which).append(" Palette...\n\n");
  text += FormatText("Pixel Depth = %d\n", bitsPerPixel);
  text += full ? "Color Index Range = 0 to 255\n" : "Color Index Range = 0 to 64\n";
  text += "ENTRY -> RED  GREEN BLUE\n";
  for (size_t i = 0; i < table.size(); ++i)
    text += FormatText("%4d  -> %4d %4d %4d\n", static_cast<int>(i), table[i][0] & mask,
                       table[i][1] & mask, table[i][2] & mask);
  return text;
}

}  // namespace

std::optional<std::string> PrimaryPaletteDump(PaletteLibrary& library) {
  PrimaryTable table{};
  if (!library.ReadPrimaryPalette(table)) return std::nullopt;
  return Dump("Primary", library.bitsPerPixel(), table);
}

std::optional<std::string> SecondaryPaletteDump(PaletteLibrary& library) {
  SecondaryTable table{};
  if (!library.ReadSecondaryPalette(table)) return std::nullopt;
  return Dump("Secondary", library.bitsPerPixel(), table);
}

bool WritePaletteDump(SystemFiles& files, std::string_view path,
                      const std::optional<std::string>& dump) {
  // The test comes first, so without a dump WriteTextFile is not called.
  return dump && files.WriteTextFile(path, *dump);
}

}  // namespace kz::cpl
