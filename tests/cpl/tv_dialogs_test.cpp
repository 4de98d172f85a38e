// The TV page's adjustment dialogs: the trackbars' ranges, clamps and defaults and what OK
// stores, and the sharpness dialog's register bits by output.
#include "cpl/pages/tv_dialogs.h"

#include <gtest/gtest.h>

#include "cpl/pages/tv_page_ids.h"
#include "page_fixture.h"

namespace kz::cpl {
namespace {

class TvDialogTest : public test::PageTest {
 protected:
  // The fake driver's TV part is optional and has to exist before a test touches it, since
  // Register and the tests dereference it unchecked.
  TvDialogTest() { f.driver.tv.emplace(); }
  uint8_t Register(uint16_t reg) { return f.driver.tv->registers[reg]; }
  std::optional<std::string> Stored(std::string_view name) {
    return DriverValue(DriverKeyKind::TvFeatures, name);
  }
  const fake::FakeControls::Trackbar& Bar(int32_t id) { return f.controls.trackbars[{kDialog, id}]; }
};

TEST_F(TvDialogTest, ContrastRangeClampsAndDefault) {
  // The register holds the lowest contrast allowed, so the first step, a line up, already meets
  // the lower clamp.
  f.driver.tv->registers[4] = 51;
  TrackbarDialog dialog(kContrastDialog);
  SendDialog(dialog, test::Message(WM_INITDIALOG));
  EXPECT_EQ(f.controls.windowTexts[kDialog], "Contrast");
  EXPECT_EQ(Text(IDC_CONTRAST_DEFAULT, kDialog), "&Default");
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).min, 51);
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).max, 100);
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).ticEvery, 5);
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).position, 51);

  struct Step {
    int32_t code, position, value;
  };
  // The steps run on one dialog and each starts from the value the last one left. The position
  // counts for the thumb codes alone: the others pass 0, which must not be taken as a value. Thumb
  // positions of 200 and 3 are clamped to 100 and 51.
  const Step steps[] = {
      {TB_LINEUP, 0, 51},          {TB_BOTTOM, 0, 100},        {TB_LINEDOWN, 0, 100},
      {TB_TOP, 0, 51},             {TB_THUMBTRACK, 70, 70},    {TB_THUMBPOSITION, 200, 100},
      {TB_THUMBPOSITION, 3, 51},   {TB_LINEDOWN, 0, 52},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(SendDialog(dialog, test::Scroll(s.code, s.position)), 1);
    EXPECT_EQ(dialog.value(), s.value) << s.code;
    EXPECT_EQ(Register(4), s.value) << s.code;
  }
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).position, 51);  // contrast leaves the trackbar alone
  // For a page step the dialog takes the position the trackbar itself reports, so the register
  // goes from 52 straight to 80.
  f.controls.trackbars[{kDialog, IDC_CONTRAST_TRACKBAR}].position = 80;
  SendDialog(dialog, test::Scroll(TB_PAGEUP));
  EXPECT_EQ(Register(4), 80);
  // The end of a drag is left unhandled, hence the 0; the value was already written while the
  // thumb moved.
  EXPECT_EQ(SendDialog(dialog, test::Scroll(TB_ENDTRACK)), 0);

  // Default acts on the register and the trackbar at once, but nothing is stored until OK, which
  // writes 61 in capital hexadecimal as 3D.
  SendDialog(dialog, test::Command(IDC_CONTRAST_DEFAULT));
  EXPECT_EQ(Register(4), 61);
  EXPECT_EQ(Bar(IDC_CONTRAST_TRACKBAR).position, 61);
  SendDialog(dialog, test::Command(IDC_CONTRAST_OK));
  EXPECT_EQ(Stored("Contrast"), "3D");
  EXPECT_EQ(f.controls.ended.back(), std::make_pair(kDialog, intptr_t{IDOK}));
}

TEST_F(TvDialogTest, FineTuningFollowsThePositionAndStoresOnOk) {
  f.driver.tv->registers[3] = 11;
  TrackbarDialog dialog(kFineTuningDialog);
  SendDialog(dialog, test::Message(WM_INITDIALOG));
  EXPECT_EQ(f.controls.windowTexts[kDialog], "Fine Tuning");
  EXPECT_EQ(Bar(IDC_FINE_TUNING_TRACKBAR).max, 15);
  EXPECT_EQ(Bar(IDC_FINE_TUNING_TRACKBAR).ticEvery, 1);
  // Unlike contrast, this dialog moves the trackbar along with the value: 11 becomes 12 in both
  // places.
  SendDialog(dialog, test::Scroll(TB_LINEDOWN));
  EXPECT_EQ(Register(3), 12);
  EXPECT_EQ(Bar(IDC_FINE_TUNING_TRACKBAR).position, 12);
  SendDialog(dialog, test::Command(IDC_FINE_TUNING_OK));
  // 12 is stored as a single digit, without a leading zero.
  EXPECT_EQ(Stored("Fine Tuning"), "C");

  // A second dialog takes the register's present 12 as its opening value. Default writes 0
  // immediately, so Cancel has to write 12 back, and the stored text from the first dialog stays.
  TrackbarDialog again(kFineTuningDialog);
  SendDialog(again, test::Message(WM_INITDIALOG));
  SendDialog(again, test::Command(IDC_FINE_TUNING_DEFAULT));
  EXPECT_EQ(Register(3), 0);
  SendDialog(again, test::Command(IDC_TV_DIALOG_CANCEL));
  EXPECT_EQ(Register(3), 12);  // the value at opening
  EXPECT_EQ(Stored("Fine Tuning"), "C");
}

