// The font chooser: the faces the layer draws, the four styles, the usual
// point sizes (each a field with its list), the strike-out and underline
// effects when CF_EFFECTS asks for them, and a sample drawn in the font.
// OK checks the face and the size and fills the caller's LOGFONT for the
// screen's pixels per inch.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/comdlg/errors.h"
#include "platform/comdlg/frame.h"
#include "platform/kernel.h"
#include "platform/standard_controls.h"

namespace bvdlg {
namespace {

// Faces by the names the layer's font table draws (see the GDI fonts).
const char* const kFaces[] = {"Arial",         "Courier", "Courier New",
                              "MS Sans Serif", "Times",   "Times New Roman"};
// The order is a code: bold adds 2 and italic adds 1, so "Bold Italic" is 3. fontOfFields,
// initialFields and chooserScript compute or take apart this index, and a new order would break
// them.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// These are only the rows offered in the list; the field also accepts other whole sizes within the
// limits.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

constexpr int kFaceEdit = 0x0480, kStyleEdit = 0x0481, kSizeEdit = 0x0482;
constexpr int kFaceList = 0x0460, kStyleList = 0x0461, kSizeList = 0x0462;
constexpr int kStrike = 0x0410, kUnderline = 0x0411, kSample = 0x0444;
constexpr int kWidth = 420, kHeight = 300;
const char kSampleClass[] = "BvFontSample";

// Lives on the stack of ChooseFontA while the dialog runs. The frame and the sample window both
// hold plain pointers to it. strike and underline stay null unless CF_EFFECTS is set, so code that
// uses them has to allow for that.
struct Chooser {
  Frame frame;
  CHOOSEFONTA* cf = nullptr;
  // The limits in points, both included. ChooseFontA narrows them for CF_LIMITSIZE and keeps
  // minSize at 1 or more, which accept relies on.
  int minSize = 1, maxSize = 999;
  HWND faceEdit = nullptr, styleEdit = nullptr, sizeEdit = nullptr;
  HWND faceList = nullptr, styleList = nullptr, sizeList = nullptr;
  HWND strike = nullptr, underline = nullptr, sample = nullptr;
  // result and points are filled by accept and passed to the caller after run returns IDOK, so a
  // cancelled dialog leaves the caller's LOGFONT untouched.
  LOGFONTA result{};
  int points = 0;
};

Chooser* chooserOf(Frame* f) {
  return static_cast<Chooser*>(f->self);
}

// Text beyond 255 characters is cut, which is far longer than a face, style or size that would be
// accepted.
std::string fieldText(HWND edit) {
  char buf[256] = {};
  GetWindowTextA(edit, buf, sizeof buf);
  return buf;
}

// Falls back to 96 when there is no screen DC or it reports nothing useful. The result is above
// zero, so initialFields can divide by it.
int pixelsPerInch() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Case is ignored, and the result is the table's own spelling: "arial" gives "Arial". The pointer
// is to a constant and needs no freeing; null means the face is unknown.
const char* faceNamed(const std::string& text) {
  for (const char* f : kFaces)
    if (strcasecmp(f, text.c_str()) == 0) return f;
  return nullptr;
}

// Gives the index into kStyles, whose value carries the bold and italic parts, or -1 for an
// unknown style.
int styleNamed(const std::string& text) {
  for (int i = 0; i < 4; ++i)
    if (strcasecmp(kStyles[i], text.c_str()) == 0) return i;
  return -1;
}

// A whole decimal number of points, or 0.
int sizeNamed(const std::string& text) {
  // Four digits at most keep atoi well within an int. "12" gives 12, while "12.5", "-8" and an
  // empty field give 0.
  if (text.empty() || text.size() > 4) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return std::atoi(text.c_str());
}

// A check box that was not made counts as unchecked, so callers need no test for CF_EFFECTS.
bool checked(HWND b) {
  return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The font the fields name now (face and size may be invalid: then the
// layer's defaults).
LOGFONTA fontOfFields(Chooser* c, int points) {
  // Starting from zeros also ends the face name, because strncpy below copies at most LF_FACESIZE
  // - 1 characters.
  LOGFONTA lf{};
  const char* face = faceNamed(fieldText(c->faceEdit));
  std::strncpy(lf.lfFaceName, face ? face : kFaces[0], LF_FACESIZE - 1);
  int style = styleNamed(fieldText(c->styleEdit));
  // A negative height asks for the height of the characters rather than of the line cell. 10
  // points at 96 pixels per inch is 13.33, rounded by MulDiv to 13, so lfHeight is -13.
  lf.lfHeight = -MulDiv(points > 0 ? points : 10, pixelsPerInch(), 72);
  // An unknown style is -1 and fails this test and the italic one, giving a regular font.
  lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style == 1 || style == 3;
  lf.lfUnderline = checked(c->underline);
  lf.lfStrikeOut = checked(c->strike);
  lf.lfCharSet = ANSI_CHARSET;
  // Comparing the first 7 characters covers both "Courier" and "Courier New"; the same holds for
  // the two "Times" faces below.
  bool mono = std::strncmp(lf.lfFaceName, "Courier", 7) == 0;
  bool serif = std::strncmp(lf.lfFaceName, "Times", 5) == 0;
  lf.lfPitchAndFamily = static_cast<BYTE>(mono ? FIXED_PITCH | FF_MODERN
                                               : VARIABLE_PITCH | (serif ? FF_ROMAN : FF_SWISS));
  return lf;
}

LRESULT CALLBACK sampleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
  // Null until build stores the pointer. A paint before that draws just the border.
  auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  // BF_ADJUST shrinks r to the inside of the border, so the text below is centred within it.
  DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  if (c) {
    // The fields are read afresh at each paint, so showing a change takes no more than
    // invalidating the window. A size that is not a number arrives as 0 and is drawn at 10 points.
    LOGFONTA lf = fontOfFields(c, sizeNamed(fieldText(c->sizeEdit)));
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, "AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

bool registerSample() {
  WNDCLASSA wc{};
  // The class outlives the dialog, so a second font chooser in the same process finds it already
  // registered.
  if (GetClassInfoA(nullptr, kSampleClass, &wc)) return true;
  wc.lpfnWndProc = sampleProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kSampleClass;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void listSelected(Chooser* c, HWND list, HWND edit) {
  LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
  // No row is selected, so the field keeps its text.
  if (i < 0) return;
  // LB_GETTEXT is given no buffer size, so this must hold the longest row with its NUL. The
  // longest now is "Times New Roman", 15 characters; a longer face added to kFaces has to fit too.
  char text[64] = {};
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  // The field is set before the sample is invalidated, since the sample draws from the fields and
  // not from the lists.
  SetWindowTextA(edit, text);
  InvalidateRect(c->sample, nullptr, TRUE);
}

// Focus moves to the field at fault once the message is closed, ready for correction.
int complain(Chooser* c, const char* text, HWND field) {
  MessageBoxA(c->frame.hwnd, text, c->frame.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
  SetFocus(field);
  return 0;
}

// Face, style and size are checked in that order, and the first one that fails is reported and
// leaves the dialog open. The fields are read, not the lists, so typed values count the same as
// chosen ones.
void accept(Chooser* c) {
  if (!faceNamed(fieldText(c->faceEdit))) {
    complain(c, "There is no font with that name.\nChoose a font from the list of fonts.",
             c->faceEdit);
    return;
  }
  if (styleNamed(fieldText(c->styleEdit)) < 0) {
    complain(c,
             "This font is not available in that style.\nChoose a style from the list of styles.",
             c->styleEdit);
    return;
  }
  int points = sizeNamed(fieldText(c->sizeEdit));
  // Text that is not a number arrives as 0, which is below the smallest minSize of 1, so it gets
  // the same message as a size out of range.
  if (points < c->minSize || points > c->maxSize) {
    char text[96];
    std::snprintf(text, sizeof text, "Size must be between %d and %d points.", c->minSize,
                  c->maxSize);
    complain(c, text, c->sizeEdit);
    return;
  }
  // Face and style have passed their checks, so the defaults in fontOfFields do not come into play
  // here.
  c->result = fontOfFields(c, points);
  c->points = points;
  end(&c->frame, IDOK);
}

// A list's new selection is copied into the field beside it. For commands not known here the
// function returns before setting handled, which tells the caller they were not dealt with.
LRESULT chooserMessage(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  Chooser* c = chooserOf(f);
  if (msg != WM_COMMAND) return 0;
  HWND from = reinterpret_cast<HWND>(lp);
  WORD code = HIWORD(wp);
  if (from == c->faceList && code == LBN_SELCHANGE)
    listSelected(c, c->faceList, c->faceEdit);
  else if (from == c->styleList && code == LBN_SELCHANGE)
    listSelected(c, c->styleList, c->styleEdit);
  else if (from == c->sizeList && code == LBN_SELCHANGE)
    listSelected(c, c->sizeList, c->sizeEdit);
  else if ((from == c->strike || from == c->underline) && code == BN_CLICKED)
    InvalidateRect(c->sample, nullptr, TRUE);
  else if (LOWORD(wp) == IDOK)
    accept(c);
  else
    return 0;
  *handled = true;
  return 0;
}

bool chooserScript(Frame* f, const Answer& a) {
  Chooser* c = chooserOf(f);
  if (a.kind != Answer::Font) return false;
  // An effect cannot be chosen in a dialog without its check boxes, so such an answer is refused
  // before any field is changed.
  if ((a.underline || a.strikeOut) && !c->strike) return false;
  SetWindowTextA(c->faceEdit, a.text.c_str());
  // Bold and italic together give index 3, "Bold Italic"; neither gives 0, "Regular".
  SetWindowTextA(c->styleEdit, kStyles[(a.bold ? 2 : 0) + (a.italic ? 1 : 0)]);
  SetWindowTextA(c->sizeEdit, std::to_string(a.points).c_str());
  // The box is also cleared when the answer lacks the effect, since initialFields may have checked
  // it from the caller's LOGFONT.
  if (c->strike) SendMessageA(c->strike, BM_SETCHECK, a.strikeOut ? BST_CHECKED : BST_UNCHECKED, 0);
  if (c->underline)
    SendMessageA(c->underline, BM_SETCHECK, a.underline ? BST_CHECKED : BST_UNCHECKED, 0);
  press(f, IDOK);
  return true;
}

const FrameOps kChooserOps = {chooserMessage, chooserScript, nullptr, nullptr, nullptr};

// Makes a label, a field and below it a list. The field is returned and the list comes back
// through the pointer; either may be null, which build tests after all three columns are made.
HWND column(Chooser* c, const char* label, int x, int w, int editId, int listId, HWND* list) {
  Frame* f = &c->frame;
  control(f, "STATIC", label, SS_LEFT, x, kMargin, w, 16, -1);
  HWND edit = control(f, "EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, x, kMargin + 18, w,
                      kEditH, editId);
  *list = control(f, "LISTBOX", "",
                  WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, x,
                  kMargin + 18 + kEditH + 2, w, 120, listId);
  return edit;
}

void initialFields(Chooser* c) {
  const CHOOSEFONTA* cf = c->cf;
  std::string face = kFaces[0];
  int style = 0, points = 10;
  bool under = false, strike = false;
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    const LOGFONTA& lf = *cf->lpLogFont;
    // lfFaceName may fill its array without a NUL, so the length is bounded by LF_FACESIZE.
    std::string asked(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    // A face that is not in the table is dropped and the first one stays in the field.
    if (const char* known = faceNamed(asked)) face = known;
    // Weights from FW_SEMIBOLD up count as bold, since the dialog offers just two weights.
    style = (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    LONG h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // The reverse of the step in fontOfFields: a height of 13 at 96 pixels per inch is 9.75
    // points, rounded to 10. A height of 0 asks for a default and leaves the 10 points set above.
    if (h > 0 && h < 10000) points = MulDiv(h, 72, pixelsPerInch());
    under = lf.lfUnderline != 0;
    strike = lf.lfStrikeOut != 0;
  }
  // The starting size is brought within the limits, so OK pressed at once does not fail: 10 points
  // with limits 12 to 20 becomes 12.
  if (points < c->minSize) points = c->minSize;
  if (points > c->maxSize) points = c->maxSize;
  SetWindowTextA(c->faceEdit, face.c_str());
  SetWindowTextA(c->styleEdit, kStyles[style]);
  SetWindowTextA(c->sizeEdit, std::to_string(points).c_str());
  // face came from kFaces, so exactly one row matches. This works because the list is filled from
  // the same table.
  for (int i = 0; i < static_cast<int>(sizeof kFaces / sizeof kFaces[0]); ++i)
    if (face == kFaces[i]) SendMessageA(c->faceList, LB_SETCURSEL, i, 0);
  SendMessageA(c->styleList, LB_SETCURSEL, style, 0);
  if (c->strike) SendMessageA(c->strike, BM_SETCHECK, strike ? BST_CHECKED : BST_UNCHECKED, 0);
  if (c->underline) SendMessageA(c->underline, BM_SETCHECK, under ? BST_CHECKED : BST_UNCHECKED, 0);
}

// On false the frame's window may already exist; ChooseFontA destroys it.
bool build(Chooser* c) {
  Frame* f = &c->frame;
  if (!registerSample() || !create(f, c->cf->hwndOwner, "Font", kWidth, kHeight)) return false;
  c->faceEdit = column(c, "&Font:", kMargin, 150, kFaceEdit, kFaceList, &c->faceList);
  c->styleEdit =
      column(c, "Font st&yle:", kMargin + 158, 100, kStyleEdit, kStyleList, &c->styleList);
  c->sizeEdit = column(c, "&Size:", kMargin + 266, 50, kSizeEdit, kSizeList, &c->sizeList);
  if (!c->faceEdit || !c->styleEdit || !c->sizeEdit || !c->faceList || !c->styleList ||
      !c->sizeList)
    return false;
  for (const char* face : kFaces)
    SendMessageA(c->faceList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  for (const char* style : kStyles)
    SendMessageA(c->styleList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
  // Sizes outside the limits would be refused by accept and are not offered: limits 20 to 26 leave
  // 20, 22, 24 and 26.
  for (int size : kSizes)
    if (size >= c->minSize && size <= c->maxSize)
      SendMessageA(c->sizeList, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
  int below = kMargin + 18 + kEditH + 2 + 120 + kGap;
  if (c->cf->Flags & CF_EFFECTS) {
    control(f, "BUTTON", "Effects", BS_GROUPBOX, kMargin, below, 150, 70, -1);
    c->strike = control(f, "BUTTON", "Stri&keout", BS_AUTOCHECKBOX | WS_TABSTOP, kMargin + 10,
                        below + 20, 120, 18, kStrike);
    c->underline = control(f, "BUTTON", "&Underline", BS_AUTOCHECKBOX | WS_TABSTOP, kMargin + 10,
                           below + 42, 120, 18, kUnderline);
  }
  control(f, "STATIC", "Sample", SS_LEFT, kMargin + 158, below, 100, 16, -1);
  c->sample = control(f, kSampleClass, "", 0, kMargin + 158, below + 18, 158, 52, kSample);
  // The sample window finds its Chooser through this pointer, which stays valid because the
  // Chooser outlives the running dialog.
  if (c->sample) SetWindowLongPtrA(c->sample, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
  int by = kHeight - kMargin - kButtonH;
  control(f, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - kMargin - 2 * kButtonW - 6, by,
          kButtonW, kButtonH, IDOK);
  control(f, "BUTTON", "Cancel", WS_TABSTOP, kWidth - kMargin - kButtonW, by, kButtonW, kButtonH,
          IDCANCEL);
  // Comes after the lists are filled and the check boxes made, as it selects rows and sets checks
  // in them.
  initialFields(c);
  f->firstFocus = c->faceEdit;
  return true;
}

} // namespace
} // namespace bvdlg

using namespace bvdlg;

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
  // Clears the code of an earlier call, so that a failure reported below is not mixed up with an
  // old one.
  setError(0);
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA)) {
    setError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!cf->lpLogFont) {
    setError(CDERR_INITIALIZATION);
    return FALSE;
  }
  // CF_BOTH is the screen and printer bits together; at least one of them must be set.
  if (!(cf->Flags & CF_BOTH)) {
    setError(CFERR_NOFONTS);
    return FALSE;
  }
  Chooser c;
  c.cf = cf;
  if (cf->Flags & CF_LIMITSIZE) {
    // The limits are compared as the caller gave them, before the defaults are put in. Limits of 0
    // and 0 pass and become 1 to 999.
    if (cf->nSizeMax < cf->nSizeMin) {
      setError(CFERR_MAXLESSTHANMIN);
      return FALSE;
    }
    c.minSize = cf->nSizeMin > 0 ? cf->nSizeMin : 1;
    c.maxSize = cf->nSizeMax > 0 ? cf->nSizeMax : 999;
  }
  c.frame.kind = BvDialogKind::Font;
  c.frame.ops = &kChooserOps;
  c.frame.self = &c;
  if (!build(&c)) {
    // build can fail before or after the window is made, hence the test.
    if (c.frame.hwnd) DestroyWindow(c.frame.hwnd);
    setError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (run(&c.frame) != IDOK) return FALSE;
  *cf->lpLogFont = c.result;
  // iPointSize is in tenths of a point, so 12 points is stored as 120.
  cf->iPointSize = c.points * 10;
  // Italic is added to the regular or bold bit and does not replace it: plain italic gives the
  // screen, regular and italic bits.
  cf->nFontType = static_cast<WORD>(
      SCREEN_FONTTYPE | (c.result.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
      (c.result.lfItalic ? ITALIC_FONTTYPE : 0));
  return TRUE;
}
