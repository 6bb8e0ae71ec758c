// Waits of in-process tests on other threads (streaming cameras, timers, a
// loop that should sleep): each waits for the condition it needs, up to a
// limit a loaded machine stays well inside, so no fixed time decides a
// result.
#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace bvtest {

inline constexpr std::chrono::seconds kWaitLimit{60};

// Polls `done` until it holds or `limit` has passed; whether it held.
template <typename F> bool waitUntil(F done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Whether a thread of this process is asleep (blocked in a wait), as /proc
// says; `tid` from gettid().
inline bool threadAsleep(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name = stat.rfind(')'); // the name in brackets may hold blanks
  return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

} // namespace bvtest
