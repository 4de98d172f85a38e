// The runner on the second-generation cores: every call it knows runs, what a slot of the second
// generation does not serve is left to the host and says so, and the ring's command log reads as
// the FIFO's does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/runner/command.h"
#include "sim/runner/runner.h"

using namespace kz::runner;

namespace {

struct Outcome {
  int rc;
  std::string out, err;
};

Outcome run(const std::string& script) {
  RunOptions o;
  o.session.deliver_dir = KZ_DELIVERY_DIR;
  std::ostringstream out, err;
  const int rc = run_script(script, o, out, err);
  return {rc, out.str(), err.str()};
}

// A file of the running test's own: ctest runs the tests of this file at once, each in a process
// of its own, so two tests must not share a name.
std::string temp_path(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string owner = test ? std::string(test->name()) + "_" : std::string();
  return (std::filesystem::temp_directory_path() / ("kzrun_gen2_" + owner + name)).string();
}

// A 4 x 2 BMP of 8 bits per pixel, bottom-up, with a colour table of two entries.
std::string write_small_bmp() {
  std::vector<uint8_t> f(14 + 40 + 8 + 8, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, 14 + 40 + 8);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  f[26] = 1, f[28] = 8;
  put32(46, 2);
  put32(54, 0x00FF0000), put32(58, 0x000000FF);
  for (int i = 0; i < 8; ++i) f[62 + size_t(i)] = uint8_t(i & 1);
  const std::string path = temp_path("small.bmp");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  return path;
}

// One line of every call, in an order that makes what later lines need.
std::string every_call_script(const std::string& core) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  return "core " + core + "\n"                                                    // 1
         "screen width=320 height=240\n"                                          // 2
         "export 0\n"                                                             // 3
         "slot 41 w:1 d:2\n"                                                      // 4
         "fifo random seed=3 drawing=random\n"                                    // 5
         "setup\n"                                                                // 6
         "clear-log\n"                                                            // 7
         "device-bitmap dev 40 20\n"                                              // 8
         "offscreen-init 1000\n"                                                  // 9
         "offscreen-place dev\n"                                                  // 10
         "offscreen-raw 100\n"                                                    // 11
         "memory-bitmap mono 64 32 bpp=1\n"                                       // 12
         "memory-bitmap mem 64 32\n"                                              // 13
         "bitmap-fill mem 1\n"                                                    // 14
         "brush red BS_SOLID flags=1 colour=rgb(255,0,0)\n"                       // 15
         "clear-screen\n"                                                         // 16
         "bitblt screen 0 0 32 32 PATCOPY brush=red\n"                            // 17
         "bitblt mono 0 0 64 32 SRCCOPY src=screen bk=0 slot=8\n"                 // 18
         "bitblt mem 0 0 16 16 SRCCOPY src=screen\n"                              // 19
         "pen dash PS_DASH colour=rgb(255,255,255)\n"                             // 20
         "polyline screen 10,10 200,10 200,120 10,10 pen=dash\n"                  // 21
         "rectangle screen 20 20 120 80 pen=dash brush=red\n"                     // 22
         "scanlines screen 90 10,40 50,60 brush=red\n"                            // 23
         "scan-records screen 91:10,40 92:10,40 brush=red\n"                      // 24
         "polygon screen 200,20 260,120 140,60 brush=red\n"                       // 25
         "ellipse screen 10 10 50 40 brush=red\n"                                 // 26
         "arc screen 10 10 50 40 50,10 10,40 pen=dash\n"                          // 27
         "pie screen 10 10 50 40 50,10 10,40 brush=red\n"                         // 28
         "chord screen 10 10 50 40 50,10 10,40 brush=red\n"                       // 29
         "round-rect screen 10 10 50 40 8 8 brush=red\n"                          // 30
         "begin-scan screen brush=red\n"                                          // 31
         "scanlines screen 95 10,40 brush=red\n"                                  // 32
         "end-scan screen brush=red\n"                                            // 33
         "font fixed misc-fixed-9x15.fnt\n"                                       // 34
         "glyph-set gs fixed\n"                                                   // 35
         "glyph-cache gs\n"                                                       // 36
         "text screen 10 100 Hello font=fixed colour=rgb(255,255,0)\n"            // 37
         "palette 0 2 rgb(0,0,0) rgb(255,255,255)\n"                              // 38
         "update-colors 0 0 16 16 1:2\n"                                          // 39
         "gamma-set\n"                                                            // 40
         "gamma-read\n"                                                           // 41
         "save-screen 0,0,40,40\n"                                                // 42
         "restore-screen 0,0,40,40\n"                                             // 43
         "discard-screen\n"                                                       // 44
         "dib d " + write_small_bmp() + "\n"                                      // 45
         "set-dibits screen d\n"                                                  // 46
         "pixel screen 3 3\n"                                                     // 47
         "pixel screen 3 3 colour=1\n"                                            // 48
         "scan-lr screen 0 3 1\n"                                                 // 49
         "stretch-blt screen 0 0 64 64 mem 0 0 32 32\n"                           // 50
         "stretch-dibits screen 0 0 8 4 d 0 0 4 2\n"                              // 51
         "offscreen-raw-free 0x280000\n"                                          // 52
         "offscreen-heap\n"                                                       // 53
         "offscreen-free dev\n"                                                   // 54
         "offscreen-evict-all\n"                                                  // 55
         "offscreen-notify 3\n"                                                   // 56
         "bitmap-png mono " + dir + "/kzrun_gen2_mono.png\n"                      // 57
         "png " + dir + "/kzrun_gen2_screen.png\n"                                // 58
         "log " + dir + "/kzrun_gen2_commands.log\n"                              // 59
         "expect 0x3\n"                                                           // 60
         "reset\n";                                                               // 61
}

