// The toolkit's driver beside GTK 3, each on a private Xvfb of its own (so
// that neither pays for what the other left in one server): a dialog of
// 1,000 elements built, shown and destroyed; TITLE set on 1,000 shown
// labels; 100,000 posted messages through the main loop with an idle
// function (GTK's as records through one source over a GAsyncQueue, each
// handed to the procedure its window's handle finds); and 20 ms timer
// ticks while the loop runs an idle function, beside a plain timerfd loop,
// timed per tick, with their mean and p99 lateness after a period from the
// tick before.
#include "bench/bench_xvfb.h"
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_agree.h"
#include "bench/glib_queue.h"
#include "bench/gtk_draw.h"
#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

extern char** environ;

namespace {

constexpr int kRows = 50;   // hboxes of the 1,000-element dialog
constexpr int kPerRow = 19; // 6 labels, 6 buttons, 7 texts a row
constexpr int kLabels = 1000;
constexpr int kMessages = 100000;

pid_t startXvfb() {
  pid_t pid = benchStartXvfb("1280x1024x24");
  if (pid < 0) {
    fprintf(stderr, "bench_toolkit_driver: Xvfb (package xvfb) did not start\n");
    return -1;
  }
  setenv("BIVISTA_DISPLAY", "x11", 1);
  return pid;
}

// ---- Ours ----

struct Toolkit {
  Toolkit() {
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    VokOpen();
  }
  ~Toolkit() { VokClose(); }
};

void settle() {
  VokFlushEvents();
  bvX11Sync();
}

// Kinds of the leaves of a row, in order: 0 label, 1 button, 2 text.
int kindAt(int i) {
  return i < 12 ? i % 2 : 2;
}

VokElement* oursDialog() {
  VokElement* rows = VokCreateVbox(nullptr);
  char text[32];
  for (int r = 0; r < kRows; ++r) {
    VokElement* row = VokCreateHbox(nullptr);
    for (int i = 0; i < kPerRow; ++i) {
      snprintf(text, sizeof text, "e%d.%d", r, i);
      int k = kindAt(i);
      VokAppendChild(row, k == 0   ? VokCreateLabel(text)
                          : k == 1 ? VokCreateButton(text, "none")
                                   : VokCreateText("none"));
    }
    VokAppendChild(rows, row);
  }
  return VokCreateDialog(rows);
}

// Leaves of each kind that have a native window.
std::vector<uint8_t> oursCounts(VokElement* dialog) {
  int counts[3] = {0, 0, 0};
  for (VokElement* row = dialog->firstChild->firstChild; row; row = row->brother)
    for (VokElement* e = row->firstChild; e; e = e->brother)
      if (vokwinWindowOf(e))
        ++counts[e->type == vokTypeLabel ? 0 : e->type == vokTypeButton ? 1 : 2];
  std::vector<uint8_t> out;
  for (int c : counts) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// ---- GTK ----

using bvbench_gtk::drawsSeen;
using bvbench_gtk::gtkSettle;

// Shown and drawn once onto its X window, GTK's frame clock held (as ours
// shows its dialog and paints it once); drawsSeen counts the window's draws.
void gtkShowDrawn(GtkWidget* window) {
  bvbench_gtk::gtkShowHeld(window);
  gtkSettle();
  gtk_container_check_resize(GTK_CONTAINER(window));
  bvbench_gtk::gtkDrawWindow(window);
  gtkSettle();
}

GtkWidget* gtkDialog(std::vector<GtkWidget*>* leaves) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  char text[32];
  for (int r = 0; r < kRows; ++r) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    for (int i = 0; i < kPerRow; ++i) {
      snprintf(text, sizeof text, "e%d.%d", r, i);
      int k = kindAt(i);
      GtkWidget* w = k == 0   ? gtk_label_new(text)
                     : k == 1 ? gtk_button_new_with_label(text)
                              : gtk_entry_new();
      if (k == 2) gtk_entry_set_width_chars(GTK_ENTRY(w), 4);
      gtk_box_pack_start(GTK_BOX(row), w, FALSE, FALSE, 0);
      if (leaves) leaves->push_back(w);
    }
    gtk_box_pack_start(GTK_BOX(rows), row, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(window), rows);
  bvbench_gtk::gtkCountDraws(window);
  return window;
}

std::vector<uint8_t> gtkCounts(const std::vector<GtkWidget*>& leaves) {
  int counts[3] = {0, 0, 0};
  for (GtkWidget* w : leaves)
    if (gtk_widget_get_realized(w)) ++counts[GTK_IS_LABEL(w) ? 0 : GTK_IS_BUTTON(w) ? 1 : 2];
  std::vector<uint8_t> out;
  for (int c : counts) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// ---- 1: a dialog of 1,000 elements built, shown and destroyed ----

std::vector<uint8_t> oursBuildOnce() {
  VokElement* d = oursDialog();
  VokShow(d);
  settle();
  std::vector<uint8_t> counts = oursCounts(d);
  VokDestroy(d);
  settle();
  return counts;
}

std::vector<uint8_t> gtkBuildOnce() {
  std::vector<GtkWidget*> leaves;
  GtkWidget* w = gtkDialog(&leaves);
  gtkShowDrawn(w);
  std::vector<uint8_t> counts = gtkCounts(leaves);
  gtk_widget_destroy(w);
  gtkSettle();
  return counts;
}

std::vector<uint8_t> gtkBuildReference() {
  return gtkBuildOnce();
}

void BM_Dialog1000BuildShowDestroy_Ours(benchmark::State& state) {
  Toolkit open;
  std::vector<uint8_t> ours = oursBuildOnce(), peer = gtkBuildReference();
  if (!bvbench::agree(state, "leaves with windows", ours.data(), ours.size(), peer.data(),
                      peer.size(), 0))
    return;
  for (auto _ : state)
    oursBuildOnce();
}

void BM_Dialog1000BuildShowDestroy_Gtk(benchmark::State& state) {
  std::vector<uint8_t> peer = gtkBuildOnce(), ours;
  {
    Toolkit open;
    ours = oursBuildOnce();
  }
  if (!bvbench::agree(state, "leaves with windows", peer.data(), peer.size(), ours.data(),
                      ours.size(), 0))
    return;
  drawsSeen = 0;
  for (auto _ : state)
    gtkBuildOnce();
  bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()));
}

