// Bitmaps: one handle over RGB, RGBA, indexed planes or a server image,
// with the sub-rectangle that rzPutBitmap draws.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "bivista/reason.h"
#include "graphics/rz_driver.h"

namespace {
// A handle holds a size, a type and a data record in which only the planes of that type are
// filled; an unknown type counts as RZ_BITMAP_MAP. rzCreateBitmap allocates zeroed planes and
// marks them owned, while rzInitBitmap wraps planes supplied by the caller and leaves them
// unowned. rzKillBitmap frees planes only when they are owned. Grabbing, converting and drawing
// choose their driver call by the type, and a failed creation returns null with a recorded reason.
int normalType(int type) {
  return (type == RZ_BITMAP_RGB || type == RZ_BITMAP_RGBA || type == RZ_BITMAP_IMAGE)
             ? type
             : RZ_BITMAP_MAP;
}

RzBitmap* refuse(const char* reason) {
  bvFail(BV_REASON_RZ, 0, reason);
  return nullptr;
}

// calloc leaves every plane null and owned at 0, which the failure path of rzCreateBitmap and the
// unowned handles of rzInitBitmap depend on. The rectangle starts as the whole bitmap with
// inclusive bounds: width 640 gives xmax 639.
RzBitmap* newHandle(int w, int h, int type) {
  RzBitmap* bitmap = (RzBitmap*)calloc(1, sizeof(RzBitmap));
  RzBitmapData* data = (RzBitmapData*)calloc(1, sizeof(RzBitmapData));
  if (!bitmap || !data) {
    free(bitmap);
    free(data);
    return nullptr;
  }
  bitmap->width = w;
  bitmap->height = h;
  bitmap->type = normalType(type);
  bitmap->data = data;
  data->xmin = 0;
  data->xmax = w - 1;
  data->ymin = 0;
  data->ymax = h - 1;
  return bitmap;
}

void freePlanes(RzBitmapData* d) {
  free(d->index);
  free(d->colours);
  free(d->red);
  free(d->green);
  free(d->blue);
  free(d->alpha);
  rzKillImage(d->image);
}
} // namespace

RzBitmap* rzCreateBitmap(int w, int h, int type) {
  bvReasonClear(BV_REASON_RZ);
  if (w <= 0 || h <= 0) return refuse("bitmap width or height not positive");
  const long long cells = (long long)w * (long long)h;
  // The limit is on the pixel count, not on a side: 65536 x 32768 is 2147483648, one too many.
  if (cells > INT32_MAX) return refuse("bitmap larger than 2^31 - 1 pixels");
  const size_t n = (size_t)cells;
  RzBitmap* bitmap = newHandle(w, h, type);
  if (!bitmap) return refuse("out of memory for the bitmap");
  RzBitmapData* d = bitmap->data;
  // Set before any plane is allocated, so that rzKillBitmap on the failure path also releases the
  // planes already obtained.
  d->owned = 1;
  bool ok = true;
  switch (bitmap->type) {
  // RGBA takes its alpha plane and falls through for the three colour planes; a failed alpha keeps
  // ok false and skips their allocation.
  case RZ_BITMAP_RGBA: ok = (d->alpha = (unsigned char*)calloc(n, 1)) != nullptr; [[fallthrough]];
  case RZ_BITMAP_RGB:
    ok = ok && (d->red = (unsigned char*)calloc(n, 1)) &&
         (d->green = (unsigned char*)calloc(n, 1)) && (d->blue = (unsigned char*)calloc(n, 1));
    break;
  case RZ_BITMAP_IMAGE: ok = (d->image = rzCreateImage(w, h)) != nullptr; break;
  default:
    // The colour table has 256 entries, one for each value an index byte can hold.
    ok = (d->index = (unsigned char*)calloc(n, 1)) &&
         (d->colours = (long*)calloc(256, sizeof(long)));
    break;
  }
  if (!ok) {
    rzKillBitmap(bitmap);
    // A server image's own reason (no active canvas...) stands.
    bvFailOr(BV_REASON_RZ, 0, "out of memory for the bitmap's planes");
    return nullptr;
  }
  return bitmap;
}

