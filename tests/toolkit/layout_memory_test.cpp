// Natural sizes are remembered between layouts and computed again only
// when something their rules read has changed. Each row changes one thing
// in a laid-out dialog; the layout that follows must give every element
// what a layout that remembers nothing gives, and the change must show.
#include <functional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_hash.h"
#include "toolkit/win/layout_internal.h"

namespace {

using drv_test::DriverTest;

struct Sizes {
  int naturalWidth, naturalHeight, currentWidth, currentHeight, x, y;
  uint32_t expand;
  bool operator==(const Sizes&) const = default;
};

void collect(VokElement* e, std::vector<Sizes>* out) {
  out->push_back(Sizes{e->naturalWidth, e->naturalHeight, e->currentWidth, e->currentHeight, e->x,
                       e->y, e->expand});
  for (VokElement* c = e->firstChild; c; c = c->brother)
    collect(c, out);
}

struct Tree {
  VokElement *dialog, *outer, *row, *label, *button, *text, *list, *frame, *framed;
};

class LayoutMemoryTest : public DriverTest {
protected:
  Tree build() {
    Tree t{};
    t.label = VokCreateLabel("Label");
    t.button = VokCreateButton("Button", "action");
    t.text = VokCreateText("text_action");
    t.list = VokCreateList("list_action");
    VokSetAttributes(t.list, "1=one, 2=two");
    t.row = VokCreateHbox(t.label, t.button, t.text, t.list, nullptr);
    t.framed = VokCreateLabel("Inside a frame");
    t.frame = VokCreateFrame(t.framed);
    t.outer = VokCreateVbox(t.row, t.frame, nullptr);
    t.dialog = keep(VokCreateDialog(t.outer));
    EXPECT_EQ(VokMap(t.dialog), 0);
    return t;
  }
  // The dialog laid out twice at different sizes, so every result is one
  // remembered from an earlier layout.
  static void settle(Tree& t) {
    VokSetAttribute(t.dialog, "RASTERSIZE", "400x300");
    VokSetAttribute(t.dialog, "RASTERSIZE", "420x310");
  }
  static std::vector<Sizes> sizes(VokElement* dialog) {
    std::vector<Sizes> out;
    collect(dialog, &out);
    return out;
  }
  // What a layout that remembers nothing gives.
  static std::vector<Sizes> fresh(VokElement* dialog) {
    vokLayoutChanged();
    vokwinRelayout(dialog);
    return sizes(dialog);
  }
};

struct Change {
  const char* name;
  std::function<void(Tree&)> apply;
};

TEST_F(LayoutMemoryTest, EveryChangeIsSeenByTheNextLayout) {
  const Change changes[] = {
      {"SIZE on a label", [](Tree& t) { VokSetAttribute(t.label, "SIZE", "80x20"); }},
      {"RASTERSIZE on a text", [](Tree& t) { VokSetAttribute(t.text, "RASTERSIZE", "120x30"); }},
      {"SIZE taken off a label",
       [](Tree& t) {
         VokSetAttribute(t.label, "SIZE", "80x20");
         vokwinRelayout(t.dialog);
         VokSetAttribute(t.label, "SIZE", nullptr);
       }},
      {"SIZE stored without its setter",
       [](Tree& t) { VokSetAttributeRawCopy(t.button, "SIZE", "100x"); }},
      {"TITLE of a label", [](Tree& t) { VokSetAttribute(t.label, "TITLE", "A longer title"); }},
      {"TITLE of a label in a frame",
       [](Tree& t) { VokSetAttribute(t.framed, "TITLE", "Two\nlines"); }},
      {"TITLE of the frame", [](Tree& t) { VokSetAttribute(t.frame, "TITLE", "Frame"); }},
      {"EXPAND of a box",
       [](Tree& t) {
         VokSetAttribute(t.button, "EXPAND", "YES");
         vokwinRelayout(t.dialog);
         VokSetAttribute(t.row, "EXPAND", "NO");
       }},
      {"EXPAND of a control", [](Tree& t) { VokSetAttribute(t.label, "EXPAND", "YES"); }},
      {"MARGIN and GAP inherited from the dialog",
       [](Tree& t) { VokSetAttributes(t.dialog, "MARGIN=7x5, GAP=9"); }},
      {"FONT of the dialog", [](Tree& t) { VokSetAttribute(t.dialog, "FONT", "TIMES_BOLD_14"); }},
      {"FONT of one button",
       [](Tree& t) { VokSetAttribute(t.button, "FONT", "COURIER_NORMAL_12"); }},
      {"a list item", [](Tree& t) { VokSetAttribute(t.list, "3", "a much longer third item"); }},
      {"DROPDOWN of a list", [](Tree& t) { VokSetAttributeRawCopy(t.list, "DROPDOWN", "YES"); }},
      {"VALUE of a text",
       [](Tree& t) { VokSetAttributeRawCopy(t.text, "VALUE", "typed text here"); }},
      {"a fill appended to a box", [](Tree& t) { VokAppendChild(t.row, VokCreateFill()); }},
      {"a label detached",
       [](Tree& t) {
         VokDetach(t.label);
         VokDestroy(t.label);
       }},
      {"a child changed behind the layout's back",
       [](Tree& t) {
         // Written over, as a class's own rules may do: the next layout
         // writes the rule's result back.
         t.label->naturalWidth = 999;
         t.label->expand = 0xF0;
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Tree t = build();
    settle(t);
    const std::vector<Sizes> before = sizes(t.dialog);
    c.apply(t);
    vokwinRelayout(t.dialog);
    const std::vector<Sizes> got = sizes(t.dialog);
    const std::vector<Sizes> want = fresh(t.dialog);
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
      EXPECT_TRUE(got[i] == want[i])
          << "element " << i << ": natural " << got[i].naturalWidth << "x" << got[i].naturalHeight
          << " expand " << got[i].expand << ", computed afresh " << want[i].naturalWidth << "x"
          << want[i].naturalHeight << " expand " << want[i].expand;
    const std::string name = c.name;
    if (name == "SIZE taken off a label" || name == "a child changed behind the layout's back") {
      EXPECT_TRUE(got == before) << "the layout is the one before the change";
    } else {
      EXPECT_FALSE(got == before) << "the change must show in the layout";
    }
    forget(t.dialog);
    VokDestroy(t.dialog);
  }
}

// A resize stores only the dialog's RASTERSIZE: the remembered results of
// everything inside stand, and the layout equals one computed afresh.
TEST_F(LayoutMemoryTest, ResizeKeepsEveryResultAndPlacesAsAfresh) {
  Tree t = build();
  settle(t);
  const std::vector<Sizes> small = sizes(t.dialog);
  uint32_t labelVersion = t.label->layoutVersion;
  VokSetAttribute(t.dialog, "RASTERSIZE", "600x500");
  EXPECT_EQ(t.label->layoutVersion, labelVersion) << "the label's result did not change";
  EXPECT_EQ(t.label->layoutStamp, vokLayoutEpoch.load()) << "and stands";
  const std::vector<Sizes> large = sizes(t.dialog);
  EXPECT_FALSE(large == small);
  EXPECT_TRUE(large == fresh(t.dialog));
  RECT r;
  GetClientRect(win(t.dialog), &r);
  EXPECT_EQ(r.right, 600);
  EXPECT_EQ(r.bottom, 500);
}

// Elements whose rules read what the memory cannot watch are computed
// every time: a screen fraction, an element without a font of its own.
TEST_F(LayoutMemoryTest, ScreenFractionsAreNotRemembered) {
  Tree t = build();
  VokSetAttribute(t.button, "SIZE", "QUARTERx");
  settle(t);
  EXPECT_EQ(t.button->layoutStamp, 0u);
  EXPECT_EQ(t.label->layoutStamp, vokLayoutEpoch.load());
  EXPECT_TRUE(sizes(t.dialog) == fresh(t.dialog));
}

// A class element is measured by its class every layout, once, and its
// box follows a change of its result.
int classCalls = 0;
int classWidth = 30;
int measureClass(VokElement* e) {
  ++classCalls;
  e->naturalWidth = classWidth;
  e->naturalHeight = 12;
  return 0;
}

TEST_F(LayoutMemoryTest, ClassElementsAreMeasuredOnceEveryLayout) {
  VokClass* cls = vokClassNew("layoutmemorytest", nullptr);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(vokClassSetMethod(cls, "SETNATURALSIZE", vokFn(&measureClass)), 0);
  VokElement* user = VokCreateByClass("layoutmemorytest");
  ASSERT_NE(user, nullptr);
  VokElement* label = VokCreateLabel("Label");
  VokElement* row = VokCreateHbox(label, user, nullptr);
  VokElement* d = keep(VokCreateDialog(row));
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(d, "RASTERSIZE", "300x200");
  classCalls = 0;
  VokSetAttribute(d, "RASTERSIZE", "310x210");
  EXPECT_EQ(classCalls, 1);
  int rowWidth = row->naturalWidth;
  classWidth = 50;
  VokSetAttribute(d, "RASTERSIZE", "320x220");
  EXPECT_EQ(classCalls, 2);
  EXPECT_EQ(row->naturalWidth, rowWidth + 20) << "the box follows its class child";
  classWidth = 30;
}

} // namespace

namespace {

// The layout looks its hot names up by hashes taken at compile time: they
// must be the hashes every table takes.
TEST(LayoutNames, CompileTimeHashesAreTheTablesHashes) {
  for (const char* name : {"EXPAND", "IMAGE", "MARGIN", "GAP", "VOKWIN_IS_MAPPING", "RASTERSIZE",
                           "SIZE", "", "\xE9t\xE9"})
    EXPECT_EQ(vokTextHashOf(name), vokTextHash(name)) << name;
  EXPECT_EQ(kVokwinExpand.hash, vokTextHash("EXPAND"));
  EXPECT_EQ(kVokwinGap.hash, vokTextHash("GAP"));
}

} // namespace
