// The end-to-end tests' eyes and hands under Wine: finds windows by their text, prints what they
// and their child windows hold, presses buttons, sends keys and saves a window's pixels.
//
//   winprobe wait TITLE [SECONDS]    until a visible top-level window of that text is there
//   winprobe gone TITLE [SECONDS]    until none is
//   winprobe closed HANDLE [SECONDS] until the window of that handle (as dump prints it) is gone
//   winprobe dump TITLE              the window, then each child window: class, id, state, text
//   winprobe press TITLE BUTTON      presses the visible child button whose text is BUTTON, or
//                                    whose id is ID when BUTTON is #ID
//   winprobe click TITLE ID X Y      puts the cursor at X,Y in the visible child ID and presses
//                                    the mouse button there
//   winprobe post TITLE MESSAGE WPARAM LPARAM   posts a message to the window
//   winprobe key TITLE KEY [ID]      sends a key (esc, left, right, up, down, home, end, pgup,
//                                    pgdn) to the window, or to its visible child ID
//   winprobe shot TITLE FILE         writes the window's pixels to FILE as a 24-bit BMP
//   winprobe hold desktop            stays on the desktop until ended, so that the desktop
//                                    stays up between the programs under test
//
// Texts are printed as the platform's ANSI bytes: printable ASCII as it is, every other byte
// and the backslash and quote as \xNN. Exit status 0 when done, 1 when the window was not found
// in time, 2 for a bad command line.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string ClassOf(HWND window) {
  char buffer[256];
  int n = GetClassNameA(window, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}

// The window's text. A drop-down list shows its selection, which GetWindowTextA does not read
// from another process: it is asked for with WM_GETTEXT.
std::string TextOf(HWND window) {
  char buffer[4096];
  int n = 0;
  if (ClassOf(window) == "ComboBox") {
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, LPARAM(buffer), SMTO_ABORTIFHUNG,
                            5000, &copied))
      n = int(copied);
  } else {
    n = GetWindowTextA(window, buffer, sizeof buffer);
  }
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

struct Search {
  const std::string* title;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (IsWindowVisible(window) && TextOf(window) == *search->title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindTopLevel(const std::string& title) {
  Search search{&title, nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls every 50 ms until the window is there (or, with gone, is not), at most the timeout.
HWND Wait(const std::string& title, double seconds, bool gone) {
  DWORD limit = DWORD(seconds * 1000);
  for (DWORD waited = 0;; waited += 50) {
    HWND window = FindTopLevel(title);
    if (gone ? window == nullptr : window != nullptr) return gone ? HWND(1) : window;
    if (waited >= limit) return nullptr;
    Sleep(50);
  }
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// Buttons also say whether they are checked, and every window whether it is enabled.
void Print(HWND window, const char* role) {
  RECT r{};
  GetWindowRect(window, &r);
  std::string cls = ClassOf(window);
  char checked[16] = "";
  if (cls == "Button")
    std::snprintf(checked, sizeof checked, " checked=%d",
                  int(SendMessageA(window, BM_GETCHECK, 0, 0)));
  std::printf("%s handle=%lX class=\"%s\" id=%d visible=%d enabled=%d rect=%ld,%ld,%ld,%ld%s "
              "text=\"%s\"\n",
              role, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)),
              Escaped(cls).c_str(), GetDlgCtrlID(window), IsWindowVisible(window) ? 1 : 0,
              IsWindowEnabled(window) ? 1 : 0, r.left, r.top, r.right - r.left,
              r.bottom - r.top, checked, Escaped(TextOf(window)).c_str());
}

int Dump(HWND window) {
  Print(window, "window");
  for (HWND child : ChildrenOf(window)) Print(child, "child");
  return 0;
}

int Press(HWND window, const std::string& button) {
  for (HWND child : ChildrenOf(window)) {
    bool match = button.size() > 1 && button[0] == '#'
                     ? GetDlgCtrlID(child) == std::atoi(button.c_str() + 1)
                     : TextOf(child) == button;
    if (match && ClassOf(child) == "Button" && IsWindowVisible(child)) {
      PostMessageA(child, BM_CLICK, 0, 0);
      return 0;
    }
  }
  std::fprintf(stderr, "no button \"%s\"\n", Escaped(button).c_str());
  return 1;
}

HWND VisibleChild(HWND window, int id) {
  for (HWND child : ChildrenOf(window))
    if (GetDlgCtrlID(child) == id && IsWindowVisible(child)) return child;
  return nullptr;
}

// The cursor goes there first: an owner-drawn button may look where it is while it draws.
int Click(HWND window, int id, int x, int y) {
  HWND control = VisibleChild(window, id);
  if (!control) {
    std::fprintf(stderr, "no visible control %d\n", id);
    return 1;
  }
  POINT at{x, y};
  ClientToScreen(control, &at);
  // Wine keeps the position it was given for a short while, then asks the display again: the
  // display must have the new position too, or a program that asks later (an owner-drawn
  // button as it draws) finds the old one. Once the short while is over, the answer here is the
  // display's.
  for (int i = 0; i < 20; ++i) {
    SetCursorPos(at.x, at.y);
    Sleep(150);
    POINT now{};
    if (GetCursorPos(&now) && now.x == at.x && now.y == at.y) break;
  }
  PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  return 0;
}

int Key(HWND window, const std::string& key, int id) {
  static const std::pair<const char*, WPARAM> kKeys[] = {
      {"esc", VK_ESCAPE}, {"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP},
      {"down", VK_DOWN},  {"home", VK_HOME}, {"end", VK_END},     {"pgup", VK_PRIOR},
      {"pgdn", VK_NEXT}};
  WPARAM code = 0;
  for (const auto& [name, vk] : kKeys)
    if (key == name) code = vk;
  if (!code) return 2;
  HWND target = id ? VisibleChild(window, id) : window;
  if (!target) {
    std::fprintf(stderr, "no visible control %d\n", id);
    return 1;
  }
  PostMessageA(target, WM_KEYDOWN, code, 1);
  PostMessageA(target, WM_KEYUP, code, LPARAM(0xC0000001));
  return 0;
}

// Copies the window's area of the screen into a bitmap and writes it as a bottom-up BMP.
int Shot(HWND window, const std::string& file) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(200);
  RECT r{};
  GetWindowRect(window, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 1;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  DWORD stride = (DWORD(width) * 3 + 3) & ~3u, size = stride * DWORD(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + size;
  info.bmiHeader.biSizeImage = size;
  int result = 1;
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    bool ok = std::fwrite(&header, sizeof header, 1, f) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f) == 1 &&
              std::fwrite(bits, size, 1, f) == 1;
    result = std::fclose(f) == 0 && ok ? 0 : 1;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string command = argv[1], title = argv[2];
  double seconds = argc > 3 ? std::atof(argv[3]) : 20;
  if (command == "hold") {
    GetDesktopWindow();
    for (;;) Sleep(INFINITE);
  }
  if (command == "closed") {
    HWND window = reinterpret_cast<HWND>(std::strtoul(title.c_str(), nullptr, 16));
    for (DWORD waited = 0; IsWindow(window); waited += 50) {
      if (waited >= DWORD(seconds * 1000)) return 1;
      Sleep(50);
    }
    return 0;
  }
  if (command == "wait" || command == "gone") {
    HWND window = Wait(title, seconds, command == "gone");
    if (!window) {
      std::fprintf(stderr, "%s: \"%s\" after %g s\n",
                   command == "wait" ? "no window" : "still there", Escaped(title).c_str(), seconds);
      return 1;
    }
    return 0;
  }
  HWND window = Wait(title, 20, false);
  if (!window) {
    std::fprintf(stderr, "no window \"%s\"\n", Escaped(title).c_str());
    return 1;
  }
  if (command == "dump") return Dump(window);
  if (command == "press" && argc == 4) return Press(window, argv[3]);
  if (command == "key" && (argc == 4 || argc == 5))
    return Key(window, argv[3], argc == 5 ? std::atoi(argv[4]) : 0);
  if (command == "shot" && argc == 4) return Shot(window, argv[3]);
  if (command == "click" && argc == 6)
    return Click(window, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (command == "post" && argc == 6) {
    PostMessageA(window, UINT(std::strtoul(argv[3], nullptr, 0)),
                 WPARAM(std::strtoul(argv[4], nullptr, 0)),
                 LPARAM(std::strtol(argv[5], nullptr, 0)));
    return 0;
  }
  return 2;
}
