// What a benchmark program leaves behind (its scratch folder, the X servers
// it started) is undone when it exits and when a TERM, INT or HUP ends it (a
// time limit, an interrupt): the undo steps run at exit and from the signal
// handler, which then ends the program by the same signal. Every step must
// therefore be safe inside a signal handler (system calls only, no malloc).
#pragma once

#include <signal.h>

#include <cstdlib>
#include <initializer_list>

namespace bvbench_exit {

using Undo = void (*)();

inline Undo steps[8];
inline volatile sig_atomic_t stepCount = 0;

// Last registered first; each step runs once, whichever path gets there.
inline void undoAll() {
  while (stepCount > 0) {
    const int i = stepCount - 1;
    stepCount = i;
    steps[i]();
  }
}

inline void onSignal(int sig) {
  undoAll();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Adds a step; the first one installs the exit and signal paths.
inline void add(Undo step) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    std::atexit(undoAll);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
      signal(sig, onSignal);
  }
  if (stepCount < 8) {
    steps[stepCount] = step;
    stepCount = stepCount + 1;
  }
}

} // namespace bvbench_exit
