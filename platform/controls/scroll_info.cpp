// The values of window scroll bars: range, page and position kept per window
// and bar, the page clamped to the range and the position to what the page
// leaves (max - page + 1), as Windows does.
#include <map>
#include <mutex>
#include <utility>

#include "platform/controls/controls_internal.h"
#include "platform/kernel.h"

namespace {

// Keeps range, page and position for each pair of window and bar in one map behind barsMutex.
// SetScrollInfo changes the fields named in the mask, clamps the result and returns the position;
// GetScrollInfo reads without creating an entry. The three older-style calls are built on these
// two and take no lock themselves. barOf needs the mutex already held by its caller.
struct Bar {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, track = 0;
};

std::mutex barsMutex;
std::map<std::pair<HWND, int>, Bar> bars;

// The pointer leads into the map, so use it only under barsMutex: a later call may erase the entry
// once its window is gone.
Bar* barOf(HWND hwnd, int bar, bool create)
{
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) return nullptr;
  // Entries of destroyed windows are dropped as they are met.
  for (auto it = bars.begin(); it != bars.end();) it = IsWindow(it->first.first) ? std::next(it) : bars.erase(it);
  auto key = std::make_pair(hwnd, bar);
  auto it = bars.find(key);
  if (it != bars.end()) return &it->second;
  if (!create) return nullptr;
  return &bars[key];
}

void clampBar(Bar* b)
{
  if (b->max < b->min) b->max = b->min;
  // Counted in 64 bits, because a range from INT_MIN to INT_MAX does not fit an int.
  long long span = static_cast<long long>(b->max) - b->min + 1;
  if (static_cast<long long>(b->page) > span) b->page = static_cast<UINT>(span);
  // Range 0..100 with page 10 gives a top of 91; page 0 gives 100, and page 101 gives 0.
  long long top = static_cast<long long>(b->max) - (b->page ? static_cast<long long>(b->page) - 1 : 0);
  if (b->pos > top) b->pos = static_cast<int>(top);
  if (b->pos < b->min) b->pos = b->min;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
  if (!info) return 0;
  int pos;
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
    // Clamping waits until all fields are stored, so a position is judged by the range and page
    // set in the same call.
    clampBar(b);
    pos = b->pos;
  }
  // Runs after the lock is released, so code reached from here can call GetScrollInfo without a
  // deadlock.
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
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
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->track;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &old)) old.nPos = 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  // SetScrollInfo returns 0 for failure and also for position 0, so the window is tested before 0
  // counts as failure.
  if (!SetScrollInfo(hwnd, bar, &si, redraw) && !IsWindow(hwnd)) return 0;
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar)
{
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
  if (!IsWindow(hwnd)) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}
