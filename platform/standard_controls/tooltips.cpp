// The "tooltips_class32" window: tools (a window, or a rectangle of one)
// with their texts; a tool added with TTF_SUBCLASS is watched through its
// window procedure, and the tip shows after the initial delay on the clock
// while the pointer rests on it, then hides after the automatic-pop delay,
// when the pointer leaves, or at a press. A tool pressed stays without its
// tip until the pointer has left it.
#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/standard_controls/controls_internal.h"

namespace bvctl {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheck = 100; // ms between checks that the pointer is still there
constexpr int kPadX = 3, kPadY = 1;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::string text;
  HWND window() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : hwnd; }
};

struct Tip {
  std::vector<Tool> tools;
  int maxWidth = -1;
  bool active = true;
  UINT initial = 0, autopop = 0; // 0: from the double-click time
  HFONT font = nullptr;
  int pending = -1;   // the tool waiting for the initial delay
  int shown = -1;     // the tool whose tip shows
  int dismissed = -1; // the tool pressed, which the pointer has not left yet
};

StateTable<Tip>& table() {
  static StateTable<Tip> t;
  return t;
}

// The watched tool windows: their tooltip and the procedure they had.
struct Watch {
  HWND tip;
  WNDPROC old;
};
// Lock order: platform/LOCKS.md.
std::mutex watchMutex;
std::map<HWND, Watch> watches;

bool watchOf(HWND tool, Watch* out) {
  std::lock_guard<std::mutex> g(watchMutex);
  for (auto it = watches.begin(); it != watches.end();)
    it = IsWindow(it->first) ? std::next(it) : watches.erase(it);
  auto it = watches.find(tool);
  if (it == watches.end()) return false;
  *out = it->second;
  return true;
}

UINT initialDelay(const Tip* t) {
  return t->initial ? t->initial : GetDoubleClickTime();
}
UINT autopopDelay(const Tip* t) {
  return t->autopop ? t->autopop : 10 * GetDoubleClickTime();
}

// The lines the tip shows: with a maximum width, the text's own line breaks
// and words wrapped at that width; without, one line.
std::vector<std::string> lines(HDC hdc, const Tip* t, const std::string& text) {
  std::vector<std::string> out;
  if (t->maxWidth < 0) {
    std::string one;
    for (char c : text)
      if (c != '\r' && c != '\n') one += c;
    out.push_back(one);
    return out;
  }
  std::string cur;
  auto width = [&](const std::string& s) {
    SIZE sz{};
    GetTextExtentPoint32A(hdc, s.c_str(), static_cast<int>(s.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  auto flush = [&]() {
    out.push_back(cur);
    cur.clear();
  };
  size_t i = 0;
  while (i <= text.size()) {
    if (i == text.size() || text[i] == '\n') {
      flush();
      ++i;
      if (i > text.size()) break;
      continue;
    }
    if (text[i] == '\r') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    std::string next = cur.empty() ? word : cur + " " + word;
    if (!cur.empty() && width(next) > t->maxWidth) {
      flush();
      next = word;
    }
    cur = next;
    i = end;
    if (i < text.size() && text[i] == ' ') ++i;
  }
  if (out.empty()) out.push_back(std::string());
  return out;
}

void hide(HWND h, Tip* t) {
  KillTimer(h, kShowTimer);
  KillTimer(h, kPopTimer);
  KillTimer(h, kLeaveTimer);
  t->pending = t->shown = -1;
  if (IsWindowVisible(h)) ShowWindow(h, SW_HIDE);
}

bool pointerOn(const Tool& tool) {
  POINT p;
  GetCursorPos(&p);
  HWND w = tool.window();
  if (!IsWindow(w)) return false;
  HWND under = WindowFromPoint(p);
  if (under != w && !IsChild(w, under)) return false;
  if (tool.flags & TTF_IDISHWND) return true;
  ScreenToClient(w, &p);
  return PtInRect(&tool.rect, p) != 0;
}

void show(HWND h, Tip* t, int index) {
  const Tool& tool = t->tools[static_cast<size_t>(index)];
  if (tool.text.empty()) return;
  // Measured on a memory DC: the hidden tip may have no surface yet.
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, controlFont(t->font));
  int widest = 0;
  std::vector<std::string> ls = lines(hdc, t, tool.text);
  for (const std::string& l : ls) {
    SIZE sz{};
    GetTextExtentPoint32A(hdc, l.c_str(), static_cast<int>(l.size()), &sz);
    widest = std::max(widest, static_cast<int>(sz.cx));
  }
  int lh = lineHeight(hdc);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  int w = widest + 2 * kPadX + 2, ht = static_cast<int>(ls.size()) * lh + 2 * kPadY + 2;
  // Below the pointer, kept on the screen.
  POINT p;
  GetCursorPos(&p);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x = std::clamp(static_cast<int>(p.x), 0, std::max(0, sw - w));
  int y = p.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4;
  if (y + ht > sh) y = std::max(0, static_cast<int>(p.y) - ht - 2);
  t->shown = index;
  t->pending = -1;
  SetWindowPos(h, HWND_TOPMOST, x, y, w, ht, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
  SetTimer(h, kPopTimer, autopopDelay(t), nullptr);
  SetTimer(h, kLeaveTimer, kLeaveCheck, nullptr);
}

int findTool(const Tip* t, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const Tool& tool = t->tools[i];
    if (tool.hwnd == hwnd && tool.id == id) return static_cast<int>(i);
  }
  return -1;
}

// The tool under a point of `w`'s client area.
int toolAt(const Tip* t, HWND w, POINT p) {
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const Tool& tool = t->tools[i];
    if ((tool.flags & TTF_IDISHWND) && tool.window() == w) return static_cast<int>(i);
    if (!(tool.flags & TTF_IDISHWND) && tool.hwnd == w && PtInRect(&tool.rect, p))
      return static_cast<int>(i);
  }
  return -1;
}

// A mouse message the watched window got.
void relay(HWND h, HWND w, UINT msg, LPARAM lp) {
  Tip* t = table().get(h);
  if (!t) return;
  if (msg == WM_MOUSEWHEEL) {
    hide(h, t);
    return;
  }
  if (msg == WM_MOUSELEAVE) {
    if (t->dismissed >= 0 && t->dismissed < static_cast<int>(t->tools.size()) &&
        t->tools[static_cast<size_t>(t->dismissed)].window() == w)
      t->dismissed = -1;
    return;
  }
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  int i = toolAt(t, w, p);
  if (msg != WM_MOUSEMOVE) {
    // A press: the tool keeps no tip while the pointer stays on it, as the
    // moves of the click and of a hand at rest would bring it back. Leaving
    // the window ends that (a move out and straight back in may bring no
    // move of any watched window between), and so does the leave check.
    hide(h, t);
    t->dismissed = i;
    if (i >= 0) {
      TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w, 0};
      TrackMouseEvent(&tme);
      SetTimer(h, kLeaveTimer, kLeaveCheck, nullptr);
    }
    return;
  }
  if (i < 0 || i != t->dismissed) t->dismissed = -1;
  if (i < 0) {
    hide(h, t);
    return;
  }
  if (i == t->shown || i == t->pending || i == t->dismissed) return;
  bool alwaysTip = GetWindowLongA(h, GWL_STYLE) & TTS_ALWAYSTIP;
  if (!t->active || (!alwaysTip && GetActiveWindow() != GetAncestor(w, GA_ROOT))) return;
  hide(h, t);
  t->pending = i;
  SetTimer(h, kShowTimer, initialDelay(t), nullptr);
}