std::string unserved(int line, const std::string& what, int slot) {
  return "line " + std::to_string(line) + ": " + what +
         " -> 0xFFFFFFFF left to the host: the second generation does not serve slot " + std::to_string(slot) + "\n";
}

TEST(SecondGenerationRunner, EveryCallRunsOnEachCore) {
  const std::string script = every_call_script("gen2/kz16");
  // The script holds a line of every call the runner knows.
  const Registry reg;
  for (const auto& c : reg.commands())
    EXPECT_TRUE(script.starts_with(std::string(c.name) + " ") || script.find("\n" + std::string(c.name) + " ") != std::string::npos ||
                script.find("\n" + std::string(c.name) + "\n") != std::string::npos)
        << c.name;

  for (const char* core : {"gen2/kz16", "gen2/kz32", "gen2/kz8"}) {
    SCOPED_TRACE(core);
    const Outcome r = run(every_call_script(core));
    ASSERT_EQ(r.rc, 0) << r.err << r.out;
    const std::vector<std::string> want = {
        "line 3: export 0 -> 0x0000030A served: the interface version\n",
        unserved(4, "slot 41", 41),
        "line 6: setup -> 0x00000001 served\n",
        "line 9: offscreen-init -> 0xFFFFFFFF served: the offscreen heap is built",
        "line 10: offscreen-place dev -> 0x00000001 served\n",
        "line 11: offscreen-raw 100 -> 0x000",  // an offset below the 1 MiB of video memory the screen leaves
        " served: offset 0x000",
        unserved(16, "clear-screen", 47),
        unserved(17, "bitblt slot 6", 6),
        "line 18: bitblt slot 8 -> 0x00000001 served\n",
        unserved(19, "bitblt slot 9", 9),
        unserved(36, "glyph-cache", 13),
        unserved(37, "text slot 14", 14),
        "line 38: palette -> 0x00000001 served\n",
        "line 39: update-colors -> 0x00000001 served\n",
        "line 40: gamma-set -> 0x00000001 served\n",
        "line 41: gamma-read -> 0x00000001 served\n",
        "line 46: set-dibits -> 0x00000002 served: 2 lines\n",
        unserved(42, "save-screen 0,0,40,40", 39),
        unserved(43, "restore-screen 0,0,40,40", 39),
        unserved(44, "discard-screen", 39),
        unserved(47, "pixel slot 37", 37),
        unserved(48, "pixel slot 37", 37),
        // Not read as a ScanLR answer ("no pixel before the edge"): the slot is not served.
        unserved(49, "scan-lr slot 34", 34),
        "line 52: offscreen-raw-free 0x280000 -> 0x00000000 refused: no raw block starts at that offset\n",
        "  allocated offset 0x000",
        " size 128 (raw block)\n",
        "line 54: offscreen-free dev -> 0x00000001 served\n",
        "line 55: offscreen-evict-all -> 0x00000001 served",
        "line 56: offscreen-notify 3 -> 0x00000003 served",
        "line 61: reset -> 0x00000001 served\n",
    };
    for (const std::string& w : want) EXPECT_NE(r.out.find(w), std::string::npos) << w << "\n" << r.out;
    // Output on the screen, every shape.
    const std::pair<int, const char*> output[] = {
        {21, "polyline"}, {22, "rectangle"}, {23, "scanlines"}, {24, "scan-records"}, {25, "polygon"},
        {26, "ellipse"},  {27, "arc"},       {28, "pie"},       {29, "chord"},        {30, "round-rect"},
        {31, "begin-scan"}, {32, "scanlines"}, {33, "end-scan"}};
    for (const auto& [line, what] : output) {
      const std::string w = "line " + std::to_string(line) + ": " + what + " -> 0x00000001 served\n";
      EXPECT_NE(r.out.find(w), std::string::npos) << w << r.out;
    }
    EXPECT_NE(r.out.find("line 50: stretch-blt -> 0x00000001 served\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("line 51: stretch-dibits -> 0x00000001 served\n"), std::string::npos) << r.out;
  }
}

TEST(SecondGenerationRunner, RawBlocksAreTheSecondGenerationsOnly) {
  const Outcome one = run("core gen1/kz32\nscreen width=64 height=48\nsetup\noffscreen-init 200\n"
                          "offscreen-raw 64\noffscreen-raw-free 0x4000\n");
  ASSERT_EQ(one.rc, 0) << one.err;
  EXPECT_NE(one.out.find(
                "line 5: offscreen-raw 64 -> 0xFFFFFFFF left to the host: the first generation does not serve slot 22\n"
                "line 6: offscreen-raw-free 0x4000 -> 0xFFFFFFFF left to the host: the first generation does not "
                "serve slot 23\n"),
            std::string::npos)
      << one.out;
  // The heap starts at the first 32-byte line boundary below the 48 visible lines of 256 bytes.
  const Outcome two = run("core gen2/kz32\nscreen width=64 height=48\nsetup\noffscreen-init 200\n"
                          "offscreen-raw 1\noffscreen-raw-free 0x3000\noffscreen-raw-free 0x3000\n");
  ASSERT_EQ(two.rc, 0) << two.err;
  EXPECT_NE(two.out.find("line 5: offscreen-raw 1 -> 0x00003000 served: offset 0x00003000 in video memory\n"
                         "line 6: offscreen-raw-free 0x3000 -> 0x00000001 served\n"
                         "line 7: offscreen-raw-free 0x3000 -> 0x00000000 refused: no raw block starts at that offset\n"),
            std::string::npos)
      << two.out;
}

TEST(SecondGenerationRunner, TheRingsCommandLogReadsLikeTheFifos) {
  // After set-up (464 dwords at 16 bits: the put offset stands at 0x740), a palette upload, a
  // gamma ramp and a BitBlt of two lines onto a 1-bit bitmap, as their streams are laid down:
  // the bind of subchannel 7 and its put; the notification request and the upload in one put;
  // the wait for the chip (a request on a no-operation) before the table is rewritten; one
  // memory-to-memory copy a line into alternate staging halves, each waited for by record 1.
  const Outcome r = run(
      "core gen2/kz16\nscreen width=64 height=48\nsetup\nclear-log\n"
      "palette 0 2 rgb(255,0,0) rgb(0,0,255)\ngamma-set\n"
      "memory-bitmap mono 16 2 bpp=1\nbitblt mono 0 0 16 2 SRCCOPY src=screen bk=0 slot=8\n"
      "clear-screen\nlog -\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string want =
      "# line 5: palette 0 2 rgb(255,0,0) rgb(0,0,255)\n"
      "7 <- 0x1F10  # bind colour table\n"
      "put 0x000748\n"
      "7: 0x104 = 0x0  # colour table: request notification\n"
      "7: 0x310 = 0x0  # colour table: upload offset\n"
      "7: 0x314 = 0x8  # colour table: upload length (uploads)\n"
      "put 0x00075C\n"
      "notified\n"
      "# line 6: gamma-set\n"
      "0: 0x104 = 0x0  # clip: request notification\n"
      "0: 0x100 = 0x0  # clip: no operation\n"
      "put 0x00076C\n"
      "notified\n"
      "7: 0x310 = 0x0  # colour table: upload offset\n"
      "7: 0x314 = 0x400  # colour table: upload length (uploads)\n"
      "put 0x000778\n"
      "# line 8: bitblt mono 0 0 16 2 SRCCOPY src=screen bk=0 slot=8\n"
      "7 <- 0x1020  # bind memory copy\n"
      "put 0x000780\n"
      "7: 0x30C = 0x0  # memory copy: source offset\n"
      "7: 0x310 = 0x0  # memory copy: destination offset\n"
      "7: 0x314 = 0x80  # memory copy: source pitch\n"
      "7: 0x318 = 0x20  # memory copy: destination pitch\n"
      "7: 0x31C = 0x20  # memory copy: bytes per line\n"
      "7: 0x320 = 0x1  # memory copy: line count\n"
      "7: 0x324 = 0x101  # memory copy: format\n"
      "7: 0x328 = 0x0  # memory copy: start (notifies)\n"
      "put 0x0007A4\n"
      "notified 1\n"
      "7: 0x30C = 0x80  # memory copy: source offset\n"
      "7: 0x310 = 0x7E00  # memory copy: destination offset\n"
      "7: 0x314 = 0x80  # memory copy: source pitch\n"
      "7: 0x318 = 0x20  # memory copy: destination pitch\n"
      "7: 0x31C = 0x20  # memory copy: bytes per line\n"
      "7: 0x320 = 0x1  # memory copy: line count\n"
      "7: 0x324 = 0x101  # memory copy: format\n"
      "7: 0x328 = 0x0  # memory copy: start (notifies)\n"
      "put 0x0007C8\n"
      "notified 1\n"
      // The slot left to the host writes nothing: no heading of its own.
      "summary: ";
  const size_t at = r.out.find("# line 5:");
  ASSERT_NE(at, std::string::npos) << r.out;
  const size_t end = r.out.find("summary: ", at);
  EXPECT_EQ(r.out.substr(at, end + 9 - at), want);
}

TEST(SecondGenerationRunner, TheRingsLogOfAnIndexedDibTransfer) {
  // Two lines of 4 index bytes at (2, 3) on the 16-bit core: the raster operation; the wait for
  // the chip before the colour table in host memory is rewritten; the indexed image bound, its
  // five values (8-bit indices, the table at 0x800, the point, the size drawn and sent); the
  // indices four to a word, one command each; the image from the processor bound back.
  const Outcome r = run("core gen2/kz16\nscreen width=64 height=48\nsetup\nclear-log\ndib d " + write_small_bmp() +
                        "\nset-dibits screen d x=2 y=3\nlog -\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("line 6: set-dibits -> 0x00000002 served: 2 lines\n"
                       "# line 6: set-dibits screen d x=2 y=3\n"
                       "1: 0x300 = 0xCC  # raster operation: ROP3 code\n"
                       "put 0x000748\n"
                       "0: 0x104 = 0x0  # clip: request notification\n"
                       "0: 0x100 = 0x0  # clip: no operation\n"
                       "put 0x000758\n"
                       "notified\n"
                       "4 <- 0x1E00  # bind indexed image\n"
                       "put 0x000760\n"
                       "4: 0x3EC = 0x0  # indexed image: index format\n"
                       "4: 0x3F0 = 0x800  # indexed image: offset of the colour table\n"
                       "4: 0x3F4 = 0x30002  # indexed image: top-left\n"
                       "4: 0x3F8 = 0x20004  # indexed image: size drawn\n"
                       "4: 0x3FC = 0x20004  # indexed image: size sent (begins)\n"
                       "put 0x000778\n"
                       "4: 0x400 = 0x1000100  # indexed image: index data\n"
                       "put 0x000780\n"
                       "4: 0x400 = 0x1000100  # indexed image: index data\n"
                       "put 0x000788\n"
                       "4 <- 0x1300  # bind image\n"
                       "put 0x000790\n"
                       "summary: "),
            std::string::npos)
      << r.out;
}

TEST(SecondGenerationRunner, TheRingsLogOfOutput) {
  // On the 32-bit core after set-up (the put offset at 0x740), two Output calls as their streams
  // are laid down.
  // A batch of 10 one-span lines with a solid brush: the brush set-up (R2_COPYPEN's 0xCC, the list
  // clip, the 64 x 48 screen the runner passes as the clip, and the colour), then the spans of the
  // run four to a burst, 4, 4 and 2, each burst published by its own put.
  std::string spans;
  for (int y = 10; y < 20; ++y) spans += "scanlines screen " + std::to_string(y) + " 3,9 brush=red\n";
  const Outcome batch = run("core gen2/kz32\nscreen width=64 height=48\nsetup\n"
                            "brush red BS_SOLID flags=1 colour=rgb(255,0,0)\nclear-log\nbegin-scan screen brush=red\n" +
                            spans + "end-scan screen brush=red\nlog -\n");
  ASSERT_EQ(batch.rc, 0) << batch.err;
  std::string want =
      "# line 17: end-scan screen brush=red\n"
      "1: 0x300 = 0xCC  # raster operation: ROP3 code\n"
      "3: 0x5F4 = 0x0  # rectangle: list clip top-left\n"
      "3: 0x5F8 = 0x300040  # rectangle: list clip bottom-right\n"
      "3: 0x5FC = 0xFF0000  # rectangle: list colour\n"
      "put 0x000758\n";
  for (int burst = 0, y = 10; burst < 3; ++burst) {
    for (int k = 0; k < (burst < 2 ? 4 : 2); ++k, ++y) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "3: 0x%03X = 0x%X  # rectangle: list rectangle top-left\n"
                    "3: 0x%03X = 0x%X  # rectangle: list rectangle bottom-right (draws)\n",
                    0x600 + 8 * k, 3 | y << 16, 0x604 + 8 * k, 9 | (y + 1) << 16);
      want += line;
    }
    want += burst == 0 ? "put 0x00077C\n" : burst == 1 ? "put 0x0007A0\n" : "put 0x0007B4\n";
  }
  EXPECT_NE(batch.out.find(want + "summary: "), std::string::npos) << want << "\n" << batch.out;

  // A solid polyline of 25 points: the clip (the screen's size, which the runner passes) loaded
  // and the line object bound on subchannel 2 in one put; the raster operation, the colour,
  // points 0 and 1; 16 continuation points and 7 in one put; afterwards the surfaces object bound
  // back and the default clip, 2048 by the 48 lines of video memory.
  std::string points, list;
  for (int i = 0; i < 25; ++i) points += " " + std::to_string(i * 2) + "," + std::to_string(i % 2 ? 20 : 5);
  const Outcome line = run("core gen2/kz32\nscreen width=64 height=48\nsetup\npen p PS_SOLID colour=rgb(0,0,255)\n"
                           "clear-log\npolyline screen" + points + " pen=p\nlog -\n");
  ASSERT_EQ(line.rc, 0) << line.err;
  auto point = [](int i) { return uint32_t(i * 2) | uint32_t(i % 2 ? 20 : 5) << 16; };
  char head[512];
  std::snprintf(head, sizeof head,
                "0: 0x300 = 0x0  # clip: origin\n0: 0x304 = 0x300040  # clip: size\n"
                "2 <- 0x1100  # bind line\nput 0x000754\n"
                "1: 0x300 = 0xCC  # raster operation: ROP3 code\n"
                "2: 0x304 = 0xFF  # line: colour\n"
                "2: 0x400 = 0x%X  # line: first point\n"
                "2: 0x404 = 0x%X  # line: next point (draws)\n"
                "put 0x000770\n",
                point(0), point(1));
  want = head;
  for (int i = 2; i < 25; ++i) {
    char c[96];
    std::snprintf(c, sizeof c, "2: 0x%03X = 0x%X  # line: line on to (draws)\n", 0x500 + 4 * ((i - 2) % 16), point(i));
    want += c;
  }
  want += "put 0x0007D4\n2 <- 0x1F00  # bind surfaces\n0: 0x300 = 0x0  # clip: origin\n"
          "0: 0x304 = 0x300800  # clip: size\nput 0x0007E8\nsummary: ";
  EXPECT_NE(line.out.find(want), std::string::npos) << want << "\n" << line.out;
}

