// What every picture of a CGM canvas holds, read as a strict reader of the
// standard reads it: only picture descriptor elements before BEGIN PICTURE
// BODY, the attributes in force written again in every picture (a reader
// resets them at BEGIN PICTURE), the metric scale of the canvas, and only
// valid elements whatever the caller passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "element_walker.h"
#include "graphics/rz.h"

namespace {

using namespace cgmwalk;

std::string tempPath(const char* tag) {
  return testing::TempDir() + "cgm_pic_" + tag + "_" + std::to_string(getpid()) + ".cgm";
}

// Draws on a CGM canvas of the given options and returns the file's text.
template <typename F> std::string written(const char* tag, const std::string& options, F draw) {
  const std::string path = tempPath(tag);
  const std::string data = path + " " + options;
  RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
  EXPECT_NE(canvas, nullptr) << options;
  if (!canvas) return {};
  rzActivate(canvas);
  draw();
  rzKillCanvas(canvas);
  const Bytes b = readAll(path);
  std::remove(path.c_str());
  return std::string(b.begin(), b.end());
}

template <typename F> std::vector<Element> elementsWritten(const char* tag, F draw) {
  const std::string text = written(tag, "100x75 4", draw);
  const Bytes b(text.begin(), text.end());
  std::vector<Element> out;
  walk(b, 0, b.size(), &out);
  return out;
}

bool is(const Element& e, int cls, int id) {
  return e.cls == cls && e.id == id;
}

// The pictures of a file: the elements of each, from BEGIN PICTURE to END
// PICTURE, split at BEGIN PICTURE BODY.
struct Picture {
  std::vector<Element> descriptor, body;
};

std::vector<Picture> picturesOf(const std::vector<Element>& all) {
  std::vector<Picture> out;
  bool open = false, inBody = false;
  for (const Element& e : all) {
    if (is(e, 0, 3)) {
      out.emplace_back();
      open = true;
      inBody = false;
    } else if (is(e, 0, 4)) {
      inBody = true;
    } else if (is(e, 0, 5)) {
      open = inBody = false;
    } else if (open) {
      (inBody ? out.back().body : out.back().descriptor).push_back(e);
    }
  }
  return out;
}

void drawWithBackgrounds() {
  rzBackground(0xFF0000);
  rzClipArea(10, 300, 10, 200);
  rzClip(RZ_CLIP_AREA);
  rzLine(0, 0, 100, 100);
  rzFlush();
  rzBackground(0x00FF00);
  rzLine(0, 100, 100, 0);
  rzFlush();
  rzLine(5, 5, 50, 50);
}

TEST(DriverPictures, ElementsStandWhereTheStandardAllowsThem) {
  const std::vector<Picture> pictures = picturesOf(elementsWritten("where", drawWithBackgrounds));
  ASSERT_EQ(pictures.size(), 3u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    for (const Element& e : p.descriptor)
      EXPECT_EQ(e.cls, 2) << "picture " << i << ": element (" << e.cls << "," << e.id
                          << ") before BEGIN PICTURE BODY";
    for (const Element& e : p.body)
      EXPECT_NE(e.cls, 2) << "picture " << i << ": descriptor element " << e.id << " in the body";
    // The clip state opens every body.
    ASSERT_GE(p.body.size(), 2u);
    EXPECT_TRUE(is(p.body[0], 3, 5)) << i;
    EXPECT_TRUE(is(p.body[1], 3, 6)) << i;
  }
  // Each descriptor's background is the canvas's when the picture began;
  // a change inside a picture is its auxiliary colour there.
  const Bytes white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0};
  const Bytes backgrounds[3] = {white, red, green};
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<Element> back = only(pictures[i].descriptor, 2, 7);
    ASSERT_EQ(back.size(), 1u) << i;
    EXPECT_EQ(back[0].data, backgrounds[i]) << i;
  }
  const std::vector<Element> aux1 = only(pictures[0].body, 3, 3);
  ASSERT_FALSE(aux1.empty());
  EXPECT_EQ(aux1.back().data, red);
  EXPECT_EQ(only(pictures[1].body, 3, 3).back().data, green);
  // The clip set in the first picture is on, with its rectangle, in the next.
  EXPECT_EQ(pictures[1].body[1].word(0), 1);
  EXPECT_EQ(pictures[1].body[0].data, pictures[2].body[0].data);
  EXPECT_EQ(pictures[1].body[0].word(0), 10);
  EXPECT_EQ(pictures[1].body[0].word(3), 200);
}

