// Element classes: registration, the twelve method slots set and read by
// name, the canvas-like defaults, and every dispatcher for class and built-in
// elements.
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_oml.h"

namespace {

using vok_test::recorder;
using vok_test::ToolkitTest;

class Classes : public ToolkitTest {};

// POPUP has to stay last: the registration test walks the first eleven slots as those with a
// default and checks POPUP on its own as empty.
const char* const kSlots[12] = {
    "SETNATURALSIZE", "SETCURRENTSIZE", "GETSIZE", "SETPOSITION",    "CREATE", "DESTROY", "MAP",
    "UNMAP",          "SETATTR",        "GETATTR", "GETDEFAULTATTR", "POPUP"};

// A new class fills eleven slots with defaults and leaves POPUP empty. Registering a name twice
// returns null and leaves the first class in place, and a null name is refused as well.
TEST_F(Classes, NewClassIsRegisteredWithItsFormatAndDefaults) {
  VokClass* cls = vokClassNew("val", "s");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(vokClassFind("val"), cls);
  EXPECT_STREQ(vokClassName(cls), "val");
  EXPECT_STREQ(vokClassParamFormat(cls), "s");
  for (int i = 0; i < 11; i++)
    EXPECT_NE(vokClassGetMethod(cls, kSlots[i]), nullptr) << kSlots[i];
  EXPECT_EQ(vokClassGetMethod(cls, "POPUP"), nullptr);
  EXPECT_EQ(vokClassNew("val", nullptr), nullptr);
  EXPECT_EQ(vokClassFind("val"), cls);
  EXPECT_EQ(vokClassNew(nullptr, nullptr), nullptr);
  EXPECT_EQ(vokClassFind("absent"), nullptr);
}

// The longest accepted name has 83 characters; 84 is already refused. Each name uses another
// letter, so none can be refused as a duplicate or for sharing a name with the others.
TEST_F(Classes, NamesOfTheLimitOrLongerAreRefused) {
  EXPECT_NE(vokClassNew(std::string(83, 'a').c_str(), nullptr), nullptr);
  EXPECT_EQ(vokClassNew(std::string(84, 'b').c_str(), nullptr), nullptr);
  EXPECT_EQ(vokClassNew(std::string(5000, 'c').c_str(), nullptr), nullptr);
}

// Serves as a recognisable function address: the test compares what a slot holds and does not call
// it.
int popupAnswer(VokElement*, int x, int y) {
  return x * 100 + y;
}

// Setting a method returns 0 when stored and 1 when refused. Slot names are case sensitive, so
// "setattr" must leave SETATTR as it was. A null function is a valid value and empties the slot; a
// null class or slot name is refused.
TEST_F(Classes, MethodsAreSetByExactNameOnly) {
  VokClass* cls = vokClassNew("tabs", nullptr);
  EXPECT_EQ(vokClassSetMethod(cls, "POPUP", vokFn(popupAnswer)), 0);
  EXPECT_EQ(vokClassGetMethod(cls, "POPUP"), vokFn(popupAnswer));
  VokFunction before = vokClassGetMethod(cls, "SETATTR");
  EXPECT_EQ(vokClassSetMethod(cls, "setattr", vokFn(popupAnswer)), 1);
  EXPECT_EQ(vokClassGetMethod(cls, "SETATTR"), before);
  EXPECT_EQ(vokClassSetMethod(cls, "BOGUS", vokFn(popupAnswer)), 1);
  EXPECT_EQ(vokClassSetMethod(nullptr, "POPUP", vokFn(popupAnswer)), 1);
  EXPECT_EQ(vokClassSetMethod(cls, nullptr, vokFn(popupAnswer)), 1);
  EXPECT_EQ(vokClassGetMethod(cls, "popup"), nullptr);
  EXPECT_EQ(vokClassGetMethod(nullptr, "POPUP"), nullptr);
  EXPECT_EQ(vokClassSetMethod(cls, "SETATTR", nullptr), 0);
  EXPECT_EQ(vokClassGetMethod(cls, "SETATTR"), nullptr);
}

// An element of a class with untouched slots has the canvas type and reaches the driver as a
// canvas does. Setting the position leaves no driver call, and the popup returns 0 because its
// slot is empty.
TEST_F(Classes, DefaultClassBehavesAsACanvas) {
  ASSERT_NE(vokClassNew("plain", nullptr), nullptr);
  VokElement* e = VokCreateByClass("plain");
  ASSERT_NE(e, nullptr);
  // The recorder finds its prepared answers by "name/ATTRIBUTE", so the element must be named
  // before "e/VALUE" can apply to it.
  VokSetName("e", e);
  EXPECT_EQ(e->type, vokTypeCanvas);
  EXPECT_STREQ(VokGetAttributeLocal(e, "ACTION"), "");
  recorder().canvasWidth = 24;
  recorder().canvasHeight = 30;
  recorder().canvasBits = 3;
  recorder().live["e/VALUE"] = "live";
  recorder().defaults["e/BGCOLOR"] = "1 1 1";
  calls().clear();
  EXPECT_EQ(vokCallSetNaturalSize(e), 3);
  EXPECT_EQ(vokElementNaturalWidth(e), 24);
  EXPECT_EQ(vokElementNaturalHeight(e), 30);
  vokCallSetPosition(e, 5, 6);
  vokCallMap(e, nullptr);
  VokSetAttribute(e, "BGCOLOR", "2 2 2");
  EXPECT_STREQ(VokGetAttribute(e, "VALUE"), "live");
  EXPECT_STREQ(vokCallGetDefaultAttr(e, "BGCOLOR"), "1 1 1");
  EXPECT_EQ(vokCallPopup(e, 1, 2), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"naturalSizeCanvas e", "mapBuiltin e",
                                               "set e BGCOLOR=2 2 2"}));
  VokDestroy(e);
}

