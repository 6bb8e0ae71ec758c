/*
 * Drives EDIT controls with window messages and simulated keys, mouse and wheel, then checks text,
 * selection, scroll position, notification codes and painted pixels. Each test creates its own
 * windows and acts on them, often pumping pending messages before it looks at the result.
 * Notifications gather in a shared log, which tests clear just before the step whose codes they
 * compare. Many steps build on the caret, text or clipboard left by the step before, so their
 * order matters.
 */
#include <functional>
#include <string>

#include "platform/standard_controls/clipboard.h"
#include "support/control_text.h"
#include "tests/platform/ctl_fixture.h"

namespace {

class EditTest : public ControlTest {
protected:
  // The buffer holds 511 characters and a terminator, so longer text comes back cut. Zero filling
  // makes the result empty if nothing is written.
  std::string text(HWND e) {
    char buf[512] = {};
    GetWindowTextA(e, buf, sizeof buf);
    return buf;
  }
  // Both values start at 99, so a message that writes nothing shows up as a mismatch. EM_GETSEL
  // reports the lower end first, so this can't tell which end holds the caret.
  std::pair<DWORD, DWORD> sel(HWND e) {
    DWORD a = 99, b = 99;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
};

TEST_F(EditTest, TypingInsertsAtTheCaretAndNotifiesChange) {
  HWND e = make("EDIT", "", WS_BORDER, 10, 10, 200, 20, 3);
  SetFocus(e);
  bvTestPump();
  // Comparing the whole list also proves that taking focus sends nothing else.
  EXPECT_EQ(codes(3), std::vector<int>{EN_SETFOCUS});
  rec.log.clear();
  type("Hi");
  EXPECT_EQ(text(e), "Hi");
  // Each typed character sends its own EN_UPDATE and EN_CHANGE pair, so two characters give four
  // codes.
  EXPECT_EQ(codes(3), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  // The caret goes from 2 to 1, so "a" lands between "H" and "i" and leaves the caret at 2.
  press(VK_LEFT);
  type("a");
  EXPECT_EQ(text(e), "Hai");
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  // Backspace removes "a", then "H", leaving the caret at 0 before "i". Delete then has to erase
  // forwards.
  press(VK_BACK);
  press(VK_BACK);
  EXPECT_EQ(text(e), "i");
  press(VK_DELETE);
  EXPECT_EQ(text(e), "");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  SetFocus(parent);
  bvTestPump();
  EXPECT_EQ(codes(3).back(), EN_KILLFOCUS);
}

TEST_F(EditTest, SetSelKeepsAnchorAndCaretApart) {
  HWND e = make("EDIT", "abcdefgh", 0, 10, 10, 200, 20, 3);
  SetFocus(e);
  struct Case {
    int start, end;
    DWORD a, b;
  };
  // Each row is the start and end sent, then the ordered pair expected. An end of -1 means the end
  // of the text, 100 is clamped to the length 8, and a start of -5 becomes 0.
  const Case cases[] = {{2, 5, 2, 5}, {5, 2, 2, 5}, {0, -1, 0, 8}, {3, 100, 3, 8}, {-5, 2, 0, 2}};
  for (const Case& c : cases) {
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{c.a, c.b})) << c.start << "," << c.end;
  }
  // Anchor 5, caret 2: Shift+Left moves the caret, the anchor stays.
  SendMessageA(e, EM_SETSEL, 5, 2);
  // The result tells the two ends apart: with the anchor at 5 the selection grows to 1..5, while a
  // caret at 5 would have shrunk it to 2..4.
  press(VK_LEFT, false, true);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{1, 5}));
  // -1 removes the selection, the caret staying where it was.
  SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{1, 1}));
  SendMessageA(e, EM_SETSEL, 2, 6);
  press(VK_RIGHT, false, true);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{2, 7}));
  // With null pointers the answer comes from the return value alone, start in the low word and end
  // in the high word.
  EXPECT_EQ(SendMessageA(e, EM_GETSEL, 0, 0), MAKELONG(2, 7));
}

