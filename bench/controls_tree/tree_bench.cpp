// A root with 1,000 branches of 99 leaves (100,000 nodes besides the root):
// built, opened branch by branch, scrolled a page and redrawn, and searched
// for one node by id and by its value; beside it GTK 3's GtkTreeView over a
// GtkTreeStore of the same shape does the same, on a private Xvfb (ours
// draws on the layer's headless screen). Both sides build in one order:
// each branch after the last, each leaf as its branch's first child from
// the last leaf back; GTK also in its own cheapest order (Add_GtkPrepended:
// everything as a first child, from the last back). Both
// sides must agree on the node count, the shown rows, the row at the top
// after the scroll and the node found.
#include "bench/bench_xvfb.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_agree.h"
#include "controls/tree/tree.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

extern char** environ;

namespace {

constexpr int kBranches = 1000, kLeaves = 99, kNodes = kBranches * (kLeaves + 1);
constexpr int kWidth = 400, kHeight = 200;

// The flat row of a node (0 the root) from its branch and leaf (-1 for the
// branch itself), the same numbering on both sides.
int flat(int branch, int leaf) {
  return 1 + branch * (kLeaves + 1) + (leaf + 1);
}

void putInt(std::string& out, int v) {
  out += std::to_string(v);
  out += ' ';
}

// ---- Ours ----
int rightClicked = -1;
int noteRight(VokElement*, int id, char*) {
  rightClicked = id;
  return VOK_DEFAULT;
}

struct Ours {
  VokElement* dialog = nullptr;
  VokElement* tree = nullptr;
  Ours() {
    setenv("BIVISTA_DISPLAY", "headless", 1);
    bvTestReset();
    vokDriverInstall(nullptr);
    VokOpen();
    VokControlsOpen();
    VokRegisterFunction("bench_right", vokFn(noteRight));
    fresh();
  }
  ~Ours() {
    VokDestroy(dialog);
    VokControlsClose();
    VokClose();
  }
  void fresh() {
    if (dialog) VokDestroy(dialog);
    tree = VokCreateTree();
    VokSetAttribute(tree, "RASTERSIZE", "400x200");
    VokSetAttribute(tree, "SCROLLBAR", "NO");
    VokSetAttribute(tree, "RIGHTCLICK_CB", "bench_right");
    dialog = VokCreateDialog(tree);
    VokMap(dialog);
    VokShow(dialog);
    bvTestPump();
  }
  // Branches start closed, as the store's rows do before expand-all.
  void build() {
    VokSetAttribute(tree, "ADDEXPANDED", "NO");
    char name[32], value[32];
    int last = 0;
    for (int b = 0; b < kBranches; b++) {
      // A branch after the last leaf comes in at the leaf's depth: it is
      // lifted to the root's children.
      snprintf(name, sizeof name, "ADDBRANCH%d", last);
      snprintf(value, sizeof value, "b%d", b);
      VokSetAttribute(tree, name, value);
      const int branch = ++last;
      snprintf(name, sizeof name, "DEPTH%d", branch);
      VokSetAttribute(tree, name, "1");
      VokTreeSetNodeData(tree, branch, flat(b, -1));
      for (int l = kLeaves - 1; l >= 0; l--) {
        snprintf(name, sizeof name, "ADDLEAF%d", branch);
        snprintf(value, sizeof value, "l%d.%d", b, l);
        VokSetAttribute(tree, name, value);
        VokTreeSetNodeData(tree, branch + 1, flat(b, l));
      }
      last = branch + kLeaves;
    }
  }
  void expand() {
    char name[32];
    for (int b = 0; b < kBranches; b++) {
      snprintf(name, sizeof name, "STATE%d", flat(b, -1));
      VokSetAttribute(tree, name, "EXPANDED");
    }
  }
  int count() {
    int n = 0;
    while (VokGetAttributeId(tree, "KIND", n))
      n++;
    return n;
  }
  int shown() {
    VokTreeData* t = voktree::dataOf(tree);
    voktree::refresh(t);
    return t->shown;
  }
  // Puts shown row 'top' (0 the root) at the top and draws.
  void scrollTo(int top) {
    VokTreeData* t = voktree::dataOf(tree);
    const double dy = atof(VokGetAttribute(tree, "DY"));
    char pos[64];
    snprintf(pos, sizeof pos, "%f", 18.0 * top * dy / t->bottom);
    VokSetAttributeCopy(tree, "POSY", pos);
    vokFnAs<VokScrollCb>(VokFindFunction("vok_tree_scroll"))(tree, 4, 0, 0);
  }
  // The id under the first row, by the tree's own hit test.
  int topRow() {
    rightClicked = -1;
    char status[] = "    3 ";
    vokFnAs<VokButtonCb>(VokFindFunction("vok_tree_button"))(tree, '3', 0, 45, 9, status);
    return rightClicked;
  }
};

// ---- GTK ----
struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkTreeStore* store = nullptr;
  cairo_surface_t* surface = nullptr;
  bool ok = false;
  Gtk() {
    if (benchStartXvfb("1280x1024x24") <= 0 || !gtk_init_check(nullptr, nullptr)) return;
    window = gtk_offscreen_window_new();
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scrolled, kWidth, kHeight);
    view = gtk_tree_view_new();
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes("", text, "text", 0, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    // As wide as the view, as our rows are: a column of no width draws no names.
    gtk_tree_view_column_set_fixed_width(column, kWidth);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_widget_show_all(window);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    fresh();
    ok = true;
  }
  ~Gtk() {
    if (surface) cairo_surface_destroy(surface);
    if (store) g_object_unref(store);
    if (window) gtk_widget_destroy(window);
  }
  void settle() {
    while (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
  }
  void fresh() {
    // Detached while it is filled, as a tree view's documentation advises.
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
    if (store) g_object_unref(store);
    store = gtk_tree_store_new(2, G_TYPE_STRING, G_TYPE_INT);
  }
  // With `prepended`, the branches too come in from the last back, each as
  // the root's first child: GTK's own cheapest order, where no insertion
  // walks its siblings to find its path.
  void build(bool prepended = false) {
    GtkTreeIter root, branch, leaf;
    gtk_tree_store_insert_with_values(store, &root, nullptr, -1, 0, "", 1, 0, -1);
    char value[32];
    for (int k = 0; k < kBranches; k++) {
      const int b = prepended ? kBranches - 1 - k : k;
      snprintf(value, sizeof value, "b%d", b);
      gtk_tree_store_insert_with_values(store, &branch, &root, prepended ? 0 : -1, 0, value, 1,
                                        flat(b, -1), -1);
      // In the order ours adds them: each leaf as its branch's first child,
      // the last leaf first.
      for (int l = kLeaves - 1; l >= 0; l--) {
        snprintf(value, sizeof value, "l%d.%d", b, l);
        gtk_tree_store_insert_with_values(store, &leaf, &branch, 0, 0, value, 1, flat(b, l), -1);
      }
    }
  }
  void attach() {
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
    GtkTreePath* p = gtk_tree_path_new_first();
    gtk_tree_view_expand_row(GTK_TREE_VIEW(view), p, FALSE);
    gtk_tree_path_free(p);
    settle();
  }
  void expand() {
    GtkTreeIter root, branch;
    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &root);
    if (!gtk_tree_model_iter_children(GTK_TREE_MODEL(store), &branch, &root)) return;
    do {
      GtkTreePath* p = gtk_tree_model_get_path(GTK_TREE_MODEL(store), &branch);
      gtk_tree_view_expand_row(GTK_TREE_VIEW(view), p, FALSE);
      gtk_tree_path_free(p);
    } while (gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &branch));
  }
  int count() {
    int n = 0;
    gtk_tree_model_foreach(
        GTK_TREE_MODEL(store),
        [](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer d) -> gboolean {
          ++*static_cast<int*>(d);
          return FALSE;
        },
        &n);
    return n;
  }
  // Rows shown: the root, its branches, and the leaves of opened ones.
  int shown() {
    GtkTreeModel* m = GTK_TREE_MODEL(store);
    GtkTreeIter root, branch;
    if (!gtk_tree_model_get_iter_first(m, &root)) return 0;
    int n = 1;
    if (!gtk_tree_model_iter_children(m, &branch, &root)) return n;
    do {
      n++;
      GtkTreePath* p = gtk_tree_model_get_path(m, &branch);
      if (gtk_tree_view_row_expanded(GTK_TREE_VIEW(view), p))
        n += gtk_tree_model_iter_n_children(m, &branch);
      gtk_tree_path_free(p);
    } while (gtk_tree_model_iter_next(m, &branch));
    return n;
  }
  double rowHeight() {
    GdkRectangle r;
    GtkTreePath* p = gtk_tree_path_new_first();
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), p, nullptr, &r);
    gtk_tree_path_free(p);
    return r.height;
  }
  // The new value queues a new allocation, and GTK draws nothing of a
  // widget that waits for one: it is allocated first, as GTK's own frame
  // does before it paints.
  void scrollTo(int top) {
    GtkAdjustment* a = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    gtk_adjustment_set_value(a, top * rowHeight());
    gtk_container_check_resize(GTK_CONTAINER(window));
    draw();
  }
  void draw() {
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(view, cr);
    cairo_destroy(cr);
  }
  // Whether a draw covers the whole view and shows more than a background
  // (the rows' names): the surface is filled with a colour GTK never uses,
  // drawn again, and read back.
  bool drewPage() {
    constexpr uint32_t kUnused = 0xFF00FF;
    cairo_surface_flush(surface);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        px[y * stride + x] = kUnused;
    cairo_surface_mark_dirty(surface);
    draw();
    cairo_surface_flush(surface);
    bool covered = true, varied = false;
    const uint32_t first = px[0] & 0xFFFFFF;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        const uint32_t c = px[y * stride + x] & 0xFFFFFF;
        covered = covered && c != kUnused;
        varied = varied || c != first;
      }
    return covered && varied;
  }
  int topRow() {
    GtkTreePath* p = nullptr;
    int bx, by;
    gtk_tree_view_convert_widget_to_bin_window_coords(GTK_TREE_VIEW(view), 0, 2, &bx, &by);
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), 0, by, &p, nullptr, nullptr, nullptr))
      return -1;
    const int depth = gtk_tree_path_get_depth(p);
    const int* i = gtk_tree_path_get_indices(p);
    const int r = depth == 1 ? 0 : depth == 2 ? flat(i[1], -1) : flat(i[1], i[2]);
    gtk_tree_path_free(p);
    return r;
  }
  int findData(int value) {
    struct Search {
      int value, found;
    } s{value, -1};
    gtk_tree_model_foreach(
        GTK_TREE_MODEL(store),
        [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* it, gpointer d) -> gboolean {
          auto* s = static_cast<Search*>(d);
          int v;
          gtk_tree_model_get(m, it, 1, &v, -1);
          if (v != s->value) return FALSE;
          s->found = v;
          return TRUE;
        },
        &s);
    return s.found;
  }
  std::string nameOf(int branch, int leaf) {
    char path[32];
    snprintf(path, sizeof path, "0:%d:%d", branch, leaf);
    GtkTreeIter it;
    if (!gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(store), &it, path)) return "";
    gchar* name = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), &it, 0, &name, -1);
    std::string s = name ? name : "";
    g_free(name);
    return s;
  }
};

