/*
 * Runs scripts held in strings through the whole runner and checks the return code and the text it
 * prints. Each test goes through run(), which sets the delivery folder and collects both output
 * streams. Much of the expected text is exact, down to line numbers, offsets and register values,
 * so a change to the output format has to be made here as well. Tests that write pictures use
 * fixed names in the temporary folder, which outlive a run. The last two tests tie the
 * documentation and an example script to the code.
 */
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
  // 0 when the script ran to its end, 1 when a failing line stopped the run, 2 when the checks
  // rejected the script before it.
  int rc;
  std::string out, err;
};

// Takes the options by value, so a caller can use the same set for several runs; a delivery folder
// set by the caller is overwritten.
Outcome run(const std::string& script, RunOptions o = {}) {
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  int rc = run_script(script, o, out, err);
  return {rc, out.str(), err.str()};
}

// The same name gives the same path on each run, so a file from an earlier run may still be there.
// A test that asks whether a file exists must remove it first.
std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kzrun_") + name)).string();
}

TEST(Runner, ABadLineIsReportedWithItsNumberAndNothingRuns) {
  const std::string png = temp_path("bad.png");
  // A leftover picture would fail the existence check below; removing a file that isn't there is
  // no error.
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

// Each expect checks the call just before it and accepts decimal as well as hexadecimal: 256 is
// the 0x100 that StubReturn100 gives back.
TEST(Runner, ProtocolCallsRunAgainstTheCoreLibrary) {
  const std::string png = temp_path("screen.png");
  RunOptions o;
  // The picture is asked for through the options here, not by a png line in the script.
  o.png = png;
  Outcome r = run("core gen1/kz32\nscreen width=64 height=48\nexport 0\nexpect 0x30A\nslot StubReturn100\n"
              "expect 256\nslot 41 w:1 d:2\nexpect 0xFFFFFFFF\n",
              o);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("loaded gen1/kz32"), std::string::npos);
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file starts with the byte 0x89 followed by these letters, hence the offset of 1. The
  // zeroed buffer makes an unreadable file fail the comparison.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST(Runner, AFailingCallStopsWithItsLineNumberAndTheSummary) {
  Outcome r = run("export 0\nexpect 5\nexport 0\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("line 2: expected 0x00000005, the call returned 0x0000030A"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("summary: 1 calls, 1 served, 0 refused, 0 left to the host; stopped at line 2\n"),
            std::string::npos)
      << r.out;
}

TEST(Runner, EveryResultIsLabelledAndTheRunEndsWithASummary) {
  Outcome r = run(
      "screen width=640 height=480 pitch=2048\n"
      "device-bitmap a 100 20\n"
      "offscreen-place a\n"        // before set-up: nothing is placed
      "setup\n"
      "offscreen-place a\n"        // no heap yet
      "offscreen-init 400\n"       // not above the 480 lines reported
      "offscreen-init 1000\n"
      "offscreen-place a\n"
      "device-bitmap small 16 16\n"
      "offscreen-place small\n"
      "export 9\n");
  // Refused calls don't fail the run; only an expect that doesn't match would turn them into an
  // error.
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* want : {
           "line 3: offscreen-place a -> 0x00000000 refused: the engine is not set up (setup)\n",
           "line 4: setup -> 0x00000001 served\n",
           "line 5: offscreen-place a -> 0x00000000 refused: the offscreen heap is not built (offscreen-init)\n",
           "line 6: offscreen-init -> 0xFFFFFFFF refused: the offscreen heap stays disabled",
           "line 7: offscreen-init -> 0xFFFFFFFF served: the offscreen heap is built, 1064960 bytes free\n",
           "line 8: offscreen-place a -> 0x00000001 served\n",
           "line 10: offscreen-place small -> 0x00000000 refused: bitmaps of at most 16 x 16 pixels stay in host memory\n",
           "line 11: export 9 -> 0x00000000 refused: not a function of KZVD_PM_API\n",
           "summary: 8 calls, 3 served, 5 refused, 0 left to the host\n",
       })
    EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

// The second script would fit the core it names, as 64 pixels of 16 bits take exactly 128 bytes.
// Its rejection shows that the checks already use the 32-bit core from the options.
TEST(Runner, TheCommandLinesCoreWinsOverTheScripts) {
  RunOptions o;
  o.session.core = "gen1/kz32";
  o.session.core_given = true;
  Outcome r = run("core gen1/kz16\nscreen width=64 height=48 pitch=256\nexport 0\n", o);
  ASSERT_EQ(r.rc, 0) << r.err;
  // One search string spans both lines, so it also fixes their order: the notice comes before the
  // core is loaded.
  EXPECT_NE(r.out.find("line 1: core gen1/kz16 is not used: --core gen1/kz32 wins\nloaded gen1/kz32"),
            std::string::npos)
      << r.out;
  // The screen is checked at the depth of the core that runs: 64 pixels of 32 bits need 256 bytes.
  Outcome narrow = run("core gen1/kz16\nscreen width=64 height=48 pitch=128\nexport 0\n", o);
  EXPECT_EQ(narrow.rc, 2);
  EXPECT_NE(narrow.err.find("line 2: screen: a pitch of 128 bytes is less than a line"), std::string::npos)
      << narrow.err;
}

// The quotes keep the blank inside one argument, and the comment after the closing quote is still
// dropped. The script makes no call, yet the picture is written.
TEST(Runner, FileNamesWithBlanksAreQuoted) {
  const std::string png = temp_path("a screen.png");
  std::filesystem::remove(png);
  Outcome r = run("screen width=16 height=8\npng \"" + png + "\"  # the screen\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  Outcome open = run("png \"a.png\n");
  EXPECT_EQ(open.rc, 2);
  EXPECT_NE(open.err.find("line 1: a quote is not closed"), std::string::npos) << open.err;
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
  // The expects in the script do the checking, since a mismatch would make this 1.
  // offscreen-notify returns its own argument, 7, even with the heap disabled.
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("offscreen heap disabled"), std::string::npos) << r.out;
}

// With log=- the writes of a call appear in the output right after its result, under a heading
// that repeats the line.
TEST(Runner, SetupAndResetWriteTheirOwnCommandLogs) {
  Outcome r = run("core gen1/kz16\nexport 0\nsetup flags=2 log=-\nexpect 1\nreset log=-\nexpect 1\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const size_t setup = r.out.find(
      "line 3: setup -> 0x00000001 served\n# line 3: setup flags=2 log=-\nfree? 124\n3 <- 0x39  # bind class 0x39\n"
      "3: 0x300 = 0x1020  # class 0x39: create 0x1020 (memory copy)\n");
  // The search begins with the last write of the set-up log, so a match shows that this log ended
  // before the reset's result.
  const size_t reset = r.out.find("6: 0x310 = 0x8000  # pattern: colour of the 0 bits\nline 5: reset -> 0x00000001 served\n");
  // Both positions must be valid before substr uses them: it throws when the start is npos.
  ASSERT_NE(setup, std::string::npos) << r.out;
  ASSERT_NE(reset, std::string::npos) << r.out;
  // Without "WND0:", two look-ups and their notifications.
  const std::string setup_log = r.out.substr(setup, reset - setup);
  int notified = 0;
  // Stepping one past each match keeps find from returning the same one for ever.
  for (size_t at = 0; (at = setup_log.find("notified\n", at)) != std::string::npos; ++at) ++notified;
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(setup_log.find("1 <- 0x3E"), std::string::npos);
  EXPECT_NE(r.out.find("# line 5: reset log=-\n", reset), std::string::npos) << r.out;
  // Searching from the reset onwards keeps text in the set-up's log from satisfying the check.
  EXPECT_NE(r.out.find("3 <- 0xD  # bind class 0xD (looks up \"COLORMAP0\")\n"
                       "3: 0x304 = 0x1F10  # class 0xD (looks up \"COLORMAP0\"): destroy 0x1F10 (colour table)\n",
                       reset),
            std::string::npos)
      << r.out;
}

TEST(Runner, TheCommandLogHeadsEachLinesWritesWithTheLine) {
  Outcome r = run(
      "screen width=64 height=48\nsetup\nclear-log\n"
      "bitblt screen 0 0 8 8 DSTINVERT  # inverts\n"
      "png " + temp_path("log.png") + "\n"
      "bitblt screen 8 0 8 8 SRCCOPY src=screen\nlog -\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("# line 4: bitblt screen 0 0 8 8 DSTINVERT\n"
                       "1: 0x300 = 0x55  # raster operation: ROP3 code\n"),
            std::string::npos)
      << r.out;
  // 0x80008 packs the two extents of 8 into 16-bit halves.
  EXPECT_NE(r.out.find("3: 0x404 = 0x80008  # rectangle: size (draws)\nfence\n# line 6: bitblt screen 8 0 8 8 "
                       "SRCCOPY src=screen\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("7: 0x308 = 0x80008  # blit: size (copies)\n"), std::string::npos) << r.out;
}

// The heap starts below the screen at 480 * 2048 = 0xF0000. Bitmap a needs 200 bytes a line and
// gets 208, so its 20 lines take 4160 bytes and b starts at 0xF1040; b's 40 bytes become 48, or
// 960 in all. Freeing a leaves a hole of 4160 bytes, cut off by b from the other 1059840. After
// the notification the heap is disabled.
TEST(Runner, OffscreenCallsPlaceAndShowBitmaps) {
  Outcome r = run(
      "screen width=640 height=480 pitch=2048\nsetup\n"
      "offscreen-init 1000\n"
      "device-bitmap a 100 20\ndevice-bitmap b 20 20 pitch=-40\n"
      "offscreen-place a\noffscreen-place b\n"
      "offscreen-free a\noffscreen-heap\n"
      "offscreen-notify 3\noffscreen-heap\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string& out = r.out;
  EXPECT_NE(out.find("offscreen-init -> 0xFFFFFFFF served"), std::string::npos) << out;
  EXPECT_NE(out.find("offscreen-place a -> 0x00000001 served\n  offset 0x000F0000 pitch 208"), std::string::npos)
      << out;
  EXPECT_NE(out.find("  free      offset 0x000F0000 size 4160\n"
                     "  free      offset 0x000F1400 size 1059840\n"
                     "  allocated offset 0x000F1040 size 960 (bitmap b)\n"
                     "  spare nodes 253\n"
                     "line 10: offscreen-notify 3 -> 0x00000003 served: the slot's result carries no meaning\n"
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
  // The opening backtick requires the name at the start of a code span; no closing one is asked
  // for, so arguments may follow it.
  for (const auto& c : reg.commands())
    EXPECT_NE(doc.str().find("`" + std::string(c.name)), std::string::npos) << c.name;
}

// Only the return code is checked, so the example may change its output freely but must keep
// running without an error.
TEST(Runner, TheMainJobScriptRuns) {
  std::ifstream f(std::string(KZ_SOURCE_DIR) + "/examples/demo.kzs");
  std::stringstream s;
  s << f.rdbuf();
  Outcome r = run(s.str());
  EXPECT_EQ(r.rc, 0) << r.err;
}

}  // namespace
