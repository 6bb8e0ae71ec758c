// A private Xvfb for the benchmarks that need an X server. -displayfd makes
// the server pick a free display number and say it once it accepts clients.
// Every server started here is stopped when the program exits or is ended
// by a signal (bench_exit.h), whether or not the benchmark stops it itself:
// left running, one holds the output pipe of whoever ran the benchmark open.
// A benchmark whose two sides both draw through X starts one server for
// each side, so that neither pays for what the other left in its server.
#pragma once

#include "bench/bench_exit.h"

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
inline std::string displays[8];
inline int startedCount = 0;

// A server still running (not reaped yet) is ours to stop; one the
// benchmark stopped and waited for is left alone, its pid no longer ours.
// Every server is told first and waited for after: a connection that sees
// its server go may end the program from another thread meanwhile. kill and
// waitpid are safe inside a signal handler.
inline void stopAll() {
  bool running[8] = {};
  for (int i = 0; i < startedCount; ++i) {
    int status;
    running[i] = waitpid(started[i], &status, WNOHANG) == 0;
    if (running[i]) kill(started[i], SIGTERM);
  }
  for (int i = 0; i < startedCount; ++i) {
    int status;
    if (running[i]) waitpid(started[i], &status, 0);
  }
  startedCount = 0;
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
  static bool registered = false;
  if (!registered) bvbench_exit::add(bvbench_xvfb::stopAll);
  registered = true;
  if (bvbench_xvfb::startedCount < 8) {
    bvbench_xvfb::displays[bvbench_xvfb::startedCount] = ":" + number;
    bvbench_xvfb::started[bvbench_xvfb::startedCount++] = pid;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}

// The display name (":N") of a server started above, or "" for another pid.
inline std::string benchXvfbDisplay(pid_t pid) {
  for (int i = 0; i < bvbench_xvfb::startedCount; ++i)
    if (bvbench_xvfb::started[i] == pid) return bvbench_xvfb::displays[i];
  return "";
}
