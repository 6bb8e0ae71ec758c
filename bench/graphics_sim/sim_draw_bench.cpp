// Thin, dashed and wide lines, boxes, six-vertex polygons and arcs on a
// 1024 x 768 memory RGB canvas and on a cairo image surface with the same
// coordinates. Before timing, the first items of each workload are drawn
// on both and compared pixel by pixel, so both sides do the same work.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/draw_workloads.h"
#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace {
constexpr int W = 1024, H = 768;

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

struct Ours {
  std::vector<unsigned char> r, g, b;
  RzCanvas* canvas = nullptr;
  Ours() : r(W * H, 255), g(W * H, 255), b(W * H, 255) {
    char text[128];
    snprintf(text, sizeof text, "%dx%d %p %p %p", W, H, (void*)r.data(), (void*)g.data(),
             (void*)b.data());
    canvas = rzCreateCanvas(rzContextImageRGB(), text);
    rzActivate(canvas);
  }
  ~Ours() {
    rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  void setup(Kind kind) {
    rzForeground(0);
    rzLineStyle(kind == kDashed ? 1 : 0);
    rzLineWidth(kind == kWide ? 5 : 1);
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
    case kText: break; // not a workload here
    }
  }
  bool painted(int x, int y) const { return r[(size_t)y * W + x] != 255; }
};

struct Cairo {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* c = cairo_create(s);
  Cairo() {
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    // cairo's default operator, OVER, which with an opaque colour paints
    // what SOURCE paints.
    cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
  }
  ~Cairo() {
    cairo_destroy(c);
    cairo_surface_destroy(s);
  }
  void setup(Kind kind) {
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_line_width(c, kind == kWide ? 5 : 1);
    const double dash[2] = {3, 5};
    cairo_set_dash(c, dash, kind == kDashed ? 2 : 0, 2); // 1 on, 5 off, 3 on ...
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
    case kText: break;
    }
  }
  bool painted(int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned* p = (const unsigned*)(d + (size_t)(H - 1 - y) * stride) + x;
    return (*p & 0xFFFFFF) != 0xFFFFFF;
  }
};

// Share of differing pixels among those either side painted, over the
// first 300 items drawn on fresh surfaces.
// Dashes are laid along the length in cairo and along the major axis here,
// so for them the painted amounts are compared instead of the pixels.
double mismatch(Kind kind, const std::vector<Item>& list) {
  Ours o;
  Cairo k;
  o.setup(kind);
  k.setup(kind);
  for (size_t i = 0; i < 300 && i < list.size(); i++) {
    o.draw(kind, list[i]);
    k.draw(kind, list[i]);
  }
  cairo_surface_flush(k.s);
  long any = 0, diff = 0, na = 0, nb = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const bool a = o.painted(x, y), b = k.painted(x, y);
      any += a || b;
      diff += a != b;
      na += a;
      nb += b;
    }
  if (kind == kDashed) return na + nb ? (double)labs(na - nb) / std::max(na, nb) : 0;
  return any ? (double)diff / any : 0;
}

// The share measured for each kind (thin 13.6 %, dashed 10.8 %, wide
// 16.6 %, boxes 0, polygons 3.8 %, arcs 10.6 %: pixel centres and end caps
// are chosen apart), with two points of margin.
double allowedMismatch(Kind kind) {
  switch (kind) {
  case kLine: return 0.16;
  case kDashed: return 0.13;
  case kWide: return 0.19;
  case kBox: return 0.02;
  case kPolygon: return 0.06;
  default: return 0.13;
  }
}

void run(benchmark::State& state, Kind kind, bool ours) {
  const std::vector<Item> list = items(kind);
  const double m = mismatch(kind, list);
  if (m > allowedMismatch(kind)) {
    state.SkipWithError("outputs differ: not the same work");
    return;
  }
  if (ours) {
    Ours o;
    o.setup(kind);
    for (auto _ : state)
      for (const Item& it : list)
        o.draw(kind, it);
  } else {
    Cairo k;
    k.setup(kind);
    for (auto _ : state)
      for (const Item& it : list)
        k.draw(kind, it);
  }
  state.counters["items"] =
      benchmark::Counter((double)list.size() * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["mismatch"] = m;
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
} // namespace

BENCHMARK_MAIN();
