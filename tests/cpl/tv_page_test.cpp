// The TV-output page: the stored counts and their strict reading, the status lines, switching,
// the pad's strobes and re-centring, Apply, and the sheet's Cancel.
#include "cpl/pages/tv_page.h"

#include <gtest/gtest.h>

#include <random>

#include "cpl/pages/tv_page_ids.h"
#include "page_fixture.h"

namespace kz::cpl {
namespace {

// Counts hold a vertical and a horizontal shift as two pairs of one-way fields, so a sign picks
// the field instead of being written. Vertical 2 with horizontal -1 gives "2,0,1,0", while -3 with
// 5 gives "0,3,0,5". The numbers are hexadecimal: 26 becomes 1A, and -255 puts FF in the third
// field.
TEST(TvCounts, EncodeDecodeAndFormat) {
  struct Case {
    int32_t v, h;
    const char* text;
  };
  const Case cases[] = {{2, -1, "2,0,1,0"}, {-3, 5, "0,3,0,5"}, {0, 0, "0,0,0,0"},
                        {26, -255, "1A,0,FF,0"}};
  for (const Case& c : cases) {
    const TvCounts counts = EncodeTvCounts(c.v, c.h);
    EXPECT_EQ(FormatTvCounts(counts), c.text);
    auto parsed = ParseTvCounts(c.text);
    ASSERT_TRUE(parsed) << c.text;
    // No case holds 99, so a decode that left either output unset would fail.
    int32_t v = 99, h = 99;
    DecodeTvCounts(*parsed, v, h);
    EXPECT_EQ(v, c.v) << c.text;
    EXPECT_EQ(h, c.h) << c.text;
  }
  // A count above the limit is brought down to kTvCountLimit rather than refused, here for both
  // FFFF and 100. The eight-digit FFFFFFFF in the list below is refused outright.
  EXPECT_EQ(ParseTvCounts("FFFF,0,0,100"), (TvCounts{kTvCountLimit, 0, 0, kTvCountLimit}));
  // Only what "%X" writes: capitals and no leading zeros.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,3,", "1, 2,3,4", "-1,0,0,0", "G,0,0,0",
                          "1;2;3;4", "FFFFFFFF,0,0,0", "1a,0,ff,0", "01,0,0,0", "0,00,0,0"})
    EXPECT_EQ(ParseTvCounts(bad), std::nullopt) << bad;
}

class TvPageTest : public test::PageTest {
 protected:
  TvPageTest() {
    // The driver's TV state is optional and has to exist before its status can be set.
    f.driver.tv.emplace();
    f.driver.tv->status = 0x02;  // composite, on, NTSC
    // These settings make up the mode name "800x600x16", which is also the key of the stored
    // counts and the default of Counts().
    f.SetDisplaySettings("800,600", "16");
  }
  // Sending WM_INITDIALOG again stands for reopening the page: status, mode and stored counts are
  // read afresh. Tests use this after changing the driver or the settings. The 5 is the lParam
  // that the first page test finds again as the page's user data.
  void Open() { EXPECT_EQ(Send(kTvPageRow, test::Message(WM_INITDIALOG, 0, 5)), 1); }
  // The command names only the pad, so the region has to come from the cursor, set here relative
  // to a pad placed at 0,0. The points are indexed by the value of PadRegion and must stay in its
  // order. The pressed drawing goes out before the command.
  void Click(PadRegion region) {
    static const Point kAt[] = {{62, 10}, {62, 114}, {10, 62}, {114, 62}, {62, 62}};
    f.drawing.controls[{kPage, IDC_TV_PAD}] = {0, 0};
    f.drawing.cursor = kAt[static_cast<int>(region)];
    Send(kTvPageRow, test::DrawPad(IDC_TV_PAD, true));
    Send(kTvPageRow, test::Command(IDC_TV_PAD));
  }
  std::optional<std::string> Counts(const char* mode = "800x600x16") {
    return DriverValue(DriverKeyKind::TvFeatures, mode);
  }
  // The "TW" writes since `from`, as (register, value).
  std::vector<std::pair<uint16_t, uint8_t>> WritesSince(size_t from) {
    const auto& w = f.driver.tv->writes;
    // The start is an index, the size of the log before the action, because an iterator could be
    // invalidated when the driver appends more writes.
    return {w.begin() + static_cast<std::ptrdiff_t>(from), w.end()};
  }
  // The cast relies on the handler at kTvPageRow being a TvPage. It gives the page's live counts,
  // which can differ from the stored ones until Apply or Cancel.
  const TvCentring& Centring() {
    return static_cast<TvPage&>(module->PageHandlerAt(kTvPageRow)).centring();
  }
};

