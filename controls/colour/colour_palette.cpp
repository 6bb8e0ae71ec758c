// The low-colour palette: a 125- or 216-colour cube, three reserved slots
// and one black slot, and the error diffusion that maps colour planes to it.
#include "controls/colour/colour.h"

#include <cstddef>
#include <vector>

namespace {

constexpr int kMaxCube = 216;

struct Palette {
  int n = 0;    // cube size
  int side = 0; // levels per component
  long colours[kMaxCube + 4] = {};
  unsigned char level[256] = {}; // component value -> level value
  int weight[3][256] = {};       // level value -> index contribution (r, g, b)
  int reservedCount = 0;
  unsigned char reserved[3][3] = {}; // components of the reserved colours
};

Palette palette;

void build(int n) {
  static const int levels125[5] = {0, 64, 127, 192, 255};
  static const int upper125[5] = {31, 95, 159, 223, 255};
  static const int levels216[6] = {0, 51, 102, 153, 204, 255};
  static const int upper216[6] = {25, 75, 127, 177, 228, 255};
  const bool small = n == 125;
  const int k = small ? 5 : 6;
  const int* levels = small ? levels125 : levels216;
  const int* upper = small ? upper125 : upper216;
  Palette& p = palette;
  p.n = k * k * k;
  p.side = k;
  for (int v = 0, li = 0; v < 256; v++) {
    while (v > upper[li])
      li++;
    p.level[v] = static_cast<unsigned char>(levels[li]);
  }
  for (int c = 0; c < 3; c++)
    for (int v = 0; v < 256; v++)
      p.weight[c][v] = 0;
  const int scale[3] = {1, k, k * k};
  for (int li = 0; li < k; li++)
    for (int c = 0; c < 3; c++)
      p.weight[c][levels[li]] = li * scale[c];
  for (int i = 0; i < kMaxCube + 4; i++)
    p.colours[i] = 0;
  for (int i = 0; i < p.n; i++) {
    long R = levels[i % k], G = levels[(i / k) % k], B = levels[i / (k * k)];
    p.colours[i] = (R << 16) | (G << 8) | B;
  }
  // The reserved colours keep their slots after the new cube.
  for (int j = 0; j < p.reservedCount; j++)
    p.colours[p.n + j] =
        (long{p.reserved[j][0]} << 16) | (long{p.reserved[j][1]} << 8) | long{p.reserved[j][2]};
}

// The cube at load, as the library's open selects it.
struct Init {
  Init() { build(125); }
} init;

// One plane through the diffusion: either adds the weights of the chosen
// levels to the index plane (component c) or, without an index plane,
// writes the levels to out.
void ditherChannel(int w, int h, const unsigned char* plane, unsigned char* out, int component,
                   unsigned char* index) {
  if (w <= 0 || h <= 0) return;
  std::vector<int> rows(2 * static_cast<std::size_t>(w));
  int* cur = rows.data();
  int* next = cur + w;
  const Palette& p = palette;
  auto quantise = [&](int y, int x, int v) {
    int vc = v < 0 ? 0 : v > 255 ? 255 : v;
    int q = p.level[vc];
    if (index)
      index[y * w + x] = static_cast<unsigned char>(index[y * w + x] + p.weight[component][q]);
    else
      out[y * w + x] = static_cast<unsigned char>(q);
    return v - q;
  };
  // Pixels 0 and w - 1 of a row take their received error without spreading;
  // in a row of one pixel they are the same pixel, quantised once.
  auto ends = [&](int y) {
    quantise(y, w - 1, cur[w - 1]);
    if (w > 1) quantise(y, 0, cur[0]);
  };
  for (int x = 0; x < w; x++)
    cur[x] = plane[x];
  for (int y = 0; y + 1 < h; y++) {
    for (int x = 0; x < w; x++)
      next[x] = plane[(y + 1) * w + x];
    for (int x = 1; x < w - 1; x++) {
      int e = quantise(y, x, cur[x]);
      next[x + 1] += e >> 4;
      next[x - 1] += (e >> 3) + (e >> 4);
      next[x] += 2 * (e >> 3) + (e >> 4);
      cur[x + 1] += e - 3 * (e >> 3) - 3 * (e >> 4);
    }
    ends(y);
    int* t = cur;
    cur = next;
    next = t;
  }
  for (int x = 1; x < w - 1; x++)
    quantise(h - 1, x, cur[x]);
  ends(h - 1);
}

} // namespace

void vokcolorPaletteInit(int n) {
  build(n);
}

void vokcolorPaletteInfo(long** colours, int* count) {
  if (colours) *colours = palette.colours;
  if (count) *count = palette.n + 4;
}

void vokcolorSetReserved(const long* colours, int count) {
  Palette& p = palette;
  if (count < 0 || !colours) count = 0;
  if (count > 3) count = 3;
  for (int j = 0; j < count; j++) {
    long c = colours[j];
    p.colours[p.n + j] = c;
    p.reserved[j][0] = static_cast<unsigned char>((c >> 16) & 0xFF);
    p.reserved[j][1] = static_cast<unsigned char>((c >> 8) & 0xFF);
    p.reserved[j][2] = static_cast<unsigned char>(c & 0xFF);
  }
  p.reservedCount = count;
}

void vokcolorReservedSlots(long** first, int* count) {
  if (first) *first = palette.colours + palette.n;
  if (count) *count = palette.reservedCount;
}

void vokcolorToPaletteIndex(int w, int h, const unsigned char* r, const unsigned char* g,
                            const unsigned char* b, unsigned char* index) {
  if (w <= 0 || h <= 0) return;
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  for (std::size_t i = 0; i < size; i++)
    index[i] = 0;
  ditherChannel(w, h, r, nullptr, 0, index);
  ditherChannel(w, h, g, nullptr, 1, index);
  ditherChannel(w, h, b, nullptr, 2, index);
  const Palette& p = palette;
  if (p.reservedCount == 0) return;
  for (std::size_t i = 0; i < size; i++) {
    for (int k = 0; k < p.reservedCount; k++) {
      if (r[i] == p.reserved[k][0] && g[i] == p.reserved[k][1] && b[i] == p.reserved[k][2]) {
        index[i] = static_cast<unsigned char>(p.n + k);
        break;
      }
    }
  }
}

void vokcolorDitherPlanes(int w, int h, unsigned char* r, unsigned char* g, unsigned char* b) {
  // Each row is read into the row buffers before it is written.
  ditherChannel(w, h, r, r, 0, nullptr);
  ditherChannel(w, h, g, g, 1, nullptr);
  ditherChannel(w, h, b, b, 2, nullptr);
}
