#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"
#include "sim/runner/script.h"
#include "sim/runner/session.h"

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

TEST(Runner, OffscreenCallsReachSlots16To20) {
  // Before set-up nothing is placed; after it the heap is disabled until slot 16: nothing is
  // placed, and every other call answers.
  Outcome r = run(
      "screen width=640 height=480 pitch=2048\n"
      "device-bitmap a 100 20 fill=7\n"
      "offscreen-place a\nexpect 0\n"
      "setup\n"
      "offscreen-place a\nexpect 0\n"
      "offscreen-free a\nexpect 1\n"
      "offscreen-notify 7\nexpect 7\n"
      "offscreen-evict-all copy=0\nexpect 1\n"
      "offscreen-heap\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("offscreen heap disabled"), std::string::npos) << r.out;
  Outcome twice = run("device-bitmap a 20 20\ndevice-bitmap a 20 20\n");
  EXPECT_EQ(twice.rc, 1);
  EXPECT_NE(twice.err.find("line 2: bitmap 'a' exists already"), std::string::npos) << twice.err;
  Outcome unknown = run("offscreen-place b\n");
  EXPECT_EQ(unknown.rc, 1);
  EXPECT_NE(unknown.err.find("no bitmap 'b'"), std::string::npos) << unknown.err;
}

TEST(Runner, SetupAndResetWriteTheirOwnCommandLogs) {
  Outcome r = run("core gen1/kz16\nexport 0\nsetup flags=2 log=-\nexpect 1\nreset log=-\nexpect 1\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const size_t setup = r.out.find("setup -> 0x00000001\nfree? 124\n3 <- 0x39\n3: 0x300 = 0x1020\n");
  const size_t reset = r.out.find("6: 0x310 = 0x8000\nreset -> 0x00000001\n");
  ASSERT_NE(setup, std::string::npos) << r.out;
  ASSERT_NE(reset, std::string::npos) << r.out;
  // Without "WND0:", two look-ups and their notifications.
  const std::string setup_log = r.out.substr(setup, reset - setup);
  int notified = 0;
  for (size_t at = 0; (at = setup_log.find("notified\n", at)) != std::string::npos; ++at) ++notified;
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(setup_log.find("1 <- 0x3E"), std::string::npos);
  EXPECT_NE(r.out.find("3 <- 0xD\n3: 0x304 = 0x1F10\n4 <- 0xB\n4: 0x304 = 0x1FF0\n", reset), std::string::npos);
}

// Runs lines against a session whose engine is set up.
std::string run_set_up(const std::string& script) {
  std::ostringstream out;
  Options o;
  o.deliver_dir = KZ_DELIVERY_DIR;
  Session s(o, out);
  s.host_config().width = 640;
  s.host_config().height = 480;
  s.host_config().pitch = 2048;
  kz::sim::Rig& rig = s.rig();
  rig.host.setup();
  const Registry reg;
  std::vector<std::string> errors;
  for (const Line& l : parse_script(script, errors)) {
    const Command* cmd = nullptr;
    Args args;
    EXPECT_FALSE(reg.bind(l, cmd, args)) << l.text;
    cmd->run(s, args);
  }
  return out.str();
}

TEST(Runner, OffscreenCallsPlaceAndShowBitmaps) {
  const std::string out = run_set_up(
      "offscreen-init 1000\n"
      "device-bitmap a 100 20\ndevice-bitmap b 20 20 pitch=-40\n"
      "offscreen-place a\noffscreen-place b\n"
      "offscreen-free a\noffscreen-heap\n"
      "offscreen-notify 3\noffscreen-heap\n");
  EXPECT_NE(out.find("offscreen-init -> 0xFFFFFFFF"), std::string::npos) << out;
  EXPECT_NE(out.find("offscreen-place a -> 0x00000001\n  offset 0x000F0000 pitch 208"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  free      offset 0x000F0000 size 4160\n"
                     "  free      offset 0x000F1400 size 1059840\n"
                     "  allocated offset 0x000F1040 size 960 (bitmap b)\n"
                     "  spare nodes 253\n"
                     "offscreen-notify 3 -> 0x00000003\n"
                     "offscreen heap disabled\n"
                     "  spare nodes 0\n"),
            std::string::npos)
      << out;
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

namespace {

// What a run holds in the simulated machine and the chip model.
struct Held {
  size_t selectors, regions, blocks, events;
  friend bool operator==(const Held&, const Held&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Held& h) {
    return o << h.selectors << " selectors, " << h.regions << " regions, " << h.blocks
             << " blocks, " << h.events << " events";
  }
};

Held held(Session& s) {
  kz::sim::Rig& r = s.rig();
  return {r.m.desc.allocated(), r.m.mem.regions().size(), r.host.heap().live_blocks(),
          r.fifo.log().events().size()};
}

}  // namespace

TEST(Runner, RepeatedCallsHoldNothingMoreInTheMachine) {
  std::ostringstream out, err;
  Options o;
  o.deliver_dir = KZ_DELIVERY_DIR;
  Session s(o, out);
  s.host_config().width = 64;
  s.host_config().height = 48;
  ASSERT_EQ(run_lines(s, "setup\nmemory-bitmap m 16 16\nbrush b BS_SOLID flags=1 colour=0x7C00\n"
                         "device-bitmap d 32 32\noffscreen-init 100\noffscreen-place d\n", err), 0)
      << err.str();
  std::string calls;
  for (const char* c : {"bitblt m 0 0 8 8 DSTINVERT", "bitblt m 0 0 8 8 PATCOPY brush=b",
                        "bitblt screen 0 0 8 8 PATCOPY brush=b", "bitblt d 1 1 8 8 SRCCOPY src=m",
                        "bitblt m 0 0 8 8 SRCCOPY src=screen", "clear-screen", "export 4 event=1",
                        "offscreen-free d", "offscreen-place d", "offscreen-init 100", "offscreen-place d"})
    calls += std::string(c) + "\n";
  ASSERT_EQ(run_lines(s, calls, err), 0) << err.str();
  const Held after_one = held(s);
  std::string many;
  for (int i = 0; i < 300; ++i) many += calls;
  ASSERT_EQ(run_lines(s, many, err), 0) << err.str();
  EXPECT_EQ(held(s), after_one);
  EXPECT_EQ(after_one.events, 0u);  // the log went to its file
  EXPECT_TRUE(s.rig().host.problems().empty());
}
