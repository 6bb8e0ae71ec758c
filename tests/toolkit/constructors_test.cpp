// Constructors of the built-in types and creation by type or class name.
#include <cstring>
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_class.h"

namespace {

using vok_test::ToolkitTest;

class Constructors : public ToolkitTest {};

// Walks the child list with VokNextChild: a null second argument asks for the first child, and
// each child is then handed back to get the next. The loop ends on null, so a parent without
// children gives an empty vector.
std::vector<VokElement*> children(VokElement* parent) {
  std::vector<VokElement*> out;
  for (VokElement* c = VokNextChild(parent, nullptr); c; c = VokNextChild(parent, c))
    out.push_back(c);
  return out;
}

// Turns a missing attribute into the text "(unset)", so the tables below can state absence as an
// ordinary string and EXPECT_STREQ can compare it without a special case for null.
const char* local(VokElement* e, const char* name) {
  const char* v = VokGetAttributeLocal(e, name);
  return v ? v : "(unset)";
}

TEST_F(Constructors, TypesAndFirstAttributes) {
  // The initialiser of the table calls the constructors, so every element exists before the first
  // check runs; the loop then destroys each one at the end of its own pass.
  struct Case {
    VokElement* element;
    const char* type;
    const char* title;
    const char* action;
    const char* alignment;
  } cases[] = {
      {VokCreateButton("Ok", "ok_cb"), vokTypeButton, "Ok", "ok_cb", "(unset)"},
      {VokCreateCanvas("paint"), vokTypeCanvas, "(unset)", "paint", "(unset)"},
      {VokCreateFill(), vokTypeFill, "(unset)", "(unset)", "(unset)"},
      {VokCreateUser(), vokTypeUser, "(unset)", "(unset)", "(unset)"},
      {VokCreateItem("Exit", "exit_cb"), vokTypeItem, "Exit", "exit_cb", "(unset)"},
      {VokCreateLabel("fps"), vokTypeLabel, "fps", "(unset)", "ALEFT"},
      {VokCreateList("pick"), vokTypeList, "(unset)", "pick", "(unset)"},
      {VokCreateText("typed"), vokTypeText, "(unset)", "typed", "ALEFT"},
      {VokCreateMultiline("typed"), vokTypeMultiline, "(unset)", "typed", "ALEFT"},
      {VokCreateToggle("FI", "fi_cb"), vokTypeToggle, "FI", "fi_cb", "(unset)"},
      {VokCreateSeparator(), vokTypeSeparator, "(unset)", "(unset)", "(unset)"},
      {VokCreateHbox(nullptr), vokTypeHbox, "(unset)", "(unset)", "ATOP"},
      {VokCreateVbox(nullptr), vokTypeVbox, "(unset)", "(unset)", "ALEFT"},
      {VokCreateZbox(nullptr), vokTypeZbox, "(unset)", "(unset)", "NE"},
      {VokCreateMenu(nullptr), vokTypeMenu, "(unset)", "(unset)", "(unset)"},
      {VokCreateFrame(nullptr), vokTypeFrame, "(unset)", "(unset)", "(unset)"},
      {VokCreateRadio(nullptr), vokTypeRadio, "(unset)", "(unset)", "(unset)"},
      {VokCreateDialog(nullptr), vokTypeDialog, "(unset)", "(unset)", "(unset)"},
      {VokCreateSubmenu("File", nullptr), vokTypeSubmenu, "File", "(unset)", "(unset)"},
      {VokCreateKeyAction(nullptr), vokTypeKeyAction, "(unset)", "(unset)", "(unset)"},
      {VokCreateButton(nullptr, nullptr), vokTypeButton, "(unset)", "(unset)", "(unset)"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.element, nullptr);
    // EXPECT_EQ compares C strings by address, unlike the EXPECT_STREQ checks below: the element
    // has to carry the very type constant, not merely an equal text.
    EXPECT_EQ(c.element->type, c.type) << c.type;
    EXPECT_STREQ(local(c.element, "TITLE"), c.title) << c.type;
    EXPECT_STREQ(local(c.element, "ACTION"), c.action) << c.type;
    EXPECT_STREQ(local(c.element, "ALIGNMENT"), c.alignment) << c.type;
    // Construction leaves the id at -1 and, for the built-in types, no class attached.
    EXPECT_EQ(c.element->id, -1);
    EXPECT_EQ(c.element->cls, nullptr);
    VokDestroy(c.element);
  }
}

TEST_F(Constructors, TitleAndActionAreCopiedAndDispatched) {
  std::string title = "Title", action = "cb";
  VokElement* b = VokCreateButton(title.c_str(), action.c_str());
  // Overwriting the sources after the call exposes an element that kept the caller's pointers:
  // "xxxxx" and "yy" fit in the strings' old storage, so such an element would now read the new
  // texts.
  title = "xxxxx";
  action = "yy";
  EXPECT_STREQ(VokGetAttributeLocal(b, "TITLE"), "Title");
  EXPECT_STREQ(VokGetAttributeLocal(b, "ACTION"), "cb");
  // The vectors must match in order and length: TITLE is set before ACTION, each exactly once, and
  // the button records no other call up to here.
  EXPECT_EQ(calls(), (std::vector<std::string>{"set button TITLE=Title", "set button ACTION=cb"}));
  VokDestroy(b);
}

TEST_F(Constructors, ContainersLinkTheirChildrenInOrder) {
  VokElement* a = VokCreateFill();
  VokElement* b = VokCreateFill();
  // The list of children has variable length and ends at the null pointer, so a call must not
  // leave it out.
  VokElement* hbox = VokCreateHbox(a, b, nullptr);
  EXPECT_EQ(children(hbox), (std::vector<VokElement*>{a, b}));
  VokElement* c = VokCreateFill();
  VokElement* d = VokCreateFill();
  // The array form follows the same rule as the argument list: children in order, closed by a null
  // entry.
  VokElement* list[] = {c, d, nullptr};
  VokElement* vbox = VokCreateVboxArray(list);
  EXPECT_EQ(children(vbox), (std::vector<VokElement*>{c, d}));
  VokElement* item = VokCreateItem("x", nullptr);
  VokElement* menu = VokCreateMenu(item, VokCreateSeparator(), nullptr);
  VokElement* sub = VokCreateSubmenu("File", menu);
  // The title of a submenu is an attribute and does not count as a child; only the menu is linked.
  EXPECT_EQ(children(sub), (std::vector<VokElement*>{menu}));
  EXPECT_EQ(children(menu).size(), 2u);
  VokElement* dialog = VokCreateDialog(hbox);
  EXPECT_EQ(children(dialog), (std::vector<VokElement*>{hbox}));
  // A dialog enters the dialog list when it is created; it has not been shown or mapped at this
  // point.
  EXPECT_EQ(vokDialogListFirst(), dialog);
  // An array holding only the terminator and a null array pointer are both accepted, and both give
  // a container without children.
  VokElement* empty[] = {nullptr};
  VokElement* none = VokCreateZboxArray(empty);
  EXPECT_TRUE(children(none).empty());
  VokElement* nullArray = VokCreateMenuArray(nullptr);
  EXPECT_TRUE(children(nullArray).empty());
  // Only the roots are destroyed here. The fills, hbox, item, separator and menu belong to the
  // trees of dialog, vbox and sub, so destroying them separately as well would touch them twice.
  VokDestroy(dialog);
  VokDestroy(vbox);
  VokDestroy(sub);
  VokDestroy(none);
  VokDestroy(nullArray);
}

TEST_F(Constructors, ColourKeepsItsComponentsAsDecimalTexts) {
  VokElement* c = VokCreateColor(10, 20, 30);
  // The attribute names are themselves colour triples: the first argument is stored under "255 0
  // 0", the second under "0 255 0" and the third under "0 0 255", so 10, 20, 30 come back as three
  // separate texts.
  EXPECT_STREQ(VokGetAttributeLocal(c, "255 0 0"), "10");
  EXPECT_STREQ(VokGetAttributeLocal(c, "0 255 0"), "20");
  EXPECT_STREQ(VokGetAttributeLocal(c, "0 0 255"), "30");
  VokDestroy(c);
}

TEST_F(Constructors, ImageKeepsItsOwnPixelCopy) {
  unsigned char pixels[6] = {0, 1, 2, 3, 4, 5};
  VokElement* img = VokCreateImage(3, 2, pixels);
  // Changing the source after creation separates a copy from a kept pointer: the image must still
  // hold 0 in its first byte while the caller's array now holds 9.
  pixels[0] = 9;
  ASSERT_NE(vokElementData(img), nullptr);
  // One byte is stored per pixel, so 3 by 2 gives 6 bytes.
  EXPECT_EQ(vokElementDataSize(img), 6u);
  EXPECT_EQ(static_cast<unsigned char*>(vokElementData(img))[0], 0);
  // Byte 0 was checked on its own because the source has changed there; the other five are
  // compared with the untouched rest of the array.
  EXPECT_EQ(memcmp(static_cast<unsigned char*>(vokElementData(img)) + 1, pixels + 1, 5), 0);
  EXPECT_STREQ(VokGetAttributeLocal(img, "WIDTH"), "3");
  EXPECT_STREQ(VokGetAttributeLocal(img, "HEIGHT"), "2");
  VokDestroy(img);
}

TEST_F(Constructors, ImageWithoutPixelsOrWithNegativeSizeHoldsNone) {
  // Each dimension is raised to 0 on its own: -5 by 4 becomes "0" and "4". Without a pixel pointer
  // the size survives, so 2 by 2 still reports "2" and "2", but no data is held.
  struct Case {
    int width, height;
    bool pixels;
    const char* w;
    const char* h;
  } cases[] = {{-5, 4, true, "0", "4"},
               {4, -1, true, "4", "0"},
               {0, 0, true, "0", "0"},
               {2, 2, false, "2", "2"}};
  unsigned char data[16] = {0};
  for (const Case& c : cases) {
    VokElement* img = VokCreateImage(c.width, c.height, c.pixels ? data : nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(vokElementData(img), nullptr);
    EXPECT_EQ(vokElementDataSize(img), 0u);
    EXPECT_STREQ(VokGetAttributeLocal(img, "WIDTH"), c.w);
    EXPECT_STREQ(VokGetAttributeLocal(img, "HEIGHT"), c.h);
    VokDestroy(img);
  }
}

TEST_F(Constructors, CreationByEveryBuiltInNameInAnyCase) {
  struct Case {
    const char* name;
    const char* type;
    const char* alignment;
  } cases[] = {
      {"DIALOG", vokTypeDialog, nullptr},
      {"Canvas", vokTypeCanvas, nullptr},
      {"button", vokTypeButton, nullptr},
      {"TOGGLE", vokTypeToggle, nullptr},
      {"item", vokTypeItem, nullptr},
      {"Label", vokTypeLabel, "ALEFT"},
      {"frame", vokTypeFrame, nullptr},
      {"LIST", vokTypeList, nullptr},
      {"multiline", vokTypeMultiline, "ALEFT"},
      {"TEXT", vokTypeText, "ALEFT"},
      {"user", vokTypeUser, nullptr},
      {"FILL", vokTypeFill, nullptr},
      {"separator", vokTypeSeparator, nullptr},
      {"HBOX", vokTypeHbox, "ATOP"},
      {"zbox", vokTypeZbox, "NE"},
      {"VBOX", vokTypeVbox, "ALEFT"},
      {"menu", vokTypeMenu, nullptr},
      {"RADIO", vokTypeRadio, nullptr},
      {"SubMenu", vokTypeSubmenu, nullptr},
  };
  for (const Case& c : cases) {
    VokElement* e = VokCreateByClass(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->type, c.type) << c.name;
    EXPECT_EQ(e->firstChild, nullptr) << c.name;
    EXPECT_EQ(e->cls, nullptr) << c.name;
    // A null alignment in the table means that the row makes no statement about ALIGNMENT, not
    // that the attribute must be absent.
    if (c.alignment) {
      EXPECT_STREQ(VokGetAttributeLocal(e, "ALIGNMENT"), c.alignment) << c.name;
    }
    // Creation by name without parameters sets neither text, also for types whose own constructor
    // takes a title or an action.
    EXPECT_EQ(VokGetAttributeLocal(e, "TITLE"), nullptr) << c.name;
    EXPECT_EQ(VokGetAttributeLocal(e, "ACTION"), nullptr) << c.name;
    VokDestroy(e);
  }
  // Colour, image and key action have constructors of their own but cannot be made by name; they
  // answer null just as an unknown or empty name does.
  for (const char* notCreatable : {"color", "image", "keyaction", "unknown", "control", "", "x"})
    EXPECT_EQ(VokCreateByClass(notCreatable), nullptr) << notCreatable;
  EXPECT_EQ(VokCreateByClass(nullptr), nullptr);
}

TEST_F(Constructors, CreationByNameWithParameters) {
  VokElement* child = VokCreateFill();
  VokElement* frame = VokCreateByClassArgs("frame", child, nullptr);
  EXPECT_EQ(children(frame), (std::vector<VokElement*>{child}));
  VokElement* a = VokCreateFill();
  VokElement* b = VokCreateFill();
  VokElement* box = VokCreateByClassArgs("hbox", a, b, nullptr);
  EXPECT_EQ(children(box), (std::vector<VokElement*>{a, b}));
  VokElement* menu = VokCreateMenu(nullptr);
  // By name, the parameter of a submenu is its child menu; VokCreateSubmenu takes the title first
  // instead.
  VokElement* sub = VokCreateByClassArgs("submenu", menu, nullptr);
  EXPECT_EQ(children(sub), (std::vector<VokElement*>{menu}));
  VokElement* inner = VokCreateFill();
  // The array form takes untyped pointers and, like the variable argument list, ends at the null
  // entry.
  void* params[] = {inner, nullptr};
  VokElement* dialog = VokCreateByClassArray("dialog", params);
  EXPECT_EQ(children(dialog), (std::vector<VokElement*>{inner}));
  VokDestroy(frame);
  VokDestroy(box);
  VokDestroy(sub);
  VokDestroy(dialog);
}

TEST_F(Constructors, NameOf30CharactersIsRefusedBeforeTheRegistry) {
  std::string name29(29, 'q'), name30(30, 'q');
  // Both names are registered successfully, so the null for the 30-character one below comes from
  // creation by name and not from a missing class. 29 characters is the longest name that still
  // works.
  ASSERT_NE(vokClassNew(name29.c_str(), nullptr), nullptr);
  ASSERT_NE(vokClassNew(name30.c_str(), nullptr), nullptr);
  VokElement* e = VokCreateByClass(name29.c_str());
  EXPECT_NE(e, nullptr);
  EXPECT_EQ(VokCreateByClass(name30.c_str()), nullptr);
  EXPECT_EQ(VokCreateByClass(std::string(5000, 'v').c_str()), nullptr);
  VokDestroy(e);
}

} // namespace
