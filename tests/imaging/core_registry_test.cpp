/*
 * Tests the format registry, the file opening order and the image reading and writing rules with
 * scripted formats instead of real image data. A test sets the answers and the image description
 * in globals, opens or creates a file through the library, and compares results with the calls the
 * fakes recorded. The fakes are registered once per process ahead of the built-ins, and the
 * globals are reset before each fixture test. Reading needs a successful image info call before
 * the image data call.
 */
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_format.h"
#include "imaging/zq_line.h"

#include "core_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using imaging_test::TempDir;

namespace {
// Scripted formats: what Open answers, and the description ReadImageInfo gives.
std::map<std::string, int> g_open_result;
// Format names in the order their Open was called, which is how the tests see the trial order.
std::vector<std::string> g_opened;
int g_info_calls = 0;
int g_can_write_calls = 0;
// The defaults describe a 3 by 2 gray byte image, so one image needs six bytes in pixels.
struct Description {
  int width = 3, height = 2, mode = ZQ_GRAY | ZQ_TOPDOWN, type = ZQ_BYTE;
  std::vector<unsigned> palette;
  std::vector<unsigned char> pixels; // height lines in the file's layout
} g_desc;

// Stands in for a real format: it ignores the file's content and answers from the globals, so a
// test controls the outcome without building a valid file.
class FakeFormat : public ZqFileFormat {
public:
  FakeFormat(const char* name, const char* ext) : ZqFileFormat(name, "fake", ext, nullptr, 0, 1) {}
  int Open(const char*) override {
    g_opened.push_back(format_name);
    // A name without a script answers 3, the refusal that lets the trial go on. The count check
    // keeps the lookup from adding an entry.
    int r = g_open_result.count(format_name) ? g_open_result[format_name] : 3;
    // Two images make 0 and 1 the valid indexes.
    if (r == 0) image_count = 2;
    return r;
  }
  int New(const char*) override { return 0; }
  void Close() override {}
  void* Handle() override { return nullptr; }
  int ReadImageInfo(int) override {
    ++g_info_calls;
    width = g_desc.width;
    height = g_desc.height;
    file_color_mode = g_desc.mode;
    file_data_type = g_desc.type;
    // An empty scripted palette leaves the palette as it was before the call, so tests can see
    // what the library supplies by itself.
    if (!g_desc.palette.empty()) {
      palette_count = int(g_desc.palette.size());
      for (int i = 0; i < palette_count; ++i)
        palette[i] = g_desc.palette[std::size_t(i)];
    }
    return 0;
  }
  // Copies one file line at a time into line_buffer and lets zqFileLineBufferRead convert it and
  // place it in the caller's data. The scripted pixels must hold at least height * line_size
  // bytes, or the copy reads past their end.
  int ReadImageData(void* data) override {
    for (int y = 0; y < height; ++y) {
      std::memcpy(line_buffer, g_desc.pixels.data() + std::size_t(y) * line_size,
                  std::size_t(line_size));
      zqFileLineBufferRead(this, data, y, 0);
    }
    return 0;
  }
  int WriteImageInfo() override { return 0; }
  int WriteImageData(const void*) override { return 0; }
  // Counting these calls shows whether the library refused a request before it asked the format.
  int CanWriteImage(const char*, int, int) override {
    ++g_can_write_calls;
    return 0;
  }
};

ZqFileFormat* makeFake1() {
  return new FakeFormat("FAKE1", "*.fk1;");
}
ZqFileFormat* makeFake2() {
  // The entry "fk1x" contains "fk1", so a file named x.fk1 matches this list as well as FAKE1's.
  return new FakeFormat("FAKE2", "*.fk2;*.fk1x;");
}
ZqFileFormat* makeFake3() {
  return new FakeFormat("FAKE3", "*.fk3;");
}
ZqFileFormat* makeNothing() {
  return nullptr;
}

// Keeps the registered factories for the whole process but gives each test fresh scripts, counters
// and a temporary folder of its own.
class Registry : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Registered once, before first use, so they stand before the built-ins
    // (every suite deriving from this fixture runs this again).
    static bool done = false;
    // A second registration would add the fakes again behind the built-ins and shift the later
    // entries.
    if (done) return;
    done = true;
    // Order matters: these four take table positions 0 to 3, the empty factory included, so the
    // built-ins start at 4.
    zqFormatRegister(makeFake1);
    zqFormatRegister(makeNothing); // a factory out of memory is skipped
    zqFormatRegister(makeFake2);
    zqFormatRegister(makeFake3);
  }
  void SetUp() override {
    g_open_result.clear();
    g_opened.clear();
    g_info_calls = 0;
    g_can_write_calls = 0;
    g_desc = Description{};
    g_desc.pixels = {1, 2, 3, 4, 5, 6};
    plain_ = dir_.file("plain.bin");
    imaging_test::writeAll(plain_, {'n', 'o', 't', 'h', 'i', 'n', 'g'});
  }
  std::vector<std::string> fakesOpened() const { return g_opened; }
  // Creates a real file with three filler bytes. The fakes don't look at them, and the built-ins
  // find no image in them.
  std::string named(const std::string& name) {
    std::string p = dir_.file(name);
    imaging_test::writeAll(p, {'x', 'y', 'z'});
    return p;
  }
  TempDir dir_;
  std::string plain_;
};
} // namespace

