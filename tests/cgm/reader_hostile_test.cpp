// Hostile metafiles, one row per check of the readers: each play must end
// cleanly (result 0, no sanitizer report, no huge allocation, no hang), and
// the binary rows show by a trailing LINE_INDEX whether the play went on.

#include "cgm/cgm_player.h"
#include "reader_fixture.h"

using cgmtest::Bytes;
using cgmtest::cat;
using cgmtest::element;

namespace {

Bytes e16(int v) {
  return cgmtest::i16(v);
}
// A raw 32-bit pattern for sizes, indexes and reals alike: i32(0x10000) is the fixed-point 1.0,
// and i32(0x7FC00000) is a NaN once the real precision has been set to a 32-bit float.
Bytes i32(uint32_t v) {
  Bytes b;
  cgmtest::put32(b, v);
  return b;
}
Bytes pt(int x, int y) {
  return cgmtest::point16(x, y);
}
// The probe that shows how far a play got. As bytes it is 50 22 00 09.
const Bytes kLineIndex9 = element(5, 1, e16(9));

// Wraps outward from a single LINE_INDEX, so the outermost header comes first in the file. The
// first fourteen wraps use the short form and add two bytes each, from 4 up to 32; later ones need
// the long form and add at least four. The depth therefore costs few bytes, while a reader that
// recursed once per level would use stack for each.
Bytes nestedDefaults(int depth) {
  Bytes inner = kLineIndex9;
  for (int i = 0; i < depth; ++i)
    inner = element(1, 12, inner);
  return inner;
}

// Nothing ties the cells to nx and ny, so a row can claim far more cells than it supplies. Mode 1
// takes the cells as a plain list, mode 0 as runs of a count and a colour. A size of -3 is written
// as FFFD.
Bytes cellArray(int nx, int ny, int precision, int mode, const Bytes& cells) {
  return element(4, 9,
                 cat({pt(0, 0), pt(100, 100), pt(100, 0), e16(nx), e16(ny), e16(precision),
                      e16(mode), cells}));
}

// A well-formed header apart from the two values under test. A count of 0xFFFF is written as FFFF,
// which is -1 when read as a signed 16-bit number.
Bytes traceHeader(int type, uint32_t count) {
  Bytes b = cat({e16(-4), pt(0, 0), pt(0, 1), pt(1, 0), pt(1, 0), e16(0)});
  // Six reals, each 1.0 in 16.16 fixed point.
  for (int i = 0; i < 6; ++i)
    b = cat({b, i32(0x10000)});
  b = cat({b, e16(1), e16(type), e16(static_cast<int>(count)), i32(0), i32(0), e16(0), e16(0),
           e16(0), e16(0)});
  return element(4, 10, b);
}

// When goesOn is false the line index is not checked at all, so such a row only demands that the
// play ends with a valid result.
struct BinaryRow {
  const char* name;
  Bytes body;
  bool goesOn; // the trailing LINE_INDEX 9 is applied
};

// The expected index is checked in every row, also where the play stops early. It is then 1, the
// value that a play starts from, and not the 0 that the test sets beforehand.
struct TextRow {
  const char* name;
  std::string text;
  int lineIndex; // LINEINDEX after the play
};

} // namespace

