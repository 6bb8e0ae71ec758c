// Opening and closing the native driver, and the loop that takes native
// messages one at a time and calls the idle function between them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "toolkit/vok_attributes.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"
#include "toolkit/win/predefined_common.h"

namespace {

int mainLoopRunning = 0;
// 1 when the last step ended on a quit message.
int lastStepQuit = 0;
// Loops running now on the toolkit's thread (the main loop and popups).
int loopDepth = 0;
DWORD toolkitThread = 0;
char dlgBgIndex[16];
char dlgBgColor[32];

void publishCopy(const char* name, const char* value) {
  if (value) VokSetGlobalCopy(name, value);
}

int driverOpen(void) {
  toolkitThread = GetCurrentThreadId();
  // The screen is taken now: one that cannot be used (an X display that is
  // not there or lets nobody in) fails the open with the layer's reason,
  // which names the display and the cause, before anything is made on it.
  // A screen of no area is the layer's mark of a refused one.
  if (GetSystemMetrics(SM_CXSCREEN) <= 0) {
    const char* why = bvScreenRefusal();
    return bvFailFormat(BV_REASON_VOK, 1, "%s", why ? why : "the screen cannot be used");
  }
  return 0;
}

void driverStart(void) {
  vokwinWindowMapInit();
  VokSetGlobal("HINSTANCE", reinterpret_cast<const char*>(GetModuleHandleA(nullptr)));
  VokSetGlobal("VERSION", VokVersion());
  VokSetGlobal("COPYRIGHT", "Vok toolkit of the Bivista project");
  VokSetGlobal("DRIVER", "Win32");
  publishCopy("SYSTEM", vokwinSystemName());
  publishCopy("SYSTEMVERSION", vokwinSystemVersion());
  publishCopy("SCREENDEPTH", vokwinScreenDepth());
  publishCopy("SCREENSIZE", vokwinScreenSize());
  publishCopy("SYSTEMLANGUAGE", vokwinSystemLanguage());
  publishCopy("COMPUTERNAME", vokwinComputerName());
  publishCopy("USERNAME", vokwinUserName());
  VokSetGlobal("WIN_DEFAULTFONT", "MS Sans Serif::8");
  vokwinFileDialogRegister();
  vokwinTimerRegister();
  int index = vokwinWindowsMajor() < 4 ? COLOR_WINDOW : COLOR_BTNFACE;
  snprintf(dlgBgIndex, sizeof dlgBgIndex, "%d", index);
  DWORD c = GetSysColor(index);
  snprintf(dlgBgColor, sizeof dlgBgColor, "%d %d %d", static_cast<int>(GetRValue(c)),
           static_cast<int>(GetGValue(c)), static_cast<int>(GetBValue(c)));
  VokSetGlobal("WIN_DLGBGCOLOR", dlgBgIndex);
  VokSetGlobal("DLGBGCOLOR", dlgBgColor);
  vokwinBrushCacheInit();
  vokwinKeyHookInstall();
  vokwinUtilInit();
  vokwinShownListInit();
  vokwinModalReset();
  vokwinEventReset();
  vokwinMappingReset();
  if (getenv("VOK_VERSION")) vokwinVersionDialog();
}

void driverStop(void) {
  vokwinScratch(-1);
  vokwinTimerWindowDestroy();
  vokListActionReset();
  vokwinWindowMapFree();
  vokwinReleaseAll();
  vokwinUtilInit();
  vokwinShownListInit();
  vokwinModalReset();
  vokwinEventReset();
  vokwinMappingReset();
  vokwinTextReset();
  mainLoopRunning = 0;
  loopDepth = 0;
}

void driverClose(void) {
  toolkitThread = 0;
}

VokElement* mapWithParent(VokElement* element, VokElement* parent) {
  return vokwinMapWithParent(element, parent);
}

} // namespace

void vokwinDriverInstall(void) {
  VokDriver d{};
  d.open = driverOpen;
  d.start = driverStart;
  d.stop = driverStop;
  d.close = driverClose;
  // Installed as itself: the driver knows its own setters by this pointer.
  d.setAttr = vokwinSetAttr;
  d.getAttr = vokwinGetAttr;
  d.getDefaultAttr = vokwinGetDefaultAttr;
  d.mapBuiltin = vokwinMapBuiltin;
  d.mapWithParent = mapWithParent;
  d.unmap = vokwinUnmap;
  d.naturalSize = vokwinNaturalSize;
  d.currentSize = vokwinCurrentSize;
  d.position = vokwinPosition;
  d.naturalSizeCanvas = vokwinNaturalSizeCanvas;
  d.getGlobal = vokwinGetGlobal;
  d.setGlobal = vokwinSetGlobal;
  vokDriverInstall(&d);
  // Chosen by VokOpen, not by the caller: a later VokOpen chooses again.
  vokDriverChosen = 0;
}

