/*
 * Drives the compressor chooser that ICCompressorChoose opens and checks what it leaves in
 * COMPVARS. The fixture installs ComdlgChooseCompressor as the choose hook, so choose() goes
 * through the Video for Windows entry point into that dialog. Tests steer it in two ways: the
 * bvTestAnswer calls queue replies before the dialog opens, while the functions in steps run
 * during its loop and work the controls themselves. Afterwards the tests read vars and the record
 * of shown dialogs. The last test calls ComdlgChooseCompressor directly, with its own list of
 * compressors.
 */
#include "support/control_text.h"
#include "tests/platform/comdlg_fixture.h"

namespace {

constexpr UINT kCbGetCount = 0x0146;
constexpr UINT kCbGetLbText = 0x0148;
constexpr UINT kCbSetCurSel = 0x014E;
constexpr DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');
constexpr DWORD kDib = mmioFOURCC('D', 'I', 'B', ' ');

class CompressorChoiceTest : public DialogTest {
protected:
  BITMAPINFOHEADER format{};
  COMPVARS vars{};
  char title[32] = "Choose Compression";
  void SetUp() override {
    DialogTest::SetUp();
    // The hook is set outside the test object and would outlive it, so TearDown has to clear it
    // again.
    VfwSetChooseHook(ComdlgChooseCompressor, nullptr);
    format.biSize = sizeof format;
    format.biWidth = 320;
    format.biHeight = 240;
    format.biPlanes = 1;
    format.biBitCount = 24;
    // ICCompressorChoose expects the caller to fill in cbSize. The rest starts as zero, so a null
    // hic after a refused choice shows that no compressor was opened.
    vars.cbSize = sizeof vars;
  }
  void TearDown() override {
    ICCompressorFree(&vars);
    VfwSetChooseHook(nullptr, nullptr);
    DialogTest::TearDown();
  }
  BOOL choose(UINT flags = ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_KEYFRAME) {
    return ICCompressorChoose(nullptr, flags, &format, nullptr, &vars, title);
  }
};

TEST_F(CompressorChoiceTest, AScriptedCompressorOpensItWithTheNumbersChosen) {
  bvTestAnswerCompressor(kMjpg, 90, 10, 500);
  ASSERT_TRUE(choose());
  EXPECT_EQ(vars.fccHandler, kMjpg);
  EXPECT_NE(vars.hic, nullptr);
  // The scripted quality is a percentage while lQ counts up to 10000, so 90 comes back as 90 * 100
  // = 9000.
  EXPECT_EQ(vars.lQ, 9000);
  EXPECT_EQ(vars.lKey, 10);
  EXPECT_EQ(vars.lDataRate, 500);
  BvShownDialog d = lastShown();
  EXPECT_EQ(d.kind, BvDialogKind::Compressor);
  EXPECT_EQ(d.title, "Choose Compression");
  EXPECT_TRUE(d.answered);

  // Releases the Motion JPEG compressor before vars is filled again. Uncompressed frames need no
  // compressor, hence the null hic below, and the key and rate left out of the second script come
  // back as 0.
  ICCompressorFree(&vars);
  bvTestAnswerCompressor(kDib, 75);
  ASSERT_TRUE(choose());
  EXPECT_EQ(vars.fccHandler, kDib);
  EXPECT_EQ(vars.hic, nullptr);
  EXPECT_EQ(vars.lKey, 0);
  EXPECT_EQ(vars.lDataRate, 0);
}

TEST_F(CompressorChoiceTest, TheDialogListsTheInstalledCompressorsAndIsDrivenByInput) {
  std::vector<std::string> rows;
  std::string formatText;
  // Both start as the opposite of what is expected, so a step that never ran fails the test.
  bool qualityWithFullFrames = true, qualityWithJpeg = false;
  steps = {[&](HWND d, BvDialogKind) {
             HWND list = GetDlgItem(d, cmb1);
             for (LRESULT i = 0, n = SendMessageA(list, kCbGetCount, 0, 0); i < n; ++i) {
               char t[64] = {};
               SendMessageA(list, kCbGetLbText, i, reinterpret_cast<LPARAM>(t));
               rows.push_back(t);
             }
             formatText = itemText(d, 0x0444);
             qualityWithFullFrames = IsWindowEnabled(GetDlgItem(d, 0x0480));
             SendMessageA(list, kCbSetCurSel, 1, 0);
             // CB_SETCURSEL sends no notification, so the selection change is reported by hand.
             // Without it the dialog would not learn of the new compressor and would not enable
             // the quality control.
             SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, 1), reinterpret_cast<LPARAM>(list));
             qualityWithJpeg = IsWindowEnabled(GetDlgItem(d, 0x0480));
             clickItem(d, 0x0410); // key frames on (15 by default)
           },
           [&](HWND d, BvDialogKind) { clickItem(d, IDOK); }};
  ASSERT_TRUE(choose());
  EXPECT_EQ(rows, (std::vector<std::string>{"Full Frames (Uncompressed)", "Motion JPEG"}));
  EXPECT_EQ(formatText, "Frames of 320 x 240, 24 bits");
  EXPECT_FALSE(qualityWithFullFrames);
  EXPECT_TRUE(qualityWithJpeg);
  EXPECT_EQ(vars.fccHandler, kMjpg);
  EXPECT_EQ(vars.lQ, 7500);
  EXPECT_EQ(vars.lKey, 0); // it was on (15) and the click turned it off
  EXPECT_EQ(vars.lDataRate, 0);
}

