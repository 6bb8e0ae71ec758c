// Ending on a signal, or on the display going away. The platform calls the
// routines on a thread of its own; they only post, since every window and
// file belongs to the main thread.
#include "app/signals.h"

#include "app/app_state.h"
#include "app/recording.h"
#include "platform/kernel.h"
#include "platform/surface.h"
#include "platform/windows.h"
#include "toolkit/vok.h"

#include <atomic>

namespace {

constexpr UINT_PTR kRetryTimer = 0x5167;
constexpr UINT kRetryMs = 100;
// Tries at cancelling what is modal before every loop is ended outright.
constexpr int kRetries = 30;
int retries = 0;

enum Phase { kStarting, kRunning, kEnding };
std::atomic<int> phase{kStarting};
std::atomic<HWND> target{nullptr};
std::atomic<UINT> targetMessage{0};
std::atomic<bool> asked{false};

BOOL WINAPI onEndEvent(DWORD event) {
  if (phase.load() == kEnding) return TRUE; // ending already
  if (phase.load() == kStarting || asked.exchange(true)) return FALSE;
  return PostMessageA(target.load(), targetMessage.load(), event, 0) ? TRUE : FALSE;
}

// The display went: the program ends as on a signal (nothing can be shown
// or asked any more), whatever signal came before.
void onDisplayLost() {
  if (phase.load() != kRunning) return;
  PostMessageA(target.load(), targetMessage.load(), CTRL_CLOSE_EVENT, 0);
}

void CALLBACK retryEnd(HWND hwnd, UINT, UINT_PTR, DWORD) {
  appEndOnSignal(hwnd);
}

} // namespace

void appWatchEndSignals() {
  phase.store(kStarting);
  asked.store(false);
  retries = 0;
  SetConsoleCtrlHandler(&onEndEvent, TRUE);
  bvScreenSetLostRoutine(&onDisplayLost);
}

void appEndSignalsTo(HWND window, UINT message) {
  targetMessage.store(message);
  target.store(window);
  phase.store(window ? kRunning : kEnding);
}

void appEndOnSignal(HWND retry) {
  // Whatever happens next, the files are complete now.
  appEndRecordings(&appLeft);
  appEndRecordings(&appRight);
  KillTimer(retry, kRetryTimer);
  VokElement* dialog = VokFindByName("app_dialog");
  const char* wid = dialog ? VokGetAttribute(dialog, "WID") : nullptr;
  HWND main = reinterpret_cast<HWND>(const_cast<char*>(wid));
  if (!main || !IsWindow(main)) {
    PostQuitMessage(0);
    return;
  }
  if (IsWindowEnabled(main)) {
    // As the user closing it with its close box: the dialog's close runs
    // File, Exit's steps.
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // A modal dialog is up: it is cancelled (its caller goes on as after a
  // cancel), and the end is tried again once it has gone. One that will not
  // go is ended with every loop around it; the program's end then runs the
  // release steps.
  if (++retries > kRetries) {
    PostQuitMessage(0);
    SetTimer(retry, kRetryTimer, kRetryMs, &retryEnd);
    return;
  }
  HWND modal = GetActiveWindow();
  if (modal && modal != main) PostMessageA(modal, WM_SYSCOMMAND, SC_CLOSE, 0);
  SetTimer(retry, kRetryTimer, kRetryMs, &retryEnd);
}
