// The checks before the run: every line that cannot run as written is reported with its number,
// and nothing runs (no core is loaded, no file is written).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

// A script that must be rejected, with the words that show it was rejected for the intended
// reason. The members point at string literals, so a row owns nothing and can be copied freely by
// the parameter generator.
struct BadScript {
  // Becomes the tail of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores; GoogleTest stops the program on a duplicate or an invalid name.
  const char* name;
  // Whole lines, each ended by a newline. Lines before the bad one prepare it, such as the font
  // that a text line needs, and they count towards the line number in the report.
  const char* script;
  // Matched as a substring, so a row may quote just the telling part: "is not a BMP file" leaves
  // out the line number, and "is out of range" can stop before the limits.
  const char* error;  // what the report says, "line N: ..." included
};

// Without a core line a script is checked at 16 bits a pixel, and the figures rely on it: 640
// pixels need 640 * 2 = 1280 bytes, so pitch=10 fails, while pitch=1280 holds until a later 32-bit
// core raises the need to 2560. Products and sums are limited too: 2048 lines of 2048 * 2 bytes
// make 8 MiB though each extent is in range, 20000 pixels of 4 bytes make a line of 80000 bytes,
// more than 65535, and of two bitmaps of 8000 * 4000 * 4 = 128000000 bytes the second is reported.
const BadScript kBadScripts[] = {
    // The screen against the board.
    {"screen_wider_than_the_chip", "screen width=4096 height=4096\n", "line 1: width: 4096 is out of range (1 to 2048)"},
    {"screen_beyond_video_memory", "screen width=2048 height=2048\n",
     "line 1: screen: 2048 lines of 4096 bytes need 8 MiB; the board has 4 MiB of video memory"},
    {"screen_negative_width", "screen width=-640\n", "line 1: width: -640 is out of range"},
    {"screen_width_beyond_16_bits", "screen width=70000\n", "line 1: width: 70000 is out of range"},
    {"screen_pitch_below_a_line", "screen width=640 pitch=10\n",
     "line 1: screen: a pitch of 10 bytes is less than a line of 640 pixels at 16 bits (1280 bytes)"},
    {"screen_pitch_not_whole_pixels", "screen width=640 pitch=1281\n", "whole number of pixels"},
    {"screen_lines_below_height", "screen height=480 lines=100\n", "fewer than the 480 visible ones"},
    {"screen_lines_beyond_16_bits", "screen lines=65536\n", "line 1: lines: 65536 is out of range (0 to 65535)"},
    {"screen_video_memory_size", "screen vram=1000\n", "line 1: vram: 1000 is out of range"},
    {"screen_video_memory_granule", "screen width=64 height=48 vram=0x108000\n", "multiple of 64 KiB"},
    {"screen_after_the_core_loads", "export 0\nscreen width=640\n", "line 2: the core is loaded already; 'screen' comes"},
    {"screen_that_a_later_core_cannot_hold", "screen width=640 height=480 pitch=1280\ncore gen1/kz32\n",
     "line 2: the screen of line 1: a pitch of 1280 bytes is less than a line of 640 pixels at 32 bits"},
    // Numbers of the calls.
    {"offscreen_init_beyond_16_bits", "setup\noffscreen-init 66536\n", "line 2: lines: 66536 is out of range (0 to 65535)"},
    {"fill_offset_beyond_16_bits", "memory-bitmap m 8 8\nbitmap-fill m 1 x=0x7FFFFFFF\n",
     "line 2: x: 0x7FFFFFFF is out of range (-32768 to 32767)"},
    {"device_pitch_int32_min", "device-bitmap a 1 1 pitch=-2147483648\n", "line 1: pitch: -2147483648 is out of range"},
    {"device_pitch_below_a_line", "device-bitmap a 20 1 pitch=10\n", "line 1: pitch: 10 bytes hold less than a line"},
    {"memory_height_negative", "memory-bitmap m 7 -1\n", "line 1: height: -1 is out of range (1 to 32767)"},
    {"memory_line_beyond_16_bits", "memory-bitmap m 20000 4 bpp=32\n", "does not fit the header's 16-bit width"},
    {"memory_beyond_host_memory", "memory-bitmap m 8000 4000 bpp=32\nmemory-bitmap n 8000 4000 bpp=32\n",
     "line 2: the bitmaps so far need"},
    {"memory_depth", "memory-bitmap m 7 7 bpp=7\n", "line 1: bpp: '7' is not bits per pixel"},
    {"memory_layout", "memory-bitmap m 7 7 layout=planar\n", "line 1: layout: 'planar' is not a memory bitmap's layout"},
    {"segment_of_a_dib", "memory-bitmap m 7 7 layout=dib segment=2\n", "line 1: segment: only a BITMAP"},
    {"blit_coordinate_beyond_16_bits", "bitblt screen 40000 0 4 4 DSTINVERT\n", "line 1: x: 40000 is out of range"},
    {"pixel_beyond_the_depth", "memory-bitmap m 8 8\nbitmap-fill m 0x10000\n",
     "line 2: value: 65536 is not a pixel of 16 bits (0 to 65535)"},
    {"colour_beyond_the_depth", "core gen1/kz8\nbrush b BS_SOLID colour=0x100\n", "is not a pixel of 8 bits"},
    {"rgb_component_beyond_255", "brush b BS_SOLID colour=rgb(256,0,0)\n", "line 1: colour: 'rgb(256,0,0)' is not a colour"},
    {"rows_short", "brush b BS_HATCHED rows=FF\n", "line 1: rows: 'FF' is not eight monochrome rows"},
    // Names and order.
    {"unknown_core", "core gen3/kz16\n", "line 1: name: 'gen3/kz16' is not a core"},
    {"core_after_the_core_loads", "export 0\ncore gen1/kz8\n", "line 2: the core is loaded already; 'core' comes"},
    {"unknown_destination", "bitblt nowhere 0 0 4 4 SRCCOPY\n", "line 1: dest: no bitmap 'nowhere' is made before this line"},
    {"unknown_brush", "bitblt screen 0 0 4 4 PATCOPY brush=none\n", "line 1: brush: no brush 'none'"},
    {"bitmap_used_before_made", "offscreen-place b\ndevice-bitmap b 20 20\n", "line 1: name: no device bitmap 'b'"},
    {"memory_bitmap_where_a_device_bitmap_goes", "memory-bitmap m 20 20\noffscreen-place m\n",
     "line 2: name: 'm' is not a device bitmap"},
    {"bitmap_made_twice", "device-bitmap a 20 20\nmemory-bitmap a 20 20\n", "line 2: bitmap 'a' exists already"},
    {"brush_made_twice", "brush b 0\nbrush b 1\n", "line 2: brush 'b' exists already"},
    {"bitmap_named_screen", "memory-bitmap screen 4 4\n", "'screen' names the screen"},
    {"expect_before_any_call", "memory-bitmap m 4 4\nexpect 1\nexport 0\n",
     "line 2: 'expect' checks the result of a call, and no call comes before it"},
    {"slot_of_a_shared_stub", "slot StubDecline\n",
     "line 1: slot: StubDecline is the routine of several slots (41, 43"},
    {"file_in_a_missing_folder", "png /nonexistent-folder/screen.png\n", "line 1: file: the folder of"},
    {"unknown_call", "blt screen\n", "line 1: unknown call 'blt'"},
    {"polyline_of_one_point", "polyline screen 1,2\n", "line 1: polyline needs at least two points"},
    {"point_without_y", "polyline screen 1,2 3\n", "line 1: '3' is not a point"},
    {"point_beyond_16_bits", "polyline screen 1,2 3,40000\n", "line 1: '3,40000' is not a point"},
    {"scanlines_without_spans", "scanlines screen 4\n", "line 1: scanlines needs at least one span"},
    {"span_record_without_its_line", "scan-records screen 1,2\n", "is not a line of spans"},
    {"span_record_of_an_odd_count", "scan-records screen 4:1,2,3\n", "is not a line of spans"},
    {"clip_of_three_values", "rectangle screen 0 0 4 4 clip=1,2,3\n", "line 1: clip: '1,2,3' is not a rectangle"},
    {"unknown_pen", "polyline screen 0,0 5,5 pen=nowhere\n", "line 1: pen: no pen 'nowhere'"},
    {"pen_made_twice", "pen p PS_DOT\npen p 0\n", "line 2: pen 'p' exists already"},
    {"unknown_pen_style", "pen p PS_WIDE\n", "line 1: style: 'PS_WIDE' is not a pen style"},
    {"polygon_of_one_point", "polygon screen 1,2\n", "line 1: polygon needs at least two points"},
    {"unknown_fill_rule", "polygon screen 1,2 3,4 5,1 rule=evenodd\n", "line 1: rule: 'evenodd' is not a polygon's fill rule"},
    {"arc_end_without_y", "pie screen 0 0 9 9 9,0 0\n", "line 1: end: '0' is not a point"},
    // Text.
    {"font_file_missing", "font f no-such-font.fnt\n", "line 1: file: no font file"},
    {"font_file_not_a_font", "font f README.md\n", "line 1: file: 'README.md': it is not a raster font of version 3.00"},
    {"font_made_twice", "font f misc-fixed-9x15.fnt\nfont f misc-fixed-9x15.fnt\n", "line 2: font 'f' exists already"},
    {"text_in_an_unknown_font", "text screen 0 0 hi font=none\n", "line 1: font: no font 'none'"},
    {"text_without_characters", "font f misc-fixed-9x15.fnt\ntext screen 0 0 font=f\n",
     "line 2: give the string or indices=, one of the two"},
    {"text_with_both_string_and_indices", "font f misc-fixed-9x15.fnt\ntext screen 0 0 ab font=f indices=1\n",
     "line 2: give the string or indices="},
    {"text_beyond_latin1", "font f misc-fixed-9x15.fnt\ntext screen 0 0 \"\xE2\x82\xAC\" font=f\n",
     "line 2: string: only characters of ISO 8859-1"},
    {"text_widths_not_one_a_character", "font f misc-fixed-9x15.fnt\ntext screen 0 0 abc font=f widths=9,9\n",
     "line 2: widths: 2 advances for 3 characters"},
    {"text_indices_beyond_16_bits", "font f misc-fixed-9x15.fnt\ntext screen 0 0 font=f indices=1,70000\n",
     "line 2: indices: '1,70000' is not a list"},
    {"text_clip_of_three_values", "font f misc-fixed-9x15.fnt\ntext screen 0 0 a font=f clip=1,2,3\n",
     "line 2: clip: '1,2,3' is not a rectangle"},
    {"glyph_set_of_a_glyph_set", "font f misc-fixed-9x15.fnt\nglyph-set g f\nglyph-set h g\n",
     "line 3: font: 'g' is a glyph set, not a font"},
    {"glyph_cache_of_a_font", "font f misc-fixed-9x15.fnt\nglyph-cache f\n", "line 2: set: 'f' is a font, not a glyph set"},
    // Device-independent bitmaps.
    {"dib_not_a_bmp", "dib d " KZ_SOURCE_DIR "/README.md\n", "is not a BMP file"},
    {"dib_missing_file", "dib d /nonexistent.bmp\n", "line 1: file: no file '/nonexistent.bmp' to read"},
    {"dib_never_loaded", "set-dibits screen d\n", "line 1: dib: no DIB 'd' is loaded before this line"},
    {"set_dibits_clip", "dib d " KZ_BMPSUITE_DIR "/g/pal8.bmp\nset-dibits screen d clip=1,2,3\n",
     "line 2: clip: '1,2,3' is not a rectangle"},
    {"set_dibits_memory_destination", "dib d " KZ_BMPSUITE_DIR "/g/pal8.bmp\nmemory-bitmap m 8 8\nset-dibits m d\n",
     "line 3: dest: 'm' is a memory bitmap"},
    {"pixel_colour_beyond_the_depth", "core gen1/kz8\npixel screen 1 1 colour=0x100\n", "is not a pixel of 8 bits"},
    {"scan_style_beyond_16_bits", "scan-lr screen 0 0 0 style=0x10000\n", "line 1: style: 0x10000 is out of range"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScript. Without it a failing case would show its parameter as raw bytes.
void PrintTo(const BadScript& b, std::ostream* os) { *os << b.name; }

// Holds no state of its own: the base class supplies GetParam, and each row gets a fresh instance.
class BadScripts : public ::testing::TestWithParam<BadScript> {};

// Hands one row's script to run_script in this process and judges what comes back: the return
// code, the report and the normal output. The checks are EXPECTs, so one run shows all that
// differs for a row.
TEST_P(BadScripts, AreReportedBeforeAnythingRuns) {
  if (std::strstr(GetParam().script, KZ_BMPSUITE_DIR) && !std::filesystem::is_directory(KZ_BMPSUITE_DIR "/g"))
    GTEST_SKIP() << "the BMP suite is not at " KZ_BMPSUITE_DIR;
  // Apart from the delivery folder the options keep their defaults, so the script's own lines
  // decide the core and the screen.
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  // The streams are kept apart because loading a core prints a "loaded" line to the normal output,
  // while errors go to the other; an empty out therefore shows that the run never got that far.
  std::ostringstream out, err;
  // 2 means the checks rejected the script; a call that fails during a run gives 1 instead, so
  // this also tells the two stages apart.
  EXPECT_EQ(run_script(GetParam().script, o, out, err), 2);
  // The report may hold more than the expected words, so it is searched rather than compared, and
  // printed in full when the words are not there.
  EXPECT_NE(err.str().find(GetParam().error), std::string::npos) << err.str();
  // Asked for separately, so that a row can't pass on a matching message alone.
  EXPECT_NE(err.str().find("nothing was run"), std::string::npos);
  EXPECT_EQ(out.str(), "");  // no core was loaded
}

// The lambda turns a row into a readable test name, as in
// Cases/BadScripts.AreReportedBeforeAnythingRuns/rows_short, which a filter can select; by default
// the rows would be known by their index.
INSTANTIATE_TEST_SUITE_P(Cases, BadScripts, ::testing::ValuesIn(kBadScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// Walks the registry itself instead of a list kept here, so a newly registered command is covered
// without a change to this test. No script is run.
TEST(Checks, EveryNumberDeclaresItsRange) {
  // A "number" parameter without a range would take any 32-bit value and truncate it in the call.
  const Registry reg;
  // Comparing through std::string looks at the characters of the kind, which a comparison of two
  // character pointers would not do.
  for (const auto& c : reg.commands())
    for (const auto& p : c.params)
      if (std::string(p.kind) == "number") {
        // The loop goes on after a failure, so the message names the command and the parameter to
        // tell several failures apart.
        EXPECT_FALSE(p.range.empty()) << c.name << " " << p.name;
      }
}

// Kinds are referred to by their text, so the compiler can't catch a misspelt one; looking each up
// in the registry does.
TEST(Checks, EveryKindAParameterNamesExists) {
  const Registry reg;
  for (const auto& c : reg.commands()) {
    for (const auto& p : c.params) EXPECT_TRUE(reg.kind(p.kind)) << c.name << " " << p.name << ": " << p.kind;
    // A null rest_kind means there is no such kind to look up, so it is tested before the lookup
    // and is not a failure.
    if (c.rest_kind) {
      EXPECT_TRUE(reg.kind(c.rest_kind)) << c.name;
    }
  }
}

}  // namespace