// A strict reader's attribute state: reset at BEGIN PICTURE to the
// metafile defaults, changed by the control and attribute elements of the
// body. For every primitive, the state it is drawn with.
std::vector<std::map<std::pair<int, int>, Bytes>> statesAtPrimitives(const Picture& p,
                                                                     const Picture& defaults) {
  std::map<std::pair<int, int>, Bytes> state;
  for (const Element& e : defaults.descriptor)
    state[{e.cls, e.id}] = e.data;
  std::vector<std::map<std::pair<int, int>, Bytes>> out;
  for (const Element& e : p.body) {
    if (e.cls == 3 || e.cls == 5)
      state[{e.cls, e.id}] = e.data;
    else if (e.cls == 4)
      out.push_back(state);
  }
  return out;
}

void primitives() {
  rzLine(10, 10, 200, 150);
  rzMark(50, 60);
  rzPixel(70, 70, 0x123456);
  rzText(30, 30, "page");
  rzBox(100, 150, 100, 150);
  rzSector(200, 100, 60, 40, 10, 200);
  rzRect(20, 80, 200, 280);
}

TEST(DriverPictures, EveryPictureCarriesItsAttributes) {
  const std::vector<Element> all = elementsWritten("attrs", [] {
    rzForeground(0xFF0000);
    rzBackground(0x00FFFF);
    rzBackOpacity(RZ_OPAQUE);
    rzLineWidth(4);
    rzLineStyle(RZ_LINE_DASHED);
    rzMarkType(2);
    rzMarkSize(12);
    rzFont(RZ_TYPEFACE_SERIF, RZ_FONT_BOLD, 20);
    rzTextAlignment(0);
    const long colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    rzPattern(2, 2, colours);
    rzClipArea(5, 350, 5, 290);
    rzClip(RZ_CLIP_AREA);
    primitives();
    rzFlush();
    primitives();
    rzFlush();
    primitives();
  });
  // The defaults replacement is the one thing a reader keeps from the
  // metafile descriptor.
  Picture defaults;
  bool inDefaults = false;
  for (const Element& e : all) {
    if (is(e, 1, 12)) {
      inDefaults = true;
      continue;
    }
    if (inDefaults && is(e, 1, 13)) break;
    if (inDefaults) defaults.descriptor.push_back(e);
  }
  ASSERT_FALSE(defaults.descriptor.empty());
  const std::vector<Picture> pictures = picturesOf(all);
  ASSERT_EQ(pictures.size(), 3u);
  const auto first = statesAtPrimitives(pictures[0], defaults);
  ASSERT_EQ(first.size(), 7u);
  for (size_t i = 1; i < 3; ++i) {
    const auto later = statesAtPrimitives(pictures[i], defaults);
    ASSERT_EQ(later.size(), first.size()) << i;
    for (size_t k = 0; k < first.size(); ++k)
      EXPECT_TRUE(later[k] == first[k]) << "picture " << i << ", primitive " << k;
  }
  // The states are not trivially equal: the canvas's attributes are there.
  EXPECT_EQ(first[0].at({5, 3}), (Bytes{0, 4}));        // line width
  EXPECT_EQ(first[0].at({5, 4}), (Bytes{255, 0, 0}));   // line colour
  EXPECT_EQ(first[0].at({3, 3}), (Bytes{0, 255, 255})); // auxiliary colour
  EXPECT_EQ(first[0].at({3, 6}), (Bytes{0, 1}));        // clip on
  EXPECT_EQ(first[0].at({5, 22}), (Bytes{0, 2}));       // pattern
  EXPECT_EQ(first[0].count({5, 32}), 1u);               // its table
}