TEST_F(EditTest, LimitCutsTypedAndReplacedTextButNotSetText) {
  HWND e = make("EDIT", "", 0, 10, 10, 200, 20, 3);
  SendMessageA(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 3);
  SetFocus(e);
  rec.log.clear();
  type("abcde");
  EXPECT_EQ(text(e), "abc");
  // The refused "d" and "e" come last, so EN_MAXTEXT must be the final code.
  EXPECT_EQ(codes(3).back(), EN_MAXTEXT);
  SendMessageA(e, EM_SETSEL, 1, 1);
  // The text already has three characters and nothing is selected, so there is no room for any of
  // "XY".
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
  EXPECT_EQ(text(e), "abc");
  SendMessageA(e, EM_SETSEL, 1, 2);
  // Replacing the selected "b" frees one place: "X" fits and "Y" is cut, which gives "aXc".
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
  EXPECT_EQ(text(e), "aXc");
  SetWindowTextA(e, "longer than three");
  EXPECT_EQ(text(e), "longer than three");
  // The edits above changed the text, so this also shows that setting the text clears the modified
  // flag.
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, MultilineLineArithmetic) {
  HWND e = make("EDIT", "ab\r\ncde\r\n\r\nf", ES_MULTILINE, 10, 10, 200, 100, 3);
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 4);
  struct Case {
    int line, index, length;
  };
  const Case lines[] = {{0, 0, 2}, {1, 4, 3}, {2, 9, 0}, {3, 11, 1}, {4, -1, -1}};
  for (const Case& c : lines) {
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(c.line), 0), c.index) << c.line;
    if (c.index >= 0) {
      // EM_LINELENGTH takes a character position, not a line number, so the line's start index is
      // passed.
      EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(c.index), 0), c.length)
          << c.line;
      EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index), 0), c.line);
    }
  }
  // EM_GETLINE reads the buffer's capacity from its first word, so that must be stored before the
  // call.
  char buf[16] = {};
  *reinterpret_cast<WORD*>(buf) = sizeof buf;
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 3);
  // The copied line has no guaranteed terminator, so the string is built from the returned count.
  EXPECT_EQ(std::string(buf, 3), "cde");
  // The caret's line for -1.
  SendMessageA(e, EM_SETSEL, 5, 5);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 4);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  // Unselected characters on the selected lines: "a" and "de".
  SendMessageA(e, EM_SETSEL, 1, 5);
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 3);
  // A single-line edit is one line.
  HWND one = make("EDIT", "x", 0, 10, 120, 100, 20, 4);
  EXPECT_EQ(SendMessageA(one, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, LineBreaksAreOneStepForTheCaretAndBackspace) {
  HWND e = make("EDIT", "", ES_MULTILINE | ES_WANTRETURN, 10, 10, 200, 100, 3);
  SetFocus(e);
  type("ab");
  press(VK_RETURN);
  type("c");
  EXPECT_EQ(text(e), "ab\r\nc");
  // From 5 the first Left goes to 4, the start of the second line. The next one crosses both break
  // characters at once and lands on 2.
  press(VK_LEFT);
  press(VK_LEFT);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{2, 2}));
  press(VK_DOWN);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  // Home puts the caret just after the break, so a single Backspace must remove both "\r" and "\n"
  // to join the lines.
  press(VK_HOME);
  press(VK_BACK);
  EXPECT_EQ(text(e), "abc");
  // A position inside a line break is moved to its start.
  SetWindowTextA(e, "x\r\ny");
  SendMessageA(e, EM_SETSEL, 2, 2);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{1, 1}));
  // Single-line edits drop everything after the first line break.
  HWND one = make("EDIT", "", 0, 10, 120, 100, 20, 4);
  SendMessageA(one, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("top\r\nrest"));
  EXPECT_EQ(text(one), "top");
}

