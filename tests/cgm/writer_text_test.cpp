// Clear-text encoding and its comma variant: golden text of element layout,
// numbers, strings, precision ranges and text splitting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "cgm/cgm_writer.h"

namespace {

// The name depends only on the process id, so parallel test processes stay apart while every call
// within one process gets the same file. A writer must therefore be closed and its output read
// before the next one is opened.
std::string tempPath() {
  return testing::TempDir() + "cgm_text_" + std::to_string(getpid()) + ".txt";
}

// Reads in binary mode so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file, and the callers' comparisons then fail.
std::string readAll(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  // An int, not a char: fgetc returns EOF outside the range of byte values, and a char could
  // confuse it with the octet 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF)
    out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

// The text between BEGMF"" and ENDMF.
template <typename F> std::string body(F write, int encoding = CGM_ENCODING_TEXT) {
  // Runs one writer from open to close around the callback, then strips the fixed first and last
  // elements, so each test states only the text of its own calls. The default encoding is plain
  // clear text; the comma variant is passed explicitly.
  const std::string path = tempPath();
  CgmWriter* w = cgmWriterOpen(path.c_str(), encoding, "");
  EXPECT_NE(w, nullptr);
  if (!w) return {};
  write(w);
  // The close has to come before the read, since the closing ENDMF is expected in the file and the
  // callback does not write it.
  cgmWriterClose(w);
  std::string all = readAll(path);
  std::remove(path.c_str());
  const std::string head = "BEGMF\"\";\n", tail = "ENDMF;\n";
  EXPECT_EQ(all.substr(0, head.size()), head);
  EXPECT_GE(all.size(), head.size() + tail.size());
  // EXPECT_GE records a failure but does not stop the function. Without this return the unsigned
  // subtractions below would wrap on a short file and substr could throw.
  if (all.size() < head.size() + tail.size()) return {};
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
  return all.substr(head.size(), all.size() - head.size() - tail.size());
}

TEST(WriterText, LineAndTextLayout) {
  const float pts[4] = {10, 20, 30, 5};
  EXPECT_EQ(body([&](CgmWriter* w) {
              cgmWriteLine(w, 2, pts);
              // The 1 marks the text as final and gives FINAL; a 0 gives NOT_FINAL, as the
              // splitting test shows. Each quote inside the string is written twice.
              cgmWriteText(w, 1, 10, 20, "Hi \"you\"");
            }),
            "LINE\n        ( 10 , 20 )\n        ( 30 , 5 );\n"
            "TEXT ( 10 , 20 )\n             FINAL\"Hi \"\"you\"\"\";\n");
}

TEST(WriterText, QuoteDoublingCountsInTheColumn) {
  const std::string path = tempPath();
  CgmWriter* w = cgmWriterOpen(path.c_str(), CGM_ENCODING_TEXT, "");
  ASSERT_NE(w, nullptr);
  // Calls the encoder's functions directly, because column tracking is not visible through the
  // element calls.
  w->encoderSet->string(w, "a\"b");
  // Columns count from 1. The three characters a"b become four once the quote is doubled, and the
  // enclosing quotes make six, so the next free column is 7.
  EXPECT_EQ(w->encoderSet->getColumn(w), 1 + 6);
  w->encoderSet->padToColumn(w, 3); // already passed: nothing
  EXPECT_EQ(w->encoderSet->getColumn(w), 7);
  // Going from column 7 to 9 adds the two blanks seen before the semicolon in the golden text.
  w->encoderSet->padToColumn(w, 9);
  EXPECT_EQ(w->encoderSet->getColumn(w), 9);
  w->encoderSet->endElement(w);
  cgmWriterClose(w);
  EXPECT_EQ(readAll(path), "BEGMF\"\";\n\"a\"\"b\"  ;\nENDMF;\n");
  std::remove(path.c_str());
}

TEST(WriterText, CellArrayOfTwoByTwoDirectColours) {
  // Four cells of three components each, in the range 0 to 1; the clear text scales them to 0 to
  // 255.
  const double cells[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  const float p[2] = {0, 10}, q[2] = {10, 0}, r[2] = {10, 10};
  EXPECT_EQ(body([&](CgmWriter* w) {
              // Direct mode must be set before the cell array, because it makes the writer take
              // three numbers per cell instead of one index.
              cgmWriteColrMode(w, 1);
              // The local colour precision of 8 bits is written as its largest value, 2^8 - 1 =
              // 255. Each row of two cells starts a new line.
              cgmWriteCellArray(w, p, q, r, 2, 2, 8, cells);
            }),
            "COLR_MODE direct;\n"
            "CELL_ARRAY ( 0 , 10 ) ( 10 , 0 ) ( 10 , 10 )\n 2 2 255\n"
            " ( 255 0 0 , 0 255 0 ,\n   0 0 255 , 255 255 255 );\n");
}

TEST(WriterText, TwelveDirectCellsOnThreeLines) {
  double cells[36] = {};
  const float p[2] = {0, 1}, q[2] = {12, 0}, r[2] = {12, 1};
  const std::string t = body([&](CgmWriter* w) {
    cgmWriteColrMode(w, 1);
    // A local precision of 0 is written as 0, not turned into a maximum as 8 is.
    cgmWriteCellArray(w, p, q, r, 12, 1, 0, cells);
  });
  // Five cells with their trailing comma, which is where a long row breaks: the twelve cells fall
  // into lines of 5, 5 and 2.
  const std::string c5 = " 0 0 0 , 0 0 0 , 0 0 0 , 0 0 0 , 0 0 0 ,";
  EXPECT_EQ(t, "COLR_MODE direct;\nCELL_ARRAY ( 0 , 1 ) ( 12 , 0 ) ( 12 , 1 )\n 12 1 0\n (" + c5 +
                   "\n  " + c5 + "\n   0 0 0 , 0 0 0 );\n");
}

TEST(WriterText, NumbersAndVdcValues) {
  EXPECT_EQ(body([](CgmWriter* w) {
              // Reals carry six significant digits, so this value just below 32768 rounds up to
              // it, and the next one turns to exponent form.
              cgmWriteCharExpan(w, 32767.9999847412109375);
              cgmWriteCharSpace(w, 2147483648.0);
              cgmWriteCharExpan(w, 1.0);
              cgmWriteCharHeight(w, 3.0e10);
              cgmWriteCharHeight(w, -3.0e10);
              // The fraction is cut off toward zero: -2.7 becomes -2, not -3.
              cgmWriteCharHeight(w, -2.7);
              // Changes the range used for the values after it: the same 3.0e10 that was held to
              // 32767 above is now held to 2147483647.
              cgmWriteVdcIntegerPrec(w, 32);
              cgmWriteCharHeight(w, 3.0e10);
              cgmWriteCharHeight(w, -3.0e10);
              cgmWriteCharExpan(w, std::nan(""));
            }),
            // Integer VDC values stay inside the range VDC_INTEGER_PREC
            // declares: 16 bits at first, then 32; a real is never "nan".
            "CHAR_EXPAN 32768;\nCHAR_SPACE 2.14748e+09;\nCHAR_EXPAN 1;\n"
            "CHAR_HEIGHT 32767;\nCHAR_HEIGHT -32768;\nCHAR_HEIGHT -2;\n"
            "VDC_INTEGER_PREC -2147483648 , 2147483647;\n"
            "CHAR_HEIGHT 2147483647;\nCHAR_HEIGHT -2147483648;\nCHAR_EXPAN 0;\n");
}

// Integers are written as printf writes " %ld", " %lu" and " %lld", at every
// length and at the limits of their types.
TEST(WriterText, IntegersAsPrintfWritesThem) {
  // Covers changes of sign and of digit count, the 32-bit limits and the limits of long, where
  // negating LONG_MIN would overflow.
  const long values[] = {0,        1,        -1,           9,
                         10,       -10,      99,           100,
                         12345,    -98765,   2147483647,   -2147483647 - 1,
                         LONG_MAX, LONG_MIN, LONG_MIN + 1, 1000000000000L};
  for (long v : values) {
    // The longest case needs 70 characters and the terminator, so 96 bytes are enough.
    char want[96];
    // The same bits are also checked as unsigned: -1 is expected as ULONG_MAX in the second
    // element.
    std::snprintf(want, sizeof want, "LINE_INDEX %ld;\nMAX_COLR_INDEX %lu;\n", v,
                  static_cast<unsigned long>(v));
    EXPECT_EQ(body([&](CgmWriter* w) {
                cgmWriteLineIndex(w, v);
                cgmWriteMaxColrIndex(w, static_cast<unsigned long>(v));
              }),
              want)
        << v;
  }
  // Coordinates far outside the VDC range are clamped to it in both
  // clear-text forms.
  const float big[4] = {-9.1e18f, 4.5e18f, 1e19f, -1e19f};
  // 1e19 exceeds even a 64-bit integer, so the clamp has to act on the floating value before any
  // conversion to an integer.
  for (int encoding : {CGM_ENCODING_TEXT, CGM_ENCODING_COMMA})
    EXPECT_EQ(body([&](CgmWriter* w) { cgmWriteLine(w, 2, big); }, encoding),
              "LINE\n        ( -32768 , 32767 )\n        ( 32767 , -32768 );\n")
        << encoding;
}

// Both clear-text forms write every precision element whole; the limits
// of a real precision are exact, not rounded to six digits.
TEST(WriterText, PrecisionElementsWriteRanges) {
  for (int encoding : {CGM_ENCODING_TEXT, CGM_ENCODING_COMMA})
    EXPECT_EQ(body(
                  [](CgmWriter* w) {
                    // Signed precisions of n bits write -2^(n-1) and 2^(n-1) - 1; the colour
                    // precisions below write only the maximum, 2^n - 1.
                    cgmWriteIntegerPrec(w, 16);
                    // The argument is a code that selects a row of limits and digits, not a number
                    // of bits; the loop below goes through codes 0 to 3.
                    cgmWriteRealPrec(w, 3);
                    cgmWriteIndexPrec(w, 8);
                    cgmWriteColrPrec(w, 8);
                    cgmWriteColrIndexPrec(w, 16);
                    cgmWriteVdcIntegerPrec(w, 32);
                    cgmWriteVdcRealPrec(w, 2);
                    cgmWriteVdcIntegerPrec(w, 24);
                  },
                  encoding),
              "INTEGER_PREC -32768 , 32767;\nREAL_PREC -2147483649 , 2147483648 , 9;\n"
              "INDEX_PREC -128 , 127;\nCOLR_PREC 255;\nCOLR_INDEX_PREC 65535;\n"
              "VDC_INTEGER_PREC -2147483648 , 2147483647;\n"
              "VDC_REAL_PREC -32768.99998474121 , 32767.99998474121 , 5;\n"
              "VDC_INTEGER_PREC -8388608 , 8388607;\n")
        << encoding;
  // Every row's limits read back as the row's own doubles.
  for (int code = 0; code < 4; ++code) {
    const CgmRealPrecision* row = cgmRealPrecision(code);
    ASSERT_NE(row, nullptr);
    const std::string t = body([&](CgmWriter* w) { cgmWriteRealPrec(w, code); });
    double lo = 0, hi = 0;
    int digits = 0;
    // All three fields must be read before the comparisons mean anything, hence the ASSERT.
    ASSERT_EQ(std::sscanf(t.c_str(), "REAL_PREC %lf , %lf , %d;", &lo, &hi, &digits), 3) << t;
    // Exact equality is intended: the limits must be printed with enough digits to give back the
    // identical double.
    EXPECT_EQ(lo, row->smallest) << t;
    EXPECT_EQ(hi, row->largest) << t;
    EXPECT_EQ(digits, row->digits) << t;
  }
}

// Inside a string only 0x20 to 0x7E stand raw: tab, BEL, line feed and the
// octets above 0x7E are escaped, and so is a backslash that would read as
// an escape; a lone backslash stays.
TEST(WriterText, StringsEscapeWhatMayNotStandRaw) {
  // The second member is the full parameter, with its enclosing quotes.
  struct Case {
    const char* text;
    const char* written;
  };
  // The backslash cases differ in what follows: \x41 would read as an escape, so its backslash
  // becomes \x5C, while \xZ1 has no valid hex digits and \d is no escape, so both stay.
  const Case cases[] = {
      {"a\tb", "\"a\\x09b\""},
      {"bell\a", "\"bell\\x07\""},
      {"two\nlines", "\"two\\x0Alines\""},
      {"caf\xC3\xA9", "\"caf\\xC3\\xA9\""},
      {"\x7F\xFF", "\"\\x7F\\xFF\""},
      {"C:\\dir", "\"C:\\dir\""},
      {"\\x41", "\"\\x5Cx41\""},
      {"\\xZ1", "\"\\xZ1\""},
      {"say \"hi\"\t", "\"say \"\"hi\"\"\\x09\""},
  };
  for (const Case& c : cases) {
    for (int encoding : {CGM_ENCODING_TEXT, CGM_ENCODING_COMMA}) {
      const std::string t = body([&](CgmWriter* w) { cgmWriteMfDesc(w, c.text); }, encoding);
      EXPECT_EQ(t, std::string("MF_DESC") + c.written + ";\n") << c.text;
      // Stops before the last two characters, the semicolon and the newline that ends the element.
      // Writing the bound as i + 2 keeps it from wrapping on an empty string.
      for (size_t i = 0; i + 2 < t.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(t[i]);
        EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << c.text << " at " << i;
      }
    }
  }
}

TEST(WriterText, TextIsSplitIntoPiecesOfFifty) {
  // Exactly fifty characters still fit in one piece, so the first case shows no APND_TEXT.
  const std::string a(50, 'a'), b(50, 'b'), c(20, 'c');
  EXPECT_EQ(body([&](CgmWriter* w) { cgmWriteText(w, 1, 0, 0, a.c_str()); }),
            "TEXT ( 0 , 0 )\n             FINAL\"" + a + "\";\n");
  // 120 characters give pieces of 50, 50 and 20, and only the last one carries FINAL.
  EXPECT_EQ(body([&](CgmWriter* w) { cgmWriteText(w, 1, 1, 2, (a + b + c).c_str()); }),
            "TEXT ( 1 , 2 )\n          NOT_FINAL\"" + a + "\";\nAPND_TEXT NOT_FINAL\"" + b +
                "\";\nAPND_TEXT    FINAL\"" + c + "\";\n");
  // With the flag 0 the last piece is NOT_FINAL too, since the caller has more text to append.
  EXPECT_EQ(body([&](CgmWriter* w) { cgmWriteText(w, 0, 1, 2, (a + "z").c_str()); }),
            "TEXT ( 1 , 2 )\n          NOT_FINAL\"" + a + "\";\nAPND_TEXT NOT_FINAL\"z\";\n");
}

TEST(WriterText, DescriptorElementsAndLists) {
  const int cls[2] = {-1, -1}, ids[2] = {0, 1};
  // Font lists end at a null pointer, not at a count; a list holding only the null gives a bare
  // FONT_LIST.
  const char* const fonts[] = {"SYSTEM", "COURIER", nullptr};
  const char* const none[] = {nullptr};
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  EXPECT_EQ(body([&](CgmWriter* w) {
              cgmWriteMfElemList(w, 2, cls, ids);
              cgmWriteFontList(w, fonts);
              cgmWriteFontList(w, none);
              cgmWriteColrValueExt(w, lo, hi);
              cgmWriteBegMfDefaults(w);
              cgmWriteEdgeVis(w, 0);
              cgmWriteEndMfDefaults(w);
              cgmWriteScaleMode(w, 1, 1.0f);
              cgmWriteLineWidthMode(w, 0);
              cgmWriteIntStyle(w, 4);
              // The temporary arrays live until the end of the full call expression, so their data
              // pointers are valid for the whole call. The last argument, 0, selects pie.
              cgmWriteEllipArcClose(w, std::array<float, 2>{1, 2}.data(),
                                    std::array<float, 2>{3, 2}.data(),
                                    std::array<float, 2>{1, 4}.data(), 5, 0, 0, -5, 0);
            }),
            "MF_ELEM_LIST \"drawing_set drawing_plus  \";\n"
            "FONT_LIST\n         \"SYSTEM\"\n         \"COURIER\";\nFONT_LIST;\n"
            "COLR_VALUE_EXT 0 0 0\n               255 255 255;\n"
            "BEG_MF_DEFAULTS;\nEDGE_VIS OFF;\nEND_MF_DEFAULTS;\n"
            "SCALE_MODE metric 1;\nLINE_WIDTH_MODE abstract;\nINT_STYLE EMPTY;\n"
            "ELLIP_ARC_CLOSE ( 1 , 2 ) ( 3 , 2 ) ( 1 , 4 ) 5 0 0 -5 pie;\n");
}

TEST(WriterText, OrientationPatternsColourTableAndAsf) {
  const double table[6] = {1, 0, 0, 0, 0, 1};
  const double pat[6] = {1, 1, 1, 0, 0, 0};
  // Types and values are parallel: type 0 with value 0 gives LINE_TYPE INDIV, and type 18 with
  // value 1 gives ALL BUNDLED.
  const int types[2] = {0, 18}, values[2] = {0, 1};
  EXPECT_EQ(body([&](CgmWriter* w) {
              cgmWriteCharOri(w, 0, 1, 1, 0);
              // Written before direct mode is set, yet still as RGB triples: table entries are
              // colours in either mode, while the pattern table below needs the mode first.
              cgmWriteColrTable(w, 4, 2, table);
              cgmWriteColrMode(w, 1);
              cgmWritePatTable(w, 1, 2, 1, 8, pat);
              cgmWriteAsf(w, 2, types, values);
            }),
            "CHAR_ORI % char up   % 0 , 1\n        % char base % 1 , 0;\n"
            "COLR_TABLE 4 255 0 0\n                  0 0 255;\n"
            "COLR_MODE direct;\nPAT_TABLE 1 2 1 255\n ( 255 255 255 , 0 0 0 );\n"
            "ASF\n    LINE_TYPE INDIV\n    ALL BUNDLED;\n");
}

TEST(WriterText, IndexedColoursWriteOneNumber) {
  // The index comes first, then the three components. No colour mode is set here, so only the 12
  // is written and the components are ignored.
  const CgmWriterColour c = {12, 1, 1, 1};
  EXPECT_EQ(body([&](CgmWriter* w) {
              cgmWriteLineColr(w, &c);
              cgmWriteMaxColrIndex(w, 255);
            }),
            "LINE_COLR 12;\nMAX_COLR_INDEX 255;\n");
}

// The comma variant: components as reals between commas, and every
// parameter the clear text writes (precision ranges, the local colour
// precision of a cell array); text is not split.
TEST(WriterText, CommaVariant) {
  const CgmWriterColour red = {0, 1, 0, 0};
  // The first coordinate is clamped to 32767 and the second cut toward zero to -2, as in the plain
  // clear text.
  const float pts[2] = {1e12f, -2.5f};
  const double cells[6] = {1, 0, 0, 0, 0, 1};
  const float p[2] = {0, 1}, q[2] = {2, 0}, r[2] = {2, 1};
  EXPECT_EQ(body(
                [&](CgmWriter* w) {
                  cgmWriteColrMode(w, 1);
                  cgmWriteLineColr(w, &red);
                  cgmWriteIntegerPrec(w, 16);
                  cgmWriteRealPrec(w, 2);
                  cgmWriteColrPrec(w, 8);
                  cgmWriteColrIndexPrec(w, 8);
                  cgmWriteVdcIntegerPrec(w, 16);
                  cgmWriteScaleMode(w, 0, 2.0f);
                  cgmWriteMarker(w, 1, pts);
                  // Components stay as 1 and 0 between commas, though the local precision is still
                  // written as 255.
                  cgmWriteCellArray(w, p, q, r, 2, 1, 8, cells);
                  // Sixty characters would be split in the plain clear text; here they stay one
                  // FINAL string.
                  cgmWriteText(w, 1, 0, 0, std::string(60, 'q').c_str());
                },
                CGM_ENCODING_COMMA),
            "COLR_MODE direct;\nLINE_COLR 1 , 0 , 0;\nINTEGER_PREC -32768 , 32767;\n"
            "REAL_PREC -32768.99998474121 , 32767.99998474121 , 5;\nCOLR_PREC 255;\n"
            "COLR_INDEX_PREC 255;\nVDC_INTEGER_PREC -32768 , 32767;\nSCALE_MODE abstract 2;\n"
            "MARKER\n        ( 32767 , -2 );\n"
            "CELL_ARRAY ( 0 , 1 ) ( 2 , 0 ) ( 2 , 1 )\n 2 1 255\n ( 1 , 0 , 0 , 0 , 0 , 1 );\n"
            "TEXT ( 0 , 0 )\n             FINAL\"" +
                std::string(60, 'q') + "\";\n");
}

TEST(WriterText, EnumOutsideItsListWritesTheNumber) {
  // A value with no name in the list is neither dropped nor replaced by a default keyword.
  EXPECT_EQ(body([](CgmWriter* w) { cgmWriteClip(w, 7); }), "CLIP 7;\n");
}

} // namespace
