// The matrix beside GTK 3's GtkTreeView, each shown on a private Xvfb of its
// own. Callback mode, 1,000,000 lines x 20 columns (texts made on demand by
// VALUE_CB, and by a model of our own on the GTK side): a page down, a jump
// to the end and a full redraw. Stored, 10,000 x 20 (cell texts kept by the
// matrix, a GtkListStore on the GTK side, filled a row per call with
// gtk_list_store_set_valuesv): filling every cell, inserting 1,000 lines in
// the middle and a full redraw. Every step ends drawn on the side's server;
// GTK draws it once (its frame clock held, its draws counted), as ours does.
#include "bench/bench_xvfb.h"
#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_agree.h"
#include "bench/controls_gtk.h"
#include "controls/controls.h"
#include "controls/matrix/matrix.h"
#include "controls/matrix/matrix_internal.h"
#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

// Times pairs of benchmarks that do the same work in two fixtures, Ours and Gtk, each built afresh
// when a benchmark function runs and torn down when it returns. Setup and one trial step come
// first, and agreeText compares the trial's result with a fixed expected text, so a side that
// shows the wrong rows leaves before its timed loop. Both fixtures name cell texts alike, "v" then
// line, dot and column counted from one, which is what makes the checks comparable. The GTK draw
// count, drawsSeen, is shared by the GTK benchmarks and must be zeroed before each loop that
// checks it. main starts the servers before any fixture exists.
extern char** environ;

namespace {

constexpr int kBigLines = 1000000;
constexpr int kStoredLines = 10000;
constexpr int kColumns = 20;
// The insert benchmarks' ADDLIN and DELLIN strings spell this number out again, as do the expected
// 11000 lines, so they must change together.
constexpr int kInserted = 1000;

// ---- Ours ----

char* valueCb(VokElement*, int l, int c) {
  static char buffer[32];
  snprintf(buffer, sizeof buffer, "v%d.%d", l, c);
  return buffer;
}

// Opens the toolkit in its constructor and closes it in its destructor, so keep only one alive at
// a time.
struct Ours {
  VokElement* dialog = nullptr;
  VokElement* matrix = nullptr;
  explicit Ours(bool callbacks, int lines) {
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    VokOpen();
    VokControlsOpen();
    // The callback is registered under a name first, because VALUE_CB below refers to it by that
    // name.
    VokRegisterFunction("bench_value", vokFn(valueCb));
    matrix = VokCreateMatrix(nullptr);
    VokSetAttributeFormat(matrix, "NUMLIN", "%d", lines);
    VokSetAttributeFormat(matrix, "NUMCOL", "%d", kColumns);
    VokSetAttribute(matrix, "RASTERSIZE", "800x600");
    VokSetAttribute(matrix, "WIDTHDEF", "30");
    // Without VALUE_CB the matrix starts with empty cells, and fill() has to supply the texts.
    if (callbacks) VokSetAttribute(matrix, "VALUE_CB", "bench_value");
    dialog = VokCreateDialog(matrix);
    VokShow(dialog);
    // Settled here so that the first showing is over before a benchmark starts timing.
    settle();
  }
  ~Ours() {
    // The dialog goes while the toolkit is still open; the two closes then undo the two opens in
    // reverse order.
    VokDestroy(dialog);
    VokControlsClose();
    VokClose();
  }
  static void settle() {
    VokFlushEvents();
    bvX11Sync();
  }
  VokMatrixData* m() { return vokmatrixData(matrix); }
  // Looks up the matrix's own scroll handler by name and calls it directly, so no input event has
  // to be made up. The settle makes the step last until its drawing has reached the server.
  void scrollCode(int code) {
    vokFnAs<VokScrollCb>(VokFindFunction("vok_matrix_scrollcb"))(matrix, code, 0, 0);
    settle();
  }
  void top() {
    VokSetAttribute(matrix, "ORIGIN", "1:1");
    settle();
  }
  void end() {
    // The position is set before the scroll handler runs: the handler itself is passed zeros, so
    // the target has to be in POSY by then.
    VokSetAttribute(matrix, "POSY", "1.0");
    scrollCode(12);
  }
  void redraw() {
    // Calls the matrix's repaint handler directly, so a full draw happens even though nothing in
    // the matrix has changed.
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_matrix_repaint"))(matrix, 0, 0);
    settle();
  }
  int lastVisible() { return m()->lines.last; }
  // Cell indices count from zero here, while valueCb and the attributes count from one: column 0
  // of the first line reads "v1.1". A null value becomes an empty text, which fails the checks.
  std::string firstText() {
    const char* t = vokmatrixCellValue(matrix, m()->lines.first, 0);
    return t ? t : "";
  }
  // Expects a matrix with at least this many lines. The one buffer is rewritten for each cell,
  // hence the setter that copies.
  void fill(int lines) {
    char b[32];
    for (int l = 1; l <= lines; l++)
      for (int c = 1; c <= kColumns; c++) {
        snprintf(b, sizeof b, "v%d.%d", l, c);
        VokSetAttributeLinColCopy(matrix, "", l, c, b);
      }
    settle();
  }
};

// ---- GTK: a list model that makes its texts on demand ----

struct BigModel {
  GObject parent;
};
struct BigModelClass {
  GObjectClass parent;
};
// Declared ahead because the type definition below names it as the function that fills in the
// interface.
void bigModelIface(GtkTreeModelIface* iface);
// Generates big_model_get_type, which the Gtk fixture uses to create the model, and registers the
// tree model interface with the type.
G_DEFINE_TYPE_WITH_CODE(BigModel, big_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, bigModelIface))
void big_model_class_init(BigModelClass*) {}
void big_model_init(BigModel*) {}