const char* VokVersion(void) {
  return "2.3.1";
}
const char* VokVersionDate(void) {
  return "2005/04/18";
}
int VokVersionNumber(void) {
  return 203001;
}

DWORD vokwinToolkitThread(void) {
  return toolkitThread;
}

int vokwinMainLoopRunning(void) {
  return mainLoopRunning;
}

namespace {

// Whether the window's class name (at most 29 characters) begins with
// "VOK", any case. The loop asks this of every message it takes; a
// window's class never changes and no handle value is ever given out
// again, so each thread keeps the answers of the windows it met last.
bool vokClass(HWND hwnd) {
  struct Seen {
    HWND hwnd;
    bool vok;
  };
  constexpr std::size_t kSlots = 16;
  thread_local Seen seen[kSlots] = {};
  // Handle values are 16-aligned with their slot's index above that.
  Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(hwnd) >> 4) % kSlots];
  if (slot.hwnd == hwnd) return slot.vok;
  char n[30] = "";
  // A handle that names no window has no class and is not remembered.
  if (!GetClassNameA(hwnd, n, 30)) return false;
  bool vok =
      (n[0] == 'V' || n[0] == 'v') && (n[1] == 'O' || n[1] == 'o') && (n[2] == 'K' || n[2] == 'k');
  slot = Seen{hwnd, vok};
  return vok;
}

} // namespace

int vokwinDialogMessage(MSG* message) {
  if (!message || !message->hwnd) return 0;
  HWND parent = GetParent(message->hwnd);
  if (!vokClass(message->hwnd) && !(parent && vokClass(parent))) return 0;
  HWND target = parent ? parent : message->hwnd;
  return IsWindow(target) && IsDialogMessageA(target, message) ? 1 : 0;
}

namespace {

int handle(MSG* msg) {
  lastStepQuit = msg->message == WM_QUIT;
  if (lastStepQuit) return 2;
  if (!vokwinDialogMessage(msg)) {
    TranslateMessage(msg);
    DispatchMessageA(msg);
  }
  return 1;
}

} // namespace

int VokLoopStep(int mode) {
  MSG msg;
  lastStepQuit = 0;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return handle(&msg);
  if (vokwinModalActive() || vokwinShownCount() > 0) {
    // The idle function belongs to the thread that opened the toolkit;
    // another thread's loop only waits for its own messages.
    bool own = GetCurrentThreadId() == toolkitThread;
    if (own && VokFindFunction("vok-idle")) {
      vokwinCallIdle();
      return 3;
    }
    if (mode == 0) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) {
        lastStepQuit = 1;
        return 2;
      }
      return handle(&msg);
    }
    return mode == 1 ? 0 : 1;
  }
  const char* lock = VokGetGlobal("LOCKLOOP");
  if (vokIsExactlyYes(lock)) {
    // Nothing is shown, but the loop must go on: wait for the next message
    // rather than spin. A step that may not wait has handled nothing, so
    // VokFlushEvents ends here instead of spinning for ever.
    if (mode == 0) {
      WaitMessage();
      return 1;
    }
    return mode == 1 ? 0 : 1;
  }
  return 2;
}

int vokwinRunLoop(void) {
  bool own = GetCurrentThreadId() == toolkitThread;
  if (own) ++loopDepth;
  while (VokLoopStep(0) != 2) {
  }
  if (own) --loopDepth;
  return 2;
}

int VokMainLoop(void) {
  int saved = mainLoopRunning;
  mainLoopRunning = 1;
  vokwinRunLoop();
  mainLoopRunning = saved;
  return 0;
}

namespace {

// A quit taken by a flush inside a running loop was posted to end that
// loop (a close already popped its modal level): it is posted again, so
// the loop still ends and no enclosing level is popped twice.
int keepQuitForTheLoop(int result) {
  if (result == 2 && lastStepQuit && loopDepth > 0) PostQuitMessage(0);
  return result;
}

} // namespace

int VokFlushEvents(void) {
  int r;
  while ((r = VokLoopStep(1)) == 1) {
  }
  return keepQuitForTheLoop(r);
}

int VokLoopStepResult(void) {
  return keepQuitForTheLoop(VokLoopStep(1)) == 2 ? VOK_CLOSE : VOK_DEFAULT;
}
