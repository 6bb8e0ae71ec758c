// The drawn controls beside GTK 3, each side on a private Xvfb of its own:
// one redraw of a 320 x 240 control shown on the screen (valuator and dial
// beside GtkScale, gauge beside GtkProgressBar, tabs beside GtkNotebook),
// and the value changes of a drag along the whole control, each change
// redrawn and reported (valuator and dial beside a GtkScale whose value is
// set at each step). And a change of the visible page of the tabs beside
// GtkNotebook, each change drawn. GTK draws each step once, as ours does
// (its frame clock held, the draws counted).
//
// The dial and the tabs keep a picture of what does not change between
// redraws: their rows "_Ours" run with those pictures off, as GTK draws
// everything each time, and "_OursCached" with them on (the program's
// setting); "FirstDraw" is a new control shown and drawn once, where the
// pictures are made, beside a new GTK widget shown and drawn once. Before
// timing, both sides show that they drew at the same size, that a drag
// reported one value change per step and that the page changes went
// through the same pages.
#include "bench/controls_gtk.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_agree.h"
#include "controls/internal.h"

namespace {

using bvbench_gtk::drawsSeen;
using bvbench_gtk::gtkDrawWindow;
using bvbench_gtk::gtkSettle;
using bvbench_gtk::Library;
using bvbench_gtk::settle;

constexpr int kW = 320, kH = 240;
constexpr int kSteps = 100; // pointer positions of one drag
constexpr int kPages = 3;
constexpr int kSwitches = 6; // page changes of one run through the tabs

// ---- Ours ----

enum Kind { kValuator, kDial, kGauge, kTabs };

int changes = 0; // value changes reported while dragging
int noteValue(VokElement*, double) {
  return VOK_DEFAULT;
}
int noteMove(VokElement*, double) {
  changes++;
  return VOK_DEFAULT;
}

std::vector<uint8_t> countBytes(int n) {
  return {(uint8_t)(n & 0xFF), (uint8_t)(n >> 8)};
}

struct Ours {
  VokElement* dialog = nullptr;
  VokElement* control = nullptr;
  VokElement* pages[kPages] = {};
  const char* repaint = nullptr;
  explicit Ours(Kind kind) {
    VokRegisterFunction("bench_value", vokFn(noteValue));
    VokRegisterFunction("bench_move", vokFn(noteMove));
    switch (kind) {
    case kValuator:
      control = VokCreateValuator("HORIZONTAL");
      repaint = "vokvaluator_repaint";
      break;
    case kDial:
      control = VokCreateDial("HORIZONTAL");
      repaint = "vokctldialredraw";
      break;
    case kGauge:
      control = VokCreateGauge();
      VokSetAttribute(control, "VALUE", "0.4");
      repaint = "vokgaugeredraw";
      break;
    case kTabs: {
      const char* titles[] = {"First", "Second", "Third"};
      for (int i = 0; i < kPages; i++) {
        pages[i] = VokCreateCanvas(nullptr);
        VokSetAttribute(pages[i], "TABTITLE", titles[i]);
        VokSetAttribute(pages[i], "RASTERSIZE", "300x199");
      }
      control = VokCreateTabs(pages[0], pages[1], pages[2], nullptr);
      repaint = "voktabs_repaint_cb";
      break;
    }
    }
    if (kind != kTabs) VokSetAttribute(control, "RASTERSIZE", "320x240");
    dialog = VokCreateDialog(control);
    VokSetAttribute(dialog, "BGCOLOR", "192 192 192");
    VokSetAttribute(dialog, "BUTTON_PRESS_CB", "bench_value");
    VokSetAttribute(dialog, "BUTTON_RELEASE_CB", "bench_value");
    VokSetAttribute(dialog, "MOUSEMOVE_CB", "bench_move");
    VokShow(dialog);
    settle();
  }
  ~Ours() {
    VokDestroy(dialog);
    settle();
  }
  void redraw() {
    vokFnAs<VokCanvasActionCb>(VokFindFunction(repaint))(control, 0, 0);
    settle();
  }
  std::vector<uint8_t> size() const {
    RECT r{};
    GetClientRect((HWND)(const void*)VokGetAttribute(control, "WID"), &r);
    return {(uint8_t)(r.right & 0xFF), (uint8_t)(r.right >> 8), (uint8_t)(r.bottom & 0xFF),
            (uint8_t)(r.bottom >> 8)};
  }
  // A press at the left end, motion to the right end, the release; each
  // motion changes the value, redraws and calls MOUSEMOVE_CB.
  std::vector<uint8_t> drag(bool dial) {
    char status[] = "  1  ";
    auto button =
        vokFnAs<VokButtonCb>(VokFindFunction(dial ? "vokctldialbutton" : "vokvaluator_button"));
    auto motion =
        vokFnAs<VokMotionCb>(VokFindFunction(dial ? "vokctldialmotionh" : "vokvaluator_motion"));
    changes = 0;
    button(control, '1', 1, 12, kH / 2, status);
    for (int i = 1; i <= kSteps; i++) {
      motion(control, 12 + (kW - 24) * i / kSteps, kH / 2, status);
      settle();
    }
    button(control, '1', 0, kW - 12, kH / 2, status);
    return countBytes(changes);
  }
  // The tabs show each page in turn (VALUE repaints them and shows the
  // page); the index shown after each change.
  std::vector<uint8_t> switchPages() {
    std::vector<uint8_t> shown;
    for (int i = 1; i <= kSwitches; i++) {
      VokSetAttribute(control, "VALUE", VokNameOf(pages[i % kPages]));
      settle();
      const char* name = VokGetAttribute(control, "VALUE");
      int at = -1;
      for (int k = 0; k < kPages; k++)
        if (name && VokFindByName(name) == pages[k]) at = k;
      shown.push_back((uint8_t)at);
    }
    return shown;
  }
};

// ---- GTK ----

struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* widget = nullptr;
  explicit Gtk(Kind kind) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    switch (kind) {
    case kValuator:
    case kDial:
      widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 0.01);
      gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
      break;
    case kGauge:
      widget = gtk_progress_bar_new();
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget), 0.4);
      gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(widget), TRUE);
      break;
    case kTabs: {
      widget = gtk_notebook_new();
      const char* titles[] = {"First", "Second", "Third"};
      for (const char* t : titles)
        gtk_notebook_append_page(GTK_NOTEBOOK(widget), gtk_drawing_area_new(), gtk_label_new(t));
      break;
    }
    }
    gtk_widget_set_size_request(widget, kW, kH);
    gtk_container_add(GTK_CONTAINER(window), widget);
    bvbench_gtk::gtkCountDraws(widget);
    bvbench_gtk::gtkShowHeld(window);
    gtkSettle();
  }
  ~Gtk() {
    gtk_widget_destroy(window);
    gtkSettle();
  }
  // One synchronous draw of the window and its widget onto its X window,
  // as ours draws its control and copies it to the window.
  void draw() {
    // Lays out first what a value change asked to lay out, as GTK's frame
    // clock would before painting.
    gtk_container_check_resize(GTK_CONTAINER(window));
    gtkDrawWindow(window);
  }
  void redraw() {
    draw();
    gtkSettle();
  }
  std::vector<uint8_t> size() const {
    const int w = gtk_widget_get_allocated_width(widget),
              h = gtk_widget_get_allocated_height(widget);
    return {(uint8_t)(w & 0xFF), (uint8_t)(w >> 8), (uint8_t)(h & 0xFF), (uint8_t)(h >> 8)};
  }
  static void counted(GtkRange*, gpointer) { changes++; }
  std::vector<uint8_t> drag() {
    GtkRange* range = GTK_RANGE(widget);
    gtk_range_set_value(range, 0);
    gtkSettle();
    changes = 0;
    const gulong id = g_signal_connect(range, "value-changed", G_CALLBACK(counted), nullptr);
    for (int i = 1; i <= kSteps; i++) {
      gtk_range_set_value(range, (double)i / kSteps);
      draw();
      gtkSettle();
    }
    g_signal_handler_disconnect(range, id);
    return countBytes(changes);
  }
  std::vector<uint8_t> switchPages() {
    std::vector<uint8_t> shown;
    GtkNotebook* notebook = GTK_NOTEBOOK(widget);
    for (int i = 1; i <= kSwitches; i++) {
      gtk_notebook_set_current_page(notebook, i % kPages);
      draw();
      gtkSettle();
      shown.push_back((uint8_t)gtk_notebook_get_current_page(notebook));
    }
    return shown;
  }
};