// SCALING MODE metric gives the millimetres of one VDC unit, one pixel.
TEST(DriverPictures, MetricScaleIsTheCanvasResolution) {
  struct Case {
    const char* options;
    float factor;
    const char* text;
  };
  const Case cases[] = {
      {"100x75 4", 0.25f, "SCALE_MODE metric 0.25;"},
      {"160x90 2.5", 0.4f, "SCALE_MODE metric 0.4;"},
      {"", 1.0f, "SCALE_MODE metric 1;"},
  };
  for (const Case& c : cases) {
    const std::string b = written("metric", c.options, [] { rzLine(0, 0, 10, 10); });
    const Bytes bytes(b.begin(), b.end());
    std::vector<Element> all;
    walk(bytes, 0, bytes.size(), &all);
    const std::vector<Element> modes = only(all, 2, 1);
    ASSERT_EQ(modes.size(), 1u) << c.options;
    EXPECT_EQ(modes[0].word(0), 1) << c.options;
    float f = 0;
    const uint32_t bits = (uint32_t(modes[0].data[2]) << 24) | (uint32_t(modes[0].data[3]) << 16) |
                          (uint32_t(modes[0].data[4]) << 8) | modes[0].data[5];
    std::memcpy(&f, &bits, 4);
    EXPECT_EQ(f, c.factor) << c.options;
    const std::string t =
        written("metrict", std::string(c.options) + " -t", [] { rzLine(0, 0, 10, 10); });
    EXPECT_NE(t.find(c.text), std::string::npos) << t.substr(0, 1200);
  }
  // "100x75 4": 400 x 300 VDC units of a quarter millimetre are 100 x 75 mm.
  const std::vector<Element> all = elementsWritten("metric_ext", [] {});
  const std::vector<Element> ext = only(all, 2, 6);
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_EQ((ext[0].word(2) - ext[0].word(0)) * 0.25, 100.0);
  EXPECT_EQ((ext[0].word(3) - ext[0].word(1)) * 0.25, 75.0);
}

// Calls a caller might make with values no metafile element can carry:
// each is drawn clamped or not at all, and every element stays valid.
TEST(DriverPictures, BadInputWritesOnlyValidElements) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  auto draw = [&] {
    rzArc(100, 100, 50, 50, nan, 90);
    rzSector(100, 100, 50, 50, 0, inf);
    rzSector(100, 100, 50, 50, -inf, 10);
    rzSector(100, 100, 50, 50, 1e300, -1e300);
    rzArc(100, 100, 0, 50, 0, 90);
    rzArc(100, 100, 50, -4, 0, 90);
    rzArc(100, 100, 1, 1, 0, 90);
    rzSector(100, 100, 2, 1, 10, 80);
    rzArc(2000000000, 100, 50, 50, 0, 90);
    rzSector(100, -2000000000, 50, 50, 0, 90);
    rzSector(100, 100, 2000000000, 2000000000, 10, 20);
    rzMarkSize(-5);
    rzMark(50, 50);
    rzLineWidth(-3);
    rzLine(-2000000000, 5, 2000000000, 200);
    rzLineStyle(-7);
    rzLine(1, 1, 2, 2);
    rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_PLAIN, -2147483647);
    rzText(20, 20, "huge");
    rzLine(10, 10, 10, 10);
  };
  const std::vector<Element> all = elementsWritten("bad", draw);
  int arcs = 0;
  for (const Element& e : all) {
    if (is(e, 4, 18) || is(e, 4, 19)) {
      ++arcs;
      const int cx = e.word(0), cy = e.word(1);
      EXPECT_FALSE(e.word(2) == cx && e.word(3) == cy) << "first diameter of length 0";
      EXPECT_FALSE(e.word(4) == cx && e.word(5) == cy) << "second diameter of length 0";
      EXPECT_FALSE(e.word(6) == 0 && e.word(7) == 0) << "start vector 0";
      EXPECT_FALSE(e.word(8) == 0 && e.word(9) == 0) << "end vector 0";
    }
    if (is(e, 5, 7) || is(e, 5, 3)) {
      EXPECT_GE(e.word(0), 0) << "size or width";
    }
    if (is(e, 5, 2)) {
      EXPECT_GE(e.word(0), 1) << "line type";
    }
    if (is(e, 5, 15)) {
      EXPECT_GE(e.word(0), 0) << "character height";
    }
    if (is(e, 2, 6)) {
      EXPECT_LT(e.word(0), e.word(2)) << "extent without width";
      EXPECT_LT(e.word(1), e.word(3)) << "extent without height";
    }
  }
  // The huge-angle sector and the two of one and two pixels; none of a
  // NaN or infinite angle, no size or a point outside the VDC range.
  EXPECT_EQ(arcs, 3);
  const std::string text = written("badt", "-t", draw);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("MARKER_SIZE -"), std::string::npos);
  EXPECT_EQ(text.find("LINE_WIDTH -"), std::string::npos);
}

} // namespace

