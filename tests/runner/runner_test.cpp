#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

struct Outcome {
  int rc;
  std::string out, err;
};

Outcome run(const std::string& script, RunOptions o = {}) {
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  int rc = run_script(script, o, out, err);
  return {rc, out.str(), err.str()};
}

std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kzrun_") + name)).string();
}

TEST(Runner, ABadLineIsReportedWithItsNumberAndNothingRuns) {
  const std::string png = temp_path("bad.png");
  std::filesystem::remove(png);
  Outcome r = run("png " + png + "\n\n# comment\nslot 48\nexport\nexport 0 0 0\nexport 0 function=1\n");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("line 4: slot: '48'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 5: 'export' needs function"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 6: too many arguments"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 7: function is given twice"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(png));
  EXPECT_EQ(r.out, "");
}

TEST(Runner, ProtocolCallsRunAgainstTheCoreLibrary) {
  const std::string png = temp_path("screen.png");
  RunOptions o;
  o.png = png;
  Outcome r = run("core gen1/kz32\nscreen width=64 height=48\nexport 0\nexpect 0x30A\nslot StubReturn100\n"
              "expect 256\nslot 41 w:1 d:2\nexpect 0xFFFFFFFF\n",
              o);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("loaded gen1/kz32"), std::string::npos);
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST(Runner, AFailingCallStopsWithItsLineNumber) {
  Outcome r = run("export 0\nexpect 5\nexport 0\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("line 2: expected 5"), std::string::npos) << r.err;
  Outcome late = run("export 0\ncore gen1/kz8\n");
  EXPECT_EQ(late.rc, 1);
  EXPECT_NE(late.err.find("line 2:"), std::string::npos);
}

TEST(Runner, TheDocumentationListsEveryCall) {
  std::ifstream f(std::string(KZ_SOURCE_DIR) + "/docs/runner.md");
  std::stringstream doc;
  doc << f.rdbuf();
  const Registry reg;
  for (const auto& c : reg.commands())
    EXPECT_NE(doc.str().find("`" + std::string(c.name)), std::string::npos) << c.name;
}

TEST(Runner, TheMainJobScriptRuns) {
  std::ifstream f(std::string(KZ_SOURCE_DIR) + "/examples/demo.kzs");
  std::stringstream s;
  s << f.rdbuf();
  Outcome r = run(s.str());
  EXPECT_EQ(r.rc, 0) << r.err;
}

}  // namespace