struct ExtCase {
  const char* name;
  const char* expected; // null: no extension
};

class FileNameExtension : public ::testing::TestWithParam<ExtCase> {};

// The dot at the very start isn't examined, so ".jpg" has no extension, while "photo." has an
// empty one. Either kind of slash ends the scan, which keeps the dot in "dir.v2/file" from
// counting. The result is in lower case.
TEST_P(FileNameExtension, ScansBackToTheSecondCharacter) {
  char* ext = zqFileNameExtension(GetParam().name);
  if (GetParam().expected) {
    ASSERT_NE(ext, nullptr);
    EXPECT_STREQ(ext, GetParam().expected);
  } else {
    EXPECT_EQ(ext, nullptr);
  }
  // The string belongs to the caller, and freeing null does nothing.
  std::free(ext);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNameExtension,
                         ::testing::Values(ExtCase{"dir.v2/file", nullptr},
                                           ExtCase{"a.b/c.TIF", "tif"}, ExtCase{"photo.", ""},
                                           ExtCase{".jpg", nullptr}, ExtCase{"", nullptr},
                                           ExtCase{"x.JpEg", "jpeg"},
                                           ExtCase{"c:\\a.b\\name", nullptr},
                                           ExtCase{"a.tar.gz", "gz"}));

TEST(Strings, EqualAndBoundedLength) {
  EXPECT_EQ(zqStrEqual("AVI", "AVI"), 1);
  EXPECT_EQ(zqStrEqual("AVI", "avi"), 0);
  EXPECT_EQ(zqStrNLen("abcdef", 4), 4);
  EXPECT_EQ(zqStrNLen("ab", 4), 2);
}

TEST_F(Registry, HoldsEveryBuiltInFormatInTrialOrder) {
  const char* names[] = {"TIFF", "JPEG", "PNG", "GIF", "BMP", "RAS", "OML",
                         "SGI",  "PCX",  "TGA", "PNM", "ICO", "KRN"};
  for (const char* n : names) {
    // Each find builds a new format object that the caller must delete.
    ZqFileFormat* f = zqFormatFind(n);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_STREQ(f->format_name, n);
    delete f;
  }
  // After the four test factories come the built-ins, in order.
  ASSERT_GE(zqFormatCount(), 4 + 13);
  // Position 4 + i holds built-in i, for example TIFF at 4 and KRN at 16. Moving a name changes
  // which format gets a file first.
  for (int i = 0; i < 13; ++i) {
    ZqFileFormat* f = zqFormatFactoryAt(4 + i)();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->format_name, names[i]);
    delete f;
  }
  ZqFileFormat* jpeg = zqFormatFind("JPEG");
  ZqFileFormat* pnm = zqFormatFind("PNM");
  // Both lists contain "pg", so an extension can match more than one format and the trial order
  // decides between them.
  EXPECT_NE(std::strstr(jpeg->extensions, "pg"), nullptr);
  EXPECT_NE(std::strstr(pnm->extensions, "pg"), nullptr);
  delete jpeg;
  delete pnm;
}

