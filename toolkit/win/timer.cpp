// The "timer" class: elements that call ACTION_CB every TIME milliseconds.
// All timers run on one hidden window of the thread that opened the
// toolkit, so every tick arrives in that thread's loop. Slot s of the 32
// slots is native timer s + 1 on that window; an element's id is its slot
// while it runs and -1 while it is stopped.
//
// RUN set on another thread is not applied there: the start or stop is
// posted to the hidden window and done on the toolkit's thread, so the slot
// table and the native timers are only ever touched by that thread. The
// posted request names the timer by a serial number, so a request that
// arrives after its timer was destroyed finds nothing and does nothing.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"
#include "toolkit/win/driver.h"

namespace {

constexpr int kSlots = 32;
// Posted to the hidden window: wParam the timer's serial, lParam 1 start, 0 stop.
constexpr UINT kRunRequest = WM_APP + 0x310;

VokElement* slots[kSlots];
HWND hidden = nullptr;
WNDPROC buttonProc = nullptr;

// Timers that exist, with their serials; CREATE may run on any thread.
struct Live {
  VokElement* element;
  uint64_t serial;
};
std::mutex liveLock;
std::vector<Live> live;
uint64_t nextSerial = 1;

uint64_t serialOf(VokElement* e) {
  std::lock_guard<std::mutex> g(liveLock);
  for (const Live& l : live)
    if (l.element == e) return l.serial;
  return 0;
}

VokElement* elementOfSerial(uint64_t serial) {
  std::lock_guard<std::mutex> g(liveLock);
  for (const Live& l : live)
    if (l.serial == serial) return l.element;
  return nullptr;
}

int takeSlot(VokElement* e) {
  for (int s = 0; s < kSlots; ++s)
    if (!slots[s]) {
      slots[s] = e;
      e->id = s;
      return s;
    }
  return -1;
}

void CALLBACK timerProc(HWND window, UINT message, UINT_PTR id, DWORD) {
  if (message != WM_TIMER || window != hidden || id < 1 || id > kSlots) return;
  VokElement* e = slots[id - 1];
  if (!e) return;
  const char* name = VokGetAttribute(e, "ACTION_CB");
  VokFunction f = name ? VokFindFunction(name) : nullptr;
  if (f && vokFnAs<VokElementCb>(f)(e) == VOK_CLOSE) vokwinEndLoop(nullptr);
}

bool onToolkitThread() {
  return GetCurrentThreadId() == vokwinToolkitThread();
}

void requestRun(VokElement* e, bool start) {
  uint64_t serial = serialOf(e);
  if (serial && hidden)
    PostMessageA(hidden, kRunRequest, static_cast<WPARAM>(serial), start ? 1 : 0);
}

LRESULT CALLBACK hiddenProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == kRunRequest) {
    VokElement* e = elementOfSerial(static_cast<uint64_t>(wp));
    if (e) lp ? vokwinTimerStart(e) : vokwinTimerStop(e);
    return 0;
  }
  return CallWindowProcA(buttonProc, window, message, wp, lp);
}

VokElement* timerCreate(VokClass* cls, void**) {
  if (!cls) return nullptr;
  VokElement* e = VokCreateUser();
  if (!e) return nullptr;
  e->id = -1;
  std::lock_guard<std::mutex> g(liveLock);
  live.push_back(Live{e, nextSerial++});
  return e;
}

void timerDestroy(VokElement* e) {
  // Destroying is the toolkit thread's business; a running timer stops here.
  vokwinTimerStop(e);
  std::lock_guard<std::mutex> g(liveLock);
  for (auto it = live.begin(); it != live.end(); ++it)
    if (it->element == e) {
      live.erase(it);
      break;
    }
}

void timerSetAttr(VokElement* e, const char* name, const char* value) {
  if (!name || strcmp(name, "RUN") != 0) return;
  bool start = vokIsExactlyYes(value);
  if (!onToolkitThread()) {
    requestRun(e, start);
    return;
  }
  start ? vokwinTimerStart(e) : vokwinTimerStop(e);
}

} // namespace

void vokwinTimerRegister(void) {
  for (VokElement*& s : slots)
    s = nullptr;
  VokClass* cls = vokClassNew("timer", nullptr);
  if (cls) {
    vokClassSetMethod(cls, "SETATTR", vokFn(&timerSetAttr));
    vokClassSetMethod(cls, "DESTROY", vokFn(&timerDestroy));
    vokClassSetMethod(cls, "CREATE", vokFn(&timerCreate));
  }
  hidden = CreateWindowExA(0, "BUTTON", "dummy", WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  if (hidden)
    buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hidden, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hiddenProc)));
}

VokElement* VokCreateTimer(void) {
  return VokCreateByClass("timer");
}

void vokwinTimerStart(VokElement* e) {
  if (!e || e->id >= 0 || !hidden) return;
  int time = VokGetAttributeInt(e, "TIME");
  if (time <= 0) return;
  int s = takeSlot(e);
  if (s < 0) return;
  if (!SetTimer(hidden, static_cast<UINT_PTR>(s + 1), static_cast<UINT>(time), timerProc)) {
    slots[s] = nullptr;
    e->id = -1;
  }
}

void vokwinTimerStop(VokElement* e) {
  if (!e || e->id < 0 || e->id >= kSlots) return;
  if (hidden) KillTimer(hidden, static_cast<UINT_PTR>(e->id + 1));
  slots[e->id] = nullptr;
  e->id = -1;
}

int vokwinTimerRunning(void) {
  int n = 0;
  for (VokElement* s : slots)
    n += s != nullptr;
  return n;
}

HWND vokwinTimerWindow(void) {
  return hidden;
}

void vokwinTimerWindowDestroy(void) {
  // Timers still running die with the window.
  for (VokElement*& s : slots) {
    if (s) s->id = -1;
    s = nullptr;
  }
  if (hidden) {
    SetWindowLongPtrA(hidden, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc));
    DestroyWindow(hidden);
  }
  hidden = nullptr;
  buttonProc = nullptr;
  std::lock_guard<std::mutex> g(liveLock);
  live.clear();
}