namespace {

// The clear-text file up to the first picture body, as the canvas writes
// it (the blanks left of the reserved lines dropped): the descriptor with
// exact real limits, the background in the picture descriptor, the clip
// elements after BEGIN PICTURE BODY.
TEST(DriverPictures, ClearTextHeaderAsWritten) {
  std::string text = written("header", "-t 32767x32767", [] {});
  std::string kept;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    if (!line.empty()) kept += line + "\n";
    at = end + 1;
  }
  const std::string fonts =
      "FONT_LIST\n"
      "         \"SYSTEM\"\n         \"COURIER\"\n         \"TIMES_ROMAN\"\n"
      "         \"HELVETICA\"\n         \"SYSTEM_BOLD\"\n         \"COURIER_BOLD\"\n"
      "         \"TIMES_ROMAN_BOLD\"\n         \"HELVETICA_BOLD\"\n         \"SYSTEM_ITALIC\"\n"
      "         \"COURIER_ITALIC\"\n         \"TIMES_ROMAN_ITALIC\"\n"
      "         \"HELVETICA_ITALIC\"\n         \"SYSTEM_BOLDITALIC\"\n"
      "         \"COURIER_BOLDITALIC\"\n         \"TIMES_ROMAN_BOLDITALIC\"\n"
      "         \"HELVETICA_BOLDITALIC\";\n";
  const std::string want = "BEGMF\"RZ - Rzpaint, Norvane/OSTROVA\";\n"
                           "MF_VERSION 1;\n"
                           "MF_DESC\"RZ generated\";\n"
                           "VDC_TYPE integer;\n"
                           "INTEGER_PREC -32768 , 32767;\n"
                           "REAL_PREC -2147483649 , 2147483648 , 9;\n"
                           "INDEX_PREC -32768 , 32767;\n"
                           "COLR_PREC 255;\n"
                           "COLR_INDEX_PREC 255;\n"
                           "MAX_COLR_INDEX 255;\n"
                           "COLR_VALUE_EXT 0 0 0\n"
                           "               255 255 255;\n"
                           "MF_ELEM_LIST \"drawing_plus  \";\n"
                           "BEG_MF_DEFAULTS;\n"
                           "VDC_INTEGER_PREC -32768 , 32767;\n"
                           "INT_STYLE SOLID;\n"
                           "EDGE_VIS OFF;\n"
                           "END_MF_DEFAULTS;\n" +
                           fonts +
                           "BEG_PIC\"Picture x\";\n"
                           "SCALE_MODE metric 1;\n"
                           "COLR_MODE direct;\n"
                           "LINE_WIDTH_MODE abstract;\n"
                           "MARKER_SIZE_MODE abstract;\n"
                           "VDC_EXT 0 0 32767 32767;\n"
                           "BACK_COLR 255 255 255;\n"
                           "BEG_PIC_BODY;\n"
                           "CLIP_RECT 0 0 32767 32767;\n"
                           "CLIP OFF;\n"
                           "VDC_INTEGER_PREC -32768 , 32767;\n"
                           "VDC_REAL_PREC -32768.99998474121 , 32767.99998474121 , 5;\n"
                           "AUX_COLR 255 255 255;\n";
  EXPECT_EQ(kept.substr(0, want.size()), want);
}

} // namespace
