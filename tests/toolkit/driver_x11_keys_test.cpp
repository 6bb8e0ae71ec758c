// On the X11 screen (an Xvfb of the test's own), keys typed with xdotool
// reach the toolkit's key callbacks with the same codes as injected keys.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "driver_fixture.h"
#include "support/x11_xvfb.h"

namespace {

// Each test clicks into the text field so that it has the focus, sends keystrokes from outside
// with xdotool, and runs the toolkit's events until enough callbacks have come. The dialog's K_ANY
// callback appends to codes, which is both the result and the count the fixture's pumpUntil waits
// on, so it has to be cleared before each batch. The first test replays its strokes by injection
// and compares the two lists; the second switches the server's layout and compares the characters
// the text received.
std::vector<int> codes;
int record(VokElement*, int code) {
  codes.push_back(code);
  return VOK_DEFAULT;
}

class X11Keys : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    // Set in this process's environment, so the xdotool and setxkbmap started later inherit it and
    // act on the test's own server.
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
    VokRegisterFunction("record", vokFn(&record));
    text = VokCreateText("");
    dialog = VokCreateDialog(text);
    VokSetAttributes(dialog, "TITLE=x11 keys, K_ANY=record");
    ASSERT_EQ(VokShowAt(dialog, 80, 60), 0);
    VokFlushEvents();
    bvX11Sync();
    ASSERT_NE(bvX11WindowOf(vokwinWindowOf(dialog)), 0u);
    codes.clear();
  }
  void TearDown() override {
    // The reverse of SetUp: the dialog goes while the toolkit is open, and the X connection closes
    // before its server stops.
    VokDestroy(dialog);
    VokFlushEvents();
    VokClose();
    bvX11Close();
    server.stop();
    unsetenv("BIVISTA_DISPLAY");
  }
  // Flushes the toolkit's events until `count` keys arrived, up to the
  // fixture's limit for a busy machine.
  bool pumpUntil(size_t count) {
    auto end = std::chrono::steady_clock::now() + x11test::kLimit;
    while (std::chrono::steady_clock::now() < end) {
      VokFlushEvents();
      if (codes.size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  x11test::Xvfb server;
  VokElement* text = nullptr;
  VokElement* dialog = nullptr;
};

TEST_F(X11Keys, TypedKeysGiveTheInjectedCodes) {
  POINT p{5, 5};
  ClientToScreen(vokwinWindowOf(text), &p);
  x11test::run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " click 1");
  // The qualified pumpUntil takes a condition; unqualified, the name means the fixture's member,
  // which takes a count.
  ASSERT_TRUE(x11test::pumpUntil([&] { return VokGetFocus() == text; }))
      << "the click did not reach the text (is xdotool installed?)";
  // Seven arguments give seven codes: a modifier is not recorded by itself but changes the code of
  // its key, as shift+a gives 'A'.
  x11test::run("xdotool key --delay 30 ctrl+F10 a shift+a Left Home F5 alt+x");
  ASSERT_TRUE(pumpUntil(7)) << "xdotool: only " << codes.size() << " of 7 keys arrived within "
                            << x11test::kLimit.count() << " s";
  std::vector<int> typed = codes;
  EXPECT_EQ(typed, (std::vector<int>{K_cF10, 'a', 'A', K_LEFT, K_HOME, K_F5, K_mX}));

  codes.clear();
  // The modifier is released after the key; left down, Ctrl from F10 would also apply to the 'A'
  // that follows.
  auto with = [](int modifier, int vk) {
    bvTestKey(modifier, true);
    bvTestKeyPress(vk);
    bvTestKey(modifier, false);
  };
  with(VK_CONTROL, VK_F10);
  bvTestKeyPress('A');
  with(VK_SHIFT, 'A');
  bvTestKeyPress(VK_LEFT);
  bvTestKeyPress(VK_HOME);
  // VK_F1 + 4 is VK_F5, the F5 of the typed row.
  bvTestKeyPress(VK_F1 + 4);
  with(VK_MENU, 'X');
  ASSERT_TRUE(pumpUntil(7)) << "only " << codes.size() << " of 7 injected keys arrived";
  EXPECT_EQ(codes, typed);
}

std::vector<int> typedCodes;
std::string lastValue;
int typedAction(VokElement*, int c, char* after) {
  typedCodes.push_back(c);
  lastValue = after ? after : "";
  return VOK_DEFAULT;
}

TEST_F(X11Keys, AFrenchKeyboardsLettersReachTheTextsCallbackAndItsValue) {
  std::string out;
  ASSERT_EQ(0, x11test::runStatus("setxkbmap fr", &out)) << "setxkbmap (x11-xkb-utils): " << out;
  typedCodes.clear();
  VokRegisterFunction("typedAction", vokFn(&typedAction));
  VokSetAttribute(text, "ACTION", "typedAction");
  POINT p{5, 5};
  ClientToScreen(vokwinWindowOf(text), &p);
  x11test::run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " click 1");
  ASSERT_TRUE(x11test::pumpUntil([&] { return VokGetFocus() == text; }));
  // The key xdotool finds for each on the French layout: 2, 9, 0 and Q.
  // K_ANY hears the keys (their virtual keys name them, as on Windows); the
  // text's callback hears the characters they typed.
  x11test::run("xdotool key --delay 30 eacute ccedilla agrave a");
  ASSERT_TRUE(pumpUntil(4)) << "only " << codes.size() << " of 4 keys arrived";
  // The count above covers only K_ANY; the text's own callback is a separate one and needs its own
  // wait.
  ASSERT_TRUE(x11test::pumpUntil([] { return typedCodes.size() >= 4; }));
  EXPECT_EQ(typedCodes, (std::vector<int>{0xE9, 0xE7, 0xE0, 'a'}));
  // The literal is split because a hex escape takes every hex digit after it: joined, \xE0a would
  // be read as one escape.
  EXPECT_EQ("\xE9\xE7\xE0"
            "a",
            lastValue);
  EXPECT_STREQ("\xE9\xE7\xE0"
               "a",
               VokGetAttribute(text, "VALUE"));
}

} // namespace
