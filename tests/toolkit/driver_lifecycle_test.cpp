// Random sequences of building, mapping, showing, growing and destroying
// element trees: after every step each mapped element answers for its own
// windows, and nothing of a destroyed element stays behind (run under the
// address sanitizer, a dangling pointer in the driver's tables or
// attributes shows up as a fault).
#include <random>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// Keeps its own lists of dialogs and menus instead of using keep(), because the steps destroy them
// at random and a kept pointer would be destroyed again in TearDown.
class Lifecycle : public DriverTest {
protected:
  std::mt19937 rng;
  std::vector<VokElement*> dialogs;
  std::vector<VokElement*> menus;
  int names = 0;

  // Gives 0 to n - 1, so n must be at least 1. Callers check for empty lists first.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // The counter runs on across the seeds, so no name is used twice within the test.
  std::string freshName() { return "e" + std::to_string(++names); }

  // One element without children. Each class gets the callback whose arguments match its ACTION,
  // since a callback registered with another signature would be called wrongly.
  VokElement* leaf() {
    switch (pick(11)) {
    case 0: return VokCreateButton("button", "action");
    case 1: return VokCreateLabel("label");
    case 2: return VokCreateText("text_action");
    case 3: return VokCreateMultiline("text_action");
    case 4: {
      VokElement* l = VokCreateList("list_action");
      // Both variants matter to check(): an editable list brings inner windows that have table
      // entries too.
      VokSetAttributes(l, pick(2) ? "1=a, 2=b, EDITBOX=YES" : "1=a, 2=b, DROPDOWN=YES");
      return l;
    }
    case 5: {
      VokElement* l = VokCreateList("list_action");
      VokSetAttributes(l, "1=a, 2=b, 3=c, VALUE=2");
      return l;
    }
    case 6: return VokCreateToggle("toggle", "toggled");
    case 7: {
      VokElement* c = VokCreateCanvas("canvas_action");
      VokSetAttributes(c, "RASTERSIZE=20x20, SCROLLBAR=YES, DROPFILES_CB=drop");
      return c;
    }
    case 8: return VokCreateFill();
    case 9: {
      VokElement* t = VokCreateText("text_action");
      VokSetAttribute(t, "TIP", "a tip\nof two lines");
      return t;
    }
    default: {
      VokElement* l = VokCreateLabel("");
      VokSetAttribute(l, "SEPARATOR", "HORIZONTAL");
      return l;
    }
    }
  }

  // Depth falls by one with each level and ends in a leaf, which bounds the recursion. Draws 3 and
  // 4 both reach the default, so plain boxes come up more often than the other containers.
  VokElement* tree(int depth) {
    if (depth <= 0) return leaf();
    switch (pick(5)) {
    case 0: {
      VokElement* f = VokCreateFrame(tree(depth - 1));
      if (pick(2)) VokSetAttribute(f, "TITLE", "frame");
      return f;
    }
    case 1: {
      VokElement* a = VokCreateToggle("a", "toggled");
      VokElement* b = VokCreateToggle("b", "toggled");
      if (pick(2)) VokSetAttribute(b, "VALUE", "ON");
      return VokCreateRadio(VokCreateVbox(a, b, VokCreateToggle("c", "toggled"), nullptr));
    }
    case 2: {
      VokElement* x = tree(depth - 1);
      VokElement* y = tree(depth - 1);
      // Both children need names because a zbox picks its visible child by name in VALUE.
      VokSetName(freshName().c_str(), x);
      VokSetName(freshName().c_str(), y);
      VokElement* z = VokCreateZbox(x, y, nullptr);
      VokSetAttributeCopy(z, "VALUE", VokNameOf(y));
      return z;
    }
    default: {
      VokElement* box = pick(2) ? VokCreateVboxArray(nullptr) : VokCreateHboxArray(nullptr);
      // One to four children, so the box is never empty when it is first mapped.
      int n = 1 + pick(4);
      for (int i = 0; i < n; ++i)
        VokAppendChild(box, tree(depth - 1));
      return box;
    }
    }
  }

