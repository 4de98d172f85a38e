// Colours in scripts and pictures out of the runner: rgb(...) values converted for each depth,
// the demonstration drawing the same picture on every first-generation core, and bitmaps of
// every kind written as PNG files (read back with libpng).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/runner/colour.h"
#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

struct Picture {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

Picture read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.w = image.width, p.h = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p = {};
  return p;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance) return false;
  return true;
}

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kzrun_pictures_" + name)).string();
}

int run(const std::string& script, RunOptions o, std::string* out_text = nullptr) {
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int rc = run_script(script, o, out, err);
  EXPECT_EQ(rc, 0) << err.str() << out.str();
  if (out_text) *out_text = out.str();
  return rc;
}

TEST(Colours, RgbValuesAreConvertedForEachDepth) {
  struct Case {
    uint32_t rgb;
    int bits, generation;
    uint32_t pixel;
  } cases[] = {
      {0xFF0000, 16, 1, 0x7C00}, {0x00FF00, 16, 1, 0x03E0}, {0x0000FF, 16, 1, 0x001F},
      {0x808080, 16, 1, 0x4210},  // 128 of 255 is nearest to 16 of 31
      {0xFF0000, 16, 2, 0xF800}, {0x00FF00, 16, 2, 0x07E0},
      {0x123456, 32, 1, 0x123456},
      {0xFF0000, 8, 1, 249}, {0x000080, 8, 1, 4}, {0xC0C0C0, 8, 1, 7}, {0xFFFFFF, 8, 1, 255},
      {0xFFFFFF, 1, 1, 1}, {0x808080, 1, 1, 1}, {0x7F7F7F, 1, 1, 0}, {0xFF0000, 1, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device_colour(c.rgb, c.bits, c.generation), c.pixel)
        << std::hex << c.rgb << " at " << std::dec << c.bits << " bits, generation " << c.generation;
  EXPECT_EQ(parse_colour("rgb(18,52,86)"), kRgbTag | 0x123456);
  for (const char* bad : {"rgb(1,2)", "rgb(1,2,3", "rgb(1,2,3,4)", "rgb(-1,0,0)", "rgb(0x10,0,0)", "rgb(1, 2,3)"})
    EXPECT_FALSE(parse_colour(bad)) << bad;
}

TEST(Pictures, TheDemonstrationIsTheSamePictureOnEveryFirstGenerationCore) {
  std::ifstream f(std::string(KZ_SOURCE_DIR) + "/examples/demo.kzs");
  std::stringstream script;
  script << f.rdbuf();
  std::map<std::string, Picture> pictures;
  for (const char* core : {"gen1/kz16", "gen1/kz32", "gen1/kz8"}) {
    RunOptions o;
    o.session.core = core;
    o.session.core_given = true;
    o.png = temp_path(std::string(core).substr(5) + ".png");
    run(script.str(), o);
    pictures[core] = read_png(o.png);
    ASSERT_EQ(pictures[core].w, 640u) << core;
  }
  // 5 bits a channel against 8: within one step of 255/31.
  const Picture &p16 = pictures["gen1/kz16"], &p32 = pictures["gen1/kz32"], &p8 = pictures["gen1/kz8"];
  int differ = 0;
  for (uint32_t y = 0; y < p16.h; ++y)
    for (uint32_t x = 0; x < p16.w; ++x) differ += !near(p16.at(x, y), p32.at(x, y), 8);
  EXPECT_EQ(differ, 0);
  // At 8 bits the brushes' colours are static colours of the palette: the areas the demonstration
  // fills by PATCOPY match (raster operations on palette indices give other colours).
  struct Area {
    uint32_t x, y, w, h;
  } filled[] = {{40, 40, 240, 160}, {320, 40, 280, 160}, {60, 240, 200, 120}};
  for (const Area& a : filled)
    for (uint32_t y = a.y; y < a.y + a.h; ++y)
      for (uint32_t x = a.x; x < a.x + a.w; ++x)
        ASSERT_TRUE(near(p16.at(x, y), p8.at(x, y), 8)) << x << "," << y;
  EXPECT_EQ(p16.at(100, 300), 0xFF0000u);
}

// Text in the fonts of fonts/: the glyph pixels in the text colour where the font has them, the
// opaque rectangle in the background colour, nothing outside the clip.
TEST(Pictures, TextIsDrawnInItsColourInsideTheClip) {
  RunOptions o;
  o.png = temp_path("text.png");
  std::string out;
  ASSERT_EQ(run("screen width=160 height=48\nsetup\nclear-screen\nfont f misc-fixed-9x15.fnt\nglyph-set g f\n"
                "text screen 2 2 \"|||\" font=f colour=rgb(255,255,0) clip=0,0,160,12\n"
                "text screen 2 40 \"||\" font=g colour=rgb(0,255,0) bk=rgb(0,0,255) opaque=40,20,60,30\n",
                o, &out),
            0)
      << out;
  const Picture p = read_png(o.png);
  ASSERT_EQ(p.w, 160u);
  // '|' of misc-fixed 9x15 is the column x = 4 of its cell, from row 1 to 13 (checked against the
  // font file by fonts/README.md's check): one bar a cell, cut at the clip's bottom row 11.
  for (uint32_t cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(p.at(2 + 9 * cell + 4, 6), 0xFFFF00u) << cell;
    EXPECT_EQ(p.at(2 + 9 * cell + 3, 6), 0u) << cell;
    EXPECT_EQ(p.at(2 + 9 * cell + 4, 12), 0u) << cell;  // below the clip
  }
  // The glyph set's bars stand on the baseline at y 40, 12 lines above it (ascent 12).
  EXPECT_EQ(p.at(2 + 4, 39 - 6), 0x00FF00u);
  EXPECT_EQ(p.at(2 + 9 + 4, 39 - 6), 0x00FF00u);
  EXPECT_EQ(p.at(50, 25), 0x0000FFu);
  EXPECT_EQ(p.at(50, 31), 0u);
  EXPECT_NE(out.find("text opaque rectangle, bitblt slot 6 -> 0x00000001 served"), std::string::npos) << out;
}

TEST(Pictures, DeviceAndMemoryBitmapsAreWrittenAsPng) {
  const std::string in_host = temp_path("host.png"), in_vram = temp_path("vram.png"), mono = temp_path("mono.png");
  RunOptions o;
  run("screen width=64 height=48\n"
      "device-bitmap d 24 8 pitch=-48 fill=0x1F\n"  // blue pixels 0x1F1F, stored top row last
      "bitmap-png d " + in_host + "\n"
      "setup\noffscreen-init 200\noffscreen-place d\n"
      "brush red BS_SOLID flags=1 colour=rgb(255,0,0)\nbrush blue BS_SOLID flags=1 colour=0x1F1F\n"
      "bitblt d 0 0 12 8 PATCOPY brush=red\nbitblt d 12 0 12 8 PATCOPY brush=blue\n"
      "bitmap-png d " + in_vram + "\n"
      "memory-bitmap m 9 2 bpp=1\nbitmap-fill m rgb(255,255,255) x=3 width=2\n"
      "bitmap-png m " + mono + "\n",
      o);
  const Picture host = read_png(in_host), vram = read_png(in_vram), m = read_png(mono);
  ASSERT_EQ(host.w, 24u);
  ASSERT_EQ(vram.h, 8u);
  ASSERT_EQ(m.w, 9u);
  const uint32_t blue = pixel_rgb(0x1F1F, 16, 1, {});
  int wrong_host = 0, wrong_vram = 0;
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 24; ++x) {
      wrong_host += host.at(x, y) != blue;
      wrong_vram += vram.at(x, y) != (x < 12 ? 0xFF0000u : blue);  // drawn by the chip in video memory
    }
  EXPECT_EQ(wrong_host, 0);
  EXPECT_EQ(wrong_vram, 0);
  for (uint32_t x = 0; x < 9; ++x) EXPECT_EQ(m.at(x, 1), x == 3 || x == 4 ? 0xFFFFFFu : 0u) << x;
}

}  // namespace