// An iterator holds nothing but its row number, packed into the pointer field, so there is no
// memory to own or free.
int rowOf(GtkTreeIter* it) {
  return GPOINTER_TO_INT(it->user_data);
}
// The one place where rows are bounds-checked. Stepping on from row 999,999 asks for row 1,000,000
// and returns FALSE, which is how iter_next ends a walk.
gboolean setRow(GtkTreeIter* it, int row) {
  if (row < 0 || row >= kBigLines) return FALSE;
  it->stamp = 1;
  it->user_data = GINT_TO_POINTER(row);
  return TRUE;
}

// Presents a flat list: a null parent or iterator stands for the invisible root holding all the
// rows, and a real row never has children. Since nothing is stored, a million rows cost no memory
// for their texts.
void bigModelIface(GtkTreeModelIface* i) {
  i->get_flags = [](GtkTreeModel*) { return (GtkTreeModelFlags)(GTK_TREE_MODEL_LIST_ONLY); };
  i->get_n_columns = [](GtkTreeModel*) { return kColumns; };
  i->get_column_type = [](GtkTreeModel*, gint) { return G_TYPE_STRING; };
  i->get_iter = [](GtkTreeModel*, GtkTreeIter* it, GtkTreePath* p) {
    // The first index is enough, because paths in a flat list are one level deep.
    return setRow(it, gtk_tree_path_get_indices(p)[0]);
  };
  i->get_path = [](GtkTreeModel*, GtkTreeIter* it) {
    return gtk_tree_path_new_from_indices(rowOf(it), -1);
  };
  i->get_value = [](GtkTreeModel*, GtkTreeIter* it, gint column, GValue* v) {
    // GTK hands over an empty GValue, so it must be given its type before a text can be set.
    g_value_init(v, G_TYPE_STRING);
    char b[32];
    // Rows and columns count from zero in GTK, so both get one added: row 0, column 0 gives
    // "v1.1", as on the matrix side. The value copies the text, so a local buffer is enough.
    snprintf(b, sizeof b, "v%d.%d", rowOf(it) + 1, column + 1);
    g_value_set_string(v, b);
  };
  i->iter_next = [](GtkTreeModel*, GtkTreeIter* it) { return setRow(it, rowOf(it) + 1); };
  i->iter_children = [](GtkTreeModel*, GtkTreeIter* it, GtkTreeIter* parent) {
    return parent ? FALSE : setRow(it, 0);
  };
  i->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) { return FALSE; };
  i->iter_n_children = [](GtkTreeModel*, GtkTreeIter* it) { return it ? 0 : kBigLines; };
  i->iter_nth_child = [](GtkTreeModel*, GtkTreeIter* it, GtkTreeIter* parent, gint n) {
    return parent ? FALSE : setRow(it, n);
  };
  i->iter_parent = [](GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; };
}

using bvbench_gtk::drawsSeen;
using bvbench_gtk::gtkSettle;

