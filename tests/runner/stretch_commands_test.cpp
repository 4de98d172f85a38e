// The runner's stretch-blt call: a memory bitmap stretched onto the screen and onto a device
// bitmap in video memory, equal extents handed on, and a refusal reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

// The script's own expects do the checking. Bitmap d reaches video memory only after
// offscreen-init and offscreen-place, so these must come before the stretch onto it, which is
// clipped to its left half. The final -1 is the refusal, a return value of 0xFFFFFFFF, and doesn't
// fail the run.
TEST(StretchCommands, StretchOntoTheScreenAndADeviceBitmap) {
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int rc = run_script(
      "screen width=320 height=200\n"
      "setup\n"
      "memory-bitmap m 40 30\n"
      "bitmap-fill m 0x7C00 width=20\n"
      "stretch-blt screen 10 10 80 60 m 0 0 40 30\n"
      "expect 1\n"
      "stretch-blt screen 100 10 40 30 m 0 0 40 30 rop=0x660046\n"
      "expect 1\n"
      "offscreen-init 400\n"
      "device-bitmap d 64 64\n"
      "offscreen-place d\n"
      "stretch-blt d 0 0 64 64 m 0 0 40 30 clip=0,0,32,64\n"
      "expect 1\n"
      "stretch-blt screen 0 0 30 30 m 0 0 20 20 rop=0xF00021\n"
      "expect -1\n",
      o, out, err);
  EXPECT_EQ(rc, 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("stretch-blt -> 0x00000001"), std::string::npos) << out.str();
}

// Stretched calls return 1, but equal extents of 127 x 64 return the 64 lines instead. The clip
// ends at 260 and 30, inside a destination that reaches 300 and 40.
TEST(StretchCommands, StretchDIBsOfTheSuite) {
  // The script loads two of the suite's files, so without the folder the checks would reject it.
  if (!std::filesystem::is_directory(KZ_BMPSUITE_DIR "/g")) GTEST_SKIP() << "the BMP suite is not at " KZ_BMPSUITE_DIR;
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int rc = run_script(
      "screen width=320 height=200\n"
      "setup\n"
      "dib p " KZ_BMPSUITE_DIR "/g/pal8.bmp\n"
      "dib t " KZ_BMPSUITE_DIR "/g/rgb24.bmp\n"
      "stretch-dibits screen 0 0 190 95 p 0 0 127 64\n"
      "expect 1\n"
      "stretch-dibits screen 200 0 100 40 t 10 5 60 30 clip=200,0,260,30\n"
      "expect 1\n"
      "stretch-dibits screen 0 100 127 64 p 0 0 127 64\n"  // unstretched: SetDIBitsToDevice's lines
      "expect 64\n",
      o, out, err);
  EXPECT_EQ(rc, 0) << err.str() << out.str();
}

}  // namespace
