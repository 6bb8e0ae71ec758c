// The toolbar pictures: every name resolves to a 23 x 23 image with exactly
// its palette and one transparent index; inactive variants share their
// active picture's pixels; glyph pictures are ink on transparency; every
// pixel's index has a colour.
#include "tests/app/app_fixture.h"

#include "app/icon_grid.h"
#include "app/icons.h"

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace app_test;

struct Picture {
  const char* name;
  int transparent;
  std::map<int, std::string> palette;
};

const std::string kGrey = "96 96 96";

// The library in build order.
const std::vector<Picture>& pictures() {
  static const std::vector<Picture> p = {
      {"icon_lib_new", 0, {{1, "000 000 000"}, {2, "255 255 255"}}},
      {"icon_lib_open",
       0,
       {{1, "000 000 000"},
        {2, "255 255 000"},
        {3, "255 255 255"},
        {4, "128 128 128"},
        {5, "132 132 000"}}},
      {"icon_lib_save", 0, {{1, "074 074 074"}, {2, "234 234 142"}, {3, "255 255 255"}}},
      {"icon_lib_save_inactive", 0, {{1, "074 074 074"}, {2, "142 142 142"}, {3, "255 255 255"}}},
      {"icon_lib_connect",
       6,
       {{0, "0 0 0"},
        {1, "0 0 255"},
        {2, "0 255 0"},
        {3, "128 128 128"},
        {4, "192 192 192"},
        {5, "255 0 0"},
        {7, "255 255 255"}}},
      {"icon_lib_capture",
       11,
       {{0, "120 18 25"},
        {1, "242 146 153"},
        {2, "232 83 94"},
        {3, "184 26 36"},
        {4, "251 203 207"},
        {5, "255 255 255"},
        {6, "236 115 123"},
        {7, "244 175 179"},
        {8, "221 31 45"},
        {9, "157 23 32"},
        {10, "236 101 110"},
        {12, "244 160 168"},
        {13, "236 129 136"},
        {14, "244 190 194"},
        {15, "228 45 57"},
        {16, "228 72 82"},
        {17, "252 214 212"},
        {18, "136 20 28"},
        {19, "200 29 42"}}},
      {"icon_lib_capture_inactive",
       11,
       {{0, kGrey},
        {1, kGrey},
        {2, kGrey},
        {3, kGrey},
        {4, kGrey},
        {5, "192 192 192"},
        {6, kGrey},
        {7, kGrey},
        {8, kGrey},
        {9, kGrey},
        {10, kGrey},
        {12, kGrey},
        {13, kGrey},
        {14, kGrey},
        {15, kGrey},
        {16, kGrey},
        {17, kGrey},
        {18, kGrey},
        {19, kGrey}}},
      {"icon_lib_capture1",
       0,
       {{1, "000 000 000"}, {2, "132 132 132"}, {3, "255 255 255"}, {4, "000 000 132"}}},
      {"icon_lib_configure",
       4,
       {{0, "0 0 0"},
        {1, "132 132 0"},
        {2, "132 132 132"},
        {3, "198 198 198"},
        {5, "255 255 0"},
        {6, "255 255 255"}}},
      {"icon_lib_configure_inactive",
       4,
       {{0, "96 96 96"},
        {1, "96 96 96"},
        {2, "132 132 132"},
        {3, "198 198 198"},
        {5, "192 192 192"},
        {6, "192 192 192"}}},
      {"icon_lib_transfer",
       0,
       {{1, "000 000 000"},
        {2, "020 016 000"},
        {3, "000 000 008"},
        {4, "247 255 247"},
        {5, "204 204 204"},
        {6, "247 247 255"},
        {7, "239 239 247"},
        {8, "247 255 239"},
        {9, "000 000 123"},
        {10, "136 135 175"},
        {11, "000 008 008"},
        {12, "016 004 012"},
        {13, "255 255 000"},
        {14, "008 000 000"},
        {15, "239 247 243"}}},
      {"icon_lib_freeze",
       0,
       {{1, "153 150 158"},
        {2, "127 062 032"},
        {3, "255 239 239"},
        {4, "241 239 209"},
        {5, "129 139 079"},
        {6, "004 000 000"},
        {7, "187 164 039"},
        {8, "255 255 148"},
        {9, "253 244 188"},
        {10, "017 009 000"},
        {11, "255 255 214"},
        {12, "255 206 008"},
        {13, "255 189 008"},
        {14, "002 006 008"},
        {15, "255 255 222"}}},
      {"icon_lib_capture_n_frames", 0, {{1, "074 074 074"}}},
      {"icon_lib_capture_one_frame", 0, {{1, "074 074 074"}}},
      {"icon_lib_shwoCounter", 0, {{1, "074 074 074"}}},
      {"icon_lib_print",
       0,
       {{1, "074 074 074"},
        {2, "214 214 214"},
        {3, "255 255 255"},
        {4, "255 255 074"},
        {5, "165 165 165"}}},
      {"icon_lib_preview",
       0,
       {{1, "074 074 074"},
        {2, "255 255 255"},
        {3, "165 165 165"},
        {4, "214 214 214"},
        {5, "074 255 255"}}},
      {"icon_lib_undo", 0, {{1, "000 000 000"}}},
      {"icon_lib_redo", 0, {{1, "000 000 000"}}},
      {"icon_lib_cut", 0, {{1, "000 000 132"}, {2, "000 000 000"}}},
      {"icon_lib_copy", 0, {{1, "000 000 000"}, {2, "255 255 255"}, {3, "000 000 132"}}},
      {"icon_lib_paste",
       0,
       {{1, "000 000 000"},
        {2, "132 132 000"},
        {3, "206 206 206"},
        {4, "255 255 000"},
        {5, "000 000 132"},
        {6, "255 255 255"}}},
      {"icon_lib_zoom_in", 0, {{1, "206 206 206"}, {2, "000 000 000"}}},
      {"icon_lib_zoom_out", 0, {{1, "206 206 206"}, {2, "000 000 000"}}},
      {"icon_lib_user1", 0, {{1, "074 074 074"}}},
      {"icon_lib_user2", 0, {{1, "074 074 074"}}},
      {"icon_lib_user3", 0, {{1, "074 074 074"}}},
      {"icon_lib_user4", 0, {{1, "074 074 074"}}},
      {"icon_lib_user5", 0, {{1, "074 074 074"}}},
      {"icon_lib_userA", 0, {{1, "074 074 074"}}},
      {"icon_lib_userB", 0, {{1, "074 074 074"}}},
      {"icon_lib_search", 0, {{1, "000 000 000"}, {2, "255 255 255"}}},
      {"icon_lib_help",
       0,
       {{1, "074 074 074"},
        {2, "255 255 255"},
        {3, "165 165 165"},
        {4, "255 255 074"},
        {5, "074 074 165"},
        {6, "214 214 214"}}},
  };
  return p;
}