TEST(CgmHostile, BinaryMetafiles) {
  // 0x503F is class 5, id 1 with the long-form mark, and 0x7FFF is the claimed length. The probe
  // stands before it in its row, because everything behind this header, the end of the metafile
  // included, lies inside the claimed length.
  Bytes hugeClaim = {0x50, 0x3F, 0x7F, 0xFF, 0, 9}; // 32767 bytes claimed, 2 present
  // 0x40FF opens a long-form element of class 4, id 7. Each 0xFFFE then claims 32766 bytes and
  // says that another partition follows, though only 80 more bytes of this pattern exist.
  Bytes endlessContinuation = {0x40, 0xFF, 0xFF, 0xFE};
  for (int i = 0; i < 40; ++i)
    endlessContinuation.insert(endlessContinuation.end(), {0xFF, 0xFE});
  // The inner element claims 0x0040, that is 64 bytes, but the defaults around it end after two.
  // The probe that follows must still be found, so the outer length has to decide where reading
  // resumes.
  Bytes defaultsOverrun = element(1, 12, Bytes{0x50, 0x3F, 0x00, 0x40, 0, 9});
  // One complete LINE_INDEX and then a single byte of a next header. The content is five bytes
  // long, so the pad byte behind it must not be taken for the second half of that header.
  Bytes defaultsHalfHeader = element(1, 12, Bytes{0x50, 0x22, 0, 9, 0x50});
  // 255 announces a long string and 0x7FFF its 32767 characters, of which one is present.
  Bytes badString = element(1, 2, Bytes{255, 0x7F, 0xFF, 'a'});
  // The probe comes last where the reader should get past the bad element, and first where that
  // element swallows the rest of the file. Several rows draw after a bad setting, since a wrong
  // index or size may only do harm once it is used: colour index 250 is followed by a line, and
  // hatch index 1000 by a polygon.
  const BinaryRow rows[] = {
      {"partition longer than the file", cat({kLineIndex9, hugeClaim}), true},
      {"continued partitions past the end", cat({kLineIndex9, endlessContinuation}), true},
      {"ids past every class table",
       [] {
         // Called on the spot so that a loop can build the body inside the initializer. It covers
         // all sixteen values of the class field with 127, the largest id that seven bits can
         // hold.
         Bytes b;
         for (int cls = 0; cls < 16; ++cls)
           b = cat({b, element(cls, 127, Bytes{1, 2})});
         return cat({b, kLineIndex9});
       }(),
       true},
      {"defaults nested 20000 deep", nestedDefaults(20000), false},
      {"defaults element reaching past them", cat({defaultsOverrun, kLineIndex9}), true},
      {"defaults ending inside a header", cat({defaultsHalfHeader, kLineIndex9}), true},
      {"string part longer than the element", cat({badString, kLineIndex9}), true},
      {"maximum colour index 2^32-1",
       cat({element(1, 8, e16(32)), element(1, 9, i32(0xFFFFFFFF)),
            element(5, 34, cat({i32(0xFFFFFFF0), Bytes{1, 2, 3, 4, 5, 6}})), kLineIndex9}),
       true},
      {"colour table start past the table",
       cat({element(5, 34, Bytes{200, 1, 2, 3, 4, 5, 6}), element(5, 4, Bytes{200}),
            element(4, 1, cat({pt(0, 0), pt(10, 10)})), kLineIndex9}),
       true},
      {"line colour index past the table",
       cat({element(5, 4, Bytes{250}), element(4, 1, cat({pt(0, 0), pt(10, 10)})), kLineIndex9}),
       true},
      {"cell array 32767 x 32767 on 4 bytes",
       cat({cellArray(32767, 32767, 8, 1, Bytes{1, 2, 3, 4}), kLineIndex9}), true},
      {"cell array run-length 32767 x 32767",
       cat({cellArray(32767, 32767, 8, 0, Bytes{0x7F, 0xFF, 1, 0}), kLineIndex9}), true},
      {"cell array negative size",
       cat({cellArray(-3, 2, 8, 1, Bytes{1, 2, 3, 4, 5, 6}), kLineIndex9}), true},
      {"cell array zero rows", cat({cellArray(3, 0, 8, 1, Bytes{}), kLineIndex9}), true},
      {"cell array local precision 3", cat({cellArray(2, 1, 3, 1, Bytes{0xFF, 0xFF}), kLineIndex9}),
       true},
      {"run lengths negative and past the row",
       cat({cellArray(2, 2, 8, 0, Bytes{0xFF, 0xFF, 1, 0x7F, 0xFF, 2, 0, 1, 3, 0, 5, 4}),
            kLineIndex9}),
       true},
      {"pattern 32767 x 32767",
       cat({element(5, 32, cat({e16(1), e16(32767), e16(32767), e16(8), Bytes{1, 2}})),
            kLineIndex9}),
       true},
      {"pattern index without a pattern",
       cat({element(5, 22, e16(2)), element(5, 25, e16(77)),
            element(4, 7, cat({pt(0, 0), pt(100, 0), pt(0, 100)})), kLineIndex9}),
       true},
      {"hatch index 1000",
       cat({element(5, 22, e16(3)), element(5, 24, e16(1000)),
            element(4, 7, cat({pt(0, 0), pt(100, 0), pt(0, 100)})), kLineIndex9}),
       true},
      {"trace sample type 9",
       cat({traceHeader(9, 4), element(4, 10, cat({e16(-5), e16(1), e16(2)})), kLineIndex9}), true},
      {"trace of 32767 samples on 4 bytes",
       cat({traceHeader(0, 32767), element(4, 10, cat({e16(-5), e16(1), e16(2)})), kLineIndex9}),
       true},
      {"trace of negative count",
       cat({traceHeader(0, 0xFFFF), element(4, 10, cat({e16(-5), e16(1)})), kLineIndex9}), true},
      {"GDP point count 32767",
       cat({element(4, 10, cat({e16(3), e16(32767), pt(1, 1)})), kLineIndex9}), true},
      {"element list count 32767",
       cat({element(1, 11, cat({e16(32767), e16(1), e16(1)})), kLineIndex9}), true},
      {"NaN VDC",
       cat({element(1, 3, e16(1)), element(3, 2, cat({e16(0), e16(9), e16(23)})),
            element(4, 1, cat({i32(0x7FC00000), i32(0), i32(0x3F800000), i32(0)})), kLineIndex9}),
       true},
      {"infinite VDC extent",
       cat({element(1, 3, e16(1)), element(3, 2, cat({e16(0), e16(9), e16(23)})),
            element(2, 6, cat({i32(0), i32(0), i32(0x7F800000), i32(0x7F800000)})), kLineIndex9}),
       true},
      {"zero VDC extent",
       cat({element(2, 6, cat({pt(5, 5), pt(5, 5)})), element(4, 1, cat({pt(0, 0), pt(10, 10)})),
            kLineIndex9}),
       true},
      {"huge line width",
       cat({element(2, 3, e16(0)), element(5, 3, e16(32767)),
            element(4, 1, cat({pt(0, 0), pt(10, 10)})), kLineIndex9}),
       true},
      {"polygon set with bad flags",
       cat({element(5, 22, e16(1)), element(5, 30, e16(1)),
            element(4, 8, cat({pt(0, 0), e16(99), pt(10, 0), e16(-4), pt(0, 10), e16(3)})),
            kLineIndex9}),
       true},
      {"elliptical arcs of diameters along one line",
       cat({element(5, 22, e16(1)),
            element(4, 18, cat({pt(100, 100), pt(200, 100), pt(150, 100), pt(1, 0), pt(0, 1)})),
            element(4, 19,
                    cat({pt(100, 100), pt(-32768, -32768), pt(32767, 32767), pt(1, 0), pt(0, 1),
                         e16(0)})),
            element(4, 17, cat({pt(0, 0), pt(0, 0), pt(0, 50)})), kLineIndex9}),
       true},
      {"skewed clockwise diameters at the ends of the range",
       cat({element(5, 22, e16(1)),
            element(4, 18,
                    cat({pt(-32768, 32767), pt(32767, -32768), pt(-32768, -32768), pt(-32768, 0),
                         pt(32767, 1)})),
            element(4, 19,
                    cat({pt(0, 0), pt(32767, 1), pt(-32768, 2), pt(0, 0), pt(0, 0), e16(1)})),
            element(4, 17, cat({pt(0, 0), pt(32767, 32767), pt(32767, 32766)})), kLineIndex9}),
       true},
      {"text with string past the element",
       cat({element(4, 4, cat({pt(1, 1), e16(0), Bytes{200, 'a'}})), kLineIndex9}), true},
  };
  cgmtest::TempDir dir;
  for (const BinaryRow& row : rows) {
    // Without this, a 9 left by the row before could pass for this row's probe.
    cgmAttributes.lineIndex = 0;
    const cgmtest::Played p = cgmtest::playFile(dir.write("h.cgm", cgmtest::metafile({row.body})));
    // Played: whole, or as far as it goes with the reason.
    EXPECT_TRUE(p.result == CGM_PLAY_DONE || p.result == CGM_PLAY_BROKEN) << row.name;
    // The reason and the result must agree both ways: a broken play gives a reason, and a
    // completed one leaves it null.
    EXPECT_EQ(p.result == CGM_PLAY_BROKEN, p.reason != nullptr) << row.name;
    // Skipped for the deep nesting, where the play may give up before it reaches the innermost
    // element.
    if (row.goesOn) {
      EXPECT_EQ(cgmAttributes.lineIndex, 9) << row.name;
    }
  }
}

