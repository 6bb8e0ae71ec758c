// Playing whole metafiles through the CGM context: encoding detection, the
// start-of-play defaults, the seven callbacks and their stop rule, a second
// play refused while one runs, and the pointer list.
#include <cstring>

#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "player_fixture.h"
#include "player_metafile.h"

namespace {

using Calls = std::vector<std::string>;
using M = MetafileBytes;

// What the callbacks saw; each test starts it afresh.
struct Seen {
  // Filled in call order by the callbacks other than onProgress, so an exact comparison of this
  // list does not depend on how often progress is reported.
  std::vector<std::string> events;
  int begPicResult = 0;
  int begMfResult = 0;
  bool halveViewport = false;
  // Keeps 99 until onBegMf stores the result of the nested play here, so a callback that was not
  // called shows up as a mismatch.
  int nestedPlay = 99;
  std::vector<double> progress;
  // In the order of onBegPicBody's arguments: 0 to 5 are a, b, sx, sy, mx and my, 6 is the mode,
  // and 7 to 10 are xmin, ymin, xmax and ymax.
  double bodyValues[11] = {};
  int32_t size[2] = {};
  double sizeMM[2] = {};
  std::string nestedFile;
} seen;

int onSize(RzContext** ctx, int32_t w, int32_t h, double wmm, double hmm) {
  EXPECT_EQ(ctx, rzContextCgm());
  seen.events.push_back("size");
  seen.size[0] = w, seen.size[1] = h;
  seen.sizeMM[0] = wmm, seen.sizeMM[1] = hmm;
  return 0;
}
// Returns 1, the value that ends a play when it comes from onBegPic or onBegMf. The test that
// registers this callback still expects the whole picture.
int onProgress(RzContext**, double percent) {
  seen.progress.push_back(percent);
  return 1; // ignored
}
// Logs the mode and factor from the file, then asks for mapping 1 through the pointer. The factor
// is left alone, so the file's own value is what scales the drawing.
int onScaleMode(RzContext**, int16_t mode, int16_t* mapping, double* factor) {
  seen.events.push_back("scalemode " + std::to_string(mode) + " " + std::to_string(*factor));
  *mapping = 1;
  return 0;
}
int onVdcExt(RzContext**, int16_t type, double* x1, double* y1, double* x2, double* y2) {
  seen.events.push_back("vdcext " + std::to_string(type));
  *x1 = 0, *y1 = 0, *x2 = 200, *y2 = 200; // the callback's extent wins
  (void)y1;
  return 0;
}
// The event is logged before the result is returned, so it is there even when that result ends the
// play.
int onBegPic(RzContext**, const char* name) {
  seen.events.push_back(std::string("begpic ") + name);
  return seen.begPicResult;
}
int onBegPicBody(RzContext**, double a, double b, double sx, double sy, double mx, double my,
                 int32_t mode, double xmin, double ymin, double xmax, double ymax) {
  seen.events.push_back("body");
  // The integer mode becomes a double so that one array holds the eleven values; v and bodyValues
  // must keep the same length, because sizeof v decides how much is copied.
  const double v[11] = {a, b, sx, sy, mx, my, (double)mode, xmin, ymin, xmax, ymax};
  std::memcpy(seen.bodyValues, v, sizeof v);
  return 0;
}
int onBegMf(RzContext**, int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  // The text is built before the viewport is changed below, so the log shows the corners as the
  // player passed them in.
  seen.events.push_back("begmf " + std::to_string(*xmin) + "," + std::to_string(*ymin) + "," +
                        std::to_string(*xmax) + "," + std::to_string(*ymax));
  // Moves the upper corner alone: 0,0,100,100 becomes 0,0,50,50.
  if (seen.halveViewport) *xmax /= 2, *ymax /= 2;
  // Runs inside the callback, while the outer play is still under way. The small 0 to 9 viewport
  // would show in the outer drawing if the nested call changed the player's state.
  if (!seen.nestedFile.empty()) seen.nestedPlay = cgmPlayFile(seen.nestedFile.c_str(), 0, 9, 0, 9);
  return seen.begMfResult;
}

class PlayerPlay : public PlayerOnRecording {
protected:
  void SetUp() override {
    // The callbacks are plain functions and can reach their data only through this global, so it
    // has to be reset before a test registers them.
    seen = Seen();
    // The size is set before the canvas is created, because the canvas is given rec at creation.
    // The later rec.clear() drops what creation and activation logged.
    rec.config.width = rec.config.height = 100;
    canvas = rzCreateCanvas(rzRecordingContext(), &rec);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
    rec.clear();
  }
  void TearDown() override {
    // Callbacks are registered on the context, not on the canvas, and would otherwise still be
    // called in the next test. The loop covers kinds 0 to 6, the range that CallbackRegistration
    // checks.
    for (int kind = 0; kind < 7; kind++)
      rzRegisterCallback(rzContextCgm(), kind, nullptr);
    PlayerOnRecording::TearDown();
  }
  // The cast lets callbacks with different signatures share one registration call, and it also
  // switches off the compiler's check: kind has to be the one whose signature F has. A failed
  // ASSERT here leaves this helper, not the calling test.
  template <typename F> void on(int kind, F f) {
    ASSERT_EQ(rzRegisterCallback(rzContextCgm(), kind, reinterpret_cast<void (*)()>(f)), 0);
  }
  // The limits go in as xmin, xmax, ymin, ymax, whereas onBegMf receives them as xmin, ymin, xmax,
  // ymax. The file has to exist until the call returns, so f must be a named object or live as
  // long.
  int play(const TempFile& f, int xmin = 0, int xmax = 100, int ymin = 0, int ymax = 100) {
    return rzPlay(rzContextCgm(), xmin, xmax, ymin, ymax, (void*)f.c_str());
  }
  // A picture with one diagonal line over the whole extent.
  static M diagonal(int extent = 1000) {
    // With the default extent of 1000 and a viewport of 100 pixels, ten units make a pixel and the
    // line ends at 100,100.
    M m;
    m.begin().picture().vdcExtent(0, 0, extent, extent).body();
    m.line({0, 0, extent, extent}).endPicture().end();
    return m;
  }
};

TEST_F(PlayerPlay, EncodingDetection) {
  // The first two bytes are a header word of class << 12 | id << 5 | length. 0x0020 is class 0, id
  // 1 without parameters, 0x0022 the same with two parameter bytes, and 0x0040 is id 2, which
  // cannot open a metafile.
  struct Case {
    const char* what;
    M::Bytes bytes;
    int binary;
  } cases[] = {
      {"BEGIN METAFILE without parameters", {0x00, 0x20}, 1},
      {"BEGIN METAFILE with a name", {0x00, 0x22, 0x01, 'a'}, 1},
      {"a leading blank", {' ', 0x00, 0x20}, 0},
      {"END METAFILE first", {0x00, 0x40}, 0},
      {"one byte", {0x00}, 0},
      {"empty", {}, 0},
      {"clear text", {'B', 'E', 'G', 'M', 'F'}, 0},
  };
  for (const Case& c : cases) {
    M m;
    // Assigned directly instead of through element(), which pads and builds whole headers and so
    // could not produce the blank or the single byte.
    m.bytes = c.bytes;
    TempFile f(m.file());
    EXPECT_EQ(cgmIsBinary(f.c_str()), c.binary) << c.what;
  }
  // A path that cannot be opened and a null path both count as not binary; the function has no
  // separate error value for them.
  EXPECT_EQ(cgmIsBinary("/nonexistent/file.cgm"), 0);
  EXPECT_EQ(cgmIsBinary(nullptr), 0);
}

TEST_F(PlayerPlay, FileThatCannotBeOpened) {
  EXPECT_EQ(cgmPlayFile("/nonexistent/file.cgm", 0, 100, 0, 100), -1);
  EXPECT_EQ(cgmPlay(0, 100, 0, 100, nullptr), -1);
  // A failed open must leave the player idle and without tables, or the next play would be refused
  // or start from leftovers.
  EXPECT_EQ(cgmPlayer.playing, 0);
  EXPECT_EQ(cgmPlayer.points, nullptr);
  EXPECT_EQ(cgmPlayer.colourTable, nullptr);
  EXPECT_TRUE(drawing().empty());
}

// What a play returns, and why: a file that is no metafile draws nothing
// and says so; a broken or cut one is played as far as it goes and says
// where it stopped.
TEST_F(PlayerPlay, ResultsAndReasonsOfEveryKindOfFile) {
  const M whole = diagonal();
  M cut = whole, cutInLine = whole;
  // ENDPIC and ENDMF have no parameters and take two bytes each, hence 4.
  cut.bytes.resize(cut.bytes.size() - 4);             // the line stays, ENDPIC and ENDMF go
  // Of the 7 bytes, 4 are the two end elements and 3 belong to the line. Its two header bytes and
  // 5 of its 8 parameter bytes remain, so nothing may be drawn.
  cutInLine.bytes.resize(cutInLine.bytes.size() - 7); // inside the line
  M badElement;
  badElement.begin().picture().vdcExtent(0, 0, 1000, 1000).body();
  // The bad element stands before the line, and the table below expects the line to be drawn: the
  // player skips what it cannot read, goes on, and still reports the play as broken.
  badElement.element(5, 3, M::u8({1})); // LINE WIDTH of one byte
  badElement.line({0, 0, 1000, 1000}).endPicture().end();
  struct Case {
    const char* what;
    std::string file; // bytes of the file; empty with `path` for a named one
    const char* path;
    int result;
    const char* reason; // part of cgmFailReason, null when there is none
    bool draws;
  };
  // The length is given because the string contains zero bytes, at the first of which a
  // constructor without it would stop: 8 bytes of signature, 4 of chunk length and 4 of chunk type
  // make 16.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const Case cases[] = {
      {"a whole binary metafile", std::string(whole.bytes.begin(), whole.bytes.end()), nullptr,
       CGM_PLAY_DONE, nullptr, true},
      {"a whole clear-text metafile",
       "% made by hand % beg_mf 'x'; BEGPIC 'p'; VDCEXT (0,0) (1000,1000); BEGPICBODY;\n"
       "LINE (0,0) (1000,1000); ENDPIC; ENDMF;\n",
       nullptr, CGM_PLAY_DONE, nullptr, true},
      {"an empty file", "", nullptr, CGM_PLAY_NOT_METAFILE, "not a metafile", false},
      {"/dev/null", "", "/dev/null", CGM_PLAY_NOT_METAFILE, "not a metafile", false},
      {"a PNG", png, nullptr, CGM_PLAY_NOT_METAFILE, "not a metafile", false},
      {"prose", "This is not a metafile at all.\n", nullptr, CGM_PLAY_NOT_METAFILE,
       "not a metafile", false},
      {"a binary BEGIN METAFILE after a blank", std::string(" \0\x20", 3), nullptr,
       CGM_PLAY_NOT_METAFILE, "not a metafile", false},
      {"BEGMFX is not BEGMF", "BEGMFX 'x'; ENDMF;", nullptr, CGM_PLAY_NOT_METAFILE,
       "not a metafile", false},
      {"a folder", "", "/", CGM_PLAY_NOT_METAFILE, "not a metafile", false},
      {"no such file", "", "/nonexistent/file.cgm", CGM_PLAY_CANNOT_OPEN, "cannot be opened",
       false},
      {"a binary file cut short", std::string(cut.bytes.begin(), cut.bytes.end()), nullptr,
       CGM_PLAY_BROKEN, "cut short", true},
      {"a binary file cut inside an element",
       std::string(cutInLine.bytes.begin(), cutInLine.bytes.end()), nullptr, CGM_PLAY_BROKEN,
       "cut short", false},
      {"a binary element that cannot be read",
       std::string(badElement.bytes.begin(), badElement.bytes.end()), nullptr, CGM_PLAY_BROKEN,
       "class 5, id 3, could not be read", true},
      {"clear text cut short",
       "BEGMF 'x'; BEGPIC 'p'; VDCEXT (0,0) (1000,1000); BEGPICBODY; LINE (0,0) (1000,1000);",
       nullptr, CGM_PLAY_BROKEN, "cut short", true},
      {"a clear-text element that cannot be read",
       "BEGMF 'x'; BEGPIC 'p'; VDCEXT (0,0) (1000,1000); BEGPICBODY; LINE (0,0) (1000,1000);\n"
       "LINEWIDTH wide; LINE (0,0) (10,10); ENDMF;",
       nullptr, CGM_PLAY_BROKEN, "the element linewidth could not be read", true},
  };
  for (const Case& c : cases) {
    rec.clear();
    M m;
    m.bytes.assign(c.file.begin(), c.file.end());
    // For a named path no file is created and the TempFile stays empty. Its destructor then
    // unlinks nothing, which matters for entries such as /dev/null that the test does not own.
    TempFile f(c.path ? std::string() : m.file());
    const char* path = c.path ? c.path : f.c_str();
    EXPECT_EQ(rzPlay(rzContextCgm(), 0, 100, 0, 100, (void*)path), c.result) << c.what;
    // Read straight after the play it belongs to; a successful play has to leave it null.
    const char* reason = cgmFailReason();
    if (c.reason) {
      // Has to be an ASSERT, since building a std::string from a null pointer in the next check is
      // undefined.
      ASSERT_NE(reason, nullptr) << c.what;
      EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.what << ": " << reason;
    } else {
      EXPECT_EQ(reason, nullptr) << c.what << ": " << reason;
    }
    EXPECT_EQ(!calls("poly").empty(), c.draws) << c.what;
    EXPECT_EQ(cgmPlayer.playing, 0) << c.what;
  }
}