LRESULT CALLBACK watchProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Watch watch{};
  if (!watchOf(w, &watch)) return DefWindowProcA(w, msg, wp, lp);
  switch (msg) {
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_MOUSELEAVE:
  case WM_MOUSEWHEEL: relay(watch.tip, w, msg, lp); break;
  case WM_NCDESTROY: {
    std::lock_guard<std::mutex> g(watchMutex);
    watches.erase(w);
    break;
  }
  default: break;
  }
  return watch.old ? CallWindowProcA(watch.old, w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

void subclass(HWND tip, HWND w) {
  if (!IsWindow(w)) return;
  Watch existing{};
  // Added again: the window is watched already, its chain stays as it is.
  if (watchOf(w, &existing)) {
    std::lock_guard<std::mutex> g(watchMutex);
    watches[w].tip = tip;
    return;
  }
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
  {
    std::lock_guard<std::mutex> g(watchMutex);
    watches[w] = Watch{tip, old};
  }
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchProc));
}

std::string textOf(const TOOLINFOA* ti) {
  if (!ti->lpszText || IS_INTRESOURCE(ti->lpszText) || ti->lpszText == reinterpret_cast<LPSTR>(-1))
    return std::string();
  return std::string(ti->lpszText);
}

// Older callers leave out the last member (lParam).
bool validInfo(LPARAM lp) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
  return ti && ti->cbSize >= offsetof(TOOLINFOA, lParam) && ti->cbSize <= sizeof(TOOLINFOA) + 64;
}

