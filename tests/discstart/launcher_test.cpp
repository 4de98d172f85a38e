/*
 * Runs the launcher against a scripted system and compares everything it asked of that system, in
 * order. The platform, the registry and the message box write to one shared trace, so a call too
 * many, a missing one or a changed order fails the comparison. The expected traces are put
 * together from pieces, one for each stage: finding the own folder, probing OLE, asking, reading
 * or writing the registry, and starting a program. The registry joins the trace only after it has
 * been filled, which keeps the preparation out of it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "tools/discstart/launcher.h"
#include "tools/platform/memory_registry.h"
#include "tools/platform/scripted_message_box.h"

using namespace kz::discstart;
using namespace kz::tools;

namespace {

// The three outcomes of the probe: ole32.dll loads and exports CoInitializeEx, loads without that
// export, or does not load. The last two both lead to the DCOM question.
enum class Ole { WithDcom, WithoutDcom, Missing };

// Answers from its public fields, which a test sets before the run, and logs each call with its
// arguments and result.
class FakePlatform final : public LauncherPlatform {
 public:
  explicit FakePlatform(CallTrace& trace) : trace_(trace) {}
  std::optional<std::string> module = "D:\\disc\\discstart.exe";
  Ole ole = Ole::WithDcom;
  std::set<std::string> missing_folders;

  // Three outcomes: a name that fits is copied with its NUL and its length returned; a longer one
  // fills the buffer without a NUL and returns size; no name returns 0 and leaves the buffer
  // alone. A caller therefore has to take a result equal to size as a failure.
  uint32_t module_file_name(char* buffer, uint32_t size) override {
    uint32_t n = 0;
    // The comparison is strict because the NUL needs room too: 2047 characters fit a buffer of
    // 2048, but 2048 do not.
    if (module && module->size() < size) {
      std::memcpy(buffer, module->c_str(), module->size() + 1);
      n = uint32_t(module->size());
      log("GetModuleFileName(" + std::to_string(size) + ") = \"" + *module + "\"");
      return n;
    }
    if (module) {  // cut short and unterminated
      std::memcpy(buffer, module->data(), size);
      n = size;
    }
    log("GetModuleFileName(" + std::to_string(size) + ") = " + std::to_string(n));
    return n;
  }
  bool set_current_directory(const char* path) override {
    // A folder exists unless the test lists it as missing.
    bool ok = !missing_folders.count(path);
    log("SetCurrentDirectory(\"" + std::string(path) + "\") = " + std::to_string(ok));
    return ok;
  }
  uint32_t system_directory(char* buffer, uint32_t size) override {
    const std::string dir = "C:\\WINDOWS\\SYSTEM";
    log("GetSystemDirectory(" + std::to_string(size) + ") = \"" + dir + "\"");
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return uint32_t(dir.size());
  }
  LibraryHandle load_library(const char* path) override {
    // The handle 0x7000 appears in the traces in decimal, as 28672; 0 means that the library did
    // not load.
    LibraryHandle h = ole == Ole::Missing ? 0 : 0x7000;
    log("LoadLibrary(\"" + std::string(path) + "\") = " + std::to_string(h));
    return h;
  }
  bool has_export(LibraryHandle library, const char* name) override {
    // The name does not affect the answer. That the launcher asks for the right export is checked
    // through the logged text.
    bool found = ole == Ole::WithDcom;
    log("GetProcAddress(" + std::to_string(library) + ", \"" + name + "\") = " +
        std::to_string(found));
    return found;
  }
  void free_library(LibraryHandle library) override {
    log("FreeLibrary(" + std::to_string(library) + ")");
  }
  bool create_process(const char* application, const char* command_line,
                      const char* directory) override {
    log("CreateProcess(\"" + std::string(application) + "\", \"" + command_line + "\", \"" +
        directory + "\") = 1");
    return true;
  }

 private:
  void log(std::string s) { trace_.push_back(std::move(s)); }
  CallTrace& trace_;
};

const std::string kGamePath = "C:\\Juegos\\Rotorvane";
const std::string kGameKey = "HKLM\\Software\\Brackenfield\\Rotorvane";
const std::string kCurrentVersion = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion";

// One run of the launcher on a system with HKLM\Software and HKCU's CurrentVersion key.
struct Rig {
  // The trace is declared first because the platform and the message box take a reference to it
  // when they are constructed.
  CallTrace trace;
  MemoryRegistry registry;
  FakePlatform platform{trace};
  ScriptedMessageBox messages{trace};

  // The answers are used up in the order in which the questions appear, whatever those questions
  // are. The game's key exists only when installed is set, so otherwise the launcher's search
  // stops at the company key.
  Rig(Ole ole, bool installed, std::initializer_list<int32_t> answers) {
    platform.ole = ole;
    registry.put_key("HKLM\\Software");
    registry.put_key(kCurrentVersion);
    if (installed) registry.put_text(kGameKey, "Installation Path", kGamePath);
    for (int32_t a : answers) messages.answer(a);
  }
  Rig(const Rig&) = delete;  // the fakes refer to one another
  int Run() {
    // Tracing starts here, after the constructor and the test have put their keys in place.
    registry.set_trace(&trace);
    return Launcher(platform, registry, messages).WinMain();
  }
  // Null when the value was not written, which is how the tests tell that no restart was arranged.
  const RegValue* RunOnce() const { return registry.find(kCurrentVersion + "\\RunOnce", "Brackenfield Rotorvane"); }
};

// The questions, spelled out from their description.
const std::string kInverted(1, char(0xBF));
// The opening question mark is the single byte 0xBF, as in Latin-1, not a UTF-8 sequence. The runs
// of spaces are built by count because their lengths are part of the expected text.
const std::string kDcomQuestion = std::string(6, ' ') + "Rotorvane Necesita DCOM para Windows 95" +
                                  std::string(8, ' ') + "\n\n" + std::string(5, ' ') + kInverted +
                                  "Quiere Instalar DCOM Ahora?";
const std::string kStartQuestion = "\n" + std::string(3, ' ') + kInverted +
                                   "Quiere Comenzar Rotorvane Ahora?" + std::string(3, ' ') + "\n\n";
// Four spaces lead here, against three in the start question; both end with three.
const std::string kInstallQuestion = "\n" + std::string(4, ' ') + kInverted +
                                     "Quiere Instalar Rotorvane Ahora?" + std::string(3, ' ') + "\n\n";

// The 0x4 is MB_YESNO. The answer is part of the logged line, so the same question answered
// differently gives a different trace.
std::string Box(const std::string& question, int32_t answer) {
  return "MessageBox(\"" + question + "\", \"Rotorvane\", 0x4) = " + std::to_string(answer);
}

CallTrace operator+(CallTrace a, const CallTrace& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The own name comes first because the folder to change to is cut from it.
const CallTrace kBegin = {"GetModuleFileName(2048) = \"D:\\disc\\discstart.exe\"",
                          "SetCurrentDirectory(\"D:\\disc\") = 1"};

// A library that did not load is neither asked for an export nor freed. One that did is freed
// again whether or not the export was found.
CallTrace Probe(Ole ole) {
  CallTrace t = {"GetSystemDirectory(1024) = \"C:\\WINDOWS\\SYSTEM\"",
                 std::string("LoadLibrary(\"C:\\WINDOWS\\SYSTEM\\ole32.dll\") = ") +
                     (ole == Ole::Missing ? "0" : "28672")};
  if (ole == Ole::Missing) return t;
  return t + CallTrace{std::string("GetProcAddress(28672, \"CoInitializeEx\") = ") +
                           (ole == Ole::WithDcom ? "1" : "0"),
                       "FreeLibrary(28672)"};
}

// The keys are opened one level at a time and closed in reverse order. RunOnce is missing at first
// (error 2) and is created. The 24 bytes are the 21 characters of the launcher's name, two quotes
// and the NUL. The value is written before the installer starts, so Windows runs the launcher
// again at a later logon.
const CallTrace kRunOnce = {
    "RegOpenKeyEx(HKCU, \"Software\", KEY_WRITE) = 0",
    "RegOpenKeyEx(HKCU\\Software, \"Microsoft\", KEY_WRITE) = 0",
    "RegOpenKeyEx(HKCU\\Software\\Microsoft, \"Windows\", KEY_WRITE) = 0",
    "RegOpenKeyEx(HKCU\\Software\\Microsoft\\Windows, \"CurrentVersion\", KEY_WRITE) = 0",
    "RegOpenKeyEx(" + kCurrentVersion + ", \"RunOnce\", KEY_WRITE) = 2",
    "RegCreateKeyEx(" + kCurrentVersion + ", \"RunOnce\", KEY_WRITE) = 0",
    "RegSetValueEx(" + kCurrentVersion + "\\RunOnce, \"Brackenfield Rotorvane\", REG_SZ, 24 bytes) = 0",
    "RegCloseKey(" + kCurrentVersion + "\\RunOnce) = 0",
    "RegCloseKey(" + kCurrentVersion + ") = 0",
    "RegCloseKey(HKCU\\Software\\Microsoft\\Windows) = 0",
    "RegCloseKey(HKCU\\Software\\Microsoft) = 0",
    "RegCloseKey(HKCU\\Software) = 0",
    "CreateProcess(\"D:\\disc\\dcom95.exe\", \"\"D:\\disc\\dcom95.exe\" /q:u\", \"D:\\disc\") = 1"};

// The path is read with room for 1024 bytes, and the keys are closed, innermost first, before any
// question is asked.
const CallTrace kInstalled = {
    "RegOpenKeyEx(HKLM, \"Software\", KEY_READ) = 0",
    "RegOpenKeyEx(HKLM\\Software, \"Brackenfield\", KEY_READ) = 0",
    "RegOpenKeyEx(HKLM\\Software\\Brackenfield, \"Rotorvane\", KEY_READ) = 0",
    "RegQueryValueEx(" + kGameKey + ", \"Installation Path\", 1024 bytes) = 0",
    "RegCloseKey(" + kGameKey + ") = 0",
    "RegCloseKey(HKLM\\Software\\Brackenfield) = 0",
    "RegCloseKey(HKLM\\Software) = 0"};

// The search ends at the first missing key, so only HKLM\Software is open and has to be closed.
const CallTrace kNotInstalled = {"RegOpenKeyEx(HKLM, \"Software\", KEY_READ) = 0",
                                 "RegOpenKeyEx(HKLM\\Software, \"Brackenfield\", KEY_READ) = 2",
                                 "RegCloseKey(HKLM\\Software) = 0"};

// The game lies in the rotorvn folder below the installation path. That folder becomes the current
// one and is also handed to the new process.
const CallTrace kStartGame = {
    "SetCurrentDirectory(\"C:\\Juegos\\Rotorvane\\rotorvn\") = 1",
    "CreateProcess(\"C:\\Juegos\\Rotorvane\\rotorvn\\rotorvn.exe\", "
    "\"\"C:\\Juegos\\Rotorvane\\rotorvn\\rotorvn.exe\"\", \"C:\\Juegos\\Rotorvane\\rotorvn\") = 1"};

// Setup starts from the launcher's own folder, which has been current since the beginning, so no
// further change of folder is expected.
const CallTrace kStartSetup = {
    "CreateProcess(\"D:\\disc\\setup.exe\", \"\"D:\\disc\\setup.exe\"\", \"D:\\disc\") = 1"};

}  // namespace

// Each row is one path through the questions. The DCOM question appears only when the probe fails;
// Yes starts the installer and ends the run, so those rows hold one answer. No goes on to the
// installation check, which decides between the start and the install question. A box that fails
// returns 0, which counts as No because it is not kIdYes.
TEST(Launcher, DecisionTable) {
  struct Row {
    const char* what;
    Ole ole;
    bool installed;
    std::initializer_list<int32_t> answers;
    CallTrace expected;
  };
  const int32_t Y = kIdYes, N = kIdNo;
  const Row rows[] = {
      {"DCOM, installed, start", Ole::WithDcom, true, {Y},
       kBegin + Probe(Ole::WithDcom) + kInstalled + CallTrace{Box(kStartQuestion, Y)} + kStartGame},
      {"DCOM, installed, no", Ole::WithDcom, true, {N},
       kBegin + Probe(Ole::WithDcom) + kInstalled + CallTrace{Box(kStartQuestion, N)}},
      {"DCOM, not installed, install", Ole::WithDcom, false, {Y},
       kBegin + Probe(Ole::WithDcom) + kNotInstalled + CallTrace{Box(kInstallQuestion, Y)} +
           kStartSetup},
      {"DCOM, not installed, no", Ole::WithDcom, false, {N},
       kBegin + Probe(Ole::WithDcom) + kNotInstalled + CallTrace{Box(kInstallQuestion, N)}},
      {"no OLE, install DCOM", Ole::Missing, true, {Y},
       kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, Y)} + kRunOnce},
      {"old OLE, install DCOM", Ole::WithoutDcom, false, {Y},
       kBegin + Probe(Ole::WithoutDcom) + CallTrace{Box(kDcomQuestion, Y)} + kRunOnce},
      {"no OLE, no DCOM, installed, start", Ole::Missing, true, {N, Y},
       kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, N)} + kInstalled +
           CallTrace{Box(kStartQuestion, Y)} + kStartGame},
      {"old OLE, no DCOM, installed, no", Ole::WithoutDcom, true, {N, N},
       kBegin + Probe(Ole::WithoutDcom) + CallTrace{Box(kDcomQuestion, N)} + kInstalled +
           CallTrace{Box(kStartQuestion, N)}},
      {"no OLE, no DCOM, not installed, install", Ole::Missing, false, {N, Y},
       kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, N)} + kNotInstalled +
           CallTrace{Box(kInstallQuestion, Y)} + kStartSetup},
      {"old OLE, no DCOM, not installed, no", Ole::WithoutDcom, false, {N, N},
       kBegin + Probe(Ole::WithoutDcom) + CallTrace{Box(kDcomQuestion, N)} + kNotInstalled +
           CallTrace{Box(kInstallQuestion, N)}},
      {"box failed: taken as No", Ole::Missing, false, {0, 0},
       kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, 0)} + kNotInstalled +
           CallTrace{Box(kInstallQuestion, 0)}},
  };
  for (const Row& row : rows) {
    // Each row gets its own system, so a RunOnce value written in one row cannot be found in the
    // next.
    Rig rig(row.ole, row.installed, row.answers);
    EXPECT_EQ(rig.Run(), 0) << row.what;
    EXPECT_EQ(rig.trace, row.expected) << row.what;
    EXPECT_EQ(rig.registry.open_handles(), 0u) << row.what;
    // The RunOnce value and the DCOM installer belong together: the value must exist exactly when
    // the last call started dcom95.
    bool dcom_started = row.expected.back().find("dcom95") != std::string::npos;
    EXPECT_EQ(rig.RunOnce() != nullptr, dcom_started) << row.what;
  }
}

// The trace shows only the type and size of the value, so its contents are checked here. The name
// is quoted, as a command line needs when a path contains spaces.
TEST(Launcher, RunOnceHoldsTheQuotedFullName) {
  Rig rig(Ole::Missing, false, {kIdYes});
  rig.Run();
  const RegValue* v = rig.RunOnce();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, kRegSz);
  const char expected[] = "\"D:\\disc\\discstart.exe\"";  // with its NUL
  EXPECT_EQ(v->data, std::vector<uint8_t>(expected, expected + sizeof expected));
}

TEST(Launcher, RunOnceKeyAlreadyThere) {
  Rig rig(Ole::Missing, false, {kIdYes});
  rig.registry.put_key(kCurrentVersion + "\\RunOnce");
  rig.Run();
  CallTrace expected = kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, kIdYes)} + kRunOnce;
  // The 13 entries of kRunOnce end the trace. Counting back 9 reaches its fifth, the opening of
  // RunOnce, which now succeeds. The creation comes next, 8 from the end. The replacement is done
  // before the erase, which would shift these offsets.
  expected[expected.size() - 9] =
      "RegOpenKeyEx(" + kCurrentVersion + ", \"RunOnce\", KEY_WRITE) = 0";
  expected.erase(expected.end() - 8);  // no RegCreateKeyEx
  EXPECT_EQ(rig.trace, expected);
  EXPECT_TRUE(rig.RunOnce());
}

// Built without Rig, whose constructor would create the CurrentVersion key. Here the path ends at
// Microsoft, so opening Windows fails with 2, the two open keys are closed and no value is
// written. The installer is started all the same.
TEST(Launcher, MissingCurrentVersionSkipsTheRegistryButStartsTheInstaller) {
  CallTrace trace;
  MemoryRegistry registry;
  FakePlatform platform{trace};
  ScriptedMessageBox messages{trace};
  platform.ole = Ole::Missing;
  messages.answer(kIdYes);
  registry.put_key("HKCU\\Software\\Microsoft");
  registry.set_trace(&trace);
  Launcher(platform, registry, messages).WinMain();
  CallTrace expected = kBegin + Probe(Ole::Missing) + CallTrace{Box(kDcomQuestion, kIdYes)} +
                       CallTrace{"RegOpenKeyEx(HKCU, \"Software\", KEY_WRITE) = 0",
                                 "RegOpenKeyEx(HKCU\\Software, \"Microsoft\", KEY_WRITE) = 0",
                                 "RegOpenKeyEx(HKCU\\Software\\Microsoft, \"Windows\", KEY_WRITE) = 2",
                                 "RegCloseKey(HKCU\\Software\\Microsoft) = 0",
                                 "RegCloseKey(HKCU\\Software) = 0",
                                 kRunOnce.back()};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(registry.open_handles(), 0u);
}

TEST(Launcher, AtADrivesRootKeepsTheBackslash) {
  Rig rig(Ole::WithDcom, false, {kIdYes});
  rig.platform.module = "D:\\discstart.exe";
  rig.Run();
  EXPECT_EQ(rig.trace[1], "SetCurrentDirectory(\"D:\\\") = 1");
  EXPECT_EQ(rig.trace.back(),
            "CreateProcess(\"D:\\setup.exe\", \"\"D:\\setup.exe\"\", \"D:\\\") = 1");
}

// With the game's folder gone, the game is still looked for there and nowhere else.
TEST(Launcher, MissingGameFolderStartsNothingElse) {
  Rig rig(Ole::WithDcom, true, {kIdYes});
  rig.platform.missing_folders.insert(kGamePath + "\\rotorvn");
  rig.Run();
  // The last two calls are the failed change of folder and the start of the game. The failure does
  // not stop the start, which still names the program and its folder in full.
  CallTrace tail(rig.trace.end() - 2, rig.trace.end());
  CallTrace expected = kStartGame;
  expected[0] = "SetCurrentDirectory(\"C:\\Juegos\\Rotorvane\\rotorvn\") = 0";
  EXPECT_EQ(tail, expected);
}

// A stored path counts only if it is REG_SZ, takes at most 1024 bytes and is a full path once cut
// at its first NUL. Otherwise the launcher behaves as if the game were not installed and offers
// setup.
TEST(Launcher, InstallationPathMustBeBoundedTextAndAFullPath) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    std::optional<std::string> game_folder;  // none: not installed
  };
  // Exactly as long as the read allows and without a NUL, so the end of the text has to come from
  // the byte count. The vector below is one byte longer and must be refused.
  std::vector<uint8_t> full(1024, 'p');
  std::vector<uint8_t> over(1025, 'p');
  full[0] = over[0] = 'C', full[1] = over[1] = ':', full[2] = over[2] = '\\';
  const std::string fullText(full.begin(), full.end());
  const auto text = [](std::string_view t) {
    std::vector<uint8_t> data(t.begin(), t.end());
    data.push_back(0);
    return data;
  };
  const Case cases[] = {
      {"binary", kRegBinary, {'C', ':', '\\', 0}, std::nullopt},
      {"1024 bytes unterminated", kRegSz, full, fullText + "\\rotorvn"},
      {"1025 bytes", kRegSz, over, std::nullopt},
      {"NUL inside", kRegSz, {'C', ':', '\\', 'G', 0, 'x', 'y', 0}, "C:\\G\\rotorvn"},
      // Not a full path: it would lead wherever the current drive and folder are.
      {"empty", kRegSz, text(""), std::nullopt},
      {"relative", kRegSz, text("Games"), std::nullopt},
      {"root of the current drive", kRegSz, text("\\Games"), std::nullopt},
      {"folder of drive C", kRegSz, text("C:Games"), std::nullopt},
      {"UNC", kRegSz, text("\\\\server\\games"), "\\\\server\\games\\rotorvn"},
  };
  for (const Case& c : cases) {
    // The rig starts as not installed, so the value put in below is the only one. The single Yes
    // answers whichever question comes, and the program started last shows how the path was
    // judged.
    Rig rig(Ole::WithDcom, false, {kIdYes});
    rig.registry.put(kGameKey, "Installation Path", c.type, c.data);
    rig.Run();
    std::string expected =
        c.game_folder ? "CreateProcess(\"" + *c.game_folder + "\\rotorvn.exe\", \"\"" +
                            *c.game_folder + "\\rotorvn.exe\"\", \"" + *c.game_folder + "\") = 1"
                      : kStartSetup.back();
    EXPECT_EQ(rig.trace.back(), expected) << c.what;
    EXPECT_EQ(rig.registry.open_handles(), 0u) << c.what;
  }
}

TEST(Launcher, EndsAtOnceWithoutAFullOwnName) {
  // The three ways to be left without a folder: no name at all, a name that fills the whole
  // buffer, and a name without a path.
  const std::optional<std::string> names[] = {std::nullopt, std::string(2048, 'x'),
                                              std::string("discstart.exe")};
  for (const auto& name : names) {
    // Missing OLE and two Yes answers would lead to more calls if the launcher carried on, so a
    // trace of one entry shows that it stopped right after asking for its name.
    Rig rig(Ole::Missing, false, {kIdYes, kIdYes});
    rig.platform.module = name;
    EXPECT_EQ(rig.Run(), 0);
    ASSERT_EQ(rig.trace.size(), 1u) << rig.trace.back();
    EXPECT_TRUE(rig.trace[0].starts_with("GetModuleFileName(2048) = "));
  }
}
