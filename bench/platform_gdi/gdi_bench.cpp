// Rectangle fills, 1-pixel lines, text and a 320 x 240 copy: each through
// the GDI layer on a memory DC and through cairo on an image surface of the
// same size, antialiasing off, in the same run.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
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

void BM_FillRect_Ours(benchmark::State& st) {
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

void BM_Lines_Ours(benchmark::State& st) {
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

// Text: the layer maps Arial onto DejaVu Sans and renders FreeType's
// hinted monochrome glyphs at a 13-pixel em; cairo is given that same font
// file through FreeType, the same em, no antialiasing and full hinting.
constexpr int kLines = 10;
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void gdiText(HDC dc) {
  for (int y = 0; y < kLines; ++y)
    TextOutA(dc, 2, y * 20, kText, sizeof kText - 1);
}

void cairoText(cairo_t* cr) {
  for (int y = 0; y < kLines; ++y) {
    cairo_move_to(cr, 2, y * 20 + 12);
    cairo_show_text(cr, kText);
  }
}

// Dark pixels of a 32-bit 320 x 240 image (any stride).
std::vector<bool> ink(const unsigned char* px, int stride) {
  std::vector<bool> v(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const unsigned char* p = px + size_t(y) * stride + size_t(x) * 4;
      v[size_t(y) * kW + x] = p[0] + p[1] + p[2] < 3 * 128;
    }
  return v;
}

struct GdiText {
  Gdi g;
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(g.dc, font);
  GdiText() { SetBkMode(g.dc, TRANSPARENT); }
  ~GdiText() {
    SelectObject(g.dc, old);
    DeleteObject(font);
  }
  std::vector<bool> drawOnce(const char* text, int n) {
    RECT all{0, 0, kW, kH};
    FillRect(g.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutA(g.dc, 4, 4, text, n);
    std::vector<unsigned char> px(size_t(kW) * kH * 4);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH; // top row first, as cairo's
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(g.dc, g.bm, 0, kH, px.data(), &bi, DIB_RGB_COLORS) != kH) return {};
    return ink(px.data(), kW * 4);
  }
};

struct CairoText {
  Cairo c;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cface = nullptr;
  CairoText() {
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFontFile, 0, &face)) return;
    cface = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(c.cr, cface);
    cairo_set_font_size(c.cr, 13);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(c.cr, o);
    cairo_font_options_destroy(o);
    cairo_set_source_rgb(c.cr, 0, 0, 0);
  }
  ~CairoText() {
    cairo_set_font_face(c.cr, nullptr);
    if (cface) cairo_font_face_destroy(cface);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  std::vector<bool> drawOnce(const char* text, int n) {
    if (!cface) return {};
    cairo_set_source_rgb(c.cr, 1, 1, 1);
    cairo_paint(c.cr);
    cairo_set_source_rgb(c.cr, 0, 0, 0);
    const std::string s(text, size_t(n));
    cairo_move_to(c.cr, 4, 4 + 12);
    cairo_show_text(c.cr, s.c_str());
    cairo_surface_flush(c.s);
    return ink(cairo_image_surface_get_data(c.s), cairo_image_surface_get_stride(c.s));
  }
};

// Pixels of one image without the other's, at the offset (up to 3 pixels
// either way) where the two match best, within the top-left 40 x 30.
struct Mismatch {
  size_t inkA = 0, inkB = 0, onlyA = 0, onlyB = 0;
};
Mismatch compareGlyph(const std::vector<bool>& a, const std::vector<bool>& b) {
  constexpr int kBoxW = 40, kBoxH = 30;
  Mismatch best{};
  size_t bestSum = SIZE_MAX;
  for (int y = 0; y < kBoxH; ++y)
    for (int x = 0; x < kBoxW; ++x) {
      best.inkA += a[size_t(y) * kW + x];
      best.inkB += b[size_t(y) * kW + x];
    }
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      size_t oa = 0, ob = 0;
      for (int y = 3; y < kBoxH - 3; ++y)
        for (int x = 3; x < kBoxW - 3; ++x) {
          const bool pa = a[size_t(y) * kW + x];
          const bool pb = b[size_t(y + dy) * kW + x + dx];
          oa += pa && !pb;
          ob += pb && !pa;
        }
      if (oa + ob < bestSum) {
        bestSum = oa + ob;
        best.onlyA = oa;
        best.onlyB = ob;
      }
    }
  return best;
}

// Every character of the text drawn alone by both sides must be the same
// glyph: the layouts of whole lines differ by the rounding of advances (the
// layer keeps the font's unhinted advances, cairo hints them), so glyphs are
// compared one by one, at their best offset; at most kGlyphTolerance of the
// ink pixels, over all glyphs, may lie where the other side has none.
constexpr double kGlyphTolerance = 0.05;

bool textAgrees(benchmark::State& st) {
  GdiText g;
  CairoText c;
  size_t ink = 0, misplaced = 0;
  for (const char* p = kText; *p; ++p) {
    if (*p == ' ') continue;
    const std::vector<bool> a = g.drawOnce(p, 1), b = c.drawOnce(p, 1);
    if (a.empty() || b.empty()) {
      st.SkipWithError(a.empty() ? "GDI text could not be read back" : "DejaVuSans.ttf not loaded");
      return false;
    }
    const Mismatch m = compareGlyph(a, b);
    if (m.inkA == 0 || m.inkB == 0) {
      st.SkipWithError((std::string("no ink for '") + *p + "'").c_str());
      return false;
    }
    ink += m.inkA + m.inkB;
    misplaced += m.onlyA + m.onlyB;
  }
  const double share = double(misplaced) / double(ink);
  st.counters["glyph_mismatch"] = share;
  if (share > kGlyphTolerance) {
    st.SkipWithError(("glyphs differ: " + std::to_string(misplaced) + " of " + std::to_string(ink) +
                      " ink pixels without the other's")
                         .c_str());
    return false;
  }
  return true;
}

void BM_Text_Ours(benchmark::State& st) {
  if (!textAgrees(st)) return;
  GdiText t;
  for (auto _ : st)
    gdiText(t.g.dc);
  st.SetItemsProcessed(st.iterations() * kLines * (sizeof kText - 1));
}

void BM_Text_Cairo(benchmark::State& st) {
  if (!textAgrees(st)) return;
  CairoText t;
  for (auto _ : st) {
    cairoText(t.c.cr);
    cairo_surface_flush(t.c.s);
  }
  st.SetItemsProcessed(st.iterations() * kLines * (sizeof kText - 1));
}

void BM_BitBlt_Ours(benchmark::State& st) {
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

BENCHMARK(BM_FillRect_Ours)->Arg(320)->Arg(40)->Arg(8);
BENCHMARK(BM_FillRect_Cairo)->Arg(320)->Arg(40)->Arg(8);
BENCHMARK(BM_Lines_Ours);
BENCHMARK(BM_Lines_Cairo);
BENCHMARK(BM_Text_Ours);
BENCHMARK(BM_Text_Cairo);
BENCHMARK(BM_BitBlt_Ours);
BENCHMARK(BM_BitBlt_Cairo);

BENCHMARK_MAIN();
