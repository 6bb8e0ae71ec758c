// The spin and the spin box: the arrow images, the step a press gives by
// modifier, the element SPIN_CB receives, the callback found on the dialog
// and its result handed back.
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_element.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

// Written by spinCb and read by the tests, because a plain callback function has no access to the
// fixture.
VokElement* lastBox = nullptr;
int spinAnswer = VOK_DEFAULT;
// Logs the step as decimal text, so a step of -10 is compared as "-10", and returns spinAnswer so
// that a test can follow the result back through the arrow's handler.
int spinCb(VokElement* box, int step) {
  lastBox = box;
  log().push_back(std::to_string(step));
  return spinAnswer;
}

struct SpinTest : ControlsTest {
  void SetUp() override {
    ControlsTest::SetUp();
    VokRegisterFunction("t_spin", vokFn(spinCb));
    // These globals outlive a test, so each one starts from a known state and an earlier VOK_CLOSE
    // answer cannot leak into the next.
    lastBox = nullptr;
    spinAnswer = VOK_DEFAULT;
  }
};

TEST_F(SpinTest, ArrowImagesAreTrianglesWithATransparentIndex) {
  VokElement* up = VokFindByName("vokspin_up_img");
  VokElement* down = VokFindByName("vokspin_down_img");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_STREQ(VokGetAttribute(up, "WIDTH"), "11");
  EXPECT_STREQ(VokGetAttribute(up, "HEIGHT"), "7");
  EXPECT_STREQ(VokGetAttribute(up, "0"), "0 0 0");
  // Index 1 holds the word BGCOLOR instead of a colour triple; this is the transparent index,
  // while index 0 is plain black.
  EXPECT_STREQ(VokGetAttribute(up, "1"), "BGCOLOR");
  EXPECT_STREQ(VokGetAttribute(down, "1"), "BGCOLOR");
  auto rows = [](VokElement* image) {
    // The data is read as one byte per pixel, row after row, 11 to a row: the up arrow's tip at
    // row 1, column 5 is byte 16.
    const unsigned char* p = (const unsigned char*)vokElementData(image);
    std::string s;
    // The newline is added in the loop's increment, so it follows every row, the last one
    // included, as in the expected pictures.
    for (int r = 0; r < 7; r++, s += '\n')
      for (int c = 0; c < 11; c++)
        s += p[r * 11 + c] == 0 ? '#' : '.';
    return s;
  };
  EXPECT_EQ(rows(up), "...........\n"
                      ".....#.....\n"
                      "....###....\n"
                      "...#####...\n"
                      "..#######..\n"
                      ".#########.\n"
                      "...........\n");
  EXPECT_EQ(rows(down), "...........\n"
                        ".#########.\n"
                        "..#######..\n"
                        "...#####...\n"
                        "....###....\n"
                        ".....#.....\n"
                        "...........\n");
}