TEST_F(PlayerPlay, DiagonalAcrossTheViewportInBothEncodings) {
  TempFile binary(diagonal().file());
  ASSERT_EQ(play(binary), 0);
  // The recorder writes the kind of polyline, the number of points and then the points in pixels.
  // Kind 1 is an open line here, and 1000 units over 100 pixels put its end at 100,100.
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 100,100)"});
  rec.clear();
  TempFile text(textFile("BEGMF 'test'; BEGPIC 'p'; VDCEXT (0,0) (1000,1000); BEGPICBODY;\n"
                         "LINE (0,0) (1000,1000); ENDPIC; ENDMF;\n"));
  ASSERT_EQ(play(text), 0);
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 100,100)"});
}

TEST_F(PlayerPlay, WithoutVdcExtentTheDefaultExtentIsFitted) {
  M m;
  // The third point lies on the left edge of the extent, so its x shows the centring offset by
  // itself: (100 - 50) / 2 = 25.
  m.begin().picture().body().line({0, 0, 32767, 32767, 0, 32767}).endPicture().end();
  TempFile f(m.file());
  ASSERT_EQ(play(f, 0, 100, 0, 50), 0);
  // 32767 square units in a 100 x 50 viewport: centred, 50 pixels a side.
  EXPECT_EQ(calls("poly"), Calls{"poly(1,3:25,0 75,50 25,50)"});
}

