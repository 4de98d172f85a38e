// The runner's chip calls: the cleared screen, and BitBlt on the screen and on a device bitmap
// placed in video memory through the chip entries that the host picks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

TEST(ChipCommands, DrawOnTheScreenAndOnADeviceBitmap) {
  const std::string png = (std::filesystem::temp_directory_path() / "kzrun_chip.png").string();
  std::filesystem::remove(png);
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int rc = run_script(
      "screen width=320 height=200\n"
      "setup\n"
      "clear-screen\n"
      "expect 1\n"
      "brush hatch 2 fg=0x03E0 bg=0x001F rows=8142241818244281\n"
      "bitblt screen 0 0 64 64 PATCOPY brush=hatch\n"
      "bitblt screen 8 8 16 16 DSTINVERT\n"
      "bitblt screen 100 0 64 64 SRCCOPY src=screen\n"
      "bitblt screen 0 100 30 30 0xB8 src=screen brush=hatch\n"
      "offscreen-init 400\n"
      "device-bitmap d 32 32\n"
      "offscreen-place d\n"
      "bitblt d 0 0 32 32 PATCOPY brush=hatch\n"
      "expect 1\n"
      "bitblt screen 200 100 32 32 SRCCOPY src=d\n"
      "expect 1\n"
      "png " + png + "\n",
      o, out, err);
  EXPECT_EQ(rc, 0) << err.str() << out.str();
  for (const char* want : {"clear-screen -> 0x00000001", "bitblt slot 4 -> 0x00000001",
                           "bitblt slot 5 -> 0x00000001", "bitblt slot 6 -> 0x00000001",
                           "bitblt slot 7 -> 0x00000001"})
    EXPECT_NE(out.str().find(want), std::string::npos) << want << "\n" << out.str();
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
