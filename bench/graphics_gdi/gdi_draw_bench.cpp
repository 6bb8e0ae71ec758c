// Thin, dashed and wide lines, boxes, six-vertex polygons, arcs and
// 16-character texts drawn through the library on a 640 x 480 double buffer
// of a toolkit canvas (the way the extra controls draw), beside cairo on an
// image surface of the same size; and the double buffer's flush beside a
// cairo copy of one 640 x 480 surface onto another. Before timing, the
// first items of each workload are drawn on both sides and compared, so
// both do the same work.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/draw_workloads.h"
#include "graphics/drivers/gdi.h"
#include "graphics/rz.h"
#include "toolkit/vok.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {
constexpr int W = 640, H = 480;
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Kind = bvbench::DrawKind;
using Item = bvbench::DrawItem;
using bvbench::kArc;
using bvbench::kBox;
using bvbench::kDashed;
using bvbench::kLine;
using bvbench::kPolygon;
using bvbench::kText;
using bvbench::kWide;

std::vector<Item> items(Kind kind) {
  return bvbench::drawItems(kind, W, H);
}

std::string textOf(const Item& it) {
  return bvbench::drawText(it);
}

// The toolkit on the headless screen with one dialog holding a canvas whose
// client area is 640 x 480, a GDI canvas on it and a double buffer of that.
struct Ours {
  VokElement* dialog = nullptr;
  RzCanvas* canvas = nullptr;
  RzCanvas* buffer = nullptr;
  int width = 0, height = 0;
  Ours() {
    VokElement* element = VokCreateCanvas(nullptr);
    VokSetAttribute(element, "RASTERSIZE", "642x482"); // the frame takes a pixel each side
    dialog = VokCreateDialog(element);
    VokShow(dialog);
    canvas = rzCreateCanvas(rzContextVokCanvas(), element);
    if (!canvas) return;
    buffer = rzCreateCanvas(rzContextDBuffer(), canvas);
    if (!buffer) return;
    rzActivate(buffer);
    rzGetCanvasSize(&width, &height, nullptr, nullptr);
    rzBackground(0xFFFFFF);
    rzClear();
  }
  ~Ours() {
    rzActivate(nullptr);
    if (buffer) rzKillCanvas(buffer);
    if (canvas) rzKillCanvas(canvas);
    VokDestroy(dialog);
  }
  bool ok() const { return buffer && width == W && height == H; }
  void setup(Kind kind) {
    rzForeground(0);
    rzLineStyle(kind == kDashed ? 1 : 0);
    rzLineWidth(kind == kWide ? 5 : 1);
    rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -13);
    rzTextAlignment(RZ_ALIGN_BASELINE_LEFT); // left, on the baseline
  }
  void draw(Kind kind, const Item& it) {
    const int* v = it.v;
    switch (kind) {
    case kLine:
    case kDashed:
    case kWide: rzLine(v[0], v[1], v[2], v[3]); break;
    case kBox: rzBox(v[0], v[1], v[2], v[3]); break;
    case kPolygon:
      rzBegin(RZ_POLY_FILL);
      for (int i = 0; i < 6; i++)
        rzVertex(v[2 * i], v[2 * i + 1]);
      rzEnd();
      break;
    case kArc: rzArc(v[0], v[1], v[2], v[2], 0, 360); break;
    case kText: rzText(v[0], v[1], textOf(it).c_str()); break;
    }
  }
  std::vector<bool> painted() const {
    std::vector<unsigned char> r(W * H), g(W * H), b(W * H);
    rzGetImageRGB(r.data(), g.data(), b.data(), 0, 0, W, H);
    std::vector<bool> out(W * H);
    for (size_t i = 0; i < out.size(); i++)
      out[i] = r[i] != 255 || g[i] != 255 || b[i] != 255;
    return out;
  }
};

struct Cairo {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* c = cairo_create(s);
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cface = nullptr;
  Cairo() {
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    // cairo's default operator, OVER: with an opaque colour it paints what
    // SOURCE paints, and glyph masks through SOURCE take cairo's slow path
    // (five times the time for the same ink).
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND); // the GDI pen's default caps
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFontFile, 0, &face)) return;
    cface = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(c, cface);
    cairo_set_font_size(c, 13);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(c, o);
    cairo_font_options_destroy(o);
  }
  ~Cairo() {
    cairo_destroy(c);
    cairo_surface_destroy(s);
    if (cface) cairo_font_face_destroy(cface);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  bool ok() const { return face != nullptr; }
  void setup(Kind kind) {
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_line_width(c, kind == kWide ? 5 : 1);
    const double dash[2] = {18, 6}; // the GDI dash
    cairo_set_dash(c, dash, kind == kDashed ? 2 : 0, 0);
    cairo_set_line_cap(c, kind == kDashed ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
  }
  static double Y(int y) { return H - 1 - y + 0.5; }
  void draw(Kind kind, const Item& it) {
    const int* v = it.v;
    switch (kind) {
    case kLine:
    case kDashed:
    case kWide:
      cairo_move_to(c, v[0] + 0.5, Y(v[1]));
      cairo_line_to(c, v[2] + 0.5, Y(v[3]));
      cairo_stroke(c);
      break;
    case kBox:
      cairo_rectangle(c, v[0], H - 1 - v[3], v[1] - v[0] + 1, v[3] - v[2] + 1);
      cairo_fill(c);
      break;
    case kPolygon:
      cairo_move_to(c, v[0] + 0.5, Y(v[1]));
      for (int i = 1; i < 6; i++)
        cairo_line_to(c, v[2 * i] + 0.5, Y(v[2 * i + 1]));
      cairo_close_path(c);
      cairo_fill(c);
      break;
    case kArc:
      cairo_new_sub_path(c);
      cairo_arc(c, v[0] + 0.5, Y(v[1]), v[2] / 2, 0, 2 * M_PI);
      cairo_stroke(c);
      break;
    case kText:
      cairo_move_to(c, v[0], H - 1 - v[1] + 1);
      cairo_show_text(c, textOf(it).c_str());
      break;
    }
  }
  std::vector<bool> painted() {
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<bool> out(W * H);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        const unsigned* p = (const unsigned*)(d + (size_t)(H - 1 - y) * stride) + x;
        out[(size_t)y * W + x] = (*p & 0xFFFFFF) != 0xFFFFFF;
      }
    return out;
  }
};

// Share of differing pixels among those either side painted over the first
// 300 items; for dashes and text (laid out by each side's own rules) the
// painted amounts are compared instead.
double mismatch(Kind kind, const std::vector<Item>& list, Ours& o) {
  Cairo k;
  rzActivate(o.buffer);
  rzClear();
  o.setup(kind);
  k.setup(kind);
  for (size_t i = 0; i < 300 && i < list.size(); i++) {
    o.draw(kind, list[i]);
    k.draw(kind, list[i]);
  }
  const std::vector<bool> a = o.painted(), b = k.painted();
  long any = 0, diff = 0, na = 0, nb = 0;
  for (size_t i = 0; i < a.size(); i++) {
    any += a[i] || b[i];
    diff += a[i] != b[i];
    na += a[i];
    nb += b[i];
  }
  if (kind == kDashed || kind == kText)
    return na + nb ? (double)labs(na - nb) / std::max(na, nb) : 1;
  return any ? (double)diff / any : 1;
}

// What each workload is seen to differ by (the items are fixed), a little
// over: thin lines and arcs step differently from cairo's rasteriser on
// about one pixel in eight; dashes are compared by amount; boxes agree.
double allowedMismatch(Kind kind) {
  switch (kind) {
  case kLine: return 0.13;    // 0.119 seen
  case kDashed: return 0.11;  // 0.102
  case kWide: return 0.01;    // 0.0011
  case kBox: return 0.001;    // 0
  case kPolygon: return 0.04; // 0.030
  case kArc: return 0.14;     // 0.127
  case kText: return 0.01;    // 0.0022
  }
  return 0;
}

