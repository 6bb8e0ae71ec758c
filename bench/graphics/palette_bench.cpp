// Palette reduction of a 1024 x 768 photo-like picture to 256 colours with
// Floyd-Steinberg dithering: rzRGB2Map beside Pillow's quantize with median
// cut (the same method) and with its fast octree, both through an embedded
// Python on the same pixels, and beside libimagequant called directly at
// its default speed and its fastest. The
// methods differ, so outputs cannot agree byte for byte: each side's result
// is turned back into RGB before timing and its PSNR against the picture is
// given as the counter psnr_db; a side under kMinPsnr fails.
#include <Python.h>
#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/rz.h"

namespace {
constexpr int kW = 1024, kH = 768;
constexpr size_t kPixels = size_t(kW) * kH;
// Under what every side reaches on this noisy picture (measured 23.4 dB for
// Pillow's octree to 27.4 dB for libimagequant, 25.0 dB ours) and above a
// broken palette or remap (a wrong index or colour order falls to about
// 10 dB).
constexpr double kMinPsnr = 20.0;

struct Picture {
  std::vector<unsigned char> r, g, b, rgb, rgba;
};

const Picture& picture() {
  static Picture p = [] {
    Picture q;
    q.r.resize(kPixels);
    q.g.resize(kPixels);
    q.b.resize(kPixels);
    q.rgb.resize(3 * kPixels);
    q.rgba.resize(4 * kPixels);
    unsigned seed = 777;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        seed = seed * 1103515245u + 12345u;
        const int n = (int)((seed >> 16) % 17) - 8;
        const double u = (double)x / kW, v = (double)y / kH;
        auto c = [](double t) { return (unsigned char)(t < 0 ? 0 : t > 255 ? 255 : t); };
        const size_t i = size_t(y) * kW + x;
        q.r[i] = c(128 + 120 * sin(9 * u) * cos(7 * v) + n);
        q.g[i] = c(128 + 120 * sin(5 * v + 2 * u) + n);
        q.b[i] = c(128 + 120 * cos(11 * (u - v)) + n);
        q.rgb[3 * i] = q.rgba[4 * i] = q.r[i];
        q.rgb[3 * i + 1] = q.rgba[4 * i + 1] = q.g[i];
        q.rgb[3 * i + 2] = q.rgba[4 * i + 2] = q.b[i];
        q.rgba[4 * i + 3] = 255;
      }
    return q;
  }();
  return p;
}

// PSNR of packed R, G, B against the picture, over all three channels.
double psnr(const unsigned char* rgb) {
  const Picture& p = picture();
  double sum = 0;
  for (size_t i = 0; i < 3 * kPixels; ++i) {
    const double d = double(rgb[i]) - double(p.rgb[i]);
    sum += d * d;
  }
  if (sum == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(3 * kPixels) / sum);
}

// Records the PSNR; false (the benchmark failed) when it is too low.
bool goodEnough(benchmark::State& st, const std::vector<unsigned char>& rgb) {
  if (rgb.size() != 3 * kPixels) {
    st.SkipWithError("the reduced picture has the wrong size");
    return false;
  }
  const double db = psnr(rgb.data());
  st.counters["psnr_db"] = db;
  if (db >= kMinPsnr) return true;
  st.SkipWithError(
      ("PSNR " + std::to_string(db) + " dB is under " + std::to_string(kMinPsnr)).c_str());
  return false;
}

void BM_Quantize_Ours(benchmark::State& state) {
  const Picture& p = picture();
  std::vector<unsigned char> index(kPixels);
  std::vector<long> colours(256);
  rzRGB2Map(kW, kH, p.r.data(), p.g.data(), p.b.data(), index.data(), 256, colours.data());
  std::vector<unsigned char> back(3 * kPixels);
  for (size_t i = 0; i < kPixels; ++i)
    rzDecodeColor(colours[index[i]], &back[3 * i], &back[3 * i + 1], &back[3 * i + 2]);
  if (!goodEnough(state, back)) return;
  for (auto _ : state) {
    rzRGB2Map(kW, kH, p.r.data(), p.g.data(), p.b.data(), index.data(), 256, colours.data());
    benchmark::DoNotOptimize(index.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPixels));
}
BENCHMARK(BM_Quantize_Ours)->Unit(benchmark::kMillisecond);

PyObject* pillowGlobals = nullptr;
PyObject* pillowImage = nullptr;