Ours* ours() {
  static Ours* o = new Ours;
  return o;
}
Gtk* gtk() {
  static Gtk* g = new Gtk;
  return g;
}

// The figures both sides must reach, as text.
std::string built(int count) {
  std::string s;
  putInt(s, count);
  return s;
}

bool agreeText(benchmark::State& st, const char* what, const std::string& mine,
               const std::string& theirs) {
  return bvbench::agree(st, what, reinterpret_cast<const uint8_t*>(mine.data()), mine.size(),
                        reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size(), 0);
}

// Expected on both sides: every node plus the root.
const std::string kBuilt = built(kNodes + 1);

void BM_Add_Ours(benchmark::State& st) {
  Ours* o = ours();
  o->fresh();
  o->build();
  if (!agreeText(st, "nodes", built(o->count()), kBuilt)) return;
  for (auto _ : st) {
    st.PauseTiming();
    o->fresh();
    st.ResumeTiming();
    o->build();
  }
}
void addGtk(benchmark::State& st, bool prepended) {
  Gtk* g = gtk();
  if (!g->ok) return st.SkipWithError("GTK 3 needs Xvfb (Debian package xvfb)");
  g->fresh();
  g->build(prepended);
  if (!agreeText(st, "nodes", built(g->count()), kBuilt)) return;
  const std::string last = "l" + std::to_string(kBranches - 1) + "." + std::to_string(kLeaves - 2);
  if (!agreeText(st, "name", g->nameOf(kBranches - 1, kLeaves - 2), last)) return;
  for (auto _ : st) {
    st.PauseTiming();
    g->fresh();
    st.ResumeTiming();
    g->build(prepended);
  }
}
void BM_Add_Gtk(benchmark::State& st) {
  addGtk(st, false);
}
void BM_Add_GtkPrepended(benchmark::State& st) {
  addGtk(st, true);
}

