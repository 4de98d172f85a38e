// The normal test run's part of fuzzing: every stored input of every target (the seed corpus
// and the reproducers of mended faults) runs through its target as libFuzzer would run it, and
// every stored input that a recipe makes is still the recipe's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/targets.h"

#ifndef KZ_FUZZ_INPUTS
#error "KZ_FUZZ_INPUTS names the folder of the stored inputs"
#endif

namespace kz::fuzz {
namespace {

namespace fs = std::filesystem;

struct Stored {
  std::string target, path;
  Target run;
};

std::vector<Stored> StoredInputs() {
  std::vector<Stored> v;
  for (const TargetInfo& t : kTargets)
    for (const char* folder : {"corpus", "regressions"}) {
      const fs::path dir = fs::path(KZ_FUZZ_INPUTS) / folder / t.name;
      if (!fs::is_directory(dir)) continue;
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path().string());
      std::sort(files.begin(), files.end());
      for (const std::string& f : files) v.push_back({t.name, f, t.run});
    }
  return v;
}

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public ::testing::TestWithParam<Stored> {};

TEST_P(Replay, RunsThroughItsTarget) {
  const std::vector<uint8_t> bytes = Read(GetParam().path);
  try {
    GetParam().run(bytes);
  } catch (const std::exception& e) {
    FAIL() << GetParam().path << ": " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, ::testing::ValuesIn(StoredInputs()),
                         [](const ::testing::TestParamInfo<Stored>& i) {
                           std::string n = i.param.target + "_" + fs::path(i.param.path).parent_path().parent_path().filename().string() +
                                           "_" + fs::path(i.param.path).filename().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The stored inputs are their recipes' bytes: a decoder that changed its fields changes what
// a recipe writes (regenerate with scripts/fuzz --write-inputs and look at what changed).
TEST(Recipes, StoredInputsAreTheRecipesBytes) {
  for (const Recipe& r : Recipes()) {
    const fs::path p = fs::path(KZ_FUZZ_INPUTS) / (r.regression ? "regressions" : "corpus") / r.target / r.file;
    EXPECT_TRUE(fs::is_regular_file(p)) << p << " is missing";
    EXPECT_TRUE(Read(p.string()) == r.bytes) << p << " is not what its recipe writes";
  }
}

}  // namespace
}  // namespace kz::fuzz
