// Binary parameter decoders: integers of every width and sign, IEEE and
// fixed reals, VDC values, colours, strings in short and long form, packed
// values and local colour precisions, each read from a parameter buffer.
#include <cmath>
#include <functional>

#include "cgm/player/reader_binary.h"
#include "reader_fixture.h"

using cgmtest::Bytes;

namespace {

// Puts bytes into the player's parameter buffer as the current element.
class Params {
public:
  // Points the global player at the member copy of the bytes, so the object must live as long as
  // decoders read from it. The known start is 16-bit integers, 8-bit colours, fixed 16.16 reals,
  // integer VDC and indexed colours; a case that needs others must set them after this constructor
  // has run.
  explicit Params(const Bytes& b) : data_(b) {
    // Saved before the first change, so the destructor can put back the whole player, buffer
    // pointer included.
    saved_ = cgmPlayer;
    cgmPlayer.params = data_.data();
    cgmPlayer.paramCapacity = static_cast<int32_t>(data_.size());
    cgmPlayer.paramLength = static_cast<int32_t>(data_.size());
    cgmPlayer.paramPos = 0;
    cgmPlayer.bitPos = 0;
    // Integer precision codes 0 to 3 stand for 8, 16, 24 and 32 bits.
    cgmPlayer.integerPrec = cgmPlayer.indexPrec = cgmPlayer.vdcIntegerPrec = 1;
    cgmPlayer.colourPrec = cgmPlayer.colourIndexPrec = 0;
    // Real precision codes: 0 is IEEE single, 1 IEEE double, 2 fixed 16.16 and 3 fixed 32.32.
    cgmPlayer.realPrec = cgmPlayer.vdcRealPrec = 2;
    cgmPlayer.vdcType = 0;
    cgmPlayer.colourMode = 0;
  }
  ~Params() { cgmPlayer = saved_; }

private:
  Bytes data_;
  CgmPlayer saved_;
};

struct Case {
  const char* name;
  Bytes bytes;
  std::function<void()> setup;
  std::function<int(std::string*)> decode; // result text of the value read
  int result;                              // 0 read, 1 failed
  const char* value;                       // expected text when read
  // Checked on failure too: a read that runs short still moves by its full width, so a 16-bit
  // value read from one byte ends at 2.
  int endPos;                              // paramPos afterwards
};

// Wraps decoders of different integer types into one signature so that a single table can hold
// them. The value becomes text only after a successful read, since a failed one may leave it
// unset.
template <typename T> std::function<int(std::string*)> integer(int (*f)(T*)) {
  return [f](std::string* out) {
    T v;
    const int r = f(&v);
    if (r == 0) *out = std::to_string(v);
    return r;
  };
}

std::function<int(std::string*)> real(int (*f)(double*)) {
  return [f](std::string* out) {
    double v;
    const int r = f(&v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    if (r == 0) *out = buf;
    return r;
  };
}

std::function<int(std::string*)> colourOf(int (*f)(CgmColour*)) {
  return [f](std::string* out) {
    // Filler that shows which components the decoder wrote: an indexed colour sets the first only
    // and prints as 9/-7/-7.
    CgmColour c = {-7, -7, -7};
    const int r = f(&c);
    if (r == 0) *out = cgmtest::colour(c);
    return r;
  };
}

auto none = [] {};

} // namespace

TEST(CgmDecoders, ValuesReadAtTheirPrecisions) {
  // Bytes come most significant first. A fixed value adds an unsigned fraction to a signed whole
  // part, so FF FE 80 00 is -2 + 0.5 = -1.5. The bytes FF FF FE are -2 as S24 but 16777214 as U24.
  // A refused NaN or infinity has still been read, so the position moves past it.
  const Case cases[] = {
      {"S8", {0xFE}, none, integer(cgmBinGetS8), 0, "-2", 1},
      {"S16", {0x80, 0x00}, none, integer(cgmBinGetS16), 0, "-32768", 2},
      {"S24 sign", {0xFF, 0xFF, 0xFE}, none, integer(cgmBinGetS24), 0, "-2", 3},
      {"U24", {0xFF, 0xFF, 0xFE}, none, integer(cgmBinGetU24), 0, "16777214", 3},
      {"S32", {0x80, 0, 0, 1}, none, integer(cgmBinGetS32), 0, "-2147483647", 4},
      {"U32", {0xFF, 0xFF, 0xFF, 0xFF}, none, integer(cgmBinGetU32), 0, "4294967295", 4},
      {"U16 short", {0x01}, none, integer(cgmBinGetU16), 1, "", 2},
      {"fixed 16.16 -1.5", {0xFF, 0xFE, 0x80, 0x00}, none, real(cgmBinGetFixed32), 0, "-1.5", 4},
      {"fixed 32.32 1.5", {0, 0, 0, 1, 0x80, 0, 0, 0}, none, real(cgmBinGetFixed64), 0, "1.5", 8},
      {"float64 1.0", {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, none, real(cgmBinGetFloat64), 0, "1", 8},
      {"real IEEE single",
       {0x3F, 0x80, 0, 0},
       [] { cgmPlayer.realPrec = 0; },
       real(cgmBinGetReal),
       0,
       "1",
       4},
      {"real IEEE double",
       {0xC0, 0x04, 0, 0, 0, 0, 0, 0},
       [] { cgmPlayer.realPrec = 1; },
       real(cgmBinGetReal),
       0,
       "-2.5",
       8},
      {"real fixed 32.32",
       {0xFF, 0xFF, 0xFF, 0xFE, 0x40, 0, 0, 0},
       [] { cgmPlayer.realPrec = 3; },
       real(cgmBinGetReal),
       0,
       "-1.75",
       8},
      {"real NaN refused",
       {0x7F, 0xC0, 0, 0},
       [] { cgmPlayer.realPrec = 0; },
       real(cgmBinGetReal),
       1,
       "",
       4},
      {"real infinity refused",
       {0x7F, 0xF0, 0, 0, 0, 0, 0, 0},
       [] { cgmPlayer.realPrec = 1; },
       real(cgmBinGetReal),
       1,
       "",
       8},
      {"integer 32",
       {0, 1, 0, 0},
       [] { cgmPlayer.integerPrec = 3; },
       integer(cgmBinGetInteger),
       0,
       "65536",
       4},
      {"integer 8",
       {0x81},
       [] { cgmPlayer.integerPrec = 0; },
       integer(cgmBinGetInteger),
       0,
       "-127",
       1},
      {"index 24",
       {0x80, 0, 0},
       [] { cgmPlayer.indexPrec = 2; },
       integer(cgmBinGetIndex),
       0,
       "-8388608",
       3},
      {"colour index unsigned", {0xFF}, none, integer(cgmBinGetColorIndex), 0, "255", 1},
      {"component 16",
       {0xFF, 0xFE},
       [] { cgmPlayer.colourPrec = 1; },
       integer(cgmBinGetColorComponent),
       0,
       "65534",
       2},
      {"enum", {0xFF, 0xFF}, none, integer(cgmBinGetEnum), 0, "-1", 2},
      {"vdc integer 16", {0xFF, 0x9C}, none, real(cgmBinGetVdc), 0, "-100", 2},
      {"vdc integer 32",
       {0, 0x10, 0, 0},
       [] { cgmPlayer.vdcIntegerPrec = 3; },
       real(cgmBinGetVdc),
       0,
       "1048576",
       4},
      {"vdc real fixed",
       {0, 2, 0x40, 0},
       [] { cgmPlayer.vdcType = 1; },
       real(cgmBinGetVdc),
       0,
       "2.25",
       4},
      {"vdc real double",
       {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
       [] {
         // Both settings are needed: the type picks real VDC and the precision picks double. With
         // the default fixed 16.16 only four bytes would be taken, giving 16368.
         cgmPlayer.vdcType = 1;
         cgmPlayer.vdcRealPrec = 1;
       },
       real(cgmBinGetVdc),
       0,
       "1",
       8},
      {"rgb 8", {1, 2, 3}, none, colourOf(cgmBinGetRgb), 0, "1/2/3", 3},
      {"rgb short", {1, 2}, none, colourOf(cgmBinGetRgb), 1, "", 3},
      {"colour indexed", {9}, none, colourOf(cgmBinGetColor), 0, "9/-7/-7", 1},
      {"colour direct",
       {9, 8, 7},
       [] { cgmPlayer.colourMode = 1; },
       colourOf(cgmBinGetColor),
       0,
       "9/8/7",
       3},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a precision changed by one setup does not reach the next.
    Params p(c.bytes);
    c.setup();
    std::string value;
    EXPECT_EQ(c.decode(&value), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(value, c.value) << c.name;
    }
    EXPECT_EQ(cgmPlayer.paramPos, c.endPos) << c.name;
  }
}

TEST(CgmDecoders, PointsReadBothCoordinatesAndKeepTheFirstOnFailure) {
  Params p({0, 5, 0xFF, 0xFB, 0, 7});
  CgmPoint pt = {0, 0};
  ASSERT_EQ(cgmBinGetPoint(&pt), 0);
  EXPECT_EQ(pt.x, 5);
  EXPECT_EQ(pt.y, -5);
  CgmPoint half = {0, 0};
  // Only two bytes are left, enough for x. The read of y fails and leaves it at 0, while the
  // position still moves past the length of 6.
  EXPECT_EQ(cgmBinGetPoint(&half), 1);
  EXPECT_EQ(half.x, 7);
  EXPECT_EQ(half.y, 0);
  EXPECT_GT(cgmPlayer.paramPos, cgmPlayer.paramLength);
}

TEST(CgmDecoders, StringsShortLongAndContinued) {
  struct S {
    const char* name;
    Bytes bytes;
    int result;
    const char* text;
  };
  // A first byte below 255 is the length itself. 255 announces 16-bit length words whose top bit
  // says that another part follows: 80 02 is two bytes with more to come, 00 01 is one last byte.
  // The later part has no 255 of its own.
  const S cases[] = {
      {"short", {3, 'a', 'b', 'c'}, 0, "abc"},
      {"empty", {0}, 0, ""},
      {"continued", {255, 0x80, 2, 'a', 'b', 0x00, 1, 'c'}, 0, "abc"},
      {"long zero", {255, 0, 0}, 0, ""},
      {"short too long", {5, 'a', 'b'}, 1, nullptr},
      {"part too long", {255, 0x00, 9, 'a'}, 1, nullptr},
      {"continuation missing", {255, 0x80, 1, 'a'}, 1, nullptr},
      {"no length", {}, 1, nullptr},
  };
  for (const S& c : cases) {
    Params p(c.bytes);
    // The decoder allocates the text and the caller frees it. On failure the pointer must stay
    // null, so the one free() at the end serves both outcomes.
    char* text = nullptr;
    EXPECT_EQ(cgmBinGetString(&text), c.result) << c.name;
    if (c.result == 0) {
      ASSERT_NE(text, nullptr) << c.name;
      EXPECT_STREQ(text, c.text) << c.name;
    } else {
      EXPECT_EQ(text, nullptr) << c.name;
    }
    std::free(text);
  }
}

TEST(CgmDecoders, LongStringOfFortyThousandBytes) {
  // 32000 is 7D 00, so with the continuation bit the length word is FD 00. The 15 bits left for
  // the length hold at most 32767, so 40000 bytes need two parts.
  Bytes b = {255, 0x80 | (32000 >> 8), 32000 & 0xFF};
  b.insert(b.end(), 32000, 'x');
  cgmtest::put16(b, 8000);
  b.insert(b.end(), 8000, 'y');
  Params p(b);
  char* text = nullptr;
  ASSERT_EQ(cgmBinGetString(&text), 0);
  ASSERT_EQ(std::strlen(text), 40000u);
  // The bytes on both sides of the join show that the second length word did not end up in the
  // text.
  EXPECT_EQ(text[31999], 'x');
  EXPECT_EQ(text[32000], 'y');
  std::free(text);
}

TEST(CgmDecoders, PackedValuesFromTheTopBitDown) {
  struct P {
    int width;
    Bytes bytes;
    std::vector<int> values;
  };
  // A5 is 1010 0101, and B4 is 10 11 01 00, hence 2, 3, 1, 0. The last case carries on into a
  // second byte.
  const P cases[] = {
      {1, {0xA5}, {1, 0, 1, 0, 0, 1, 0, 1}},
      {2, {0xB4}, {2, 3, 1, 0}},
      {4, {0x3C}, {3, 12}},
      {4, {0x3C, 0xF1}, {3, 12, 15, 1}},
  };
  for (const P& c : cases) {
    Params p(c.bytes);
    std::vector<int> got;
    for (size_t i = 0; i < c.values.size(); ++i) {
      // A filler larger than four bits can give, so a call that reports success without storing is
      // noticed.
      unsigned char v = 0xEE;
      const int r = c.width == 1   ? cgmBinGetBits1(&v)
                    : c.width == 2 ? cgmBinGetBits2(&v)
                                   : cgmBinGetBits4(&v);
      ASSERT_EQ(r, 0) << "width " << c.width << " value " << i;
      got.push_back(v);
    }
    EXPECT_EQ(got, c.values) << "width " << c.width;
    unsigned char v;
    // The values use up each buffer to its last bit, so one bit more must fail whatever width was
    // read before.
    EXPECT_EQ(cgmBinGetBits1(&v), 1) << "width " << c.width << " past the data";
  }
}

TEST(CgmDecoders, LocalColourPrecisions) {
  struct L {
    int precision;
    int colourPrec;
    int mode;
    Bytes bytes;
    int result;
    const char* value;
  };
  // Precision 0 falls back on the default, while other values are a number of bits and override
  // it. In direct mode the components follow each other without padding: E4 is 11 10 01 00, so two
  // bits each give 3/2/1 with two bits left over.
  const L cases[] = {
      {0, 1, 1, {0, 1, 0, 2, 0, 3}, 0, "1/2/3"}, // element default: 16-bit components
      {0, 0, 0, {0x2A}, 0, "42/-7/-7"},          // default 8-bit index
      {8, 0, 1, {4, 5, 6}, 0, "4/5/6"},
      {16, 0, 0, {1, 0}, 0, "256/-7/-7"},
      {24, 0, 0, {1, 0, 0}, 0, "65536/-7/-7"},
      {32, 0, 0, {0, 0, 1, 0}, 0, "256/-7/-7"},
      {2, 0, 1, {0xE4}, 0, "3/2/1"},
      {1, 0, 0, {0x80}, 0, "1/-7/-7"},
      {3, 0, 0, {0xFF}, 1, nullptr}, // no such precision: refused
      {12, 0, 1, {0xFF, 0xFF}, 1, nullptr},
      {16, 0, 1, {0, 1, 0, 2}, 1, nullptr}, // third component missing
  };
  for (const L& c : cases) {
    Params p(c.bytes);
    // Must come after Params, which puts in its own precisions; the index precision stays at the 8
    // bits set there.
    cgmPlayer.colourPrec = c.colourPrec;
    cgmPlayer.colourMode = static_cast<int16_t>(c.mode);
    CgmColour out = {-7, -7, -7};
    EXPECT_EQ(cgmBinGetPackedColor(c.precision, &out), c.result) << "precision " << c.precision;
    if (c.result == 0) {
      EXPECT_EQ(cgmtest::colour(out), c.value) << "precision " << c.precision;
    }
  }
}
