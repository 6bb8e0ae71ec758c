// The format frame: the device's pixel formats in a list, the frame sizes
// of the chosen one below and the frame rates the device offers at the
// chosen size under them, what is in use selected. OK switches to the
// chosen size when it differs, then asks for the chosen rate when it is not
// the one in use; a refused switch says so and leaves the frame open. A
// device in use only shows its formats.
#include "platform/cameras/settings_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/comdlg/frame.h"

namespace {

using namespace bvdlg;

constexpr int kListW = 220;
constexpr int kLabelW = 60;
constexpr int kSizeLines = 8;

struct Page {
  Frame f;
  BvSettingsPort* port = nullptr;
  std::vector<BvFormatChoice> choices;
  std::vector<std::string> groups;
  int current = -1;
  BvFrameRate rate; // the interval in use, when the device says
  bool haveRate = false;
  // The rate the user has: the one in use, or the one last picked in the
  // list; a new size keeps it, or the nearest it offers.
  BvFrameRate wanted;
  bool haveWanted = false;
  bool locked = false;
  bool gone = false;
  bool closed = false;
  HWND formats = nullptr, sizes = nullptr, rates = nullptr, status = nullptr;
  HWND parent = nullptr;
  int x = 0, y = 0;
};

Page* pageOf(Frame* f) {
  return static_cast<Page*>(f->self);
}

void setStatus(Page* p, const char* text) {
  if (p->status) SetWindowTextA(p->status, text);
}

// Fills the size list with the group's sizes; a size that appears twice
// is told apart by its place.
void fillSizes(Page* p, int group, int select) {
  SendMessageA(p->sizes, LB_RESETCONTENT, 0, 0);
  if (group < 0 || static_cast<size_t>(group) >= p->groups.size()) return;
  std::vector<std::string> seen;
  for (const BvFormatChoice& c : p->choices) {
    if (c.group != p->groups[static_cast<size_t>(group)]) continue;
    std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
    const long twice = std::count(seen.begin(), seen.end(), label);
    seen.push_back(label);
    if (twice) label += " (" + std::to_string(twice + 1) + ")";
    const LRESULT i =
        SendMessageA(p->sizes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    if (i < 0) continue;
    SendMessageA(p->sizes, LB_SETITEMDATA, static_cast<WPARAM>(i), c.capability);
    if (c.capability == select) SendMessageA(p->sizes, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
  if (SendMessageA(p->sizes, LB_GETCURSEL, 0, 0) < 0) SendMessageA(p->sizes, LB_SETCURSEL, 0, 0);
}

int chosen(Page* p) {
  const LRESULT i = SendMessageA(p->sizes, LB_GETCURSEL, 0, 0);
  if (i < 0) return -1;
  return static_cast<int>(SendMessageA(p->sizes, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

const BvFormatChoice* choiceOf(Page* p, int capability) {
  for (const BvFormatChoice& c : p->choices)
    if (c.capability == capability) return &c;
  return nullptr;
}

// Frames a second of an interval.
double fpsOf(const BvFrameRate& r) {
  return r.num && r.den ? double(r.den) / double(r.num) : 0.0;
}

// Fills the rate list with what the chosen size offers: the rate the user
// has (in use, or picked before the size changed) when the size offers it,
// else the nearest to it, else the first (the fastest of a range). Without
// rates the list stays empty and disabled.
void fillRates(Page* p) {
  SendMessageA(p->rates, CB_RESETCONTENT, 0, 0);
  const int c = chosen(p);
  const BvFormatChoice* choice = choiceOf(p, c);
  const bool any = choice && !choice->rates.empty();
  if (any) {
    int select = 0;
    double best = HUGE_VAL;
    const double want = p->haveWanted ? fpsOf(p->wanted) : 0.0;
    for (size_t i = 0; i < choice->rates.size(); ++i) {
      const std::string label = bvFrameRateLabel(choice->rates[i]);
      SendMessageA(p->rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
      const double fps = fpsOf(choice->rates[i]);
      if (want <= 0 || fps <= 0) continue;
      // Nearest by ratio (30 is as near to 15 as to 60); the same rate first.
      const double d =
          bvFrameRateEqual(choice->rates[i], p->wanted) ? -1.0 : std::fabs(std::log(fps / want));
      if (d < best - 1e-9) {
        best = d;
        select = static_cast<int>(i);
      }
    }
    SendMessageA(p->rates, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
  }
  EnableWindow(p->rates, any && !p->locked && !p->gone);
}

// The chosen rate, or null when the size offers none.
const BvFrameRate* chosenRate(Page* p) {
  const BvFormatChoice* choice = choiceOf(p, chosen(p));
  const LRESULT i = SendMessageA(p->rates, CB_GETCURSEL, 0, 0);
  if (!choice || i < 0 || static_cast<size_t>(i) >= choice->rates.size()) return nullptr;
  return &choice->rates[static_cast<size_t>(i)];
}

void markGone(Page* p) {
  p->gone = true;
  EnableWindow(p->formats, FALSE);
  EnableWindow(p->sizes, FALSE);
  EnableWindow(p->rates, FALSE);
  setStatus(p, "The device is no longer available.");
}

void ok(Page* p) {
  const int c = chosen(p);
  bool switched = false;
  if (!p->gone && !p->locked && c >= 0 && c != p->current) {
    const int a = p->port->selectFormat(c);
    if (a == BV_SETTING_GONE) {
      markGone(p);
      return; // the next OK or Cancel closes it
    }
    if (a != BV_SETTING_DONE) {
      setStatus(p, "Could not switch to this format.");
      return;
    }
    p->current = c;
    switched = true;
  }
  const BvFrameRate* r = p->gone || p->locked ? nullptr : chosenRate(p);
  // A new format may have reset the rate, so a chosen one is asked for again.
  if (r && (switched || !p->haveRate || !bvFrameRateEqual(*r, p->rate))) {
    const int a = p->port->selectRate(*r);
    if (a == BV_SETTING_GONE) {
      markGone(p);
      return;
    }
    if (a != BV_SETTING_DONE) {
      p->haveRate = p->port->currentRate(&p->rate) == 1;
      setStatus(p, "Could not set this frame rate.");
      return;
    }
    p->rate = *r;
    p->haveRate = true;
  }
  p->closed = true;
  end(&p->f, IDOK);
}

LRESULT message(Frame* f, UINT msg, WPARAM wp, LPARAM, bool* handled) {
  Page* p = pageOf(f);
  if (msg != WM_COMMAND) return 0;
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == IDOK || (id == BV_SETTINGS_SIZE_ID && code == LBN_DBLCLK)) {
    *handled = true;
    ok(p);
  } else if (id == IDCANCEL) {
    *handled = true;
    p->closed = true;
    end(f, IDCANCEL);
  } else if (id == BV_SETTINGS_FORMAT_ID && code == CBN_SELCHANGE) {
    *handled = true;
    fillSizes(p, static_cast<int>(SendMessageA(p->formats, CB_GETCURSEL, 0, 0)), p->current);
    fillRates(p);
    setStatus(p, "");
  } else if (id == BV_SETTINGS_SIZE_ID && code == LBN_SELCHANGE) {
    *handled = true;
    fillRates(p);
    setStatus(p, "");
  } else if (id == BV_SETTINGS_RATE_ID && code == CBN_SELCHANGE) {
    *handled = true;
    if (const BvFrameRate* r = chosenRate(p)) {
      p->wanted = *r;
      p->haveWanted = true;
    }
    setStatus(p, "");
  }
  return 0;
}

void init(Frame* f) {
  Page* p = pageOf(f);
  bvSettingsPlace(f->hwnd, p->parent, p->x, p->y);
}

const FrameOps kOps = {message, nullptr, nullptr, init, nullptr};

bool build(Page* p, const char* caption) {
  const int lh = lineHeight();
  const int listH = kSizeLines * lh + 4;
  const int cw = 2 * kMargin + kLabelW + kGap + kListW;
  const int ch =
      kMargin + kEditH + kGap + listH + kGap + kEditH + kGap + lh + kGap + kButtonH + kMargin;
  if (!create(&p->f, p->parent, caption, cw, ch)) return false;
  const int x = kMargin + kLabelW + kGap;
  control(&p->f, "STATIC", "Format:", SS_LEFT, kMargin, kMargin + 4, kLabelW, lh, -1);
  p->formats = control(&p->f, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x,
                       kMargin, kListW, kEditH + 8 * lh, BV_SETTINGS_FORMAT_ID);
  const int ly = kMargin + kEditH + kGap;
  control(&p->f, "STATIC", "Size:", SS_LEFT, kMargin, ly + 2, kLabelW, lh, -1);
  p->sizes = control(&p->f, "LISTBOX", "",
                     WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, x, ly,
                     kListW, listH, BV_SETTINGS_SIZE_ID);
  const int ry = ly + listH + kGap;
  control(&p->f, "STATIC", "Rate:", SS_LEFT, kMargin, ry + 4, kLabelW, lh, -1);
  p->rates = control(&p->f, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x, ry,
                     kListW, kEditH + 8 * lh, BV_SETTINGS_RATE_ID);
  const int by = ch - kMargin - kButtonH;
  p->status = bvSettingsFoot(&p->f, cw, by, lh);
  if (!p->formats || !p->sizes || !p->rates || !p->status) return false;
  int group = 0;
  for (size_t g = 0; g < p->groups.size(); ++g) {
    SendMessageA(p->formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->groups[g].c_str()));
    for (const BvFormatChoice& c : p->choices)
      if (c.capability == p->current && c.group == p->groups[g]) group = static_cast<int>(g);
  }
  SendMessageA(p->formats, CB_SETCURSEL, static_cast<WPARAM>(group), 0);
  fillSizes(p, group, p->current);
  fillRates(p);
  if (p->locked) {
    EnableWindow(p->formats, FALSE);
    EnableWindow(p->rates, FALSE);
    EnableWindow(p->sizes, FALSE);
    setStatus(p, "The format cannot change while the device is in use.");
  }
  p->f.firstFocus = p->locked ? nullptr : p->sizes;
  return true;
}

} // namespace

int bvSettingsShowFormats(BvSettingsPort* port, HWND parent, int x, int y, const char* caption,
                          bool locked) try {
  if (!port) return 0;
  Page p;
  p.port = port;
  p.parent = parent;
  p.x = x;
  p.y = y;
  p.locked = locked;
  if (port->listFormats(&p.choices, &p.current) != BV_SETTING_DONE || p.choices.empty()) return 0;
  p.haveRate = port->currentRate(&p.rate) == 1;
  p.wanted = p.rate;
  p.haveWanted = p.haveRate;
  for (const BvFormatChoice& c : p.choices)
    if (std::find(p.groups.begin(), p.groups.end(), c.group) == p.groups.end())
      p.groups.push_back(c.group);
  p.f.kind = BvDialogKind::PropertyFrame;
  p.f.ops = &kOps;
  p.f.self = &p;
  if (!build(&p, caption)) {
    if (p.f.hwnd) DestroyWindow(p.f.hwnd);
    return 0;
  }
  run(&p.f);
  return p.gone ? 0 : 1;
} catch (...) { // out of memory
  return 0;
}