// A window manager may take the keyboard to another window and give it back
// while the dialog is up: the keys then still reach the control that had
// them, here the compressor list (one Down chooses Motion JPEG).
TEST_F(CompressorChoiceTest, TheFocusComesBackToTheListAfterTheDialogWasDeactivated) {
  HWND other = CreateWindowExA(0, "STATIC", "elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  HWND focusBack = nullptr, list = nullptr;
  steps = {[&](HWND d, BvDialogKind) {
             list = GetDlgItem(d, cmb1);
             // A failed ASSERT leaves only this lambda, not the test. focusBack would then still
             // be null, and the comparison after choose() would fail too.
             ASSERT_EQ(GetFocus(), list);
             SetActiveWindow(other);
             EXPECT_NE(GetFocus(), list);
             SetForegroundWindow(d);
             focusBack = GetFocus();
             // The key goes to whichever window holds the focus now. Had the focus not returned to
             // the list, the selection would not move to Motion JPEG.
             SendMessageA(focusBack, WM_KEYDOWN, VK_DOWN, 0);
           },
           [&](HWND d, BvDialogKind) { clickItem(d, IDOK); }};
  ASSERT_TRUE(choose());
  EXPECT_EQ(focusBack, list);
  EXPECT_EQ(vars.fccHandler, kMjpg);
  DestroyWindow(other);
}

TEST_F(CompressorChoiceTest, NumbersOutOfRangeAreRefusedAndCancelChoosesNothing) {
  struct Row {
    int quality, key, rate;
    const char* complaint;
  };
  const Row rows[] = {
      {101, 0, 0, "quality"}, {50, 100001, 0, "Key frames"}, {50, 0, 2000000, "data rate"}};
  for (const Row& r : rows) {
    // Clears the dialogs recorded for the previous row, so the count of two below covers this row
    // alone: the chooser, then its complaint.
    bvComdlgTestReset();
    bvTestAnswerCompressor(kMjpg, r.quality, r.key, r.rate);
    // This answers the complaint box, not the chooser. For {50, 100001, 0} the key interval is
    // refused, IDOK closes the box, and with no answer left the chooser ends and choose() returns
    // FALSE.
    bvTestAnswerButton(IDOK);
    EXPECT_FALSE(choose()) << r.complaint;
    auto shown = bvTestShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].text.find(r.complaint), std::string::npos) << shown[1].text;
  }
  bvTestAnswerButton(IDCANCEL);
  EXPECT_FALSE(choose());
  EXPECT_EQ(vars.hic, nullptr);
  EXPECT_TRUE(lastShown().answered);
}

