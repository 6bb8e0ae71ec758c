// The device pictures: diskette, connector, capture button, camera and
// cogwheel, with the inactive variants of three of them.
#include "app/icon_grid.h"
#include "app/icons.h"

#include <cmath>

// Draws once and makes two images from the same grid. Later shapes overwrite earlier ones, so each
// fill comes before its outline, and the body before the label and the shutter.
VokElement* appIconSave() {
  IconGrid g(0);
  g.box(2, 2, 20, 20, 2); // the diskette's body
  g.frame(2, 2, 20, 20, 1);
  // Index 0 is the background here, so this pixel of the square body vanishes; the short diagonal
  // from (19, 2) to (20, 3) then closes the outline across the gap.
  g.dot(20, 2, 0); // the cut corner
  g.line(19, 2, 20, 3, 1);
  g.box(6, 3, 16, 9, 3); // the label
  g.frame(6, 3, 16, 9, 1);
  g.line(8, 5, 14, 5, 1);
  g.line(8, 7, 14, 7, 1);
  g.box(7, 14, 15, 20, 1); // the shutter and its window
  g.box(12, 15, 13, 19, 2);
  const IconGrid& pixels = g;
  VokElement* active =
      appImageSetAndName(appIconImage(pixels), "icon_lib_save", "0", "BGCOLOR", "1", "074 074 074",
                         "2", "234 234 142", "3", "255 255 255", nullptr);
  // Only index 2, the body, changes colour, from yellow to grey. This element is reached by its
  // name alone, as the function returns the active one.
  appImageSetAndName(appIconImage(pixels), "icon_lib_save_inactive", "0", "BGCOLOR", "1",
                     "074 074 074", "2", "142 142 142", "3", "255 255 255", nullptr);
  return active;
}

VokElement* appIconConnect() {
  // The background is index 6 because 0 is the black of the outlines; the number given here and
  // the one paired with BGCOLOR below must stay the same.
  IconGrid g(6);
  g.box(1, 3, 11, 13, 4); // the device
  g.frame(1, 3, 11, 13, 0);
  g.line(2, 12, 10, 12, 3);
  g.line(10, 4, 10, 12, 3);
  g.box(3, 5, 8, 8, 7); // its screen
  g.frame(3, 5, 8, 8, 0);
  g.box(3, 10, 4, 11, 2); // its lamps
  g.box(6, 10, 7, 11, 5);
  g.line(11, 9, 13, 9, 1); // the cable, down and across to the plug
  g.line(13, 9, 13, 17, 1);
  g.line(13, 17, 16, 17, 1);
  g.line(12, 10, 12, 18, 1);
  g.line(12, 18, 16, 18, 1);
  g.box(17, 15, 20, 20, 3); // the plug and its pins
  g.frame(17, 15, 20, 20, 0);
  g.line(21, 16, 22, 16, 0);
  g.line(21, 19, 22, 19, 0);
  return appImageSetAndName(appIconImage(g), "icon_lib_connect", "6", "BGCOLOR", "0", "0 0 0", "1",
                            "0 0 255", "2", "0 255 0", "3", "128 128 128", "4", "192 192 192", "5",
                            "255 0 0", "7", "255 255 255", nullptr);
}

