// Rectangle fills, 1-pixel lines, text and a 320 x 240 copy: each through
// the GDI layer on a memory DC and through cairo on an image surface of the
// same size, antialiasing off, in the same run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

namespace {

constexpr int kW = 320, kH = 240;
const char kText[] = "The quick brown fox jumps over the lazy dog 0123456789";

struct Gdi {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(kW, kH, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  ~Gdi() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

struct Cairo {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(s);
  Cairo() { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
};

// The same pseudo-random segments for both sides.
std::vector<int> segments(int n) {
  std::vector<int> v;
  std::uint32_t x = 12345;
  for (int i = 0; i < 4 * n; ++i) {
    x = x * 1103515245 + 12345;
    v.push_back(static_cast<int>((x >> 8) % (i % 2 ? kH : kW)));
  }
  return v;
}

void BM_FillRect_Gdi(benchmark::State& st) {
  Gdi g;
  HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
  int side = static_cast<int>(st.range(0));
  for (auto _ : st) {
    for (int y = 0; y < kH; y += side)
      for (int x = 0; x < kW; x += side) {
        RECT r{x, y, x + side, y + side};
        FillRect(g.dc, &r, b);
      }
  }
  st.SetItemsProcessed(st.iterations() * ((kW + side - 1) / side) * ((kH + side - 1) / side));
  DeleteObject(b);
}

void BM_FillRect_Cairo(benchmark::State& st) {
  Cairo c;
  cairo_set_source_rgb(c.cr, 10 / 255.0, 120 / 255.0, 200 / 255.0);
  int side = static_cast<int>(st.range(0));
  for (auto _ : st) {
    for (int y = 0; y < kH; y += side)
      for (int x = 0; x < kW; x += side) {
        cairo_rectangle(c.cr, x, y, side, side);
        cairo_fill(c.cr);
      }
    cairo_surface_flush(c.s);
  }
  st.SetItemsProcessed(st.iterations() * ((kW + side - 1) / side) * ((kH + side - 1) / side));
}

void BM_Lines_Gdi(benchmark::State& st) {
  Gdi g;
  std::vector<int> s = segments(200);
  for (auto _ : st) {
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
      MoveToEx(g.dc, s[i], s[i + 1], nullptr);
      LineTo(g.dc, s[i + 2], s[i + 3]);
    }
  }
  st.SetItemsProcessed(st.iterations() * 200);
}

void BM_Lines_Cairo(benchmark::State& st) {
  Cairo c;
  std::vector<int> s = segments(200);
  cairo_set_source_rgb(c.cr, 0, 0, 0);
  cairo_set_line_width(c.cr, 1);
  for (auto _ : st) {
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
      cairo_move_to(c.cr, s[i] + 0.5, s[i + 1] + 0.5);
      cairo_line_to(c.cr, s[i + 2] + 0.5, s[i + 3] + 0.5);
      cairo_stroke(c.cr);
    }
    cairo_surface_flush(c.s);
  }
  st.SetItemsProcessed(st.iterations() * 200);
}

void BM_Text_Gdi(benchmark::State& st) {
  Gdi g;
  HFONT f = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(g.dc, f);
  SetBkMode(g.dc, TRANSPARENT);
  for (auto _ : st)
    for (int y = 0; y < 10; ++y)
      TextOutA(g.dc, 2, y * 20, kText, sizeof kText - 1);
  st.SetItemsProcessed(st.iterations() * 10 * (sizeof kText - 1));
  SelectObject(g.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

void BM_Text_Cairo(benchmark::State& st) {
  Cairo c;
  cairo_select_font_face(c.cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(c.cr, 13);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(c.cr, o);
  cairo_font_options_destroy(o);
  cairo_set_source_rgb(c.cr, 0, 0, 0);
  for (auto _ : st) {
    for (int y = 0; y < 10; ++y) {
      cairo_move_to(c.cr, 2, y * 20 + 12);
      cairo_show_text(c.cr, kText);
    }
    cairo_surface_flush(c.s);
  }
  st.SetItemsProcessed(st.iterations() * 10 * (sizeof kText - 1));
}

void BM_BitBlt_Gdi(benchmark::State& st) {
  Gdi src, dst;
  for (auto _ : st)
    BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}

void BM_BitBlt_Cairo(benchmark::State& st) {
  Cairo src, dst;
  cairo_set_operator(dst.cr, CAIRO_OPERATOR_SOURCE);
  for (auto _ : st) {
    cairo_set_source_surface(dst.cr, src.s, 0, 0);
    cairo_paint(dst.cr);
    cairo_surface_flush(dst.s);
  }
  st.SetBytesProcessed(st.iterations() * kW * kH * 4);
}

} // namespace

BENCHMARK(BM_FillRect_Gdi)->Arg(320)->Arg(40)->Arg(8);
BENCHMARK(BM_FillRect_Cairo)->Arg(320)->Arg(40)->Arg(8);
BENCHMARK(BM_Lines_Gdi);
BENCHMARK(BM_Lines_Cairo);
BENCHMARK(BM_Text_Gdi);
BENCHMARK(BM_Text_Cairo);
BENCHMARK(BM_BitBlt_Gdi);
BENCHMARK(BM_BitBlt_Cairo);

BENCHMARK_MAIN();
