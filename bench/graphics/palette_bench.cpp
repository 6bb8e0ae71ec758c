// Palette reduction of a 1024 x 768 photo-like picture to 256 colours:
// rzRGB2Map against Pillow's quantize (median cut palette, then the
// Floyd-Steinberg remap), both on the same pixels in the same run.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "graphics/rz.h"

namespace {
constexpr int kW = 1024, kH = 768;

struct Picture {
  std::vector<unsigned char> r, g, b, rgb;
};

const Picture& picture() {
  static Picture p = [] {
    Picture q;
    q.r.resize(kW * kH);
    q.g.resize(kW * kH);
    q.b.resize(kW * kH);
    q.rgb.resize(3 * kW * kH);
    unsigned seed = 777;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        seed = seed * 1103515245u + 12345u;
        const int n = (int)((seed >> 16) % 17) - 8;
        const double u = (double)x / kW, v = (double)y / kH;
        auto c = [](double t) { return (unsigned char)(t < 0 ? 0 : t > 255 ? 255 : t); };
        const int i = y * kW + x;
        q.r[i] = c(128 + 120 * sin(9 * u) * cos(7 * v) + n);
        q.g[i] = c(128 + 120 * sin(5 * v + 2 * u) + n);
        q.b[i] = c(128 + 120 * cos(11 * (u - v)) + n);
        q.rgb[3 * i] = q.r[i];
        q.rgb[3 * i + 1] = q.g[i];
        q.rgb[3 * i + 2] = q.b[i];
      }
    return q;
  }();
  return p;
}

void BM_Quantize_Ours(benchmark::State& state) {
  const Picture& p = picture();
  std::vector<unsigned char> index(kW * kH);
  std::vector<long> colours(256);
  for (auto _ : state) {
    rzRGB2Map(kW, kH, p.r.data(), p.g.data(), p.b.data(), index.data(), 256, colours.data());
    benchmark::DoNotOptimize(index.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Quantize_Ours)->Unit(benchmark::kMillisecond);

PyObject* pillowReduce = nullptr;
PyObject* pillowImage = nullptr;

bool startPython() {
  if (pillowReduce) return true;
  Py_Initialize();
  const char* code = "from PIL import Image\n"
                     "def make(data, w, h):\n"
                     "    return Image.frombytes('RGB', (w, h), data)\n"
                     "def reduce(im):\n"
                     "    pal = im.quantize(colors=256, method=Image.Quantize.MEDIANCUT)\n"
                     "    return im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG)\n";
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
  pillowReduce = PyDict_GetItemString(globals, "reduce");
  if (!pillowImage || !pillowReduce) {
    PyErr_Print();
    return false;
  }
  return true;
}

void BM_Quantize_Pillow(benchmark::State& state) {
  if (!startPython()) {
    state.SkipWithError("Pillow is not available to the embedded Python");
    return;
  }
  for (auto _ : state) {
    PyObject* out = PyObject_CallFunctionObjArgs(pillowReduce, pillowImage, nullptr);
    if (!out) {
      PyErr_Print();
      state.SkipWithError("Pillow's quantize failed");
      return;
    }
    Py_DECREF(out);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Quantize_Pillow)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
