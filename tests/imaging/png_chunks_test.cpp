// PNG files built chunk by chunk: how each ancillary chunk reads, and a
// table of hostile files with the error each gives, under the sanitizers.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include "core_testing.h"
#include "hostile_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

using imaging_test::Outcome;
using imaging_test::TempDir;

namespace {
using Bytes = std::vector<unsigned char>;

// Appends the high byte first, as PNG stores its integers: 0x12345678 becomes 12 34 56 78 in hex.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8)
    b.push_back((unsigned char)(v >> s));
}

Bytes be32(std::uint32_t v) {
  Bytes b;
  put32(b, v);
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The zero is optional because it separates fields inside a chunk; the last field ends with the
// chunk and goes without it.
Bytes text(const char* s, bool with_zero = false) {
  Bytes b(s, s + std::strlen(s));
  if (with_zero) b.push_back(0);
  return b;
}

// The length counts the data alone, while the CRC covers type and data, hence the joined body.
// Both are computed from whatever data is passed, so a malformed chunk made here still has a
// matching CRC and its content is what the reader has to judge. The type must have at least four
// characters.
void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// The defaults give a valid 5 by 3 gray picture of 8 bits, so a test changes only what it is
// about. Nothing checks that the fields agree: palette is separate from color_type so that a
// palette picture can lack its PLTE.
struct Picture {
  std::uint32_t width = 5, height = 3;
  int depth = 8, color_type = 0, interlace = 0;
  std::vector<std::pair<const char*, Bytes>> before_idat;
  bool palette = false;
  std::size_t idat_cut = 0; // bytes dropped from the end of the IDAT data
  bool skip_idat = false;
};

// Rows of filter 0 with the sample value (x + y) masked to the depth.
Bytes build(const Picture& p) {
  // The signature takes bytes 0 to 7 and the IHDR chunk bytes 8 to 32, with its CRC at 29 to 32,
  // so the next chunk starts at 33. Tests that patch a built file rely on these offsets.
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr = cat({be32(p.width), be32(p.height)});
  ihdr.push_back((unsigned char)p.depth);
  ihdr.push_back((unsigned char)p.color_type);
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back((unsigned char)p.interlace);
  chunk(png, "IHDR", ihdr);
  if (p.palette) {
    // Four entries, (0,255,7), (60,195,7), (120,135,7) and (180,75,7), which is as many as 2-bit
    // indices can address.
    Bytes plte;
    for (int i = 0; i < 4; ++i) {
      plte.push_back((unsigned char)(i * 60));
      plte.push_back((unsigned char)(255 - i * 60));
      plte.push_back(7);
    }
    chunk(png, "PLTE", plte);
  }
  // These chunks go after PLTE and before IDAT, in the order given; a tRNS chunk for a palette
  // picture has to follow its palette.
  for (const auto& c : p.before_idat)
    chunk(png, c.first, c.second);
  if (!p.skip_idat) {
    int channels = p.color_type == 2 ? 3 : p.color_type == 6 ? 4 : p.color_type == 4 ? 2 : 1;
    // Rows are padded to whole bytes: 5 pixels of 2 bits are 10 bits, and (10 + 7) / 8 gives 2
    // bytes.
    std::size_t row = (std::size_t(p.width) * channels * p.depth + 7) / 8;
    Bytes raw;
    // With a side of 4096 or more no rows are made, so a header can claim a huge picture without
    // the test allocating it; the IDAT then holds an empty zlib stream.
    for (std::uint32_t y = 0; y < p.height && p.width < 4096 && p.height < 4096; ++y) {
      raw.push_back(0);
      // Below 8 bits the mask 0x11 keeps bits 0 and 4 of each byte, so 2-bit samples are 0 or 1
      // and stay inside the palette.
      for (std::size_t x = 0; x < row; ++x)
        raw.push_back((unsigned char)((x + y) & (p.depth >= 8 ? 0xFF : 0x11)));
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes z(size);
    compress(z.data(), &size, raw.data(), uLong(raw.size()));
    // The cut is made before the chunk is formed, so its length and CRC match the shortened data
    // and the loss shows only on inflating. A cut longer than the stream leaves an empty IDAT.
    z.resize(size > p.idat_cut ? size - p.idat_cut : 0);
    chunk(png, "IDAT", z);
  }
  // A cut picture also goes without IEND, so the file ends right after its short image data.
  if (!p.idat_cut) chunk(png, "IEND", {});
  return png;
}

class PngChunks : public ::testing::Test {
protected:
  TempDir dir_;
};

// An outside judge checks the builder itself, since the tests below can blame the reader only if
// lengths, CRCs and chunk order are right.
TEST_F(PngChunks, BuilderMakesFilesPngcheckAccepts) {
  ASSERT_TRUE(imaging_test::judgePresent("/usr/bin/pngcheck"));
  Picture p;
  p.before_idat = {{"tEXt", cat({text("Title", true), text("x")})}};
  std::string name = dir_.file("b.png");
  imaging_test::writeAll(name, build(p));
  EXPECT_EQ(imaging_test::run("/usr/bin/pngcheck -q " + name).status, 0);
}

TEST_F(PngChunks, PhysInMetresAndOffsetsInPixels) {
  Picture p;
  Bytes phys = cat({be32(2835), be32(2835)});
  // Unit 1 is the metre: 2835 per metre is 28.35 per centimetre, hence DPC.
  phys.push_back(1);
  Bytes offs = cat({be32(100), be32(50)});
  // Unit 0 counts in pixels, so a position in centimetres can be had only with the resolution from
  // pHYs.
  offs.push_back(0);
  p.before_idat = {{"pHYs", phys}, {"oFFs", offs}};
  Outcome o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    float v = 0;
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XResolution", &v));
    EXPECT_FLOAT_EQ(v, 28.35f);
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "ResolutionUnit"), "DPC");
    // 100 pixels at 2835 per metre: 3.527 cm.
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "XPosition", &v));
    EXPECT_NEAR(v, 100.0 / 2835 * 100, 1e-4);
    EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "YPosition", &v));
    EXPECT_NEAR(v, 50.0 / 2835 * 100, 1e-4);
  });
  EXPECT_EQ(o.data, 0);
}