TEST(SecondGenerationRunner, SetUpNamesTheObjectsAndContextsOfTheStream) {
  const Outcome r = run("core gen2/kz32\nscreen width=64 height=48\nsetup log=-\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* w : {
           "# line 3: setup log=-\nget? 0x000000\n0 <- 0x19  # bind class 0x19\n"
           "0: 0x300 = 0x1060  # class 0x19: create 0x1060 (clip)\n0 <- 0x1060  # bind clip\nput 0x000018\n"
           "0: 0x180 = 0x1007  # clip: context: the notifier records\nput 0x000020\n",
           "2: 0x184 = 0x1015  # colour table: memory context of the image: the staging buffer (colour-table image)\n",
           "0: 0x300 = 0x6  # surfaces: pixel format\n",
           "0: 0x104 = 0x0  # clip: request notification\n0: 0x100 = 0x0  # clip: no operation\n",
       })
    EXPECT_NE(r.out.find(w), std::string::npos) << w << "\n" << r.out;
}

std::string file_bytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The same calls on the first and the second generation's 32-bit cores (whose pixels are the same
// 0x00RRGGBB) draw the same screen and device bitmap; every call of the second is its own (none
// left to the host).
void ExpectTheSamePictures(const std::string& name, const std::string& calls, bool same = true) {
  SCOPED_TRACE(name);
  std::string pictures[2][2];
  for (int generation : {1, 2}) {
    const std::string screen = temp_path(name + std::to_string(generation) + ".png"),
                      dev = temp_path(name + std::to_string(generation) + "dev.png");
    const Outcome r = run("core gen" + std::to_string(generation) + "/kz32\nscreen width=256 height=192\nsetup\n"
                          "offscreen-init 600\ndevice-bitmap dev 96 64\noffscreen-place dev\n" + calls +
                          "png " + screen + "\nbitmap-png dev " + dev + "\n");
    ASSERT_EQ(r.rc, 0) << r.err << r.out;
    if (generation == 2) {
      EXPECT_EQ(r.out.find("0xFFFFFFFF left to the host"), std::string::npos) << r.out;
    }
    pictures[generation - 1][0] = file_bytes(screen);
    pictures[generation - 1][1] = file_bytes(dev);
  }
  if (!same) return;
  EXPECT_TRUE(pictures[0][0] == pictures[1][0]) << "the screens differ";
  EXPECT_TRUE(pictures[0][1] == pictures[1][1]) << "the device bitmaps differ";
}