// Either of the bits 0x80 and 0x40 lets the width take the offer, and either of 0x20 and 0x10 the
// height. With a natural size of 10x20 and an offer of 100x200, 0x80 gives 100x20, 0x10 gives
// 10x200, and 0 keeps 10x20.
TEST_F(Classes, DefaultCurrentSizeTakesTheOfferOnlyWhereTheElementExpands) {
  ASSERT_NE(vokClassNew("plain", nullptr), nullptr);
  struct Case {
    uint32_t expand;
    int width, height;
  } cases[] = {{0, 10, 20},     {0x80, 100, 20}, {0x40, 100, 20},
               {0x20, 10, 200}, {0x10, 10, 200}, {0xF0, 100, 200}};
  for (const Case& c : cases) {
    VokElement* e = VokCreateByClass("plain");
    e->expand = c.expand;
    vokElementSetNaturalWidth(e, 10);
    vokElementSetNaturalHeight(e, 20);
    vokCallSetCurrentSize(e, 100, 200);
    EXPECT_EQ(vokElementCurrentWidth(e), c.width) << c.expand;
    EXPECT_EQ(vokElementCurrentHeight(e), c.height) << c.expand;
    VokDestroy(e);
  }
}

// Both bits of the driver's answer 3 are turned into expand bits: 0x60 is 0x40 for the width and
// 0x20 for the height. The answer itself is passed on unchanged.
TEST_F(Classes, GetSizeWithExpandMarksDefaultedSizes) {
  VokElement* e = VokCreateCanvas(nullptr);
  recorder().canvasBits = 3;
  int w, h;
  EXPECT_EQ(vokGetSizeWithExpand(e, &w, &h), 3);
  EXPECT_EQ(e->expand, 0x60u);
  VokDestroy(e);
}

const char* classValue(VokElement*, const char* name) {
  return std::string(name) == "VALUE" ? "from class" : nullptr;
}

