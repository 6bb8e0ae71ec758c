// Entry of the RGB to palette reduction and its exact path: when the image
// has no more colours than asked for, the palette is the sorted list of its
// colours and no pixel changes.
#include <cstdint>
#include <cstring>

#include "graphics/core/palette.h"
#include "graphics/rz_driver.h"

namespace {
// Position of value in the sorted list, or where it would go.
int lowerBound(const uint32_t* list, int count, uint32_t value) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (list[mid] < value)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}
} // namespace

void rzMemMove(void* target, const void* source, size_t n) {
  memmove(target, source, n);
}
void rzZeroBytes(void* target, size_t n) {
  memset(target, 0, n);
}

int rzRGB2MapExact(int width, int height, const unsigned char* red, const unsigned char* green,
                   const unsigned char* blue, unsigned char* index, int n, long* colours) {
  uint32_t list[256];
  int count = 0;
  const size_t pixels = (size_t)width * (size_t)height;
  for (size_t p = 0; p < pixels; p++) {
    const uint32_t v = ((uint32_t)red[p] << 16) | ((uint32_t)green[p] << 8) | blue[p];
    const int at = lowerBound(list, count, v);
    if (at < count && list[at] == v) continue;
    if (count == n) return 0; // more colours than the palette holds
    rzMemMove(list + at + 1, list + at, (size_t)(count - at) * sizeof(uint32_t));
    list[at] = v;
    count++;
  }
  for (size_t p = 0; p < pixels; p++) {
    const uint32_t v = ((uint32_t)red[p] << 16) | ((uint32_t)green[p] << 8) | blue[p];
    index[p] = (unsigned char)lowerBound(list, count, v);
  }
  for (int i = 0; i < count; i++)
    colours[i] = (long)list[i];
  return count;
}

int rzRGB2MapStatus(int width, int height, const unsigned char* red, const unsigned char* green,
                    const unsigned char* blue, unsigned char* index, int n, long* colours) {
  if (n < 1 || n > 256) n = 256;
  if (!colours) return 1;
  int k = 0;
  if (width > 0 && height > 0) {
    if (!red || !green || !blue || !index) return 1;
    if ((long long)width * height > INT32_MAX) return 1;
    k = rzRGB2MapExact(width, height, red, green, blue, index, n, colours);
    if (k == 0 && rzMedianCut(width, height, red, green, blue, index, n, colours, &k) != 0)
      return 1;
  }
  for (int i = k; i < n; i++)
    colours[i] = 0;
  return 0;
}

void rzRGB2Map(int width, int height, const unsigned char* red, const unsigned char* green,
               const unsigned char* blue, unsigned char* index, int n, long* colours) {
  rzRGB2MapStatus(width, height, red, green, blue, index, n, colours);
}
