// The compressor choice of the video layer: full frames or one of the
// installed compressors, the quality, and the key-frame interval and data
// rate when the caller's flags offer them. Installed as the layer's choose
// hook; OK checks each number before the choice is filled.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/comdlg/frame.h"
#include "platform/standard_controls.h"

namespace bvdlg {
namespace {

// Runs the modal compressor dialog around a Choice on the caller's stack. ComdlgChooseCompressor
// sets the controls from the caller's structure, fills the list and the handlers vector in step,
// and then waits in run. Messages arrive through kChoiceOps at choiceMessage; OK goes to accept,
// which writes the caller's structure only after each number passes and then ends the dialog. A
// scripted answer is typed into the same controls by choiceScript and pressed through OK, so it
// meets the same checks.
constexpr DWORD kFullFrames = 0x20424944; // 'DIB '
constexpr int kQualityEdit = 0x0480, kKeyEdit = 0x0481, kRateEdit = 0x0482;
constexpr int kKeyCheck = 0x0410, kRateCheck = 0x0411, kFormat = 0x0444;
constexpr int kWidth = 330, kHeight = 200;
// Installed entries past this count get no row and do not widen the list.
constexpr int kMostInstalled = 64;

// The option handles stay null when the caller's flags do not offer them, and the code tests for
// that before using them. The caller owns out, which must outlive the dialog.
struct Choice {
  Frame frame;
  VFW_COMPRESSOR_CHOICE* out = nullptr;
  std::vector<DWORD> handlers; // by row of the compressor list
  HWND list = nullptr, quality = nullptr, keyCheck = nullptr, keyEdit = nullptr,
       rateCheck = nullptr, rateEdit = nullptr;
};

Choice* choiceOf(Frame* f) {
  return static_cast<Choice*>(f->self);
}

// A whole decimal number within [low, high], or -1.
long numberIn(HWND edit, long low, long high) {
  char buf[32] = {};
  GetWindowTextA(edit, buf, sizeof buf);
  // Nine digits at most keep strtol within a 32-bit long. Text longer than the buffer is cut to 31
  // characters and so still refused here.
  if (!buf[0] || std::strlen(buf) > 9) return -1;
  for (const char* p = buf; *p; ++p)
    if (*p < '0' || *p > '9') return -1;
  long v = std::strtol(buf, nullptr, 10);
  return v >= low && v <= high ? v : -1;
}

// A null handle counts as unchecked, so accept never reads the edit field of an option that was
// not offered.
bool checked(HWND b) {
  return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

DWORD chosenHandler(Choice* c) {
  LRESULT i = SendMessageA(c->list, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when no row is selected; that reads as full frames.
  return i >= 0 && i < static_cast<LRESULT>(c->handlers.size()) ? c->handlers[i] : kFullFrames;
}

// Quality applies only to a real compressor. Disabling the field keeps its text, so it is there
// again when the user switches back.
void compressorChanged(Choice* c) {
  EnableWindow(c->quality, chosenHandler(c) != kFullFrames);
}

bool complain(Choice* c, const char* text, HWND field) {
  MessageBoxA(c->frame.hwnd, text, c->frame.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
  SetFocus(field);
  return false;
}

// Each check comes before the first write to out, so a refused OK leaves the caller's structure as
// it was and the dialog open.
void accept(Choice* c) {
  long q = numberIn(c->quality, 0, 100);
  if (q < 0) {
    complain(c, "The quality must be a number from 0 to 100.", c->quality);
    return;
  }
  long key = 0, rate = 0;
  // numberIn runs only when the box is ticked. Unticked, key stays 0, which is what the caller
  // then gets in lKey; a bad number gives -1 and is refused. The data rate below works the same
  // way.
  if (checked(c->keyCheck) && (key = numberIn(c->keyEdit, 1, 100000)) < 0) {
    complain(c, "Key frames must come every 1 to 100000 frames.", c->keyEdit);
    return;
  }
  if (checked(c->rateCheck) && (rate = numberIn(c->rateEdit, 1, 1000000)) < 0) {
    complain(c, "The data rate must be a number from 1 to 1000000 KB/sec.", c->rateEdit);
    return;
  }
  c->out->fccHandler = chosenHandler(c);
  // The field shows percent while lQ runs from 0 to 10000: 75 goes out as 7500.
  c->out->lQ = static_cast<LONG>(q * 100);
  c->out->lKey = static_cast<LONG>(key);
  c->out->lDataRate = static_cast<LONG>(rate);
  end(&c->frame, IDOK);
}

// The list is recognised by its window handle, the OK button by its command id. Other commands,
// Cancel among them, leave handled untouched and stay with the frame.
LRESULT choiceMessage(Frame* f, UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
  Choice* c = choiceOf(f);
  if (msg != WM_COMMAND) return 0;
  HWND from = reinterpret_cast<HWND>(lp);
  if (from && from == c->list) {
    if (HIWORD(wp) == CBN_SELCHANGE) compressorChanged(c);
  } else if (LOWORD(wp) == IDOK) {
    accept(c);
  } else {
    return 0;
  }
  *handled = true;
  return 0;
}

// Returns false before touching a control when the answer is of another kind, wants an option that
// is not offered, or names a handler without a row. True means only that OK was pressed; the
// ranges are left to accept.
bool choiceScript(Frame* f, const Answer& a) {
  Choice* c = choiceOf(f);
  if (a.kind != Answer::Compressor) return false;
  if ((a.keyEvery > 0 && !c->keyCheck) || (a.dataRate > 0 && !c->rateCheck)) return false;
  int row = -1;
  // The loop does not stop at a match, so of two rows with the same handler the later one is
  // taken.
  for (std::size_t i = 0; i < c->handlers.size(); ++i)
    if (c->handlers[i] == a.handler) row = static_cast<int>(i);
  if (row < 0) return false;
  SendMessageA(c->list, CB_SETCURSEL, row, 0);
  compressorChanged(c);
  SetWindowTextA(c->quality, std::to_string(a.quality).c_str());
  // An offered option the answer does not ask for is unticked, even if the caller's structure had
  // ticked it.
  if (c->keyCheck) {
    SendMessageA(c->keyCheck, BM_SETCHECK, a.keyEvery > 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    if (a.keyEvery > 0) SetWindowTextA(c->keyEdit, std::to_string(a.keyEvery).c_str());
  }
  if (c->rateCheck) {
    SendMessageA(c->rateCheck, BM_SETCHECK, a.dataRate > 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    if (a.dataRate > 0) SetWindowTextA(c->rateEdit, std::to_string(a.dataRate).c_str());
  }
  press(f, IDOK);
  return true;
}

const FrameOps kChoiceOps = {choiceMessage, choiceScript, nullptr, nullptr, nullptr};

// Returns the check box, still unticked, and hands the edit field back through edit. The value is
// shown either way, so ticking the box starts from a usable number.
HWND optionRow(Choice* c, int y, const char* label, int checkId, int editId, long value,
               const char* unit, HWND* edit) {
  Frame* f = &c->frame;
  HWND check =
      control(f, "BUTTON", label, BS_AUTOCHECKBOX | WS_TABSTOP, kMargin, y + 2, 130, 18, checkId);
  std::string text = std::to_string(value);
  *edit = control(f, "EDIT", text.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin + 136,
                  y, 60, kEditH, editId);
  control(f, "STATIC", unit, SS_LEFT, kMargin + 202, y + 3, 60, 16, -1);
  return check;
}

} // namespace
} // namespace bvdlg

using namespace bvdlg;

// The structure is both input and output: its values preset the controls, and it changes only when
// TRUE is returned.
BOOL ComdlgChooseCompressor(void*, LPCSTR title, UINT flags, const BITMAPINFOHEADER* input,
                            const VFW_COMPRESSOR_INFO* installed, int installed_count,
                            VFW_COMPRESSOR_CHOICE* choice) {
  if (!choice) return FALSE;
  Choice c;
  c.out = choice;
  Frame* f = &c.frame;
  f->kind = BvDialogKind::Compressor;
  f->ops = &kChoiceOps;
  f->self = &c;
  // The list is as wide as its longest name, beside the drop button and
  // the field's edges, and the dialog as wide as the list needs.
  constexpr const char* kFullFramesName = "Full Frames (Uncompressed)";
  // A null array or a negative count leaves full frames as the only row.
  int count = installed ? std::min(std::max(installed_count, 0), kMostInstalled) : 0;
  int widest = textSize(kFullFramesName).cx;
  for (int i = 0; i < count; ++i)
    if (installed[i].name)
      widest = std::max(widest, static_cast<int>(textSize(installed[i].name).cx));
  // The same offset that optionRow uses, so the list and the edit fields share a left edge.
  const int x = kMargin + 136;
  const int w = std::max(kWidth - x - kMargin, widest + GetSystemMetrics(SM_CXVSCROLL) +
                                                   4 * GetSystemMetrics(SM_CXEDGE) + 8);
  const int width = x + w + kMargin;
  if (!create(f, nullptr, title && *title ? title : "Video Compression", width, kHeight))
    return FALSE;
  control(f, "STATIC", "&Compressor:", SS_LEFT, kMargin, kMargin + 3, 130, 16, -1);
  c.list = control(f, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x, kMargin, w,
                   150, cmb1);
  control(f, "STATIC", "Compression &Quality:", SS_LEFT, kMargin, kMargin + 33, 130, 16, -1);
  // Whole percents only: 7550 shows as 75 and returns as 7500 after OK. A value outside 0 to 10000
  // shows as 75.
  long q = choice->lQ >= 0 && choice->lQ <= 10000 ? choice->lQ / 100 : 75;
  c.quality = control(f, "EDIT", std::to_string(q).c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                      x, kMargin + 30, 60, kEditH, kQualityEdit);
  int y = kMargin + 60;
  if (flags & ICMF_CHOOSE_KEYFRAME) {
    c.keyCheck = optionRow(&c, y, "&Key Frame Every", kKeyCheck, kKeyEdit,
                           choice->lKey > 0 ? choice->lKey : 15, "frames", &c.keyEdit);
    if (c.keyCheck && choice->lKey > 0) SendMessageA(c.keyCheck, BM_SETCHECK, BST_CHECKED, 0);
    y += 30;
  }
  if (flags & ICMF_CHOOSE_DATARATE) {
    c.rateCheck = optionRow(&c, y, "&Data Rate", kRateCheck, kRateEdit,
                            choice->lDataRate > 0 ? choice->lDataRate : 300, "KB/sec", &c.rateEdit);
    if (c.rateCheck && choice->lDataRate > 0)
      SendMessageA(c.rateCheck, BM_SETCHECK, BST_CHECKED, 0);
  }
  char format[64] = "";
  // A negative height marks a top-down bitmap, so -480 is shown as 480. Without input the label
  // stays empty.
  if (input && input->biWidth > 0)
    std::snprintf(format, sizeof format, "Frames of %ld x %ld, %d bits",
                  static_cast<long>(input->biWidth),
                  static_cast<long>(input->biHeight < 0 ? -static_cast<long>(input->biHeight)
                                                        : input->biHeight),
                  input->biBitCount);
  control(f, "STATIC", format, SS_LEFT | SS_NOPREFIX, kMargin, kHeight - kMargin - kButtonH - 24,
          width - 2 * kMargin, 16, kFormat);
  int by = kHeight - kMargin - kButtonH;
  control(f, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, width - kMargin - 2 * kButtonW - 6, by,
          kButtonW, kButtonH, IDOK);
  control(f, "BUTTON", "Cancel", WS_TABSTOP, width - kMargin - kButtonW, by, kButtonW, kButtonH,
          IDCANCEL);
  // An option's edit field counts as missing only if its flag asked for it. The window exists by
  // now but run has not started, so it is destroyed here.
  if (!c.list || !c.quality || ((flags & ICMF_CHOOSE_KEYFRAME) && !c.keyEdit) ||
      ((flags & ICMF_CHOOSE_DATARATE) && !c.rateEdit)) {
    DestroyWindow(f->hwnd);
    return FALSE;
  }
  // Row 0 is full frames. The list has no sort style, so rows keep the order of adding and match
  // the handlers by index; add to both together.
  c.handlers.push_back(kFullFrames);
  SendMessageA(c.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFullFramesName));
  for (int i = 0; i < count; ++i) {
    c.handlers.push_back(installed[i].fccHandler);
    SendMessageA(c.list, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(installed[i].name ? installed[i].name : "?"));
  }
  // A handler that is not in the list leaves row 0, full frames, selected.
  int row = 0;
  for (std::size_t i = 0; i < c.handlers.size(); ++i)
    if (c.handlers[i] == choice->fccHandler) row = static_cast<int>(i);
  SendMessageA(c.list, CB_SETCURSEL, row, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the quality field has to be brought into line by hand.
  compressorChanged(&c);
  f->firstFocus = c.list;
  return run(f) == IDOK ? TRUE : FALSE;
}