// Clear text has no lengths to lie about, so these rows attack the words, numbers and delimiters.
// An element whose values cannot be read ends the play, while some values that can be read but not
// used are passed over.
TEST(CgmHostile, ClearTextMetafiles) {
  // Far longer than any real keyword, to show that the length of a word is not limited by a fixed
  // buffer.
  const std::string longWord(10000, 'K');
  const std::string longName(1000, 'n');
  // The last number tells the two outcomes apart. COLRTABLE -5 is passed over and the probe still
  // gives 9, but 99999999999 does not fit an integer and the play ends with 1. LINEINDEX 3 4
  // leaves 3: the value was applied before the surplus number stopped the play. For an unclosed
  // quote or comment the probe stands in front, since the rest of the file, ENDMF included,
  // becomes part of it.
  const TextRow rows[] = {
      {"keyword of 10000 characters", longWord + " 1 2; LINEINDEX 9;", 9},
      {"enumerated name of 1000 characters", "EDGEVIS " + longName + "; LINEINDEX 9;", 1},
      {"terminators where a keyword is due", ";;;/ LINEINDEX 9;", 9},
      {"parentheses where a keyword is due", "((1,2)) x; LINEINDEX 9;", 9},
      {"quote where a keyword is due", "\"a;b\" x; LINEINDEX 9;", 9},
      {"lone quote at the end", "LINEINDEX 9; \"", 9},
      {"unclosed comment", "LINEINDEX 9; %never", 9},
      {"unclosed string in an element", "LINEINDEX 9; MFDESC 'open", 9},
      {"integer beyond 32 bits", "LINEINDEX 99999999999; LINEINDEX 9;", 1},
      {"real beyond a double", "LINEWIDTH 1e999; LINEINDEX 9;", 1},
      {"missing terminator", "LINEINDEX 3 4; LINEINDEX 9;", 3},
      {"cell array 100000 x 100000",
       "CELLARRAY (0,0) (1,1) (1,0) 100000 100000 8 1 2 3; LINEINDEX 9;", 1},
      {"cell array negative size", "CELLARRAY (0,0) (1,1) (1,0) -1 5 8 1 2 3; LINEINDEX 9;", 1},
      {"pattern 100000 x 100000", "PATTABLE 1 100000 100000 8 1 2; LINEINDEX 9;", 1},
      {"colour table at a negative start", "COLRTABLE -5 1 2 3 4 5 6; LINEINDEX 9;", 9},
      {"colour table past the end", "COLRTABLE 2147483647 1 2 3 4 5 6; LINEINDEX 9;", 9},
      {"maximum colour index -1", "MAXCOLRINDEX -1; LINEINDEX 9;", 9},
      {"maximum colour index 2^31-1",
       "MAXCOLRINDEX 2147483647; LINECOLR 2147483647;"
       " LINE (0,0) (5,5); LINEINDEX 9;",
       9},
      {"trace header of two points", "GDP -4 (0,0) (1,1), '1 2 3'; LINEINDEX 9;", 1},
      {"trace header asking for 2^31-1 samples",
       "GDP -4 (0,0) (0,1) (1,0) (1,0), '1 1 1 0 1 -1 1 0 2147483647 0 0 0 0 0 0';"
       " GDP -5, '1 2'; LINEINDEX 9;",
       9},
      {"trace display mode 2^31-1",
       "GDP -4 (0,0) (0,1) (1,0) (1,0), '1 1 1 0 1 -1 2147483647 0 2 0 0 0 0 0 0';"
       " GDP -5, '1 2'; LINEINDEX 9;",
       9},
      {"zero VDC extent", "VDCEXT (3,3) (3,3); LINE (0,0) (5,5); LINEINDEX 9;", 9},
      {"elliptical arcs of collinear and huge skewed diameters",
       "VDCTYPE REAL; INTSTYLE SOLID; ELLIPARC (0,0) (10,0) (-20,0) 1 0 0 1;"
       " ELLIPARCCLOSE (0,0) (1e300,1) (-1e300,1) 1 0 0 -1 PIE;"
       " ELLIPSE (5,5) (1e308,-1e308) (-1e308,1e308); LINEINDEX 9;",
       9},
      {"binary bytes read as text", std::string("\x01\x02\xff\x80(;%\"", 8) + " LINEINDEX 9;", 1},
      {"nested defaults", "BEGMFDEFAULTS; BEGMFDEFAULTS; LINEINDEX 9; ENDMFDEFAULTS;", 9},
  };
  cgmtest::TempDir dir;
  for (const TextRow& row : rows) {
    // Set to a value that no row expects, so a play that touched nothing cannot pass.
    cgmAttributes.lineIndex = 0;
    // No picture is opened around the row, so its elements, drawing ones included, are read
    // directly after BEGMF.
    const cgmtest::Played p =
        cgmtest::playFile(dir.write("h.txt", "BEGMF 'h'; " + row.text + " ENDMF;"));
    EXPECT_TRUE(p.result == CGM_PLAY_DONE || p.result == CGM_PLAY_BROKEN) << row.name;
    EXPECT_EQ(p.result == CGM_PLAY_BROKEN, p.reason != nullptr) << row.name;
    // An exact comparison in both directions: going on where the play should stop fails just as
    // stopping too early does.
    EXPECT_EQ(cgmAttributes.lineIndex, row.lineIndex) << row.name;
  }
}
