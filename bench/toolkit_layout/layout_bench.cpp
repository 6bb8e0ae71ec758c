// A dialog of 100 rows of 10 labels (1,000 elements, boxes included)
// laid out again after its font changes and after it is resized; beside it
// GTK 3 measures and allocates a window of the same boxes and labels after
// the same changes. GTK needs a display: a private Xvfb is started. Both
// sides must place the labels in the same grid order.
#include "bench/bench_xvfb.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_agree.h"
#include "platform/testing.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"
#include "toolkit/win/driver.h"

extern char** environ;

namespace {

constexpr int kRows = 100, kColumns = 10;

bool startXvfb() {
  return benchStartXvfb("1280x1024x24") > 0;
}

// The rank of each label's row among the rows, and of its column among the
// labels of the same row, one byte each: equal on both sides when both lay
// the labels out in grid order. Labels of a row differ in width ("Label 9",
// "Label 10"), so columns are ranked within their row.
std::vector<uint8_t> gridOrder(const std::vector<std::pair<int, int>>& at) {
  std::vector<int> ys;
  for (auto& p : at)
    ys.push_back(p.second);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::vector<int>> rowXs(ys.size());
  auto rowOf = [&](int y) {
    return static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
  };
  for (auto& p : at)
    rowXs[rowOf(p.second)].push_back(p.first);
  for (auto& xs : rowXs) {
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  }
  std::vector<uint8_t> out;
  for (auto& p : at) {
    size_t row = rowOf(p.second);
    const std::vector<int>& xs = rowXs[row];
    out.push_back(static_cast<uint8_t>(row));
    out.push_back(
        static_cast<uint8_t>(std::lower_bound(xs.begin(), xs.end(), p.first) - xs.begin()));
  }
  return out;
}

std::vector<uint8_t> expectedOrder() {
  std::vector<uint8_t> out;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      out.push_back(static_cast<uint8_t>(r));
      out.push_back(static_cast<uint8_t>(c));
    }
  return out;
}

struct Ours {
  VokElement* dialog = nullptr;
  std::vector<VokElement*> labels;
  Ours() {
    setenv("BIVISTA_DISPLAY", "headless", 1);
    bvTestReset();
    VokOpen();
    std::vector<VokElement*> rows;
    for (int r = 0; r < kRows; ++r) {
      VokElement* row = VokCreateHbox(nullptr);
      for (int c = 0; c < kColumns; ++c) {
        char title[32];
        snprintf(title, sizeof title, "Label %d", r * kColumns + c);
        VokElement* l = VokCreateLabel(title);
        labels.push_back(l);
        VokAppendChild(row, l);
      }
      rows.push_back(row);
    }
    rows.push_back(nullptr);
    dialog = VokCreateDialog(VokCreateVboxArray(rows.data()));
    VokMap(dialog);
  }
  ~Ours() {
    VokDestroy(dialog);
    VokClose();
  }
  std::vector<uint8_t> order() const {
    std::vector<std::pair<int, int>> at;
    for (VokElement* l : labels)
      at.emplace_back(l->x, l->y);
    return gridOrder(at);
  }
};

struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  GtkCssProvider* css = nullptr;
  std::vector<GtkWidget*> labels;
  bool ok = false;
  Gtk() {
    if (!startXvfb() || !gtk_init_check(nullptr, nullptr)) return;
    window = gtk_offscreen_window_new();
    box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (int r = 0; r < kRows; ++r) {
      GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      for (int c = 0; c < kColumns; ++c) {
        char title[32];
        snprintf(title, sizeof title, "Label %d", r * kColumns + c);
        GtkWidget* l = gtk_label_new(title);
        labels.push_back(l);
        gtk_box_pack_start(GTK_BOX(row), l, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(window), box);
    css = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_show_all(window);
    ok = true;
  }
  void font(const char* text) { gtk_css_provider_load_from_data(css, text, -1, nullptr); }
  void layout(int extraWidth, int extraHeight) {
    GtkRequisition natural;
    gtk_widget_get_preferred_size(box, nullptr, &natural);
    GtkAllocation a{0, 0, natural.width + extraWidth, natural.height + extraHeight};
    gtk_widget_size_allocate(box, &a);
  }
  std::vector<uint8_t> order() const {
    std::vector<std::pair<int, int>> at;
    for (GtkWidget* l : labels) {
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(l, box, 0, 0, &x, &y);
      at.emplace_back(x, y);
    }
    return gridOrder(at);
  }
};

Ours& ours() {
  static Ours o;
  return o;
}
Gtk* g_gtk = nullptr; // once the GTK side has been made
Gtk& gtk() {
  static Gtk g;
  g_gtk = &g;
  return g;
}

bool agrees(benchmark::State& st, const std::vector<uint8_t>& got) {
  std::vector<uint8_t> want = expectedOrder();
  return bvbench::agree(st, "grid order", got.data(), got.size(), want.data(), want.size(), 0);
}

const char* const kVokFonts[2] = {"HELVETICA_NORMAL_8", "HELVETICA_BOLD_12"};
const char* const kCss[2] = {"label { font: 8pt Sans; }", "label { font: bold 12pt Sans; }"};

void BM_FontChange_Ours(benchmark::State& st) {
  Ours& o = ours();
  VokSetAttribute(o.dialog, "FONT", kVokFonts[1]);
  if (!agrees(st, o.order())) return;
  int i = 0;
  for (auto _ : st)
    VokSetAttribute(o.dialog, "FONT", kVokFonts[++i & 1]);
}

void BM_FontChange_Gtk(benchmark::State& st) {
  Gtk& g = gtk();
  if (!g.ok) {
    st.SkipWithError("GTK needs Xvfb (Debian package xvfb)");
    return;
  }
  g.font(kCss[1]);
  g.layout(0, 0);
  if (!agrees(st, g.order())) return;
  int i = 0;
  for (auto _ : st) {
    g.font(kCss[++i & 1]);
    g.layout(0, 0);
  }
}

void BM_Resize_Ours(benchmark::State& st) {
  Ours& o = ours();
  int w = o.dialog->naturalWidth, h = o.dialog->naturalHeight;
  std::string sizes[2] = {std::to_string(w + 100) + "x" + std::to_string(h + 50),
                          std::to_string(w + 200) + "x" + std::to_string(h + 80)};
  VokSetAttribute(o.dialog, "RASTERSIZE", sizes[0].c_str());
  if (!agrees(st, o.order())) return;
  int i = 0;
  for (auto _ : st)
    VokSetAttribute(o.dialog, "RASTERSIZE", sizes[++i & 1].c_str());
  VokSetAttribute(o.dialog, "RASTERSIZE", nullptr);
}

void BM_Resize_Gtk(benchmark::State& st) {
  Gtk& g = gtk();
  if (!g.ok) {
    st.SkipWithError("GTK needs Xvfb (Debian package xvfb)");
    return;
  }
  g.layout(100, 50);
  if (!agrees(st, g.order())) return;
  int i = 0;
  for (auto _ : st) {
    ++i;
    g.layout(i & 1 ? 200 : 100, i & 1 ? 80 : 50);
  }
}

BENCHMARK(BM_FontChange_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontChange_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize_Gtk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // GTK's connection goes before its server does: left open, it sees the
  // server go and ends the program with 1.
  if (g_gtk && g_gtk->window) {
    gtk_widget_destroy(g_gtk->window);
    g_gtk->window = nullptr;
  }
  if (GdkDisplay* d = gdk_display_get_default()) gdk_display_close(d);
  bvbench_xvfb::stopAll();
  return 0;
}
