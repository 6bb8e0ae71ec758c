// The CGM canvas driver: what drawing on a CGM canvas writes, read back by
// a small element walker of the binary encoding written here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/writer/driver_state.h"
#include "element_walker.h"
#include "graphics/rz.h"

namespace {

using namespace cgmwalk;

// The process id keeps test programs that run at the same time apart; within one process the tag
// must differ between metafiles that are open together, as two_a and two_b do.
std::string tempPath(const char* tag) {
  return testing::TempDir() + "cgm_drv_" + tag + "_" + std::to_string(getpid()) + ".cgm";
}

// A CGM canvas on a temporary file, killed (and the file read) on demand.
struct Metafile {
  std::string path;
  RzCanvas* canvas = nullptr;
  // The library takes one data string, the file name and then the options after a space, such as
  // "/tmp/a.cgm 100x50 4". A refused string leaves canvas null, so the tests assert on it before
  // drawing. The new canvas becomes the active one, which the rz calls without a canvas argument
  // draw on.
  explicit Metafile(const char* tag, const std::string& options = "") : path(tempPath(tag)) {
    const std::string data = path + (options.empty() ? "" : " " + options);
    canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    if (canvas) rzActivate(canvas);
  }
  // The canvas must be killed before the file is read, since that ends the last picture and the
  // metafile. Setting canvas to null keeps the destructor from killing it twice, and nothing taken
  // from the canvas, such as its table or record, may be used after this call.
  std::vector<Element> close() {
    if (canvas) rzKillCanvas(canvas);
    canvas = nullptr;
    return elementsOf(path);
  }
  // A failed ASSERT returns from the test before close(), so the canvas may still be alive here.
  // It is killed first and the file removed afterwards.
  ~Metafile() {
    if (canvas) rzKillCanvas(canvas);
    std::remove(path.c_str());
  }
};

// Flattens the VDC EXTENT elements (class 2, id 6) in file order, four 16-bit words for each: low
// x, low y, high x, high y. A file of two pictures therefore gives eight numbers. At 32-bit
// precision the words would be halves of coordinates, so the -p24 test compares bytes instead.
std::vector<int> extents(const std::vector<Element>& all) {
  std::vector<int> out;
  for (const Element& e : only(all, 2, 6))
    for (size_t i = 0; i < 4; ++i)
      out.push_back(e.word(i));
  return out;
}

TEST(DriverElements, ContextRecordAndPendingPlayer) {
  RzContext** ctx = rzContextCgm();
  ASSERT_NE(ctx, nullptr);
  ASSERT_NE(*ctx, nullptr);
  EXPECT_EQ((*ctx)->caps, 0xF0F6CADDu);
  EXPECT_EQ((*ctx)->play, &cgmPlay);
  EXPECT_EQ((*ctx)->registerCallback, &cgmRegisterCallback);
  // This test creates no canvas to play onto, and the call is expected to report -1 rather than
  // play anything.
  EXPECT_EQ(rzPlay(ctx, 0, 10, 0, 10, const_cast<char*>("x.cgm")), -1);
}

TEST(DriverElements, OnlyAFileNameGivesTheWholeBinaryStructure) {
  Metafile m("plain");
  ASSERT_NE(m.canvas, nullptr);
  int w = 0, h = 0;
  double wmm = 0, hmm = 0;
  rzGetCanvasSize(&w, &h, &wmm, &hmm);
  // Without a size option the canvas takes the highest positive coordinate of the default 16-bit
  // precision.
  EXPECT_EQ(w, 32767);
  EXPECT_EQ(h, 32767);
  EXPECT_EQ(m.canvas->record->bpp, 24);
  const std::vector<Element> all = m.close();
  std::vector<std::pair<int, int>> ids;
  for (const Element& e : all)
    ids.emplace_back(e.cls, e.id);
  // Pairs of element class and id in file order. The entries after {1, 12}, METAFILE DEFAULTS
  // REPLACEMENT, up to {1, 13} are the elements nested in it, which the walker lists as well. {0,
  // 3} begins the picture, {0, 4} its body, {0, 5} ends the picture and {0, 2} the metafile. A
  // change in the order of the defaults shows up here first.
  const std::vector<std::pair<int, int>> expected = {{0, 1},
                                                     {1, 1},
                                                     {1, 2},
                                                     {1, 3},
                                                     {1, 4},
                                                     {1, 5},
                                                     {1, 6},
                                                     {1, 7},
                                                     {1, 8},
                                                     {1, 9},
                                                     {1, 10},
                                                     {1, 11},
                                                     {1, 12},
                                                     {3, 1},
                                                     {5, 22},
                                                     {5, 30},
                                                     {1, 13},
                                                     {0, 3},
                                                     {2, 1},
                                                     {2, 2},
                                                     {2, 3},
                                                     {2, 4},
                                                     {2, 6},
                                                     {2, 7}, // the background, a descriptor
                                                     {0, 4},
                                                     {3, 5}, // clip elements in the body
                                                     {3, 6},
                                                     {3, 1},
                                                     {3, 2},
                                                     {3, 3},
                                                     // the library's defaults through the slots
                                                     {3, 3}, // the background, as AUX_COLR
                                                     {5, 8},
                                                     {5, 14},
                                                     {5, 23},
                                                     {5, 4},
                                                     {3, 4},
                                                     {5, 2},
                                                     {5, 3},
                                                     {5, 24},
                                                     {5, 22},
                                                     {5, 22},
                                                     {5, 15},
                                                     {5, 10},
                                                     {5, 18},
                                                     {5, 6},
                                                     {5, 7},
                                                     {0, 5},
                                                     {0, 2}};
  EXPECT_EQ(ids, expected);
  // Nothing was drawn, so there is no drawing box and the extent falls back to the whole canvas.
  EXPECT_EQ(extents(all), (std::vector<int>{0, 0, 32767, 32767}));
  // A string in the binary encoding starts with its length byte, which is skipped here.
  EXPECT_EQ(std::string(all[0].data.begin() + 1, all[0].data.end()),
            "RZ - Rzpaint, Norvane/OSTROVA");
  // The 16 at the front is one length byte for each of the 16 font names; the other terms are the
  // lengths of the names, in list order. A font added to the list needs its own length here and
  // one more in the first term.
  EXPECT_EQ(only(all, 1, 13)[0].data.size(),
            16u + 6 + 7 + 11 + 9 + 11 + 12 + 16 + 14 + 13 + 14 + 18 + 16 + 17 + 18 + 22 + 20);
  // The descriptor LibreOffice reads: reals as 32-bit floats (floating, 9
  // exponent and 23 fraction bits), colour indexes of 16 bits, MAXIMUM
  // COLOUR INDEX 255 in two bytes, and SCALING MODE metric with the
  // millimetres of one pixel (1.0 at 1 pixel a millimetre) as a float.
  EXPECT_EQ(only(all, 1, 5)[0].data, (Bytes{0, 0, 0, 9, 0, 23}));
  EXPECT_EQ(only(all, 1, 8)[0].word(0), 16);
  EXPECT_EQ(only(all, 1, 9)[0].data, (Bytes{0, 255}));
  // The word 1 selects metric scaling, and 3F 80 00 00 is 1.0 as a 32-bit IEEE float.
  EXPECT_EQ(only(all, 2, 1)[0].data, (Bytes{0, 1, 0x3F, 0x80, 0, 0}));
  // Defaults: background white, black foreground, marker type 1 (plus: 2), size 10.
  EXPECT_EQ(only(all, 2, 7)[0].data, (Bytes{255, 255, 255}));
  // The first AUXILIARY COLOUR belongs to the start of the picture body; the second, at index 1,
  // comes from the library pushing its background.
  EXPECT_EQ(only(all, 3, 3).at(1).data, (Bytes{255, 255, 255}));
  EXPECT_EQ(only(all, 5, 6)[0].word(0), 3);
  EXPECT_EQ(only(all, 5, 7)[0].word(0), 10);
  EXPECT_EQ(only(all, 5, 10)[0].word(0), 1);
  EXPECT_EQ(only(all, 5, 15)[0].word(0), 4); // 12 pt -> 4 mm -> 4 px
  EXPECT_EQ(only(all, 5, 18)[0].word(0), 1); // base left: LEFT, BASE
  EXPECT_EQ(only(all, 5, 18)[0].word(1), 4);
}

// The size is given in millimetres and the resolution in pixels a millimetre: 100 x 50 at 4 gives
// 400 x 200 pixels.
TEST(DriverElements, GivenSizeFixesEveryExtent) {
  Metafile m("sized", "100x50 4");
  ASSERT_NE(m.canvas, nullptr);
  EXPECT_EQ(m.canvas->record->width, 400);
  EXPECT_EQ(m.canvas->record->height, 200);
  // The line leaves the canvas on all four sides, yet the extent must stay at the given size. The
  // flush then begins a second picture, which is why the same four numbers are expected twice.
  rzLine(-50, -60, 900, 700);
  rzFlush();
  const std::vector<Element> all = m.close();
  EXPECT_EQ(extents(all), (std::vector<int>{0, 0, 400, 200, 0, 0, 400, 200}));
}

TEST(DriverElements, DrawingBoxAndClipBoxDecideTheExtent) {
  {
    Metafile m("drawbox");
    ASSERT_NE(m.canvas, nullptr);
    rzLine(10, 20, 30, 5);
    const std::vector<Element> all = m.close();
    EXPECT_EQ(extents(all), (std::vector<int>{10, 5, 30, 20}));
    // The line keeps its end points in the order they were given, (10, 20) then (30, 5); just the
    // extent sorts them into low and high corners.
    const Element line = only(all, 4, 1).at(0);
    EXPECT_EQ(line.data.size(), 8u);
    EXPECT_EQ(line.word(0), 10);
    EXPECT_EQ(line.word(1), 20);
    EXPECT_EQ(line.word(2), 30);
    EXPECT_EQ(line.word(3), 5);
  }
  {
    Metafile m("clipbox");
    ASSERT_NE(m.canvas, nullptr);
    rzLine(10, 20, 30, 5);
    // The arguments are low x, high x, low y, high y. With clip areas set, the extent is their
    // union: x from min(100, 50) to max(200, 120), y from min(100, 120) to max(150, 300). The line
    // drawn earlier, which reaches down to (10, 5), does not count.
    rzClipArea(100, 200, 100, 150);
    rzClipArea(50, 120, 120, 300);
    const std::vector<Element> all = m.close();
    EXPECT_EQ(extents(all), (std::vector<int>{50, 100, 200, 300}));
  }
}

TEST(DriverElements, FlushStartsPicturesWhoseExtentsKeepGrowing) {
  Metafile m("flush");
  ASSERT_NE(m.canvas, nullptr);
  rzLine(10, 10, 20, 20);
  rzFlush();
  rzLine(5, 15, 8, 40);
  rzFlush();
  const std::vector<Element> all = m.close();
  // Two flushes give three pictures, the last one empty and ended by the kill. The drawing box is
  // not reset between them: the second line widens 10, 10, 20, 20 to 5, 10, 20, 40, and the empty
  // third picture repeats that box.
  EXPECT_EQ(only(all, 0, 3).size(), 3u);
  EXPECT_EQ(only(all, 0, 5).size(), 3u);
  EXPECT_EQ(extents(all), (std::vector<int>{10, 10, 20, 20, 5, 10, 20, 40, 5, 10, 20, 40}));
}

TEST(DriverElements, ANothingDrawnMetafileHasTheCanvasAsExtent) {
  Metafile m("empty", "-p24");
  ASSERT_NE(m.canvas, nullptr);
  // 8388607 is 2^23 - 1, the highest signed 24-bit value.
  EXPECT_EQ(m.canvas->record->width, 8388607);
  const std::vector<Element> all = m.close();
  // The 24-bit range of the canvas, written at 32 bits (LibreOffice reads
  // no 24-bit VDC).
  const Element ext = only(all, 2, 6).at(0);
  ASSERT_EQ(ext.data.size(), 16u);
  EXPECT_EQ(ext.data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0, 0x7F, 0xFF, 0xFF}));
  // VDC INTEGER PRECISION occurs in the defaults block and again in the picture body; both must
  // announce the 32 bits that are really written, or a reader would split the coordinates wrongly.
  for (const Element& e : only(all, 3, 1))
    EXPECT_EQ(e.word(0), 32);
}