TEST_F(EditTest, ClipboardCutCopyPasteAndPasswordsStayIn) {
  HWND a = make("EDIT", "hello world", 0, 10, 10, 200, 20, 3);
  HWND b = make("EDIT", "", 0, 10, 40, 200, 20, 4);
  HWND pw = make("EDIT", "secret", ES_PASSWORD, 10, 70, 200, 20, 5);
  // Emptied first so that text left from earlier can't satisfy the copy check.
  bvClipboardSetText("");
  SetFocus(a);
  SendMessageA(a, EM_SETSEL, 0, 5);
  press('C', true);
  EXPECT_EQ(bvClipboardText(), "hello");
  SetFocus(b);
  // The first paste leaves the caret after the inserted text, so the second one is appended.
  press('V', true);
  press('V', true);
  EXPECT_EQ(text(b), "hellohello");
  SetFocus(a);
  SendMessageA(a, EM_SETSEL, 5, 11);
  press('X', true);
  EXPECT_EQ(text(a), "hello");
  EXPECT_EQ(bvClipboardText(), " world");
  // Ctrl+Z brings the cut text back.
  press('Z', true);
  EXPECT_EQ(text(a), "hello world");
  SendMessageA(pw, EM_SETSEL, 0, -1);
  // Neither message may touch the clipboard, which still holds the text cut from the first
  // control, and the cut must not erase the password either.
  SendMessageA(pw, WM_COPY, 0, 0);
  SendMessageA(pw, WM_CUT, 0, 0);
  EXPECT_EQ(bvClipboardText(), " world");
  EXPECT_EQ(text(pw), "secret");
  EXPECT_EQ(SendMessageA(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  // An empty clipboard pastes nothing: the selection is not erased.
  bvClipboardSetText("");
  SendMessageA(a, EM_SETSEL, 0, 5);
  press('V', true);
  EXPECT_EQ(text(a), "hello world");
  // The same rule has to hold when the paste arrives as a message instead of a key.
  SendMessageA(a, WM_PASTE, 0, 0);
  EXPECT_EQ(text(a), "hello world");
}

TEST_F(EditTest, UndoTakesBackTheLastRunOfTyping) {
  HWND e = make("EDIT", "", ES_MULTILINE | WS_VSCROLL, 10, 10, 200, 60, 3);
  SetFocus(e);
  // The rows share one control and run in order, each starting from the text the previous one
  // left. A new row must therefore fit the preceding "after" text.
  const struct {
    const char* what;
    std::function<void()> act;
    const char* before; // the text the next Ctrl+Z brings back
    const char* after;  // the text the steps leave
  } rows[] = {
      {"a word", [&] { type("hello"); }, "", "hello"},
      {"a second word after a move",
       [&] {
         press(VK_END);
         type(" world");
       },
       "hello", "hello world"},
      {"erasing is a run of its own",
       [&] {
         // Both erasures belong to one run, so a single undo restores "ld" together.
         press(VK_BACK);
         press(VK_BACK);
       },
       "hello world", "hello wor"},
      {"a line break goes on the typing",
       [&] {
         press(VK_END);
         type("ld");
         press(VK_RETURN);
         type("bye");
       },
       "hello wor", "hello world\r\nbye"},
      {"a click ends the run",
       [&] {
         // The "s" joins the text before the click, which moves the caret to the start. Undo may
         // then remove only "x", so "before" still ends in "byes".
         type("s");
         POINT p{3, 3};
         ClientToScreen(e, &p);
         bvTestMouseClick(p.x, p.y);
         bvTestPump();
         type("x");
       },
       "hello world\r\nbyes", "xhello world\r\nbyes"},
      {"typing over a selection",
       [&] {
         // Removing the selected "x" and typing "ab" count as one change, so one undo brings "x"
         // back.
         SendMessageA(e, EM_SETSEL, 0, 1);
         type("ab");
       },
       "xhello world\r\nbyes", "abhello world\r\nbyes"},
      {"a paste is its own change",
       [&] {
         bvClipboardSetText("[]");
         press(VK_END, true);
         // The "q" is typed right before the paste to show that undoing the paste leaves it in
         // place.
         type("q");
         press('V', true);
       },
       "abhello world\r\nbyesq", "abhello world\r\nbyesq[]"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.act();
    // A wrong text here would spoil every later row, so the test stops instead of going on.
    ASSERT_EQ(text(e), r.after);
    press('Z', true);
    EXPECT_EQ(text(e), r.before) << "one Ctrl+Z";
    // Undo swaps between two states. The second press also restores the "after" text that the next
    // row needs.
    press('Z', true);
    EXPECT_EQ(text(e), r.after) << "a second Ctrl+Z redoes";
  }
  // Setting the text leaves nothing to undo.
  SetWindowTextA(e, "new");
  type("er");
  press('Z', true);
  EXPECT_EQ(text(e), "new");
  // Still true after an undo, because the undone typing can itself be brought back.
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, ReadOnlyRefusesChangesButSelects) {
  HWND e = make("EDIT", "fixed", ES_READONLY, 10, 10, 200, 20, 3);
  SetFocus(e);
  type("x");
  press(VK_BACK);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(text(e), "fixed");
  press(VK_END, false, false);
  // Moving from 5 to 4 with Shift selects the "d". That selection outlives the style change below,
  // so typing "y" replaces it and gives "fixey".
  press(VK_LEFT, false, true);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{4, 5}));
  SendMessageA(e, EM_SETREADONLY, FALSE, 0);
  EXPECT_FALSE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
  type("y");
  EXPECT_EQ(text(e), "fixey");
  SendMessageA(e, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & ES_READONLY);
}

TEST_F(EditTest, DialogCodes) {
  HWND one = make("EDIT", "", 0, 10, 10, 100, 20, 3);
  HWND multi = make("EDIT", "", ES_MULTILINE, 10, 40, 100, 60, 4);
  HWND wants = make("EDIT", "", ES_MULTILINE | ES_WANTRETURN, 10, 110, 100, 60, 5);
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  EXPECT_EQ(SendMessageA(one, WM_GETDLGCODE, 0, 0), base);
  EXPECT_EQ(SendMessageA(multi, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);
  // WM_GETDLGCODE can carry the key message being asked about. For Enter, a multiline edit without
  // ES_WANTRETURN drops DLGC_WANTALLKEYS, which leaves the key to the dialog.
  MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_EQ(SendMessageA(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base);
  enter.hwnd = wants;
  EXPECT_EQ(SendMessageA(wants, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)),
            base | DLGC_WANTALLKEYS);
}

TEST_F(EditTest, ScrollsToTheCaretAndAnswersItsScrollBar) {
  std::string t;
  // Every line ends in a break, so an empty 21st line follows. Line indexes run from 0 to 20,
  // hence the scroll maximum of 20 below.
  for (int i = 0; i < 20; ++i)
    t += "line " + std::to_string(i) + "\r\n";
  HWND e = make("EDIT", t.c_str(), ES_MULTILINE | WS_VSCROLL, 10, 10, 200, 60, 3);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(t.size()), static_cast<LPARAM>(t.size()));
  // Cleared after the caret is moved, so the single EN_VSCROLL has to come from EM_SCROLLCARET.
  rec.log.clear();
  SendMessageA(e, EM_SCROLLCARET, 0, 0);
  int first = static_cast<int>(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(first, 10);
  EXPECT_EQ(codes(3), std::vector<int>{EN_VSCROLL});
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nPos, first);
  EXPECT_EQ(si.nMax, 20);
  // The thumb position travels in the high word of WPARAM and is an absolute line number, whereas
  // SB_LINEUP steps back by one.
  SendMessageA(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), 0);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  SendMessageA(e, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  SendMessageA(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
  SendMessageA(e, EM_LINESCROLL, 0, 5);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
}

TEST_F(EditTest, TheWheelScrollsAMultilineThreeLinesANotch) {
  std::string t;
  for (int i = 0; i < 20; ++i)
    t += "line " + std::to_string(i) + "\r\n";
  HWND e = make("EDIT", t.c_str(), ES_MULTILINE | WS_VSCROLL, 10, 10, 200, 60, 3);
  HWND single = make("EDIT", "one line", 0, 10, 100, 200, 20, 4);
  SetFocus(e);
  POINT p = centre(e);
  // The pointer is placed over the control because wheel turns go to the window beneath it.
  bvTestMouseMove(p.x, p.y);
  // Turns add up from row to row. One notch is three lines; the first half notch moves nothing but
  // is remembered, so the second completes the step from 3 to 6. Eight notches up stop at 0, and
  // twenty down stop at 17, which is 21 lines less the 4 shown.
  const struct {
    int delta, first;
  } turns[] = {{-WHEEL_DELTA, 3},      {-WHEEL_DELTA, 6},     {WHEEL_DELTA, 3},
               {-WHEEL_DELTA / 2, 3},  {-WHEEL_DELTA / 2, 6}, {8 * WHEEL_DELTA, 0},
               {-20 * WHEEL_DELTA, 17}};
  // 21 lines, four of them shown: the last one stops at the bottom.
  ASSERT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 21);
  for (const auto& turn : turns) {
    rec.log.clear();
    bvTestMouseWheel(turn.delta);
    bvTestPump();
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), turn.first) << turn.delta;
    EXPECT_EQ(GetScrollPos(e, SB_VERT), turn.first);
  }
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{0, 0})) << "the caret stays where it was";
  // A single-line edit leaves the wheel to its parent.
  SetFocus(single);
  const POINT over = centre(single); // the wheel goes to the window under the pointer
  bvTestMouseMove(over.x, over.y);
  rec.log.clear();
  bvTestMouseWheel(-WHEEL_DELTA);
  bvTestPump();
  bool parentGotIt = false;
  for (const Recorded& r : rec.log)
    parentGotIt = parentGotIt || (r.hwnd == parent && r.msg == WM_MOUSEWHEEL);
  EXPECT_TRUE(parentGotIt);
}