TEST(SecondGenerationRunner, OutputDrawsTheFirstGenerationsPictures) {
  std::string calls =
      "brush red BS_SOLID flags=1 colour=rgb(255,0,0)\n"
      "brush hatch BS_HATCHED fg=rgb(0,255,0) bg=rgb(0,0,255) rows=8142241818244281\n"
      "pen dash PS_DASH colour=rgb(255,255,255)\npen solid PS_SOLID colour=rgb(255,255,0)\n";
  for (const std::string dest : {"screen", "dev"})
    calls += "polyline " + dest + " 10,10 200,10 90,60 10,10 pen=solid\n"
             "polyline " + dest + " 5,50 80,5 pen=dash bkmode=TRANSPARENT\n"
             "rectangle " + dest + " 20 20 120 80 pen=dash brush=red rop2=R2_XORPEN clip=0,0,70,50\n"
             "scanlines " + dest + " 40 10,40 50,60 brush=hatch\n"
             "polygon " + dest + " 30,5 60,60 5,30 60,30 5,60 rule=winding brush=hatch pen=solid\n"
             "polygon " + dest + " 50,10 90,40 75,90 25,90 10,40 brush=red\n"
             "ellipse " + dest + " 10 10 50 40 brush=red pen=solid\n"
             "pie " + dest + " 40 10 90 60 90,10 40,35 brush=hatch pen=dash\n"
             "round-rect " + dest + " 5 35 60 60 12 8 brush=red pen=solid rop2=R2_NOTXORPEN\n"
             "begin-scan " + dest + " brush=red\nscanlines " + dest + " 50 10,40 brush=red\nscanlines " + dest +
             " 51 12,42 brush=red\nend-scan " + dest + " brush=red\n";
  ExpectTheSamePictures("output", calls);
}