bool startPython() {
  if (pillowGlobals) return true;
  Py_Initialize();
  // Each reduce returns the palette image, as Pillow's own quantize does;
  // back() turns it into RGB bytes for the PSNR, outside the timing.
  const char* code = "from PIL import Image\n"
                     "def make(data, w, h):\n"
                     "    return Image.frombytes('RGB', (w, h), data)\n"
                     "def median_cut(im):\n"
                     "    pal = im.quantize(colors=256, method=Image.Quantize.MEDIANCUT)\n"
                     "    return im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)\n"
                     "def octree(im):\n"
                     "    pal = im.quantize(colors=256, method=Image.Quantize.FASTOCTREE)\n"
                     "    return im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)\n"
                     "def back(p):\n"
                     "    return p.convert('RGB').tobytes()\n";
  PyObject* module = PyImport_AddModule("__main__");
  PyObject* globals = PyModule_GetDict(module);
  PyObject* result = PyRun_String(code, Py_file_input, globals, globals);
  if (!result) {
    PyErr_Print();
    return false;
  }
  Py_DECREF(result);
  const Picture& p = picture();
  PyObject* bytes = PyBytes_FromStringAndSize((const char*)p.rgb.data(), (Py_ssize_t)p.rgb.size());
  pillowImage = PyObject_CallFunction(PyDict_GetItemString(globals, "make"), "Oii", bytes, kW, kH);
  Py_DECREF(bytes);
  if (!pillowImage) {
    PyErr_Print();
    return false;
  }
  pillowGlobals = globals;
  return true;
}

void pillowRun(benchmark::State& state, const char* method) {
  if (!startPython()) {
    state.SkipWithError("Pillow is not available to the embedded Python");
    return;
  }
  PyObject* reduce = PyDict_GetItemString(pillowGlobals, method);
  PyObject* out = PyObject_CallFunctionObjArgs(reduce, pillowImage, nullptr);
  PyObject* rgb =
      out ? PyObject_CallFunctionObjArgs(PyDict_GetItemString(pillowGlobals, "back"), out, nullptr)
          : nullptr;
  if (!rgb || !PyBytes_Check(rgb)) {
    PyErr_Print();
    Py_XDECREF(out);
    Py_XDECREF(rgb);
    state.SkipWithError("Pillow's quantize failed");
    return;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(PyBytes_AsString(rgb));
  std::vector<unsigned char> back(data, data + PyBytes_Size(rgb));
  Py_DECREF(rgb);
  Py_DECREF(out);
  if (!goodEnough(state, back)) return;
  for (auto _ : state) {
    out = PyObject_CallFunctionObjArgs(reduce, pillowImage, nullptr);
    if (!out) {
      PyErr_Print();
      state.SkipWithError("Pillow's quantize failed");
      return;
    }
    Py_DECREF(out);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPixels));
}

void BM_Quantize_PillowMedianCut(benchmark::State& state) {
  pillowRun(state, "median_cut");
}
BENCHMARK(BM_Quantize_PillowMedianCut)->Unit(benchmark::kMillisecond);

void BM_Quantize_PillowOctree(benchmark::State& state) {
  pillowRun(state, "octree");
}
BENCHMARK(BM_Quantize_PillowOctree)->Unit(benchmark::kMillisecond);

// libimagequant with full dithering at a speed (1 slowest, 4 its default,
// 10 fastest), from the picture as R, G, B, A (its only input) to 8-bit
// indices and a palette.
bool liqReduce(int speed, std::vector<unsigned char>& index, liq_palette* palette) {
  const Picture& p = picture();
  liq_attr* attr = liq_attr_create();
  if (!attr) return false;
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, speed);
  liq_image* image = liq_image_create_rgba(attr, p.rgba.data(), kW, kH, 0);
  liq_result* result = nullptr;
  bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
  if (ok) {
    liq_set_dithering_level(result, 1.0f);
    ok = liq_write_remapped_image(result, image, index.data(), index.size()) == LIQ_OK;
    if (ok && palette) *palette = *liq_get_palette(result);
    liq_result_destroy(result);
  }
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
  return ok;
}

void liqRun(benchmark::State& state, int speed) {
  std::vector<unsigned char> index(kPixels);
  liq_palette palette{};
  if (!liqReduce(speed, index, &palette)) {
    state.SkipWithError("libimagequant failed");
    return;
  }
  std::vector<unsigned char> back(3 * kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    const liq_color& c = palette.entries[index[i]];
    back[3 * i] = c.r;
    back[3 * i + 1] = c.g;
    back[3 * i + 2] = c.b;
  }
  if (!goodEnough(state, back)) return;
  for (auto _ : state) {
    if (!liqReduce(speed, index, nullptr)) {
      state.SkipWithError("libimagequant failed");
      return;
    }
    benchmark::DoNotOptimize(index.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kPixels));
}

void BM_Quantize_Libimagequant(benchmark::State& state) {
  liqRun(state, 4);
}
BENCHMARK(BM_Quantize_Libimagequant)->Unit(benchmark::kMillisecond);

void BM_Quantize_LibimagequantFastest(benchmark::State& state) {
  liqRun(state, 10);
}
BENCHMARK(BM_Quantize_LibimagequantFastest)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
