// The EDIT class: single-line and multiline (no word wrap) text with an
// anchor and a caret, password and read-only forms, a length limit, tab
// stops, its own scrolling (the wheel too), cut/copy/paste on the process
// clipboard, one level of undo and the EN_ notifications. Characters typed
// one after another, or erased one after another, are one change to undo:
// any other change, a caret move or a new selection ends the run.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/standard_controls/clipboard.h"
#include "platform/standard_controls/controls_internal.h"
#include "platform/standard_controls/edit_model.h"

namespace bvctl {
namespace {

// Pixels kept clear at the left and right edges. scrollCaret takes it off the client width twice,
// and syncScrollBars adds it twice to the widest line.
constexpr int kMargin = 1;

// One record for each window, held by table() from WM_NCCREATE to WM_NCDESTROY. Read-only,
// password, case and alignment are not copied here: they stay in the window's style bits, which
// the code reads each time it needs them.
struct Edit {
  EditModel m;
  // Caps what replaceSelection may add, not what the edit may hold: text from creation or
  // WM_SETTEXT can be longer. Multiline edits start at 0x7FFFFFFE instead.
  int limit = 32767;
  char password = '*';
  bool modified = false;
  bool focused = false;
  // True from a press until its release while the pointer drags a selection; losing the capture
  // clears it too.
  bool tracking = false;
  HFONT font = nullptr;
  int firstLine = 0;
  // Pixels the text is shifted left, whereas firstLine counts lines.
  int xOffset = 0;
  std::vector<int> tabs; // in dialog units; empty: every 32
  // One level of undo: the text and selection before the last change.
  bool canUndo = false;
  EditModel undo;
  // The run of typing or erasing the last change began, and where its
  // caret stands: the next key at that caret goes on it.
  enum class Run { None, Typing, Erasing } run = Run::None;
  int runEnd = 0;
  int wheel = 0; // wheel turns short of a notch
  // The last double click, which a third press soon after and close by
  // makes a triple click.
  bool doubleClicked = false;
  DWORD doubleTime = 0;
  POINT doubleAt{};
};

using Run = Edit::Run;

// Forgets the run but keeps its undo point: undo still works, and the next key saves a new point
// instead of joining the old one.
void endRun(Edit* e) {
  e->run = Run::None;
}

// Whether a change of this kind goes on the current run.
bool continues(const Edit* e, Run kind) {
  // After "ab" is typed at offset 5, the caret and runEnd are both 7, so a "c" typed there joins
  // the run. With a selection, or a caret elsewhere, it would start a new undo point.
  return kind != Run::None && e->run == kind && e->m.anchor == e->m.caret &&
         e->m.caret == e->runEnd;
}

StateTable<Edit>& table() {
  static StateTable<Edit> t;
  return t;
}

// Read from the window at each call, so a change of style, as EM_SETREADONLY makes, takes effect
// at the next message.
DWORD style(HWND h) {
  return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}
bool multiline(HWND h) {
  return style(h) & ES_MULTILINE;
}

// A device context with the control's font selected for as long as the object lives. The
// destructor puts the old font back before it releases the context, so every return path leaves it
// as it was found.
struct Measure {
  HWND h;
  HDC hdc;
  bool own;
  HGDIOBJ old;
  Measure(HWND hw, Edit* e) : h(hw), hdc(GetDC(hw)), own(true) {
    old = SelectObject(hdc, controlFont(e->font));
  }
  ~Measure() {
    SelectObject(hdc, old);
    if (own) ReleaseDC(h, hdc);
  }
};

int avgChar(HDC hdc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  return tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
}

// The text of one line as shown: password characters in a password edit.
std::string shownLine(HWND h, Edit* e, int line) {
  // The result has as many characters as the line, masked or not, so an index into it plus
  // lineStart is an offset in the text. A line that does not exist comes back empty.
  int a = e->m.lineStart(line), b = e->m.lineEnd(line);
  if (a < 0) return std::string();
  std::string s = e->m.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
  if ((style(h) & ES_PASSWORD) && !multiline(h) && e->password) s.assign(s.size(), e->password);
  return s;
}

// Returns the first stop strictly beyond x, so a tab always has some width. With a unit of 8 and
// no stops set, 32 units make 64 pixels: x = 10 gives 64 and x = 64 gives 128. With stops 20 and
// 60 (40 and 120 pixels) the interval of 80 repeats, so x = 130 gives 200.
int nextTab(HDC hdc, Edit* e, int x) {
  int unit = avgChar(hdc);
  std::vector<int> stops;
  if (e->tabs.empty())
    stops.push_back(32);
  else
    stops = e->tabs;
  // Explicit stops in dialog units (a quarter of the average width), the
  // last interval repeated.
  int last = 0;
  for (int t : stops) {
    int px = t * unit / 4;
    // Taking the first match relies on ascending stops, which EM_SETTABSTOPS ensures by sorting.
    if (px > x) return px;
    last = px;
  }
  int step = stops.size() == 1 ? stops[0] * unit / 4
                               : (stops.size() > 1 ? last - stops[stops.size() - 2] * unit / 4 : 0);
  // Two equal stops at the end, such as 40 and 40, make an interval of zero, and the loop below
  // would never end. Eight average characters stand in for it.
  if (step <= 0) step = 8 * unit;
  int p = last;
  while (p <= x)
    p += step;
  return p;
}

// Width of the first n characters of a shown line, tabs expanded.
int widthOf(HDC hdc, Edit* e, const std::string& s, int n) {
  int x = 0;
  int run = 0;
  // Text between tabs is measured as a whole run, and a tab then moves x to its stop. The loop
  // goes one step past the last character wanted so that the final run is added too. Since x
  // counts from the start of the line, scrolling does not shift the stops.
  for (int i = 0; i <= n && i <= static_cast<int>(s.size()); ++i) {
    bool end = i == n || i == static_cast<int>(s.size());
    if (end || s[static_cast<size_t>(i)] == '\t') {
      SIZE sz{};
      if (i > run) GetTextExtentPoint32A(hdc, s.c_str() + run, i - run, &sz);
      x += sz.cx;
      if (end) break;
      x = nextTab(hdc, e, x);
      run = i + 1;
    }
  }
  return x;
}

int lineWidth(HDC hdc, Edit* e, const std::string& s) {
  return widthOf(hdc, e, s, static_cast<int>(s.size()));
}

// Where a line starts on screen (alignment for single-line edits).
int lineX(HWND h, HDC hdc, Edit* e, const std::string& s) {
  RECT rc;
  GetClientRect(h, &rc);
  int width = lineWidth(hdc, e, s);
  DWORD st = style(h);
  // In a client 100 pixels wide, a line of 40 starts at 1 by default, at 30 when centred and at 59
  // when right-aligned, before the scroll offset is taken off.
  int x = kMargin;
  if (st & ES_CENTER)
    x = (rc.right - width) / 2;
  else if (st & ES_RIGHT)
    x = rc.right - kMargin - width;
  return x - e->xOffset;
}

int visibleLines(HWND h, HDC hdc) {
  RECT rc;
  GetClientRect(h, &rc);
  // Counts whole lines only: 70 pixels at 16 a line make 4. The result is at least 1, so paging
  // still moves in a control lower than one line.
  int n = rc.bottom / lineHeight(hdc);
  return n > 0 ? n : 1;
}

int posFromPoint(HWND h, Edit* e, int x, int y) {
  Measure me(h, e);
  int lh = lineHeight(me.hdc);
  // A y above the client needs its own case because dividing, say, -5 by the line height gives 0.
  // Line -1 lies just above the first one shown, so dragging there makes moveCaret scroll up.
  int line = multiline(h) ? e->firstLine + (y < 0 ? -1 : y / lh) : 0;
  line = std::max(0, std::min(line, e->m.lineCount() - 1));
  std::string s = shownLine(h, e, line);
  int x0 = lineX(h, me.hdc, e, s);
  int best = 0;
  for (int i = 0; i <= static_cast<int>(s.size()); ++i) {
    int cx = x0 + widthOf(me.hdc, e, s, i);
    if (i > 0) {
      int px = x0 + widthOf(me.hdc, e, s, i - 1);
      // A point in the left half of a character goes before it, one in the right half after it.
      // For a character from 10 to 18 the border is 14: x = 13 stops before it, x = 14 goes past.
      if (x < (px + cx + 1) / 2) break;
    }
    best = i;
  }
  return e->m.lineStart(line) + best;
}

// An edit's bars stay while the text fits, shown without a thumb.
void syncScrollBars(HWND h, Edit* e) {
  DWORD st = style(h);
  if (!(st & (WS_VSCROLL | WS_HSCROLL))) return;
  Measure me(h, e);
  if (st & WS_VSCROLL) {
    // The range ends at the last line and the page is the count of visible lines, so the thumb
    // stops where scrollRequest does: with 10 lines and 4 visible, at 9 - 4 + 1 = 6.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  e->m.lineCount() - 1,
                  static_cast<UINT>(visibleLines(h, me.hdc)),
                  e->firstLine,
                  0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    int widest = 0;
    // Every line is measured at each call, so the cost grows with the text; only an edit with
    // WS_HSCROLL pays it.
    for (int i = 0; i < e->m.lineCount(); ++i)
      widest = std::max(widest, lineWidth(me.hdc, e, shownLine(h, e, i)));
    RECT rc;
    GetClientRect(h, &rc);
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  widest + 2 * kMargin,
                  static_cast<UINT>(std::max<LONG>(rc.right, 1)),
                  e->xOffset,
                  0};
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
}

void placeCaret(HWND h, Edit* e) {
  // The caret is shared by all windows of the thread, so an edit without the focus must not move
  // it.
  if (!e->focused) return;
  Measure me(h, e);
  int line = e->m.lineOf(e->m.caret);
  std::string s = shownLine(h, e, line);
  int x = lineX(h, me.hdc, e, s) + widthOf(me.hdc, e, s, e->m.caret - e->m.lineStart(line));
  int y = (line - e->firstLine) * lineHeight(me.hdc);
  SetCaretPos(x, y);
}

// Scrolls so that the caret shows; notifies EN_VSCROLL / EN_HSCROLL.
void scrollCaret(HWND h, Edit* e) {
  Measure me(h, e);
  RECT rc;
  GetClientRect(h, &rc);
  int line = e->m.lineOf(e->m.caret);
  int oldFirst = e->firstLine, oldX = e->xOffset;
  if (multiline(h)) {
    int vis = visibleLines(h, me.hdc);
    if (line < e->firstLine) e->firstLine = line;
    if (line >= e->firstLine + vis) e->firstLine = line - vis + 1;
  }
  std::string s = shownLine(h, e, line);
  int cx = widthOf(me.hdc, e, s, e->m.caret - e->m.lineStart(line));
  int room = rc.right - 2 * kMargin;
  // A centred or right-aligned single-line edit gets no offset here: lineX places its text by the
  // width alone.
  if (!(style(h) & (ES_CENTER | ES_RIGHT)) || multiline(h)) {
    if (cx < e->xOffset) e->xOffset = std::max(0, cx - room / 3);
    // Goes a third of the room further than needed, so that typing at the edge does not scroll at
    // every key. With a room of 90 and the caret at 100, the offset becomes 40 and the caret shows
    // 60 pixels in.
    if (cx > e->xOffset + room) e->xOffset = cx - room + room / 3;
  }
  if (e->firstLine != oldFirst || e->xOffset != oldX) {
    InvalidateRect(h, nullptr, TRUE);
    if (e->firstLine != oldFirst) notifyParent(h, EN_VSCROLL);
    if (e->xOffset != oldX) notifyParent(h, EN_HSCROLL);
  }
  // Done even when nothing scrolled, because the text or the window size may have changed the
  // range or the page.
  syncScrollBars(h, e);
}

void changed(HWND h, Edit* e, bool notify) {
  e->modified = true;
  InvalidateRect(h, nullptr, TRUE);
  // Scrolling comes before placing the caret, whose screen position is worked out from firstLine
  // and xOffset. EN_UPDATE and EN_CHANGE go last, when text, selection and view agree.
  scrollCaret(h, e);
  placeCaret(h, e);
  if (notify) {
    notifyParent(h, EN_UPDATE);
    notifyParent(h, EN_CHANGE);
  }
}

// For changes of caret or selection alone: the text is the same, so the modified flag and the undo
// point stay untouched.
void selectionMoved(HWND h, Edit* e) {
  InvalidateRect(h, nullptr, FALSE);
  scrollCaret(h, e);
  placeCaret(h, e);
}

// Replaces the selection with `in` as typed or pasted: the limit cuts it
// (EN_MAXTEXT), single-line edits keep only the first line. A change that
// goes on the current run keeps the undo point the run began with.
void replaceSelection(HWND h, Edit* e, std::string in, bool saveUndo, Run kind = Run::None,
                      bool onRun = false) {
  DWORD st = style(h);
  if (!multiline(h)) {
    size_t nl = in.find_first_of("\r\n");
    if (nl != std::string::npos) in.resize(nl);
  }
  if (st & ES_UPPERCASE)
    for (char& c : in)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (st & ES_LOWERCASE)
    for (char& c : in)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int a = e->m.selStart(), b = e->m.selEnd();
  // The selection is about to go, so its length counts as free: a limit of 10, 9 characters and 3
  // of them selected leave room for 4.
  long long room = static_cast<long long>(e->limit) - (e->m.length() - (b - a));
  // Text from WM_SETTEXT may already exceed the limit; then nothing can be added, but a selection
  // can still be deleted.
  if (room < 0) room = 0;
  bool cut = static_cast<long long>(in.size()) > room;
  if (cut) {
    in.resize(static_cast<size_t>(room));
    // Never keep half of a line break.
    if (!in.empty() && in.back() == '\r') in.pop_back();
  }
  // With nothing to remove or insert, no undo point is spent and no EN_CHANGE is sent, but a key
  // refused by a full edit still reports EN_MAXTEXT.
  if (a == b && in.empty()) {
    if (cut) notifyParent(h, EN_MAXTEXT);
    return;
  }
  if (saveUndo && !onRun) {
    // Saved before the text is touched. Backspace and Delete have selected their character by now,
    // so undo brings it back selected.
    e->undo = e->m;
    e->canUndo = true;
  }
  e->m.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), in);
  e->m.anchor = e->m.caret = a + static_cast<int>(in.size());
  // The run is recorded before changed() notifies the parent: if its handler sets the text or the
  // selection, that must end the run, and writing these fields afterwards would revive it.
  e->run = kind;
  e->runEnd = e->m.caret;
  changed(h, e, true);
  if (cut) notifyParent(h, EN_MAXTEXT);
}

