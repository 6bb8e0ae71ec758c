// What a caller of the controls learns when a call fails: the public call
// keeps its result, and VokControlsFailReason says why on the calling
// thread; a call that succeeds leaves none.
#include <string>
#include <thread>

#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;

// A null reason becomes a visible text, because a std::string must not be built from a null
// pointer and a failed comparison should stay readable.
std::string reason() {
  const char* why = VokControlsFailReason();
  return why ? why : "(none)";
}

// Uses plain TEST since the ControlsTest fixture would open the controls and register the classes.
// The toolkit alone is opened here, so creation has to fail.
TEST(ControlsReasons, AControlOfAClassNotRegisteredNamesTheCause) {
  bvTestReset();
  vokDriverInstall(nullptr);
  ASSERT_EQ(VokOpen(), 0);
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    VokElement* (*make)();
    const char* reason;
  } cases[] = {
      {"matrix", [] { return VokCreateMatrix(nullptr); },
       "the class \"matrix\" is not registered (VokControlsOpen was not called)"},
      {"tree", [] { return VokCreateTree(); },
       "the class \"tree\" is not registered (VokControlsOpen was not called)"},
      {"valuator", [] { return VokCreateValuator(nullptr); },
       "the class \"val\" is not registered (VokControlsOpen was not called)"},
      {"tabs", [] { return VokCreateTabs(nullptr); },
       "the class \"tabs\" is not registered (VokControlsOpen was not called)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.make(), nullptr);
    EXPECT_EQ(reason(), c.reason);
  }
  ASSERT_EQ(VokControlsOpen(), 0);
  EXPECT_EQ(reason(), "(none)") << "a fresh start forgets the last failure";
  VokElement* matrix = VokCreateMatrix(nullptr);
  EXPECT_NE(matrix, nullptr);
  EXPECT_EQ(reason(), "(none)");
  // The element goes before the controls and the toolkit are closed, the reverse of the order of
  // opening.
  VokDestroy(matrix);
  VokControlsClose();
  VokClose();
}

// Positions count from 0. In "[0-9]+[" the first six characters are complete, so the open bracket
// is at 6; in "/d**" the second star is at 3.
TEST_F(ControlsTest, AMaskThatDoesNotCompileSaysWhereInThePattern) {
  VokElement* text = VokCreateText(nullptr);
  struct Case {
    const char* mask;
    const char* reason;
  } cases[] = {
      {"(/d+|x", "unbalanced '(' at 0"},
      {"[0-9]+[", "unbalanced '[' at 6"},
      {"/d**", "'*' after a repeat at 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VokMaskSet(text, c.mask, 0, 0), 0) << c.mask;
    EXPECT_EQ(reason(), c.reason) << c.mask;
  }
  // The reason is the calling thread's own.
  std::string other;
  // This thread still holds the failure of the last mask, while a fresh thread sees none. The join
  // must come before other is read.
  std::thread([&other] { other = reason(); }).join();
  EXPECT_EQ(other, "(none)");

  EXPECT_EQ(VokMaskSet(nullptr, "a", 0, 0), 0);
  EXPECT_EQ(reason(), "no element for the mask");
  EXPECT_EQ(VokMaskSet(text, nullptr, 0, 0), 0);
  EXPECT_EQ(reason(), "no mask");
  // A successful call clears the reason left by the null mask. It also installs the range 1 to 10
  // that the checks below rely on.
  ASSERT_EQ(VokMaskSetInt(text, 0, 1, 10), 1);
  EXPECT_EQ(reason(), "(none)");
  int n = -1;
  EXPECT_EQ(VokMaskGetInt(text, &n), 0);
  EXPECT_EQ(reason(), "no value");
  // 12 is refused for its size and "x" further down for its form, so the two reasons must differ.
  VokSetAttribute(text, "VALUE", "12");
  EXPECT_EQ(VokMaskGetInt(text, &n), 0);
  EXPECT_EQ(reason(), "the value is outside the mask's range");
  VokSetAttribute(text, "VALUE", "x");
  EXPECT_EQ(VokMaskCheck(text), 0);
  EXPECT_EQ(reason(), "the value does not match the mask");
  VokSetAttribute(text, "VALUE", "7");
  EXPECT_EQ(VokMaskGetInt(text, &n), 1);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(reason(), "(none)");
  VokDestroy(text);
}

TEST_F(ControlsTest, ATreeWithoutTheNodeSaysWhich) {
  VokElement* tree = VokCreateTree();
  ASSERT_NE(tree, nullptr);
  // A new tree has no node 5 but does accept node 0, as the call further down shows without adding
  // a node.
  EXPECT_EQ(VokTreeSetNodeData(tree, 5, 1), 0);
  EXPECT_EQ(reason(), "the tree has no node 5");
  VokElement* text = VokCreateText(nullptr);
  EXPECT_EQ(VokTreeSetNodeData(text, 0, 1), 0);
  EXPECT_EQ(reason(), "not a tree");
  VokDestroy(text);
  EXPECT_EQ(VokTreeSetNodeData(tree, 0, 1), 1);
  EXPECT_EQ(reason(), "(none)");
  VokDestroy(tree);
}

TEST_F(ControlsTest, TheColourDialogWithoutPlacesFails) {
  unsigned char r = 1, g = 2;
  EXPECT_EQ(VokGetColor(0, 0, &r, &g, nullptr), 0);
  EXPECT_EQ(reason(), "no place for the colour");
  // A failed call leaves the caller's colour alone, even at the places that were given.
  EXPECT_EQ(r, 1);
}

} // namespace
