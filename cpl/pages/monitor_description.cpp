/*
 * Fills a plain struct from two values of one registry key. If the key or its device text can't be
 * read, a string-table text takes its place; the manufacturer has no such substitute.
 */
#include "cpl/pages/monitor_description.h"

#include "cpl/driver/driver_registry.h"
#include "cpl/pages/page_support.h"
#include "cpl/strings/string_ids.h"

namespace kz::cpl {

MonitorDescription ReadMonitorDescription(const Platform& p) {
  MonitorDescription description;
  RegKey key = 0;
  const bool open =
      p.registry.Open(RegRoot::LocalMachine, kMonitorKey, RegAccess::Read, key) == ERROR_SUCCESS &&
      key;
  if (!open || !QueryText(p.registry, key, "DeviceDesc", kValueBufferSize, description.device))
    description.device = LoadText(p, str::kUnknownDevice, kValueBufferSize);
  if (open) {
    QueryText(p.registry, key, "Mfg", kValueBufferSize, description.manufacturer);
    // Only a key that opened gets here, so the close matches the open.
    p.registry.Close(key);
  }
  return description;
}

}  // namespace kz::cpl