TEST_F(PlayerPlay, CallbacksInOrderWithTheirValues) {
  on(CGM_SIZE_CB, onSize);
  on(CGM_PROGRESS_CB, onProgress);
  on(CGM_VDCEXT_CB, onVdcExt);
  on(CGM_BEGPIC_CB, onBegPic);
  on(CGM_BEGPICBODY_CB, onBegPicBody);
  on(CGM_BEGMF_CB, onBegMf);
  TempFile f(diagonal(1000).file());
  ASSERT_EQ(play(f), 0);
  // The size comes after the body callback, and onVdcExt has run before both, so they work with
  // its extent. Progress was reported too but is not logged in this list.
  EXPECT_EQ(seen.events, (Calls{"begmf 0,0,100,100", "begpic p", "vdcext 0", "body", "size"}));
  // The extent the callback left is the one fitted: (0,0)-(200,200).
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 500,500)"});
  EXPECT_DOUBLE_EQ(seen.bodyValues[0], 1.0);
  // The scale is 100 pixels / 200 units = 0.5, which also takes the line's end from 1000 to 500.
  // The line is passed on beyond the viewport, not cut at it.
  EXPECT_DOUBLE_EQ(seen.bodyValues[2], 0.5);
  EXPECT_DOUBLE_EQ(seen.bodyValues[10], 200.0);
  EXPECT_EQ(seen.size[0], 200);
  // The file sets no metric scale mode, so there is no size in millimetres to report.
  EXPECT_EQ(seen.sizeMM[0], 0.0);
  ASSERT_FALSE(seen.progress.empty());
  EXPECT_DOUBLE_EQ(seen.progress.back(), 100.0);
  for (size_t i = 1; i < seen.progress.size(); i++)
    EXPECT_GE(seen.progress[i], seen.progress[i - 1]);
}

