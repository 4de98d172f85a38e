// The runner's Output commands: pens, polylines, rectangles, scanlines, span records and scan
// batches on the screen, a device bitmap and memory bitmaps (their bad values are in the table of
// runner_checks_test.cpp).
#include <gtest/gtest.h>

#include <sstream>

#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

// Runs one script with fresh options, so no state passes from one call to the next through them.
// Both streams are collected in memory and then assigned to out and err, replacing what the caller
// had there. The result code is returned unchecked, which leaves the caller to assert on it and to
// print both texts when it is wrong.
int RunScript(const std::string& script, std::string& out, std::string& err) {
  RunOptions o;
  // KZ_DELIVERY_DIR is a macro that the build has to define; every other option keeps its default.
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream os, es;
  const int rc = run_script(script, o, os, es);
  out = os.str();
  err = es.str();
  return rc;
}

TEST(OutputCommands, DrawOnEveryKindOfDestination) {
  std::string out, err;
  // The literals join into a single script argument, so each command needs its own \n or it would
  // run into the next one. Order matters too: pens, brushes and bitmaps are named before the
  // drawing lines that use them. Inside the begin-scan/end-scan pair the two scanlines have no
  // expect line of their own; the one for the batch follows end-scan.
  const int rc = RunScript(
      "screen width=128 height=96\n"
      "setup\n"
      "pen dash PS_DASH colour=0x7FFF\n"
      "pen solid 0 colour=0x03E0\n"
      "brush red BS_SOLID flags=1 colour=0x7C00\n"
      "memory-bitmap m 40 30\n"
      "memory-bitmap mono 40 30 bpp=1\n"
      "offscreen-init 400\n"
      "device-bitmap d 32 32\n"
      "offscreen-place d\n"
      "polyline screen 0,0 127,95 0,95 pen=dash bkmode=TRANSPARENT clip=0,0,64,64\n"
      "expect 1\n"
      "polyline m 0,0 39,29 pen=solid rop2=R2_XORPEN\n"
      "expect 1\n"
      "polyline mono 0,29 39,0 pen=solid\n"
      "expect 1\n"
      "polyline d 0,0 31,31 pen=solid\n"
      "expect 1\n"
      "rectangle screen 10 10 60 40 pen=solid brush=red\n"
      "expect 1\n"
      "rectangle m 2 2 30 20 brush=red\n"
      "expect 1\n"
      "rectangle d 2 2 30 20 brush=red pen=dash\n"
      "expect 1\n"
      "scanlines screen 50 5,20 30,40 brush=red\n"
      "expect 1\n"
      "scanlines m 3 1,9 pen=solid\n"
      "expect 1\n"
      "scan-records screen 60:1,5 61:2,6,8,9\n"
      "expect 1\n"
      "begin-scan screen brush=red\n"
      "scanlines screen 70 1,5\n"
      "scanlines screen 71 1,5\n"
      "end-scan screen\n"
      "expect 1\n"
      "polyline screen 1,1 2,2 rop2=R2_NOP pen=solid\n"
      "expect 1\n"
      "polygon screen 10,10 60,20 30,50 brush=red pen=solid\n"
      "expect 1\n"
      "polygon m 2,2 38,5 5,28 30,25 rule=winding brush=red\n"
      "expect 1\n"
      "polygon d 0,0 31,0 16,31 brush=red rop2=R2_XORPEN\n"
      "expect 1\n"
      "ellipse screen 70 10 120 50 brush=red pen=dash\n"
      "expect 1\n"
      "ellipse m 0 0 20 20 pen=solid\n"
      "expect 1\n"
      "arc screen 70 50 120 90 130,70 60,70 pen=solid\n"
      "expect 1\n"
      "pie m 0 0 40 30 40,0 0,15 brush=red pen=solid\n"
      "expect 1\n"
      "chord d 0 0 32 32 32,0 0,32 brush=red\n"
      "expect 1\n"
      "round-rect screen 5 60 60 90 12 10 brush=red pen=solid\n"
      "expect 1\n",
      out, err);
  EXPECT_EQ(rc, 0) << err << out;
  // A single matching line anywhere in the output satisfies this search, whichever of the polyline
  // commands wrote it.
  EXPECT_NE(out.find("polyline -> 0x00000001"), std::string::npos) << out;
  EXPECT_NE(out.find("end-scan -> 0x00000001"), std::string::npos) << out;
}

}  // namespace