// The x of 0 leaves both positions unset, even though y is 15.
TEST_F(PngChunks, OffsetWithAZeroSetsNoPosition) {
  Picture p;
  Bytes offs = cat({be32(0), be32(15)});
  offs.push_back(0);
  p.before_idat = {{"oFFs", offs}};
  Outcome o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    EXPECT_EQ(zqAttribTableGet(f->attributes, "XPosition", nullptr, nullptr), nullptr);
    EXPECT_EQ(zqAttribTableGet(f->attributes, "YPosition", nullptr, nullptr), nullptr);
  });
  EXPECT_EQ(o.data, 0);
}

TEST_F(PngChunks, TextKeysEmptyTextsAndCalibration) {
  Picture p;
  Bytes pcal = cat({text("depth", true), be32(0), be32(255)});
  pcal.push_back(0); // equation type 0: two parameters
  pcal.push_back(2);
  // The units and the first parameter end with a zero; the last parameter is closed by the end of
  // the chunk.
  Bytes rest = cat({text("m", true), text("1.5", true), text("2")});
  pcal.insert(pcal.end(), rest.begin(), rest.end());
  p.before_idat = {{"tEXt", cat({text("Creation Time", true), text("2020-01-02")})},
                   {"tEXt", cat({text("Empty", true)})},
                   {"pCAL", pcal}};
  Outcome o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "DateTime"), "2020-01-02");
    // The PNG key is renamed to DateTime, not stored under both names.
    EXPECT_EQ(zqAttribTableGet(f->attributes, "Creation Time", nullptr, nullptr), nullptr);
    EXPECT_EQ(zqAttribTableGet(f->attributes, "Empty", nullptr, nullptr), nullptr);
    int count = 0;
    const void* param =
        zqAttribTableGetTyped(f->attributes, "CalibrationParam", ZQ_BYTE, 1, &count);
    ASSERT_NE(param, nullptr);
    // The parameters are joined with a newline after each: "1.5\n2\n" is 6 characters, and the
    // closing zero makes 7, which the comparison covers too.
    ASSERT_EQ(count, 7);
    EXPECT_EQ(std::memcmp(param, "1.5\n2\n", 7), 0);
    const auto* limits = static_cast<const int*>(
        zqAttribTableGetTyped(f->attributes, "CalibrationLimits", ZQ_INT, 2, &count));
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits[1], 255);
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "CalibrationUnits"), "m");
  });
  EXPECT_EQ(o.data, 0);
}

