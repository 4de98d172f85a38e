// The profile files the extension reads: win.ini, system.ini and the display driver's own file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kz::cpl {

enum class ProfileFile { WinIni, SystemIni, DriverIni };

inline constexpr std::string_view kDriverIniName = "velran.ini";

class Profile {
 public:
  virtual ~Profile() = default;
  // GetProfileString / GetPrivateProfileString: the value of `key` in `section`, or `fallback`;
  // at most `bufferSize` - 1 characters.
  virtual std::string GetString(ProfileFile file, std::string_view section, std::string_view key,
                                std::string_view fallback, size_t bufferSize) = 0;
  // WriteProfileString / WritePrivateProfileString.
  virtual bool WriteString(ProfileFile file, std::string_view section, std::string_view key,
                           std::string_view value) = 0;
};

}  // namespace kz::cpl
