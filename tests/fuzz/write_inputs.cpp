// fuzz_inputs DIR: writes the recipes' inputs (the seed corpus and the reproducers of mended
// faults) under DIR/corpus/TARGET and DIR/regressions/TARGET.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/fuzz/targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_inputs DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  int n = 0;
  for (const kz::fuzz::Recipe& r : kz::fuzz::Recipes()) {
    const fs::path dir = fs::path(argv[1]) / (r.regression ? "regressions" : "corpus") / r.target;
    fs::create_directories(dir);
    std::ofstream out(dir / r.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << (dir / r.file) << "\n";
      return 1;
    }
    ++n;
  }
  std::cout << n << " inputs written under " << argv[1] << "\n";
  return 0;
}
