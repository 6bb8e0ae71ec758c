// Server images: pixels kept on the device side, made by the active canvas's
// driver and carrying that driver's image slots. An image is only used on a
// canvas whose driver has the same image slots: another driver would read
// the image's data as its own.
#include <cstdlib>

#include "bivista/reason.h"
#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/wd.h"

using namespace rzcore;

RzImage* rzCreateImage(int w, int h) {
  bvReasonClear(BV_REASON_RZ);
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) {
    bvFail(BV_REASON_RZ, 0, "no active canvas");
    return nullptr;
  }
  if (w <= 0 || h <= 0) {
    bvFail(BV_REASON_RZ, 0, "image width or height not positive");
    return nullptr;
  }
  void* driverImage = r->table.createImage(w, h);
  if (!driverImage) {
    bvFailOr(BV_REASON_RZ, 0, "the canvas's driver makes no server image of that size");
    return nullptr;
  }
  RzImage* image = (RzImage*)calloc(1, sizeof(RzImage));
  if (!image) {
    r->table.killImage(driverImage);
    bvFail(BV_REASON_RZ, 0, "out of memory for the image");
    return nullptr;
  }
  image->width = w;
  image->height = h;
  image->driverImage = driverImage;
  image->getImage = r->table.getImage;
  image->putImageRect = r->table.putImageRect;
  image->killImage = r->table.killImage;
  return image;
}

void rzKillImage(RzImage* image) {
  if (!image) return;
  if (image->killImage) image->killImage(image->driverImage);
  free(image);
}

void rzGetImage(RzImage* image, int x, int y) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !image || !image->getImage || image->getImage != r->table.getImage) return;
  mapPoint(r, &x, &y);
  image->getImage(image->driverImage, x, y);
}

void rzPutImageRect(RzImage* image, int x, int y, int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r || !image || !image->putImageRect || image->putImageRect != r->table.putImageRect) return;
  if (xmax == 0) xmax = image->width - 1;
  if (ymax == 0) ymax = image->height - 1;
  if (!rzCheckBox(xmin, xmax, ymin, ymax) || xmin > xmax || ymin > ymax) return;
  rzClampImageRect(image->width, image->height, &xmin, &xmax, &ymin, &ymax);
  mapPoint(r, &x, &y);
  wdNotifyMode(0);
  image->putImageRect(image->driverImage, x, y, xmin, xmax, ymin, ymax);
}

void rzPutImage(RzImage* image, int x, int y) {
  rzPutImageRect(image, x, y, 0, 0, 0, 0);
}
