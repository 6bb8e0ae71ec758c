// Drawing a GTK window as our side draws its own: GTK's frame clock kept
// from painting on its own (gtkShowHeld), so that a step that changes a
// widget and draws the window draws it once, synchronously onto its X
// window (gtkDrawWindow), as ours does; a counter of a widget's draws lets
// a benchmark check that. Without the hold, GTK's frame clock paints at
// most 60 times a second, so a step that waits only for pending events
// is drawn in some steps and not in others.
#pragma once

#include <gtk/gtk.h>

#include <benchmark/benchmark.h>

#include <string>

namespace bvbench_gtk {

// Until GTK's queued events are handled and its server has done what it
// was sent.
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

} // namespace bvbench_gtk
