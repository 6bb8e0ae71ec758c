// World forms of the image puts: the position goes through the transform,
// the drawn size is scaled as lengths, and the integer put does the rest.
#include "graphics/rz_driver.h"
#include "graphics/wd.h"
#include "graphics/world/world_internal.h"

using namespace rzworld;

// Places images at world positions by converting the arguments and handing the rest to the integer
// puts, with no driver slot or mode notice used here. The position takes scale and offset, while a
// drawn size takes the scale alone. The xmin to ymax rectangle is passed on unconverted, and so
// are the pixel arrays. Without an active canvas nothing is drawn.
void wdPutImageRect(RzImage* image, double x, double y, int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  rzPutImageRect(image, mapX(r, x), mapY(r, y), xmin, xmax, ymin, ymax);
}

void wdPutImageRectRGB(int iw, int ih, const unsigned char* red, const unsigned char* green,
                       const unsigned char* blue, double x, double y, double w, double h, int xmin,
                       int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  // A length must not include the viewport offset: at scale 2.5 a width of 10 is 25 pixels
  // wherever the image stands. A negative scale gives a negative length, which is passed on as it
  // is.
  rzPutImageRectRGB(iw, ih, red, green, blue, mapX(r, x), mapY(r, y), lengthX(r, w), lengthY(r, h),
                    xmin, xmax, ymin, ymax);
}

void wdPutImageRectRGBA(int iw, int ih, const unsigned char* red, const unsigned char* green,
                        const unsigned char* blue, const unsigned char* alpha, double x, double y,
                        double w, double h, int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  rzPutImageRectRGBA(iw, ih, red, green, blue, alpha, mapX(r, x), mapY(r, y), lengthX(r, w),
                     lengthY(r, h), xmin, xmax, ymin, ymax);
}

void wdPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, double x,
                       double y, double w, double h, int xmin, int xmax, int ymin, int ymax) {
  RzCanvasRecord* r = current();
  if (!r) return;
  rzPutImageRectMap(iw, ih, index, colours, mapX(r, x), mapY(r, y), lengthX(r, w), lengthY(r, h),
                    xmin, xmax, ymin, ymax);
}

void wdPutBitmap(RzBitmap* bitmap, double x, double y, double w, double h) {
  RzCanvasRecord* r = current();
  if (!r) return;
  // Width and height are truncated to whole pixels, so a very small size can reach the integer put
  // as 0.
  rzPutBitmap(bitmap, mapX(r, x), mapY(r, y), lengthX(r, w), lengthY(r, h));
}
