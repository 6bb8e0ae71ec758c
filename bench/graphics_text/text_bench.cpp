// 10k strings of 16 characters at 12 pixels per em from DejaVu Sans Mono:
// on a 1024 x 768 memory RGB canvas (transparent text), and through cairo
// with the same font file on an RGB24 image surface (antialiasing off, full
// hinting). Before timing, the first strings are drawn on both and their
// ink compared pixel by pixel, so both sides do the same work. Font loading
// is outside the timing.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace {
constexpr int W = 1024, H = 768, kStrings = 10000;
constexpr const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Item {
  int x, y; // baseline start, rows counted upwards
  std::string text;
};

std::vector<Item> items() {
  std::mt19937 rng(4242);
  std::vector<Item> out(kStrings);
  for (Item& it : out) {
    it.x = (int)(rng() % (W - 100));
    it.y = 4 + (int)(rng() % (H - 20));
    for (int i = 0; i < 16; i++)
      it.text += (char)(33 + rng() % 94);
  }
  return out;
}

struct Ours {
  std::vector<unsigned char> r, g, b;
  RzCanvas* canvas = nullptr;
  bool ok = false;
  Ours() : r(W * H, 255), g(W * H, 255), b(W * H, 255) {
    char text[128];
    snprintf(text, sizeof text, "%dx%d %p %p %p", W, H, (void*)r.data(), (void*)g.data(),
             (void*)b.data());
    canvas = rzCreateCanvas(rzContextImageRGB(), text);
    rzActivate(canvas);
    // 9 points at 96 dpi are 12 pixels per em.
    rzNativeFont((std::string(kFont) + ", 9").c_str());
    int w = 0;
    rzTextSize("M", &w, nullptr);
    ok = w > 0;
    rzForeground(0);
    rzBackOpacity(RZ_TRANSPARENT);
    rzTextAlignment(RZ_ALIGN_BASELINE_LEFT); // baseline left
  }
  ~Ours() {
    rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  void draw(const Item& it) { rzText(it.x, it.y, it.text.c_str()); }
  bool painted(int x, int y) const { return r[(size_t)y * W + x] != 255; }
};

struct Cairo {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* fontFace = nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* c = cairo_create(s);
  bool ok = false;
  Cairo() {
    ok = FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, kFont, 0, &face) == 0;
    if (!ok) return;
    fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(c, fontFace);
    cairo_set_font_size(c, 12);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(c, o);
    cairo_font_options_destroy(o);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    cairo_set_source_rgb(c, 0, 0, 0);
  }
  ~Cairo() {
    cairo_destroy(c);
    cairo_surface_destroy(s);
    if (fontFace) cairo_font_face_destroy(fontFace);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  void draw(const Item& it) {
    // The baseline lies between surface rows H - 1 - y and H - y.
    cairo_move_to(c, it.x, H - it.y);
    cairo_show_text(c, it.text.c_str());
  }
  bool painted(int x, int y) {
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned* p = (const unsigned*)(d + (size_t)(H - 1 - y) * stride) + x;
    return (*p & 0xFFFFFF) != 0xFFFFFF;
  }
};

// Share of differing pixels among those either side inked, over the first
// 300 strings drawn on fresh surfaces.
double mismatch(const std::vector<Item>& list) {
  Ours o;
  Cairo k;
  if (!o.ok || !k.ok) return 1;
  for (size_t i = 0; i < 300; i++) {
    o.draw(list[i]);
    k.draw(list[i]);
  }
  cairo_surface_flush(k.s);
  long any = 0, diff = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const bool a = o.painted(x, y), b = k.painted(x, y);
      any += a || b;
      diff += a != b;
    }
  return any ? (double)diff / any : 1;
}

void run(benchmark::State& state, bool ours) {
  const std::vector<Item> list = items();
  const double m = mismatch(list);
  if (m > 0.05) {
    state.SkipWithError("outputs differ: not the same work");
    return;
  }
  if (ours) {
    Ours o;
    for (auto _ : state)
      for (const Item& it : list)
        o.draw(it);
  } else {
    Cairo k;
    for (auto _ : state) {
      for (const Item& it : list)
        k.draw(it);
      cairo_surface_flush(k.s);
    }
  }
  state.counters["strings"] =
      benchmark::Counter((double)list.size() * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["mismatch"] = m;
}

void BM_Text10k_Ours(benchmark::State& s) {
  run(s, true);
}
void BM_Text10k_Cairo(benchmark::State& s) {
  run(s, false);
}
BENCHMARK(BM_Text10k_Ours)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Text10k_Cairo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
} // namespace

BENCHMARK_MAIN();