// Holds the window, the view and, in stored mode only, the list store; in callback mode store
// stays null, so fill() must not be called.
struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkListStore* store = nullptr;
  explicit Gtk(bool callbacks, int lines) {
    GtkTreeModel* model;
    if (callbacks) {
      model = GTK_TREE_MODEL(g_object_new(big_model_get_type(), nullptr));
    } else {
      std::vector<GType> types(kColumns, G_TYPE_STRING);
      store = gtk_list_store_newv(kColumns, types.data());
      GtkTreeIter it;
      // Appends empty rows: the first -1 is the position at the end, the second closes an empty
      // list of columns. fill() later overwrites these rows and adds none.
      for (int l = 0; l < lines; l++)
        gtk_list_store_insert_with_values(store, &it, -1, -1);
      model = GTK_TREE_MODEL(store);
    }
    view = gtk_tree_view_new_with_model(model);
    // The view holds its own reference, so this gives ours up. The store pointer is then borrowed
    // and valid only while the view keeps its model.
    g_object_unref(model);
    // Spares GTK from measuring every row. In this mode the view accepts only columns of fixed
    // sizing, so each column's sizing is set before it is appended.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
    for (int c = 0; c < kColumns; c++) {
      GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(
          ("C" + std::to_string(c + 1)).c_str(), gtk_cell_renderer_text_new(), "text", c, nullptr);
      gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(col, 53);
      gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
    }
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    bvbench_gtk::gtkCountDraws(view);
    bvbench_gtk::gtkShowHeld(window);
    gtkSettle();
    redraw();
  }
  ~Gtk() {
    // Destroying the window takes the scrolled window and the view with it; the settle then
    // handles the events this leaves.
    gtk_widget_destroy(window);
    gtkSettle();
  }
  GtkAdjustment* adj() { return gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)); }
  void pageDown() {
    GtkAdjustment* a = adj();
    // The adjustment clamps the value, so a page beyond the end stops at the last full page.
    gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) + gtk_adjustment_get_page_size(a));
    redraw(); // the page as drawn, as the matrix draws it
  }
  // Has no redraw, unlike the other moves: it is the untimed way back between jumps.
  void top() {
    gtk_adjustment_set_value(adj(), 0);
    gtkSettle();
  }
  void end() {
    // The thumb at the end, as the matrix's bench drags it.
    GtkAdjustment* a = adj();
    // The highest value an adjustment takes is upper minus one page; with upper 1000 and a page of
    // 100 that is 900.
    gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
    redraw();
  }
  // A whole draw of the window onto its X window, done at once, and the
  // server's round trip, as the matrix's redraw ends on the screen.
  void redraw() {
    // Pending size allocations first, or the view refuses to draw.
    gtk_container_check_resize(GTK_CONTAINER(window));
    bvbench_gtk::gtkDrawWindow(window);
    gtkSettle();
  }
  int lastVisible() {
    GtkTreePath *a = nullptr, *b = nullptr;
    // Stays -1 when no row is visible, which atEnd reports as "-1" and so as a mismatch. Otherwise
    // the index counts from zero.
    int last = -1;
    if (gtk_tree_view_get_visible_range(GTK_TREE_VIEW(view), &a, &b))
      last = gtk_tree_path_get_indices(b)[0];
    if (a) gtk_tree_path_free(a);
    if (b) gtk_tree_path_free(b);
    return last;
  }
  std::string firstText() {
    GtkTreePath *a = nullptr, *b = nullptr;
    std::string text;
    if (gtk_tree_view_get_visible_range(GTK_TREE_VIEW(view), &a, &b)) {
      GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
      GtkTreeIter it;
      gtk_tree_model_get_iter(model, &it, a);
      gchar* s = nullptr;
      // Returns a newly allocated copy of the text, freed below. With no visible row the result is
      // empty, and the checks fail on it.
      gtk_tree_model_get(model, &it, 0, &s, -1);
      text = s ? s : "";
      g_free(s);
    }
    if (a) gtk_tree_path_free(a);
    if (b) gtk_tree_path_free(b);
    return text;
  }
  // A row's twenty texts in one call, one row-changed signal a row.
  void fill(int lines) {
    GtkTreeIter it;
    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it);
    // One buffer per column, because the values only point at their texts and all twenty must stay
    // intact until the row is stored.
    char b[kColumns][32];
    // Zeroed because g_value_init requires it. The values are typed once and reused for every row.
    GValue values[kColumns] = {};
    gint columns[kColumns];
    for (int c = 0; c < kColumns; c++) {
      columns[c] = c;
      g_value_init(&values[c], G_TYPE_STRING);
    }
    for (int l = 1; l <= lines; l++) {
      for (int c = 0; c < kColumns; c++) {
        snprintf(b[c], sizeof b[c], "v%d.%d", l, c + 1);
        // Avoids a copy into the GValue; the store makes its own when the row is set, so the
        // buffers can be reused for the next row.
        g_value_set_static_string(&values[c], b[c]);
      }
      gtk_list_store_set_valuesv(store, &it, columns, values, kColumns);
      gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it);
    }
    for (GValue& v : values)
      g_value_unset(&v);
    redraw(); // the filled page shown, as the matrix shows it
  }
};