  VokElement* menu() {
    VokElement* inner = VokCreateMenu(VokCreateItem("in", "item_action"), nullptr);
    return VokCreateMenu(VokCreateItem("one", "item_action"), VokCreateSeparator(),
                         VokCreateSubmenu("sub", inner), nullptr);
  }

  void collect(VokElement* e, std::vector<VokElement*>* out) {
    if (!e) return;
    out->push_back(e);
    for (VokElement* c = e->firstChild; c; c = c->brother)
      collect(c, out);
  }

  // Collected anew on each call, parents before children. The pointers hold only until something
  // is destroyed, so the result must not be kept across a step.
  std::vector<VokElement*> live() {
    std::vector<VokElement*> all;
    for (VokElement* d : dialogs)
      collect(d, &all);
    for (VokElement* m : menus)
      collect(m, &all);
    return all;
  }

  // Walks the living elements, checks that each native object leads back to its element, and then
  // compares the totals with the driver's tables. An entry left by a destroyed element makes a
  // table larger than the count.
  void check(const std::string& step) {
    size_t windows = 0;
    int ids = 0;
    for (VokElement* e : live()) {
      const char* t = e->type;
      // Types are compared by pointer, as the toolkit uses one shared string per type.
      if (t == vokTypeMenu || t == vokTypeItem || t == vokTypeSubmenu || t == vokTypeSeparator) {
        if (e->native) {
          ++ids;
          ASSERT_EQ(vokwinElementOfId(e->id), e) << step;
        }
        continue;
      }
      // Elements that are not mapped, and those without a window of their own, have no entry to
      // count.
      if (!e->native || !vokwinHasOwnNative(e)) continue;
      HWND w = vokwinWindowOf(e);
      ASSERT_TRUE(IsWindow(w)) << step << " " << t;
      ASSERT_EQ(VokElementOfWindow(w), e) << step << " " << t;
      ++windows;
      // The inner windows of a list count as well. A label and a list with one inner part make 1 +
      // 1 + 1 = 3 entries.
      for (const char* part : {"_EDITBOX_VOKWIN", "_COMBOBOX_VOKWIN"})
        if (VokGetAttributeLocal(e, part)) ++windows;
    }
    ASSERT_EQ(vokwinWindowMapCount(), windows) << step;
    ASSERT_EQ(vokwinMenuIdCount(), ids) << step;
  }

  void destroyAll() {
    for (VokElement* d : dialogs)
      VokDestroy(d);
    for (VokElement* m : menus)
      VokDestroy(m);
    dialogs.clear();
    menus.clear();
  }

