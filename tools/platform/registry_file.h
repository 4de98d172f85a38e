// The native stand-in's registry file: a MemoryRegistry kept as text, one line per key or value,
// fields separated by tabs:
//   <key path>                                     a key with neither values nor subkeys
//   <key path> TAB <value name> TAB sz TAB <text>   a REG_SZ value (stored with its NUL)
//   <key path> TAB <value name> TAB <type> TAB <hex> any value: decimal type, data as hex pairs
// Key paths start with a root: HKCR, HKCU, HKLM or HKU. Lines starting with '#' and empty lines
// are skipped; one CR at the end of a line is dropped (files written on Windows). A key path or
// value name that a field cannot keep as it is (a tab, a line feed or a CR in it, or a key line
// that would read as a value line with blanks for tabs) is written as a line starting with '=',
// whose path and name fields are hex pairs:
//   =<hex key path>
//   =<hex key path> TAB <hex value name> TAB <type> TAB <hex>
// so that every registry saves and loads back as it was. A key line that reads as a value line
// with blanks in place of the tabs is refused.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/platform/memory_registry.h"

namespace kz::tools {

// Adds the file's keys and values; returns an empty string, or what is wrong and on which line.
std::string LoadRegistryText(std::istream& in, MemoryRegistry& registry);
void SaveRegistryText(std::ostream& out, const MemoryRegistry& registry);

// The same for a file by name; a file that is missing or cannot be read is an error.
std::string LoadRegistryFile(const std::string& file, MemoryRegistry& registry);
bool SaveRegistryFile(const std::string& file, const MemoryRegistry& registry);

// The stand-ins' registry: read from the file their --registry option names, else the one the
// environment variable KZ_REGISTRY names (neither: an empty registry that is not kept). A named
// file must exist and be readable.
class StandinRegistry {
 public:
  explicit StandinRegistry(const std::string& option);
  MemoryRegistry& registry() { return registry_; }
  // What was wrong with the file; empty when it loaded.
  const std::string& error() const { return error_; }
  // Writes the file back when the registry changed; false when that failed.
  bool save() const;

 private:
  MemoryRegistry registry_;
  std::string file_;
  std::string error_;
};

}  // namespace kz::tools
