// The global attributes the driver answers live: CURSORPOS follows the
// pointer and moves it when set; SHIFTKEY and CONTROLKEY read "ON" only
// while the key is held.
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// A null answer becomes the text "(null)", so a missing value fails the comparison with a readable
// message; building a std::string from a null pointer would be undefined.
std::string text(const char* value) {
  return value ? value : "(null)";
}

// The two globals as the last key press saw them, SHIFTKEY first, joined by a space: "ON OFF". It
// outlives a single test, so clear it before the press to be read.
std::string heldDuringKey;
int keyCb(VokElement*, int, int pressed) {
  // Releases are passed over, so the key's going up cannot overwrite what its press recorded.
  if (pressed)
    heldDuringKey = text(VokGetGlobal("SHIFTKEY")) + " " + text(VokGetGlobal("CONTROLKEY"));
  return VOK_DEFAULT;
}

class LiveGlobalsTest : public DriverTest {
protected:
  VokElement* focusedCanvas() {
    VokRegisterFunction("keys", vokFn(&keyCb));
    VokElement* c = VokCreateCanvas(nullptr);
    VokSetAttributes(c, "RASTERSIZE=60x40, KEYPRESS_CB=keys");
    VokElement* d = keep(VokCreateDialog(c));
    EXPECT_EQ(VokShowAt(d, 100, 100), 0);
    // Keyboard input goes to the focused window, so keyCb is reached only once the canvas has the
    // focus.
    VokSetFocus(c);
    VokFlushEvents();
    return c;
  }
};

TEST_F(LiveGlobalsTest, CursorPosFollowsThePointer) {
  bvTestMouseMove(123, 45);
  EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "123x45");
  bvTestMouseMove(7, 900);
  EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "7x900");
}

TEST_F(LiveGlobalsTest, SettingCursorPosMovesThePointer) {
  bvTestMouseMove(5, 5);
  VokSetGlobal("CURSORPOS", "300x200");
  POINT pt{};
  // Windows itself is asked for the position, which tells a pointer that really moved from a text
  // that was merely stored.
  ASSERT_TRUE(GetCursorPos(&pt));
  EXPECT_EQ(pt.x, 300);
  EXPECT_EQ(pt.y, 200);
  EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "300x200");
  // The stored text does not outlive the pointer's next move.
  bvTestMouseMove(10, 20);
  EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "10x20");
}

TEST_F(LiveGlobalsTest, TextsThatAreNoPositionLeaveThePointer) {
  for (const char* value : {"300", "x200", "axb", "300x200 and more", "", "300,200"}) {
    // The pointer is put back before each text, so one that did move it cannot spoil the next
    // round.
    bvTestMouseMove(40, 50);
    VokSetGlobal("CURSORPOS", value);
    EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "40x50") << '"' << value << '"';
  }
  VokSetGlobal("CURSORPOS", nullptr);
  EXPECT_EQ(text(VokGetGlobal("CURSORPOS")), "40x50");
}

TEST_F(LiveGlobalsTest, ShiftAndControlReadOnOnlyWhileHeld) {
  focusedCanvas();
  EXPECT_EQ(text(VokGetGlobal("SHIFTKEY")), "OFF");
  EXPECT_EQ(text(VokGetGlobal("CONTROLKEY")), "OFF");
  // "during" is in keyCb's order, Shift then Control, whichever key is held: for VK_CONTROL it is
  // "OFF ON".
  struct Row {
    int vk;
    const char *held, *other, *during;
  } rows[] = {{VK_SHIFT, "SHIFTKEY", "CONTROLKEY", "ON OFF"},
              {VK_CONTROL, "CONTROLKEY", "SHIFTKEY", "OFF ON"}};
  for (const Row& row : rows) {
    bvTestKey(row.vk, true);
    VokFlushEvents();
    EXPECT_EQ(text(VokGetGlobal(row.held)), "ON") << row.held;
    EXPECT_EQ(text(VokGetGlobal(row.other)), "OFF") << row.held;
    // Drops anything the modifier's own press recorded, leaving only what the 'A' reports.
    heldDuringKey.clear();
    bvTestKeyPress('A');
    VokFlushEvents();
    EXPECT_EQ(heldDuringKey, row.during) << "read in a key callback, " << row.held;
    bvTestKey(row.vk, false);
    VokFlushEvents();
    EXPECT_EQ(text(VokGetGlobal(row.held)), "OFF") << row.held << " released";
  }
  // Both at once.
  bvTestKey(VK_SHIFT, true);
  bvTestKey(VK_CONTROL, true);
  VokFlushEvents();
  EXPECT_EQ(text(VokGetGlobal("SHIFTKEY")) + " " + text(VokGetGlobal("CONTROLKEY")), "ON ON");
  bvTestKey(VK_CONTROL, false);
  bvTestKey(VK_SHIFT, false);
  VokFlushEvents();
}

TEST_F(LiveGlobalsTest, OtherNamesComeFromTheTable) {
  VokSetGlobal("LOCKLOOP", "YES");
  EXPECT_EQ(text(VokGetGlobal("LOCKLOOP")), "YES");
  // Compared without text(), which would hide the null pointer behind "(null)".
  EXPECT_EQ(VokGetGlobal("NOSUCHGLOBAL"), nullptr);
  EXPECT_EQ(VokGetGlobal(nullptr), nullptr);
}

} // namespace