// ---- 2: TITLE set on 1,000 shown labels ----

std::string titleOf(int i, int round) {
  return "label " + std::to_string(i) + (round & 1 ? " odd" : " even");
}

std::string oursTitles(const std::vector<VokElement*>& labels) {
  std::string all;
  char buf[64];
  for (VokElement* l : labels) {
    GetWindowTextA(vokwinWindowOf(l), buf, sizeof buf);
    all += buf;
    all += '\n';
  }
  return all;
}

struct OursLabels {
  VokElement* dialog = nullptr;
  std::vector<VokElement*> labels;
  std::vector<std::string> texts[2];
  OursLabels() {
    VokElement* rows = VokCreateVbox(nullptr);
    for (int r = 0; r < 20; ++r) {
      VokElement* row = VokCreateHbox(nullptr);
      for (int i = 0; i < kLabels / 20; ++i) {
        VokElement* l = VokCreateLabel(titleOf(r * 50 + i, 1).c_str());
        labels.push_back(l);
        VokAppendChild(row, l);
      }
      VokAppendChild(rows, row);
    }
    dialog = VokCreateDialog(rows);
    VokShow(dialog);
    settle();
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < kLabels; ++i)
        texts[k].push_back(titleOf(i, k));
  }
  ~OursLabels() { VokDestroy(dialog); }
  void set(int round) {
    for (int i = 0; i < kLabels; ++i)
      VokSetAttribute(labels[static_cast<size_t>(i)], "TITLE",
                      texts[round & 1][static_cast<size_t>(i)].c_str());
    settle();
  }
};