TEST_F(EditTest, MouseSetsAndDragsTheSelection) {
  HWND e = make("EDIT", "abcdef", 0, 10, 10, 200, 20, 3);
  RECT r;
  GetWindowRect(e, &r);
  // The point lies to the right of the text, so the caret goes to the end, position 6.
  bvTestMouseClick(r.right - 5, r.top + 8);
  bvTestPump();
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{6, 6}));
  // Enough time passes that the next press can't pair with the earlier click as a double click.
  bvTestAdvanceClock(1000);
  bvTestMouseMove(r.left + 1, r.top + 8);
  bvTestMouseButton(0, true);
  bvTestMouseMove(r.right - 5, r.top + 8);
  bvTestMouseButton(0, false);
  bvTestPump();
  EXPECT_EQ(sel(e), (std::pair<DWORD, DWORD>{0, 6}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Three quick presses at one place select the line there, without its
// break; a third press that comes too late or too far away is a plain
// click, and a double click alone still selects the word.
TEST_F(EditTest, ATripleClickSelectsTheLine) {
  HWND e = make("EDIT", "one two\r\nthree four\r\nfive", ES_MULTILINE, 10, 10, 200, 60, 3);
  RECT r;
  GetWindowRect(e, &r);
  // Inside "four", on the second line.
  const SIZE three = test_text::inControlFont(e, "three f");
  const POINT four{r.left + 1 + three.cx, r.top + 1 + three.cy + three.cy / 2};
  // Sends n clicks with the same pause before each one after the first. Only the last click is
  // shifted by dx, so the earlier ones can still form a double click.
  auto clicks = [&](int n, DWORD apart, int dx) {
    for (int i = 0; i < n; ++i) {
      if (i) bvTestAdvanceClock(apart);
      bvTestMouseClick(four.x + (i == n - 1 ? dx : 0), four.y);
      bvTestPump();
    }
  };
  const int second = 9, secondEnd = 19; // "three four" after "one two\r\n"
  // Rows that select give the selection; the others leave only a caret.
  struct Row {
    const char* what;
    int n;
    DWORD apart;
    int dx;
    bool selects;
    std::pair<DWORD, DWORD> want;
  } rows[] = {
      {"a triple click", 3, 100, 0, true, {second, secondEnd}},
      {"a double click", 2, 100, 0, true, {15, 19}},
      {"a third press too late", 3, GetDoubleClickTime() + 50, 0, false, {}},
      {"a third press too far", 3, 100, 40, false, {}},
  };
  for (const Row& row : rows) {
    // The pause keeps this row's first press from continuing the previous row's clicks, and
    // resetting the selection keeps an old result from passing.
    bvTestAdvanceClock(2000);
    SendMessageA(e, EM_SETSEL, 0, 0);
    clicks(row.n, row.apart, row.dx);
    const std::pair<DWORD, DWORD> got = sel(e);
    if (row.selects)
      EXPECT_EQ(got, row.want) << row.what;
    else
      EXPECT_EQ(got.first, got.second) << row.what << ": a plain click selects nothing";
    EXPECT_EQ(GetCapture(), nullptr) << row.what;
  }

  // A single-line edit: the whole text.
  HWND one = make("EDIT", "alpha beta gamma", 0, 10, 80, 200, 20, 4);
  GetWindowRect(one, &r);
  bvTestAdvanceClock(2000);
  for (int i = 0; i < 3; ++i) {
    if (i) bvTestAdvanceClock(100);
    bvTestMouseClick(r.left + 30, r.top + 8);
    bvTestPump();
  }
  // 16 is the full length of "alpha beta gamma".
  EXPECT_EQ(sel(one), (std::pair<DWORD, DWORD>{0, 16}));
}

TEST_F(EditTest, SelectionIsHighlightedOnlyWhileFocused) {
  HWND e = make("EDIT", "WWWW", 0, 10, 10, 120, 20, 3);
  const std::uint32_t hi = px(GetSysColor(COLOR_HIGHLIGHT));
  // The selection is set without focus, so the text is selected but no highlight may be painted.
  SendMessageA(e, EM_SETSEL, 0, -1);
  bvTestPump();
  EXPECT_EQ(countPixels(e, hi), 0);
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 0, -1);
  bvTestPump();
  EXPECT_GT(countPixels(e, hi), 50);
  SetFocus(parent);
  bvTestPump();
  EXPECT_EQ(countPixels(e, hi), 0);
  // The caret sits after the text when focus comes back with no selection.
  SetFocus(e);
  SendMessageA(e, EM_SETSEL, 4, 4);
  POINT caret{};
  GetCaretPos(&caret);
  // Position 4 is behind four wide letters, so a caret still near the left edge would fail.
  EXPECT_GT(caret.x, 20);
}

TEST_F(EditTest, PasswordShowsStarsAndCtlColorEditPaints) {
  // Static so that the handler below can use the brush without capturing it.
  static HBRUSH green = nullptr;
  green = CreateSolidBrush(RGB(0, 255, 0));
  rec.answer[WM_CTLCOLOREDIT] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    return reinterpret_cast<LRESULT>(green);
  };
  HWND pw = make("EDIT", "il", ES_PASSWORD, 10, 10, 120, 20, 3);
  HWND plain = make("EDIT", "il", 0, 10, 40, 120, 20, 4);
  // This point is well to the right of the short text, so it shows the background brush alone.
  EXPECT_EQ(bvTestWindowPixel(pw, 100, 10), 0x00FF00u);
  // Two stars are wider than "il".
  auto inkWidth = [&](HWND h) {
    int last = -1;
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 20; ++y)
        if (bvTestWindowPixel(h, x, y) != 0x00FF00u) last = x;
    return last;
  };
  EXPECT_GT(inkWidth(pw), inkWidth(plain));
  EXPECT_EQ(text(pw), "il");
  // Both windows paint with the brush, so they go before it is deleted.
  DestroyWindow(pw);
  DestroyWindow(plain);
  DeleteObject(green);
}

} // namespace