TEST_F(PlayerPlay, PictureSizesByVdcTypeAndScaleMode) {
  on(CGM_SIZE_CB, onSize);
  // Starts the player by hand, without a file, so that its state can be set directly. The viewport
  // is 100 wide and 50 high, away from the origin.
  ASSERT_EQ(cgmPlayerStart(10, 110, 20, 70, 1), 0);
  CgmPlayer& p = cgmPlayer;
  // Integer VDC (type 0) give a truncated size, 300.7 to 300, and the millimetres follow from
  // that: 300 * 0.25 = 75. Real VDC (type 1) are fitted to the viewport, 0.5 x 0.25 to 100 x 50,
  // and the millimetres come from the extent: 0.5 * 0.25 = 0.125. The last case is limited to
  // INT32_MAX, because converting a larger double to int32_t is undefined.
  struct Case {
    int16_t vdcType, scaleMode;
    CgmPoint a, b;
    int32_t w, h;
    double wmm, hmm;
  } cases[] = {
      {0, 0, {0, 0}, {300.7, 200.2}, 300, 200, 0, 0},
      {0, 1, {0, 0}, {300.7, 200.2}, 300, 200, 75, 50},
      {1, 0, {0, 0}, {0.5, 0.25}, 100, 50, 0, 0},
      {1, 1, {0, 0}, {0.5, 0.25}, 100, 50, 0.125, 0.0625},
      {0, 0, {-1e300, 0}, {1e300, 1}, INT32_MAX, 1, 0, 0},
  };
  for (const Case& c : cases) {
    p.vdcType = c.vdcType;
    p.scaleMode = c.scaleMode;
    p.metricFactor = 0.25;
    p.vdcExtent[0] = c.a;
    p.vdcExtent[1] = c.b;
    ASSERT_EQ(cgmBeginPictureBody(), 0);
    EXPECT_EQ(seen.size[0], c.w);
    EXPECT_EQ(seen.size[1], c.h);
    EXPECT_DOUBLE_EQ(seen.sizeMM[0], c.wmm);
    EXPECT_DOUBLE_EQ(seen.sizeMM[1], c.hmm);
  }
  // Ends what cgmPlayerStart began; a player left running would refuse the next play.
  cgmPlayerStop();
}

