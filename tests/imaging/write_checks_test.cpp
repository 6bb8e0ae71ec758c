// What each image format refuses to write: every colour space (and one the
// library does not know), every data type and the compression names, asked
// of the format's own check, each refusal with its code and reason. The
// expectations are the formats' own lists, written here independently of
// the table the library checks them with.
#include "imaging/zq.h"
#include "imaging/zq_format.h"
#include "imaging/zq_reason.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Expected {
  const char* format;
  std::set<int> spaces;
  std::set<int> types;
  std::set<std::string> compressions; // beside null and ""
};

const Expected kFormats[] = {
    {"BMP", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE", "RLE"}},
    {"GIF", {ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"LZW"}},
    {"ICO", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE"}},
    {"JPEG", {ZQ_RGB, ZQ_GRAY, ZQ_BINARY, ZQ_CMYK, ZQ_YCBCR}, {ZQ_BYTE}, {"JPEG"}},
    {"KRN", {ZQ_GRAY}, {ZQ_INT, ZQ_FLOAT}, {"NONE"}},
    {"OML", {ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE"}},
    {"PCX", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE", "RLE"}},
    {"PNG", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE, ZQ_USHORT}, {"DEFLATE"}},
    {"PNM", {ZQ_RGB, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE, ZQ_USHORT}, {"NONE", "ASCII"}},
    {"RAS", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE", "RLE"}},
    {"SGI", {ZQ_RGB, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE, ZQ_USHORT}, {"NONE", "RLE"}},
    {"TGA", {ZQ_RGB, ZQ_MAP, ZQ_GRAY, ZQ_BINARY}, {ZQ_BYTE}, {"NONE", "RLE"}},
};

// Every name some format knows, a lower-case spelling (names are exact)
// and one no format knows.
const char* const kNames[] = {nullptr, "",      "NONE", "RLE", "LZW",  "DEFLATE",
                              "JPEG",  "ASCII", "rle",  "ZIP", "NONE "};

// A colour space past the last one the library knows.
constexpr int kUnknownSpace = ZQ_XYZ + 1;

struct Verdict {
  int code;
  const char* reason; // null for 0
};

Verdict expect(const Expected& f, int space, int type, const char* name) {
  if (!f.spaces.count(space)) return {ZQ_ERR_DATA, "colour mode the format cannot store"};
  if (!f.types.count(type)) return {ZQ_ERR_DATA, "data type the format cannot store"};
  if (name && name[0] && !f.compressions.count(name))
    return {ZQ_ERR_COMPRESSION, "compression the format cannot store"};
  // BMP codes runs of one-byte indices only.
  if (std::string(f.format) == "BMP" && name && std::string(name) == "RLE" && space != ZQ_MAP &&
      space != ZQ_GRAY)
    return {ZQ_ERR_COMPRESSION, "run-length coding of other than palette or gray images"};
  return {ZQ_ERR_NONE, nullptr};
}

TEST(WriteChecks, EveryFormatRefusesWhatItCannotStoreWithTheCodeAndReason) {
  int asked = 0;
  for (const Expected& f : kFormats) {
    std::unique_ptr<ZqFileFormat> format(zqFormatFind(f.format));
    ASSERT_NE(format, nullptr) << f.format;
    for (int space = ZQ_RGB; space <= kUnknownSpace; space++) {
      for (int type = ZQ_BYTE; type <= ZQ_CFLOAT; type++) {
        for (const char* name : kNames) {
          // The layout flags never change the verdict.
          for (int flags : {0, ZQ_PACKED | ZQ_TOPDOWN}) {
            const Verdict want = expect(f, space, type, name);
            zqFailClear();
            const int got = format->CanWriteImage(name, space | flags, type);
            const std::string where = std::string(f.format) + " space " + std::to_string(space) +
                                      " type " + std::to_string(type) + " compression " +
                                      (name ? "\"" + std::string(name) + "\"" : "null");
            EXPECT_EQ(got, want.code) << where;
            if (want.reason) {
              EXPECT_STREQ(zqFailReason(), want.reason) << where;
            } else {
              EXPECT_EQ(zqFailReason(), nullptr) << where;
            }
            asked++;
          }
        }
      }
    }
  }
  EXPECT_EQ(asked, 12 * 10 * 5 * 11 * 2);
}

TEST(WriteChecks, TheSharedByteChecksKeepTheirOwnNames) {
  struct Row {
    int (*check)(const char*, int, int);
    const char* name;
    int code;
  } rows[] = {
      {zqFormatCanWriteByteRle, "RLE", ZQ_ERR_NONE},
      {zqFormatCanWriteByteRle, "NONE", ZQ_ERR_NONE},
      {zqFormatCanWriteByteRle, "LZW", ZQ_ERR_COMPRESSION},
      {zqFormatCanWriteByteNone, "RLE", ZQ_ERR_COMPRESSION},
      {zqFormatCanWriteByteNone, "NONE", ZQ_ERR_NONE},
      {zqFormatCanWriteByteNone, nullptr, ZQ_ERR_NONE},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.check(r.name, ZQ_RGB, ZQ_BYTE), r.code) << (r.name ? r.name : "null");
    EXPECT_EQ(r.check(r.name, ZQ_CMYK, ZQ_BYTE), ZQ_ERR_DATA);
    EXPECT_EQ(r.check(r.name, ZQ_GRAY, ZQ_USHORT), ZQ_ERR_DATA);
  }
}

TEST(WriteChecks, TheFileCallReturnsTheFormatsRefusal) {
  // Through the public call, as a program meets it.
  char path[] = "/tmp/bivista_write_checks_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ZqFile* f = zqFileNew(path, "KRN", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, ZQ_GRAY, ZQ_BYTE), ZQ_ERR_DATA);
  EXPECT_STREQ(zqFailReason(), "data type the format cannot store");
  zqFileSetCompression(f, "RLE");
  EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, ZQ_GRAY, ZQ_INT), ZQ_ERR_COMPRESSION);
  EXPECT_STREQ(zqFailReason(), "compression the format cannot store");
  zqFileClose(f);
  unlink(path);
}

} // namespace
