// The launcher's texts and names. The questions are Windows-1252 bytes; 0xBF is the inverted
// question mark that opens each of them.
#pragma once

namespace kz::discstart {

inline constexpr char kCaption[] = "Rotorvane";

inline constexpr char kDcomMissingQuestion[] =
    "      Rotorvane Necesita DCOM para Windows 95        \n\n     \xBF"
    "Quiere Instalar DCOM Ahora?";
inline constexpr char kGameInstalledQuestion[] =
    "\n   \xBF"
    "Quiere Comenzar Rotorvane Ahora?   \n\n";
inline constexpr char kGameNotInstalledQuestion[] =
    "\n    \xBF"
    "Quiere Instalar Rotorvane Ahora?   \n\n";

// HKEY_LOCAL_MACHINE\Software\Brackenfield\Rotorvane, opened one key at a time.
inline constexpr const char* kGameKeyPath[] = {"Software", "Brackenfield", "Rotorvane"};
inline constexpr char kInstallationPathValue[] = "Installation Path";
inline constexpr unsigned kInstallationPathBufferSize = 1024;

// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion, then its RunOnce.
inline constexpr const char* kCurrentVersionPath[] = {"Software", "Microsoft", "Windows",
                                                      "CurrentVersion"};
inline constexpr char kRunOnceKey[] = "RunOnce";
inline constexpr char kRunOnceValue[] = "Brackenfield Rotorvane";

inline constexpr char kOleLibrary[] = "ole32.dll";
inline constexpr char kOleProbe[] = "CoInitializeEx";

inline constexpr char kDcomInstaller[] = "dcom95.exe";
inline constexpr char kDcomInstallerArguments[] = " /q:u";
inline constexpr char kSetupProgram[] = "setup.exe";
inline constexpr char kGameFolderSuffix[] = "\\rotorvn";
inline constexpr char kGameProgram[] = "rotorvn.exe";

inline constexpr unsigned kModuleNameBufferSize = 2048;

}  // namespace kz::discstart