VokElement* appIconCapture() {
  // Shades of red from the darkest to the lightest, lit from the upper left.
  static const uint8_t kShades[] = {0, 18, 9, 3, 19, 8, 15, 16, 2, 10, 6, 13, 1, 12, 7, 14, 4, 17};
  // The table leaves out 11, the background, and 5, the play sign, so the shading can neither
  // punch a transparent hole nor take the sign's colour.
  const int count = int(sizeof kShades);
  IconGrid g(11);
  for (int y = 0; y < APP_ICON_SIZE; ++y)
    for (int x = 0; x < APP_ICON_SIZE; ++x) {
      float r = std::sqrt(float((x - 11) * (x - 11) + (y - 11) * (y - 11)));
      if (r > 10.5f) continue;
      float light = std::sqrt(float((x - 7) * (x - 7) + (y - 7) * (y - 7)));
      // The distance from the light at (7, 7) picks the entry: 0 gives entry 17, the last and
      // lightest, while (17, 18) lies about 14.87 away, which scales to 17 and gives entry 0. At
      // (16, 19) the distance is exactly 15, which gives -1, hence the clamp below.
      int shade = count - 1 - int(light * float(count) / 15.0f);
      if (r > 9.5f) shade = 0; // a dark rim
      g.dot(x, y, kShades[shade < 0 ? 0 : shade]);
    }
  g.triangle(8.5f, 6.0f, 8.5f, 16.0f, 16.5f, 11.0f, 5); // the play sign
  const IconGrid& pixels = g;
  VokElement* active = appImageSetAndName(
      appIconImage(pixels), "icon_lib_capture", "11", "BGCOLOR", "0", "120 18 25", "1",
      "242 146 153", "2", "232 83 94", "3", "184 26 36", "4", "251 203 207", "5", "255 255 255",
      "6", "236 115 123", "7", "244 175 179", "8", "221 31 45", "9", "157 23 32", "10",
      "236 101 110", "12", "244 160 168", "13", "236 129 136", "14", "244 190 194", "15",
      "228 45 57", "16", "228 72 82", "17", "252 214 212", "18", "136 20 28", "19", "200 29 42",
      nullptr);
  appImageSetAndName(appIconImage(pixels), "icon_lib_capture_inactive", "11", "BGCOLOR", "0",
                     "96 96 96", "1", "96 96 96", "2", "96 96 96", "3", "96 96 96", "4", "96 96 96",
                     "5", "192 192 192", "6", "96 96 96", "7", "96 96 96", "8", "96 96 96", "9",
                     "96 96 96", "10", "96 96 96", "12", "96 96 96", "13", "96 96 96", "14",
                     "96 96 96", "15", "96 96 96", "16", "96 96 96", "17", "96 96 96", "18",
                     "96 96 96", "19", "96 96 96", nullptr);
  return active;
}

VokElement* appIconCapture1() {
  IconGrid g(0);
  g.box(2, 7, 20, 18, 2); // the body
  g.frame(2, 7, 20, 18, 1);
  g.box(5, 4, 10, 7, 2); // the viewfinder
  g.frame(5, 4, 10, 7, 1);
  g.box(15, 5, 18, 6, 1);        // the button
  // The smaller disc painted over the larger leaves a black rim about one pixel wide; the
  // highlight has to follow both.
  g.disc(11.0f, 12.5f, 4.6f, 1); // the lens and its glass
  g.disc(11.0f, 12.5f, 3.6f, 4);
  g.box(9, 10, 10, 11, 3);
  g.line(3, 9, 19, 9, 3);
  return appImageSetAndName(appIconImage(g), "icon_lib_capture1", "0", "BGCOLOR", "1",
                            "000 000 000", "2", "132 132 132", "3", "255 255 255", "4",
                            "000 000 132", nullptr);
}

VokElement* appIconConfigure() {
  IconGrid g(4);
  // Eight teeth around a wheel, a hole in the middle.
  for (int i = 0; i < 8; ++i) {
    // The factor is a quarter of pi, so eight steps go once round. Tooth centres lie 8.2 from the
    // middle and the teeth reach 10.5 at most, which keeps them inside the 23-pixel grid; the
    // wheel drawn afterwards covers their inner parts.
    float a = float(i) * 0.78539816f;
    float cx = 11.0f + 8.2f * std::cos(a), cy = 11.0f + 8.2f * std::sin(a);
    g.disc(cx, cy, 2.3f, 0);
    g.disc(cx, cy, 1.4f, 2);
  }
  g.disc(11.0f, 11.0f, 7.6f, 0);
  g.disc(11.0f, 11.0f, 6.6f, 3);
  g.ring(11.0f, 11.0f, 4.5f, 6.6f, 2);
  g.ring(10.0f, 10.0f, 5.0f, 6.0f, 6); // light on the upper left
  // The light ring was drawn whole; these two calls turn index 6 back to 2 from row 12 down and
  // from column 12 rightwards, leaving it only in the upper left quarter.
  g.replace(0, 12, 22, 22, 6, 2);
  g.replace(12, 0, 22, 22, 6, 2);
  g.disc(11.0f, 11.0f, 3.2f, 0);
  g.disc(11.0f, 11.0f, 2.3f, 1); // the hub
  g.disc(10.5f, 10.5f, 1.2f, 5);
  const IconGrid& pixels = g;
  VokElement* active = appImageSetAndName(
      appIconImage(pixels), "icon_lib_configure", "4", "BGCOLOR", "0", "0 0 0", "1", "132 132 0",
      "2", "132 132 132", "3", "198 198 198", "5", "255 255 0", "6", "255 255 255", nullptr);
  appImageSetAndName(appIconImage(pixels), "icon_lib_configure_inactive", "4", "BGCOLOR", "0",
                     "96 96 96", "1", "96 96 96", "2", "132 132 132", "3", "198 198 198", "5",
                     "192 192 192", "6", "192 192 192", nullptr);
  return active;
}