// A false result means the benchmark must return at once, before its loop.
bool agreeText(benchmark::State& state, const char* what, const std::string& a,
               const std::string& b) {
  return bvbench::agree(state, what, (const uint8_t*)a.data(), a.size(), (const uint8_t*)b.data(),
                        b.size(), 0);
}

// The first visible row after a page shows the model's text of that row,
// and a page moves at least one row: the same on both sides.
std::string pageCheck(const std::string& before, const std::string& after) {
  // From "v1.1" to "v31.1" gives "moved model"; an empty text afterwards gives "moved other". Page
  // heights differ between the sides, so the row reached is not compared.
  return std::string(before != after ? "moved " : "stuck ") +
         (after.rfind("v", 0) == 0 && after.size() > 2 ? "model" : "other");
}

void BM_CallbackPageDown_Ours(benchmark::State& state) {
  Ours o(true, kBigLines);
  std::string before = o.firstText();
  o.scrollCode(4);
  std::string ours = pageCheck(before, o.firstText());
  if (!agreeText(state, "page", ours, "moved model")) return;
  for (auto _ : state) {
    // Once the last line is in view a page down would move nothing, so paging starts again from
    // the top.
    if (o.m()->lines.last >= kBigLines - 1) o.top();
    o.scrollCode(4);
  }
}
void BM_CallbackPageDown_Gtk(benchmark::State& state) {
  Gtk g(true, kBigLines);
  std::string before = g.firstText();
  g.pageDown();
  std::string peer = pageCheck(before, g.firstText());
  if (!agreeText(state, "page", peer, "moved model")) return;
  // Clears the draws of the setup and the trial page, so that the count covers the timed loop
  // alone.
  drawsSeen = 0;
  for (auto _ : state)
    g.pageDown();
  bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()));
}

// The view shows the last page: its last visible row is within a page of
// the end (GTK settles the exact row on a later frame).
std::string atEnd(int last) {
  // The limit is index 999,960: a last row of 999,975 gives "end", while 999,959 gives its own
  // number, which then appears in the comparison.
  return last >= kBigLines - 40 ? "end" : std::to_string(last);
}

void BM_CallbackJumpToEnd_Ours(benchmark::State& state) {
  Ours o(true, kBigLines);
  o.end();
  std::string ours = atEnd(o.lastVisible());
  if (!agreeText(state, "last visible", ours, "end")) return;
  for (auto _ : state) {
    // Going back to the top is needed for a real jump each time, but is kept out of the
    // measurement.
    state.PauseTiming();
    o.top();
    state.ResumeTiming();
    o.end();
  }
}
void BM_CallbackJumpToEnd_Gtk(benchmark::State& state) {
  Gtk g(true, kBigLines);
  g.end();
  std::string peer = atEnd(g.lastVisible());
  if (!agreeText(state, "last visible", peer, "end")) return;
  drawsSeen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.top();
    state.ResumeTiming();
    g.end();
  }
  bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()));
}

void BM_CallbackRedraw_Ours(benchmark::State& state) {
  Ours o(true, kBigLines);
  if (!agreeText(state, "first row", o.firstText(), "v1.1")) return;
  for (auto _ : state)
    o.redraw();
}
void BM_CallbackRedraw_Gtk(benchmark::State& state) {
  Gtk g(true, kBigLines);
  if (!agreeText(state, "first row", g.firstText(), "v1.1")) return;
  drawsSeen = 0;
  for (auto _ : state)
    g.redraw();
  bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()));
}