class Icons : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    appLoadIcons();
  }
  void TearDown() override {
    // The toolkit's close leaves named images to their owner.
    for (const Picture& p : pictures())
      if (VokElement* e = VokFindByName(p.name)) VokDestroy(e);
    AppTest::TearDown();
  }
  static const uint8_t* pixels(const char* name) {
    return static_cast<const uint8_t*>(vokElementData(VokFindByName(name)));
  }
  static std::set<int> indices(const char* name) {
    const uint8_t* p = pixels(name);
    return std::set<int>(p, p + APP_ICON_SIZE * APP_ICON_SIZE);
  }
};

TEST_F(Icons, EveryNameIsA23By23ImageWithExactlyItsPalette) {
  ASSERT_EQ(33u, pictures().size());
  for (const Picture& pic : pictures()) {
    SCOPED_TRACE(pic.name);
    VokElement* e = VokFindByName(pic.name);
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("image", VokClassNameOf(e));
    EXPECT_EQ("23", attr(e, "WIDTH"));
    EXPECT_EQ("23", attr(e, "HEIGHT"));
    ASSERT_NE(nullptr, vokElementData(e));
    int transparent = 0;
    for (int i = 0; i < 256; ++i) {
      std::string key = std::to_string(i);
      const char* v = VokGetAttributeLocal(e, key.c_str());
      if (i == pic.transparent) {
        EXPECT_STREQ("BGCOLOR", v);
        ++transparent;
      } else if (pic.palette.count(i)) {
        EXPECT_STREQ(pic.palette.at(i).c_str(), v) << "index " << i;
      } else {
        EXPECT_EQ(nullptr, v) << "index " << i << " holds " << v;
      }
    }
    EXPECT_EQ(1, transparent);
  }
}

