// The fuzz targets. Each takes one input and returns normally when every rule held; it throws
// Finding (or lets a fault of the simulated platform through) when one did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kz::fuzz {

using Target = void (*)(std::span<const uint8_t> input);

void CoreTarget(std::span<const uint8_t> input);      // the cores' slots through the host
void RunnerTarget(std::span<const uint8_t> input);    // the runner's scripts
void CplTarget(std::span<const uint8_t> input);       // the extension's parsers
void ProgramsTarget(std::span<const uint8_t> input);  // the programs' registry file and record

class Fields;
// The parts of targets read through fields (fields.h), for the recipes that write their inputs.
void CplInput(Fields& f);
void CalibrationInput(Fields& f);  // the programs' target past its first byte, when that is even

struct TargetInfo {
  const char* name;  // the folder of its corpus and regressions, and its executable fuzz_NAME
  Target run;
};
inline constexpr TargetInfo kTargets[] = {
    {"core", CoreTarget},
    {"runner", RunnerTarget},
    {"cpl", CplTarget},
    {"programs", ProgramsTarget},
};

// A stored input: its file name and its bytes (recipes.cpp).
struct Recipe {
  std::string target;
  std::string file;  // under tests/fuzz/corpus/TARGET or tests/fuzz/regressions/TARGET
  bool regression;   // the reproducer of a mended fault
  std::vector<uint8_t> bytes;
};
std::vector<Recipe> Recipes();

}  // namespace kz::fuzz