TEST(SecondGenerationRunner, SetDIBitsToDeviceDrawsTheFirstGenerationsPictures) {
  if (!std::filesystem::is_directory(KZ_BMPSUITE_DIR "/g")) GTEST_SKIP() << "the BMP suite is not at " KZ_BMPSUITE_DIR;
  // Where the generations' colour rules differ, the second generation still draws every call:
  // at 32 bits the first generation truncates a 4-bit DIB's colours to 5-5-5 for its image
  // object, the second sends them unchanged to the indexed image; 16-bit DIBs go to the second
  // generation's 5-6-5 and 5-5-5 image objects, which the chip widens by its own rule.
  const std::pair<const char*, bool> files[] = {
      {"pal1", true},  {"pal4", false},  {"pal4rle", true}, {"pal8", true},      {"pal8rle", true},
      {"pal8topdown", true}, {"rgb16", false}, {"rgb16-565", false}, {"rgb24", true}, {"rgb32", true}};
  for (const auto& [file, same] : files) {
    const std::string load = std::string("dib d " KZ_BMPSUITE_DIR "/g/") + file + ".bmp\n";
    ExpectTheSamePictures(std::string("dib_") + file,
                          load + "set-dibits screen d x=5 y=3\nset-dibits screen d x=150 y=100 start=10 lines=40 "
                                 "clip=160,100,250,180\nset-dibits dev d x=-20 y=-8\n",
                          same);
  }
}