TEST_F(Registry, FormatNamesAreCaseSensitive) {
  EXPECT_EQ(zqFormatFind("jpeg"), nullptr);
  int error = 0;
  EXPECT_EQ(zqFileNew(dir_.file("a.avi").c_str(), "avi", &error), nullptr);
  EXPECT_EQ(error, 3);
}

TEST_F(Registry, ExtensionOwnerThatRefusesIsNotTriedAgain) {
  // Nothing is scripted here, so all the fakes answer 3. The built-ins refuse the filler too, and
  // 3 is what the caller gets.
  int error = -1;
  EXPECT_EQ(zqFileOpen(named("x.fk1").c_str(), &error), nullptr);
  EXPECT_EQ(error, 3);
  // First pass: both lists holding "fk1"; second pass: the remaining fake.
  EXPECT_EQ(fakesOpened(), (std::vector<std::string>{"FAKE1", "FAKE2", "FAKE3"}));
}

// One format gets the scripted answer and the other fakes keep refusing with 3; opened lists the
// fakes expected to be tried.
struct StopCase {
  const char* label;
  const char* file;
  const char* format;
  int answer;
  int expected_error;
  std::vector<std::string> opened;
};

class RegistryStops : public Registry, public ::testing::WithParamInterface<StopCase> {};

// In the first pass, over formats whose list matches the extension, answers 1 and 5 end the trial
// but 4 doesn't. In the second pass, over the rest, 2 ends it but 5 doesn't. A trial that runs out
// reports 3, whatever was answered on the way.
TEST_P(RegistryStops, TrialStopRules) {
  const StopCase& c = GetParam();
  g_open_result[c.format] = c.answer;
  int error = -1;
  ZqFile* f = zqFileOpen(named(c.file).c_str(), &error);
  EXPECT_EQ(error, c.expected_error);
  // A file comes back exactly when the error is 0.
  EXPECT_EQ(f != nullptr, c.expected_error == 0);
  if (f) zqFileClose(f);
  EXPECT_EQ(fakesOpened(), c.opened);
}