TEST(DriverElements, DataStringOptions) {
  // What one option string must yield; encodingText is 1 where the text encoding is expected, and
  // xRes is in pixels a millimetre. In "-t 20x10 2.5" the width is 20 * 2.5 = 50 and the height 10
  // * 2.5 = 25.
  struct Case {
    const char* options;
    int width, height, encodingText, vdcBits;
    double xRes;
  };
  const Case cases[] = {
      {"-p32", 2147483647, 2147483647, 0, 32, 1.0},
      {"-p12", 32767, 32767, 0, 16, 1.0}, // not a readable precision: ignored
      {"-p", 32767, 32767, 0, 16, 1.0},
      {"-t 20x10 2.5", 50, 25, 1, 16, 2.5},
      {"-5", 32767, 32767, 0, 16, 1.0},    // no canvas of negative size
      {"-3x10", 32767, 32767, 0, 16, 1.0}, // no canvas of negative size
      {"-x -t", 32767, 32767, 1, 16, 1.0},
      {"100000x10", 32767, 10, 0, 16, 1.0},         // no wider than the VDC range
      {"10x10 2 -t -p32 -p24", 20, 20, 1, 32, 2.0}, // a fifth option word is ignored
  };
  for (const Case& c : cases) {
    // Each round opens the same path again, which works because the previous Metafile is
    // destroyed, and its file removed, at the end of its round.
    Metafile m("opts", c.options);
    ASSERT_NE(m.canvas, nullptr) << c.options;
    const RzCanvasRecord* r = m.canvas->record;
    // The encoding and the coordinate precision are kept in the driver's own state, so it is read
    // directly; the pointer holds no longer than the canvas does.
    const CgmDriverState* s = static_cast<const CgmDriverState*>(r->driverData);
    EXPECT_EQ(r->width, c.width) << c.options;
    EXPECT_EQ(r->height, c.height) << c.options;
    EXPECT_EQ(s->encoding, c.encodingText ? 2 : 1) << c.options;
    EXPECT_EQ(s->vdcBits, c.vdcBits) << c.options;
    EXPECT_DOUBLE_EQ(r->xRes, c.xRes) << c.options;
  }
  Metafile p32("mm", "-p32");
  ASSERT_NE(p32.canvas, nullptr);
  // At the default of one pixel a millimetre the largest 32-bit width must come out exactly, which
  // a double can hold.
  EXPECT_DOUBLE_EQ(p32.canvas->record->widthMM, 2147483647.0);
}