// Every branch opened, one by one, and the tree shown again.
void BM_Expand_Ours(benchmark::State& st) {
  Ours* o = ours();
  o->fresh();
  o->build();
  o->expand();
  if (!agreeText(st, "shown rows", built(o->shown()), kBuilt)) return;
  for (auto _ : st) {
    st.PauseTiming();
    for (int b = 0; b < kBranches; b++)
      VokSetAttributeId(o->tree, "STATE", flat(b, -1), "COLLAPSED");
    o->scrollTo(0);
    st.ResumeTiming();
    o->expand();
    o->scrollTo(0);
  }
}
void BM_Expand_Gtk(benchmark::State& st) {
  Gtk* g = gtk();
  if (!g->ok) return st.SkipWithError("GTK 3 needs Xvfb (Debian package xvfb)");
  g->fresh();
  g->build();
  g->attach();
  g->expand();
  if (!agreeText(st, "shown rows", built(g->shown()), kBuilt)) return;
  for (auto _ : st) {
    st.PauseTiming();
    gtk_tree_view_collapse_all(GTK_TREE_VIEW(g->view));
    GtkTreePath* p = gtk_tree_path_new_first();
    gtk_tree_view_expand_row(GTK_TREE_VIEW(g->view), p, FALSE);
    gtk_tree_path_free(p);
    g->scrollTo(0);
    st.ResumeTiming();
    g->expand();
    g->scrollTo(0);
  }
}

