// What the controls' benchmarks beside GTK 3 share: a private Xvfb for each
// side (one server's memory churn after a side's run slowed the other side
// tenfold when both drew on one), the toolkit and the controls opened on
// ours, waiting until each side's drawing has reached its server, and one
// synchronous draw of a GTK window onto its X window, as ours draws its
// control and copies it to the window (bench/gtk_draw.h).
#pragma once

#include "bench/bench_xvfb.h"
#include "bench/gtk_draw.h"
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/controls.h"
#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace bvbench_gtk {

// The toolkit and the controls, open for one side's run on the X server.
struct Library {
  Library() {
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    VokOpen();
    VokControlsOpen();
  }
  ~Library() {
    VokControlsClose();
    VokClose();
  }
};

// Until our queued events are handled and the server has done what we sent.
inline void settle() {
  VokFlushEvents();
  bvX11Sync();
}

// Starts GTK's Xvfb and opens GTK on it, then ours and points the layer at
// it, and readies the benchmark library; false after a message naming the
// program (the servers stop at exit).
inline bool start(const char* program, int* argc, char** argv) {
  if (benchStartXvfb("1280x1024x24") < 0) {
    fprintf(stderr, "%s: Xvfb (package xvfb) did not start\n", program);
    return false;
  }
  benchmark::Initialize(argc, argv);
  if (!gtk_init_check(argc, &argv)) {
    fprintf(stderr, "%s: GTK found no display on its Xvfb\n", program);
    return false;
  }
  if (benchStartXvfb("1280x1024x24") < 0) {
    fprintf(stderr, "%s: Xvfb (package xvfb) did not start\n", program);
    return false;
  }
  setenv("BIVISTA_DISPLAY", "x11", 1);
  if (!bvX11Open()) {
    fprintf(stderr, "%s: no display on our Xvfb\n", program);
    return false;
  }
  return true;
}

// Runs the registered benchmarks, then closes our display and stops the
// servers: the layer's reader would see its server go and end the program.
// GTK's connection is left alone: it reads nothing more, and closing it
// under the objects GTK still keeps makes GObject complain.
inline int runAndStop() {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bvX11Close();
  bvbench_xvfb::stopAll();
  return 0;
}

} // namespace bvbench_gtk