TEST_F(TvPageTest, TextsStatusAndTheWideModeRule) {
  Open();
  EXPECT_EQ(Text(IDC_TV_CENTRING_GROUP), "TV Centering");
  EXPECT_EQ(Text(IDC_TV_SHARPNESS), "&Sharpness");
  EXPECT_EQ(Text(IDC_TV_MODE), "800x600x16");
  EXPECT_EQ(Text(IDC_TV_OUTPUT), "Composite.");
  EXPECT_EQ(Text(IDC_TV_STANDARD), "NTSC.");
  EXPECT_TRUE(Checked(IDC_TV_ON));
  EXPECT_FALSE(Checked(IDC_TV_OFF));
  EXPECT_TRUE((f.controls.enabled[{kPage, IDC_TV_PAD}]));
  EXPECT_EQ(f.controls.userData[kPage], 5);

  // The new mode and status are seen only at the next Open, which also switches the output off
  // because this resolution is not supported.
  f.SetDisplaySettings("1024,768", "16");
  f.driver.tv->status = 0x14;  // S-video, PAL
  Open();
  EXPECT_EQ(Text(IDC_TV_MODE), "Unsupported resolution");
  EXPECT_TRUE(f.driver.tv->outputOff);  // "TC" with "1"
  for (int32_t id : {IDC_TV_ON, IDC_TV_OFF, IDC_TV_PAD, IDC_TV_SHARPNESS, IDC_TV_FINE_TUNING,
                     IDC_TV_CONTRAST})
    EXPECT_FALSE((f.controls.enabled[{kPage, id}])) << id;
  EXPECT_EQ(Text(IDC_TV_OUTPUT), "S-Video.");
  EXPECT_EQ(Text(IDC_TV_STANDARD), "PAL.");
  EXPECT_TRUE(Checked(IDC_TV_OFF));

  f.driver.tv->status = 0x01;  // a VGA monitor only
  Open();
  EXPECT_EQ(Text(IDC_TV_OUTPUT), "Not present.");
  EXPECT_EQ(Text(IDC_TV_STANDARD), "Not present.");
  EXPECT_TRUE(Checked(IDC_TV_OFF));
}

TEST_F(TvPageTest, SwitchingTheOutput) {
  Open();
  Send(kTvPageRow, test::Command(IDC_TV_OFF));
  EXPECT_TRUE(f.driver.tv->outputOff);
  EXPECT_FALSE((f.controls.enabled[{kPage, IDC_TV_CONTRAST}]));
  Send(kTvPageRow, test::Command(IDC_TV_ON));
  EXPECT_FALSE(f.driver.tv->outputOff);
  EXPECT_TRUE((f.controls.enabled[{kPage, IDC_TV_CONTRAST}]));
  // Off and On each tell the sheet that something changed, hence two entries.
  EXPECT_EQ(f.controls.sheetChanged.size(), 2u);
  // Switching on sends the single character '0' without a NUL, the opposite of the "1" that
  // switches the output off.
  EXPECT_EQ(f.driver.log().back().outBefore, std::vector<uint8_t>{'0'});
}

TEST_F(TvPageTest, ClicksApplyAndReopen) {
  Open();
  Click(PadRegion::Top);
  Click(PadRegion::Top);
  Click(PadRegion::Left);
  // One click is a strobe of two writes to register 5: one bit goes low, then 15 restores them
  // all. Top clears bit 1 (15 - 2 = 13) and Left clears bit 3 (15 - 8 = 7). Two Tops and a Left
  // are therefore six writes, stored by Apply as "2,0,1,0".
  EXPECT_EQ(WritesSince(0), (std::vector<std::pair<uint16_t, uint8_t>>{
                                {5, 13}, {5, 15}, {5, 13}, {5, 15}, {5, 7}, {5, 15}}));
  EXPECT_EQ(Send(kTvPageRow, test::Notify(PSN_APPLY)), 1);
  EXPECT_EQ(Counts(), "2,0,1,0");
  Open();
  EXPECT_EQ(Centring().vertical(), 2);
  EXPECT_EQ(Centring().horizontal(), -1);
}

TEST_F(TvPageTest, CancelMovesBackAndStoresTheOpeningCounts) {
  SetDriverValue(DriverKeyKind::TvFeatures, "800x600x16", "0,3,0,5");
  Open();
  EXPECT_EQ(Centring().vertical(), -3);
  EXPECT_EQ(Centring().horizontal(), 5);
  Click(PadRegion::Right);
  // The mark is taken after the click, so that only the writes made by Cancel are compared.
  const size_t from = f.driver.tv->writes.size();
  EXPECT_EQ(Send(kTvPageRow, test::Notify(PSN_RESET)), 1);
  // Right moved the horizontal count from 5 to 6. Cancel undoes that with one Left strobe and puts
  // the opening counts back in the store.
  EXPECT_EQ(WritesSince(from), (std::vector<std::pair<uint16_t, uint8_t>>{{5, 7}, {5, 15}}));
  EXPECT_EQ(Counts(), "0,3,0,5");
}