TEST(DriverElements, RefusedDataStrings) {
  // A name of 300 letters is longer than the 255 bytes Linux file systems commonly allow for one
  // name.
  const std::string longName = testing::TempDir() + std::string(300, 'n');
  // An empty string, one of blanks alone, a directory that does not exist and an overlong name
  // must each give null, not a canvas without a file.
  const char* refused[] = {"", "   ", "/nonexistent-dir/a.cgm -t", longName.c_str()};
  for (const char* data : refused) {
    EXPECT_EQ(rzCreateCanvas(rzContextCgm(), const_cast<char*>(data)), nullptr) << data;
  }
  EXPECT_EQ(rzCreateCanvas(rzContextCgm(), nullptr), nullptr);
}

TEST(DriverElements, AttributeMappings) {
  Metafile m("attrs");
  ASSERT_NE(m.canvas, nullptr);
  // The slots are called directly so that each value reaches the driver unfiltered by the library.
  // They return the library's value even where the file gets another number, and the reference
  // ends with the canvas at close().
  RzDriverTable& t = m.canvas->record->table;
  for (int type = 0; type <= 9; ++type)
    EXPECT_EQ(t.markType(type), type);
  for (int style = 0; style <= 4; ++style)
    EXPECT_EQ(t.interiorStyle(style), style);
  for (int h = 0; h <= 5; ++h)
    EXPECT_EQ(t.hatch(h), h);
  EXPECT_EQ(t.lineStyle(3), 3);
  EXPECT_EQ(t.backOpacity(1), 1);
  EXPECT_EQ(t.backOpacity(0), 0);
  EXPECT_EQ(t.textAlignment(6), 6);
  // Clip mode 2 is answered with 0, the mode that is in force afterwards.
  EXPECT_EQ(t.clip(2), 0);
  const std::vector<Element> all = m.close();
  // Library and file number the markers differently: types 0 to 3 become 2 (plus), 3 (asterisk), 4
  // (circle) and 5 (cross). Several library types share the dot, 1, so the mapping cannot be
  // reversed.
  std::vector<int> marks;
  for (const Element& e : only(all, 5, 6))
    marks.push_back(e.word(0));
  // default push first, then 0..9
  EXPECT_EQ(marks, (std::vector<int>{3, 2, 3, 4, 5, 1, 1, 4, 1, 1, 0}));
  std::vector<int> styles;
  for (const Element& e : only(all, 5, 22))
    styles.push_back(e.word(0));
  // defaults (SOLID in the defaults block, hatch's HATCH, solid), then 0..4,
  // then each hatch followed by HATCH.
  EXPECT_EQ(styles, (std::vector<int>{1, 3, 1, 1, 3, 2, 2, 0, 3, 3, 3, 3, 3, 3}));
  std::vector<int> hatches;
  for (const Element& e : only(all, 5, 24))
    hatches.push_back(e.word(0));
  // The first 1 is the default push, then hatches 0 to 5 follow. Numbers 2 and 3 do not simply
  // move up by one: they become 4 and 3, the standard's negative and positive slopes.
  EXPECT_EQ(hatches, (std::vector<int>{1, 1, 2, 4, 3, 5, 6}));
  // Line types count from 1 in the file, so style 3 is written as 4, dash-dot.
  EXPECT_EQ(only(all, 5, 2).back().word(0), 4);
  const std::vector<Element> tr = only(all, 3, 4);
  EXPECT_EQ(tr.at(tr.size() - 2).word(0), 1);
  EXPECT_EQ(tr.back().word(0), 0);
  // Alignment 6 becomes horizontal 3 (right) and vertical 5 (bottom).
  const Element align = only(all, 5, 18).back();
  EXPECT_EQ(align.word(0), 3);
  EXPECT_EQ(align.word(1), 5);
  EXPECT_EQ(align.data.size(), 4u + 8u); // two 32-bit float reals
  EXPECT_EQ(only(all, 3, 6).size(), 1u); // clip(2) wrote nothing
}

