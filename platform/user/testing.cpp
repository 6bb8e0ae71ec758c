// The test API over the window manager, the clock and the screen.
#include <algorithm>

#include "platform/cameras_testing.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/kernel/clock.h"
#include "platform/screen/png_writer.h"
#include "platform/screen/screen.h"
#include "platform/testing.h"
#include "platform/testing_dialogs.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// A thread asleep in its queue does not notice that the fake clock moved, so timers that have
// become due would wait until something else woke it. Call this after the clock is changed, so
// that woken threads read the new time.
void wakeAll() {
  Lock g(state().lock);
  for (auto& q : state().queues)
    wakeQueue(q.get());
}

} // namespace

namespace bvwm {

// Works on the records directly, since DestroyWindow would refuse the windows of other threads.
// Queues are emptied but stay in place, because each thread keeps a pointer to its own from
// myQueue.
void resetAll() {
  State& s = state();
  windowsChanged();
  std::vector<HWND> tops;
  {
    Lock g(s.lock);
    tops = s.topLevels;
  }
  // Windows go without messages: the procedures of a finished test may
  // belong to objects that are gone.
  for (HWND h : tops) {
    Lock g(s.lock);
    Window* w = find(h);
    if (!w) continue;
    std::vector<Window*> stack{w};
    std::vector<Window*> all;
    // The whole subtree is gathered before any record is freed, because children can only be
    // reached through their parent's record.
    while (!stack.empty()) {
      Window* x = stack.back();
      stack.pop_back();
      all.push_back(x);
      for (HWND c : x->children)
        if (Window* cw = find(c)) stack.push_back(cw);
    }
    for (Window* x : all) {
      caretForget(x->hwnd);
      bvHandleFree(x->hwnd);
      // Copied out first: the record is deleted before the DC is released, and the release runs
      // without the lock.
      HDC own = x->ownDC;
      delete x;
      g.unlock();
      releaseWindowDC(own);
      g.lock();
    }
  }
  Lock g(s.lock);
  s.topLevels.clear();
  // Classes go, with the brushes they own, except the layer's own (the
  // desktop's).
  std::vector<HBRUSH> brushes;
  // A background of at most 0xFFFF is a system colour number, not a brush: COLOR_WINDOW + 1 is 6
  // and is passed over.
  for (auto& c : s.classes)
    if (c->name != "#32769" && reinterpret_cast<ULONG_PTR>(c->background) > 0xFFFF)
      brushes.push_back(c->background);
  s.classes.erase(
      std::remove_if(s.classes.begin(), s.classes.end(),
                     [](const std::unique_ptr<WindowClass>& c) { return c->name != "#32769"; }),
      s.classes.end());
  g.unlock();
  for (HBRUSH b : brushes)
    bvDeleteClassBrush(b);
  g.lock();
  for (auto& c : s.classes)
    c->windows = 0;
  // Clearing the list alone would leave the hook handles live in the handle table.
  for (const Hook& h : s.hooks)
    bvHandleFree(h.handle);
  s.hooks.clear();
  for (auto& q : s.queues) {
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
    q->quit = false;
    q->quitCode = 0;
  }
  s.focus = s.active = s.capture = s.tracking = s.lastMouse = s.lastClickWnd = nullptr;
  s.cursor = POINT{0, 0};
  s.currentCursor = nullptr;
  std::fill(std::begin(s.keys), std::end(s.keys), 0);
  std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
  s.layout = 0x0409;
  // Forgotten so that the first click of the next test cannot pair with the last one of this test
  // as a double click.
  s.lastClickMsg = 0;
  s.lastClickTime = 0;
}

} // namespace bvwm

void bvTestReset(DWORD start) {
  // The desktop window (kept out of the lists the reset walks) is made
  // first so that it survives.
  GetDesktopWindow();
  bvClockSetFake(true, start);
  // A routine of a finished test's program is not lent to the next one.
  bvSetModalIdle(nullptr, nullptr);
  // Comes before the drawing side is reset, since it still releases window DCs and class brushes.
  resetAll();
  bvGdiReset();
  bvCaptureTestReset();
  bvComdlgTestReset();
}

void bvTestSetClock(DWORD ms) {
  bvClockSetFake(true, ms);
  wakeAll();
}

void bvTestAdvanceClock(DWORD ms) {
  // A real clock is first frozen at its present reading, so the step counts from there: at 5000,
  // advancing by 250 gives 5250.
  if (!bvClockIsFake()) bvClockSetFake(true, bvClockNow());
  bvClockAdvance(ms);
  wakeAll();
}

void bvTestUseRealClock() {
  bvClockSetFake(false, 0);
}

void bvTestMouseMove(int x, int y) {
  injectMouseMove(x, y);
}
void bvTestMouseButton(int button, bool down) {
  injectMouseButton(button, down);
}