TEST_F(TvPageTest, AnyClicksThenCancelNetZero) {
  // The fixed seed makes a failing round repeatable; SCOPED_TRACE names it.
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // The driver's own position and the stored counts have to start equal, otherwise the
    // comparison after Cancel would carry over the previous round.
    f.driver.tv->vertical = f.driver.tv->horizontal = 0;
    SetDriverValue(DriverKeyKind::TvFeatures, "800x600x16", "0,0,0,0");
    Open();
    int32_t appliedV = 0, appliedH = 0;
    const int clicks = static_cast<int>(random() % 12);
    for (int i = 0; i < clicks; ++i) {
      Click(static_cast<PadRegion>(random() % 5));
      if (random() % 6 == 0) {  // now and then an Apply
        Send(kTvPageRow, test::Notify(PSN_APPLY));
        // Apply sets a new point for Cancel to return to. It is read from the driver's position,
        // not from the page, so the page's bookkeeping is checked against the moves really made.
        appliedV = f.driver.tv->vertical;
        appliedH = f.driver.tv->horizontal;
      }
    }
    const std::string applied = FormatTvCounts(EncodeTvCounts(appliedV, appliedH));
    Send(kTvPageRow, test::Notify(PSN_RESET));
    // The picture is back where it was at opening or at the last Apply, and so are the counts.
    EXPECT_EQ(f.driver.tv->vertical, appliedV);
    EXPECT_EQ(f.driver.tv->horizontal, appliedH);
    EXPECT_EQ(Counts(), applied);
  }
}

TEST_F(TvPageTest, CentreRecentresTheEncoder) {
  for (uint8_t value : {uint8_t{0}, uint8_t{5}}) {
    Open();
    f.driver.tv->registers[0] = value;
    // The click makes the count nonzero first, so the zeros checked below show that Centre cleared
    // it.
    Click(PadRegion::Top);
    const size_t from = f.driver.tv->writes.size();
    Click(PadRegion::Centre);
    // Register 0 is first given another value and then its own again: 0 goes 1, 0 and 5 goes 0, 5.
    // A register already at 0 needs the 1, since writing 0 would change nothing.
    EXPECT_EQ(WritesSince(from), (std::vector<std::pair<uint16_t, uint8_t>>{
                                     {0, value == 0 ? 1 : 0}, {0, value}}));
    EXPECT_EQ(Centring().vertical(), 0);
    EXPECT_EQ(f.driver.tv->vertical, 0);
  }
}

TEST_F(TvPageTest, UnreadableOrMissingCountsAreZero) {
  // Readable counts are loaded first, so that a 4 or 2 left over from this opening would show up
  // in the loop.
  SetDriverValue(DriverKeyKind::TvFeatures, "800x600x16", "4,0,0,2");
  Open();
  EXPECT_EQ(Centring().vertical(), 4);
  for (const char* unreadable : {"", "4,0,0", "4,0,0,2,", "x"}) {
    SetDriverValue(DriverKeyKind::TvFeatures, "800x600x16", unreadable);
    Open();
    EXPECT_EQ(Centring().vertical(), 0) << unreadable;
    EXPECT_EQ(Centring().horizontal(), 0) << unreadable;
    EXPECT_EQ(Centring().kept(), TvCounts{}) << unreadable;
  }
}

TEST_F(TvPageTest, TheDialogsAreModalOnThePage) {
  Open();
  Send(kTvPageRow, test::Command(IDC_TV_SHARPNESS));
  Send(kTvPageRow, test::Command(IDC_TV_FINE_TUNING));
  Send(kTvPageRow, test::Command(IDC_TV_CONTRAST));
  // The pairs are the dialog's number and its owner; each of the three dialogs has the page as
  // owner.
  EXPECT_EQ(f.controls.modals, (std::vector<std::pair<uint16_t, WindowHandle>>{
                                   {209, kPage}, {210, kPage}, {211, kPage}}));
  Send(kTvPageRow, test::Command(IDC_TV_HELP));
  ASSERT_EQ(f.ui.help.size(), 1u);
  EXPECT_EQ(f.ui.help[0].file, "qvrx.hlp");
  EXPECT_EQ(Send(kTvPageRow, test::Notify(PSN_SETACTIVE)), 1);
  EXPECT_EQ(Send(kTvPageRow, test::Notify(PSN_KILLACTIVE)), 1);
  EXPECT_EQ(module->ActivePage(), PageKind::None);  // the TV page never becomes the active kind
}

}  // namespace
}  // namespace kz::cpl