void BM_StoredFill_Ours(benchmark::State& state) {
  Ours o(false, kStoredLines);
  o.fill(kStoredLines);
  // A cell in the middle stands for the whole fill. The loop then writes the same texts over
  // filled cells, so it times replacing texts in existing lines.
  const char* t = VokGetAttribute(o.matrix, "5000:10");
  if (!agreeText(state, "cell", t ? t : "", "v5000.10")) return;
  for (auto _ : state)
    o.fill(kStoredLines);
}
void BM_StoredFill_Gtk(benchmark::State& state) {
  Gtk g(false, kStoredLines);
  g.fill(kStoredLines);
  GtkTreeIter it;
  // Row 4999 and column 9 counted from zero are the cell the matrix calls 5000:10.
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(g.store), &it, nullptr, 4999);
  gchar* s = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(g.store), &it, 9, &s, -1);
  std::string peer = s ? s : "";
  g_free(s);
  if (!agreeText(state, "cell", peer, "v5000.10")) return;
  for (auto _ : state)
    g.fill(kStoredLines);
}

void BM_StoredInsert1000_Ours(benchmark::State& state) {
  Ours o(false, kStoredLines);
  o.fill(kStoredLines);
  VokSetAttribute(o.matrix, "ADDLIN", "5000-1000");
  Ours::settle();
  const char* t = VokGetAttribute(o.matrix, "6001:1");
  std::string ours = std::string(t ? t : "") + " " + VokGetAttribute(o.matrix, "NUMLIN");
  if (!agreeText(state, "after insert", ours, "v5001.1 11000")) return;
  VokSetAttribute(o.matrix, "DELLIN", "5001-1000");
  for (auto _ : state) {
    VokSetAttribute(o.matrix, "ADDLIN", "5000-1000");
    Ours::settle();
    state.PauseTiming();
    VokSetAttribute(o.matrix, "DELLIN", "5001-1000");
    Ours::settle();
    state.ResumeTiming();
  }
}
void BM_StoredInsert1000_Gtk(benchmark::State& state) {
  Gtk g(false, kStoredLines);
  g.fill(kStoredLines);
  // Each empty row goes in at index 5000 and pushes the earlier ones down, so after 1,000 inserts
  // the old row 5000 is at index 6000. One redraw follows them all.
  auto insert = [&]() {
    GtkTreeIter it;
    for (int i = 0; i < kInserted; i++)
      gtk_list_store_insert(g.store, &it, 5000);
    g.redraw();
  };
  // gtk_list_store_remove moves the iterator on to the row that follows, so one iterator removes
  // 1,000 rows in succession without a new lookup.
  auto remove = [&]() {
    GtkTreeIter it;
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(g.store), &it, nullptr, 5000);
    for (int i = 0; i < kInserted; i++)
      gtk_list_store_remove(g.store, &it);
    gtkSettle();
  };
  insert();
  GtkTreeIter it;
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(g.store), &it, nullptr, 6000);
  gchar* s = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(g.store), &it, 0, &s, -1);
  std::string peer =
      std::string(s ? s : "") + " " +
      std::to_string(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(g.store), nullptr));
  g_free(s);
  if (!agreeText(state, "after insert", peer, "v5001.1 11000")) return;
  remove();
  for (auto _ : state) {
    insert();
    state.PauseTiming();
    remove();
    state.ResumeTiming();
  }
}

void BM_StoredRedraw_Ours(benchmark::State& state) {
  Ours o(false, kStoredLines);
  // The cells are filled first, so that the redraw has stored texts to draw.
  o.fill(kStoredLines);
  if (!agreeText(state, "first row", o.firstText(), "v1.1")) return;
  for (auto _ : state)
    o.redraw();
}
void BM_StoredRedraw_Gtk(benchmark::State& state) {
  Gtk g(false, kStoredLines);
  g.fill(kStoredLines);
  if (!agreeText(state, "first row", g.firstText(), "v1.1")) return;
  drawsSeen = 0;
  for (auto _ : state)
    g.redraw();
  bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()));
}

// Registration happens before main runs, but the functions are called only from runAndStop, when
// both displays are open. The two sides of each step are registered next to each other and so
// reported together.
BENCHMARK(BM_CallbackPageDown_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallbackPageDown_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallbackJumpToEnd_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallbackJumpToEnd_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallbackRedraw_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallbackRedraw_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredFill_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredFill_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredInsert1000_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredInsert1000_Gtk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredRedraw_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredRedraw_Gtk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // start has already printed the reason when it fails, so the exit code is all that is left to
  // give.
  if (!bvbench_gtk::start("bench_controls_matrix", &argc, argv)) return 1;
  return bvbench_gtk::runAndStop();
}
