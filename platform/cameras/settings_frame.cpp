// The controls frame: one row per control in the device's order (headings,
// sliders with their value, check boxes, lists of choices, action buttons),
// flowed into columns. Every change goes to the device at once; the whole
// page is then read again, so a control that changed others (an automatic
// mode switched on or off) shows its effect, and a refused value shows what
// the device kept. A timer keeps values the device changes by itself
// current and notices a device that went away.
#include "platform/cameras/settings_frame.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/cameras_testing.h"
#include "platform/comdlg/frame.h"

// The ids tests find the frames' windows by.
static_assert(static_cast<int>(BV_SETTINGS_STATUS_ID) == static_cast<int>(BV_SETTINGS_TEST_STATUS));
// Compared at compile time, so renumbering one side stops the build instead of leaving tests
// looking for the wrong window.
static_assert(static_cast<int>(BV_SETTINGS_ROW_ID) == static_cast<int>(BV_SETTINGS_TEST_ROW));
static_assert(static_cast<int>(BV_SETTINGS_FORMAT_ID) ==
              static_cast<int>(BV_SETTINGS_TEST_FORMATS));
static_assert(static_cast<int>(BV_SETTINGS_SIZE_ID) == static_cast<int>(BV_SETTINGS_TEST_SIZES));
static_assert(static_cast<int>(BV_SETTINGS_RATE_ID) == static_cast<int>(BV_SETTINGS_TEST_RATES));