struct GtkLabels {
  GtkWidget* window;
  std::vector<GtkWidget*> labels;
  std::vector<std::string> texts[2];
  GtkLabels() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (int r = 0; r < 20; ++r) {
      GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      for (int i = 0; i < kLabels / 20; ++i) {
        GtkWidget* l = gtk_label_new(titleOf(r * 50 + i, 1).c_str());
        labels.push_back(l);
        gtk_box_pack_start(GTK_BOX(row), l, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(rows), row, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(window), rows);
    bvbench_gtk::gtkCountDraws(window);
    gtk_widget_show_all(window);
    gtkSettle();
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < kLabels; ++i)
        texts[k].push_back(titleOf(i, k));
  }
  ~GtkLabels() {
    gtk_widget_destroy(window);
    gtkSettle();
  }
  // GTK's frame clock lays the labels out and paints them, as it does in a
  // GTK program; it paints at most 60 times a second, so some steps end
  // before it has (the counter drawn_steps_pct). Held, as the other rows
  // hold it, it would not lay the window out either: a draw of the window
  // then fails on its pending allocation.
  void set(int round) {
    for (int i = 0; i < kLabels; ++i)
      gtk_label_set_text(GTK_LABEL(labels[static_cast<size_t>(i)]),
                         texts[round & 1][static_cast<size_t>(i)].c_str());
    gtkSettle();
  }
  std::string titles() {
    std::string all;
    for (GtkWidget* l : labels) {
      all += gtk_label_get_text(GTK_LABEL(l));
      all += '\n';
    }
    return all;
  }
};

std::string oursTitlesAfterOneRound() {
  OursLabels l;
  l.set(0);
  return oursTitles(l.labels);
}

std::string gtkTitlesAfterOneRound() {
  GtkLabels l;
  l.set(0);
  return l.titles();
}

bool titlesAgree(benchmark::State& state) {
  std::string ours = oursTitlesAfterOneRound(), peer = gtkTitlesAfterOneRound();
  return bvbench::agree(state, "label texts", reinterpret_cast<const uint8_t*>(ours.data()),
                        ours.size(), reinterpret_cast<const uint8_t*>(peer.data()), peer.size(), 0);
}

void BM_SetTitle1000Labels_Ours(benchmark::State& state) {
  Toolkit open;
  if (!titlesAgree(state)) return;
  OursLabels l;
  int round = 0;
  for (auto _ : state)
    l.set(round++);
}

void BM_SetTitle1000Labels_Gtk(benchmark::State& state) {
  {
    Toolkit open;
    if (!titlesAgree(state)) return;
  }
  GtkLabels l;
  int round = 0, drawn = 0;
  for (auto _ : state) {
    drawsSeen = 0;
    l.set(round++);
    drawn += drawsSeen > 0;
  }
  state.counters["drawn_steps_pct"] = 100.0 * drawn / double(state.iterations());
}

// ---- 3: 100,000 posted messages through the main loop with an idle function ----

constexpr UINT kBenchMessage = WM_APP + 7;
int handled = 0;
int idleCalls = 0;