namespace {

// The 8-bit core's demonstration: the chip's palette in the PNG, the retranslated areas in their
// new colours, and the saved rectangles back as they were.
TEST(Pictures, TheEightBitDemonstrationShowsTheChipsPalette) {
  std::ifstream f(std::string(KZ_SOURCE_DIR) + "/examples/palette8.kzs");
  std::stringstream script;
  script << f.rdbuf();
  RunOptions o;
  o.png = temp_path("palette8.png");
  std::string out;
  ASSERT_EQ(run(script.str(), o, &out), 0);
  for (const char* want : {"palette -> 0x00000001 served", "held in video memory", "held in host memory",
                           "summary: 15 calls, 15 served, 0 refused"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  const Picture p = read_png(o.png);
  ASSERT_EQ(p.w, 320u);
  struct Spot {
    uint32_t x, y, rgb;
  } spots[] = {
      {30, 50, 0xFF8000},  {79, 99, 0xFF8000},  {80, 50, 0xFF0000},  // entry 16 where red was
      {260, 80, 0x00A000}, {310, 110, 0x6000A0}, {200, 80, 0x0000FF}, // blue to 17, black to 18
      {110, 50, 0xFF0000}, {200, 110, 0x000000},                      // restored from video memory
      {18, 138, 0x000000}, {2, 122, 0x0000FF},                        // restored from host memory
  };
  for (const Spot& s : spots) EXPECT_EQ(p.at(s.x, s.y), s.rgb) << s.x << "," << s.y;
}

TEST(Pictures, GammaRampSetAndReadBack) {
  RunOptions o;
  std::string out;
  ASSERT_EQ(run("core gen1/kz16\nscreen width=64 height=48\nsetup\ngamma-set red=0x100 green=0x80 blue=0\n"
                "expect 1\ngamma-read\n",
                o, &out),
            0);
  for (const char* want : {"red 0:0000 64:4000 128:8000 192:C000 255:FF00",
                           "green 0:0000 64:2000 128:4000 192:6000 255:7F00",
                           "blue 0:0000 64:0000 128:0000 192:0000 255:0000"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

}  // namespace