// One page further down the opened tree, drawn, from row 50,000.
void BM_PageScroll_Ours(benchmark::State& st) {
  Ours* o = ours();
  o->fresh();
  o->build();
  o->expand();
  o->scrollTo(50000);
  const int page = voktree::dataOf(o->tree)->bottom / 18;
  o->scrollTo(50000 + page);
  std::string top = built(o->topRow());
  if (!agreeText(st, "top row", top, built(50000 + page))) return;
  int k = 0;
  for (auto _ : st)
    o->scrollTo(50000 + page * (++k % 2));
}
void BM_PageScroll_Gtk(benchmark::State& st) {
  Gtk* g = gtk();
  if (!g->ok) return st.SkipWithError("GTK 3 needs Xvfb (Debian package xvfb)");
  g->fresh();
  g->build();
  g->attach();
  g->expand();
  g->settle();
  const int page = (int)(kHeight / g->rowHeight());
  g->scrollTo(50000 + page);
  std::string top = built(g->topRow());
  if (!agreeText(st, "top row", top, built(50000 + page))) return;
  if (!g->drewPage()) return st.SkipWithError("GTK did not draw the page it scrolled to");
  int k = 0;
  for (auto _ : st)
    g->scrollTo(50000 + page * (++k % 2));
}

// One node by its id (its row) and one by its value, both near the end.
void BM_FindById_Ours(benchmark::State& st) {
  Ours* o = ours();
  o->fresh();
  o->build();
  const int id = flat(kBranches - 1, kLeaves - 2);
  if (!agreeText(st, "name", VokGetAttributeId(o->tree, "NAME", id),
                 "l" + std::to_string(kBranches - 1) + "." + std::to_string(kLeaves - 2)))
    return;
  for (auto _ : st)
    benchmark::DoNotOptimize(VokGetAttributeId(o->tree, "NAME", id));
}
void BM_FindById_Gtk(benchmark::State& st) {
  Gtk* g = gtk();
  if (!g->ok) return st.SkipWithError("GTK 3 needs Xvfb (Debian package xvfb)");
  g->fresh();
  g->build();
  if (!agreeText(st, "name", g->nameOf(kBranches - 1, kLeaves - 2),
                 "l" + std::to_string(kBranches - 1) + "." + std::to_string(kLeaves - 2)))
    return;
  for (auto _ : st)
    benchmark::DoNotOptimize(g->nameOf(kBranches - 1, kLeaves - 2));
}

void BM_FindByValue_Ours(benchmark::State& st) {
  Ours* o = ours();
  o->fresh();
  o->build();
  const int value = flat(kBranches - 1, kLeaves - 2);
  if (!agreeText(st, "found", built(VokTreeFindNodeData(o->tree, value)), built(value))) return;
  for (auto _ : st)
    benchmark::DoNotOptimize(VokTreeFindNodeData(o->tree, value));
}
void BM_FindByValue_Gtk(benchmark::State& st) {
  Gtk* g = gtk();
  if (!g->ok) return st.SkipWithError("GTK 3 needs Xvfb (Debian package xvfb)");
  g->fresh();
  g->build();
  const int value = flat(kBranches - 1, kLeaves - 2);
  if (!agreeText(st, "found", built(g->findData(value)), built(value))) return;
  for (auto _ : st)
    benchmark::DoNotOptimize(g->findData(value));
}

} // namespace

BENCHMARK(BM_Add_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add_GtkPrepended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expand_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expand_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScroll_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageScroll_Gtk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindById_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindById_Gtk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByValue_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByValue_Gtk)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