// A read asks the class method first, then the stored attributes, then the default method.
// Emptying GETATTR uncovers "stored", and BORDER, which was not stored, comes from the default
// until that slot is emptied too. The element exists before the slots change, so the current slot
// is used at each read.
TEST_F(Classes, EmptiedGetAttrFallsBackToTablesAndDefault) {
  VokClass* cls = vokClassNew("tree", nullptr);
  vokClassSetMethod(cls, "GETATTR", vokFn(classValue));
  VokElement* e = VokCreateByClass("tree");
  VokSetName("t", e);
  VokSetAttribute(e, "VALUE", "stored");
  EXPECT_STREQ(VokGetAttribute(e, "VALUE"), "from class");
  vokClassSetMethod(cls, "GETATTR", nullptr);
  EXPECT_STREQ(VokGetAttribute(e, "VALUE"), "stored");
  recorder().defaults["t/BORDER"] = "YES";
  EXPECT_STREQ(VokGetAttribute(e, "BORDER"), "YES");
  vokClassSetMethod(cls, "GETDEFAULTATTR", nullptr);
  EXPECT_EQ(VokGetAttribute(e, "BORDER"), nullptr);
  VokDestroy(e);
}

TEST_F(Classes, EmptySlotsDoNothing) {
  VokClass* cls = vokClassNew("bare", nullptr);
  for (const char* slot : kSlots)
    if (std::string(slot) != "CREATE") vokClassSetMethod(cls, slot, nullptr);
  VokElement* e = VokCreateByClass("bare");
  ASSERT_NE(e, nullptr);
  calls().clear();
  int w = -1, h = -1;
  EXPECT_EQ(vokCallSetNaturalSize(e), 0);
  EXPECT_EQ(vokCallGetSize(e, &w, &h), 0);
  vokCallSetCurrentSize(e, 1, 2);
  vokCallSetPosition(e, 1, 2);
  // Without a MAP method the element itself is returned, so a caller does not take the empty slot
  // for a failure.
  EXPECT_EQ(vokCallMap(e, nullptr), e);
  vokCallUnmap(e);
  VokSetAttribute(e, "A", "1");
  EXPECT_STREQ(VokGetAttribute(e, "A"), "1");
  EXPECT_EQ(vokCallGetDefaultAttr(e, "A"), nullptr);
  EXPECT_TRUE(calls().empty());
  vokClassSetMethod(cls, "CREATE", nullptr);
  EXPECT_EQ(VokCreateByClass("bare"), nullptr);
  VokDestroy(e);
}

// An element without a class passes through the same dispatchers to the driver. Asking for the
// size ends in the canvas measure, which supplies the width 8, while destroy, unmap and popup add
// no entry to the list. Mapping also sets the parent.
TEST_F(Classes, BuiltInElementsGoToTheDriver) {
  VokElement* e = VokCreateButton(nullptr, nullptr);
  VokElement* parent = VokCreateCanvas(nullptr);
  VokSetName("b", e);
  VokSetName("p", parent);
  recorder().canvasWidth = 8;
  calls().clear();
  int w = 0, h = 0;
  vokCallSetNaturalSize(e);
  vokCallSetCurrentSize(e, 3, 4);
  vokCallSetPosition(e, 5, 6);
  vokCallGetSize(e, &w, &h);
  EXPECT_EQ(vokCallMap(e, parent), e);
  vokCallDestroy(e);
  vokCallUnmap(e);
  EXPECT_EQ(vokCallPopup(e, 0, 0), 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"naturalSize b", "currentSize b 3x4", "position b 5,6",
                                      "naturalSizeCanvas b", "mapWithParent b p"}));
  EXPECT_EQ(VokParentOf(e), parent);
  VokDestroy(parent);
  VokDestroy(e);
}

// Filled by createRecording and read by the test below. It is cleared on each creation, so it
// holds the parameters of the latest one alone.
std::vector<void*> received;
VokElement* createRecording(VokClass*, void** parameters) {
  received.clear();
  // The parameter list ends with a null entry, and the list pointer may itself be null when there
  // are none.
  for (void** p = parameters; p && *p; p++)
    received.push_back(*p);
  return VokCreateUser();
}