// The press takes no position of its own, so the move must come first. The events are only queued;
// windows see them when their thread retrieves messages, for instance in bvTestPump.
void bvTestMouseClick(int x, int y, int button) {
  injectMouseMove(x, y);
  injectMouseButton(button, true);
  injectMouseButton(button, false);
}

void bvTestMouseWheel(int delta) {
  injectWheel(delta);
}
void bvTestKey(int vk, bool down) {
  injectKey(vk, down);
}

void bvTestKeyPress(int vk) {
  injectKey(vk, true);
  injectKey(vk, false);
}

// The caller says what text the key gives, possibly none, as for a dead key. Only the press
// carries it.
void bvTestTypedKeyPress(int vk, const std::u32string& typed) {
  injectTypedKey(vk, true, nullptr, true, typed);
  injectTypedKey(vk, false, nullptr, true, {});
}

int bvTestBeeps() {
  return bvwm::beepsSounded();
}

void bvTestSetKeyboardLayout(DWORD language) {
  Lock g(state().lock);
  state().layout = language;
}

int bvTestPump() {
  int n = 0;
  MSG m;
  // Looks without removing, so that a WM_QUIT ends the pump uncounted and stays for the program's
  // own loop. It never waits for messages, but those posted by handlers are dispatched too.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (m.message == WM_QUIT) break;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) break;
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++n;
  }
  return n;
}

bool bvTestWindowPixels(HWND hwnd, bool client, std::vector<std::uint32_t>* pixels, int* width,
                        int* height) {
  if (!pixels) return false;
  BvWindowTarget t;
  if (!bvWindowTarget(hwnd, client, &t)) return false;
  RECT r{};
  if (client)
    GetClientRect(hwnd, &r);
  else {
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  // Negative sizes count as 0, as they would turn into huge unsigned ones. Pixels that fall
  // outside the surface keep this 0.
  pixels->assign(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h), 0);
  Lock g(state().lock);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = t.origin_x + x, sy = t.origin_y + y;
      // With origin_x 590 and a surface 600 wide, x = 12 gives 602 and is skipped.
      if (sx < 0 || sy < 0 || sx >= t.surface->width || sy >= t.surface->height) continue;
      (*pixels)[static_cast<std::size_t>(y) * w + x] =
          t.surface->pixels[static_cast<std::size_t>(sy) * t.surface->stride + sx] & 0xFFFFFFu;
    }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

// Takes client coordinates. A result of 0 means black, a place outside the surface or a window
// without a target.
std::uint32_t bvTestWindowPixel(HWND hwnd, int x, int y) {
  BvWindowTarget t;
  if (!bvWindowTarget(hwnd, true, &t)) return 0;
  int sx = t.origin_x + x, sy = t.origin_y + y;
  Lock g(state().lock);
  if (sx < 0 || sy < 0 || sx >= t.surface->width || sy >= t.surface->height) return 0;
  return t.surface->pixels[static_cast<std::size_t>(sy) * t.surface->stride + sx] & 0xFFFFFFu;
}

void bvTestScreenPixels(std::vector<std::uint32_t>* pixels, int* width, int* height) {
  if (!pixels) return;
  bvScreenCompose(pixels);
  if (width) *width = bvScreenWidth();
  if (height) *height = bvScreenHeight();
}

// Composes the whole screen for each call; to check many pixels, take bvTestScreenPixels once.
std::uint32_t bvTestScreenPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= bvScreenWidth() || y >= bvScreenHeight()) return 0;
  std::vector<std::uint32_t> px;
  bvScreenCompose(&px);
  return px[static_cast<std::size_t>(y) * bvScreenWidth() + x];
}

bool bvTestSaveScreenPng(const char* path) {
  std::vector<std::uint32_t> px;
  bvScreenCompose(&px);
  return bvWritePng(path, px.data(), bvScreenWidth(), bvScreenHeight());
}

std::size_t bvTestCountHandles(BvHandleKind kind) {
  // The desktop window, the program's module and the shared cursors and
  // icons live as long as the process; they are not counted.
  GetDesktopWindow();
  GetModuleHandleA(nullptr);
  std::size_t n = bvHandleCountLive(kind), own = sharedHandles(kind);
  // Kind 0 counts every kind, so both the desktop window and the module come off: 10 live handles
  // with 3 shared give 5.
  bool all = static_cast<int>(kind) == 0;
  if (all || kind == BvHandleKind::Window) ++own;
  if (all || kind == BvHandleKind::Module) ++own;
  // The counts are unsigned, so a plain subtraction could wrap round.
  return n >= own ? n - own : 0;
}

std::size_t bvTestCountClasses() {
  Lock g(state().lock);
  std::size_t n = 0;
  for (auto& c : state().classes)
    if (c->name != "#32769") ++n;
  return n;
}
