// What the controls' benchmarks beside GTK 3 share: a private Xvfb for each
// side (one server's memory churn after a side's run slowed the other side
// tenfold when both drew on one), the toolkit and the controls opened on
// ours, waiting until each side's drawing has reached its server, and one
// synchronous draw of a GTK window onto its X window, as ours draws its
// control and copies it to the window. GTK's own frame clock is kept from
// painting on its own (gtkHoldPaints), so that a step that changes a
// widget and draws it draws it once, as ours does; a counter of the
// widget's draws lets a benchmark check that.
#pragma once

#include "bench/bench_xvfb.h"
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

// The same for GTK.
inline void gtkSettle() {
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
}

// Draws of a widget, counted by gtkCountDraws.
inline int drawsSeen = 0;
inline gboolean countDraw(GtkWidget*, cairo_t*, gpointer) {
  ++drawsSeen;
  return FALSE;
}
inline void gtkCountDraws(GtkWidget* widget) {
  g_signal_connect(widget, "draw", G_CALLBACK(countDraw), nullptr);
}

// GTK drew the counted widget `want` times since drawsSeen was cleared;
// otherwise the benchmark fails, its figure being for other work.
inline bool gtkDrewOnceEach(benchmark::State& state, int want) {
  if (drawsSeen == want) return true;
  state.SkipWithError(
      ("GTK drew " + std::to_string(drawsSeen) + " times for " + std::to_string(want) + " steps")
          .c_str());
  return false;
}

// The window shown with its updates frozen: what a change invalidates
// waits for the benchmark's own draw instead of being painted again by the
// frame clock. Showing a toplevel realizes and maps it at once; the paint
// that would follow is what the freeze holds.
inline void gtkShowHeld(GtkWidget* window) {
  gtk_widget_show_all(window);
  gdk_window_freeze_updates(gtk_widget_get_window(window));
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