TEST_F(PngChunks, ValidTimeReadsInRfc1123AndAnInvalidOneIsSkipped) {
  Picture p;
  // The year is 0x07E4 = 2020, a leap year, so 29 February is a valid date.
  p.before_idat = {{"tIME", {0x07, 0xE4, 2, 29, 13, 5, 9}}};
  Outcome o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    EXPECT_STREQ(zqAttribTableGetText(f->attributes, "DateTimeModified"),
                 "29 Feb 2020 13:05:09 +0000");
  });
  EXPECT_EQ(o.data, 0);
  // Month 13, day 40, hour 25, minute 61 and second 61 are all out of range; the attribute is
  // dropped but the picture still reads.
  p.before_idat = {{"tIME", {0x07, 0xE4, 13, 40, 25, 61, 61}}};
  o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    EXPECT_EQ(zqAttribTableGet(f->attributes, "DateTimeModified", nullptr, nullptr), nullptr);
  });
  EXPECT_EQ(o.data, 0);
}

TEST_F(PngChunks, EightBitGrayTransparencyAtItsValue) {
  Picture p;
  // The gray value takes two bytes even at 8 bits: 0x00C8 is 200.
  p.before_idat = {{"tRNS", {0x00, 0xC8}}};
  Outcome o = imaging_test::readBytes(dir_, build(p), "f.png", [](ZqFile* f) {
    int count = 0;
    const auto* v = static_cast<const unsigned char*>(
        zqAttribTableGetTyped(f->attributes, "TransparencyIndex", ZQ_BYTE, 1, &count));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 200);
  });
  EXPECT_EQ(o.data, 0);
}

Bytes withCorruptCrc() {
  // Only the CRC is damaged and the header fields stay valid, so the error can come from nothing
  // else.
  Bytes b = build(Picture{});
  b[29] ^= 0xFF; // last CRC byte of IHDR
  return b;
}

