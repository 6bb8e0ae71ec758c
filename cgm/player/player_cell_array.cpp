// Cell arrays: the cells placed by where the corners P, R and Q fall on the
// canvas, then zoomed over the rectangle between P and Q. Sizes are checked
// in 64 bits before any plane is allocated.
#include <cstdlib>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

struct Placement {
  int32_t iw, ih;
  bool swapAxes;    // cell columns run along image rows
  bool columnsFlip; // image column counted from the right
  bool rowsFlip;    // image row counted from the top
};

Placement place(int32_t nx, int32_t ny, int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t rx,
                int32_t ry) {
  if (py == ry && px != rx && qx == rx && qy != ry) return {nx, ny, false, rx < px, qy < ry};
  if (px == rx && py != ry && qy == ry && qx != rx) return {ny, nx, true, qx < rx, ry < py};
  // Skewed or degenerate corners: rows along x from P's side towards Q.
  return {nx, ny, false, qx < px, qy < py};
}

int32_t span(int32_t a, int32_t b) {
  const int64_t d = (a > b ? (int64_t)a - b : (int64_t)b - a) + 1;
  return d > INT32_MAX ? INT32_MAX : (int32_t)d;
}

} // namespace

int cgmDrawCellArray(CgmPoint p, CgmPoint q, CgmPoint r, int32_t nx, int32_t ny,
                     int32_t /*localPrecision*/, const CgmColour* cells) {
  const int64_t n = cgmCellCount(nx, ny);
  if (n < 0 || !cells) return 0;
  const CgmPoint corners[2] = {p, q};
  if (!cgmPointsFinite(corners, 2) || !cgmPointsFinite(&r, 1)) return 0;
  if (cgmBoxHidden(p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.x < q.x ? q.x : p.x,
                   p.y < q.y ? q.y : p.y))
    return 0;
  const int32_t px = cgmVdcToCanvasX(p.x), py = cgmVdcToCanvasY(p.y);
  const int32_t qx = cgmVdcToCanvasX(q.x), qy = cgmVdcToCanvasY(q.y);
  const int32_t rx = cgmVdcToCanvasX(r.x), ry = cgmVdcToCanvasY(r.y);
  const Placement pl = place(nx, ny, px, py, qx, qy, rx, ry);
  unsigned char* planes = (unsigned char*)std::malloc((size_t)n * 3);
  if (!planes) return 0;
  unsigned char *red = planes, *green = planes + n, *blue = planes + 2 * n;
  const CgmColour& m = cgmPlayer.colourValueMax;
  for (int32_t row = 0; row < ny; row++) {
    for (int32_t col = 0; col < nx; col++) {
      int64_t ix = pl.swapAxes ? row : col; // image column
      int64_t iy = pl.swapAxes ? col : row; // image row from the bottom
      if (pl.columnsFlip) ix = pl.iw - 1 - ix;
      if (pl.rowsFlip) iy = pl.ih - 1 - iy;
      const int64_t at = iy * pl.iw + ix;
      const CgmColour& c = cells[(int64_t)row * nx + col];
      red[at] = (unsigned char)cgmScaleComponent(c.r, m.r);
      green[at] = (unsigned char)cgmScaleComponent(c.g, m.g);
      blue[at] = (unsigned char)cgmScaleComponent(c.b, m.b);
    }
  }
  rzPutImageRectRGB(pl.iw, pl.ih, red, green, blue, px < qx ? px : qx, py < qy ? py : qy,
                    span(px, qx), span(py, qy), 0, pl.iw - 1, 0, pl.ih - 1);
  std::free(planes);
  return 0;
}
