/*
 * Runs ChooseFontA against scripted answers or steps, which must be queued before the call because
 * it returns only when the dialog is closed. The fixture's LOGFONTA and CHOOSEFONTA are tied
 * together in SetUp and reused by later calls in the same test, so what one call or line leaves in
 * them is input to the next. A FALSE result is read together with CommDlgExtendedError: zero means
 * the user cancelled, another value names the fault in the request.
 */
#include <cstring>

#include "tests/platform/comdlg_fixture.h"

namespace {

constexpr UINT kLbSetCurSel = 0x0186;

class FontChooserTest : public DialogTest {
protected:
  LOGFONTA lf{};
  CHOOSEFONTA cf{};
  void SetUp() override {
    DialogTest::SetUp();
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_EFFECTS | CF_SCREENFONTS; // as the graphics drivers ask
  }
  // Selecting by message is silent, so the dialog is told of the new row by the notification a
  // click would have caused.
  static void pick(HWND d, int list, int row) {
    SendMessageA(GetDlgItem(d, list), kLbSetCurSel, row, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, 1), reinterpret_cast<LPARAM>(GetDlgItem(d, list)));
  }
};

TEST_F(FontChooserTest, AScriptedFontFillsTheLogFontForTheScreen) {
  struct Row {
    const char* face;
    int points;
    bool bold, italic, underline, strike;
    LONG weight;
    WORD type;
  };
  // Italic at normal weight keeps REGULAR_FONTTYPE beside ITALIC_FONTTYPE, as the Arial row shows;
  // in the bold row BOLD_FONTTYPE stands in its place.
  const Row rows[] = {
      {"Times New Roman", 12, false, false, false, false, FW_NORMAL,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE},
      {"courier new", 10, true, true, true, false, FW_BOLD,
       SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE},
      {"Arial", 72, false, true, false, true, FW_NORMAL,
       SCREEN_FONTTYPE | REGULAR_FONTTYPE | ITALIC_FONTTYPE},
  };
  for (const Row& r : rows) {
    bvTestAnswerFont(r.face, r.points, r.bold, r.italic, r.underline, r.strike);
    ASSERT_TRUE(ChooseFontA(&cf)) << r.face;
    EXPECT_STRCASEEQ(lf.lfFaceName, r.face);
    // A negative height means the height of the characters, not of the cell. 12 points give 12 *
    // 96 / 72 = 16, so -16; 10 points give 13.33, which MulDiv rounds to 13.
    EXPECT_EQ(lf.lfHeight, -MulDiv(r.points, 96, 72)) << r.face;
    EXPECT_EQ(lf.lfWeight, r.weight) << r.face;
    EXPECT_EQ(lf.lfItalic != 0, r.italic) << r.face;
    EXPECT_EQ(lf.lfUnderline != 0, r.underline) << r.face;
    EXPECT_EQ(lf.lfStrikeOut != 0, r.strike) << r.face;
    // Counted in tenths of a point: 12 points are 120.
    EXPECT_EQ(cf.iPointSize, r.points * 10) << r.face;
    EXPECT_EQ(cf.nFontType, r.type) << r.face;
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The font made from it is one the layer draws.
    HFONT f = CreateFontIndirectA(&lf);
    EXPECT_NE(f, nullptr);
    DeleteObject(f);
  }
}

TEST_F(FontChooserTest, AnUnknownFaceOrBadSizeIsRefusedAndTheDialogStays) {
  const std::pair<const char*, int> rows[] = {{"Comic Sans", 12}, {"Arial", 0}, {"Arial", 1000}};
  for (auto [face, size] : rows) {
    // Drops the dialogs of the previous row, so that the count of two below is for this row alone.
    bvComdlgTestReset();
    // Fills every byte, so that memcmp notices a write to any field.
    std::memset(&lf, 0x5A, sizeof lf);
    LOGFONTA before = lf;
    bvTestAnswerFont(face, size);
    bvTestAnswerButton(IDOK); // the complaint
    // Once the complaint is dismissed the script is used up, and the dialog still open ends as a
    // cancel.
    EXPECT_FALSE(ChooseFontA(&cf)) << face << size;
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(std::memcmp(&lf, &before, sizeof lf), 0) << "cancelled: the LOGFONT is untouched";
    auto shown = bvTestShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, BvDialogKind::MessageBox);
  }
}

