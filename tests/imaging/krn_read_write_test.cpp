// KRN kernel texts: hand-made files read, written texts byte for byte,
// token rules and hostile texts.
#include "pnm_judges.h"

#include "imaging/zq_attrib.h"

#include <clocale>
#include <cstring>

using namespace imaging_test;

namespace {
// Checks the KRN kernel text format through the library's file calls, in both directions. The
// write tests create a file in a temporary directory, compare its whole text and read it back; the
// read tests start from texts made by hand. A text holds a signature line, a description line,
// width, height, a type flag (0 for int, 1 for float) and then the values row by row. In each test
// that handles an open file itself, the image info call comes before the data call, and a
// description to be written is set before both.
TEST(KrnWrite, IntegerKernelTextLineByLine) {
  TempDir dir;
  int values[6] = {1, -2, 3, 40, 0, -600};
  int err;
  ZqFile* f = zqFileNew(dir.file("k.krn").c_str(), "KRN", &err);
  ASSERT_NE(f, nullptr);
  // The count of 11 is ten characters plus the closing zero. Only "edge" reaches the text: the
  // line after the description is the width, so a line break inside it would shift every later
  // field.
  zqFileSetAttribute(f, "Description", ZQ_BYTE, 11, "edge\r\nmore");
  ASSERT_EQ(zqFileWriteImageInfo(f, 3, 2, ZQ_GRAY | ZQ_TOPDOWN, ZQ_INT), 0);
  ASSERT_EQ(zqFileWriteImageData(f, values), 0);
  zqFileClose(f);
  auto text = readAll(dir.file("k.krn"));
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "ZQKERNEL\nedge\n3\n2\n0\n1 -2 3 \n40 0 -600 \n");
  Picture p = readPicture(dir.file("k.krn"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.data_type, ZQ_INT);
  EXPECT_EQ(p.color_mode, ZQ_GRAY | ZQ_TOPDOWN);
  EXPECT_EQ(std::memcmp(p.bytes.data(), values, sizeof values), 0);
}

TEST(KrnWrite, RealValuesWithSixDecimalsInAnyLocale) {
  TempDir dir;
  // A locale with a decimal comma must not change the text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the string it returned, so the name is copied before the
  // locale changes.
  std::string saved = old ? old : "C";
  // The call fails where this locale is not installed; the test then runs in the current locale,
  // and the failure message says which case applied.
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  float values[3] = {0.25f, -1.5f, 3.0f};
  ASSERT_EQ(writePicture(dir.file("r.krn"), {"KRN", nullptr, ZQ_GRAY | ZQ_TOPDOWN, ZQ_FLOAT}, 3, 1,
                         values),
            0);
  Picture p = readPicture(dir.file("r.krn"));
  // The locale is put back only after reading, so parsing the decimal points is tested under the
  // comma locale too.
  std::setlocale(LC_NUMERIC, saved.c_str());
  auto text = readAll(dir.file("r.krn"));
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "ZQKERNEL\n\n3\n1\n1\n0.250000 -1.500000 3.000000 \n")
      << "comma locale: " << comma;
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.data_type, ZQ_FLOAT);
  EXPECT_EQ(std::memcmp(p.bytes.data(), values, sizeof values), 0);
}

TEST(KrnRead, HandMadeKernelWithDescriptionAndOddSeparators) {
  TempDir dir;
  // Text after the signature on its line is accepted. The values section holds seven numbers for a
  // 3x2 image, so the final 9 stays unread.
  std::string text = "ZQKERNEL version 1\r\nBlur 3x3\r\n3\n2\n0\n-12 4x5abc 6\n7;8,9\n";
  writeAll(dir.file("h.krn"), bytesOf(text));
  int err;
  ZqFile* f = zqFileOpen(dir.file("h.krn").c_str(), &err);
  ASSERT_NE(f, nullptr);
  int w, h, m, t;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &m, &t), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Description"), "Blur 3x3");
  int v[6];
  ASSERT_EQ(zqFileReadImageData(f, v, 0, -1), 0);
  // "4x5abc": 4 ends at the letter, 5 after it, the other letters skipped.
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{-12, 4, 5, 6, 7, 8}));
  zqFileClose(f);
}

TEST(KrnWrite, RefusesOtherSpacesAndTypes) {
  TempDir dir;
  // Twelve bytes cover the largest pixel below, three int components.
  unsigned char px[12] = {};
  struct Case {
    WriteSettings settings;
    int error;
  } cases[] = {
      {{"KRN", nullptr, ZQ_RGB | ZQ_PACKED, ZQ_INT}, 4},
      {{"KRN", nullptr, ZQ_GRAY, ZQ_BYTE}, 4},
      {{"KRN", nullptr, ZQ_GRAY, ZQ_USHORT}, 4},
      {{"KRN", "RLE", ZQ_GRAY, ZQ_INT}, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(writePicture(dir.file("x.krn"), c.settings, 1, 1, px), c.error);
}

TEST(KrnHostile, EachBadTextGivesItsError) {
  // Signature faults give 103, missing or unreadable fields give 2, and readable numbers with
  // refused values give 4.
  const HostileCase cases[] = {
      {"short signature", bytesOf("ZQKERN"), 103},
      {"wrong signature", bytesOf("ZQKERNEX\n"), 103},
      {"no description line", bytesOf("ZQKERNEL\nabc"), 2},
      {"eleven digits", bytesOf("ZQKERNEL\n\n12345678901\n1\n0\n"), 2},
      {"size beyond int", bytesOf("ZQKERNEL\n\n9999999999\n1\n0\n"), 2},
      {"type flag 2", bytesOf("ZQKERNEL\n\n1\n1\n2\n5\n"), 4, "type flag neither 0 nor 1"},
      {"zero height", bytesOf("ZQKERNEL\n\n1\n0\n0\n"), 4, "width or height not positive"},
      {"negative width", bytesOf("ZQKERNEL\n\n-4\n1\n0\n"), 4, "width or height not positive"},
      {"huge size", bytesOf("ZQKERNEL\n\n100000\n100000\n0\n"), 4, "image beyond the size limit"},
      {"missing value", bytesOf("ZQKERNEL\n\n2\n1\n0\n5 "), 2},
      {"real of 17 characters", bytesOf("ZQKERNEL\n\n1\n1\n1\n0.00000000000000001\n"), 2},
  };
  checkHostile(cases, std::size(cases), "krn");
}

TEST(KrnHostile, LongDescriptionIsCutAt511Characters) {
  TempDir dir;
  writeAll(dir.file("l.krn"), bytesOf("ZQKERNEL\n" + std::string(2000, 'd') + "\n1\n1\n0\n7\n"));
  int err;
  ZqFile* f = zqFileOpen(dir.file("l.krn").c_str(), &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::strlen(zqAttribTableGetText(f->attributes, "Description")), 511u);
  // Reading 7 shows that the rest of the long line was dropped, not taken as the width.
  int v = 0;
  EXPECT_EQ(zqFileReadImageData(f, &v, 0, -1), 0);
  EXPECT_EQ(v, 7);
  zqFileClose(f);
}
} // namespace