namespace {

using namespace bvdlg;

constexpr UINT_PTR kRefreshTimer = 1;
// Two readings a second; each tick reads the whole list of settings through refresh().
constexpr UINT kRefreshMs = 500;
constexpr int kRowH = 26;
constexpr int kSliderW = 170;
constexpr int kValueW = 60;
constexpr int kMaxLabelW = 190;
constexpr int kColumnGap = 22;
constexpr int kMinRowsPerColumn = 14;
constexpr int kMaxColumns = 3;

const char kGone[] = "The device is no longer available.";

// One setting with its windows. s is the last reading taken from the device, initial the value at
// opening that restore() puts back, and changed is set once the device has accepted a value from
// this page. Windows a type does not use stay null, so code shared between types must test them.
struct Row {
  BvSetting s;
  int32_t initial = 0;
  bool changed = false;
  HWND label = nullptr, input = nullptr, value = nullptr;
};

struct Page {
  Frame f;
  BvSettingsPort* port = nullptr;
  std::vector<Row> rows;
  HWND status = nullptr;
  HWND parent = nullptr;
  int x = 0, y = 0;
  bool gone = false;
  bool closed = false;   // ended by OK or Cancel through the page itself
  // Filling or moving a control can send the same notices as the user does; while this is set,
  // message() and apply() pass nothing on to the device.
  bool updating = false; // the page is setting its own controls
};

Page* pageOf(Frame* f) {
  return static_cast<Page*>(f->self);
}

// Each row owns four ids from BV_SETTINGS_ROW_ID: +0 label, +1 input, +2 value, +3 unused. Base +
// 9 gives 9 / 4 = row 2, and partOf() gives 1, its input. The lower bound is tested first because
// integer division rounds toward zero, so base - 1 would otherwise land in row 0.
Row* rowOf(Page* p, int id) {
  if (id < BV_SETTINGS_ROW_ID) return nullptr;
  const size_t n = static_cast<size_t>((id - BV_SETTINGS_ROW_ID) / 4);
  return n < p->rows.size() ? &p->rows[n] : nullptr;
}

// Meaningful only for an id rowOf() has accepted; below the base the remainder can be negative.
int partOf(int id) {
  return (id - BV_SETTINGS_ROW_ID) % 4;
}

bool changeable(const BvSetting& s) {
  return !(s.flags & (BV_SETTING_INACTIVE | BV_SETTING_READ_ONLY | BV_SETTING_GRABBED));
}

void setStatus(Page* p, const std::string& text) {
  if (p->status) SetWindowTextA(p->status, text.c_str());
}

// True while the user is typing here: the field has the focus and its text was modified. show()
// then leaves the text alone, or the timer would overwrite a half-typed number.
bool editing(const Row& r) {
  return r.value && GetFocus() == r.value && SendMessageA(r.value, EM_GETMODIFY, 0, 0);
}

// The row's windows from its setting.
void show(Page* p, Row& r) {
  const bool on = !p->gone && changeable(r.s);
  switch (r.s.type) {
  case BV_SETTING_INTEGER: {
    // The slider works in positions from 0 up, not in device values; message() turns a position
    // back with bvSettingFromPosition().
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS,
                  0,         bvSettingSliderPositions(r.s),
                  0,         bvSettingToPosition(r.s, r.s.value),
                  0};
    SetScrollInfo(r.input, SB_HORZ, &si, TRUE);
    if (!editing(r)) {
      SetWindowTextA(r.value, std::to_string(r.s.value).c_str());
      // Text written by the page must not count as typed, or leaving the field would send it to
      // the device.
      SendMessageA(r.value, EM_SETMODIFY, FALSE, 0);
    }
    break;
  }
  case BV_SETTING_BOOLEAN:
    SendMessageA(r.input, BM_SETCHECK, r.s.value ? BST_CHECKED : BST_UNCHECKED, 0);
    break;
  case BV_SETTING_MENU: {
    // Stays -1, which clears the selection, when the device reports a value that is not among the
    // choices.
    int sel = -1;
    for (size_t i = 0; i < r.s.choices.size(); ++i)
      if (r.s.choices[i].value == r.s.value) sel = static_cast<int>(i);
    SendMessageA(r.input, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    break;
  }
  default: break;
  }
  for (HWND h : {r.label, r.input, r.value})
    if (h && (IsWindowEnabled(h) != 0) != on) EnableWindow(h, on);
}

void markGone(Page* p) {
  if (p->gone) return;
  // Set before the rows are shown, since show() disables their windows by it. The frame stays open
  // so that the message can be read.
  p->gone = true;
  if (p->f.hwnd) KillTimer(p->f.hwnd, kRefreshTimer);
  // A plain flag, not a count: callers arrive here with it clear, so clearing it below cannot cut
  // short an outer update.
  p->updating = true;
  for (Row& r : p->rows)
    show(p, r);
  p->updating = false;
  setStatus(p, kGone);
}

// Reads every control again and shows what the device holds now.
void refresh(Page* p) {
  if (p->gone) return;
  std::vector<BvSetting> now;
  const int r = p->port->listSettings(&now);
  if (r == BV_SETTING_GONE) {
    markGone(p);
    return;
  }
  // Another failure leaves the page as it is; the next tick tries again.
  if (r != BV_SETTING_DONE) return;
  p->updating = true;
  // Rows are matched by id and type, not by place. A row the new list lacks keeps its last
  // reading, and a setting that is new in the list gets no row.
  for (Row& row : p->rows)
    for (const BvSetting& s : now)
      if (s.id == row.s.id && s.type == row.s.type) {
        // A reading may come without choices. The old ones are kept because message() looks up the
        // value by the index selected in the list, which build() filled from them.
        std::vector<BvSettingChoice> keep = row.s.choices;
        row.s = s;
        if (row.s.choices.empty()) row.s.choices = keep;
        show(p, row);
        break;
      }
  p->updating = false;
}

// The common path for user changes: send the value, note the outcome, read everything again. r
// stays valid across refresh(), which assigns into the rows without adding or removing any.
void apply(Page* p, Row& r, int32_t value) {
  if (p->gone || p->updating) return;
  const int a = p->port->setSetting(r.s.id, value);
  if (a == BV_SETTING_GONE) {
    markGone(p);
    return;
  }
  if (a == BV_SETTING_DONE) {
    r.changed = true;
    setStatus(p, "");
  } else {
    setStatus(p, "Could not set " + r.s.name + ".");
  }
  refresh(p);
}

// The typed value of a slider's row, when it is a whole number.
void commitEdit(Page* p, Row& r) {
  if (p->gone || p->updating || !r.value) return;
  // Cleared first, so the field no longer counts as being edited: show() may then rewrite it, and
  // a later loss of focus does not commit the same text twice.
  SendMessageA(r.value, EM_SETMODIFY, FALSE, 0);
  char text[64] = {};
  GetWindowTextA(r.value, text, sizeof text);
  char* end = nullptr;
  errno = 0;
  // strtoll skips leading blanks and the loop below skips trailing ones, so " 12 " is taken. Empty
  // text, "12a", "1.5" and numbers too large for long long are refused, and the row shows its held
  // value again.
  const long long v = std::strtoll(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t'))
    ++end;
  if (end == text || !end || *end || errno == ERANGE) {
    setStatus(p, "Type a whole number for " + r.s.name + ".");
    p->updating = true;
    show(p, r);
    p->updating = false;
    return;
  }
  const int32_t value = bvSettingClamp(r.s, v);
  // Both tests are needed. If 300 is typed and clamped to a held 255, the value is unchanged but
  // the field still reads 300, so the code goes on and redraws it.
  if (value == r.s.value && v == value) return;
  apply(p, r, value);
  // refresh() has already redrawn the row if its reading succeeded; after a failed reading this
  // puts the last known value back in place of the typed text.
  if (!p->gone && value != v) { // out of range or off the step: show what was taken
    p->updating = true;
    show(p, r);
    p->updating = false;
  }
}

// Puts back every value the page changed: twice, since a value an
// automatic mode held can be set only once that mode is back.
void restore(Page* p) {
  for (int pass = 0; pass < 2 && !p->gone; ++pass)
    for (Row& r : p->rows) {
      // A button holds no value to put back, and setting it would trigger its action again.
      if (!r.changed || r.s.type == BV_SETTING_BUTTON) continue;
      const int a = p->port->setSetting(r.s.id, r.initial);
      if (a == BV_SETTING_GONE) {
        // Only the flag is set, without markGone(): the page is ending or has ended, so there is
        // nothing to redraw. The flag still decides the result of bvSettingsShowControls().
        p->gone = true;
        return;
      }
      // Accepted rows drop out here, so the second pass retries just the refused ones.
      if (a == BV_SETTING_DONE) r.changed = false;
    }
}

// Changes are already on the device when OK arrives, so it has only a number still being typed to
// commit, while Cancel must undo. closed is set on both ways so that restore() is not run again
// after run() returns.
void finish(Page* p, bool ok) {
  if (ok) {
    for (Row& r : p->rows)
      if (editing(r)) commitEdit(p, r);
  } else {
    restore(p);
  }
  p->closed = true;
  end(&p->f, ok ? IDOK : IDCANCEL);
}

LRESULT message(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  Page* p = pageOf(f);
  switch (msg) {
  case WM_HSCROLL: {
    HWND slider = reinterpret_cast<HWND>(lp);
    // lp holds the control that scrolled; it is null for a window's own scroll bar.
    Row* r = slider ? rowOf(p, GetDlgCtrlID(slider)) : nullptr;
    if (!r || r->s.type != BV_SETTING_INTEGER) break;
    *handled = true;
    if (LOWORD(wp) == SB_ENDSCROLL || p->updating) return 0;
    // The position is read from the control because the one packed in wp has only 16 bits.
    const int32_t v = bvSettingFromPosition(r->s, GetScrollPos(slider, SB_HORZ));
    // Notices that leave the value where it is, as in a drag within one step, cause no write to
    // the device.
    if (v != r->s.value) apply(p, *r, v);
    return 0;
  }
  case WM_COMMAND: {
    const int id = LOWORD(wp), code = HIWORD(wp);
    // Tested before updating and the row lookup, so the page can be closed in any state.
    if (id == IDOK || id == IDCANCEL) {
      *handled = true;
      finish(p, id == IDOK);
      return 0;
    }
    Row* r = rowOf(p, id);
    if (!r || p->updating) break;
    *handled = true;
    if (partOf(id) == 2 && code == EN_KILLFOCUS) {
      // Tabbing through an untouched field sends nothing.
      if (SendMessageA(r->value, EM_GETMODIFY, 0, 0)) commitEdit(p, *r);
    } else if (partOf(id) == 1 && r->s.type == BV_SETTING_BOOLEAN && code == BN_CLICKED) {
      // An automatic check box has already flipped when the click is reported, so its state is the
      // value wanted. If the device refuses, the reading in apply() sets the box back.
      apply(p, *r, SendMessageA(r->input, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    } else if (partOf(id) == 1 && r->s.type == BV_SETTING_BUTTON && code == BN_CLICKED) {
      // 1 stands for the press.
      apply(p, *r, 1);
    } else if (partOf(id) == 1 && r->s.type == BV_SETTING_MENU && code == CBN_SELCHANGE) {
      const LRESULT sel = SendMessageA(r->input, CB_GETCURSEL, 0, 0);
      if (sel >= 0 && static_cast<size_t>(sel) < r->s.choices.size())
        apply(p, *r, r->s.choices[static_cast<size_t>(sel)].value);
    }
    return 0;
  }
  case WM_TIMER:
    if (wp != kRefreshTimer) break;
    *handled = true;
    refresh(p);
    return 0;
  default: break;
  }
  return 0;
}

// Return in a value field takes the typed value instead of closing.
bool key(Frame* f, const MSG& m) {
  // Both messages of the key press are taken, but the value is committed on WM_KEYDOWN alone, so
  // one press commits once.
  if (m.wParam != VK_RETURN || (m.message != WM_KEYDOWN && m.message != WM_CHAR)) return false;
  Page* p = pageOf(f);
  for (Row& r : p->rows)
    if (r.value && m.hwnd == r.value) {
      if (m.message == WM_KEYDOWN) commitEdit(p, r);
      return true;
    }
  return false;
}

void init(Frame* f) {
  Page* p = pageOf(f);
  bvSettingsPlace(f->hwnd, p->parent, p->x, p->y);
  SetTimer(f->hwnd, kRefreshTimer, kRefreshMs, nullptr);
}

const FrameOps kOps = {message, nullptr, key, init, nullptr};

bool build(Page* p, const char* caption) {
  int labelW = 60;
  for (const Row& r : p->rows)
    if (r.s.type != BV_SETTING_HEADING)
      labelW = std::max(labelW, static_cast<int>(textSize(r.s.name.c_str()).cx) + 6);
  labelW = std::min(labelW, kMaxLabelW);
  const int n = static_cast<int>(p->rows.size());
  // Columns fill from top to bottom. With 20 rows, (20 + 2) / 3 = 7 is raised to 14, giving (20 +
  // 13) / 14 = 2 columns; with 50 rows, 52 / 3 = 17 per column gives 66 / 17 = 3. The caller has
  // made sure there is at least one row.
  const int perColumn = std::max(kMinRowsPerColumn, (n + kMaxColumns - 1) / kMaxColumns);
  const int rowsShown = std::min(n, perColumn);
  const int columns = (n + perColumn - 1) / perColumn;
  const int colW = labelW + kGap + kSliderW + kGap + kValueW;
  const int lh = lineHeight();
  const int cw = 2 * kMargin + columns * colW + (columns - 1) * kColumnGap;
  const int ch = kMargin + rowsShown * kRowH + kGap + lh + kGap + kButtonH + kMargin;
  // Never narrower than three buttons, so the foot fits; fullW below must use the same width.
  if (!create(&p->f, p->parent, caption, std::max(cw, 3 * kButtonW), ch)) return false;
  const int sliderH = GetSystemMetrics(SM_CYHSCROLL) + 4;
  for (int i = 0; i < n; ++i) {
    Row& r = p->rows[static_cast<size_t>(i)];
    const int cx = kMargin + (i / perColumn) * (colW + kColumnGap);
    const int cy = kMargin + (i % perColumn) * kRowH;
    const int id = BV_SETTINGS_ROW_ID + 4 * i;
    const int ix = cx + labelW + kGap;
    const char* name = r.s.name.c_str();
    switch (r.s.type) {
    case BV_SETTING_HEADING:
      r.label = control(&p->f, "STATIC", name, SS_LEFT | SS_NOPREFIX, cx, cy + 6, colW, lh, id);
      break;
    case BV_SETTING_INTEGER:
      r.label = control(&p->f, "STATIC", name, SS_LEFT | SS_NOPREFIX, cx, cy + 5, labelW, lh, id);
      r.input = control(&p->f, kBvSliderClass, "", WS_TABSTOP | WS_HSCROLL, ix,
                        cy + (kRowH - sliderH) / 2, kSliderW, sliderH, id + 1);
      r.value = control(&p->f, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                        ix + kSliderW + kGap, cy + 2, kValueW, kEditH, id + 2);
      break;
    case BV_SETTING_BOOLEAN:
      // The box carries its own name, so this type has no label window.
      r.input = control(&p->f, "BUTTON", name, BS_AUTOCHECKBOX | WS_TABSTOP, cx, cy + 4,
                        labelW + kGap + kSliderW, 18, id + 1);
      break;
    case BV_SETTING_MENU:
      r.label = control(&p->f, "STATIC", name, SS_LEFT | SS_NOPREFIX, cx, cy + 5, labelW, lh, id);
      r.input = control(&p->f, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ix,
                        cy + 2, kSliderW + kGap + kValueW, kEditH + 8 * lh, id + 1);
      if (r.input)
        for (const BvSettingChoice& c : r.s.choices)
          SendMessageA(r.input, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.label.c_str()));
      break;
    case BV_SETTING_BUTTON:
      r.input = control(&p->f, "BUTTON", name, BS_PUSHBUTTON | WS_TABSTOP, ix, cy + 1, kSliderW,
                        kButtonH, id + 1);
      break;
    default: break;
    }
    // Each type is checked for the windows show() uses without testing them. On false the caller
    // destroys whatever was created.
    if ((r.s.type != BV_SETTING_HEADING && !r.input) ||
        (r.s.type == BV_SETTING_INTEGER && (!r.label || !r.value)) ||
        (r.s.type == BV_SETTING_MENU && !r.label))
      return false;
  }
  const int by = ch - kMargin - kButtonH;
  const int fullW = std::max(cw, 3 * kButtonW);
  p->status = bvSettingsFoot(&p->f, fullW, by, lh);
  if (!p->status) return false;
  for (Row& r : p->rows)
    show(p, r);
  return true;
}

} // namespace

// A list of headings alone counts as no controls, the same test by which bvSettingsShowControls()
// declines to open.
bool bvSettingsHasControls(BvSettingsPort* port) {
  std::vector<BvSetting> list;
  if (!port || port->listSettings(&list) != BV_SETTING_DONE) return false;
  for (const BvSetting& s : list)
    if (s.type != BV_SETTING_HEADING) return true;
  return false;
}

int bvSettingsShowControls(BvSettingsPort* port, HWND parent, int x, int y,
                           const char* caption) try {
  // The slider class must be registered before build() creates windows of it.
  if (!port || !bvSettingsRegisterSlider()) return 0;
  std::vector<BvSetting> list;
  if (port->listSettings(&list) != BV_SETTING_DONE) return 0;
  Page p;
  p.port = port;
  p.parent = parent;
  p.x = x;
  p.y = y;
  for (BvSetting& s : list) {
    Row r;
    r.s = std::move(s);
    // Read from r.s because s has just been moved from.
    r.initial = r.s.value;
    p.rows.push_back(std::move(r));
  }
  bool any = false;
  for (const Row& r : p.rows)
    any = any || r.s.type != BV_SETTING_HEADING;
  if (!any) return 0;
  p.f.kind = BvDialogKind::PropertyFrame;
  p.f.ops = &kOps;
  p.f.self = &p;
  // Held through the whole build, so notices sent while controls are created and filled do not
  // reach the device.
  p.updating = true;
  const bool built = build(&p, caption);
  p.updating = false;
  if (!built) {
    if (p.f.hwnd) DestroyWindow(p.f.hwnd);
    return 0;
  }
  run(&p.f);
  // Ended another way (a quit, or a test nobody answers): as by Cancel.
  if (!p.closed) restore(&p);
  // Read after restore(), which may itself find the device gone.
  return p.gone ? 0 : 1;
} catch (...) { // out of memory
  return 0;
}

// Places the status line above the buttons, with OK to the left of Cancel. Null means any of the
// three could not be created, so callers need to test just one handle.
HWND bvSettingsFoot(bvdlg::Frame* f, int width, int buttonsY, int lineH) {
  using namespace bvdlg;
  HWND status = control(f, "STATIC", "", SS_LEFT | SS_NOPREFIX, kMargin, buttonsY - kGap - lineH,
                        width - 2 * kMargin, lineH, BV_SETTINGS_STATUS_ID);
  HWND ok = control(f, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON,
                    width - kMargin - 2 * kButtonW - 6, buttonsY, kButtonW, kButtonH, IDOK);
  HWND cancel = control(f, "BUTTON", "Cancel", WS_TABSTOP, width - kMargin - kButtonW, buttonsY,
                        kButtonW, kButtonH, IDCANCEL);
  return status && ok && cancel ? status : nullptr;
}
