// Stands in for a program that the launcher starts (setup.exe, dcom95.exe, rotorvn.exe): appends
// one line to the file that the environment variable KZ_STARTED_LOG names, with its own file
// name, its command line and its current folder, separated by tabs, and ends.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char log[MAX_PATH], program[MAX_PATH], folder[MAX_PATH];
  if (!GetEnvironmentVariableA("KZ_STARTED_LOG", log, sizeof log)) return 1;
  GetModuleFileNameA(nullptr, program, sizeof program);
  GetCurrentDirectoryA(sizeof folder, folder);
  FILE* f = std::fopen(log, "ab");
  if (!f) return 1;
  std::fprintf(f, "%s\t%s\t%s\n", program, GetCommandLineA(), folder);
  return std::fclose(f) == 0 ? 0 : 1;
}