TEST_F(CompressorChoiceTest, ChoicesTheFlagsDoNotOfferCannotBeScripted) {
  bool hasKey = true, hasRate = true;
  steps = {[&](HWND d, BvDialogKind) {
    hasKey = GetDlgItem(d, 0x0410) != nullptr;
    hasRate = GetDlgItem(d, 0x0411) != nullptr;
  }};
  // A key interval of 5 needs the key frame control, which flags of 0 leave out. The scripted
  // answer therefore does not fit, and the dialog is recorded as unanswered.
  bvTestAnswerCompressor(kMjpg, 50, 5, 0);
  EXPECT_FALSE(choose(0));
  EXPECT_FALSE(hasKey);
  EXPECT_FALSE(hasRate);
  EXPECT_FALSE(lastShown().answered);
  bvTestAnswerCompressor(mmioFOURCC('c', 'v', 'i', 'd'), 50); // not installed
  EXPECT_FALSE(choose());
  EXPECT_FALSE(lastShown().answered);
  EXPECT_FALSE(ComdlgChooseCompressor(nullptr, "t", 0, nullptr, nullptr, 0, nullptr));
}

} // namespace

namespace {

// Each compressor's name is shown whole in the closed list: its field is
// wider than the longest name, and the text drawn there ends before the
// field does; the dialog widens for a long installed name.
TEST_F(CompressorChoiceTest, TheListShowsTheWholeNameOfEachCompressor) {
  const char* longName = "A Compressor With A Name Much Longer Than The Others";
  VFW_COMPRESSOR_INFO one{};
  one.fccHandler = kMjpg;
  one.name = longName;
  for (const char* name : {"Full Frames (Uncompressed)", longName}) {
    SCOPED_TRACE(name);
    int field = 0, text = 0, inkRight = -1, fieldRight = 0;
    steps = {[&](HWND d, BvDialogKind) {
               HWND list = GetDlgItem(d, cmb1);
               // Row 0 is the uncompressed entry and the one installed compressor follows it. The
               // first pass keeps the starting choice, kDib.
               if (std::string(name) == longName) SendMessageA(list, kCbSetCurSel, 1, 0);
               // Without the focus, the field shows the plain name.
               SetFocus(GetDlgItem(d, IDOK));
               UpdateWindow(d);
               COMBOBOXINFO info{};
               info.cbSize = sizeof info;
               ASSERT_TRUE(GetComboBoxInfo(list, &info));
               field = info.rcItem.right - info.rcItem.left;
               fieldRight = info.rcItem.right;
               text = test_text::inControlFont(list, name).cx;
               // The text's pixels are those unlike the field's corner.
               std::vector<std::uint32_t> px;
               int w = 0, h = 0;
               ASSERT_TRUE(bvTestWindowPixels(list, true, &px, &w, &h));
               const std::uint32_t bg =
                   px[static_cast<std::size_t>(info.rcItem.top) * w + info.rcItem.left];
               // px holds rows of w pixels, so the pixel at (x, y) is px[y * w + x]. The scan is
               // clipped to the captured size, and inkRight stays -1 if no pixel differs from the
               // background.
               for (int y = info.rcItem.top; y < info.rcItem.bottom && y < h; ++y)
                 for (int x = info.rcItem.left; x < info.rcItem.right && x < w; ++x) {
                   if (px[static_cast<std::size_t>(y) * w + x] != bg)
                     inkRight = std::max(inkRight, x);
                 }
             },
             [&](HWND d, BvDialogKind) { clickItem(d, IDCANCEL); }};
    // The previous pass left next behind its last step. Without the reset the new steps would not
    // run.
    next = 0;
    VFW_COMPRESSOR_CHOICE choice{kDib, 7500, 0, 0};
    EXPECT_FALSE(
        ComdlgChooseCompressor(nullptr, title, ICMF_CHOOSE_KEYFRAME, &format, &one, 1, &choice));
    EXPECT_GT(field, text + 2) << "the field is narrower than the name";
    EXPECT_GT(inkRight, 0) << "no text drawn in the field";
    // rcItem.right lies one past the field, so with fieldRight at 200 the last column is 199 and
    // the text may reach 198 at most.
    EXPECT_LT(inkRight, fieldRight - 1) << "the name runs to the field's edge";
  }
}

} // namespace