// An extension in no list, as in "a.none", leaves the first pass empty, so the second starts at
// FAKE1. The empty extension of "photo." is found in every list, so FAKE2 is reached in the first
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryStops,
    ::testing::Values(
        StopCase{"first_pass_cannot_open", "a.fk1", "FAKE1", 1, 1, {"FAKE1"}},
        StopCase{"first_pass_compression", "a.fk1", "FAKE1", 5, 5, {"FAKE1"}},
        StopCase{
            "first_pass_unsupported_goes_on", "a.fk1", "FAKE1", 4, 3, {"FAKE1", "FAKE2", "FAKE3"}},
        StopCase{
            "second_pass_compression_goes_on", "a.fk1", "FAKE3", 5, 3, {"FAKE1", "FAKE2", "FAKE3"}},
        StopCase{"second_pass_read_error_stops", "a.none", "FAKE2", 2, 2, {"FAKE1", "FAKE2"}},
        StopCase{"second_pass_opens", "noext", "FAKE3", 0, 0, {"FAKE1", "FAKE2", "FAKE3"}},
        StopCase{"empty_extension_is_in_every_list", "photo.", "FAKE2", 0, 0, {"FAKE1", "FAKE2"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Registry, ImageInfoIsCachedAndIndexesAreChecked) {
  g_open_result["FAKE1"] = 0;
  int error = -1;
  ZqFile* f = zqFileOpen(named("i.fk1").c_str(), &error);
  ASSERT_NE(f, nullptr);
  // Open announced two images, so 2 and -1 are refused before the format is asked.
  EXPECT_EQ(zqFileReadImageInfo(f, 2, nullptr, nullptr, nullptr, nullptr), 4);
  EXPECT_EQ(zqFileReadImageInfo(f, -1, nullptr, nullptr, nullptr, nullptr), 4);
  EXPECT_EQ(g_info_calls, 0);
  unsigned char data[6];
  EXPECT_EQ(zqFileReadImageData(f, data, 0, -1), 4); // nothing described yet
  int w = 0, h = 0, mode = 0, type = -1;
  EXPECT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
  // The same index again is answered from the stored description; only a different index calls the
  // format once more.
  EXPECT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
  EXPECT_EQ(g_info_calls, 1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(mode, ZQ_GRAY | ZQ_TOPDOWN);
  EXPECT_EQ(type, ZQ_BYTE);
  EXPECT_EQ(zqFileReadImageInfo(f, 1, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_info_calls, 2);
  zqFileClose(f);
}

struct PaletteCase {
  const char* label;
  std::vector<unsigned> palette;
  int expected_space;
};

class RegistryPalettes : public Registry, public ::testing::WithParamInterface<PaletteCase> {};

// A map file is reported as gray, binary or map according to its palette's colours, while the
// top-down flag is kept. Callers therefore see ZQ_MAP only when the palette holds real colours.
TEST_P(RegistryPalettes, MapFilesAreReportedByTheirPalette) {
  g_open_result["FAKE1"] = 0;
  g_desc.mode = ZQ_MAP | ZQ_TOPDOWN;
  g_desc.palette = GetParam().palette;
  ZqFile* f = zqFileOpen(named("p.fk1").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  int mode = -1;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
  EXPECT_EQ(mode, GetParam().expected_space | ZQ_TOPDOWN);
  zqFileClose(f);
}

// The "ones" case shows that 0x010101 counts as white in a two-entry palette, just as 0xFFFFFF
// does.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryPalettes,
    ::testing::Values(PaletteCase{"grays", {0x000000, 0x808080, 0x404040}, ZQ_GRAY},
                      PaletteCase{"black_white", {0x000000, 0xFFFFFF}, ZQ_BINARY},
                      PaletteCase{"ones", {0x010101, 0x000000}, ZQ_BINARY},
                      PaletteCase{"colours", {0x000000, 0xFF0000}, ZQ_MAP}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Registry, GrayPaletteLevelsAreAppliedPerLine) {
  g_open_result["FAKE1"] = 0;
  g_desc.mode = ZQ_MAP | ZQ_TOPDOWN;
  g_desc.palette = {0xFFFFFF, 0x808080, 0x000000}; // reversed levels
  g_desc.pixels = {0, 1, 2, 2, 1, 0};
  ZqFile* f = zqFileOpen(named("g.fk1").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // Into packed RGB with alpha: the levels land in the colour components
  // and the caller's alpha bytes stay.
  std::vector<unsigned char> rgba(3 * 2 * 4, 7);
  ASSERT_EQ(
      zqFileReadImageDataAs(f, rgba.data(), ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN, ZQ_BYTE),
      0);
  std::vector<unsigned char> expected;
  for (unsigned char v : {255, 128, 0, 0, 128, 255})
    expected.insert(expected.end(), {v, v, v, 7});
  EXPECT_EQ(rgba, expected);
  zqFileClose(f);
}

TEST_F(Registry, BinaryFilesAreNormalisedAndBitmapConversionKeepsTheSpace) {
  g_open_result["FAKE1"] = 0;
  g_desc.mode = ZQ_BINARY | ZQ_TOPDOWN;
  g_desc.pixels = {0, 5, 255, 1, 0, 0};
  ZqFile* f = zqFileOpen(named("b.fk1").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // The fake supplied no palette, so these two entries come from the library.
  EXPECT_EQ(f->palette_count, 2);
  std::vector<unsigned char> data(6, 9);
  ASSERT_EQ(zqFileReadImageData(f, data.data(), 1, -1), 0);
  EXPECT_EQ(f->user_color_mode, ZQ_BINARY);
  // Bitmap conversion drops the top-down flag: the lines come bottom first.
  EXPECT_EQ(data, (std::vector<unsigned char>{1, 0, 0, 0, 1, 1}));
  zqFileClose(f);
}

TEST_F(Registry, ColourModeFlagsReplaceTheCallersFlags) {
  g_open_result["FAKE1"] = 0;
  g_desc.mode = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;
  // With one pixel per line and the default height of 2, the file's lines are 1 2 3 and 4 5 6.
  g_desc.width = 1;
  g_desc.pixels = {1, 2, 3, 4, 5, 6};
  ZqFile* f = zqFileOpen(named("c.fk1").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  unsigned char planar[6];
  // With 0x400 the components come as separate planes, top line first: 1 4, then 2 5, then 3 6.
  ASSERT_EQ(zqFileReadImageData(f, planar, 0, 0x400), 0);
  EXPECT_EQ(std::vector<unsigned char>(planar, planar + 6),
            (std::vector<unsigned char>{1, 4, 2, 5, 3, 6}));
  unsigned char bottom_up[6];
  // With 0x200 the pixels stay packed but the bottom line comes first.
  ASSERT_EQ(zqFileReadImageData(f, bottom_up, 0, 0x200), 0);
  EXPECT_EQ(std::vector<unsigned char>(bottom_up, bottom_up + 6),
            (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(zqFileReadImageDataAs(f, planar, ZQ_GRAY, ZQ_BYTE), 4); // no rule for RGB to gray
  EXPECT_EQ(zqFileReadImageData(f, nullptr, 0, -1), 4);
  zqFileClose(f);
}

struct BadInfoCase {
  const char* label;
  int width, height, mode, type;
};

class RegistryBadInfo : public Registry, public ::testing::WithParamInterface<BadInfoCase> {};

// The fake reports success each time, so the 4 comes from the library's own check of the
// description. That check must come before sizes are used for buffers.
TEST_P(RegistryBadInfo, SizesAndModesAreCheckedAfterTheFormat) {
  g_open_result["FAKE1"] = 0;
  g_desc.width = GetParam().width;
  g_desc.height = GetParam().height;
  g_desc.mode = GetParam().mode;
  g_desc.type = GetParam().type;
  ZqFile* f = zqFileOpen(named("s.fk1").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 4);
  // Four bytes are enough because the read must be refused before it writes.
  unsigned char data[4];
  EXPECT_EQ(zqFileReadImageData(f, data, 0, -1), 4); // a failed description cannot be read
  zqFileClose(f);
}

// The huge case would need 100000 * 100000 * 3 bytes, about 30 thousand million, which a 32-bit
// size can't hold.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryBadInfo,
                         ::testing::Values(BadInfoCase{"zero_width", 0, 5, ZQ_GRAY, ZQ_BYTE},
                                           BadInfoCase{"negative_height", 5, -3, ZQ_GRAY, ZQ_BYTE},
                                           BadInfoCase{"huge", 100000, 100000, ZQ_RGB | ZQ_PACKED,
                                                       ZQ_BYTE},
                                           BadInfoCase{"map_of_shorts", 4, 4, ZQ_MAP, ZQ_USHORT}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Registry, WritingChecksModeAndSizeBeforeTheFormat) {
  int error = -1;
  ZqFile* f = zqFileNew(dir_.file("w.fk3").c_str(), "FAKE3", &error);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(f->is_new, 1);
  EXPECT_EQ(f->image_count, 0);
  // Map images take only bytes here, and binary ones can't be float.
  EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, ZQ_MAP, ZQ_USHORT), 4);
  EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, ZQ_BINARY, ZQ_FLOAT), 4);
  EXPECT_EQ(zqFileWriteImageInfo(f, 0, 4, ZQ_GRAY, ZQ_BYTE), 4);
  // 70000 * 70000 is 4,900,000,000, above the 32-bit limit of 4,294,967,296.
  EXPECT_EQ(zqFileWriteImageInfo(f, 70000, 70000, ZQ_GRAY, ZQ_BYTE), 4);
  // None of the refused requests reached the format.
  EXPECT_EQ(g_can_write_calls, 0);
  unsigned char pixel = 0;
  EXPECT_EQ(zqFileWriteImageData(f, &pixel), 4); // no description written
  EXPECT_EQ(zqFileWriteImageInfo(f, 4, 4, ZQ_BINARY, ZQ_BYTE), 0);
  EXPECT_EQ(g_can_write_calls, 1);
  // An accepted binary image gets a two-entry palette without the caller setting one; the second
  // entry is white.
  EXPECT_EQ(f->palette_count, 2);
  EXPECT_EQ(f->palette[1], 0xFFFFFFu);
  zqFileClose(f);
}

TEST_F(Registry, AttributesCompressionAndPalette) {
  ZqFile* f = zqFileNew(dir_.file("a.fk3").c_str(), "FAKE3", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->attributes->data.bucket_count, 101);
  // Null data removes an attribute, and removing one that isn't there still succeeds.
  EXPECT_EQ(zqFileSetAttribute(f, "Missing", ZQ_BYTE, 0, nullptr), 0);
  // The count of 3 includes the terminating zero, which lets the value be read back as text.
  EXPECT_EQ(zqFileSetAttribute(f, "Description", ZQ_BYTE, 3, "hi"), 0);
  EXPECT_STREQ(zqAttribTableGetText(f->attributes, "Description"), "hi");
  EXPECT_EQ(zqFileSetAttribute(f, "Description", ZQ_BYTE, 3, nullptr), 0);
  EXPECT_EQ(zqAttribTableGet(f->attributes, "Description", nullptr, nullptr), nullptr);
  zqFileSetCompression(f, "ADOBEDEFLATE");
  EXPECT_STREQ(f->compression, "ADOBEDEFLATE");
  // A name too long for the field is cut to leave room for the terminating zero.
  zqFileSetCompression(f, "A_NAME_MUCH_LONGER_THAN_ANY");
  EXPECT_EQ(std::strlen(f->compression), std::size_t(ZQ_COMPRESSION_SIZE - 1));
  zqFileSetCompression(f, nullptr);
  EXPECT_STREQ(f->compression, "");
  // The top byte of a colour is dropped on storing, so 0xFF070809 is kept as 0x070809.
  unsigned pal[3] = {0x010203, 0x040506, 0xFF070809};
  EXPECT_EQ(zqFileSetPalette(f, pal, 3), 0);
  EXPECT_EQ(f->palette_count, 3);
  EXPECT_EQ(f->palette[2], 0x070809u);
  // A palette has 1 to 256 entries; a refused call leaves the earlier one in place.
  EXPECT_EQ(zqFileSetPalette(f, pal, 0), 4);
  EXPECT_EQ(zqFileSetPalette(f, pal, 257), 4);
  EXPECT_EQ(f->palette_count, 3);
  zqFileClose(f);
}

// Works on a bare zeroed ZqFile, since these palette functions need only the palette and, for the
// remap, the image size.
TEST(PaletteTests, GrayBinaryAndRemap) {
  ZqFile f{};
  f.palette_count = 0;
  EXPECT_EQ(zqFilePaletteIsGray(&f), 1);
  f.palette_count = 2;
  f.palette[0] = 0xFFFFFF;
  f.palette[1] = 0xFFFFFF;
  EXPECT_EQ(zqFilePaletteIsBinary(&f), 1); // need not differ
  // Gray needs equal components, which 0x020202 has; binary accepts only black, 0x010101 or white.
  // In 0x020203 the last component differs, so gray fails as well.
  f.palette[1] = 0x020202;
  EXPECT_EQ(zqFilePaletteIsBinary(&f), 0);
  EXPECT_EQ(zqFilePaletteIsGray(&f), 1);
  f.palette[1] = 0x020203;
  EXPECT_EQ(zqFilePaletteIsGray(&f), 0);

  f.width = 4;
  f.height = 1;
  f.palette_count = 2;
  f.palette[0] = 0x505050;
  f.palette[1] = 0x101010;
  unsigned char data[4] = {0, 1, 1, 9};
  zqFileRemapGrayPalette(&f, data);
  EXPECT_EQ(data[0], 0x50);
  EXPECT_EQ(data[1], 0x10);
  EXPECT_EQ(data[3], 9); // beyond the palette: unchanged
  // After the remap the pixels hold levels rather than indexes, so the palette becomes a plain
  // ramp where entry i is i in all three components.
  EXPECT_EQ(f.palette[0], 0u);
  EXPECT_EQ(f.palette[1], 0x010101u);
}

// Fills the process-wide table for good. Other tests can still run afterwards because the added
// factories give null and are skipped, and the earlier positions don't move.
TEST_F(Registry, AFactoryBeyondFiftyIsRefused) {
  zqFormatRegisterInternal(); // built-ins in place before filling the table
  while (zqFormatCount() < ZQ_MAX_FORMATS)
    ASSERT_EQ(zqFormatRegister(makeNothing), 0);
  // A full table and a null factory are both refused with 4, and the count stays as it was.
  EXPECT_EQ(zqFormatRegister(makeFake1), 4);
  EXPECT_EQ(zqFormatCount(), ZQ_MAX_FORMATS);
  EXPECT_EQ(zqFormatRegister(nullptr), 4);
  // The table still works: the trial skips the empty factories.
  g_open_result["FAKE3"] = 0;
  ZqFile* f = zqFileOpen(named("last.fk3").c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  zqFileClose(f);
}