  // Does one random operation and then checks the tables. Draw 0 builds, 1 destroys a dialog, 2 a
  // menu, 3 to 5 a part of a tree, 6 and 7 grow one, 8 clicks a toggle and 9 handles pending
  // events.
  void step(int n) {
    std::string what = "step " + std::to_string(n);
    int op = pick(10);
    // With no dialog left, any draw builds one, so the branches below can rely on at least one.
    if (dialogs.empty() || op == 0) {
      VokElement* d = VokCreateDialog(tree(1 + pick(3)));
      // About one dialog in three gets a menu, which is tracked apart from it because either may
      // be destroyed first.
      if (pick(3) == 0) {
        VokElement* m = menu();
        std::string name = freshName();
        VokSetName(name.c_str(), m);
        VokSetAttributeCopy(d, "MENU", VokNameOf(m));
        menus.push_back(m);
      }
      dialogs.push_back(d);
      // Half of the dialogs are only mapped, so their native objects exist without having been
      // shown.
      if (pick(2))
        VokShow(d);
      else
        VokMap(d);
    } else if (op == 1) {
      // A dialog goes, maybe before its menu.
      int i = pick(static_cast<int>(dialogs.size()));
      VokDestroy(dialogs[static_cast<size_t>(i)]);
      dialogs.erase(dialogs.begin() + i);
    } else if (op == 2 && !menus.empty()) {
      int i = pick(static_cast<int>(menus.size()));
      // The dialog using this menu may still be alive and has to cope with its loss. With no
      // menus, draw 2 falls through to the next branch.
      VokDestroy(menus[static_cast<size_t>(i)]);
      menus.erase(menus.begin() + i);
    } else if (op <= 5) {
      // A part of a tree goes: focused, last toggle of a radio, anything.
      std::vector<VokElement*> all = live();
      std::vector<VokElement*> parts;
      for (VokElement* e : all)
        if (e->type != vokTypeDialog && e->parent && e->type != vokTypeMenu) parts.push_back(e);
      // Nothing has changed yet, so leaving without a check loses nothing.
      if (parts.empty()) return;
      VokElement* e = parts[static_cast<size_t>(pick(static_cast<int>(parts.size())))];
      // Looked up before the element is destroyed, as it can't be asked for its dialog afterwards.
      VokElement* d = VokDialogOf(e);
      // Focusing the victim first makes the dialog remember it, which is the case the messages
      // below try out.
      if (pick(2) && vokIsFocusable(e)) VokSetFocus(e);
      VokDestroy(e);
      // The dialog's memories of it must not be used.
      if (d && d->native) {
        // These messages make the dialog procedure act on the focus it remembers, so a pointer to
        // the destroyed element would be used right here.
        SendMessageA(vokwinWindowOf(d), WM_SETFOCUS, 0, 0);
        SendMessageA(vokwinWindowOf(d), WM_ENTERMENULOOP, 0, 0);
        SendMessageA(vokwinWindowOf(d), WM_EXITMENULOOP, 0, 0);
      }
    } else if (op <= 7) {
      // A tree grows after it was mapped.
      std::vector<VokElement*> boxes;
      for (VokElement* e : live())
        if ((e->type == vokTypeVbox || e->type == vokTypeHbox) && e->native) boxes.push_back(e);
      if (boxes.empty()) return;
      VokElement* box = boxes[static_cast<size_t>(pick(static_cast<int>(boxes.size())))];
      // Adds a leaf or a tree one level deep. The new elements have no native objects until the
      // dialog is mapped again on the next line, which must leave the existing ones valid.
      VokAppendChild(box, tree(pick(2)));
      VokMap(VokDialogOf(box));
    } else if (op == 8) {
      // Clicks on toggles: the radio's last toggle may have gone.
      for (VokElement* e : live())
        if (e->type == vokTypeToggle && e->native && pick(2)) {
          // At most one toggle is clicked in a step. The click runs its callback at once, so the
          // loop stops and does not go on with the list.
          SendMessageA(vokwinWindowOf(e), BM_CLICK, 0, 0);
          break;
        }
    } else {
      VokFlushEvents();
    }
    check(what);
  }
};

TEST_F(Lifecycle, RandomSequencesLeaveNothingBehind) {
  // Fixed seeds make a failure repeatable with the same standard library. The spread of
  // uniform_int_distribution may differ between libraries, so the sequences may too.
  for (unsigned seed : {1u, 2u, 3u, 7u, 42u, 1234u}) {
    rng.seed(seed);
    for (int n = 0; n < 60; ++n) {
      step(n);
      // A failed ASSERT only leaves the function it stands in, so it has to be looked for here.
      // The seed is reported and the trees are destroyed, which keeps TearDown from adding
      // failures of its own.
      if (HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed;
        destroyAll();
        return;
      }
    }
    // Each seed starts from nothing, so the totals must be back at zero here, and what is left
    // over can be put down to one seed.
    destroyAll();
    EXPECT_EQ(vokwinWindowMapCount(), 0u) << seed;
    EXPECT_EQ(vokwinMenuIdCount(), 0) << seed;
    EXPECT_EQ(vokwinShownCount(), 0) << seed;
  }
}

} // namespace