TEST_F(PlayerPlay, BeginPictureCallbackStopsOnlyWithOne) {
  on(CGM_BEGPIC_CB, onBegPic);
  TempFile f(diagonal().file());
  seen.begPicResult = 1;
  // A stop asked for by a callback is not a failure: the play still returns 0.
  ASSERT_EQ(play(f), 0);
  EXPECT_TRUE(calls("poly").empty()) << "the play ended before the picture was drawn";
  // The recording is not cleared in between, as the stopped play left no polyline; the count of
  // one below belongs to this second play.
  seen.begPicResult = 2;
  ASSERT_EQ(play(f), 0);
  EXPECT_EQ(calls("poly").size(), 1u);
}

TEST_F(PlayerPlay, BeginMetafileCallbackMovesTheViewport) {
  on(CGM_BEGMF_CB, onBegMf);
  seen.halveViewport = true;
  TempFile f(diagonal().file());
  ASSERT_EQ(play(f), 0);
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 50,50)"});
  // Also for a picture without its own extent.
  rec.clear();
  M m;
  // Without VDCEXT the default extent has to be fitted to the viewport as the callback left it, so
  // 32767 lands on 50 and not on 100.
  m.begin().picture().body().line({0, 0, 32767, 32767}).end();
  TempFile g(m.file());
  ASSERT_EQ(play(g), 0);
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 50,50)"});
  // The viewport is still halved in this play, but the result 1 ends it before the picture.
  seen.begMfResult = 1;
  rec.clear();
  ASSERT_EQ(play(f), 0);
  EXPECT_TRUE(calls("poly").empty());
}

