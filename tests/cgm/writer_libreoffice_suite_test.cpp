// Every kind of drawing the CGM canvas writes opens in LibreOffice, the
// independent CGM reader of Debian: a suite of drawings is written through
// the canvas in the binary encoding and converted to PNG by one soffice
// call, and each file must come out as a picture. A file LibreOffice
// refuses ("source file could not be loaded") leaves no picture and fails
// the test, as does a missing soffice. LibreOffice reads no clear-text
// metafile at all (not even a minimal one written by hand), so only the
// binary files are judged here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {

// Draws a set of small pictures through the CGM canvas and checks that LibreOffice turns each file
// into a PNG with a positive size. Every drawing is a function without arguments that works on
// whichever canvas is active; kDrawings pairs it with a file name and canvas options. writeSuite
// creates, activates, draws and kills one canvas per entry, and refused converts all the files
// together and returns those without a usable picture. What the pictures look like is not
// examined.
long rgb(int r, int g, int b) {
  return rzEncodeColor(r, g, b);
}

// Each style and width pair gets a row of its own, 7 pixels apart: rows 0 to 29 start at y 10 to
// 213, which fits the 225 pixels of a 90 mm canvas at 2.5 pixels per millimetre.
void lines() {
  for (int style = 0; style < 5; ++style)
    for (int width = 1; width <= 6; ++width) {
      rzLineStyle(style);
      rzLineWidth(width);
      rzForeground(rgb(40 * style, 30 * width, 200 - 30 * style));
      const int y = 10 + 7 * (6 * style + width - 1);
      rzLine(10, y, 390, y + 3);
    }
}

void markers() {
  for (int type = 0; type <= 9; ++type)
    for (int size = 1; size <= 6; ++size) {
      rzMarkType(type);
      rzMarkSize(3 * size);
      rzForeground(rgb(25 * type, 0, 40 * size));
      rzMark(20 + 35 * type, 20 + 32 * size);
    }
  // Single pixels side by side, each in another colour.
  for (int i = 0; i < 40; ++i)
    rzPixel(10 + i, 210, rgb(6 * i, 255 - 6 * i, 0));
}

void polygons() {
  const int star[10][2] = {{60, 200}, {75, 150}, {120, 150}, {85, 120}, {100, 70},
                           {60, 100}, {20, 70},  {35, 120},  {0, 150},  {45, 150}};
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzForeground(rgb(200, 30, 30));
  rzBegin(RZ_POLY_FILL);
  for (const auto& p : star)
    rzVertex(p[0] + 10, p[1]);
  rzEnd();
  // rzBox takes both x values before the y values, so these are boxes 35 wide with gaps of 5, one
  // for each hatch.
  for (int h = 0; h < 6; ++h) {
    rzHatch(h);
    rzForeground(rgb(0, 40 * h, 120));
    rzBox(150 + 40 * h, 185 + 40 * h, 20, 80);
  }
  // One byte for each cell of the 4 by 4 stipple, not packed bits.
  const unsigned char bits[16] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
  rzStipple(4, 4, bits);
  rzBox(150, 250, 100, 150);
  const long colours[4] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0)};
  rzPattern(2, 2, colours);
  rzBox(260, 390, 100, 150);
  // The fill style stays set until changed, so the pattern is ended here.
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzBegin(RZ_POLY_OPEN);
  rzVertex(150, 170);
  rzVertex(390, 170);
  rzVertex(270, 215);
  rzEnd();
}

// The x offset 60 * width - 60 runs from 0 to 300, placing an outline and a filled box in each of
// six columns.
void rectangles() {
  for (int width = 1; width <= 6; ++width) {
    rzLineWidth(width);
    rzForeground(rgb(0, 0, 40 * width));
    rzRect(10 + 60 * width - 60, 50 + 60 * width - 60, 20, 100);
    rzBox(10 + 60 * width - 60, 50 + 60 * width - 60, 120, 200);
  }
  rzInteriorStyle(RZ_INTERIOR_HOLLOW);
  rzBox(380, 395, 10, 215);
}

