/*
 * Reads and writes binary values one subkey below a key that the constructor opens and the
 * destructor closes. Each section call opens its own handle to the subkey, works through it and
 * closes it before returning. When the outer key did not open, a read gives zero bytes without an
 * error, while a write fails with one.
 */
#include "tools/joycenter/win_registry.h"

namespace kz::joycenter {

using namespace kz::tools;

TWinRegistry::TWinRegistry(RegistryApi& api, RegKey root, std::string path)
    : api_(api), path_(std::move(path)) {
  key_not_found_ = api_.open_key(root, path_.c_str(), kKeyAllAccess, &key_) != kErrorSuccess;
}

TWinRegistry::~TWinRegistry() {
  if (!key_not_found_) api_.close_key(key_);
}

SectionResult TWinRegistry::ReadSectionBinary(const char* subkey, const char* name, uint32_t size,
                                              uint8_t* buffer) {
  SectionResult result;
  RegKey sub = 0;
  if (key_not_found_ || api_.open_key(key_, subkey, kKeyAllAccess, &sub) != kErrorSuccess)
    return result;
  uint32_t type = 0, length = 0;
  if (api_.query_value(sub, name, &type, nullptr, &length) == kErrorSuccess) {
    if (type != kRegBinary || length > size) {
      result.error = "Cannot read '" + std::string(name) + "': not binary data of at most " +
                     std::to_string(size) + " bytes";
    } else {
      // The first query asked only for type and size. This one offers the whole buffer again, so a
      // value that grew in between is still read if it fits in size bytes, and the type is checked
      // once more.
      length = size;
      if (api_.query_value(sub, name, &type, buffer, &length) == kErrorSuccess && type == kRegBinary)
        result.bytes = length;
      else
        result.error = "Cannot read '" + std::string(name) + "'";
    }
  }
  api_.close_key(sub);
  return result;
}

SectionResult TWinRegistry::WriteSectionBinary(const char* subkey, const char* name, uint32_t size,
                                               const uint8_t* buffer) {
  SectionResult result;
  RegKey sub = 0;
  if (key_not_found_ || api_.create_key(key_, subkey, kKeyAllAccess, &sub) != kErrorSuccess) {
    result.error = "Cannot open key '" + std::string(subkey) + "'";
    return result;
  }
  if (api_.set_value(sub, name, kRegBinary, buffer, size) == kErrorSuccess)
    result.bytes = size;
  else
    result.error = "Cannot write '" + std::string(name) + "'";
  api_.close_key(sub);
  return result;
}

}  // namespace kz::joycenter
