// Every element the player knows, written once in each encoding: both
// plays must leave the same player state and draw the same canvas calls,
// and each element must change something a play without it does not.
#include "reader_fixture.h"

using cgmtest::Bytes;
using cgmtest::cat;
using cgmtest::element;

namespace {

// Parameters written as a single byte, such as the colour indexes and colour values in the rows. A
// value above 255 would lose its upper bits without a sign of it.
Bytes u8(uint32_t v) {
  return {static_cast<unsigned char>(v)};
}
// Integers, indexes and enumerated values alike take two bytes here, so the rows use this for all
// three. Negative values go out in two's complement: e16(-4) gives FF FC.
Bytes e16(int v) {
  return cgmtest::i16(v);
}
// A vector is written the same way as a point, so the rows also use this for direction pairs such
// as pt(0, 1). It even serves for one absolute size: pt(40, 0) is four bytes holding the
// fixed-point value 40.0.
Bytes pt(int x, int y) {
  return cgmtest::point16(x, y);
}
// Reals go out as 16.16 fixed point: fx(2.5) gives 00 02 80 00. Values that are not multiples of
// 1/65536 would be cut, which is why the rows use numbers such as 0.25 and 1.5.
Bytes fx(double v) {
  Bytes b;
  cgmtest::putFixed(b, v);
  return b;
}
// The SCALEMODE factor is written as a 32-bit float even though other reals in these rows are
// fixed point. The memcpy takes over the bit pattern unchanged, so 0.5f becomes 3F 00 00 00;
// converting the value to an integer would give 0 instead.
Bytes f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  Bytes b;
  cgmtest::put32(b, bits);
  return b;
}
// The length byte is part of the result, so str("p") is the two bytes 01 70 and can be joined
// directly with other parameters.
Bytes str(const std::string& s) {
  Bytes b;
  cgmtest::putString(b, s);
  return b;
}

// A row holds the same elements twice. The name appears only in failure messages. A null text
// means that the test itself puts the clear text together.
struct Row {
  const char* name;
  Bytes binary;     // the elements, binary
  const char* text; // the same elements, clear text
};

// The body goes between BEGIN PICTURE BODY and END PICTURE, whatever class its elements have, so
// descriptor elements are also played inside an open picture. textFile puts its body in the same
// place; moving one without the other would compare different situations.
Bytes binaryFile(const Bytes& body) {
  return cgmtest::metafile({element(0, 3, str("p")), element(0, 4, {}), body, element(0, 5, {})});
}

// Uses the same metafile name, picture name and order of delimiters as binaryFile, so that any
// difference between two plays comes from the body. An empty body gives the clear-text counterpart
// of the base file.
std::string textFile(const std::string& body) {
  return "BEGMF 't';\nBEGPIC 'p';\nBEGPICBODY;\n" + body + "\nENDPIC;\nENDMF;\n";
}

// Follows an element that leaves no trace of its own in the state or the log. It gives such a row
// something to change, and it shows that the reader found the end of the dropped element: with a
// wrong length the next header would be read from the wrong place.
const Bytes kLineIndex9 = element(5, 1, e16(9));

// The fifteen numbers of the trace header, in the order in which traceHeaderBinary writes them
// after its points. The ninth, 3, is the number of samples, which matches the three values in the
// GDP -5 that follows.
std::string traceHeaderText() {
  return "1 2 3 0 1 -1 1 0 3 0 0 0 0 0 0 ";
}

// Writes the same header as the GDP -4 text. The four points come straight after the identifier
// with no count before them, unlike the GDP 7 row, where e16(1) precedes its single point. The
// parts add up to 66 bytes, so element() writes this one in the long form.
Bytes traceHeaderBinary() {
  Bytes b = cat({e16(-4), pt(0, 100), pt(0, 1), pt(1, 0), pt(10, 0), e16(0)});
  // The first six numbers are reals of four bytes each. The integers after them take two, so
  // changing the order or the type of one number shifts everything behind it.
  for (double r : {1.0, 2.0, 3.0, 0.0, 1.0, -1.0})
    b = cat({b, fx(r)});
  // The tenth and eleventh numbers are reals again, between integers. In the text all fifteen look
  // alike; only here does the width of each one matter.
  b = cat({b, e16(1), e16(0), e16(3), fx(0), fx(0), e16(0), e16(0), e16(0), e16(0)});
  return b;
}