// The angles leave the range 0 to 360 on purpose of the loop: at i = 7 the first sector runs from
// -210 to 230, a sweep of 440 degrees, more than a full turn.
void arcs() {
  for (int i = 0; i < 8; ++i) {
    rzForeground(rgb(30 * i, 100, 250 - 30 * i));
    rzArc(30 + 48 * i, 180, 40, 30 + 3 * i, 45.0 * i, 45.0 * i + 200);
    rzSector(30 + 48 * i, 110, 40, 40, -30.0 * i, 90.0 + 20 * i);
    rzSector(30 + 48 * i, 40, 20 + 3 * i, 40, 0, 360);
  }
  // Very small shapes, where rounding to whole units could leave almost no extent.
  rzArc(10, 10, 1, 1, 0, 360);
  rzSector(20, 10, 2, 2, 10, 80);
}

void texts() {
  const char* const words[] = {"top centre", "bottom centre", "right middle", "left middle",
                               "top right",  "top left",      "bottom right", "bottom left",
                               "centre",     "base left",     "base centre",  "base right"};
  // The index is also the alignment number, so the order of the words matters. Sizes run from 8 to
  // 19, and even and odd entries start at x 100 and 300.
  for (int a = 0; a < 12; ++a) {
    rzTextAlignment(a);
    rzFont(a % 4, (a / 4) % 4, 8 + a);
    rzForeground(rgb(20 * a, 0, 100));
    rzText(100 + 200 * (a % 2), 20 + 17 * a, words[a]);
  }
  rzTextAlignment(9);
  // A negative font size is used for the two strings that follow.
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, -14);
  // Quotes, a tab, a two-byte UTF-8 letter and a backslash in one string.
  rzText(5, 215, "say \"hi\"\ttabbed, caf\xC3\xA9, back\\slash");
  // 300 characters are more than a single length byte can count.
  rzText(5, 5, std::string(300, 'w').c_str());
}

// Red equals i, so all 256 colours differ. They fill a grid of 16 by 16 boxes that ends at x 390
// and y 215.
void colours() {
  for (int i = 0; i < 256; ++i) {
    rzForeground(rgb(i, (i * 7) & 255, 255 - i));
    const int x = 10 + 24 * (i % 16), y = 10 + 13 * (i / 16);
    rzBox(x, x + 20, y, y + 10);
  }
}

// Clipping goes on, off and on again with another area, and is still on when the canvas is killed.
// The sector and the last line reach beyond their areas.
void clipping() {
  rzClipArea(50, 200, 50, 150);
  rzClip(RZ_CLIP_AREA);
  rzForeground(rgb(200, 0, 0));
  rzSector(120, 100, 200, 200, 0, 360);
  rzClip(RZ_CLIP_OFF);
  rzForeground(rgb(0, 0, 200));
  rzLine(0, 0, 399, 224);
  rzClipArea(250, 390, 20, 200);
  rzClip(RZ_CLIP_AREA);
  rzLine(0, 224, 399, 0);
}

