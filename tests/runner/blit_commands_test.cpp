// The runner's BitBlt commands: memory bitmaps, brushes, BitBlt through the slot the host picks,
// and a memory bitmap written as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

TEST(BlitCommands, DrawIntoMemoryBitmapsAndWriteThemOut) {
  const std::string png = (std::filesystem::temp_directory_path() / "kzrun_blit.png").string();
  // A picture left by an earlier run would satisfy the check for the file at the end.
  std::filesystem::remove(png);
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  // Each expect line tests the result of the command above it: 1 for a blit that was done,
  // 0xFFFFFFFF for one left to the host. The copy to h starts 3 pixels left of the bitmap and, at
  // 30 wide, runs past its 20 columns. It covers rows 95 to 104, on both sides of the segment
  // value 100.
  const int rc = run_script(
      "setup\n"
      "memory-bitmap a 32 16\n"
      "memory-bitmap m 32 16 bpp=1\n"
      "memory-bitmap h 20 300 segment=100\n"
      "bitmap-fill a 0x7C00 x=4 y=4 width=8 height=8\n"
      "brush hatch 2 fg=0x03E0 bg=0x001F rows=8142241818244281\n"
      "bitblt a 0 0 32 16 PATINVERT brush=hatch\n"
      "expect 1\n"
      "bitblt m 0 0 32 16 SRCCOPY src=a bk=0x7C00\n"
      "expect 0xFFFFFFFF\n"  // a colour memory source onto 1 bit: the host's
      "bitblt h -3 95 30 10 SRCCOPY src=a sx=2\n"
      "expect 1\n"
      "bitblt m 0 0 32 16 0xB8 src=a brush=hatch bk=0x7C00\n"
      "expect 1\n"
      "bitblt a 0 0 32 16 DSTINVERT\n"
      "expect 1\n"
      "bitblt a 2 2 20 10 SRCCOPY src=screen sx=5 sy=5\n"  // read back through the chip
      "expect 1\n"
      "bitmap-png a " + png + "\n",
      o, out, err);
  EXPECT_EQ(rc, 0) << err.str() << out.str();
  EXPECT_NE(out.str().find("bitblt slot 10 -> 0x00000001"), std::string::npos) << out.str();
  // The copy from the colour bitmap a to the 1-bit m is the only blit expected to give this
  // result, so slot 9 is the one picked for it.
  EXPECT_NE(out.str().find("bitblt slot 9 -> 0xFFFFFFFF"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("bitblt slot 11 -> 0x00000001"), std::string::npos) << out.str();
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(BlitCommands, UnknownNamesAreReported) {
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  // The script has no setup line, so the unknown name must be reported without one.
  EXPECT_NE(run_script("bitblt nowhere 0 0 4 4 SRCCOPY\n", o, out, err), 0);
  EXPECT_NE(err.str().find("no bitmap 'nowhere'"), std::string::npos) << err.str();
}

}  // namespace