// To add an element, write it in both forms with equal values and make sure that it shows in
// snapshot() or in the canvas log. If it does not, follow it with kLineIndex9 or with a primitive
// that uses it. A value equal to the default would fail the test as having changed nothing.
std::vector<Row> rows() {
  // Metafile defaults carry whole elements, headers included, as their parameters. The one-byte
  // colour index is padded to two, so the content is 8 bytes and a further element would again
  // start at an even offset.
  const Bytes dflt = cat({element(2, 3, e16(0)), element(5, 4, u8(4))});
  // Some rows need a setting first: LINEWIDTH 40 is a length only after the ABSTRACT mode, and
  // three colour values are read as such only after COLRMODE DIRECT. The table row loads two
  // entries from 150 on, so 151 becomes 40, 50, 60, and draws a line in it; MAXCOLRINDEX 200 comes
  // before because it has to admit those indexes.
  return {
      {"LINEINDEX", element(5, 1, e16(3)), "LINEINDEX 3;"},
      {"LINETYPE", element(5, 2, e16(2)), "LINETYPE 2;"},
      {"LINEWIDTH scaled", element(5, 3, fx(2.5)), "LINEWIDTH 2.5;"},
      {"LINEWIDTH absolute", cat({element(2, 3, e16(0)), element(5, 3, pt(40, 0))}),
       "LINEWIDTHMODE ABSTRACT; LINEWIDTH 40;"},
      {"LINECOLR", element(5, 4, u8(5)), "LINECOLR 5;"},
      {"LINECOLR direct", cat({element(2, 2, e16(1)), element(5, 4, {1, 2, 3})}),
       "COLRMODE DIRECT; LINECOLR 1 2 3;"},
      {"MARKERINDEX", element(5, 5, e16(2)), "MARKERINDEX 2;"},
      {"MARKERTYPE", element(5, 6, e16(3)), "MARKERTYPE 3;"},
      {"MARKERSIZE", element(5, 7, fx(4)), "MARKERSIZE 4;"},
      {"MARKERSIZE absolute", cat({element(2, 4, e16(0)), element(5, 7, pt(30, 0))}),
       "MARKERSIZEMODE ABSTRACT; MARKERSIZE 30;"},
      {"MARKERCOLR", element(5, 8, u8(2)), "MARKERCOLR 2;"},
      {"TEXTINDEX", element(5, 9, e16(4)), "TEXTINDEX 4;"},
      {"TEXTFONTINDEX",
       cat({element(1, 13, cat({str("TIMES_BOLD"), str("COURIER_BOLDITALIC")})),
            element(5, 10, e16(2))}),
       "FONTLIST 'TIMES_BOLD' 'COURIER_BOLDITALIC'; TEXTFONTINDEX 2;"},
      {"TEXTPREC", element(5, 11, e16(2)), "TEXTPREC STROKE;"},
      {"CHAREXPAN", element(5, 12, fx(1.5)), "CHAREXPAN 1.5;"},
      {"CHARSPACE", element(5, 13, fx(0.25)), "CHARSPACE 0.25;"},
      {"TEXTCOLR", element(5, 14, u8(6)), "TEXTCOLR 6;"},
      {"CHARHEIGHT", element(5, 15, e16(500)), "CHARHEIGHT 500;"},
      {"CHARORI", element(5, 16, cat({pt(-1, 2), pt(3, -4)})), "CHARORI -1 2 3 -4;"},
      {"TEXTPATH", element(5, 17, e16(2)), "TEXTPATH UP;"},
      {"TEXTALIGN", element(5, 18, cat({e16(2), e16(3), fx(0.5), fx(0.25)})),
       "TEXTALIGN CTR HALF 0.5 0.25;"},
      {"CHARSETINDEX dropped", cat({element(5, 19, e16(2)), kLineIndex9}),
       "CHARSETINDEX 2; LINEINDEX 9;"},
      {"ALTCHARSETINDEX dropped", cat({element(5, 20, e16(2)), kLineIndex9}),
       "ALTCHARSETINDEX 2; LINEINDEX 9;"},
      {"FILLINDEX", element(5, 21, e16(4)), "FILLINDEX 4;"},
      {"INTSTYLE", element(5, 22, e16(3)), "INTSTYLE HATCH;"},
      {"FILLCOLR", element(5, 23, u8(7)), "FILLCOLR 7;"},
      {"HATCHINDEX", element(5, 24, e16(3)), "HATCHINDEX 3;"},
      {"PATINDEX", element(5, 25, e16(2)), "PATINDEX 2;"},
      {"EDGEINDEX", element(5, 26, e16(2)), "EDGEINDEX 2;"},
      {"EDGETYPE", element(5, 27, e16(3)), "EDGETYPE 3;"},
      {"EDGEWIDTH", element(5, 28, fx(3)), "EDGEWIDTH 3;"},
      {"EDGECOLR", element(5, 29, u8(6)), "EDGECOLR 6;"},
      {"EDGEVIS", element(5, 30, e16(1)), "EDGEVIS ON;"},
      {"FILLREFPT", element(5, 31, pt(10, 20)), "FILLREFPT (10,20);"},
      {"PATSIZE", element(5, 33, cat({pt(1, 2), pt(3, 4)})), "PATSIZE 1 2 3 4;"},
      {"ASF", cat({element(5, 35, cat({e16(0), e16(1), e16(18), e16(0)})), kLineIndex9}),
       "ASF LINETYPE INDIV ALL BUNDLED; LINEINDEX 9;"},
      {"defaults", element(1, 12, dflt),
       "BEGMFDEFAULTS; LINEWIDTHMODE ABSTRACT; LINECOLR 4; ENDMFDEFAULTS;"},
      {"VDCTYPE", element(1, 3, e16(1)), "VDCTYPE REAL;"},
      {"MAXCOLRINDEX and COLRTABLE",
       cat({element(1, 9, u8(200)), element(5, 34, {150, 10, 20, 30, 40, 50, 60}),
            element(5, 4, u8(151)), element(4, 1, cat({pt(0, 0), pt(9000, 9000)}))}),
       "MAXCOLRINDEX 200; COLRTABLE 150 10 20 30 40 50 60; LINECOLR 151;"
       " LINE (0,0) (9000,9000);"},
      {"COLRVALUEEXT",
       cat({element(1, 10, {0, 0, 0, 100, 100, 100}), element(2, 2, e16(1)),
            element(5, 23, {50, 0, 100}), element(4, 11, cat({pt(0, 0), pt(5000, 5000)}))}),
       "COLRVALUEEXT 0 0 0 100 100 100; COLRMODE DIRECT; FILLCOLR 50 0 100;"
       " RECT (0,0) (5000,5000);"},
      {"SCALEMODE", element(2, 1, cat({e16(1), f32(0.5f)})), "SCALEMODE METRIC 0.5;"},
      {"SCALEMODE abstract", cat({element(2, 1, cat({e16(0), f32(3.0f)})), kLineIndex9}),
       "SCALEMODE ABSTRACT 3; LINEINDEX 9;"},
      {"VDCEXT", element(2, 6, cat({pt(0, 0), pt(1000, 500)})), "VDCEXT (0,0) (1000,500);"},
      {"VDCEXT real",
       cat({element(1, 3, e16(1)), element(2, 6, cat({fx(0.5), fx(0.5), fx(100.5), fx(50.5)}))}),
       "VDCTYPE REAL; VDCEXT (0.5,0.5) (100.5,50.5);"},
      {"BACKCOLR", element(2, 7, {10, 20, 30}), "BACKCOLR 10 20 30;"},
      {"AUXCOLR", element(3, 3, u8(3)), "AUXCOLR 3;"},
      {"TRANSPARENCY", element(3, 4, e16(0)), "TRANSPARENCY OFF;"},
      {"CLIPRECT", element(3, 5, cat({pt(100, 200), pt(3000, 4000)})),
       "CLIPRECT (100,200) (3000,4000);"},
      {"CLIP", element(3, 6, e16(0)), "CLIP OFF;"},
      {"LINE", element(4, 1, cat({pt(1000, 1000), pt(20000, 9000), pt(30000, 100)})),
       "LINE (1000,1000) (20000,9000) (30000,100);"},
      {"DISJTLINE", element(4, 2, cat({pt(0, 0), pt(9000, 9000), pt(100, 9000), pt(9000, 100)})),
       "DISJTLINE (0,0) (9000,9000) (100,9000) (9000,100);"},
      {"MARKER", element(4, 3, cat({pt(5000, 5000), pt(6000, 7000)})),
       "MARKER (5000,5000) (6000,7000);"},
      {"TEXT", element(4, 4, cat({pt(2000, 3000), e16(1), str("hi there")})),
       "TEXT (2000,3000) NOTFINAL 'hi there';"},
      {"RESTRTEXT", element(4, 5, cat({pt(800, 900), pt(2000, 3000), e16(0), str("abc")})),
       "RESTRTEXT 800 900 (2000,3000) FINAL 'abc';"},
      {"APNDTEXT dropped", cat({element(4, 6, cat({e16(0), str("x")})), kLineIndex9}),
       "APNDTEXT FINAL 'x'; LINEINDEX 9;"},
      {"POLYGON",
       cat({element(5, 22, e16(1)), element(4, 7, cat({pt(0, 0), pt(9000, 0), pt(4000, 8000)}))}),
       "INTSTYLE SOLID; POLYGON (0,0) (9000,0) (4000,8000);"},
      {"POLYGONSET",
       cat({element(5, 22, e16(1)), element(5, 30, e16(1)),
            element(
                4, 8,
                cat({pt(0, 0), e16(1), pt(9000, 0), e16(1), pt(9000, 9000), e16(3), pt(2000, 2000),
                     e16(0), pt(3000, 2000), e16(1), pt(3000, 3000), e16(2)}))}),
       "INTSTYLE SOLID; EDGEVIS ON; POLYGONSET (0,0) VIS (9000,0) VIS (9000,9000) CLOSEVIS"
       " (2000,2000) INVIS (3000,2000) VIS (3000,3000) CLOSEINVIS;"},
      {"CELLARRAY",
       element(4, 9,
               cat({pt(1000, 1000), pt(9000, 5000), pt(9000, 1000), e16(2), e16(2), e16(8), e16(1),
                    Bytes{0, 1, 1, 0}})),
       "CELLARRAY (1000,1000) (9000,5000) (9000,1000) 2 2 8 (0 1 1 0);"},
      {"CELLARRAY direct",
       cat({element(2, 2, e16(1)),
            element(4, 9,
                    cat({pt(1000, 1000), pt(9000, 5000), pt(9000, 1000), e16(2), e16(1), e16(8),
                         e16(1), Bytes{255, 0, 0, 0, 0, 255}}))}),
       "COLRMODE DIRECT; CELLARRAY (1000,1000) (9000,5000) (9000,1000) 2 1 8"
       " (255 0 0 0 0 255);"},
      {"RECT", element(4, 11, cat({pt(1000, 2000), pt(8000, 9000)})),
       "RECT (1000,2000) (8000,9000);"},
      {"CIRCLE", element(4, 12, cat({pt(10000, 10000), e16(3000)})), "CIRCLE (10000,10000) 3000;"},
      {"ARC3PT", element(4, 13, cat({pt(0, 5000), pt(5000, 10000), pt(10000, 5000)})),
       "ARC3PT (0,5000) (5000,10000) (10000,5000);"},
      {"ARC3PTCLOSE", element(4, 14, cat({pt(0, 5000), pt(5000, 10000), pt(10000, 5000), e16(1)})),
       "ARC3PTCLOSE (0,5000) (5000,10000) (10000,5000) CHORD;"},
      {"ARCCTR", element(4, 15, cat({pt(10000, 10000), pt(1, 0), pt(0, 1), e16(4000)})),
       "ARCCTR (10000,10000) 1 0 0 1 4000;"},
      {"ARCCTRCLOSE",
       cat({element(5, 22, e16(1)),
            element(4, 16, cat({pt(10000, 10000), pt(1, 0), pt(0, 1), e16(4000), e16(0)}))}),
       "INTSTYLE SOLID; ARCCTRCLOSE (10000,10000) 1 0 0 1 4000 PIE;"},
      {"ELLIPSE", element(4, 17, cat({pt(10000, 10000), pt(15000, 10000), pt(10000, 12000)})),
       "ELLIPSE (10000,10000) (15000,10000) (10000,12000);"},
      {"ELLIPARC",
       element(4, 18,
               cat({pt(10000, 10000), pt(15000, 10000), pt(10000, 12000), pt(1, 0), pt(0, 1)})),
       "ELLIPARC (10000,10000) (15000,10000) (10000,12000) 1 0 0 1;"},
      {"ELLIPARCCLOSE",
       element(
           4, 19,
           cat({pt(10000, 10000), pt(15000, 10000), pt(10000, 12000), pt(1, 0), pt(0, 1), e16(1)})),
       "ELLIPARCCLOSE (10000,10000) (15000,10000) (10000,12000) 1 0 0 1 CHORD;"},
      {"PATTABLE",
       cat({element(5, 32, cat({e16(1), e16(2), e16(2), e16(8), Bytes{0, 1, 1, 0}})),
            element(5, 22, e16(2)), element(5, 25, e16(1)),
            element(4, 7, cat({pt(0, 0), pt(9000, 0), pt(4000, 8000)}))}),
       "PATTABLE 1 2 2 8 (0 1 1 0); INTSTYLE PAT; PATINDEX 1;"
       " POLYGON (0,0) (9000,0) (4000,8000);"},
      {"GDP traces",
       cat({element(4, 10, traceHeaderBinary()),
            element(4, 10, cat({e16(-5), e16(1), e16(-1), e16(0)}))}),
       nullptr},
      {"GDP other dropped",
       cat({element(4, 10, cat({e16(7), e16(1), pt(1, 2), str("data")})), kLineIndex9}),
       "GDP 7 (1,2), 'data'; LINEINDEX 9;"},
      {"ESCAPE dropped", cat({element(6, 1, cat({e16(3), str("x")})), kLineIndex9}),
       "ESCAPE 3 'x'; LINEINDEX 9;"},
      {"MESSAGE dropped", cat({element(7, 1, cat({e16(1), str("m")})), kLineIndex9}),
       "MESSAGE ACTION 'm'; LINEINDEX 9;"},
      {"APPLDATA dropped", cat({element(7, 2, cat({e16(5), str("d")})), kLineIndex9}),
       "APPLDATA 5 'd'; LINEINDEX 9;"},
      {"MFVERSION dropped", cat({element(1, 1, e16(1)), kLineIndex9}), "MFVERSION 1; LINEINDEX 9;"},
      {"MFDESC dropped", cat({element(1, 2, str("desc")), kLineIndex9}),
       "MFDESC 'desc'; LINEINDEX 9;"},
      {"MFELEMLIST dropped", cat({element(1, 11, cat({e16(1), e16(-1), e16(1)})), kLineIndex9}),
       "MFELEMLIST 'DRAWINGPLUS'; LINEINDEX 9;"},
      {"CHARSETLIST dropped", cat({element(1, 14, cat({e16(0), str("B")})), kLineIndex9}),
       "CHARSETLIST STD94 'B'; LINEINDEX 9;"},
      {"CHARCODING dropped", cat({element(1, 15, e16(0)), kLineIndex9}),
       "CHARCODING BASIC7BIT; LINEINDEX 9;"},
  };
}

} // namespace

// Binary is the reference. Each row's binary play must differ from the base, and its text play
// must then equal the binary one, which carries the difference over to the text. Nothing is reset
// here between plays, so the comparisons rely on each play starting from the same defaults.
TEST(CgmElements, BothEncodingsLeaveTheSameStateAndDrawing) {
  cgmtest::TempDir dir;
  // An empty body still opens and closes a picture, so this play records whatever the delimiters
  // alone leave in the state and the log.
  const cgmtest::Played base = cgmtest::playFile(dir.write("base.cgm", binaryFile({})));
  // Stops the test at once, because every later comparison would be meaningless against a base
  // that did not play.
  ASSERT_EQ(base.result, 0);
  const cgmtest::Played baseText = cgmtest::playFile(dir.write("base.txt", textFile("")));
  // Were the two bases different, each row would fail for a reason that has nothing to do with its
  // element. These two checks show such a case separately.
  EXPECT_EQ(baseText.state, base.state);
  EXPECT_EQ(baseText.log, base.log);
  for (const Row& row : rows()) {
    // The same file name serves for all rows: write() truncates the old content, and the play is
    // over before the next row replaces it.
    const cgmtest::Played b = cgmtest::playFile(dir.write("e.cgm", binaryFile(row.binary)));
    EXPECT_EQ(b.result, 0) << row.name;
    // Either difference is enough. An attribute element may show only in the state, and a
    // primitive such as LINE may show only in the log.
    EXPECT_TRUE(b.state != base.state || b.log != base.log) << row.name << " changed nothing";
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined.
    std::string text = row.text ? row.text : "";
    if (!row.text) {
      // Row keeps only a pointer, so it cannot own a text joined at run time from
      // traceHeaderText(). The trace is therefore built here. Its samples 1, -1, 0 are the ones
      // the binary row writes after its identifier -5. A second row with a null text would get
      // this same trace.
      text = "GDP -4 (0,100) (0,1) (1,0) (10,0), '" + traceHeaderText() + "'; GDP -5, '1 -1 0 ';";
    }
    // No encoding is passed along with the path; the player has to tell clear text from binary by
    // itself.
    const cgmtest::Played t = cgmtest::playFile(dir.write("e.txt", textFile(text)));
    EXPECT_EQ(t.result, 0) << row.name;
    EXPECT_EQ(t.state, b.state) << row.name;
    EXPECT_EQ(t.log, b.log) << row.name;
  }
}