void paint(HWND h, Tip* t, HDC hdc) {
  RECT rc;
  GetClientRect(h, &rc);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_INFOBK));
  RECT frame = rc;
  DrawEdge(hdc, &frame, BDR_OUTER, BF_RECT | BF_MONO);
  if (t->shown < 0 || t->shown >= static_cast<int>(t->tools.size())) return;
  HGDIOBJ old = SelectObject(hdc, controlFont(t->font));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
  UINT prefix = (GetWindowLongA(h, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX;
  int lh = lineHeight(hdc);
  int y = rc.top + 1 + kPadY;
  for (const std::string& l : lines(hdc, t, t->tools[static_cast<size_t>(t->shown)].text)) {
    RECT r{rc.left + 1 + kPadX, y, rc.right - 1, y + lh};
    DrawTextA(hdc, l.c_str(), -1, &r, DT_SINGLELINE | DT_LEFT | prefix);
    y += lh;
  }
  SelectObject(hdc, old);
}

LRESULT tipMessage(HWND h, Tip* t, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case TTM_ADDTOOLA: {
    if (!validInfo(lp)) return FALSE;
    const auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
    Tool tool;
    tool.flags = ti->uFlags;
    tool.hwnd = ti->hwnd;
    tool.id = ti->uId;
    tool.rect = ti->rect;
    tool.text = textOf(ti);
    if (!IsWindow(tool.window())) return FALSE;
    int at = findTool(t, tool.hwnd, tool.id);
    if (at >= 0)
      t->tools[static_cast<size_t>(at)] = tool;
    else
      t->tools.push_back(tool);
    if (tool.flags & TTF_SUBCLASS) subclass(h, tool.window());
    return TRUE;
  }
  case TTM_UPDATETIPTEXTA: {
    if (!validInfo(lp)) return 0;
    const auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
    int at = findTool(t, ti->hwnd, ti->uId);
    if (at < 0) return 0;
    t->tools[static_cast<size_t>(at)].text = textOf(ti);
    if (t->shown == at) show(h, t, at);
    return 0;
  }
  case TTM_GETTEXTA: {
    if (!validInfo(lp)) return 0;
    auto* ti = reinterpret_cast<TOOLINFOA*>(lp);
    int at = findTool(t, ti->hwnd, ti->uId);
    if (at < 0 || !ti->lpszText) return 0;
    // The buffer's size in wParam; older callers give 0 and 80 characters.
    size_t room = wp ? static_cast<size_t>(wp) : 80;
    const std::string& s = t->tools[static_cast<size_t>(at)].text;
    size_t n = std::min(s.size(), room - 1);
    s.copy(ti->lpszText, n);
    ti->lpszText[n] = '\0';
    return static_cast<LRESULT>(n);
  }
  case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
  case TTM_SETMAXTIPWIDTH: {
    int old = t->maxWidth;
    t->maxWidth = static_cast<int>(lp);
    return old;
  }
  case TTM_GETMAXTIPWIDTH: return t->maxWidth;
  case TTM_POP: hide(h, t); return 0;
  case TTM_ACTIVATE:
    t->active = wp != 0;
    if (!t->active) hide(h, t);
    return 0;
  case TTM_SETDELAYTIME: {
    int ms = static_cast<short>(LOWORD(lp));
    UINT v = ms < 0 ? 0 : static_cast<UINT>(ms);
    if (wp == TTDT_INITIAL)
      t->initial = v;
    else if (wp == TTDT_AUTOPOP)
      t->autopop = v;
    else if (wp == TTDT_AUTOMATIC) {
      t->initial = v;
      t->autopop = v * 10;
    }
    return 0;
  }
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace

LRESULT CALLBACK tooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Tip* t = table().get(h);
  if (!t && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: table().create(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_NCDESTROY: {
    // Tools still watched by this tip get their procedure back; one
    // subclassed again since keeps forwarding through the watch.
    std::vector<std::pair<HWND, WNDPROC>> mine;
    {
      std::lock_guard<std::mutex> g(watchMutex);
      for (auto& [w, watch] : watches)
        if (watch.tip == h) {
          watch.tip = nullptr;
          mine.push_back({w, watch.old});
        }
    }
    for (auto& [w, old] : mine) {
      if (!IsWindow(w) ||
          GetWindowLongPtrA(w, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(watchProc))
        continue;
      SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      std::lock_guard<std::mutex> g(watchMutex);
      watches.erase(w);
    }
    table().destroy(h);
    return DefWindowProcA(h, msg, wp, lp);
  }
  case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
  case WM_NCHITTEST: return HTTRANSPARENT;
  case WM_ERASEBKGND: return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(h, t, hdc);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_TIMER:
    if (wp == kShowTimer) {
      KillTimer(h, kShowTimer);
      int i = t->pending;
      t->pending = -1;
      if (i >= 0 && i < static_cast<int>(t->tools.size()) &&
          pointerOn(t->tools[static_cast<size_t>(i)]))
        show(h, t, i);
    } else if (wp == kPopTimer) {
      hide(h, t);
    } else if (wp == kLeaveTimer) {
      if (t->shown < 0 && t->dismissed >= 0 && t->dismissed < static_cast<int>(t->tools.size())) {
        if (!pointerOn(t->tools[static_cast<size_t>(t->dismissed)])) {
          t->dismissed = -1;
          KillTimer(h, kLeaveTimer);
        }
      } else if (t->shown < 0 || t->shown >= static_cast<int>(t->tools.size()) ||
                 !pointerOn(t->tools[static_cast<size_t>(t->shown)])) {
        hide(h, t);
      }
    }
    return 0;
  case WM_SETFONT: t->font = reinterpret_cast<HFONT>(wp); return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
  case WM_WINDOWPOSCHANGED: {
    // Hidden from outside (ShowWindow): nothing is pending or shown any more.
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (pos && (pos->flags & SWP_HIDEWINDOW)) {
      KillTimer(h, kShowTimer);
      KillTimer(h, kPopTimer);
      KillTimer(h, kLeaveTimer);
      t->pending = t->shown = -1;
    }
    return DefWindowProcA(h, msg, wp, lp);
  }
  default:
    if (msg >= WM_USER && msg < WM_USER + 0x100) return tipMessage(h, t, msg, wp, lp);
    return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl
