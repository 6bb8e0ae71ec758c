// Drawing under a clip polygon of 4, 100 and 1,000 points: a 640 x 480 box
// and 60 lines on the memory RGB driver, where the library clips, beside
// the same on a GDI canvas of a memory device context, where the clip is a
// region of the platform's GDI. Before timing, the pixels of both are
// compared, so both sides do the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "graphics/drivers/gdi.h"
#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace {
constexpr int W = 640, H = 480;

// A GDI canvas on a memory DC (kind 1), made by the bench's own context.
struct Surface {
  HDC dc;
  HBITMAP bitmap, old;
};
void gdiCreate(RzCanvasRecord* record, void*) {
  HDC screen = GetDC(nullptr);
  Surface* s =
      new Surface{CreateCompatibleDC(nullptr), CreateCompatibleBitmap(screen, W, H), nullptr};
  ReleaseDC(nullptr, screen);
  s->old = (HBITMAP)SelectObject(s->dc, s->bitmap);
  rzwinCreateCanvas(record, (HWND)s, s->dc, 1);
  record->width = W;
  record->height = H;
  record->bpp = 24;
  record->xRes = record->yRes = 96 / 25.4;
  record->widthMM = W / record->xRes;
  record->heightMM = H / record->yRes;
}
int gdiActivate(void* data) {
  rzwinSetCurrent((RzGdiCanvas*)data);
  return 0;
}
void gdiKill(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  Surface* s = (Surface*)g->window;
  rzwinKillCanvas(g);
  SelectObject(s->dc, s->old);
  DeleteObject(s->bitmap);
  DeleteDC(s->dc);
  delete s;
  free(g);
}
void gdiInit(RzCanvasRecord* record) {
  rzwinInitTable(record);
  record->table.activate = gdiActivate;
  record->table.killCanvas = gdiKill;
}
RzContext** gdiContext() {
  static RzContext ctx = {0, gdiCreate, gdiInit, nullptr, nullptr};
  static RzContext* word = &ctx;
  return &word;
}

struct Memory {
  std::vector<unsigned char> r = std::vector<unsigned char>(W * H, 255), g = r, b = r;
  RzCanvas* make() {
    char text[128];
    snprintf(text, sizeof text, "%dx%d %p %p %p", W, H, (void*)r.data(), (void*)g.data(),
             (void*)b.data());
    return rzCreateCanvas(rzContextImageRGB(), text);
  }
};

// n points on a wavy ring around the canvas's centre (4: a diamond).
void clipPolygon(int n) {
  rzBegin(RZ_POLY_CLIP);
  for (int i = 0; i < n; i++) {
    const double a = 2 * M_PI * i / n, radius = 170 + 60 * std::sin(9 * a);
    rzVertex((int)std::lround(W / 2 + radius * std::cos(a)),
             (int)std::lround(H / 2 + radius * std::sin(a)));
  }
  rzEnd();
  rzClip(RZ_CLIP_POLYGON);
}

void drawBox() {
  rzBox(0, W - 1, 0, H - 1);
}
void drawLines() {
  for (int i = 0; i < 60; i++)
    rzLine(0, i * 8, W - 1, H - 1 - i * 8);
}

RzCanvas* prepared(bool gdi, Memory& m, int points) {
  RzCanvas* c = gdi ? rzCreateCanvas(gdiContext(), nullptr) : m.make();
  rzActivate(c);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0x000000);
  clipPolygon(points);
  return c;
}

std::vector<long> pixelsOf() {
  std::vector<unsigned char> r(W * H), g(W * H), b(W * H);
  rzGetImageRGB(r.data(), g.data(), b.data(), 0, 0, W, H);
  std::vector<long> out(W * H);
  for (int i = 0; i < W * H; i++)
    out[i] = (r[i] << 16) | (g[i] << 8) | b[i];
  return out;
}

// Share of differing pixels among those either side painted.
double mismatch(void (*draw)(), int points) {
  Memory m;
  std::vector<long> a, b;
  for (bool gdi : {false, true}) {
    RzCanvas* c = prepared(gdi, m, points);
    draw();
    (gdi ? b : a) = pixelsOf();
    rzActivate(nullptr);
    rzKillCanvas(c);
  }
  long any = 0, diff = 0;
  for (int i = 0; i < W * H; i++) {
    any += a[i] != 0xFFFFFF || b[i] != 0xFFFFFF;
    diff += a[i] != b[i];
  }
  return any ? (double)diff / any : 0;
}

void run(benchmark::State& state, void (*draw)(), bool gdi) {
  const int points = (int)state.range(0);
  const double m = mismatch(draw, points);
  if (m > 0.05) {
    state.SkipWithError("outputs differ: not the same work");
    return;
  }
  Memory mem;
  RzCanvas* c = prepared(gdi, mem, points);
  for (auto _ : state)
    draw();
  rzActivate(nullptr);
  rzKillCanvas(c);
  state.counters["mismatch"] = m;
}

void BM_ClipBox_Ours(benchmark::State& s) {
  run(s, drawBox, false);
}
void BM_ClipBox_Gdi(benchmark::State& s) {
  run(s, drawBox, true);
}
void BM_ClipLines60_Ours(benchmark::State& s) {
  run(s, drawLines, false);
}
void BM_ClipLines60_Gdi(benchmark::State& s) {
  run(s, drawLines, true);
}
BENCHMARK(BM_ClipBox_Ours)->Arg(4)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipBox_Gdi)->Arg(4)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLines60_Ours)->Arg(4)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLines60_Gdi)->Arg(4)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