TEST_F(FontChooserTest, InputPicksFromTheListsAndTheEffects) {
  // Asks the dialog to start from the values in lf; the three texts read in the first step prove
  // that it did.
  cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  std::strcpy(lf.lfFaceName, "Courier New");
  lf.lfHeight = -16; // 12 points at 96 per inch
  lf.lfWeight = FW_BOLD;
  std::string face, size, style;
  steps = {[&](HWND d, BvDialogKind kind) {
             EXPECT_EQ(kind, BvDialogKind::Font);
             face = itemText(d, 0x0480);
             style = itemText(d, 0x0481);
             size = itemText(d, 0x0482);
             pick(d, 0x0460, 5);   // Times New Roman
             pick(d, 0x0461, 1);   // Italic
             pick(d, 0x0462, 6);   // 16
             clickItem(d, 0x0411); // Underline
           },
           [&](HWND d, BvDialogKind) { clickItem(d, IDOK); }};
  ASSERT_TRUE(ChooseFontA(&cf));
  EXPECT_EQ(face, "Courier New");
  EXPECT_EQ(style, "Bold");
  EXPECT_EQ(size, "12");
  EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
  // The style list holds one choice at a time, so picking Italic also dropped the Bold that lf
  // came with.
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_TRUE(lf.lfItalic);
  EXPECT_TRUE(lf.lfUnderline);
  EXPECT_FALSE(lf.lfStrikeOut);
  EXPECT_EQ(cf.iPointSize, 160);
}

TEST_F(FontChooserTest, CancelAndEscapeGiveFalseWithoutError) {
  steps = {[](HWND, BvDialogKind) { key(VK_ESCAPE); }};
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  bvTestAnswerButton(IDCANCEL);
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_TRUE(lastShown().answered);
}

TEST_F(FontChooserTest, WithoutEffectsThereAreNoEffectsToScript) {
  cf.Flags = CF_SCREENFONTS;
  // Starts true, so the test also fails if the step never ran.
  bool hasUnderline = true;
  steps = {[&](HWND d, BvDialogKind) { hasUnderline = GetDlgItem(d, 0x0411) != nullptr; }};
  // Asks for underline where there is no such box: the answer is not taken and the call returns
  // FALSE.
  bvTestAnswerFont("Arial", 10, false, false, true, false);
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_FALSE(hasUnderline);
  EXPECT_FALSE(lastShown().answered);
}

TEST_F(FontChooserTest, LimitsAndBadRequests) {
  cf.Flags |= CF_LIMITSIZE;
  cf.nSizeMin = 8;
  cf.nSizeMax = 12;
  bvTestAnswerFont("Arial", 14);
  bvTestAnswerButton(IDOK);
  // Goes to the dialog that refused 14, which is still open after its complaint; 12 is the upper
  // limit and is accepted.
  bvTestAnswerFont("Arial", 12);
  ASSERT_TRUE(ChooseFontA(&cf));
  EXPECT_NE(bvTestShownDialogs()[1].text.find("between 8 and 12"), std::string::npos);

  cf.nSizeMax = 6;
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_MAXLESSTHANMIN));
  // Replacing all the flags also drops CF_LIMITSIZE, so the sizes left at 8 and 6 no longer decide
  // the error.
  cf.Flags = CF_EFFECTS; // neither screen nor printer fonts
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_NOFONTS));
  cf.Flags = CF_SCREENFONTS;
  cf.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
  // The LOGFONT pointer is still null here, so this error shows that the structure's size is
  // judged first.
  cf.lStructSize = 4;
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  // Still the two from the first call: the rejected requests opened no dialog.
  EXPECT_EQ(bvTestShownDialogs().size(), 2u);
}

} // namespace
