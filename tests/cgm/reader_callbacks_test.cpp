// The play callbacks as the element handlers call them, in both encodings:
// the values they receive, what they may change, and the stop rule.
#include "cgm/cgm.h"
#include "reader_fixture.h"

using cgmtest::Bytes;
using cgmtest::cat;
using cgmtest::element;

namespace {

int begPicAnswer = 0;
std::string begPicName;
// The answer decides whether the play goes on: 1 ends it at this element, while 0 and 2 let it
// continue.
int onBegPic(RzContext**, const char* name) {
  begPicName = name;
  return begPicAnswer;
}

// Halves the box towards its minimum corner by writing through the pointers; from 0 and 400 the
// new maximum is 200.
int onBegMf(RzContext**, int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  *xmax = (*xmin + *xmax) / 2;
  *ymax = (*ymin + *ymax) / 2;
  return 0;
}

std::vector<double> sizes;
int onSize(RzContext**, int32_t w, int32_t h, double wmm, double hmm) {
  sizes = {static_cast<double>(w), static_cast<double>(h), wmm, hmm};
  return 0;
}

int onVdcExt(RzContext**, int16_t, double*, double*, double* x2, double* y2) {
  *x2 = 2000;
  *y2 = 1000;
  return 0;
}

// Acts in metric mode only, where it replaces the file's factor 0.5 with 0.25.
int onScaleMode(RzContext**, int16_t mode, int16_t* mapping, double* factor) {
  if (mode == 1) {
    *mapping = 1;
    *factor = 0.25;
  }
  return 0;
}

// The cast drops the callback's signature, so the compiler cannot check that f suits the kind, and
// the caller must pair them correctly. ASSERT_EQ needs a function returning void, and a failure
// leaves this helper but not the test that called it.
template <typename F> void on(int kind, F f) {
  ASSERT_EQ(rzRegisterCallback(rzContextCgm(), kind, reinterpret_cast<void (*)()>(f)), 0);
}
void off(int kind) {
  rzRegisterCallback(rzContextCgm(), kind, nullptr);
}

Bytes str(const std::string& s) {
  Bytes b;
  cgmtest::putString(b, s);
  return b;
}

// The same small metafile in both encodings.
struct Pair {
  Bytes binary;
  std::string text;
};

// The line index comes after the line, so a value of 9 shows that the play got past the drawing.
// Scale mode and extent stand before the picture begins. The bytes 3F 00 00 00 are 0.5 as an IEEE
// single, the same factor as in the text.
Pair pictureWithLine() {
  return {
      cgmtest::metafile({element(2, 1, cat({cgmtest::i16(1), Bytes{0x3F, 0, 0, 0}})),
                         element(2, 6, cat({cgmtest::point16(0, 0), cgmtest::point16(1000, 500)})),
                         element(0, 3, str("pic 1")), element(0, 4, {}),
                         element(4, 1, cat({cgmtest::point16(0, 0), cgmtest::point16(900, 400)})),
                         element(5, 1, cgmtest::i16(9)), element(0, 5, {})}),
      "BEGMF 'm'; SCALEMODE METRIC 0.5; VDCEXT (0,0) (1000,500); BEGPIC 'pic 1';"
      " BEGPICBODY; LINE (0,0) (900,400); LINEINDEX 9; ENDPIC; ENDMF;"};
}

bool drewLine(const cgmtest::Played& p) {
  for (const std::string& s : p.log)
    if (s.compare(0, 5, "poly(") == 0 || s.compare(0, 5, "line(") == 0) return true;
  return false;
}

} // namespace

TEST(CgmCallbacks, BeginPictureStopRule) {
  cgmtest::TempDir dir;
  const Pair m = pictureWithLine();
  on(CGM_BEGPIC_CB, onBegPic);
  for (int encoding = 1; encoding <= 2; ++encoding) {
    const std::string path =
        encoding == 1 ? dir.write("s.cgm", m.binary) : dir.write("s.txt", m.text);
    // In the second encoding, answer 1 follows plays that left line index 9, so the 1 expected for
    // it also shows that a new play starts from default attributes.
    for (int answer : {1, 2, 0}) {
      begPicAnswer = answer;
      begPicName.clear();
      const cgmtest::Played p = cgmtest::playFile(path);
      EXPECT_EQ(p.result, 0);
      EXPECT_EQ(begPicName, "pic 1") << encoding;
      EXPECT_EQ(drewLine(p), answer != 1) << "encoding " << encoding << " answer " << answer;
      EXPECT_EQ(cgmAttributes.lineIndex, answer == 1 ? 1 : 9) << encoding << " " << answer;
    }
  }
  // A registration outlasts a play, so one left in place could also run in later tests.
  off(CGM_BEGPIC_CB);
}

TEST(CgmCallbacks, ValuesAndChangesReachThePlay) {
  cgmtest::TempDir dir;
  const Pair m = pictureWithLine();
  std::string states[2];
  for (int encoding = 1; encoding <= 2; ++encoding) {
    const std::string path =
        encoding == 1 ? dir.write("v.cgm", m.binary) : dir.write("v.txt", m.text);
    on(CGM_SIZE_CB, onSize);
    sizes.clear();
    cgmtest::playFile(path);
    // Integer VDC: the extent's size, and in metric mode millimetres by the factor.
    EXPECT_EQ(sizes, (std::vector<double>{1000, 500, 500, 250})) << encoding;
    // Kept from a play with the unchanged box, as the measure for the halved one that follows.
    const double fullScale = cgmPlayer.scaleX;
    on(CGM_BEGMF_CB, onBegMf);
    cgmtest::playFile(path);
    EXPECT_DOUBLE_EQ(cgmPlayer.scaleX, fullScale / 2) << encoding;
    EXPECT_EQ(cgmPlayer.viewport.xmax, 200) << encoding;
    off(CGM_BEGMF_CB);
    on(CGM_VDCEXT_CB, onVdcExt);
    on(CGM_SCALEMODE_CB, onScaleMode);
    cgmtest::playFile(path);
    EXPECT_EQ(cgmPlayer.vdcExtent[1].x, 2000) << encoding;
    EXPECT_EQ(cgmPlayer.vdcWindow.xmax, 2000) << encoding;
    EXPECT_EQ(cgmPlayer.mappingMode, 1) << encoding;
    EXPECT_EQ(cgmPlayer.metricFactor, 0.25) << encoding;
    // Compared after the loop, since both encodings must end in the same state once the callbacks
    // have changed the values.
    states[encoding - 1] = cgmtest::snapshot();
    off(CGM_VDCEXT_CB);
    off(CGM_SCALEMODE_CB);
    off(CGM_SIZE_CB);
  }
  EXPECT_EQ(states[0], states[1]);
}