RzBitmap* rzInitBitmap(int w, int h, int type, ...) {
  bvReasonClear(BV_REASON_RZ);
  if (w <= 0 || h <= 0) return refuse("bitmap width or height not positive");
  RzBitmap* bitmap = newHandle(w, h, type);
  if (!bitmap) return refuse("out of memory for the bitmap");
  RzBitmapData* d = bitmap->data;
  va_list ap;
  va_start(ap, type);
  // The type decides how many pointers are read and in which order, so the caller must pass red,
  // green, blue and then alpha for RGBA, one image, or index and colours for any other type.
  switch (bitmap->type) {
  case RZ_BITMAP_RGB:
  case RZ_BITMAP_RGBA:
    d->red = va_arg(ap, unsigned char*);
    d->green = va_arg(ap, unsigned char*);
    d->blue = va_arg(ap, unsigned char*);
    if (bitmap->type == RZ_BITMAP_RGBA) d->alpha = va_arg(ap, unsigned char*);
    break;
  case RZ_BITMAP_IMAGE: d->image = va_arg(ap, RzImage*); break;
  default:
    d->index = va_arg(ap, unsigned char*);
    d->colours = va_arg(ap, long*);
    break;
  }
  va_end(ap);
  return bitmap;
}

void rzKillBitmap(RzBitmap* bitmap) {
  if (!bitmap) return;
  // Planes given to rzInitBitmap stay with the caller and must outlive the handle if it is still
  // used.
  if (bitmap->data && bitmap->data->owned) freePlanes(bitmap->data);
  free(bitmap->data);
  free(bitmap);
}

void rzGetBitmap(RzBitmap* bitmap, int x, int y) {
  if (!bitmap || !bitmap->data) return;
  RzBitmapData* d = bitmap->data;
  // An indexed bitmap matches neither branch, so grabbing from the canvas leaves it unchanged.
  if (bitmap->type == RZ_BITMAP_IMAGE)
    rzGetImage(d->image, x, y);
  else if (bitmap->type == RZ_BITMAP_RGB || bitmap->type == RZ_BITMAP_RGBA)
    rzGetImageRGB(d->red, d->green, d->blue, x, y, bitmap->width, bitmap->height);
}

void rzBitmapRGB2Map(RzBitmap* rgb, RzBitmap* map) {
  // Only an RGB or RGBA source and an indexed target are accepted; every other pair returns
  // without touching the target.
  if (!rgb || !map || !rgb->data || !map->data) return;
  if (rgb->type != RZ_BITMAP_RGB && rgb->type != RZ_BITMAP_RGBA) return;
  if (map->type != RZ_BITMAP_MAP) return;
  // The index plane must hold the whole RGB image.
  if ((long long)map->width * map->height < (long long)rgb->width * rgb->height) return;
  rzRGB2Map(rgb->width, rgb->height, rgb->data->red, rgb->data->green, rgb->data->blue,
            map->data->index, map->type, map->data->colours);
}

void* rzBitmapGetData(RzBitmap* bitmap, int plane) {
  if (!bitmap || !bitmap->data) return nullptr;
  RzBitmapData* d = bitmap->data;
  // Planes 0 to 4 are byte arrays, 5 is an array of long and 6 an image handle, so the caller must
  // cast to match. A plane that the type does not use is null.
  switch (plane) {
  case 0: return d->red;
  case 1: return d->green;
  case 2: return d->blue;
  case 3: return d->alpha;
  case 4: return d->index;
  case 5: return d->colours;
  case 6: return d->image;
  default: return nullptr;
  }
}

void rzBitmapSetRect(RzBitmap* bitmap, int xmin, int xmax, int ymin, int ymax) {
  if (!bitmap || !bitmap->data) return;
  // The bounds are inclusive and stored as given, in the order xmin, xmax, ymin, ymax; they take
  // effect at the next rzPutBitmap.
  bitmap->data->xmin = xmin;
  bitmap->data->xmax = xmax;
  bitmap->data->ymin = ymin;
  bitmap->data->ymax = ymax;
}

void rzPutBitmap(RzBitmap* bitmap, int x, int y, int w, int h) {
  if (!bitmap || !bitmap->data) return;
  RzBitmapData* d = bitmap->data;
  switch (bitmap->type) {
  // A server image is put without w and h, so the requested size has no effect for this type.
  case RZ_BITMAP_IMAGE: rzPutImageRect(d->image, x, y, d->xmin, d->xmax, d->ymin, d->ymax); break;
  case RZ_BITMAP_RGBA:
    rzPutImageRectRGBA(bitmap->width, bitmap->height, d->red, d->green, d->blue, d->alpha, x, y, w,
                       h, d->xmin, d->xmax, d->ymin, d->ymax);
    break;
  case RZ_BITMAP_MAP:
    rzPutImageRectMap(bitmap->width, bitmap->height, d->index, d->colours, x, y, w, h, d->xmin,
                      d->xmax, d->ymin, d->ymax);
    break;
  default:
    rzPutImageRectRGB(bitmap->width, bitmap->height, d->red, d->green, d->blue, x, y, w, h, d->xmin,
                      d->xmax, d->ymin, d->ymax);
    break;
  }
}