TEST_F(TvDialogTest, SharpnessBitsByOutput) {
  module->driver().tv() = {0, 0, 1, 0, 0};  // S-video
  f.driver.tv->registers[2] = 0x04;
  f.driver.tv->registers[8] = 0x80;
  SharpnessDialog dialog;
  SendDialog(dialog, test::Message(WM_INITDIALOG));
  EXPECT_EQ(f.controls.windowTexts[kDialog], "Sharpness ");
  EXPECT_EQ(Text(IDC_SHARPNESS_EDGE_GROUP, kDialog), "Edge Sharpness Boost");
  EXPECT_TRUE(Checked(IDC_SHARPNESS_LOW, kDialog));
  EXPECT_TRUE(Checked(IDC_SHARPNESS_TEXT_ON, kDialog));

  const size_t from = f.driver.tv->writes.size();
  // On S-video Low is bit 2 and High is bit 1, so the choice must clear one as it sets the other:
  // 04h becomes 02h.
  SendDialog(dialog, test::Command(IDC_SHARPNESS_HIGH));
  EXPECT_EQ(Register(2), 0x02);  // bit 2 cleared, bit 1 set
  // Choosing High also moves the text option to Off on the dialog, but register 8 keeps its 80h
  // until that option is clicked itself, as happens next.
  EXPECT_TRUE(Checked(IDC_SHARPNESS_TEXT_OFF, kDialog));
  EXPECT_EQ(f.driver.tv->writes.size(), from + 1);  // register 8 is not written
  EXPECT_EQ(Register(8), 0x80);

  SendDialog(dialog, test::Command(IDC_SHARPNESS_TEXT_OFF));
  EXPECT_EQ(Register(8), 0x00);
  SendDialog(dialog, test::Command(IDC_SHARPNESS_OK));
  // What is stored is register 2's value, not the number of the button.
  EXPECT_EQ(Stored("Sharpness"), "2");
  EXPECT_EQ(Stored("Enhanced Text"), "0");
}

TEST_F(TvDialogTest, SharpnessOnCompositeDefaultAndCancel) {
  module->driver().tv() = {0, 1, 0, 0, 0};  // composite
  f.driver.tv->registers[2] = 0x02;
  f.driver.tv->registers[8] = 0x01;
  SharpnessDialog dialog;
  SendDialog(dialog, test::Message(WM_INITDIALOG));
  EXPECT_TRUE(Checked(IDC_SHARPNESS_HIGH, kDialog));
  EXPECT_TRUE(Checked(IDC_SHARPNESS_TEXT_OFF, kDialog));
  // On composite the choice is bit 0 alone. Bit 1 was set at opening and survives both clicks:
  // 02h, 03h, 02h.
  SendDialog(dialog, test::Command(IDC_SHARPNESS_HIGH));
  EXPECT_EQ(Register(2), 0x03);
  SendDialog(dialog, test::Command(IDC_SHARPNESS_LOW));
  EXPECT_EQ(Register(2), 0x02);
  // The text option is bit 7 of register 8; the bit 0 already there is kept, giving 81h.
  SendDialog(dialog, test::Command(IDC_SHARPNESS_TEXT_ON));
  EXPECT_EQ(Register(8), 0x81);
  SendDialog(dialog, test::Command(IDC_SHARPNESS_DEFAULT));
  EXPECT_EQ(Register(2), 0x00);
  EXPECT_TRUE(Checked(IDC_SHARPNESS_LOW, kDialog));
  EXPECT_TRUE(Checked(IDC_SHARPNESS_TEXT_OFF, kDialog));
  // Both registers return to what they held at WM_INITDIALOG, after several live changes and a
  // Default, and nothing reaches the registry.
  SendDialog(dialog, test::Command(IDC_TV_DIALOG_CANCEL));
  EXPECT_EQ(Register(2), 0x02);
  EXPECT_EQ(Register(8), 0x01);
  EXPECT_EQ(Stored("Sharpness"), std::nullopt);
  EXPECT_EQ(f.controls.ended.back(), std::make_pair(kDialog, intptr_t{IDCANCEL}));

  module->driver().tv() = {};  // no TV output: Low and High write nothing
  SharpnessDialog none;
  SendDialog(none, test::Message(WM_INITDIALOG));
  // Counted after the dialog has opened, so that only writes caused by the two clicks would be
  // noticed.
  const size_t from = f.driver.tv->writes.size();
  SendDialog(none, test::Command(IDC_SHARPNESS_HIGH));
  SendDialog(none, test::Command(IDC_SHARPNESS_LOW));
  EXPECT_EQ(f.driver.tv->writes.size(), from);
  EXPECT_EQ(SendDialog(none, test::Message(WM_CLOSE)), 1);
}