TEST_F(PlayerPlay, ScaleModeCallbackChoosesMetricMapping) {
  on(CGM_SCALEMODE_CB, onScaleMode);
  M m;
  // SCALE MODE metric, factor 0.5 as an IEEE single: half a millimetre a unit.
  m.begin().picture().element(2, 1, M::join({M::i16({1}), M::u8({0x3F, 0x00, 0x00, 0x00})}));
  // Fitted to the viewport, ten units would make a pixel and the line would end at 1,2. An end at
  // 20,40 therefore shows that the metric mapping was used.
  m.vdcExtent(0, 0, 1000, 1000).body().line({0, 0, 10, 20}).end();
  TempFile f(m.file());
  ASSERT_EQ(play(f), 0);
  ASSERT_EQ(seen.events.size(), 1u);
  EXPECT_EQ(seen.events[0], "scalemode 1 0.500000");
  // 4 pixels a millimetre: 2 pixels a unit from the window's corner.
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 20,40)"});
}

TEST_F(PlayerPlay, SecondPlayIsRefusedWhileOneRuns) {
  on(CGM_BEGMF_CB, onBegMf);
  // A playable file of its own, so the refusal cannot come from a missing or broken file. It has
  // to outlive the outer play, which opens it from the callback.
  TempFile inner(diagonal().file());
  seen.nestedFile = inner.name;
  TempFile f(diagonal().file());
  ASSERT_EQ(play(f), 0);
  EXPECT_EQ(seen.nestedPlay, CGM_PLAY_BUSY);
  EXPECT_EQ(calls("poly"), Calls{"poly(1,2:0,0 100,100)"}) << "the outer play went on";
  EXPECT_EQ(cgmPlayer.playing, 0);
}

TEST_F(PlayerPlay, TwoPlaysStartFromTheSameDefaults) {
  M first;
  first.begin().picture().vdcExtent(0, 0, 1000, 1000);
  first.element(1, 9, M::u8({200}));           // MAX COLOUR INDEX
  first.element(5, 34, M::u8({1, 255, 0, 0})); // entry 1 red
  // With absolute widths the 50 units are scaled like coordinates: 50 * 100 / 1000 = 5 pixels.
  first.element(2, 3, M::i16({0}));            // absolute line widths
  first.element(5, 3, M::i16({50}));           // width 50 VDC
  first.body().line({0, 0, 1000, 1000}).end();
  TempFile a(first.file());
  ASSERT_EQ(play(a), 0);
  // An argument of -1 reads the current value without setting it. The canvas keeps what the play
  // last set, so the attributes can be checked after the play has ended.
  EXPECT_EQ(rzForeground(-1), 0xFF0000);
  EXPECT_EQ(rzLineWidth(-1), 5);
  rec.clear();
  // This file sets no colours or widths, so whatever the first one left behind would show in its
  // line.
  TempFile b(diagonal().file());
  ASSERT_EQ(play(b), 0);
  EXPECT_EQ(rzForeground(-1), 0x000000) << "colour 1 is black again";
  EXPECT_EQ(rzLineWidth(-1), 1);
  EXPECT_EQ(cgmPlayer.colourTable, nullptr) << "nothing left after the play";
}