// Checks the stored factor itself, where the main test only compares the encodings with each
// other. That is needed because a factor of zero is treated differently by the two readers.
TEST(CgmElements, ScaleModeFactors) {
  // A case may cover one encoding only: an empty binary or a null text leaves that play out.
  struct F {
    const char* name;
    Bytes binary;
    const char* text;
    double factor;
    int mode;
  };
  // METRIC 0.5 is kept as 0.5, while ABSTRACT 3 ends as 1.0. A zero factor becomes 1.0 from binary
  // but stays 0.0 from clear text, hence two separate cases. The factors used are exact in both
  // float and double, so they can be compared for equality.
  const F cases[] = {
      {"metric", element(2, 1, cat({e16(1), f32(0.5f)})), "SCALEMODE METRIC 0.5;", 0.5, 1},
      {"abstract ignores the factor", element(2, 1, cat({e16(0), f32(3.0f)})),
       "SCALEMODE ABSTRACT 3;", 1.0, 0},
      {"binary zero factor", element(2, 1, cat({e16(1), f32(0.0f)})), nullptr, 1.0, 1},
      {"clear-text zero factor kept", {}, "SCALEMODE METRIC 0.0;", 0.0, 1},
  };
  cgmtest::TempDir dir;
  for (const F& c : cases) {
    if (!c.binary.empty()) {
      cgmtest::playFile(dir.write("s.cgm", binaryFile(c.binary)));
      // The player state is global and outlives the canvas that playFile has already destroyed, so
      // it can be read here until the next play.
      EXPECT_EQ(cgmPlayer.metricFactor, c.factor) << c.name;
      EXPECT_EQ(cgmPlayer.scaleMode, c.mode) << c.name;
    }
    if (c.text) {
      cgmtest::playFile(dir.write("s.txt", textFile(c.text)));
      EXPECT_EQ(cgmPlayer.metricFactor, c.factor) << c.name;
      EXPECT_EQ(cgmPlayer.scaleMode, c.mode) << c.name;
    }
  }
}