TEST_F(TvDialogTest, EscAndTheCloseButtonRevertAsCancelDoes) {
  // Each dialog changes its register live; Esc (IDCANCEL) and the title bar's close (WM_CLOSE)
  // must put the value of the opening back, as the Cancel button does.
  const DialogMessage ways[] = {test::Command(IDC_TV_DIALOG_CANCEL), test::Command(IDCANCEL),
                                      test::Message(WM_CLOSE)};
  for (const DialogMessage& way : ways) {
    SCOPED_TRACE(testing::Message() << "message " << way.message << " id " << (way.wParam & 0xFFFF));
    module->driver().tv() = {0, 1, 0, 0, 0};  // composite
    // Every way of closing starts from the same registers, so a value left by the round before
    // cannot pass for a restored one.
    f.driver.tv->registers = {};
    f.driver.tv->registers[2] = 0x00;
    f.driver.tv->registers[3] = 9;
    f.driver.tv->registers[4] = 70;
    f.driver.tv->registers[8] = 0x00;
    SharpnessDialog sharpness;
    SendDialog(sharpness, test::Message(WM_INITDIALOG));
    SendDialog(sharpness, test::Command(IDC_SHARPNESS_HIGH));
    SendDialog(sharpness, test::Command(IDC_SHARPNESS_TEXT_ON));
    // All three dialogs are open together, each on registers of its own, and each takes its
    // opening values before its first change.
    TrackbarDialog fine(kFineTuningDialog), contrast(kContrastDialog);
    SendDialog(fine, test::Message(WM_INITDIALOG));
    SendDialog(fine, test::Scroll(TB_TOP));
    SendDialog(contrast, test::Message(WM_INITDIALOG));
    SendDialog(contrast, test::Scroll(TB_BOTTOM));
    // Makes sure the live changes really happened; if the registers still held their opening
    // values, the checks after closing would prove nothing.
    ASSERT_EQ(Register(2), 0x01);
    ASSERT_EQ(Register(3), 0);
    ASSERT_EQ(Register(4), 100);
    f.controls.ended.clear();
    // The list type is spelled out because pointers to two different dialog classes would not
    // deduce to one element type.
    for (PageHandler* dialog : std::initializer_list<PageHandler*>{&sharpness, &fine, &contrast})
      EXPECT_EQ(SendDialog(*dialog, way), 1);
    EXPECT_EQ(Register(2), 0x00);
    EXPECT_EQ(Register(8), 0x00);
    EXPECT_EQ(Register(3), 9);
    EXPECT_EQ(Register(4), 70);
    // WM_CLOSE carries no command id, yet it must end the dialog with IDCANCEL like the other two
    // ways.
    EXPECT_EQ(f.controls.ended,
              (std::vector<std::pair<WindowHandle, intptr_t>>(3, {kDialog, IDCANCEL})));
  }
  EXPECT_EQ(Stored("Sharpness"), std::nullopt);
  EXPECT_EQ(Stored("Contrast"), std::nullopt);
}

TEST_F(TvDialogTest, PicturesArePaintedKeyedOnRed) {
  f.drawing.controls[{kDialog, IDC_CONTRAST_PICTURE}] = {1, 1};
  // Colours are 00BBGGRRh, so the first pixel is pure red, the key, and the second is green. Drawn
  // at 1, 1, the red one must leave the background visible and the green one lands at column 2 of
  // the same row.
  f.drawing.bitmaps[IDB_CONTRAST_PICTURE] = {2, 1, {0x0000FF, 0x00AA00}};
  TrackbarDialog dialog(kContrastDialog);
  SendDialog(dialog, test::Message(WM_PAINT));
  const PixelImage& s = f.drawing.Surface(kDialog);
  EXPECT_EQ(s.pixels[1 * s.width + 1], fake::FakeDrawing::kBackground);
  EXPECT_EQ(s.pixels[1 * s.width + 2], 0x00AA00u);
  // Each drawing context opened for the painting has to be closed again before the handler
  // returns.
  EXPECT_EQ(f.drawing.openContexts, 0);
}

}  // namespace
}  // namespace kz::cpl