void copySelection(HWND h, Edit* e) {
  if (style(h) & ES_PASSWORD) return; // a password is never copied out
  int a = e->m.selStart(), b = e->m.selEnd();
  // Without a selection the clipboard keeps what it had.
  if (a == b) return;
  bvClipboardSetText(e->m.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

bool readOnly(HWND h) {
  return style(h) & ES_READONLY;
}

// Whether a press is the third of a triple click: it follows a double
// click within the double-click time and rectangle. Any press ends the
// chance.
bool thirdClick(Edit* e, LPARAM lp) {
  if (!e->doubleClicked) return false;
  // Cleared before the tests below, so a press that comes too late or too far away uses up the
  // chance as well.
  e->doubleClicked = false;
  const int dx = std::abs(GET_X_LPARAM(lp) - e->doubleAt.x);
  const int dy = std::abs(GET_Y_LPARAM(lp) - e->doubleAt.y);
  // The subtraction is unsigned, so it stays right when the tick count wraps to zero. The
  // double-click sizes are full widths centred on the earlier click, hence half of them to each
  // side: a width of 4 allows 2 pixels either way.
  return GetMessageTime() - e->doubleTime <= GetDoubleClickTime() &&
         dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 && dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void moveCaret(HWND h, Edit* e, int pos, bool extend) {
  // Ends the run even if the caret comes back to the same place: after "ab", Left, Right and "c",
  // one undo takes away only the "c".
  endRun(e);
  e->m.caret = e->m.clampPos(pos);
  if (!extend) e->m.anchor = e->m.caret;
  selectionMoved(h, e);
}

// Keeps the pixel column rather than the character index, so lines with tabs or letters of
// different widths stay aligned. The column is taken anew from the caret at each call, so passing
// through a short line moves it left for good.
int verticalMove(HWND h, Edit* e, int lines) {
  Measure me(h, e);
  int line = e->m.lineOf(e->m.caret);
  std::string s = shownLine(h, e, line);
  int x = widthOf(me.hdc, e, s, e->m.caret - e->m.lineStart(line));
  int target = std::max(0, std::min(line + lines, e->m.lineCount() - 1));
  std::string t = shownLine(h, e, target);
  int best = 0;
  for (int i = 0; i <= static_cast<int>(t.size()); ++i) {
    // Takes the last position not beyond x, unlike posFromPoint, which takes the nearest: with
    // positions at 0, 9, 18 and 27, a column of 26 lands at 18.
    if (widthOf(me.hdc, e, t, i) > x) break;
    best = i;
  }
  return e->m.lineStart(target) + best;
}

void keyDown(HWND h, Edit* e, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  EditModel& m = e->m;
  switch (vk) {
  case VK_LEFT:
    // Without Shift, an arrow first collapses a selection to its edge on that side instead of
    // moving on from the caret, and Ctrl makes no difference then.
    if (!shift && m.anchor != m.caret)
      moveCaret(h, e, m.selStart(), false);
    else
      moveCaret(h, e, ctrl ? m.wordLeft(m.caret) : m.prev(m.caret), shift);
    break;
  case VK_RIGHT:
    if (!shift && m.anchor != m.caret)
      moveCaret(h, e, m.selEnd(), false);
    else
      moveCaret(h, e, ctrl ? m.wordRight(m.caret) : m.next(m.caret), shift);
    break;
  case VK_HOME: moveCaret(h, e, ctrl ? 0 : m.lineStart(m.lineOf(m.caret)), shift); break;
  case VK_END: moveCaret(h, e, ctrl ? m.length() : m.lineEnd(m.lineOf(m.caret)), shift); break;
  case VK_UP:
  case VK_DOWN:
    // In a single-line edit, Up and Down act as Left and Right.
    if (multiline(h))
      moveCaret(h, e, verticalMove(h, e, vk == VK_UP ? -1 : 1), shift);
    else
      moveCaret(h, e, vk == VK_UP ? m.prev(m.caret) : m.next(m.caret), shift);
    break;
  case VK_PRIOR:
  case VK_NEXT:
    if (multiline(h)) {
      Measure me(h, e);
      int page = visibleLines(h, me.hdc);
      moveCaret(h, e, verticalMove(h, e, vk == VK_PRIOR ? -page : page), shift);
    }
    break;
  case VK_DELETE:
    if (readOnly(h)) break;
    if (shift) {
      // Sent as a message so that the rules of WM_CUT apply, among them that a password edit cuts
      // nothing.
      SendMessageA(h, WM_CUT, 0, 0);
    } else {
      // Selects the next character, which replaceSelection then removes as it would any selection.
      // No run kind is passed, so each Delete is an undo step of its own, unlike Backspace.
      if (m.anchor == m.caret) m.caret = m.next(m.caret);
      replaceSelection(h, e, std::string(), true);
    }
    break;
  case VK_INSERT:
    if (ctrl)
      SendMessageA(h, WM_COPY, 0, 0);
    else if (shift)
      SendMessageA(h, WM_PASTE, 0, 0);
    break;
  default: break;
  }
}

void charTyped(HWND h, Edit* e, char c) {
  EditModel& m = e->m;
  // These control codes come before the read-only test so that selecting all and copying work in a
  // read-only edit; the cut, paste and undo handlers test for it themselves.
  switch (static_cast<unsigned char>(c)) {
  case 0x01: // Ctrl+A
    endRun(e);
    m.anchor = 0;
    m.caret = m.length();
    selectionMoved(h, e);
    return;
  case 0x03: SendMessageA(h, WM_COPY, 0, 0); return;
  case 0x16: SendMessageA(h, WM_PASTE, 0, 0); return;
  case 0x18: SendMessageA(h, WM_CUT, 0, 0); return;
  case 0x1A: SendMessageA(h, WM_UNDO, 0, 0); return;
  default: break;
  }
  if (readOnly(h)) return;
  if (c == '\b') {
    // Must be asked before the next line selects the character to erase, because continues() needs
    // an empty selection.
    const bool onRun = continues(e, Run::Erasing);
    if (m.anchor == m.caret) m.anchor = m.prev(m.caret);
    replaceSelection(h, e, std::string(), true, Run::Erasing, onRun);
    return;
  }
  const bool onRun = continues(e, Run::Typing);
  if (c == '\r' || c == '\n') {
    // Either character is stored as the pair "\r\n". A single-line edit ignores the key.
    if (multiline(h)) replaceSelection(h, e, "\r\n", true, Run::Typing, onRun);
    return;
  }
  if (c == '\t') {
    if (multiline(h)) replaceSelection(h, e, "\t", true, Run::Typing, onRun);
    return;
  }
  if (static_cast<unsigned char>(c) < 0x20) return;
  // Applies to typed characters only: WM_PASTE and EM_REPLACESEL go straight to replaceSelection.
  if ((style(h) & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(c))) return;
  replaceSelection(h, e, std::string(1, c), true, Run::Typing, onRun);
}

void drawLine(HWND h, HDC hdc, Edit* e, int line, int y, COLORREF text, COLORREF back) {
  std::string s = shownLine(h, e, line);
  int x0 = lineX(h, hdc, e, s);
  int start = e->m.lineStart(line);
  // The selection as indices into this line. For a line of 5 characters starting at offset 10, a
  // selection from 12 to 20 gives 2 to 5. On a line outside the selection, b does not exceed a and
  // nothing is highlighted.
  int a = std::max(0, e->m.selStart() - start),
      b = std::min<int>(static_cast<int>(s.size()), e->m.selEnd() - start);
  bool showSel = (e->focused || (style(h) & ES_NOHIDESEL)) && e->m.anchor != e->m.caret;
  // Runs split at tabs and at the selection edges.
  int i = 0;
  while (i < static_cast<int>(s.size())) {
    bool sel = showSel && i >= a && i < b;
    int j = i;
    while (j < static_cast<int>(s.size()) && s[static_cast<size_t>(j)] != '\t' &&
           (showSel && j >= a && j < b) == sel)
      ++j;
    // Measured from the start of the line rather than added up run by run, so the text stands
    // where placeCaret and posFromPoint reckon it.
    int x = x0 + widthOf(hdc, e, s, i);
    // The character at i always matches its own selection state, so only a tab can stop the scan
    // at once. Its gap is filled when selected and no glyph is drawn.
    if (j == i) { // a tab
      int x2 = x0 + widthOf(hdc, e, s, i + 1);
      if (sel) {
        RECT r{x, y, x2, y + lineHeight(hdc)};
        HBRUSH br = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(hdc, &r, br);
        DeleteObject(br);
      }
      ++i;
      continue;
    }
    SetTextColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    SetBkColor(hdc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back);
    // Unselected text is drawn transparent so that the background brush, which may be the
    // parent's, shows between the letters.
    SetBkMode(hdc, sel ? OPAQUE : TRANSPARENT);
    TextOutA(hdc, x, y, s.c_str() + i, j - i);
    i = j;
  }
  // A selected line break shows as a narrow highlighted cell.
  if (showSel && e->m.selEnd() > e->m.lineEnd(line) && e->m.selStart() <= e->m.lineEnd(line) &&
      line + 1 < e->m.lineCount()) {
    // The cell is half an average character plus one pixel wide, 5 pixels for a unit of 8, so even
    // a selected empty line shows.
    int x = x0 + lineWidth(hdc, e, s);
    RECT r{x, y, x + avgChar(hdc) / 2 + 1, y + lineHeight(hdc)};
    HBRUSH br = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(hdc, &r, br);
    DeleteObject(br);
  }
}

void paint(HWND h, HDC hdc, Edit* e) {
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ old = SelectObject(hdc, controlFont(e->font));
  bool grey = readOnly(h) || !IsWindowEnabled(h);
  // A read-only or disabled edit asks for its colours as a static control does, so the parent gets
  // WM_CTLCOLORSTATIC for it.
  HBRUSH bg = controlColor(h, hdc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                           grey ? COLOR_BTNFACE : COLOR_WINDOW);
  // Comes after the parent's answer and overrides its text colour in a disabled or read-only edit;
  // its brush and background colour stay.
  if (!IsWindowEnabled(h))
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  else if (grey)
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  // Kept aside because drawLine changes the colours of the device context from run to run.
  COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  FillRect(hdc, &rc, bg);
  int lh = lineHeight(hdc);
  int last = multiline(h) ? std::min(e->m.lineCount(), e->firstLine + visibleLines(h, hdc) + 1) : 1;
  for (int line = multiline(h) ? e->firstLine : 0; line < last; ++line)
    drawLine(h, hdc, e, line, (line - (multiline(h) ? e->firstLine : 0)) * lh, text, back);
  SelectObject(hdc, old);
}

void scrollRequest(HWND h, Edit* e, UINT code, int thumb, bool vertical) {
  Measure me(h, e);
  if (vertical) {
    int vis = visibleLines(h, me.hdc);
    // The last line stops at the bottom, where the bar's thumb stops too.
    int maxFirst = std::max(0, e->m.lineCount() - vis);
    int f = e->firstLine;
    switch (code) {
    case SB_LINEUP: f -= 1; break;
    case SB_LINEDOWN: f += 1; break;
    case SB_PAGEUP: f -= vis; break;
    case SB_PAGEDOWN: f += vis; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: f = thumb; break;
    case SB_TOP: f = 0; break;
    case SB_BOTTOM: f = maxFirst; break;
    default: return;
    }
    // Callers may ask for any line, as the wheel does: with 10 lines and 4 visible, -3 becomes 0
    // and 9 becomes 6. A request that changes nothing then ends without a notification or a
    // repaint.
    f = std::max(0, std::min(f, maxFirst));
    if (f == e->firstLine) return;
    e->firstLine = f;
    notifyParent(h, EN_VSCROLL);
  } else {
    RECT rc;
    GetClientRect(h, &rc);
    int unit = avgChar(me.hdc);
    int x = e->xOffset;
    switch (code) {
    case SB_LINELEFT: x -= unit; break;
    case SB_LINERIGHT: x += unit; break;
    case SB_PAGELEFT: x -= rc.right; break;
    case SB_PAGERIGHT: x += rc.right; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = thumb; break;
    case SB_LEFT: x = 0; break;
    default: return;
    }
    x = std::max(0, x);
    if (x == e->xOffset) return;
    e->xOffset = x;
    notifyParent(h, EN_HSCROLL);
  }
  InvalidateRect(h, nullptr, TRUE);
  syncScrollBars(h, e);
  // The caret keeps its place in the text and may leave the view; its next move brings it back
  // through scrollCaret.
  placeCaret(h, e);
}

} // namespace

LRESULT CALLBACK editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Edit* e = table().get(h);
  // Some messages arrive before WM_NCCREATE has made the record or after WM_NCDESTROY has removed
  // it; the cases below may count on having one.
  if (!e && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    e = table().create(h);
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // The name may be a resource number rather than a pointer, and must not be read as a string
    // then.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
      e->m.text = cs->lpszName;
      if (!(cs->style & ES_MULTILINE)) {
        size_t nl = e->m.text.find_first_of("\r\n");
        if (nl != std::string::npos) e->m.text.resize(nl);
      }
    }
    if (cs && (cs->style & ES_MULTILINE)) e->limit = 0x7FFFFFFE;
    return DefWindowProcA(h, msg, wp, lp);
  }
  // The record is gone after destroy(), so nothing may use it past this point.
  case WM_NCDESTROY: table().destroy(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_CREATE: syncScrollBars(h, e); return 0;
  // paint() fills the whole client area itself, so erasing first would only cause flicker.
  case WM_ERASEBKGND: return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(h, hdc, e);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_SIZE:
    scrollCaret(h, e);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (multiline(h)) {
      code |= DLGC_WANTALLKEYS;
      // Enter goes to the default button unless the edit wants it; Esc
      // always goes to the dialog.
      auto* m = reinterpret_cast<MSG*>(lp);
      if (m && m->message == WM_KEYDOWN &&
          ((m->wParam == VK_RETURN && !(style(h) & ES_WANTRETURN)) || m->wParam == VK_ESCAPE))
        code &= ~DLGC_WANTALLKEYS;
    }
    return code;
  }
  case WM_SETFOCUS: {
    // Set first, since placeCaret does nothing without it. The new caret stays hidden until
    // ShowCaret, after it has been put in its place.
    e->focused = true;
    Measure me(h, e);
    CreateCaret(h, nullptr, 1, lineHeight(me.hdc));
    placeCaret(h, e);
    ShowCaret(h);
    InvalidateRect(h, nullptr, FALSE);
    notifyParent(h, EN_SETFOCUS);
    return 0;
  }
  case WM_KILLFOCUS:
    e->focused = false;
    // Ends a drag in progress, since the release brings WM_CAPTURECHANGED.
    if (GetCapture() == h) ReleaseCapture();
    DestroyCaret();
    InvalidateRect(h, nullptr, FALSE);
    notifyParent(h, EN_KILLFOCUS);
    return 0;
  case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
  case WM_SETFONT:
    e->font = reinterpret_cast<HFONT>(wp);
    if (e->focused) {
      Measure me(h, e);
      // The caret is as high as a line, so a new font needs a new caret, and that one starts
      // hidden.
      CreateCaret(h, nullptr, 1, lineHeight(me.hdc));
      placeCaret(h, e);
      ShowCaret(h);
    }
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
  case WM_SETTEXT: {
    // Setting the text is not limited and empties the undo.
    std::string t = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    if (!multiline(h)) {
      size_t nl = t.find_first_of("\r\n");
      if (nl != std::string::npos) t.resize(nl);
    }
    e->m.text = t;
    e->m.anchor = e->m.caret = 0;
    e->firstLine = 0;
    e->xOffset = 0;
    e->canUndo = false;
    endRun(e);
    changed(h, e, true);
    // changed() has just set the flag, but text set by the program does not count as modified.
    e->modified = false;
    return TRUE;
  }
  case WM_GETTEXT: {
    if (!lp || wp == 0) return 0;
    // The size in wp includes the terminating zero: a buffer of 5 gets 4 characters of "abcdef"
    // and the return value is 4.
    size_t n = std::min<size_t>(e->m.text.size(), static_cast<size_t>(wp) - 1);
    std::memcpy(reinterpret_cast<char*>(lp), e->m.text.data(), n);
    reinterpret_cast<char*>(lp)[n] = '\0';
    return static_cast<LRESULT>(n);
  }
  case WM_GETTEXTLENGTH: return e->m.length();
  case WM_KEYDOWN: keyDown(h, e, wp); return 0;
  case WM_CHAR: charTyped(h, e, static_cast<char>(wp)); return 0;
  case WM_UNICHAR:
    // Asked whether it takes characters this way: it does. One the code
    // page holds is typed; one beyond it cannot be held, and is refused
    // with a beep rather than lost without a sound or typed as another.
    if (wp == UNICODE_NOCHAR) return TRUE;
    if (wp <= 0xFF)
      charTyped(h, e, static_cast<char>(wp));
    else
      MessageBeep(0); // MB_OK
    return FALSE;
  case WM_LBUTTONDOWN: {
    // SetFocus runs WM_SETFOCUS before it returns, so the caret exists by the time moveCaret
    // places it.
    if (GetFocus() != h) SetFocus(h);
    int pos = posFromPoint(h, e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    if (thirdClick(e, lp)) {
      // The whole line the pointer is on, without its break, as desktop
      // text fields select on a triple click.
      const int line = e->m.lineOf(pos);
      endRun(e);
      e->m.anchor = e->m.lineStart(line);
      e->m.caret = e->m.lineEnd(line);
      selectionMoved(h, e);
      return 0;
    }
    moveCaret(h, e, pos, (wp & MK_SHIFT) != 0);
    e->tracking = true;
    // The capture keeps the drag going while the pointer is outside the window.
    SetCapture(h);
    return 0;
  }
  case WM_LBUTTONDBLCLK: {
    int pos = posFromPoint(h, e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    int a = pos;
    // Widens to the letters and digits on both sides: in "foo bar", position 5 selects 4 to 7.
    // Between two other characters the selection stays empty.
    while (a > 0 && std::isalnum(static_cast<unsigned char>(e->m.text[static_cast<size_t>(a - 1)])))
      --a;
    int b = pos;
    while (b < e->m.length() &&
           std::isalnum(static_cast<unsigned char>(e->m.text[static_cast<size_t>(b)])))
      ++b;
    endRun(e);
    e->m.anchor = a;
    e->m.caret = b;
    selectionMoved(h, e);
    e->doubleClicked = true;
    e->doubleTime = GetMessageTime();
    e->doubleAt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    return 0;
  }
  case WM_MOUSEWHEEL: {
    // A single-line edit has nothing to scroll: its parent gets the wheel.
    if (!multiline(h)) return DefWindowProcA(h, msg, wp, lp);
    // Wheels may report parts of a notch: three turns of 50 add up to 150, which scrolls one notch
    // of 120 and keeps 30. Turning away from the user is positive and scrolls towards the start.
    e->wheel += GET_WHEEL_DELTA_WPARAM(wp);
    const int notches = e->wheel / WHEEL_DELTA;
    e->wheel -= notches * WHEEL_DELTA;
    if (notches) scrollRequest(h, e, SB_THUMBPOSITION, e->firstLine - notches * kWheelLines, true);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (e->tracking && GetCapture() == h)
      moveCaret(h, e, posFromPoint(h, e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
    return 0;
  case WM_LBUTTONUP:
    if (e->tracking) {
      e->tracking = false;
      if (GetCapture() == h) ReleaseCapture();
    }
    return 0;
  case WM_CAPTURECHANGED: e->tracking = false; return 0;
  case WM_COPY: copySelection(h, e); return 0;
  case WM_CUT:
    // copySelection copies nothing from a password edit, so cutting there would lose the text.
    if (readOnly(h) || (style(h) & ES_PASSWORD)) return 0;
    copySelection(h, e);
    replaceSelection(h, e, std::string(), true);
    return 0;
  case WM_CLEAR:
    if (!readOnly(h)) replaceSelection(h, e, std::string(), true);
    return 0;
  case WM_PASTE:
    // An empty clipboard pastes nothing: the selection stays.
    if (!readOnly(h)) {
      const std::string text = bvClipboardText();
      // The program's idle work ran while the paste waited: the edit may
      // be gone, or its record moved, by the time the text is here.
      if (!IsWindow(h)) return 0;
      e = table().get(h);
      // Read-only is asked again because the style may have changed during the wait.
      if (e && !text.empty() && !readOnly(h)) replaceSelection(h, e, text, true);
    }
    return 0;
  case WM_UNDO:
  case EM_UNDO: {
    if (!e->canUndo || readOnly(h)) return FALSE;
    // Undo swaps, so a second undo redoes.
    std::swap(e->m, e->undo);
    // runEnd counts in the text just swapped out, so the next key must start a new undo point.
    endRun(e);
    changed(h, e, true);
    return TRUE;
  }
  case EM_CANUNDO: return e->canUndo;
  case EM_EMPTYUNDOBUFFER: e->canUndo = false; return 0;
  case EM_GETSEL: {
    int a = e->m.selStart(), b = e->m.selEnd();
    if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
    if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
    // The packed result has 16 bits for each end, so larger offsets show as 65535; the pointers
    // receive them in full.
    return MAKELONG(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
  }
  case EM_SETSEL: {
    endRun(e);
    int a = static_cast<int>(wp), b = static_cast<int>(lp);
    if (a == -1) {
      e->m.anchor = e->m.caret; // removes the selection, caret stays
    } else {
      // A negative end means the end of the text, so 0 and -1 select everything. The caret goes to
      // the second value even when it is the smaller, and the view does not scroll: EM_SCROLLCARET
      // does that.
      if (b < 0) b = e->m.length();
      e->m.anchor = e->m.clampPos(a);
      e->m.caret = e->m.clampPos(b);
    }
    InvalidateRect(h, nullptr, FALSE);
    placeCaret(h, e);
    return 0;
  }
  case EM_REPLACESEL: {
    std::string t = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    // The program may change a read-only edit this way, but the length limit and the case styles
    // still apply.
    replaceSelection(h, e, t, wp != 0);
    return 0;
  }
  case EM_SCROLLCARET:
    scrollCaret(h, e);
    placeCaret(h, e);
    return TRUE;
  case EM_GETLINECOUNT: return multiline(h) ? e->m.lineCount() : 1;
  case EM_LINEINDEX: {
    int line = static_cast<int>(wp);
    if (line == -1) line = e->m.lineOf(e->m.caret);
    return e->m.lineStart(line);
  }
  case EM_LINELENGTH: {
    int pos = static_cast<int>(wp);
    // For -1 the answer is the count of unselected characters on the lines the selection touches.
    // With "hello" and "world" on two lines and offsets 2 to 10 selected, that is 2 before and 2
    // after, so 4.
    if (pos == -1) {
      int a = e->m.selStart(), b = e->m.selEnd();
      if (a == b) {
        int line = e->m.lineOf(a);
        return e->m.lineEnd(line) - e->m.lineStart(line);
      }
      int la = e->m.lineOf(a), lb = e->m.lineOf(b);
      return (a - e->m.lineStart(la)) + (e->m.lineEnd(lb) - b);
    }
    if (pos > e->m.length()) return 0;
    int line = e->m.lineOf(pos);
    return e->m.lineEnd(line) - e->m.lineStart(line);
  }
  case EM_LINEFROMCHAR: {
    int pos = static_cast<int>(wp);
    if (pos == -1) pos = e->m.caret;
    return e->m.lineOf(pos);
  }
  case EM_GETLINE: {
    int line = multiline(h) ? static_cast<int>(wp) : 0;
    int a = e->m.lineStart(line);
    if (a < 0 || !lp) return 0;
    WORD room;
    // The caller puts the buffer's size in its first WORD, which must be read before the text
    // overwrites it. The copy avoids relying on alignment, and no terminating zero is added.
    std::memcpy(&room, reinterpret_cast<void*>(lp), sizeof room);
    int n = std::min<int>(room, e->m.lineEnd(line) - a);
    std::memcpy(reinterpret_cast<char*>(lp), e->m.text.data() + a, static_cast<size_t>(n));
    return n;
  }
  case EM_SETTABSTOPS: {
    if (!multiline(h)) return FALSE;
    e->tabs.clear();
    const int* stops = reinterpret_cast<const int*>(lp);
    int n = static_cast<int>(wp);
    if (n < 0 || n > 1024 || (n > 0 && !stops)) return FALSE;
    for (int i = 0; i < n; ++i)
      if (stops[i] > 0) e->tabs.push_back(stops[i]);
    // nextTab needs ascending stops. A count of zero leaves the list empty, which means a stop
    // every 32 units.
    std::sort(e->tabs.begin(), e->tabs.end());
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  case EM_SETREADONLY: {
    LONG st = GetWindowLongA(h, GWL_STYLE);
    SetWindowLongA(h, GWL_STYLE, wp ? (st | ES_READONLY) : (st & ~ES_READONLY));
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  case EM_LIMITTEXT: {
    long long v = static_cast<long long>(wp);
    // Zero, or a value too large for the limit, means the largest one. A lower limit does not
    // shorten text already there; it only holds back what is added later.
    e->limit = v <= 0 || v > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(v);
    return 0;
  }
  case EM_GETLIMITTEXT: return e->limit;
  case EM_GETMODIFY: return e->modified;
  case EM_SETMODIFY: e->modified = wp != 0; return 0;
  case EM_SETPASSWORDCHAR:
    e->password = static_cast<char>(wp);
    {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      // A zero character also clears the style, so the text shows as it is.
      SetWindowLongA(h, GWL_STYLE, wp ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD));
    }
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case EM_GETPASSWORDCHAR:
    // Cast to unsigned so that a character above 0x7F does not come back negative.
    return (style(h) & ES_PASSWORD) ? static_cast<unsigned char>(e->password) : 0;
  case EM_GETFIRSTVISIBLELINE: return multiline(h) ? e->firstLine : 0;
  case EM_LINESCROLL:
    if (!multiline(h)) return FALSE;
    // The amounts are relative, negative ones going back; they become absolute positions here so
    // that scrollRequest can bound them.
    if (lp) scrollRequest(h, e, SB_THUMBPOSITION, e->firstLine + static_cast<int>(lp), true);
    if (wp) {
      Measure me(h, e);
      scrollRequest(h, e, SB_THUMBPOSITION, e->xOffset + static_cast<int>(wp) * avgChar(me.hdc),
                    false);
    }
    return TRUE;
  case WM_VSCROLL:
  case WM_HSCROLL:
    scrollRequest(h, e, LOWORD(wp), static_cast<short>(HIWORD(wp)), msg == WM_VSCROLL);
    return 0;
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl
