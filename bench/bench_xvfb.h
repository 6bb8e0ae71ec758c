// A private Xvfb for the benchmarks that need an X server. -displayfd makes
// the server pick a free display number and say it once it accepts clients.
// Every server started here is stopped when the program exits or is ended
// by a signal, whether or not the benchmark stops it itself.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace bvbench_xvfb {

inline pid_t started[8];
inline int startedCount = 0;

// A server still running (not reaped yet) is ours to stop; one the
// benchmark stopped and waited for is left alone, its pid no longer ours.
inline void stopAll() {
  for (int i = 0; i < startedCount; ++i) {
    int status;
    if (waitpid(started[i], &status, WNOHANG) != 0) continue;
    kill(started[i], SIGTERM);
    waitpid(started[i], &status, 0);
  }
  startedCount = 0;
}

// A TERM, INT or HUP (a timeout, an interrupt) stops the servers too: left
// running, one holds the output pipe of whoever ran the benchmark open.
// kill, waitpid and _exit are safe inside a signal handler.
inline void stopOnSignal(int sig) {
  stopAll();
  _exit(128 + sig);
}

} // namespace bvbench_xvfb

// Starts the server with one screen of `screen` (as "1280x1024x24") and
// points DISPLAY at it; the server's pid, or -1 when it did not start. With
// -noreset it does not reset when its last client leaves (a client
// connecting at that moment would have its connection reset).
inline pid_t benchStartXvfb(const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen",  "0",
                        screen, "-nolisten",  "tcp",      "-noreset", nullptr};
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  posix_spawn_file_actions_addclose(&a, fds[0]);
  posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, "Xvfb", &a, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&a);
  close(fds[1]);
  std::string number;
  char c;
  while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (rc == 0 && number.empty()) {
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
  }
  if (rc != 0 || number.empty()) return -1;
  if (bvbench_xvfb::startedCount == 0) {
    atexit(bvbench_xvfb::stopAll);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
      signal(sig, bvbench_xvfb::stopOnSignal);
  }
  if (bvbench_xvfb::startedCount < 8) bvbench_xvfb::started[bvbench_xvfb::startedCount++] = pid;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}