LRESULT CALLBACK countingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == kBenchMessage) {
    handled += static_cast<int>(wp);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

int oursIdle() {
  ++idleCalls;
  return handled >= kMessages ? VOK_CLOSE : VOK_DEFAULT;
}

int oursPostedOnce(HWND target) {
  handled = 0;
  for (int i = 0; i < kMessages; ++i)
    PostMessageA(target, kBenchMessage, 1, 0);
  VokMainLoop();
  return handled;
}

// GTK's side posts as a GLib program posts work to its main loop: one
// source over a GAsyncQueue of records (bench/glib_queue.h), at the default
// priority, as a posted message comes before the idle function. Each record
// is what a posted message carries (window, message, parameters, time and
// pointer position), and its dispatch finds the window's procedure by its
// handle and calls it, as ours does; the idle function at low priority.
std::unordered_map<HWND, WNDPROC> gtkProcs;
const HWND kGtkTarget = reinterpret_cast<HWND>(0x1230);
gint64 gtkStart = 0;

void gtkMessage(const MSG& m) {
  auto it = gtkProcs.find(m.hwnd);
  if (it != gtkProcs.end()) it->second(m.hwnd, m.message, m.wParam, m.lParam);
}

gboolean gtkIdle(gpointer) {
  ++idleCalls;
  if (handled >= kMessages) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

int gtkPostedOnce() {
  static bvbench_glib::AsyncQueue<MSG, void (*)(const MSG&)> queue(nullptr, gtkMessage);
  static GSource* source = bvbench_glib::attach(&queue, nullptr);
  (void)source;
  if (gtkProcs.empty()) {
    gtkProcs[kGtkTarget] = countingProc;
    gtkStart = g_get_monotonic_time();
  }
  handled = 0;
  for (int i = 0; i < kMessages; ++i) {
    const auto time = static_cast<DWORD>((g_get_monotonic_time() - gtkStart) / 1000);
    queue.post(MSG{kGtkTarget, kBenchMessage, 1, 0, time, POINT{0, 0}});
  }
  g_idle_add_full(G_PRIORITY_LOW, gtkIdle, nullptr, nullptr);
  gtk_main();
  return handled;
}

struct OursPostTarget {
  VokElement* dialog;
  HWND target;
  OursPostTarget() {
    dialog = VokCreateDialog(VokCreateLabel("posted"));
    VokShow(dialog);
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.lpszClassName = "BenchCounting";
    RegisterClassA(&wc);
    target = CreateWindowExA(0, "BenchCounting", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    VokRegisterFunction("vok-idle", vokFn(&oursIdle));
    settle();
  }
  ~OursPostTarget() {
    VokRegisterFunction("vok-idle", nullptr);
    DestroyWindow(target);
    UnregisterClassA("BenchCounting", nullptr);
    VokDestroy(dialog);
  }
};

void BM_PostedMessages100k_Ours(benchmark::State& state) {
  Toolkit open;
  OursPostTarget t;
  int ours = oursPostedOnce(t.target), peer = gtkPostedOnce();
  if (!bvbench::agree(state, "messages handled", reinterpret_cast<const uint8_t*>(&ours),
                      sizeof ours, reinterpret_cast<const uint8_t*>(&peer), sizeof peer, 0))
    return;
  for (auto _ : state)
    oursPostedOnce(t.target);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PostedMessages100k_Gtk(benchmark::State& state) {
  int ours;
  {
    Toolkit open;
    OursPostTarget t;
    ours = oursPostedOnce(t.target);
  }
  int peer = gtkPostedOnce();
  if (!bvbench::agree(state, "messages handled", reinterpret_cast<const uint8_t*>(&peer),
                      sizeof peer, reinterpret_cast<const uint8_t*>(&ours), sizeof ours, 0))
    return;
  for (auto _ : state)
    gtkPostedOnce();
  state.SetItemsProcessed(state.iterations() * kMessages);
}

// ---- 4: 20 ms timer ticks while the loop runs an idle function ----

using Clock = std::chrono::steady_clock;
std::vector<Clock::time_point> tickTimes;
int ticksWanted = 0;

int oursTick(VokElement*) {
  tickTimes.push_back(Clock::now());
  return static_cast<int>(tickTimes.size()) > ticksWanted ? VOK_CLOSE : VOK_DEFAULT;
}

int timerIdle() {
  ++idleCalls;
  return VOK_DEFAULT;
}

// Lateness of each tick, in ms, the same on both sides: how much later than
// one period after the tick before it came (a read of the timerfd that
// finds n expirations stands for n periods). The figure of a run is its
// time per tick, from the start to the last tick over the ticks.
struct Ticks {
  Clock::time_point start, last;
  long count = 0;
  std::vector<double> late;
  void begin() {
    start = last = Clock::now();
    count = 0;
  }
  void tick(Clock::time_point now, long periods) {
    late.push_back(std::chrono::duration<double, std::milli>(now - last).count() - 20.0 * periods);
    last = now;
    count += periods;
  }
  double secondsPerTick() const {
    return count ? std::chrono::duration<double>(last - start).count() / double(count) : 0;
  }
};

void report(benchmark::State& state, Ticks& t) {
  if (t.late.empty()) return;
  double sum = 0;
  for (double v : t.late)
    sum += v;
  std::sort(t.late.begin(), t.late.end());
  state.counters["ticks"] = static_cast<double>(t.count);
  state.counters["mean_late_ms"] = sum / static_cast<double>(t.late.size());
  state.counters["p99_late_ms"] = t.late[t.late.size() * 99 / 100];
}

void BM_Timer20msTicks_Ours(benchmark::State& state) {
  Toolkit open;
  ticksWanted = static_cast<int>(state.range(0));
  VokElement* d = VokCreateDialog(VokCreateLabel("ticks"));
  VokShow(d);
  VokRegisterFunction("tick", vokFn(&oursTick));
  VokRegisterFunction("vok-idle", vokFn(&timerIdle));
  VokElement* t = VokCreateTimer();
  VokSetAttribute(t, "TIME", "20");
  VokSetAttribute(t, "ACTION_CB", "tick");
  Ticks ticks;
  for (auto _ : state) {
    tickTimes.clear();
    tickTimes.reserve(static_cast<size_t>(ticksWanted) + 2);
    ticks.begin();
    VokSetAttribute(t, "RUN", "YES");
    VokMainLoop();
    VokSetAttribute(t, "RUN", "NO");
    for (size_t k = 0; k < tickTimes.size() && k < static_cast<size_t>(ticksWanted); ++k)
      ticks.tick(tickTimes[k], 1);
    state.SetIterationTime(ticks.secondsPerTick());
  }
  report(state, ticks);
  VokRegisterFunction("vok-idle", nullptr);
  VokDestroy(t);
  VokDestroy(d);
}

void BM_Timer20msTicks_Timerfd(benchmark::State& state) {
  const long wanted = static_cast<long>(state.range(0));
  Ticks ticks;
  for (auto _ : state) {
    int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK);
    itimerspec period{};
    period.it_interval.tv_nsec = 20000000;
    period.it_value.tv_nsec = 20000000;
    ticks.begin();
    timerfd_settime(fd, 0, &period, nullptr);
    // The loop spins an idle function between expirations, as ours does.
    while (ticks.count < wanted) {
      uint64_t n = 0;
      if (read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
        ticks.tick(Clock::now(), static_cast<long>(n));
      else
        timerIdle();
    }
    close(fd);
    state.SetIterationTime(ticks.secondsPerTick());
  }
  report(state, ticks);
}

} // namespace

int main(int argc, char** argv) {
  // GTK's server first, GTK opened on it; then ours, where DISPLAY points.
  if (startXvfb() < 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "bench_toolkit_driver: GTK found no display on its Xvfb\n");
    return 1;
  }
  if (startXvfb() < 0) return 1;
  if (!bvX11Open()) {
    fprintf(stderr, "bench_toolkit_driver: no display on our Xvfb\n");
    return 1;
  }
  benchmark::RegisterBenchmark("BM_Dialog1000BuildShowDestroy_Ours",
                               BM_Dialog1000BuildShowDestroy_Ours)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Dialog1000BuildShowDestroy_Gtk",
                               BM_Dialog1000BuildShowDestroy_Gtk)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SetTitle1000Labels_Ours", BM_SetTitle1000Labels_Ours)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SetTitle1000Labels_Gtk", BM_SetTitle1000Labels_Gtk)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PostedMessages100k_Ours", BM_PostedMessages100k_Ours)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PostedMessages100k_Gtk", BM_PostedMessages100k_Gtk)
      ->Unit(benchmark::kMillisecond);
  // 500 ticks take 10 s a side; one iteration each, timed per tick.
  benchmark::RegisterBenchmark("BM_Timer20msTicks_Ours", BM_Timer20msTicks_Ours)
      ->Arg(500)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Timer20msTicks_Timerfd", BM_Timer20msTicks_Timerfd)
      ->Arg(500)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bvX11Close();
  bvbench_xvfb::stopAll();
  return 0;
}