// The two encodings describe precision differently: binary gives sizes in bits, clear text gives
// ranges and digits. They fill different fields, so each is checked by itself and not against the
// other.
TEST(CgmElements, PrecisionsByEncoding) {
  cgmtest::TempDir dir;
  // Binary: sizes in bits become codes; other sizes leave the code. After
  // INTEGER_PREC 32 every integer, the element's own ones after it, is 4 bytes.
  auto i32 = [](uint32_t v) {
    Bytes b;
    cgmtest::put32(b, v);
    return b;
  };
  // Order matters. INTEGER_PREC itself is still written in two bytes; from then on the sizes take
  // four, while the enumerated e16(0) in the real precisions stays at two. The VDC sizes 12 and
  // (11, 52) are the unsupported ones, so those codes keep their former values 1 and 2.
  const Bytes binary =
      cgmtest::metafile({element(1, 4, e16(32)), element(1, 6, i32(24)),
                         element(1, 5, cat({e16(0), i32(12), i32(52)})), element(3, 1, i32(12)),
                         element(3, 2, cat({e16(0), i32(11), i32(52)})), element(1, 7, i32(16)),
                         element(1, 8, i32(32)), element(5, 1, Bytes{0xFF, 0xFF, 0xFF})});
  cgmtest::playFile(dir.write("p.cgm", binary));
  // The integer codes checked here are the number of bytes less one: 32 bits gives 3, 24 gives 2
  // and 16 gives 1.
  EXPECT_EQ(cgmPlayer.integerPrec, 3);
  EXPECT_EQ(cgmPlayer.indexPrec, 2);
  EXPECT_EQ(cgmPlayer.realPrec, 1);
  EXPECT_EQ(cgmPlayer.vdcIntegerPrec, 1);
  EXPECT_EQ(cgmPlayer.vdcRealPrec, 2);
  EXPECT_EQ(cgmPlayer.colourPrec, 1);
  EXPECT_EQ(cgmPlayer.colourIndexPrec, 3);
  // The three FF bytes make -1 only when the sign is extended from bit 23; taken as unsigned they
  // would be 16777215.
  EXPECT_EQ(cgmAttributes.lineIndex, -1); // read at the 24-bit index precision
  // Clear text: ranges kept as written; numbers of any size still read.
  cgmtest::playFile(
      dir.write("p.txt", std::string("BEGMF 'x'; INTEGERPREC -128 127; REALPREC -1.5 2.5 7;"
                                     " INDEXPREC 0 63; COLRPREC 255; COLRINDEXPREC 127;"
                                     " VDCINTEGERPREC -1000 1000; VDCREALPREC 0 10 3;"
                                     " LINEINDEX 100000; ENDMF;")));
  // Where two numbers are given they are the minimum and the maximum, with the digits third for
  // reals. COLRPREC and COLRINDEXPREC give a single number, the maximum.
  EXPECT_EQ(cgmPlayer.integerMin, -128);
  EXPECT_EQ(cgmPlayer.integerMax, 127);
  EXPECT_EQ(cgmPlayer.realMin, -1.5);
  EXPECT_EQ(cgmPlayer.realMax, 2.5);
  EXPECT_EQ(cgmPlayer.realDigits, 7);
  EXPECT_EQ(cgmPlayer.indexMax, 63);
  EXPECT_EQ(cgmPlayer.colourMax, 255);
  EXPECT_EQ(cgmPlayer.colourIndexMax, 127);
  EXPECT_EQ(cgmPlayer.vdcIntegerMin, -1000);
  EXPECT_EQ(cgmPlayer.vdcRealMax, 10.0);
  EXPECT_EQ(cgmPlayer.vdcRealDigits, 3);
  // The declared index range of 0 to 63 neither clips nor rejects this value.
  EXPECT_EQ(cgmAttributes.lineIndex, 100000);
}