// "VAL" finds the class "val", so creation by name folds capitals. The method returns a plain user
// element; the class pointer is added to it afterwards, while its type stays vokTypeUser. The
// closing null of the arguments is not counted as a parameter.
TEST_F(Classes, CreateReceivesTheParametersAndTheResultGetsTheClass) {
  VokClass* cls = vokClassNew("val", "s");
  vokClassSetMethod(cls, "CREATE", vokFn(createRecording));
  // An array rather than a literal, because the parameters travel as non-const void pointers. The
  // comparison below is by address, not by text.
  char type[] = "HORIZONTAL";
  VokElement* e = VokCreateByClassArgs("VAL", type, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->cls, cls);
  EXPECT_EQ(e->type, vokTypeUser);
  EXPECT_STREQ(VokClassNameOf(e), "val");
  EXPECT_EQ(received, (std::vector<void*>{type}));
  VokElement* none = VokCreateByClass("val");
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(vokCallCreate(nullptr, nullptr), nullptr);
  VokDestroy(e);
  VokDestroy(none);
}

// Creation looks up the lower-case form "upper", and registration keeps the name as given, so the
// two do not meet.
TEST_F(Classes, ClassWithCapitalsCannotBeCreatedByName) {
  ASSERT_NE(vokClassNew("Upper", nullptr), nullptr);
  EXPECT_EQ(VokCreateByClass("Upper"), nullptr);
}

// A class name is a keyword in either case, and looking it up also sets the class that
// vokOmlTokenClass returns. After the class is freed that pointer must be null, or a reader would
// hold a freed class.
TEST_F(Classes, FreeingAClassRemovesItsKeyword) {
  VokClass* cls = vokClassNew("dial", nullptr);
  EXPECT_EQ(vokOmlTypeOfKeyword("DIAL"), vokTypeControl);
  EXPECT_EQ(vokOmlTokenClass(), cls);
  vokClassFree(cls);
  EXPECT_EQ(vokClassFind("dial"), nullptr);
  EXPECT_EQ(vokOmlTypeOfKeyword("dial"), vokTypeUnknown);
  EXPECT_EQ(vokOmlTokenClass(), nullptr);
}

TEST_F(Classes, DefaultNamesReachTheDriversBuiltIns) {
  VokElement* e = VokCreateCanvas(nullptr);
  VokElement* parent = VokCreateCanvas(nullptr);
  VokAppendChild(parent, e);
  VokSetName("e", e);
  recorder().live["e/VALUE"] = "live";
  recorder().defaults["e/CURSOR"] = "ARROW";
  calls().clear();
  EXPECT_EQ(vokDefaultMap(e, parent), e);
  vokDefaultSetAttr(e, "BGCOLOR", "0 0 0");
  EXPECT_STREQ(vokDefaultGetAttr(e, "VALUE"), "live");
  EXPECT_STREQ(vokDefaultGetDefaultAttr(e, "CURSOR"), "ARROW");
  EXPECT_EQ(vokDefaultGetAttr(nullptr, "VALUE"), nullptr);
  EXPECT_EQ(vokDefaultMap(nullptr, parent), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"mapBuiltin e", "set e BGCOLOR=0 0 0"}));
  // Mapping keeps a parent the element already has.
  VokElement* other = VokCreateCanvas(nullptr);
  // The element was appended to its parent earlier, so mapping it with another one must not move
  // it. Destroying the parent at the end also covers e, its child.
  vokCallMap(e, other);
  EXPECT_EQ(VokParentOf(e), parent);
  VokDestroy(parent);
  VokDestroy(other);
}

// Uses plain TEST rather than the fixture, because it opens and closes the toolkit itself. Being
// able to register "class7" again shows that closing forgot the old names.
TEST(ClassLifecycle, CloseFreesManyClassesAndOpenStartsEmpty) {
  ASSERT_EQ(VokOpen(), 0);
  for (int i = 0; i < 200; i++)
    ASSERT_NE(vokClassNew(("class" + std::to_string(i)).c_str(), nullptr), nullptr);
  VokClose();
  ASSERT_EQ(VokOpen(), 0);
  EXPECT_EQ(vokClassFind("class7"), nullptr);
  EXPECT_NE(vokClassNew("class7", nullptr), nullptr);
  VokClose();
}

} // namespace
