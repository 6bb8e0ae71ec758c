// What the controls' benchmarks beside GTK 3 share: one private Xvfb that
// both sides draw on, the toolkit and the controls opened on it, waiting
// until each side's drawing has reached the server, and one synchronous
// draw of a GTK window onto its X window, as ours draws its control and
// copies it to the window.
#pragma once

#include "bench/bench_xvfb.h"
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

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

// The same for GTK.
inline void gtkSettle() {
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
}

// One synchronous draw of the whole window and what it holds.
inline void gtkDrawWindow(GtkWidget* window) {
  GdkWindow* w = gtk_widget_get_window(window);
  cairo_rectangle_int_t all{0, 0, gdk_window_get_width(w), gdk_window_get_height(w)};
  cairo_region_t* region = cairo_region_create_rectangle(&all);
  GdkDrawingContext* context = gdk_window_begin_draw_frame(w, region);
  gtk_widget_draw(window, gdk_drawing_context_get_cairo_context(context));
  gdk_window_end_draw_frame(w, context);
  cairo_region_destroy(region);
}

// Starts the Xvfb, points both sides at it and readies the benchmark
// library; the server's pid, or -1 after a message naming the program.
inline pid_t start(const char* program, int* argc, char** argv) {
  pid_t server = benchStartXvfb("1280x1024x24");
  if (server < 0) {
    fprintf(stderr, "%s: Xvfb (package xvfb) did not start\n", program);
    return -1;
  }
  setenv("BIVISTA_DISPLAY", "x11", 1);
  benchmark::Initialize(argc, argv);
  if (!gtk_init_check(argc, &argv) || !bvX11Open()) {
    fprintf(stderr, "%s: no display on the Xvfb\n", program);
    kill(server, SIGTERM);
    int status;
    waitpid(server, &status, 0);
    return -1;
  }
  return server;
}

// Runs the registered benchmarks, then closes both sides' displays and the
// server: a connection left open sees the server go and ends the program.
inline int runAndStop(pid_t server) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bvX11Close();
  if (GdkDisplay* d = gdk_display_get_default()) gdk_display_close(d);
  kill(server, SIGTERM);
  int status;
  waitpid(server, &status, 0);
  return 0;
}

} // namespace bvbench_gtk
