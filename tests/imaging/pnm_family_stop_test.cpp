// The simple raster formats (PNM, KRN, TGA, PCX, SGI, OML, RAS) stop
// reading and writing with 7 when the progress callback asks, and run to
// the end without a callback.
#include "pnm_judges.h"

#include "imaging/zq_counter.h"

using namespace imaging_test;

namespace {
int stopAtFirstStep(int, void*, const char*, int progress) {
  return progress < 0 || progress > 1000;
}

struct FormatCase {
  const char* format;
  const char* compression;
  int color_mode;
  int data_type;
};

const FormatCase kFormats[] = {
    {"PNM", "NONE", ZQ_GRAY, ZQ_BYTE},  {"PNM", "ASCII", ZQ_RGB | ZQ_PACKED, ZQ_BYTE},
    {"KRN", nullptr, ZQ_GRAY, ZQ_INT},  {"TGA", "RLE", ZQ_RGB | ZQ_PACKED, ZQ_BYTE},
    {"PCX", "RLE", ZQ_GRAY, ZQ_BYTE},   {"SGI", "RLE", ZQ_RGB, ZQ_BYTE},
    {"OML", nullptr, ZQ_GRAY, ZQ_BYTE}, {"RAS", "RLE", ZQ_GRAY, ZQ_BYTE},
};

TEST(SimpleFormatsStop, ProgressCallbackStopsReadAndWrite) {
  TempDir dir;
  const int w = 8, h = 16;
  std::vector<unsigned char> data(std::size_t(w) * h * 4, 3);
  for (const auto& c : kFormats) {
    SCOPED_TRACE(c.format);
    std::string file = dir.file(std::string("s.") + c.format);
    ASSERT_EQ(
        writePicture(file, {c.format, c.compression, c.color_mode, c.data_type}, w, h, data.data()),
        0);
    Picture whole = readPicture(file);
    EXPECT_EQ(whole.error, 0);

    zqCounterSetCallback(stopAtFirstStep, nullptr);
    EXPECT_EQ(writePicture(dir.file("t.bin"), {c.format, c.compression, c.color_mode, c.data_type},
                           w, h, data.data()),
              7);
    EXPECT_EQ(readPicture(file).error, 7);
    zqCounterSetCallback(nullptr, nullptr);
  }
}
} // namespace