// A stretched source on the screen or in video memory is the host's in the second generation
// (-1), so the sources here are memory bitmaps and DIBs; the extents are ones whose sampled rows
// and columns the two generations' ratio rules (12.20 in the second) agree on.
TEST(SecondGenerationRunner, StretchingDrawsTheFirstGenerationsPictures) {
  if (!std::filesystem::is_directory(KZ_BMPSUITE_DIR "/g")) GTEST_SKIP() << "the BMP suite is not at " KZ_BMPSUITE_DIR;
  ExpectTheSamePictures(
      "stretch",
      "memory-bitmap mem 32 24\nbitmap-fill mem 0xFF8040 width=16\nbitmap-fill mem 0x0080FF x=16 height=12\n"
      "bitmap-fill mem 0x40C020 x=20 y=16 width=4 height=4\n"
      "stretch-blt screen 0 0 64 48 mem 0 0 32 24\n"
      "stretch-blt dev 10 5 50 30 mem 4 2 20 16 clip=12,6,50,30\n"
      "stretch-blt screen 150 60 13 70 mem 3 1 27 20 mode=3\n"
      "dib d " KZ_BMPSUITE_DIR "/g/pal8.bmp\n"
      "stretch-dibits screen 120 0 60 32 d 0 0 120 64\n"
      "stretch-dibits dev 0 0 96 64 d 10 5 60 40 mode=3\n"
      "dib e " KZ_BMPSUITE_DIR "/g/rgb24.bmp\n"
      "stretch-dibits screen 10 100 60 32 e 0 0 120 64\n");
}