// A rectangle outline is a closed polyline, so its width reaches the
// reader; the interior style is left alone, and hollow maps to HOLLOW,
// never EMPTY.
TEST(DriverElements, RectIsAClosedPolylineAndHollowIsNotEmpty) {
  Metafile m("rect");
  ASSERT_NE(m.canvas, nullptr);
  rzLineWidth(4);
  rzRect(1, 5, 2, 6);
  // Reads the style back after the outline: still 0, which the driver writes as solid.
  EXPECT_EQ(rzInteriorStyle(-1), 0);
  rzInteriorStyle(RZ_INTERIOR_HOLLOW);
  rzRect(1, 5, 2, 6);
  const std::vector<Element> all = m.close();
  EXPECT_TRUE(only(all, 4, 11).empty());
  const std::vector<Element> lines = only(all, 4, 1);
  ASSERT_EQ(lines.size(), 2u);
  for (const Element& e : lines) {
    // Five points, starting at the low corner and repeating it at the end: (1, 2), (5, 2), (5, 6),
    // (1, 6), (1, 2). The closing point brings the element to 20 bytes.
    const int want[10] = {1, 2, 5, 2, 5, 6, 1, 6, 1, 2};
    ASSERT_EQ(e.data.size(), 20u);
    for (size_t i = 0; i < 10; ++i)
      EXPECT_EQ(e.word(i), want[i]) << i;
  }
  EXPECT_EQ(only(all, 5, 3).back().word(0), 4);
  std::vector<int> styles;
  for (const Element& e : only(all, 5, 22))
    styles.push_back(e.word(0));
  // The defaults block's SOLID, the pushed hatch's HATCH and solid; the
  // rectangles write none (the library keeps hollow to itself).
  EXPECT_EQ(styles, (std::vector<int>{1, 3, 1}));
  // Since the library never passed hollow on to the driver in this test, the mapping is checked by
  // calling it directly.
  EXPECT_EQ(cgmMapInteriorStyle(RZ_INTERIOR_HOLLOW), 0);
  EXPECT_EQ(extents(all), (std::vector<int>{1, 2, 5, 6}));
}