TEST_F(PngChunks, HostileFilesGiveTheirErrors) {
  Picture zero_width;
  zero_width.width = 0;
  Picture huge;
  huge.width = 0x80000000u;
  Picture too_big; // within libpng's limits, beyond the library's
  // 900000 by 900000 is 810000000000 pixels; the refusal is the library's own, so it gives
  // ZQ_ERR_DATA with a reason where libpng's failures give ZQ_ERR_ACCESS.
  too_big.width = 900000;
  too_big.height = 900000;
  Picture no_palette;
  no_palette.color_type = 3;
  Picture bad_type;
  bad_type.color_type = 5;
  Picture palette16;
  palette16.color_type = 3;
  palette16.depth = 16;
  // The palette is present so that the depth of 16 is the only fault.
  palette16.palette = true;
  Picture cut;
  cut.width = 64;
  cut.height = 64;
  cut.idat_cut = 20;
  Picture no_idat;
  no_idat.skip_idat = true;
  Picture long_trns; // more alpha values than palette entries
  long_trns.color_type = 3;
  long_trns.depth = 2;
  long_trns.palette = true;
  long_trns.before_idat = {{"tRNS", Bytes(9, 0x80)}};
  Picture bad_icc;
  // The profile data starts with a valid zlib header, 0x78 0x9C, and breaks off two bytes later.
  bad_icc.before_idat = {{"iCCP", cat({text("x", true), {0}, {0x78, 0x9C, 0x01, 0x02}})}};
  Picture bad_pcal; // equation type 0 needs two parameters
  bad_pcal.before_idat = {{"pCAL", cat({
                                       text("p", true),
                                       be32(0),
                                       be32(1),
                                       {0, 1},
                                       text("m", true),
                                       text("1"),
                                   })}};
  Picture bad_scal;
  bad_scal.before_idat = {{"sCAL", cat({{1}, text("-1", true), text("2")})}};
  Picture bad_key;
  bad_key.before_idat = {{"tEXt", text("\x01")}};

  Bytes truncated_signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A};
  Bytes signature_only = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes huge_chunk = signature_only;
  // The claimed length is above PNG's chunk limit of 2^31 - 1, in a file of only 16 bytes.
  put32(huge_chunk, 0xFFFFFFF0u);
  huge_chunk.insert(huge_chunk.end(), {'I', 'H', 'D', 'R'});

  // A text chunk that claims 2 GB in a file of a few dozen bytes.
  Bytes huge_text = build(Picture{});
  Bytes claim = be32(0x7FFFFF00u);
  // The default picture has nothing between IHDR and IDAT, so bytes 33 to 36 are the IDAT length
  // and 37 to 40 its type. The claim stays below 2^31, so the chunk limit alone does not stop it.
  std::copy(claim.begin(), claim.end(), huge_text.begin() + 33);
  std::copy_n("tEXt", 4, huge_text.begin() + 37);

  // The three numbers are the results expected from open, info and data, with -1 for a stage not
  // reached. Damage to an ancillary chunk's content, as in the last five rows, must leave all
  // three at 0.
  const imaging_test::StagedCase cases[] = {
      {"text chunk longer than the file", huge_text, 0, ZQ_ERR_ACCESS, -1},
      {"signature cut short", truncated_signature, imaging_test::kRefused, -1, -1},
      {"signature only", signature_only, 0, ZQ_ERR_ACCESS, -1},
      {"corrupt header CRC", withCorruptCrc(), 0, ZQ_ERR_ACCESS, -1},
      {"zero width", build(zero_width), 0, ZQ_ERR_ACCESS, -1},
      {"width beyond 2^31", build(huge), 0, ZQ_ERR_ACCESS, -1},
      {"picture beyond the size limit", build(too_big), 0, ZQ_ERR_DATA, -1,
       "image beyond the size limit"},
      {"palette type without palette", build(no_palette), 0, ZQ_ERR_ACCESS, -1},
      {"colour type 5", build(bad_type), 0, ZQ_ERR_ACCESS, -1},
      {"16-bit palette", build(palette16), 0, ZQ_ERR_ACCESS, -1},
      {"image data cut short", build(cut), 0, 0, ZQ_ERR_ACCESS},
      {"no image data", build(no_idat), 0, ZQ_ERR_ACCESS, -1},
      {"header chunk of 4 GB", huge_chunk, 0, ZQ_ERR_ACCESS, -1},
      {"transparency longer than the palette", build(long_trns), 0, 0, 0},
      {"profile that does not inflate", build(bad_icc), 0, 0, 0},
      {"calibration with too few parameters", build(bad_pcal), 0, 0, 0},
      {"negative scale", build(bad_scal), 0, 0, 0},
      {"text key of a control character", build(bad_key), 0, 0, 0},
  };
  imaging_test::checkStaged(dir_, cases, std::size(cases), "png");
}

TEST_F(PngChunks, MutatedFilesNeverReadOutOfBounds) {
  Picture p;
  p.width = 19;
  p.height = 13;
  p.color_type = 2;
  p.before_idat = {{"tEXt", cat({text("Title", true), text("mutations")})}, {"gAMA", be32(45455)}};
  Bytes base = build(p);
  // The unchanged file must read first, or the rounds below would only exercise an early refusal.
  ASSERT_EQ(imaging_test::readBytes(dir_, base, "f.png").data, 0);
  // A fixed seed with wrapping unsigned arithmetic repeats the same mutations on each run, so a
  // failing round can be reproduced from its number.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    Bytes b = base;
    for (int k = 0; k < 1 + round % 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Offsets start at 8 to spare the signature, so mutations reach the chunk parsing. CRCs are
      // not recomputed.
      std::size_t at = 8 + (seed >> 8) % (b.size() - 8);
      b[at] = (unsigned char)(seed >> 3);
    }
    // Each seventh round, starting with round 0, also drops a tail of less than half the file.
    if (round % 7 == 0) b.erase(b.end() - (seed >> 4) % (b.size() / 2), b.end());
    Outcome o = imaging_test::readBytes(dir_, b, "f.png");
    // A mutated file may still read well, so success is allowed beside the listed errors; the
    // sanitizers catch bad memory access, and these checks only bound the codes.
    for (int code : {o.open, o.info, o.data})
      EXPECT_TRUE(code == -1 || code == 0 || code == 2 || code == 3 || code == 4) << code;
    EXPECT_TRUE(imaging_test::refusalSaysWhy(o)) << "round " << round;
  }
}
} // namespace
