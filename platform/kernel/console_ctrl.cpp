// Console control events from the signals that end a program. The signal
// handler only writes the signal's number into a pipe (the one thing such
// a handler may safely do); the layer's thread reads it and calls the
// routines. Every other thread started after the first routine was added
// has the signals blocked, so they reach that thread alone.
#include "platform/kernel.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

std::mutex routinesLock;
std::vector<PHANDLER_ROUTINE>& routines() {
  static std::vector<PHANDLER_ROUTINE> all;
  return all;
}
int wake[2] = {-1, -1};
bool started = false;

DWORD eventOf(int sig) {
  if (sig == SIGINT) return CTRL_C_EVENT;
  if (sig == SIGHUP) return CTRL_CLOSE_EVENT;
  return CTRL_SHUTDOWN_EVENT;
}

void onSignal(int sig) {
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(sig);
  // A full pipe drops the byte: events are already waiting to be handled.
  ssize_t ignored = write(wake[1], &b, 1);
  (void)ignored;
  errno = saved;
}

sigset_t signalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals)
    sigaddset(&set, sig);
  return set;
}

// Handing an event to the routines, last added first; without one that
// takes it, the signal's default.
void dispatch(int sig) {
  std::vector<PHANDLER_ROUTINE> now;
  {
    std::lock_guard<std::mutex> lk(routinesLock);
    now = routines();
  }
  for (auto r = now.rbegin(); r != now.rend(); ++r)
    if ((*r)(eventOf(sig))) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

void* watch(void*) {
  const sigset_t set = signalSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  for (;;) {
    unsigned char b = 0;
    const ssize_t n = read(wake[0], &b, 1);
    if (n == 1) {
      dispatch(b);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return nullptr; // the pipe is gone: nothing more can arrive
  }
}

bool start() {
  if (started) return true;
  if (pipe2(wake, O_CLOEXEC) != 0) return false;
  fcntl(wake[1], F_SETFL, fcntl(wake[1], F_GETFL) | O_NONBLOCK);
  // The thread that adds the first routine, and every thread it starts
  // from now on, leaves the signals to the layer's thread.
  const sigset_t set = signalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &watch, nullptr) != 0) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    close(wake[0]);
    close(wake[1]);
    wake[0] = wake[1] = -1;
    return false;
  }
  pthread_detach(thread);
  struct sigaction sa {};
  sa.sa_handler = &onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals)
    sigaction(sig, &sa, nullptr);
  started = true;
  return true;
}

} // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
  if (!routine) return FALSE; // ignoring Ctrl+C altogether is not offered
  std::lock_guard<std::mutex> lk(routinesLock);
  std::vector<PHANDLER_ROUTINE>& all = routines();
  if (!add) {
    for (auto r = all.rbegin(); r != all.rend(); ++r)
      if (*r == routine) {
        all.erase(std::next(r).base());
        return TRUE;
      }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!start()) return FALSE;
  all.push_back(routine);
  return TRUE;
}