TEST_F(SpinTest, StepsByButtonPressAndModifiers) {
  VokElement* spin = VokCreateSpin();
  ASSERT_NE(spin, nullptr);
  VokElement* up = VokNextChild(spin, nullptr);
  VokElement* down = VokNextChild(spin, up);
  ASSERT_NE(down, nullptr);
  EXPECT_STREQ(VokGetAttribute(up, "IMAGE"), "vokspin_up_img");
  EXPECT_STREQ(VokGetAttribute(down, "BUTTON_CB"), "vokspin_down_cb");
  EXPECT_STREQ(VokGetAttribute(up, "ACTION"), "_do_not_");
  VokSetAttribute(spin, "SPIN_CB", "t_spin");
  // S alone gives 2, C alone 10 and both together 100, not their product; the down handler gives
  // the same sizes negated. Releases and buttons other than '1' make no call.
  struct {
    VokElement* arrow;
    const char* handler;
    int button, pressed;
    const char* status;
    const char* step; // "" for no call
  } cases[] = {
      {up, "vokspin_up_cb", '1', 1, "  1  ", "1"},
      {up, "vokspin_up_cb", '1', 1, "S 1  ", "2"},
      {up, "vokspin_up_cb", '1', 1, " C1  ", "10"},
      {up, "vokspin_up_cb", '1', 1, "SC1  ", "100"},
      {down, "vokspin_down_cb", '1', 1, "  1  ", "-1"},
      {down, "vokspin_down_cb", '1', 1, "S 1  ", "-2"},
      {down, "vokspin_down_cb", '1', 1, " C1  ", "-10"},
      {down, "vokspin_down_cb", '1', 1, "SC1  ", "-100"},
      {up, "vokspin_up_cb", '1', 1, "  1  D", "1"}, // a double click is a press
      {up, "vokspin_up_cb", '1', 0, "  1  ", ""},
      {up, "vokspin_up_cb", '3', 1, "    3", ""},
      {down, "vokspin_down_cb", '2', 1, "   2 ", ""},
      {up, "vokspin_up_cb", '1', 1, "", "1"}, // a short status text
  };
  for (auto& c : cases) {
    // Without this, log()[0] would still be the step of an earlier case.
    log().clear();
    int r = button(c.handler, c.arrow, c.button, c.pressed, 0, 0, c.status);
    EXPECT_EQ(r, VOK_DEFAULT);
    // An empty log is turned into an empty string, which matches the rows that expect no call and
    // avoids indexing an empty list.
    EXPECT_EQ(log().empty() ? std::string() : log()[0], c.step) << c.status;
    // Checked only where a call is expected, since lastBox keeps its value from the previous call.
    // A spin outside a spin box is itself the element reported.
    if (*c.step) {
      EXPECT_EQ(lastBox, spin);
    }
  }
  VokDestroy(spin);
}

TEST_F(SpinTest, SpinboxReportsTheBoxAndFindsTheCallbackOnTheDialog) {
  VokElement* text = VokCreateText(nullptr);
  VokElement* box = VokCreateSpinbox(text);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(VokNextChild(box, nullptr), text);
  VokElement* spin = VokNextChild(box, text);
  ASSERT_NE(spin, nullptr);
  EXPECT_STREQ(VokGetAttribute(box, "ALIGNMENT"), "ACENTER");
  dialog = VokCreateDialog(box);
  // Set on the dialog alone, so the handler has to look beyond the spin and its box to find it.
  VokSetAttribute(dialog, "SPIN_CB", "t_spin");
  VokElement* down = VokNextChild(spin, VokNextChild(spin, nullptr));
  // An answer other than VOK_DEFAULT shows that the handler returns the callback's result and not
  // a fixed value.
  spinAnswer = VOK_CLOSE;
  EXPECT_EQ(button("vokspin_down_cb", down, '1', 1, 0, 0, "  1  "), VOK_CLOSE);
  EXPECT_EQ(lastBox, box); // neither the text nor the spin
  // Without a registered callback nothing is called.
  VokSetAttribute(dialog, "SPIN_CB", "t_not_registered");
  log().clear();
  // spinAnswer is still VOK_CLOSE here, so VOK_DEFAULT also shows that spinCb had no part in the
  // result.
  EXPECT_EQ(button("vokspin_down_cb", down, '1', 1, 0, 0, "  1  "), VOK_DEFAULT);
  EXPECT_TRUE(log().empty());
  // A spin box can be made without a text. This one never joins the dialog, so the test destroys
  // it itself.
  VokElement* alone = VokCreateSpinbox(nullptr);
  ASSERT_NE(alone, nullptr);
  VokDestroy(alone);
}

TEST_F(SpinTest, ShownSpinboxMapsWithItsImages) {
  VokElement* box = VokCreateSpinbox(VokCreateText(nullptr));
  show(box);
  // The text is the box's first child and the spin its second; the up arrow is then the spin's
  // first child.
  VokElement* spin = VokNextChild(box, VokNextChild(box, nullptr));
  VokElement* up = VokNextChild(spin, nullptr);
  int w = 0, h = 0;
  clientSize(up, &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
}

} // namespace
