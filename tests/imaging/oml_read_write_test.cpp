// OML image texts: hand-made texts read, written texts byte for byte,
// palettes bounded to 256 entries, hostile texts.
#include "pnm_judges.h"

using namespace imaging_test;

namespace {
// The line break between IMAGE and the bracket differs from the writer's own "IMAGE[", so the
// reader has to take both spacings.
TEST(OmlRead, HandMadeTextWithTwoColours) {
  TempDir dir;
  std::string text =
      "OMLImage = IMAGE\n[\n0 = \"255 0 0\",\n1 = \"0 0 255\"\n]\n(3, 2\n,0,1,1\n,1,0,0\n)";
  writeAll(dir.file("a.oml"), bytesOf(text));
  int err;
  ZqFile* f = zqFileOpen(dir.file("a.oml").c_str(), &err);
  ASSERT_NE(f, nullptr);
  int w, h, m, t;
  // The palette is known once this call returns, before pixel data is asked for.
  ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &m, &t), 0);
  EXPECT_EQ(f->palette_count, 2);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(m, ZQ_MAP | ZQ_TOPDOWN);
  zqFileClose(f);
  Picture p = readRgb(dir.file("a.oml"));
  ASSERT_EQ(p.error, 0);
  // Rows 0,1,1 and 1,0,0 expand through the palette to red, blue, blue, then blue, red, red.
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 255, 0,
                                                 0, 255, 0, 0}));
}

TEST(OmlWrite, PaletteImageTextByteForByte) {
  TempDir dir;
  unsigned char idx[6] = {0, 1, 1, 1, 0, 0};
  std::vector<unsigned int> pal = {zqColorEncode(255, 0, 0), zqColorEncode(0, 0, 255)};
  ASSERT_EQ(writePicture(dir.file("w.oml"), {"OML", nullptr, ZQ_MAP | ZQ_TOPDOWN, ZQ_BYTE}, 3, 2,
                         idx, pal),
            0);
  auto text = readAll(dir.file("w.oml"));
  // The comparison pins the punctuation too: no comma after the last colour, a comma before each
  // index, and no newline at the end of the text.
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "OMLImage = IMAGE[\n0 = \"255 0 0\",\n1 = \"0 0 255\"\n]\n(3, 2\n,0,1,1\n,1,0,0\n)");
  Picture p = readPicture(dir.file("w.oml"));
  ASSERT_EQ(p.error, 0);
  EXPECT_EQ(p.bytes, std::vector<unsigned char>(idx, idx + 6));
}

// Neither write passes a palette, so the entries come from the colour mode: 256 for gray, which
// brings 10 and 200 back unchanged, and just black and white for binary, where 1 is white.
TEST(OmlWrite, GrayAndBinaryImagesCarryTheirPalettes) {
  TempDir dir;
  unsigned char gray[2] = {10, 200};
  ASSERT_EQ(
      writePicture(dir.file("g.oml"), {"OML", nullptr, ZQ_GRAY | ZQ_TOPDOWN, ZQ_BYTE}, 2, 1, gray),
      0);
  int err;
  ZqFile* f = zqFileOpen(dir.file("g.oml").c_str(), &err);
  ASSERT_NE(f, nullptr);
  // The sizes are not wanted here; the call is made because palette_count is checked on the handle
  // afterwards.
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(f->palette_count, 256);
  zqFileClose(f);
  EXPECT_EQ(readPicture(dir.file("g.oml")).bytes, std::vector<unsigned char>(gray, gray + 2));

  unsigned char bw[3] = {1, 0, 1};
  ASSERT_EQ(
      writePicture(dir.file("b.oml"), {"OML", nullptr, ZQ_BINARY | ZQ_TOPDOWN, ZQ_BYTE}, 3, 1, bw),
      0);
  auto text = readAll(dir.file("b.oml"));
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "OMLImage = IMAGE[\n0 = \"0 0 0\",\n1 = \"255 255 255\"\n]\n(3, 1\n,1,0,1\n)");
  Picture p = readRgb(dir.file("b.oml"));
  EXPECT_EQ(p.bytes, (std::vector<unsigned char>{255, 255, 255, 0, 0, 0, 255, 255, 255}));
}

// A pixel is stored as one palette index, so packed colour and 16-bit samples give 4, while a
// compression name gives 5 even for a gray byte image that would otherwise be written.
TEST(OmlWrite, RefusesWhatHasNoIndex) {
  TempDir dir;
  unsigned char px[12] = {};
  struct Case {
    WriteSettings settings;
    int error;
  } cases[] = {
      {{"OML", nullptr, ZQ_RGB | ZQ_PACKED, ZQ_BYTE}, 4},
      {{"OML", nullptr, ZQ_CMYK | ZQ_PACKED, ZQ_BYTE}, 4},
      {{"OML", nullptr, ZQ_GRAY, ZQ_USHORT}, 4},
      {{"OML", "RLE", ZQ_GRAY, ZQ_BYTE}, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(writePicture(dir.file("x.oml"), c.settings, 1, 1, px), c.error);
}

// Each entry repeats one colour, so a limit tested with this text counts entries, not distinct
// colours. The comma after the last entry stays, and the reader has to accept it.
std::string manyColours(int n) {
  std::string s = "OMLImage = IMAGE\n[\n";
  for (int i = 0; i < n; ++i)
    s += std::to_string(i) + " = \"1 2 3\",\n";
  return s + "]\n(1, 1\n,0\n)";
}

TEST(OmlHostile, EachBadTextGivesItsError) {
  // With 257 colours the last entry also has index 256, yet the expected reason is the count, so
  // that check comes first. The eleven digits exceed 2147483647, the largest 32-bit int; in the
  // huge size each side fits an int but the product, 10000000000, does not.
  const HostileCase cases[] = {
      {"two bytes", bytesOf("OM"), 103},
      {"wrong start", bytesOf("XMLImage = IMAGE[\n]\n(1, 1\n,0\n)"), 103},
      {"no size", bytesOf("OMLImage = IMAGE[\n0 = \"1 2 3\"\n]\n"), 102},
      {"index 256", bytesOf("OMLImage = IMAGE[\n256 = \"1 2 3\"\n]\n(1, 1\n,0\n)"), 4,
       "colour index beyond 255"},
      {"257 colours", bytesOf(manyColours(257)), 4, "more than 256 colours"},
      {"colour cut", bytesOf("OMLImage = IMAGE[\n0 = \"1 2\"\n]\n("), 2},
      {"eleven digits", bytesOf("OMLImage = IMAGE[\n]\n(12345678901, 1\n,0\n)"), 2},
      {"zero width", bytesOf("OMLImage = IMAGE[\n]\n(0, 1\n)"), 4, "size out of range"},
      {"huge size", bytesOf("OMLImage = IMAGE[\n]\n(100000, 100000\n)"), 4,
       "image beyond the size limit"},
      {"missing index", bytesOf("OMLImage = IMAGE[\n0 = \"1 2 3\"\n]\n(2, 1\n,0"), 2},
  };
  checkHostile(cases, std::size(cases), "oml");
}

// The highest count accepted, one below the hostile text of 257, with indices 0 to 255.
TEST(OmlRead, TwoHundredFiftySixColoursAreAccepted) {
  TempDir dir;
  writeAll(dir.file("m.oml"), bytesOf(manyColours(256)));
  Picture p = readPicture(dir.file("m.oml"));
  EXPECT_EQ(p.error, 0);
}
} // namespace