TEST(DriverElements, PolyModesAndPatterns) {
  Metafile m("poly");
  ASSERT_NE(m.canvas, nullptr);
  int pts[6] = {1, 2, 30, 4, 5, 60};
  RzDriverTable& t = m.canvas->record->table;
  // The same three points go through four modes, which together must leave two polylines and one
  // polygon. Mode 2 comes first and is the closed one: its polyline has a fourth point, equal to
  // the first.
  t.poly(2, pts, 3);
  t.poly(0, pts, 3);
  t.poly(1, pts, 3);
  t.poly(7, pts, 3);
  const unsigned char bits[4] = {1, 0, 0, 1};
  const long colours[2] = {0xFF0000, 0x0000FF};
  rzStipple(2, 2, bits);
  rzPattern(2, 1, colours);
  const std::vector<Element> all = m.close();
  const std::vector<Element> lines = only(all, 4, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].data.size(), 16u);
  EXPECT_EQ(lines[0].word(6), 1);
  EXPECT_EQ(lines[0].word(7), 2);
  EXPECT_EQ(lines[1].data.size(), 12u);
  ASSERT_EQ(only(all, 4, 7).size(), 1u);
  // A stipple and a pattern both become PATTERN TABLE elements, each under an index of its own, so
  // the second does not overwrite the first. The colours start after four 16-bit words (index,
  // width, height, colour precision), hence the 8 bytes skipped below.
  const std::vector<Element> pats = only(all, 5, 32);
  ASSERT_EQ(pats.size(), 2u);
  EXPECT_EQ(pats[0].word(0), 1);
  EXPECT_EQ(pats[1].word(0), 2);
  // stipple: foreground black where set, background white elsewhere
  EXPECT_EQ(Bytes(pats[0].data.begin() + 8, pats[0].data.end()),
            (Bytes{0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(Bytes(pats[1].data.begin() + 8, pats[1].data.end()), (Bytes{255, 0, 0, 0, 0, 255}));
  const std::vector<Element> patIndex = only(all, 5, 25);
  ASSERT_EQ(patIndex.size(), 2u);
  EXPECT_EQ(patIndex[1].word(0), 2);
  EXPECT_EQ(extents(all), (std::vector<int>{1, 2, 30, 60}));
}

TEST(DriverElements, PixelIsASmallMarker) {
  {
    Metafile m("pixel");
    ASSERT_NE(m.canvas, nullptr);
    // Type 4 is written as the dot and the size is 1 already, so a pixel needs no marker changes
    // and the sequence below holds just markers and colours. The black pixel matches the current
    // colour; the green one sets its colour first and puts black back afterwards.
    rzMarkType(4);
    rzMarkSize(1);
    m.canvas->record->table.pixel(3, 4, 0x000000);
    m.canvas->record->table.pixel(5, 6, 0x00FF00);
    const std::vector<Element> all = m.close();
    std::vector<std::pair<int, int>> seq;
    bool seen = false;
    for (const Element& e : all) {
      if (e.cls == 4 && e.id == 3) seen = true;
      if (seen && !(e.cls == 0)) seq.emplace_back(e.cls, e.id);
    }
    EXPECT_EQ(seq, (std::vector<std::pair<int, int>>{{4, 3}, {5, 8}, {4, 3}, {5, 8}}));
    EXPECT_EQ(only(all, 5, 8).back().data, (Bytes{0, 0, 0}));
  }
  {
    Metafile m("pixel2");
    ASSERT_NE(m.canvas, nullptr);
    // Here the marker still has its default type and size, so the pixel has to set both and then
    // restore them; otherwise later markers would be drawn as tiny dots.
    m.canvas->record->table.pixel(3, 4, 0x000000);
    const std::vector<Element> all = m.close();
    const size_t n = all.size();
    ASSERT_GE(n, 6u);
    // MARKER_TYPE dot, MARKER_SIZE 1, MARKER, MARKER_SIZE 10, MARKER_TYPE plus, END_PIC, END_MF
    EXPECT_EQ(all[n - 7].id, 6);
    EXPECT_EQ(all[n - 7].word(0), 1);
    EXPECT_EQ(all[n - 6].id, 7);
    EXPECT_EQ(all[n - 5].id, 3);
    EXPECT_EQ(all[n - 4].word(0), 10);
    EXPECT_EQ(all[n - 3].word(0), 3);
  }
}

TEST(DriverElements, SmallArcsKeepTheirAngles) {
  Metafile m("arc");
  ASSERT_NE(m.canvas, nullptr);
  // The arguments are centre, full width and height, and two angles in degrees. Width 10 means
  // radius 5, so the axis end points below lie at 55.
  m.canvas->record->table.arc(50, 50, 10, 10, 10.0, 80.0);
  m.canvas->record->table.sector(50, 50, 4, 2, 200.0, 300.0);
  const std::vector<Element> all = m.close();
  const Element a = only(all, 4, 18).at(0);
  ASSERT_EQ(a.data.size(), 20u);
  EXPECT_EQ(a.word(0), 50);
  EXPECT_EQ(a.word(2), 55);
  EXPECT_EQ(a.word(5), 55);
  // Words 6 to 9 are the start and end directions. Rounded to whole pixels on the arc itself, 10
  // degrees at radius 5 would be (5, 1), or 11.3 degrees; the tolerance of 0.01 therefore requires
  // longer vectors.
  EXPECT_NEAR(std::atan2(a.word(7), a.word(6)) * 180 / M_PI, 10.0, 0.01);
  EXPECT_NEAR(std::atan2(a.word(9), a.word(8)) * 180 / M_PI, 80.0, 0.01);
  const Element s = only(all, 4, 19).at(0);
  ASSERT_EQ(s.data.size(), 22u);
  EXPECT_EQ(s.word(10), 0); // pie
  // The ellipse's own proportions: (2 cos a, 1 sin a).
  EXPECT_NEAR(std::atan2(s.word(7), s.word(6)),
              std::atan2(std::sin(200 * M_PI / 180), 2 * std::cos(200 * M_PI / 180)), 1e-3);
  // The box takes in the whole circle, 50 - 5 to 50 + 5, although the arc covers just part of it;
  // the small sector lies inside.
  EXPECT_EQ(extents(all), (std::vector<int>{45, 45, 55, 55}));
}

TEST(DriverElements, ImagesBecomeCellArrays) {
  Metafile m("image");
  ASSERT_NE(m.canvas, nullptr);
  // 2 x 2 image, line 0 at the bottom: red green / blue white on top.
  const unsigned char r[4] = {255, 0, 0, 255}, g[4] = {0, 255, 0, 255}, b[4] = {0, 0, 255, 255};
  m.canvas->record->table.putImageRectRGB(2, 2, r, g, b, 10, 20, 4, 6, 0, 1, 0, 1);
  const unsigned char idx[4] = {1, 0, 0, 1};
  const long pal[2] = {0x102030, 0xFFFFFF};
  m.canvas->record->table.putImageRectMap(2, 2, idx, pal, 0, 0, 2, 2, 0, 0, 0, 1);
  const std::vector<Element> all = m.close();
  const std::vector<Element> cells = only(all, 4, 9);
  ASSERT_EQ(cells.size(), 2u);
  const Element& c = cells[0];
  // The first corner is the top left, (10, 20 + 6), and the second the bottom right, (10 + 4, 20),
  // which is why the top row must come first in the data. Word 8 is the colour precision and word
  // 9 says that the cells are packed, not run-length coded.
  EXPECT_EQ(c.word(0), 10);
  EXPECT_EQ(c.word(1), 26);
  EXPECT_EQ(c.word(2), 14);
  EXPECT_EQ(c.word(3), 20);
  EXPECT_EQ(c.word(6), 2);
  EXPECT_EQ(c.word(7), 2);
  EXPECT_EQ(c.word(8), 8);
  EXPECT_EQ(c.word(9), 1);
  // top row first: image line 1 (blue, white), then line 0 (red, green), rows padded
  EXPECT_EQ(Bytes(c.data.begin() + 20, c.data.end()),
            (Bytes{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
  EXPECT_EQ(Bytes(cells[1].data.begin() + 20, cells[1].data.end()),
            (Bytes{0x10, 0x20, 0x30, 0, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(extents(all), (std::vector<int>{0, 0, 14, 26}));
}

TEST(DriverElements, TextGrowsTheBoxByItsAlignment) {
  Metafile m("text");
  ASSERT_NE(m.canvas, nullptr);
  int w = 0, h = 0;
  rzTextSize("Hello", &w, &h);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  rzTextAlignment(RZ_ALIGN_TOP_RIGHT);
  rzText(100, 100, "Hello");
  const std::vector<Element> all = m.close();
  const Element t = only(all, 4, 4).at(0);
  EXPECT_EQ(t.word(0), 100);
  // The flag 1 marks the string as final, with no continuation to follow; the byte after these
  // three words is the string's length, 5.
  EXPECT_EQ(t.word(2), 1);
  EXPECT_EQ(t.data[6], 5);
  // The anchor is the text's top right corner, so the box reaches left by the width and down by
  // the height.
  EXPECT_EQ(extents(all), (std::vector<int>{100 - w, 100 - h, 100, 100}));
}

TEST(DriverElements, FontIndexAndHeight) {
  Metafile m("font", "1000x1000 3");
  ASSERT_NE(m.canvas, nullptr);
  rzFont(RZ_TYPEFACE_SERIF, RZ_FONT_BOLD_ITALIC,
         28);                                   // times roman bold italic, 28 pt -> 10 mm -> 30 px
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, -17); // helvetica, 17 pixels
  int face = -1, style = -1, size = 0;
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_BOLD, 12);
  rzGetFont(&face, &style, &size);
  // The file still gets the system face's own index, 5, as the last entry of idx shows.
  EXPECT_EQ(face, 1); // the system face is reported as courier
  const std::vector<Element> all = m.close();
  std::vector<int> idx, heights;
  for (const Element& e : only(all, 5, 10))
    idx.push_back(e.word(0));
  for (const Element& e : only(all, 5, 15))
    heights.push_back(e.word(0));
  EXPECT_EQ(idx, (std::vector<int>{1, 15, 4, 5}));
  // Points are rounded to whole millimetres before the resolution is applied: 12 pt is 4.23 mm, so
  // 4 mm * 3 = 12 pixels, where rounding at the end would give 13. The negative size skips this
  // and is written as 17. The first entry is the default font.
  EXPECT_EQ(heights, (std::vector<int>{12, 30, 17, 12}));
}

TEST(DriverElements, CoordinatesBeyondThePrecisionAreClampedNotWrapped) {
  Metafile m("clamp");
  ASSERT_NE(m.canvas, nullptr);
  // The slot is called directly with values outside the signed 16-bit range. Cut to 16 bits, 40000
  // would turn into -25536 and put the point on the other side of the drawing.
  m.canvas->record->table.line(40000, -40000, 70000, 5);
  const std::vector<Element> all = m.close();
  const Element l = only(all, 4, 1).at(0);
  EXPECT_EQ(l.word(0), 32767);
  EXPECT_EQ(l.word(1), -32768);
  EXPECT_EQ(l.word(2), 32767);
  EXPECT_EQ(l.word(3), 5);
}

TEST(DriverElements, KillingTheActiveCanvasLeavesNoCurrentState) {
  Metafile m("kill");
  ASSERT_NE(m.canvas, nullptr);
  EXPECT_NE(cgmCurrentState(), nullptr);
  // Killing the active canvas must clear both the driver's and the library's pointer to it, or the
  // next drawing call would use freed memory.
  m.close();
  EXPECT_EQ(cgmCurrentState(), nullptr);
  EXPECT_EQ(rzActiveCanvas(), nullptr);
}

TEST(DriverElements, TwoCanvasesWriteTheirOwnFiles) {
  Metafile a("two_a"), b("two_b");
  ASSERT_NE(a.canvas, nullptr);
  ASSERT_NE(b.canvas, nullptr);
  // The constructor of b left b active, so a has to be activated again. Each canvas keeps its own
  // drawing box across the switches: a joins its two lines, drawn before and after b's, into 0, 1,
  // 2, 5.
  rzActivate(a.canvas);
  rzLine(1, 1, 2, 2);
  rzActivate(b.canvas);
  rzLine(3, 3, 9, 9);
  rzActivate(a.canvas);
  rzLine(0, 4, 1, 5);
  EXPECT_EQ(extents(a.close()), (std::vector<int>{0, 1, 2, 5}));
  // By now b is not the active canvas, and killing it must still finish its own file.
  EXPECT_EQ(extents(b.close()), (std::vector<int>{3, 3, 9, 9}));
}

} // namespace
