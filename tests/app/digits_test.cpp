// The digit pictures: the ten committed pictures read as the counter reads
// them, and the loading rules (three paths, the open dialog, wrong sizes,
// grey pictures).
#include "tests/app/app_fixture.h"

#include "imaging/zq.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// Segment centres (x, y from the top) of a seven-segment digit: a to g.
struct Segment {
  char name;
  int x, y;
};
const Segment kSegments[] = {{'a', 86, 30},  {'b', 142, 79}, {'c', 142, 177}, {'d', 86, 226},
                             {'e', 30, 177}, {'f', 30, 79},  {'g', 86, 128}};
const char* const kLit[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

// The lit segments of a bottom-up packed RGB digit picture.
std::string litSegments(const uint8_t* rgb) {
  std::string lit;
  for (const Segment& s : kSegments) {
    const uint8_t* p = rgb + ((APP_DIGIT_HEIGHT - 1 - s.y) * APP_DIGIT_WIDTH + s.x) * 3;
    if (p[0] > 200 && p[1] > 140 && p[2] < 80)
      lit += s.name;
    else
      EXPECT_TRUE(p[0] < 90 && p[1] < 90 && p[2] < 90) << "segment " << s.name << " is neither";
  }
  return lit;
}

std::vector<uint8_t> readRgb(const std::string& path) {
  int error = -1;
  ZqFile* f = zqFileOpen(path.c_str(), &error);
  EXPECT_NE(nullptr, f) << path << " error " << error;
  if (!f) return {};
  int w = 0, h = 0, mode = -1, type = -1;
  EXPECT_EQ(0, zqFileReadImageInfo(f, 0, &w, &h, &mode, &type));
  EXPECT_EQ(APP_DIGIT_WIDTH, w);
  EXPECT_EQ(APP_DIGIT_HEIGHT, h);
  EXPECT_EQ(ZQ_RGB, mode & 0xFF);
  EXPECT_EQ(ZQ_BYTE, type);
  std::vector<uint8_t> rgb(size_t(APP_DIGIT_WIDTH) * APP_DIGIT_HEIGHT * 3);
  EXPECT_EQ(0, zqFileReadImageData(f, rgb.data(), 0, ZQ_PACKED));
  zqFileClose(f);
  return rgb;
}

void writeGreyJpeg(const std::string& path, int w, int h, uint8_t level) {
  int error = 0;
  ZqFile* f = zqFileNew(path.c_str(), "JPEG", &error);
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(0, zqFileWriteImageInfo(f, w, h, ZQ_GRAY, ZQ_BYTE));
  std::vector<uint8_t> grey(size_t(w) * h, level);
  ASSERT_EQ(0, zqFileWriteImageData(f, grey.data()));
  zqFileClose(f);
}

TEST(DigitPictures, EachShowsItsSevenSegmentDigit) {
  for (int d = 0; d < 10; ++d) {
    std::vector<uint8_t> rgb = readRgb(sourceInput(d));
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(kLit[d], litSegments(rgb.data())) << "digit " << d;
  }
}

TEST(DigitPictures, TheModelFileIsThere) {
  EXPECT_TRUE(fs::is_regular_file(std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl"));
}

TEST(DigitPictures, TheGeneratorMakesThemAgain) {
  ASSERT_TRUE(imaging_test::pillowPresent());
  TempDir tmp;
  fs::copy_file(std::string(BIVISTA_SOURCE_DIR) + "/input/make_digits.py",
                tmp.file("make_digits.py"));
  auto r = imaging_test::run(std::string(imaging_test::kPython) + " '" +
                             tmp.file("make_digits.py") + "' 2>&1");
  ASSERT_EQ(0, r.status) << r.output;
  for (int d = 0; d < 10; ++d) {
    std::vector<uint8_t> made = readRgb(tmp.file(std::to_string(d) + ".jpg"));
    std::vector<uint8_t> kept = readRgb(sourceInput(d));
    ASSERT_EQ(kept.size(), made.size());
    int worst = 0;
    for (size_t i = 0; i < kept.size(); ++i)
      worst = std::max(worst, std::abs(int(kept[i]) - int(made[i])));
    EXPECT_LE(worst, 8) << "digit " << d << " differs from its generator's drawing";
  }
}

// A working folder two levels down: input/ beside it, ../input and ../../input.
class DigitLoading : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    root = tmp.path();
    fs::create_directories(root + "/a/b/input");
    fs::create_directories(root + "/a/input");
    fs::create_directories(root + "/input");
    fs::create_directories(root + "/elsewhere");
    button = element("counter");
    appShowCounterButton = button;
    VokSetAttribute(button, "ACTIVE", "NO");
  }
  void place(int digit, const std::string& folder) {
    fs::copy_file(sourceInput(digit), root + "/" + folder + "/" + std::to_string(digit) + ".jpg",
                  fs::copy_options::overwrite_existing);
  }
  void placeAllBut(int missing) {
    for (int d = 0; d < 10; ++d)
      if (d != missing) place(d, "a/b/input");
  }
  int load() {
    WorkingDir cd(root + "/a/b");
    return appLoadDigits();
  }
  TempDir tmp;
  std::string root;
  VokElement* button = nullptr;
};

TEST_F(DigitLoading, TheFirstPathThatOpensIsUsedWithoutAsking) {
  placeAllBut(3);
  place(3, "a/input");
  place(3, "input");
  EXPECT_EQ(10, load());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ("YES", attr(button, "ACTIVE"));
  std::vector<uint8_t> three = readRgb(sourceInput(3));
  ASSERT_NE(nullptr, appDigitImages[3]);
  EXPECT_EQ(0, std::memcmp(three.data(), appDigitImages[3], three.size()));
  EXPECT_EQ("", console());
}

TEST_F(DigitLoading, TheThirdPathCounts) {
  placeAllBut(7);
  place(7, "input");
  EXPECT_EQ(10, load());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DigitLoading, AMissingPictureIsAskedForAndCancellingStops) {
  placeAllBut(3);
  dialogs.fileAnswers = {""};
  EXPECT_EQ(3, load());
  ASSERT_EQ(1u, dialogs.shown.size());
  EXPECT_EQ("open", dialogs.shown[0].kind);
  EXPECT_EQ("Missing 3.jpg", dialogs.shown[0].title);
  EXPECT_EQ("3.jpg|3.jpg", dialogs.shown[0].text);
  for (int d = 0; d < 10; ++d)
    EXPECT_EQ(d < 3, appDigitImages[d] != nullptr) << d;
  EXPECT_EQ("NO", attr(button, "ACTIVE"));
  EXPECT_EQ("", console());
}

TEST_F(DigitLoading, ThePictureChosenInTheDialogIsUsed) {
  placeAllBut(3);
  place(3, "elsewhere");
  dialogs.fileAnswers = {root + "/elsewhere/3.jpg"};
  EXPECT_EQ(10, load());
  EXPECT_EQ("YES", attr(button, "ACTIVE"));
}

TEST_F(DigitLoading, ANameThatDoesNotExistStopsQuietly) {
  placeAllBut(0);
  dialogs.fileAnswers = {root + "/elsewhere/none.jpg"};
  EXPECT_EQ(0, load());
  EXPECT_EQ("", console());
}

TEST_F(DigitLoading, AChosenFileThatIsNoPictureStopsWithItsLine) {
  placeAllBut(4);
  imaging_test::writeAll(root + "/elsewhere/4.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p'});
  dialogs.fileAnswers = {root + "/elsewhere/4.jpg"};
  EXPECT_EQ(4, load());
  // The line of old, then the library's reason on a line of its own.
  const std::string printed = console();
  const std::string line = "Error opening image 4.jpg: 3\n  ";
  EXPECT_EQ(line, printed.substr(0, line.size()));
  EXPECT_GT(printed.size(), line.size() + 2) << "no reason printed";
  EXPECT_EQ(2, std::count(printed.begin(), printed.end(), '\n')) << printed;
  EXPECT_EQ('\n', printed.back());
}

TEST_F(DigitLoading, APictureOfTheWrongSizeStops) {
  placeAllBut(5);
  writeGreyJpeg(root + "/a/b/input/5.jpg", 172, 255, 100);
  EXPECT_EQ(5, load());
  EXPECT_EQ("Error loading image: incorrect size\n", console());
  EXPECT_EQ(nullptr, appDigitImages[5]);
  EXPECT_EQ("NO", attr(button, "ACTIVE"));
}

TEST_F(DigitLoading, AGreyPictureIsTurnedIntoRgb) {
  placeAllBut(0);
  writeGreyJpeg(root + "/a/b/input/0.jpg", 172, 256, 200);
  EXPECT_EQ(10, load());
  const uint8_t* p = appDigitImages[0];
  ASSERT_NE(nullptr, p);
  const size_t n = size_t(APP_DIGIT_WIDTH) * APP_DIGIT_HEIGHT * 3;
  size_t off = 0;
  for (size_t i = 0; i < n; ++i)
    off += p[i] < 195 || p[i] > 205;
  EXPECT_EQ(0u, off);
}

} // namespace