// Both sides are odd, so rows of single bytes have an odd length. Products such as 36 * 22 = 792
// wrap to a byte, while index values stay below 4 to fit the palette.
void images() {
  const int w = 37, h = 23;
  std::vector<unsigned char> r(w * h), g(w * h), b(w * h), index(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      r[y * w + x] = static_cast<unsigned char>(7 * x);
      g[y * w + x] = static_cast<unsigned char>(11 * y);
      b[y * w + x] = static_cast<unsigned char>(x * y);
      index[y * w + x] = static_cast<unsigned char>((x + y) % 4);
    }
  rzPutImageRectRGB(w, h, r.data(), g.data(), b.data(), 10, 10, 150, 100, 0, w - 1, 0, h - 1);
  const long palette[4] = {rgb(0, 0, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
  // The last four numbers select part of the source, ends included: columns 3 to 33 and rows 2 to
  // 20 of the 37 by 23 image.
  rzPutImageRectMap(w, h, index.data(), palette, 200, 100, 180, 110, 3, w - 4, 2, h - 3);
}

// Attributes are set once, before the first of three pages. A CGM picture begins with default
// attributes, so the later pages depend on the canvas stating them again.
void pages() {
  rzForeground(rgb(255, 0, 0));
  rzLineWidth(4);
  rzLineStyle(RZ_LINE_DASHED);
  rzMarkType(2);
  rzMarkSize(12);
  rzFont(RZ_TYPEFACE_SERIF, RZ_FONT_BOLD, 20);
  rzHatch(3);
  rzClipArea(20, 380, 20, 200);
  rzClip(RZ_CLIP_AREA);
  for (int page = 0; page < 3; ++page) {
    if (page) rzFlush();
    rzLine(20, 20 + 10 * page, 380, 200);
    rzMark(200, 100);
    rzText(30, 150, "page");
    rzBox(300, 370, 30, 90);
  }
}

// At two 16-bit coordinates a vertex, 100000 vertices are 400000 bytes, while one partition of a
// binary element holds at most 32767.
void longPolyline() {
  rzBegin(RZ_POLY_OPEN);
  for (int i = 0; i < 100000; ++i)
    rzVertex(10 + (i * 380) / 100000, 112 + static_cast<int>(100 * std::sin(i / 500.0)));
  rzEnd();
}

// The background colour changes between drawing calls while opaque gaps are on, and the last line
// is drawn after a flush.
void background() {
  rzBackground(rgb(255, 255, 0));
  rzBackOpacity(RZ_OPAQUE);
  rzLineStyle(RZ_LINE_DASH_DOT);
  rzLineWidth(3);
  rzLine(10, 50, 390, 50);
  rzBackground(rgb(0, 255, 255));
  rzHatch(2);
  rzBox(50, 150, 80, 200);
  rzBackOpacity(RZ_TRANSPARENT);
  rzLine(10, 70, 390, 70);
  rzFlush();
  rzLine(10, 100, 390, 100);
}

// Whatever the canvas makes of these values, the file must still open. The font size is one above
// the smallest int, so its negation still fits. The ordinary box at the end is drawn after all the
// odd calls.
void badInput() {
  const double nan = std::nan(""), inf = HUGE_VAL;
  rzArc(100, 100, 50, 50, nan, 90);
  rzSector(100, 100, 50, 50, 0, inf);
  rzSector(100, 100, 50, 50, 1e300, -1e300);
  rzSector(100, 100, 0, 50, 0, 90);
  rzArc(2000000000, 100, 50, 50, 0, 90);
  rzSector(100, 100, 2000000000, 2000000000, 10, 20);
  rzMarkSize(-5);
  rzMark(50, 50);
  rzLineWidth(-3);
  rzLine(-2000000000, 5, 2000000000, 200);
  rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_PLAIN, -2147483647);
  rzText(20, 20, "huge");
  rzForeground(rgb(0, 0, 255));
  rzBox(10, 60, 10, 60);
}

// A canvas without any drawing call must still give a picture with a size.
void nothing() {}
// Texts about the length where a binary string's length octet reaches 128.
template <int N> void textOf() {
  rzText(5, 100, std::string(N, 'w').c_str());
}

// options follows the file name in the canvas data and may be empty. name becomes the file name,
// so it must be unique in the table, and it stands in single quotes in the shell command.
struct Drawing {
  const char* name;
  const char* options;
  void (*draw)();
};

// Some functions appear twice to try other options, such as -p32 or no size. In the binary
// encoding a length byte of 255 announces a longer count, so the texts of 254 and 255 characters
// lie on either side of that change.
const Drawing kDrawings[] = {
    {"lines", "160x90 2.5", lines},
    {"markers", "160x90 2.5", markers},
    {"polygons", "160x90 2.5", polygons},
    {"rectangles", "160x90 2.5", rectangles},
    {"arcs", "160x90 2.5", arcs},
    {"texts", "160x90 2.5", texts},
    {"colours", "160x90 2.5", colours},
    {"clipping", "160x90 2.5", clipping},
    {"images", "160x90 2.5", images},
    {"pages", "160x90 2.5", pages},
    {"polyline", "160x90 2.5", longPolyline},
    {"background", "160x90 2.5", background},
    {"bad_input", "160x90 2.5", badInput},
    {"nothing", "160x90 2.5", nothing},
    {"no_size", "", lines},
    {"vdc32", "160x90 2.5 -p32", arcs},
    {"vdc24", "-p24", polygons},
    {"one_mm", "400x225", texts},
    {"text127", "160x90 2.5", textOf<127>},
    {"text128", "160x90 2.5", textOf<128>},
    {"text254", "160x90 2.5", textOf<254>},
    {"text255", "160x90 2.5", textOf<255>},
    {"text1000", "160x90 2.5", textOf<1000>},
};

bool haveSoffice() {
  return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// Width and height of a PNG from its header; 0 when it is not one.
bool pngSize(const std::string& path, int* w, int* h) {
  // 24 bytes reach just past the size: 8 of signature, 8 of chunk length and type, then width and
  // height with the high byte first. 0, 0, 1, 144 is 400.
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  if (b[0] != 0x89 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return *w > 0 && *h > 0;
}

// mkdtemp fills in the X characters of the array itself, so it cannot be a constant. Failure gives
// an empty string, which the caller checks.
std::string makeDir() {
  char t[] = "/tmp/cgm_lo_suite_XXXXXX";
  return mkdtemp(t) ? std::string(t) : std::string();
}

// Converts the files in one soffice call (the start of the office is most
// of the time), with a profile of the test's own; the names LibreOffice
// made no picture of.
std::vector<std::string> refused(const std::string& dir, const std::vector<std::string>& names,
                                 std::string* log) {
  // The profile directory lies inside the test's own directory and is removed with it.
  std::string command = "cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir +
                        "/profile --headless --convert-to png --outdir '" + dir + "/png'";
  for (const std::string& n : names)
    command += " '" + n + "'";
  command += " >'" + dir + "/soffice.log' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream logFile(dir + "/soffice.log");
  log->assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  for (const std::string& n : names) {
    int w = 0, h = 0;
    // The converter keeps the base name: lines.cgm is looked for as png/lines.png.
    const std::string png = dir + "/png/" + n.substr(0, n.rfind('.')) + ".png";
    if (!pngSize(png, &w, &h)) out.push_back(n);
  }
  return out;
}

std::vector<std::string> writeSuite(const std::string& dir, const char* encoding) {
  std::vector<std::string> names;
  for (const Drawing& d : kDrawings) {
    const std::string name = std::string(d.name) + ".cgm";
    const std::string data = dir + "/" + name + " " + d.options + " " + encoding;
    RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    EXPECT_NE(canvas, nullptr) << d.name;
    // A drawing without a canvas is left out of the names, so the count check in the test fails as
    // well.
    if (!canvas) continue;
    rzActivate(canvas);
    d.draw();
    // The failure reason is asked for after the kill, so that errors while finishing the file are
    // covered too.
    rzKillCanvas(canvas);
    EXPECT_EQ(cgmFailReason(), nullptr) << d.name;
    names.push_back(name);
  }
  return names;
}

TEST(WriterLibreOfficeSuite, EveryBinaryDrawingOpens) {
  ASSERT_TRUE(haveSoffice()) << "soffice (LibreOffice, package libreoffice-draw) is the judge of "
                                "the metafiles and is not installed";
  const std::string dir = makeDir();
  ASSERT_FALSE(dir.empty());
  const std::vector<std::string> names = writeSuite(dir, "");
  ASSERT_EQ(names.size(), std::size(kDrawings));
  std::string log;
  const std::vector<std::string> bad = refused(dir, names, &log);
  // The message is evaluated only when the expectation fails, so bad.front() is never called on an
  // empty list.
  EXPECT_TRUE(bad.empty()) << "LibreOffice refused " << bad.size() << " of " << names.size()
                           << " metafiles, the first " << bad.front() << "; its words:\n"
                           << log;
  std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