void run(benchmark::State& state, Kind kind, bool ours) {
  const std::vector<Item> list = items(kind);
  Ours o;
  if (!o.ok()) {
    state.SkipWithError("no 640 x 480 double buffer on a toolkit canvas");
    return;
  }
  const double m = mismatch(kind, list, o);
  if (m > allowedMismatch(kind)) {
    state.SkipWithError(("outputs differ: not the same work (" + std::to_string(m) + ")").c_str());
    return;
  }
  if (ours) {
    rzActivate(o.buffer);
    o.setup(kind);
    for (auto _ : state)
      for (const Item& it : list)
        o.draw(kind, it);
  } else {
    Cairo k;
    if (!k.ok()) {
      state.SkipWithError(kFontFile);
      return;
    }
    k.setup(kind);
    for (auto _ : state)
      for (const Item& it : list)
        k.draw(kind, it);
  }
  state.counters["items"] =
      benchmark::Counter((double)list.size() * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["mismatch"] = m;
  state.counters["allowed"] = allowedMismatch(kind);
}

#define PAIR(name, kind)                                                                           \
  void BM_##name##_Ours(benchmark::State& s) {                                                     \
    run(s, kind, true);                                                                            \
  }                                                                                                \
  void BM_##name##_Cairo(benchmark::State& s) {                                                    \
    run(s, kind, false);                                                                           \
  }                                                                                                \
  BENCHMARK(BM_##name##_Ours)->Unit(benchmark::kMillisecond)->MinTime(0.5);                        \
  BENCHMARK(BM_##name##_Cairo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
PAIR(ThinLines100k, kLine)
PAIR(DashedLines10k, kDashed)
PAIR(WideLines10k, kWide)
PAIR(Boxes100k, kBox)
PAIR(Polygons10k, kPolygon)
PAIR(Arcs10k, kArc)
PAIR(Text16x10k, kText)

// One flush: the whole back image onto the toolkit canvas's window.
void BM_Flush640x480_Ours(benchmark::State& state) {
  Ours o;
  if (!o.ok()) {
    state.SkipWithError("no 640 x 480 double buffer on a toolkit canvas");
    return;
  }
  rzActivate(o.buffer);
  rzForeground(0x336699);
  rzBox(10, 300, 20, 400);
  rzFlush();
  rzActivate(o.canvas);
  std::vector<unsigned char> r(W * H), g(W * H), b(W * H);
  rzGetImageRGB(r.data(), g.data(), b.data(), 0, 0, W, H);
  if (r[(size_t)100 * W + 100] != 0x33 || b[(size_t)100 * W + 100] != 0x99 ||
      r[(size_t)100 * W + 400] != 0xFF) {
    state.SkipWithError("the flush did not copy the back image");
    return;
  }
  rzActivate(o.buffer);
  for (auto _ : state)
    rzFlush();
}

// The same copy in cairo: one 640 x 480 surface painted onto another.
void BM_Flush640x480_Cairo(benchmark::State& state) {
  Cairo back, front;
  cairo_set_source_rgb(back.c, 0.2, 0.4, 0.6);
  cairo_rectangle(back.c, 10, 80, 291, 381);
  cairo_fill(back.c);
  cairo_surface_flush(back.s);
  cairo_set_operator(front.c, CAIRO_OPERATOR_SOURCE);
  for (auto _ : state) {
    cairo_set_source_surface(front.c, back.s, 0, 0);
    cairo_paint(front.c);
    cairo_surface_flush(front.s);
  }
  const unsigned* p =
      (const unsigned*)(cairo_image_surface_get_data(front.s) +
                        (size_t)(H - 1 - 100) * cairo_image_surface_get_stride(front.s)) +
      100;
  if ((*p & 0xFFFFFF) != 0x336699) state.SkipWithError("the copy did not arrive");
}
BENCHMARK(BM_Flush640x480_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush640x480_Cairo)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
  // The toolkit canvas lives on the headless screen whatever the session has.
  setenv("BIVISTA_DISPLAY", "headless", 1);
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) {
    fprintf(stderr, "the toolkit did not open\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  VokClose();
  return 0;
}
