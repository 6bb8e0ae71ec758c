// VISIBLE on element subtrees: hidden ancestors keep descendants hidden,
// children go before their parent, radios check a first toggle, lists keep
// their selection across a hide and a show.
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// Builds the tree but neither maps nor shows it. Each test does that itself, because one of them
// needs a dialog that is mapped and still hidden.
class VisibilityTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    b1 = VokCreateButton("one", "action");
    b2 = VokCreateButton("two", "action");
    b3 = VokCreateButton("three", "action");
    box = VokCreateVbox(b1, b2, b3, nullptr);
    list = VokCreateList("list_action");
    // Each item's text equals its number, so a selection can be given as "2" and checked as native
    // index 1.
    for (const char* n : {"1", "2", "3"})
      VokSetAttribute(list, n, n);
    edit = VokCreateList("list_action");
    VokSetAttribute(edit, "EDITBOX", "YES");
    VokSetAttribute(edit, "1", "first");
    t1 = VokCreateToggle("t1", "toggled");
    t2 = VokCreateToggle("t2", "toggled");
    radio = VokCreateRadio(VokCreateHbox(t1, t2, nullptr));
    frame = VokCreateFrame(VokCreateVbox(VokCreateLabel("in frame"), nullptr));
    dialog = keep(VokCreateDialog(VokCreateVbox(box, list, edit, radio, frame, nullptr)));
    VokSetAttribute(dialog, "TITLE", "Visibility");
  }
  // IsWindowVisible is true only if the window and all its parent windows are visible, so a
  // control in a hidden dialog counts as not shown.
  static bool shown(VokElement* e) { return IsWindowVisible(win(e)) != FALSE; }
  VokElement *b1, *b2, *b3, *box, *list, *edit, *t1, *t2, *radio, *frame, *dialog;
};

TEST_F(VisibilityTest, HiddenBoxKeepsItsControlsHidden) {
  ASSERT_EQ(VokShow(dialog), 0);
  // Set before the box is hidden, so that showing the box again can prove that b3's own value
  // outlives it.
  VokSetAttribute(b3, "VISIBLE", "NO");
  VokSetAttribute(box, "VISIBLE", "NO");
  EXPECT_FALSE(shown(b1));
  EXPECT_FALSE(shown(b2));
  VokSetAttribute(b1, "VISIBLE", "YES");
  EXPECT_FALSE(shown(b1)) << "an ancestor is hidden";
  VokSetAttribute(box, "VISIBLE", "YES");
  EXPECT_TRUE(shown(b1));
  EXPECT_TRUE(shown(b2));
  EXPECT_FALSE(shown(b3)) << "its own NO holds";
  // Null removes b3's own value instead of setting another, and the button comes back.
  VokSetAttribute(b3, "VISIBLE", nullptr);
  EXPECT_TRUE(shown(b3)) << "no value anywhere: shown";
  VokSetAttribute(b3, "VISIBLE", "NO");
  VokSetAttribute(b3, "VISIBLE", "yes");
  EXPECT_TRUE(shown(b3)) << "any case shows a mapped element";
}

TEST_F(VisibilityTest, LowerCaseDoesNotMap) {
  VokElement* loose = VokCreateButton("later", "action");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(VokCreateLabel("x"), nullptr)));
  ASSERT_EQ(VokShow(d), 0);
  // Appended after the dialog was shown, so the button has no window yet. Only the exact "YES"
  // creates one; "yes" leaves native null.
  VokAppendChild(d->firstChild, loose);
  VokSetAttribute(loose, "VISIBLE", "yes");
  EXPECT_EQ(loose->native, nullptr);
  VokSetAttribute(loose, "VISIBLE", "YES");
  ASSERT_NE(loose->native, nullptr);
  EXPECT_TRUE(IsWindowVisible(win(loose)));
}

TEST_F(VisibilityTest, RadioChecksItsFirstToggle) {
  ASSERT_EQ(VokShow(dialog), 0);
  EXPECT_EQ(SendMessageA(win(t1), BM_GETCHECK, 0, 0), BST_CHECKED);
  // With t2 on before the hide, the show must not fall back on checking the first toggle.
  VokSetAttribute(t2, "VALUE", "ON");
  VokSetAttribute(radio, "VISIBLE", "NO");
  VokSetAttribute(radio, "VISIBLE", "YES");
  EXPECT_EQ(SendMessageA(win(t1), BM_GETCHECK, 0, 0), BST_UNCHECKED) << "one was on already";
  EXPECT_EQ(SendMessageA(win(t2), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(VisibilityTest, ListsKeepTheirSelection) {
  ASSERT_EQ(VokShow(dialog), 0);
  VokSetAttribute(list, "VALUE", "2");
  VokSetAttribute(list, "VISIBLE", "NO");
  EXPECT_EQ(std::string(VokGetAttributeLocal(list, "VALUE")), "2");
  // Clears the native selection behind the toolkit, so index 1 can only come back from the VALUE
  // that the hide stored.
  SendMessageA(win(list), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  VokSetAttribute(list, "VISIBLE", "YES");
  EXPECT_EQ(SendMessageA(win(list), LB_GETCURSEL, 0, 0), 1);
  // An edit-box list's value is its text, and the text comes back whole.
  VokSetAttribute(edit, "VALUE", "3 kg");
  VokSetAttribute(edit, "VISIBLE", "NO");
  VokSetAttribute(edit, "VISIBLE", "YES");
  EXPECT_EQ(std::string(VokGetAttribute(edit, "VALUE")), "3 kg");
}

TEST_F(VisibilityTest, HidingADialogHidesItsControlsFirst) {
  ASSERT_EQ(VokShow(dialog), 0);
  VokSetAttribute(dialog, "VISIBLE", "NO");
  EXPECT_FALSE(IsWindowVisible(win(dialog)));
  // The style bit is read directly, because IsWindowVisible would be false here merely because the
  // dialog is hidden.
  EXPECT_FALSE(GetWindowLongA(win(b1), GWL_STYLE) & WS_VISIBLE) << "the control itself is hidden";
}

TEST_F(VisibilityTest, FrameOverABoxLeavesAHiddenDialogHidden) {
  ASSERT_EQ(VokMap(dialog), 0);
  EXPECT_FALSE(IsWindowVisible(win(dialog)));
  VokSetAttribute(frame, "VISIBLE", "YES");
  EXPECT_FALSE(IsWindowVisible(win(dialog))) << "the box's window is the dialog's";
  ASSERT_EQ(VokShow(dialog), 0);
  // Showing the frame earlier must not have counted the dialog already, or the count would be 2.
  EXPECT_EQ(vokwinShownCount(), 1) << "the dialog counts as shown once";
  EXPECT_TRUE(shown(frame));
}

} // namespace