bool sizesAgree(benchmark::State& state, Kind kind) {
  std::vector<uint8_t> ours, peer;
  {
    Library open;
    Ours o(kind);
    o.redraw();
    ours = o.size();
  }
  {
    Gtk g(kind);
    g.redraw();
    peer = g.size();
  }
  // The tabs' size comes from their pages: within a few pixels of 320 x 240.
  return bvbench::agree(state, "control size", ours.data(), ours.size(), peer.data(), peer.size(),
                        kind == kTabs ? 4 : 0);
}

// The controls' kept pictures on or off for one run, on again after it.
struct Cache {
  explicit Cache(bool on) { vokctlSetDrawCache(on ? 1 : 0); }
  ~Cache() { vokctlSetDrawCache(1); }
};

void redrawOurs(benchmark::State& state, Kind kind, bool cached) {
  if (!sizesAgree(state, kind)) return;
  Library open;
  Cache cache(cached);
  Ours o(kind);
  o.redraw();
  for (auto _ : state)
    o.redraw();
}

void redrawGtk(benchmark::State& state, Kind kind) {
  if (!sizesAgree(state, kind)) return;
  Gtk g(kind);
  g.redraw();
  drawsSeen = 0;
  for (auto _ : state)
    g.redraw();
  bvbench_gtk::gtkDrewOnceEach(state, (int)state.iterations());
}

