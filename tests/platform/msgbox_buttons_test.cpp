#include "tests/platform/comdlg_fixture.h"

namespace {

class MessageBoxTest : public DialogTest {};

struct SetCase {
  UINT type;
  std::vector<std::string> texts;
  int answer;  // pressed by script
};

TEST_F(MessageBoxTest, EachButtonSetOffersItsButtonsAndReturnsThePressedOne)
{
  const SetCase cases[] = {
      {MB_OK, {"OK"}, IDOK},
      {MB_OKCANCEL, {"OK", "Cancel"}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, IDRETRY},
      {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, IDNO},
      {MB_YESNO, {"&Yes", "&No"}, IDYES},
      {MB_RETRYCANCEL, {"&Retry", "Cancel"}, IDRETRY},
  };
  for (const SetCase& c : cases) {
    std::vector<std::string> seen;
    steps = {[&](HWND d, BvDialogKind) { seen = buttonTexts(d); }};
    next = 0;
    bvTestAnswerButton(c.answer);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "title", c.type), c.answer) << c.type;
    EXPECT_EQ(seen, c.texts) << c.type;
    EXPECT_TRUE(lastShown().answered);
  }
}

TEST_F(MessageBoxTest, AScriptedButtonTheBoxLacksLeavesItUnanswered)
{
  bvTestAnswerButton(IDCANCEL);  // a Yes/No box has no Cancel and ignores Escape
  EXPECT_EQ(MessageBoxA(nullptr, "Replace?", "t", MB_YESNO), IDNO);
  EXPECT_FALSE(lastShown().answered);
  bvTestAnswerButton(IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "t", MB_OK), IDOK);
  EXPECT_FALSE(lastShown().answered);
}

TEST_F(MessageBoxTest, UnansweredUnderTestEndsAsEscapeWouldWithoutWaiting)
{
  const std::pair<UINT, int> cases[] = {
      {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL},
      {MB_YESNO, IDNO}, {MB_ABORTRETRYIGNORE, IDIGNORE}, {MB_RETRYCANCEL, IDCANCEL},
  };
  for (auto [type, expected] : cases) {
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", type), expected) << type;
    EXPECT_FALSE(lastShown().answered);
  }
  EXPECT_EQ(bvTestShownDialogs().size(), 6u);
}

TEST_F(MessageBoxTest, RecordsTextTitleAndDefaultsTheTitleToError)
{
  bvTestAnswerButton(IDOK);
  MessageBoxA(nullptr, "No Capture Device available!", nullptr, MB_OK | MB_ICONINFORMATION);
  BvShownDialog d = lastShown();
  EXPECT_EQ(d.kind, BvDialogKind::MessageBox);
  EXPECT_EQ(d.title, "Error");
  EXPECT_EQ(d.text, "No Capture Device available!");
  EXPECT_EQ(d.result, IDOK);
  EXPECT_EQ(d.owner, nullptr);
  EXPECT_FALSE(IsWindow(d.hwnd));
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileItRunsAndActiveAfter)
{
  HWND owner = top();
  HWND kid = child(owner, 5, 10, 10, 50, 20);
  SetActiveWindow(owner);
  bvTestPump();
  bool enabledDuring = true;
  HWND activeDuring = nullptr, box = nullptr;
  steps = {[&](HWND d, BvDialogKind) {
    enabledDuring = IsWindowEnabled(owner);
    activeDuring = GetActiveWindow();
    box = d;
    clickItem(d, IDOK);
  }};
  EXPECT_EQ(MessageBoxA(kid, "hello", "Box", MB_OKCANCEL), IDOK);  // a child names its top-level
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(activeDuring, box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);  // destroyed
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  BvShownDialog d = lastShown();
  EXPECT_EQ(d.owner, owner);
  EXPECT_TRUE(d.ownerDisabled);
  EXPECT_TRUE(d.answered);
}

TEST_F(MessageBoxTest, AnOwnerAlreadyDisabledStaysDisabled)
{
  HWND owner = top();
  EnableWindow(owner, FALSE);
  bvTestAnswerButton(IDOK);
  MessageBoxA(owner, "x", "y", MB_OK);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_FALSE(lastShown().ownerDisabled);
}

struct KeyCase {
  UINT type;
  std::vector<int> keys;  // VK codes; negative: with Shift
  int expected;
};

TEST_F(MessageBoxTest, KeyboardEnterEscapeTabAndMnemonics)
{
  const KeyCase cases[] = {
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON3, {VK_RETURN}, IDYES},  // no third button: the first
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},  // Escape does nothing here
      {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_YESNOCANCEL, {-VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
      {MB_RETRYCANCEL, {'R'}, IDRETRY},
  };
  for (const KeyCase& c : cases) {
    steps.clear();
    next = 0;
    for (int k : c.keys) steps.push_back([k](HWND, BvDialogKind) { key(k < 0 ? -k : k, k < 0); });
    EXPECT_EQ(MessageBoxA(nullptr, "q", "t", c.type), c.expected) << c.type << " first key " << c.keys[0];
    EXPECT_TRUE(lastShown().answered) << c.type;
  }
}

TEST_F(MessageBoxTest, AClickOnAButtonPressesIt)
{
  for (int id : {IDYES, IDNO, IDCANCEL}) {
    steps = {[id](HWND d, BvDialogKind) { clickItem(d, id); }};
    next = 0;
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "App", MB_YESNOCANCEL | MB_ICONQUESTION), id);
  }
}

TEST_F(MessageBoxTest, TheCloseBoxActsAsCancel)
{
  steps = {[](HWND d, BvDialogKind) { PostMessageA(d, WM_CLOSE, 0, 0); }};
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(lastShown().answered);
}

TEST_F(MessageBoxTest, AQuitEndsTheBoxAndReachesTheLoopOutside)
{
  steps = {[](HWND, BvDialogKind) { PostQuitMessage(3); }};
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageBoxTest, BadArgumentsMakeNoBox)
{
  HWND gone = top();
  DestroyWindow(gone);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 6), 0);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK | 0x50), 0);
  EXPECT_EQ(MessageBoxA(gone, "x", "y", MB_OK), 0);
  EXPECT_TRUE(bvTestShownDialogs().empty());
}

}  // namespace
