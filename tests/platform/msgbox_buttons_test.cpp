/*
 * Puts up real message boxes under test and checks what ends them, what they show and what is
 * recorded. A test fills steps, which the fixture runs one at a time while the box is up, and may
 * queue a button with bvTestAnswerButton, which is taken after the steps. MessageBoxA returns only
 * once the box has ended, so whatever needs the live window is read inside a step and compared
 * afterwards. The fixture counts the steps run in next, so a test that shows several boxes sets it
 * back to 0 with each new list.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/platform/comdlg_fixture.h"

namespace {

class MessageBoxTest : public DialogTest {};

struct SetCase {
  UINT type;
  // Captions in the order of the child windows, with the & that marks the mnemonic letter; the
  // comparison is exact, so order and & both count.
  std::vector<std::string> texts;
  int answer; // pressed by script
};

TEST_F(MessageBoxTest, EachButtonSetOffersItsButtonsAndReturnsThePressedOne) {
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
    // The captions have to be copied here, as the buttons are gone once MessageBoxA returns.
    steps = {[&](HWND d, BvDialogKind) { seen = buttonTexts(d); }};
    // After the first row next stands at 1, past the end of a list of one step; left there, the
    // new step would not run and seen would stay empty.
    next = 0;
    bvTestAnswerButton(c.answer);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "title", c.type), c.answer) << c.type;
    EXPECT_EQ(seen, c.texts) << c.type;
    EXPECT_TRUE(lastShown().answered);
  }
}

TEST_F(MessageBoxTest, AScriptedButtonTheBoxLacksLeavesItUnanswered) {
  bvTestAnswerButton(IDCANCEL); // no Cancel, and Escape does nothing here
  EXPECT_EQ(MessageBoxA(nullptr, "Failed.", "t", MB_ABORTRETRYIGNORE), IDIGNORE);
  EXPECT_FALSE(lastShown().answered);
  bvTestAnswerButton(IDCANCEL); // a Yes/No box takes it as Escape: No
  EXPECT_EQ(MessageBoxA(nullptr, "Replace?", "t", MB_YESNO), IDNO);
  EXPECT_TRUE(lastShown().answered);
  // An OK box has no Yes, so the button is not taken and IDOK is merely how an unanswered box
  // ends. The result alone looks like a press; the answered flag tells the two apart.
  bvTestAnswerButton(IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "t", MB_OK), IDOK);
  EXPECT_FALSE(lastShown().answered);
}

// Neither a step nor a button is set, so the box ends by itself at once. Abort/Retry/Ignore has no
// Escape answer and falls back to IDIGNORE.
TEST_F(MessageBoxTest, UnansweredUnderTestEndsAsEscapeWouldWithoutWaiting) {
  const std::pair<UINT, int> cases[] = {
      {MB_OK, IDOK},    {MB_OKCANCEL, IDCANCEL},         {MB_YESNOCANCEL, IDCANCEL},
      {MB_YESNO, IDNO}, {MB_ABORTRETRYIGNORE, IDIGNORE}, {MB_RETRYCANCEL, IDCANCEL},
  };
  for (auto [type, expected] : cases) {
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", type), expected) << type;
    EXPECT_FALSE(lastShown().answered);
  }
  // One record for each of the six calls; it also shows that the list starts empty for a test.
  EXPECT_EQ(bvTestShownDialogs().size(), 6u);
}

TEST_F(MessageBoxTest, RecordsTextTitleAndDefaultsTheTitleToError) {
  bvTestAnswerButton(IDOK);
  MessageBoxA(nullptr, "No Capture Device available!", nullptr, MB_OK | MB_ICONINFORMATION);
  BvShownDialog d = lastShown();
  EXPECT_EQ(d.kind, BvDialogKind::MessageBox);
  EXPECT_EQ(d.title, "Error");
  EXPECT_EQ(d.text, "No Capture Device available!");
  EXPECT_EQ(d.result, IDOK);
  EXPECT_EQ(d.owner, nullptr);
  // The record outlives the box: its hwnd is only the old handle value, no longer a window.
  EXPECT_FALSE(IsWindow(d.hwnd));
}

// A short text in a box titled longer than the text: the box is wide enough
// for a window manager's caption (a font half as large again, its icon and
// four buttons) to show the whole title, as for "Error!" over "Invalid image
// size.", which a narrow box showed as "E...!".
TEST_F(MessageBoxTest, TheBoxLeavesACaptionRoomForItsWholeTitle) {
  const char* titles[] = {"Error!", "Capture Device Selection", "About Bivista"};
  for (const char* title : titles) {
    SIZE titleSize{0, 0}, textSize{0, 0};
    int width = 0;
    steps = {[&](HWND d, BvDialogKind) {
      RECT r;
      GetWindowRect(d, &r);
      width = r.right - r.left;
      HDC dc = GetDC(d);
      // The box's own font, as its OK button has it.
      HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(d, IDOK), WM_GETFONT, 0, 0));
      // The old font is put back before ReleaseDC, so the box's font is not left selected in the
      // DC.
      HGDIOBJ old = SelectObject(dc, font);
      GetTextExtentPoint32A(dc, title, int(std::strlen(title)), &titleSize);
      GetTextExtentPoint32A(dc, "OK", 2, &textSize);
      SelectObject(dc, old);
      ReleaseDC(d, dc);
    }};
    next = 0;
    bvTestAnswerButton(IDOK);
    MessageBoxA(nullptr, "OK", title, MB_OK);
    // The title must be wider than the text, or the text alone could make the box wide enough and
    // the next check would prove nothing.
    ASSERT_GT(titleSize.cx, textSize.cx) << title;
    // Half as much again for the caption's larger font, and five button widths for the icon and
    // four buttons. A title of 60 pixels with buttons of 18 would need 60 * 3 / 2 + 5 * 18 = 180.
    EXPECT_GE(width, titleSize.cx * 3 / 2 + 5 * GetSystemMetrics(SM_CXSIZE)) << title;
  }
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileItRunsAndActiveAfter) {
  HWND owner = top();
  HWND kid = child(owner, 5, 10, 10, 50, 20);
  SetActiveWindow(owner);
  bvTestPump();
  // Starts as true so that a step that never ran fails the check below; activeDuring and box would
  // both still be null and compare equal.
  bool enabledDuring = true;
  HWND activeDuring = nullptr, box = nullptr;
  // The owner is enabled again by the time MessageBoxA returns, so its state is taken here, before
  // the click that ends the box.
  steps = {[&](HWND d, BvDialogKind) {
    enabledDuring = IsWindowEnabled(owner);
    activeDuring = GetActiveWindow();
    box = d;
    clickItem(d, IDOK);
  }};
  EXPECT_EQ(MessageBoxA(kid, "hello", "Box", MB_OKCANCEL), IDOK); // a child names its top-level
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(activeDuring, box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr); // destroyed
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  BvShownDialog d = lastShown();
  EXPECT_EQ(d.owner, owner);
  EXPECT_TRUE(d.ownerDisabled);
  EXPECT_TRUE(d.answered);
}

// The box enables again only an owner it disabled itself. ownerDisabled is false here because the
// owner was disabled before the box came up.
TEST_F(MessageBoxTest, AnOwnerAlreadyDisabledStaysDisabled) {
  HWND owner = top();
  EnableWindow(owner, FALSE);
  bvTestAnswerButton(IDOK);
  MessageBoxA(owner, "x", "y", MB_OK);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_FALSE(lastShown().ownerDisabled);
}

// One box and the keys that end it; the close box test uses it too, with keys pressed after the
// close and an empty list where the close is enough.
struct KeyCase {
  UINT type;
  std::vector<int> keys; // VK codes; negative: with Shift
  int expected;
};

TEST_F(MessageBoxTest, KeyboardEnterEscapeTabAndMnemonics) {
  const KeyCase cases[] = {
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON3, {VK_RETURN}, IDYES}, // no third button: the first
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNO, {VK_ESCAPE}, IDNO},                    // a question is answered No
      {MB_ABORTRETRYIGNORE, {VK_ESCAPE, 'R'}, IDRETRY}, // Escape does nothing here
      {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_YESNOCANCEL, {-VK_TAB, VK_RETURN}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
      {MB_RETRYCANCEL, {'R'}, IDRETRY},
  };
  for (const KeyCase& c : cases) {
    steps.clear();
    next = 0;
    // One step a key, so the box handles each before the next. For {-VK_TAB, VK_RETURN} the first
    // step presses Tab with Shift, which moves from Yes round to Cancel, and Enter then gives
    // IDCANCEL.
    for (int k : c.keys)
      steps.push_back([k](HWND, BvDialogKind) { key(k < 0 ? -k : k, k < 0); });
    // The failure message reads keys[0], so a row in this table needs at least one key.
    EXPECT_EQ(MessageBoxA(nullptr, "q", "t", c.type), c.expected)
        << c.type << " first key " << c.keys[0];
    EXPECT_TRUE(lastShown().answered) << c.type;
  }
}

// The manager's close answers as Escape does: No to a question; a box
// that Escape cannot end stays.
TEST_F(MessageBoxTest, TheCloseBoxAnswersAsEscapeDoes) {
  const KeyCase cases[] = {
      {MB_YESNO, {}, IDNO}, {MB_OKCANCEL, {}, IDCANCEL}, {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE}};
  for (const KeyCase& c : cases) {
    steps.clear();
    next = 0;
    steps.push_back([](HWND h, BvDialogKind) { SendMessageA(h, WM_CLOSE, 0, 0); });
    for (int k : c.keys)
      steps.push_back([k](HWND, BvDialogKind) { key(k, false); });
    EXPECT_EQ(MessageBoxA(nullptr, "q", "t", c.type), c.expected) << c.type;
    EXPECT_TRUE(lastShown().answered) << c.type;
  }
}

TEST_F(MessageBoxTest, AClickOnAButtonPressesIt) {
  for (int id : {IDYES, IDNO, IDCANCEL}) {
    steps = {[id](HWND d, BvDialogKind) { clickItem(d, id); }};
    next = 0;
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "App", MB_YESNOCANCEL | MB_ICONQUESTION), id);
  }
}

TEST_F(MessageBoxTest, TheCloseBoxActsAsCancel) {
  // Posted, not sent as in the test above, so the close arrives through the box's own message
  // loop.
  steps = {[](HWND d, BvDialogKind) { PostMessageA(d, WM_CLOSE, 0, 0); }};
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(lastShown().answered);
}

// The box's loop takes the WM_QUIT to end itself and must post it again with its exit code;
// otherwise the program's outer loop would never see it and would run on.
TEST_F(MessageBoxTest, AQuitEndsTheBoxAndReachesTheLoopOutside) {
  steps = {[](HWND, BvDialogKind) { PostQuitMessage(3); }};
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

// The icon's own colour fills much of its square; without an icon flag the
// box has none.
TEST_F(MessageBoxTest, IconsAreDrawnInTheirColoursBesideTheText) {
  struct Row {
    UINT icon;
    // As 0x00RRGGBB, the form the window's pixels are compared in.
    std::uint32_t colour;
  };
  const Row rows[] = {{MB_ICONERROR, 0xFF0000},
                      {MB_ICONWARNING, 0xFFFF00},
                      {MB_ICONINFORMATION, 0x0000FF},
                      {MB_ICONQUESTION, 0x0000FF},
                      {0, 0}};
  for (const Row& r : rows) {
    // Stays -1 if the icon's pixels are never read: the ASSERT in the step leaves only the lambda,
    // and the check after the box then fails.
    int iconPixels = -1, iconCount = 0;
    LONG textLeft = 0, iconRight = 0;
    steps = {[&](HWND d, BvDialogKind) {
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(c, cls, sizeof cls);
        RECT rc;
        // Screen coordinates for icon and text alike, so the two can be compared.
        GetWindowRect(c, &rc);
        if (std::string(cls) == "BvMessageIcon") {
          ++iconCount;
          iconRight = rc.right;
          std::vector<std::uint32_t> px;
          int w = 0, h = 0;
          ASSERT_TRUE(bvTestWindowPixels(c, true, &px, &w, &h));
          iconPixels = static_cast<int>(std::count(px.begin(), px.end(), r.colour));
        }
        if (strcasecmp(cls, "STATIC") == 0) textLeft = rc.left;
      }
    }};
    next = 0;
    bvTestAnswerButton(IDOK);
    MessageBoxA(nullptr, "Something happened.", "t", MB_OK | r.icon);
    if (r.icon) {
      EXPECT_EQ(iconCount, 1) << r.icon;
      // At least a quarter of a 32 by 32 icon, more than 256 pixels of exactly this colour.
      EXPECT_GT(iconPixels, 32 * 32 / 4) << r.icon;
      EXPECT_GT(textLeft, iconRight) << r.icon;
    } else {
      EXPECT_EQ(iconCount, 0);
    }
  }
}

TEST_F(MessageBoxTest, TheBoxGrowsWithItsTextAndKeepsItsLines) {
  RECT small{}, large{};
  std::string shownText;
  steps = {[&](HWND d, BvDialogKind) { GetClientRect(d, &small); }};
  bvTestAnswerButton(IDOK);
  MessageBoxA(nullptr, "Short.", "t", MB_OK);
  steps = {[&](HWND d, BvDialogKind) {
    GetClientRect(d, &large);
    // 0xFFFF is the id of the control that holds the text.
    shownText = itemText(d, 0xFFFF);
  }};
  next = 0;
  bvTestAnswerButton(IDOK);
  MessageBoxA(nullptr, "A much longer first line of text than before\r\nand a second line", "t",
              MB_OK);
  EXPECT_GT(large.right, small.right);
  EXPECT_GT(large.bottom, small.bottom);
  // The control gets a bare \n for each \r\n, while the record keeps the caller's text unchanged.
  EXPECT_EQ(shownText, "A much longer first line of text than before\nand a second line");
  EXPECT_EQ(lastShown().text, "A much longer first line of text than before\r\nand a second line");
}

TEST_F(MessageBoxTest, HugeTextsWrapAndTheBoxStaysOnTheScreen) {
  std::string words;
  for (int i = 0; i < 3000; ++i)
    words += "word" + std::to_string(i % 10) + " ";
  // Three ways to outgrow the screen: 18000 characters that can wrap at spaces, one word of 32767
  // letters with no place to break, and 4000 line breaks for height.
  const std::string texts[] = {words, std::string(32767, 'W'), std::string(4000, '\n') + "end"};
  for (const std::string& text : texts) {
    RECT box{};
    int widest = 0;
    steps = {[&](HWND d, BvDialogKind) {
      GetWindowRect(d, &box);
      RECT s;
      GetWindowRect(GetDlgItem(d, 0xFFFF), &s);
      widest = s.right - s.left;
    }};
    next = 0;
    bvTestAnswerButton(IDOK);
    // The title of 5000 letters would demand a huge box by the caption rule, so the screen's limit
    // has to win over it.
    EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), std::string(5000, 'T').c_str(), MB_OK), IDOK);
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(box.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The text takes at most five eighths of the screen's width, with 4 pixels of slack: 1280 * 5
    // / 8 + 4 = 804 on a screen 1280 wide.
    EXPECT_LE(widest, GetSystemMetrics(SM_CXSCREEN) * 5 / 8 + 4);
  }
}

// Refused are a button set one past MB_RETRYCANCEL (5), an icon value past MB_ICONINFORMATION
// (0x40) and a destroyed owner. Each returns 0 and leaves no record.
TEST_F(MessageBoxTest, BadArgumentsMakeNoBox) {
  HWND gone = top();
  DestroyWindow(gone);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 6), 0);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK | 0x50), 0);
  EXPECT_EQ(MessageBoxA(gone, "x", "y", MB_OK), 0);
  EXPECT_TRUE(bvTestShownDialogs().empty());
}

} // namespace