// A new control shown and drawn once (its pictures made), then destroyed
// outside the timing.
void firstDrawOurs(benchmark::State& state, Kind kind) {
  if (!sizesAgree(state, kind)) return;
  Library open;
  for (auto _ : state) {
    Ours* o = new Ours(kind);
    state.PauseTiming();
    delete o;
    state.ResumeTiming();
  }
}

void firstDrawGtk(benchmark::State& state, Kind kind) {
  if (!sizesAgree(state, kind)) return;
  int draws = 0;
  for (auto _ : state) {
    drawsSeen = 0;
    Gtk* g = new Gtk(kind);
    g->redraw();
    state.PauseTiming();
    draws += drawsSeen;
    delete g;
    state.ResumeTiming();
  }
  drawsSeen = draws;
  bvbench_gtk::gtkDrewOnceEach(state, (int)state.iterations());
}

bool dragAgrees(benchmark::State& state, bool dial) {
  std::vector<uint8_t> ours, peer;
  {
    Library open;
    Ours o(dial ? kDial : kValuator);
    ours = o.drag(dial);
  }
  {
    Gtk g(kValuator);
    peer = g.drag();
  }
  return bvbench::agree(state, "value changes of one drag", ours.data(), ours.size(), peer.data(),
                        peer.size(), 0);
}