TEST_F(Icons, EveryPixelHasAColourAndEveryPictureShowsSomething) {
  for (const Picture& pic : pictures()) {
    SCOPED_TRACE(pic.name);
    std::set<int> used = indices(pic.name);
    EXPECT_TRUE(used.count(pic.transparent)) << "no transparent background";
    EXPECT_GE(used.size(), 2u);
    for (int i : used)
      EXPECT_TRUE(i == pic.transparent || pic.palette.count(i))
          << "index " << i << " has no colour";
  }
}

TEST_F(Icons, InactiveVariantsHaveTheActivePixels) {
  for (const char* name : {"icon_lib_save", "icon_lib_capture", "icon_lib_configure"}) {
    std::string inactive = std::string(name) + "_inactive";
    ASSERT_NE(VokFindByName(name), VokFindByName(inactive.c_str()));
    EXPECT_EQ(0, std::memcmp(pixels(name), pixels(inactive.c_str()), 23 * 23)) << name;
  }
}

TEST_F(Icons, GlyphPicturesAreInkOnTransparency) {
  for (const char* name :
       {"icon_lib_capture_n_frames", "icon_lib_capture_one_frame", "icon_lib_shwoCounter",
        "icon_lib_user1", "icon_lib_user2", "icon_lib_user3", "icon_lib_user4", "icon_lib_user5",
        "icon_lib_userA", "icon_lib_userB"})
    EXPECT_EQ((std::set<int>{0, 1}), indices(name)) << name;
}

TEST_F(Icons, PicturesOfDifferentThingsDiffer) {
  // Only the inactive variants share pixels with another picture.
  std::map<std::string, std::string> seen;
  for (const Picture& pic : pictures()) {
    std::string px(reinterpret_cast<const char*>(pixels(pic.name)), 23 * 23);
    std::string name = pic.name;
    auto it = seen.find(px);
    if (it != seen.end())
      EXPECT_EQ(it->second + "_inactive", name) << name << " repeats " << it->second;
    else
      seen[px] = name;
  }
  EXPECT_EQ(30u, seen.size());
}

TEST_F(Icons, TheNamingStepSetsPairsAndNamesOnlyWhenAsked) {
  IconGrid grid(0);
  VokElement* image = appIconImage(grid);
  EXPECT_EQ(image, appImageSetAndName(image, nullptr, "0", "BGCOLOR", "7", "1 2 3", nullptr));
  EXPECT_EQ("1 2 3", attr(image, "7"));
  EXPECT_EQ("BGCOLOR", attr(image, "0"));
  EXPECT_EQ(nullptr, VokNameOf(image));
  appImageSetAndName(image, "test_icon", nullptr);
  EXPECT_EQ(image, VokFindByName("test_icon"));
  VokDestroy(image);
}

TEST(IconGridDrawing, StepsOutsideTheGridAreClipped) {
  IconGrid g(0);
  g.box(-50, -50, 100, 100, 3);
  g.line(-10, 5, 40, 5, 4);
  g.disc(30.0f, 30.0f, 20.0f, 5);
  g.pattern(20, 20, 4, std::vector<const char*>{"###"}.data(), 1, 6);
  EXPECT_EQ(3, g.pixels[0]);
  EXPECT_EQ(4, g.pixels[5 * 23 + 22]);
  EXPECT_EQ(5, g.pixels[15 * 23 + 22]);
  EXPECT_EQ(6, g.pixels[22 * 23 + 22]);
}

} // namespace
