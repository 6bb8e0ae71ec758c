// The tool pictures: undo and redo arrows, scissors, the zoom glasses and
// binoculars.
#include "app/icon_grid.h"
#include "app/icons.h"

namespace {

// A curved arrow pointing left: a bend on the right joining an upper
// stroke to a lower one that ends in the arrowhead.
IconGrid leftArrow() {
  IconGrid g(0);
  g.ring(12.0f, 10.0f, 4.0f, 6.6f, 1);
  g.box(0, 0, 11, 22, 0); // only the right half of the ring is the bend
  g.box(8, 4, 12, 5, 1);
  g.box(7, 15, 12, 16, 1);
  g.triangle(1.0f, 15.5f, 8.0f, 10.5f, 8.0f, 20.5f, 1);
  return g;
}

// A magnifying glass; plus adds the vertical stroke.
IconGrid glass(bool plus) {
  IconGrid g(0);
  g.disc(9.0f, 9.0f, 7.5f, 2);
  g.disc(9.0f, 9.0f, 5.8f, 1);
  g.box(5, 8, 13, 10, 2);
  if (plus) g.box(8, 5, 10, 13, 2);
  for (int i = 0; i < 6; ++i) // the handle
    g.box(14 + i, 14 + i, 15 + i, 15 + i, 2);
  return g;
}

} // namespace

VokElement* appIconUndo() {
  return appImageSetAndName(appIconImage(leftArrow()), "icon_lib_undo", "0", "BGCOLOR", "1",
                            "000 000 000", nullptr);
}

VokElement* appIconRedo() {
  IconGrid g = leftArrow();
  g.mirror();
  return appImageSetAndName(appIconImage(g), "icon_lib_redo", "0", "BGCOLOR", "1", "000 000 000",
                            nullptr);
}

VokElement* appIconCut() {
  IconGrid g(0);
  g.line(6, 1, 13, 13, 2); // the blades, crossing
  g.line(7, 1, 14, 13, 2);
  g.line(16, 1, 9, 13, 2);
  g.line(15, 1, 8, 13, 2);
  g.dot(11, 8, 0);
  g.ring(6.0f, 17.0f, 2.0f, 3.6f, 1); // the handles
  g.ring(16.0f, 17.0f, 2.0f, 3.6f, 1);
  return appImageSetAndName(appIconImage(g), "icon_lib_cut", "0", "BGCOLOR", "1", "000 000 132",
                            "2", "000 000 000", nullptr);
}

VokElement* appIconZoomIn() {
  return appImageSetAndName(appIconImage(glass(true)), "icon_lib_zoom_in", "0", "BGCOLOR", "1",
                            "206 206 206", "2", "000 000 000", nullptr);
}

VokElement* appIconZoomOut() {
  return appImageSetAndName(appIconImage(glass(false)), "icon_lib_zoom_out", "0", "BGCOLOR", "1",
                            "206 206 206", "2", "000 000 000", nullptr);
}

VokElement* appIconSearch() {
  IconGrid g(0);
  g.box(3, 3, 8, 9, 1); // the eyepieces
  g.box(14, 3, 19, 9, 1);
  g.box(9, 6, 13, 11, 1);       // the bridge
  g.disc(5.5f, 15.0f, 5.2f, 1); // the barrels
  g.disc(16.5f, 15.0f, 5.2f, 1);
  g.disc(5.5f, 15.0f, 2.6f, 2);
  g.disc(16.5f, 15.0f, 2.6f, 2);
  g.box(5, 14, 6, 15, 1);
  g.box(16, 14, 17, 15, 1);
  return appImageSetAndName(appIconImage(g), "icon_lib_search", "0", "BGCOLOR", "1", "000 000 000",
                            "2", "255 255 255", nullptr);
}