TEST_F(PlayerPlay, CallbackRegistration) {
  // A null function is accepted for the valid kinds, which TearDown relies on to unregister
  // callbacks.
  for (int kind = 0; kind < 7; kind++)
    EXPECT_EQ(rzRegisterCallback(rzContextCgm(), kind, nullptr), 0) << kind;
  EXPECT_EQ(rzRegisterCallback(rzContextCgm(), 7, nullptr), -1);
  EXPECT_EQ(rzRegisterCallback(rzContextCgm(), -1, nullptr), -1);
}

TEST(PlayerList, PositionsFromOne) {
  // Their addresses alone matter; the values are not read. They lie on the stack, so the list must
  // not free them.
  int items[40];
  CgmList* list = cgmListNew();
  ASSERT_NE(list, nullptr);
  // Starts with room for 8, so the ninth append grows it to 40 and the fortieth fills it exactly.
  EXPECT_EQ(list->capacity, 8);
  EXPECT_EQ(cgmListGet(list, 1), nullptr);
  for (int i = 0; i < 40; i++)
    ASSERT_EQ(cgmListAppend(list, &items[i]), list);
  EXPECT_EQ(list->count, 40);
  EXPECT_EQ(list->capacity, 40) << "grows by 32";
  EXPECT_EQ(cgmListGet(list, 0), nullptr);
  EXPECT_EQ(cgmListGet(list, 41), nullptr);
  EXPECT_EQ(cgmListGet(list, 40), &items[39]);
  int extra = 0;
  // Position 0 lies before the first and is taken as the front, which moves the other entries up
  // by one.
  cgmListInsert(list, 0, &extra);
  EXPECT_EQ(cgmListGet(list, 1), &extra);
  EXPECT_EQ(cgmListGet(list, 2), &items[0]);
  EXPECT_EQ(list->capacity, 80) << "an insert into a full list doubles it";
  // A position beyond the end appends: the list holds 41 entries, so the new one becomes number
  // 42.
  cgmListInsert(list, 1000, &extra);
  EXPECT_EQ(cgmListGet(list, 42), &extra);
  // Returns the position the entry had, or 0 when it is not in the list. items[5] was sixth and
  // moved to 7 with the insert at the front.
  EXPECT_EQ(cgmListRemove(list, &items[5]), 7);
  EXPECT_EQ(cgmListRemove(list, &items[5]), 0);
  // A negative position deletes nothing, while 0 deletes the first entry and one past the end the
  // last. The count goes from 42 to 41 with the remove above, then to 40 and 39 with the next two
  // deletes.
  EXPECT_EQ(cgmListDelete(list, -1), nullptr);
  EXPECT_EQ(cgmListDelete(list, 0), list);
  EXPECT_EQ(cgmListGet(list, 1), &items[0]);
  EXPECT_EQ(cgmListDelete(list, 999), list);
  EXPECT_EQ(list->count, 39);
  EXPECT_EQ(cgmListGet(list, 39), &items[39]);
  cgmListFree(list);
  // With a null list the calls return null, or 0 where a position is returned, instead of touching
  // it.
  EXPECT_EQ(cgmListAppend(nullptr, &extra), nullptr);
  EXPECT_EQ(cgmListInsert(nullptr, 1, &extra), nullptr);
  EXPECT_EQ(cgmListDelete(nullptr, 1), nullptr);
  EXPECT_EQ(cgmListGet(nullptr, 1), nullptr);
  EXPECT_EQ(cgmListRemove(nullptr, &extra), 0);
  CgmList* empty = cgmListNew();
  EXPECT_EQ(cgmListDelete(empty, 1), nullptr);
  cgmListFree(empty);
}

} // namespace