TEST(SecondGenerationRunner, AScanBatchKeepsTheDrawingModeOfItsFirstCall) {
  // The first generation draws a batch's spans at OS_ENDNSCAN with the drawing mode of the batch's
  // first call, which the host therefore keeps until then (given back at once, its block went to
  // a later call and the spans were drawn with the round rectangle's R2_NOTXORPEN).
  const Outcome r = run("core gen1/kz32\nscreen width=64 height=64\nsetup\n"
                        "brush red BS_SOLID flags=1 colour=rgb(255,0,0)\n"
                        "round-rect screen 5 35 60 60 12 8 brush=red rop2=R2_NOTXORPEN\n"
                        "begin-scan screen brush=red\nscanlines screen 50 10,40 brush=red\nend-scan screen brush=red\n"
                        "pixel screen 12 50\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("line 9: pixel slot 37 -> 0x80FF0000 served: the pixel is 0x00FF0000\n"), std::string::npos)
      << r.out;
}

TEST(SecondGenerationRunner, ThePngOfAnEightBitScreenShowsTheChipsColourTable) {
  // The host's table gets a new entry 0 that is not uploaded: the chip's table, which the screen
  // shows, keeps black until slot 3 sends it.
  const std::string before = temp_path("before.png"), after = temp_path("after.png"),
                    red = temp_path("red.png");
  const Outcome r = run("core gen2/kz8\nscreen width=8 height=8\nsetup flags=1\n"
                        "palette 0 0 rgb(255,0,0)\npng " + before + "\npalette 0 1\npng " + after + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  const Outcome gen1 = run("core gen1/kz8\nscreen width=8 height=8\nsetup flags=1\n"
                           "palette 0 1 rgb(255,0,0)\npng " + red + "\n");
  ASSERT_EQ(gen1.rc, 0) << gen1.err;
  EXPECT_NE(file_bytes(before), file_bytes(after));
  EXPECT_EQ(file_bytes(after), file_bytes(red));  // an 8 x 8 screen of red either way
}

}  // namespace
