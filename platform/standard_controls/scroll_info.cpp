// The values of window scroll bars: range, page and position kept per window
// and bar, the page clamped to the range and the position to what the page
// leaves (max - page + 1), as Windows does; the arrows' enabled state, the
// thumb's drag position, and showing or hiding a bar. A window bar whose
// range fits in its page is taken away unless the caller asks to keep it
// (SIF_DISABLENOSCROLL), and comes back when the range outgrows the page.
#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel.h"
#include "platform/standard_controls/controls_internal.h"
#include "platform/standard_controls/scrollbar.h"

namespace {

struct Bar {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, track = 0;
  UINT disabled = 0;
  bool tracking = false;
  bool hiddenByRange = false; // taken away because everything fitted
};

// Lock order: platform/LOCKS.md.
std::mutex barsMutex;
std::map<std::pair<HWND, int>, Bar> bars;

Bar* barOf(HWND hwnd, int bar, bool create) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) return nullptr;
  // Entries of destroyed windows are dropped as they are met.
  for (auto it = bars.begin(); it != bars.end();)
    it = IsWindow(it->first.first) ? std::next(it) : bars.erase(it);
  auto key = std::make_pair(hwnd, bar);
  auto it = bars.find(key);
  if (it != bars.end()) return &it->second;
  if (!create) return nullptr;
  return &bars[key];
}

void clampBar(Bar* b) {
  if (b->max < b->min) b->max = b->min;
  long long span = static_cast<long long>(b->max) - b->min + 1;
  if (static_cast<long long>(b->page) > span) b->page = static_cast<UINT>(span);
  long long top =
      static_cast<long long>(b->max) - (b->page ? static_cast<long long>(b->page) - 1 : 0);
  if (b->pos > top) b->pos = static_cast<int>(top);
  if (b->pos < b->min) b->pos = b->min;
}

// Nothing to scroll: the page holds the whole range.
bool fits(const Bar* b) {
  return b->min >= b->max ||
         static_cast<long long>(b->page) > static_cast<long long>(b->max) - b->min;
}

} // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info) return 0;
  int pos;
  enum { Keep, Hide, Show } change = Keep;
  {
    std::lock_guard<std::mutex> g(barsMutex);
    Bar* b = barOf(hwnd, bar, true);
    if (!b) return 0;
    if (info->fMask & SIF_RANGE) {
      b->min = info->nMin;
      b->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) b->page = info->nPage;
    if (info->fMask & SIF_POS) b->pos = info->nPos;
    clampBar(b);
    pos = b->pos;
    if (bar != SB_CTL) {
      const bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0;
      const bool shown =
          (GetWindowLongA(hwnd, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
      // Only a bar the window has is taken away, and only one taken away
      // here comes back.
      if (shown && fits(b) && !keep) {
        b->hiddenByRange = true;
        change = Hide;
      } else if (!shown && b->hiddenByRange && (keep || !fits(b))) {
        b->hiddenByRange = false;
        change = Show;
      }
    }
  }
  if (change != Keep) ShowScrollBar(hwnd, bar, change == Show);
  if (redraw && bar != SB_CTL) bvscroll::drawBar(hwnd, bar);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> g(barsMutex);
  Bar* b = barOf(hwnd, bar, false);
  Bar none;
  if (!b) {
    // A window with the style has a bar of range 0..100 before any call.
    if (!IsWindow(hwnd)) return FALSE;
    LONG st = GetWindowLongA(hwnd, GWL_STYLE);
    if (!(st & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) || bar == SB_CTL) return FALSE;
    b = &none;
  }
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  // Outside a drag the track position is the position.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->tracking ? b->track : b->pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &old)) old.nPos = 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  if (!SetScrollInfo(hwnd, bar, &si, redraw) && !IsWindow(hwnd)) return 0;
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!IsWindow(hwnd)) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

namespace bvscroll {

bool values(HWND hwnd, int bar, Values* out) {
  if (bar != SB_HORZ && bar != SB_VERT) return false;
  std::lock_guard<std::mutex> g(barsMutex);
  if (!IsWindow(hwnd)) return false;
  Bar none;
  Bar* b = barOf(hwnd, bar, false);
  if (!b) b = &none;
  *out = Values{b->min,      b->max,     b->page, b->pos, b->tracking ? b->track : b->pos,
                b->disabled, b->tracking};
  return true;
}

void setTrack(HWND hwnd, int bar, int pos, bool tracking) {
  std::lock_guard<std::mutex> g(barsMutex);
  if (Bar* b = barOf(hwnd, bar, true)) {
    b->track = pos;
    b->tracking = tracking;
  }
}

} // namespace bvscroll

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
               : bar == SB_VERT ? WS_VSCROLL
               : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                : 0;
  if (!bits) return FALSE;
  DWORD st = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  DWORD want = show ? (st | bits) : (st & ~bits);
  if (want == st) return TRUE;
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(want));
  // The client area gives or takes the bar's room.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
  bool changed = false;
  {
    std::lock_guard<std::mutex> g(barsMutex);
    for (int k : {SB_HORZ, SB_VERT}) {
      if (bar != SB_BOTH && static_cast<int>(bar) != k) continue;
      Bar* b = barOf(hwnd, k, true);
      if (!b) return FALSE;
      UINT want = arrows & ESB_DISABLE_BOTH;
      changed = changed || b->disabled != want;
      b->disabled = want;
    }
  }
  // Already in that state answers FALSE, as Windows does.
  if (!changed) return FALSE;
  for (int k : {SB_HORZ, SB_VERT})
    if (bar == SB_BOTH || static_cast<int>(bar) == k) bvscroll::drawBar(hwnd, k);
  return TRUE;
}