void dragOurs(benchmark::State& state, bool dial, bool cached) {
  if (!dragAgrees(state, dial)) return;
  Library open;
  Cache cache(cached);
  Ours o(dial ? kDial : kValuator);
  o.drag(dial);
  for (auto _ : state)
    o.drag(dial);
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void dragGtk(benchmark::State& state, bool dial) {
  if (!dragAgrees(state, dial)) return;
  Gtk g(kValuator);
  g.drag();
  drawsSeen = 0;
  for (auto _ : state)
    g.drag();
  if (!bvbench_gtk::gtkDrewOnceEach(state, (int)state.iterations() * kSteps)) return;
  state.SetItemsProcessed(state.iterations() * kSteps);
}

bool switchesAgree(benchmark::State& state) {
  std::vector<uint8_t> ours, peer;
  {
    Library open;
    Ours o(kTabs);
    ours = o.switchPages();
  }
  {
    Gtk g(kTabs);
    peer = g.switchPages();
  }
  return bvbench::agree(state, "pages shown by the changes", ours.data(), ours.size(), peer.data(),
                        peer.size(), 0);
}

void switchOurs(benchmark::State& state, bool cached) {
  if (!switchesAgree(state)) return;
  Library open;
  Cache cache(cached);
  Ours o(kTabs);
  o.switchPages();
  for (auto _ : state)
    o.switchPages();
  state.SetItemsProcessed(state.iterations() * kSwitches);
}

void switchGtk(benchmark::State& state) {
  if (!switchesAgree(state)) return;
  Gtk g(kTabs);
  g.switchPages();
  drawsSeen = 0;
  for (auto _ : state)
    g.switchPages();
  if (!bvbench_gtk::gtkDrewOnceEach(state, (int)state.iterations() * kSwitches)) return;
  state.SetItemsProcessed(state.iterations() * kSwitches);
}

} // namespace

int main(int argc, char** argv) {
  if (!bvbench_gtk::start("bench_controls", &argc, argv)) return 1;
  struct Redraw {
    const char* name;
    Kind kind;
    const char* peer;
    bool keeps; // keeps pictures between redraws
  } redraws[] = {{"Valuator", kValuator, "GtkScale", false},
                 {"Dial", kDial, "GtkScale", true},
                 {"Gauge", kGauge, "GtkProgressBar", false},
                 {"Tabs", kTabs, "GtkNotebook", true}};
  for (const Redraw& r : redraws) {
    const Kind kind = r.kind;
    const std::string name = std::string("BM_Redraw320x240") + r.name;
    benchmark::RegisterBenchmark((name + "_Ours").c_str(), [kind](benchmark::State& s) {
      redrawOurs(s, kind, false);
    })->Unit(benchmark::kMicrosecond);
    if (r.keeps)
      benchmark::RegisterBenchmark((name + "_OursCached").c_str(), [kind](benchmark::State& s) {
        redrawOurs(s, kind, true);
      })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "_" + r.peer).c_str(), [kind](benchmark::State& s) {
      redrawGtk(s, kind);
    })->Unit(benchmark::kMicrosecond);
    if (!r.keeps) continue;
    const std::string first = std::string("BM_FirstDraw320x240") + r.name;
    benchmark::RegisterBenchmark((first + "_Ours").c_str(), [kind](benchmark::State& s) {
      firstDrawOurs(s, kind);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((first + "_" + r.peer).c_str(), [kind](benchmark::State& s) {
      firstDrawGtk(s, kind);
    })->Unit(benchmark::kMicrosecond);
  }
  for (bool dial : {false, true}) {
    const std::string name = std::string("BM_DragValues") + (dial ? "Dial" : "Valuator");
    benchmark::RegisterBenchmark((name + "_Ours").c_str(), [dial](benchmark::State& s) {
      dragOurs(s, dial, false);
    })->Unit(benchmark::kMillisecond);
    if (dial)
      benchmark::RegisterBenchmark((name + "_OursCached").c_str(), [dial](benchmark::State& s) {
        dragOurs(s, dial, true);
      })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "_GtkScale").c_str(), [dial](benchmark::State& s) {
      dragGtk(s, dial);
    })->Unit(benchmark::kMillisecond);
  }
  // Six page changes a run: the figure is that of one run.
  benchmark::RegisterBenchmark("BM_SwitchTab320x240_Ours", [](benchmark::State& s) {
    switchOurs(s, false);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SwitchTab320x240_OursCached", [](benchmark::State& s) {
    switchOurs(s, true);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_SwitchTab320x240_GtkNotebook", switchGtk)
      ->Unit(benchmark::kMicrosecond);
  return bvbench_gtk::runAndStop();
}
