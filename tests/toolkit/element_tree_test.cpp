// The element tree: linking, walking, detaching, searching, the dialog of an
// element, the order of destruction and the parent links of menus and class
// elements that outlive their dialog.
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_hash.h"

namespace {

using vok_test::ToolkitTest;

// Builds small trees, changes them and checks the links that remain. An element can point at a
// parent in two ways: as a child, which stands in the parent's list and is destroyed with it, or
// as a lodger, which the parent does not list as a child and which outlives it, losing only the
// link. The tests therefore destroy roots, detached elements and lodgers themselves, and leave
// attached children to their parent. Where order matters, the fixture's calls() log is cleared
// just before the step under test, so that creation leaves no entries in it.
class ElementTree : public ToolkitTest {};

// A null second argument asks for the first child, and each child then asks for the one after it,
// so an empty parent gives an empty vector.
std::vector<VokElement*> children(VokElement* parent) {
  std::vector<VokElement*> out;
  for (VokElement* c = VokNextChild(parent, nullptr); c; c = VokNextChild(parent, c))
    out.push_back(c);
  return out;
}

TEST_F(ElementTree, FreshRecordHasNoContent) {
  VokElement* e = vokElementNew();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, -1);
  EXPECT_EQ(e->type, vokTypeUnknown);
  EXPECT_NE(e->attributes, nullptr);
  EXPECT_EQ(e->attributes->bucketCount, 101u);
  EXPECT_EQ(e->cls, nullptr);
  EXPECT_EQ(e->native, nullptr);
  EXPECT_EQ(e->parent, nullptr);
  EXPECT_EQ(e->firstChild, nullptr);
  VokDestroy(e);
}

TEST_F(ElementTree, ChildrenStandInInsertionOrder) {
  VokElement* box = VokCreateVbox(nullptr);
  VokElement* a = VokCreateFill();
  VokElement* b = VokCreateFill();
  VokElement* c = VokCreateFill();
  EXPECT_EQ(VokAppendChild(box, a), box);
  VokAppendChild(box, b);
  VokAppendChild(box, c);
  EXPECT_EQ(children(box), (std::vector<VokElement*>{a, b, c}));
  EXPECT_EQ(vokLastChild(box), c);
  EXPECT_EQ(VokParentOf(b), box);
  EXPECT_EQ(VokNextBrother(a), b);
  EXPECT_EQ(VokNextBrother(c), nullptr);
  // Append returns the parent on success and null when either side is null; the failed calls leave
  // the box's list as it was.
  EXPECT_EQ(VokAppendChild(nullptr, a), nullptr);
  EXPECT_EQ(VokAppendChild(box, nullptr), nullptr);
  VokDestroy(box);
}

TEST_F(ElementTree, DetachUnlinksMiddleAndOnlyChild) {
  VokElement* a = VokCreateFill();
  VokElement* b = VokCreateFill();
  VokElement* c = VokCreateFill();
  VokElement* box = VokCreateHbox(a, b, c, nullptr);
  // Taking out the middle child has to join a to c and also clear b's own brother link, which
  // would otherwise still lead into the box.
  VokDetach(b);
  EXPECT_EQ(children(box), (std::vector<VokElement*>{a, c}));
  EXPECT_EQ(VokParentOf(b), nullptr);
  EXPECT_EQ(VokNextBrother(b), nullptr);
  VokDetach(a);
  VokDetach(c);
  EXPECT_EQ(VokNextChild(box, nullptr), nullptr);
  VokDetach(nullptr);
  // Detached elements no longer go with the box, so each is destroyed separately.
  VokDestroy(a);
  VokDestroy(b);
  VokDestroy(c);
  VokDestroy(box);
}

int isLabel(VokElement*, VokElement* e) {
  return e->type == vokTypeLabel;
}
int isAnything(VokElement*, VokElement*) {
  return 1;
}

TEST_F(ElementTree, FindInTreeSearchesPreOrderAndNeverTheRoot) {
  VokElement* deep = VokCreateLabel("deep");
  VokElement* later = VokCreateLabel("later");
  VokElement* root = VokCreateLabel("root");
  // Here deep lies three levels down and later only one, yet deep is expected: the search finishes
  // the first branch before it goes to the next. The root is a label too, so a search that tested
  // it would return it instead.
  VokAppendChild(root, VokCreateVbox(VokCreateFrame(deep), nullptr));
  VokAppendChild(root, later);
  EXPECT_EQ(vokFindInTree(root, isLabel), deep);
  VokElement* lone = VokCreateLabel("lone");
  // This predicate accepts whatever it is given, so null proves that the starting element is not
  // offered to it.
  EXPECT_EQ(vokFindInTree(lone, isAnything), nullptr);
  EXPECT_EQ(vokFindInTree(nullptr, isAnything), nullptr);
  VokDestroy(root);
  VokDestroy(lone);
}

TEST_F(ElementTree, DialogOfFindsDialogRootOrTheDialogOfAMenu) {
  VokElement* button = VokCreateButton("b", nullptr);
  VokElement* dialog = VokCreateDialog(VokCreateVbox(button, nullptr));
  VokElement* item = VokCreateItem("Exit", nullptr);
  VokElement* menu = VokCreateMenu(item, nullptr);
  VokElement* other = VokCreateDialog(nullptr);
  VokSetName("the_menu", menu);
  EXPECT_EQ(VokDialogOf(button), dialog);
  EXPECT_EQ(VokDialogOf(dialog), dialog);
  EXPECT_EQ(VokDialogOf(item), nullptr);
  // The attribute ties the menu to the dialog by name without making it a child: the item now
  // finds the dialog, but the menu must still be destroyed on its own.
  VokSetAttribute(dialog, "MENU", "the_menu");
  EXPECT_EQ(VokDialogOf(item), dialog);
  VokElement* loose = VokCreateVbox(VokCreateFill(), nullptr);
  EXPECT_EQ(VokDialogOf(loose->firstChild), nullptr);
  EXPECT_EQ(VokDialogOf(nullptr), nullptr);
  VokDestroy(dialog);
  VokDestroy(other);
  VokDestroy(menu);
  VokDestroy(loose);
}

TEST_F(ElementTree, DialogListKeepsDialogsNewestFirst) {
  VokElement* first = VokCreateDialog(nullptr);
  VokElement* second = VokCreateDialog(nullptr);
  // First puts the list's cursor at the newest dialog and Next moves it on, so the order of these
  // calls matters.
  EXPECT_EQ(vokDialogListFirst(), second);
  EXPECT_EQ(vokDialogListNext(), first);
  EXPECT_EQ(vokDialogListNext(), nullptr);
  VokDestroy(second);
  EXPECT_EQ(vokDialogListFirst(), first);
  // TakeFirst removes the dialog from the list without destroying it, so the element is still
  // valid and is destroyed below.
  EXPECT_EQ(vokDialogListTakeFirst(), first);
  EXPECT_EQ(vokDialogListFirst(), nullptr);
  EXPECT_EQ(vokDialogListTakeFirst(), nullptr);
  VokDestroy(first);
}

TEST_F(ElementTree, DialogOfLeavesTheSharedCursorAlone) {
  VokElement* menu = VokCreateMenu(VokCreateItem("x", nullptr), nullptr);
  VokSetName("m", menu);
  VokElement* first = VokCreateDialog(nullptr);
  VokElement* second = VokCreateDialog(nullptr);
  VokSetAttribute(first, "MENU", "m");
  // The cursor stands on second while VokDialogOf looks through the dialogs and finds first. Had
  // that lookup moved the shared cursor to first, the Next after it would give null instead of
  // first.
  EXPECT_EQ(vokDialogListFirst(), second);
  EXPECT_EQ(VokDialogOf(menu->firstChild), first);
  EXPECT_EQ(vokDialogListNext(), first);
  VokDestroy(first);
  VokDestroy(second);
  VokDestroy(menu);
}

// The DESTROY method receives just the element, so the log reaches it through this pointer, which
// must be set before a probe is destroyed.
std::vector<std::string>* destroyLog = nullptr;

void recordDestroy(VokElement* e) {
  // The class's DESTROY runs detached and before any child goes.
  destroyLog->push_back("destroy " + vok_test::label(e) + (e->parent ? " attached" : " detached") +
                        (e->firstChild ? " with-children" : ""));
}

TEST_F(ElementTree, DestroyRunsClassDestroyThenChildrenThenNativeThenNames) {
  VokClass* cls = vokClassNew("probe", nullptr);
  ASSERT_EQ(vokClassSetMethod(cls, "DESTROY", vokFn(recordDestroy)), 0);
  std::vector<std::string>& log = calls();
  destroyLog = &log;
  VokElement* probe = VokCreateByClass("probe");
  ASSERT_NE(probe, nullptr);
  VokElement* leaf = VokCreateButton("leaf", nullptr);
  VokAppendChild(probe, leaf);
  VokElement* dialog = VokCreateDialog(VokCreateVbox(probe, nullptr));
  VokSetName("probe", probe);
  VokSetName("leaf", leaf);
  VokSetName("dlg", dialog);
  // Made-up non-null handles stand for mapped elements, so that destruction reports an unmap for
  // each. The vbox gets none, and the expected log has no entry for it.
  vokElementSetNative(dialog, reinterpret_cast<void*>(1));
  vokElementSetNative(probe, reinterpret_cast<void*>(2));
  vokElementSetNative(leaf, reinterpret_cast<void*>(3));
  log.clear();
  VokDestroy(dialog);
  // Probe's class method comes first, with its parent link already gone but leaf still below it.
  // The unmaps then run from the bottom up: leaf, probe, dialog.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy probe detached with-children", "unmap leaf",
                                           "unmap probe", "unmap dlg"}));
  EXPECT_EQ(VokFindByName("probe"), nullptr);
  EXPECT_EQ(VokFindByName("leaf"), nullptr);
  EXPECT_EQ(VokFindByName("dlg"), nullptr);
  EXPECT_EQ(vokDialogListFirst(), nullptr);
  destroyLog = nullptr;
}

TEST_F(ElementTree, DestroyingAChildDetachesItFromItsParent) {
  VokElement* a = VokCreateFill();
  VokElement* b = VokCreateFill();
  VokElement* box = VokCreateHbox(a, b, nullptr);
  // Destroying the first child must move the box's list on to b, or the box would later walk into
  // a freed element.
  VokDestroy(a);
  EXPECT_EQ(children(box), (std::vector<VokElement*>{b}));
  VokDestroy(box);
  VokDestroy(nullptr);
}

TEST_F(ElementTree, MenuLinkedToItsDialogKeepsNoParentAfterTheDialogGoes) {
  VokElement* item = VokCreateItem("Exit", nullptr);
  VokElement* menu = VokCreateMenu(item, nullptr);
  VokElement* dialog = VokCreateDialog(nullptr);
  VokSetAttribute(dialog, "FONT", "Helvetica");
  // As the driver links a menu bar: a parent link, not a child.
  vokElementSetParentLink(menu, dialog);
  EXPECT_EQ(VokParentOf(menu), dialog);
  EXPECT_EQ(VokNextChild(dialog, nullptr), nullptr);
  // The item has no FONT of its own; the value comes up through the menu and its parent link to
  // the dialog.
  EXPECT_STREQ(VokGetAttribute(item, "FONT"), "Helvetica");
  VokDestroy(dialog);
  EXPECT_EQ(VokParentOf(menu), nullptr);
  // With the link cleared the lookup ends at the menu; a link left behind would lead it into the
  // destroyed dialog.
  EXPECT_EQ(VokGetAttribute(item, "FONT"), nullptr);
  VokDestroy(menu);
}

TEST_F(ElementTree, DetachingALodgerClearsItsLink) {
  VokElement* menu = VokCreateMenu(nullptr);
  VokElement* dialog = VokCreateDialog(VokCreateFill());
  vokElementSetParentLink(menu, dialog);
  VokDetach(menu);
  EXPECT_EQ(VokParentOf(menu), nullptr);
  // Both ends have to be cleared: a dialog that still listed the menu as a lodger would reach for
  // it when destroyed, after the menu is gone. The ordinary child is untouched.
  EXPECT_EQ(dialog->firstLodger, nullptr);
  EXPECT_EQ(children(dialog).size(), 1u);
  VokDestroy(menu);
  VokDestroy(dialog);
}

TEST_F(ElementTree, ClassElementMappedWithAParentLosesTheLinkWithIt) {
  ASSERT_NE(vokClassNew("mapped", nullptr), nullptr);
  VokElement* control = VokCreateByClass("mapped");
  VokElement* host = VokCreateCanvas("host");
  VokSetName("host", host);
  VokSetName("control", control);
  calls().clear();
  // Mapping with a host records it as the control's parent and returns the control; the class sets
  // no map method here, and the log shows the builtin one running.
  EXPECT_EQ(vokCallMap(control, host), control);
  EXPECT_EQ(VokParentOf(control), host);
  EXPECT_EQ(calls(), (std::vector<std::string>{"mapBuiltin control"}));
  VokDestroy(host);
  EXPECT_EQ(VokParentOf(control), nullptr);
  VokDestroy(control);
}

TEST_F(ElementTree, ClassNameOfGivesClassNameElseTypeName) {
  ASSERT_NE(vokClassNew("glcanvas", "n"), nullptr);
  VokElement* gl = VokCreateByClass("glcanvas");
  VokElement* button = VokCreateButton(nullptr, nullptr);
  EXPECT_STREQ(VokClassNameOf(gl), "glcanvas");
  EXPECT_EQ(gl->type, vokTypeCanvas);
  // Compared as pointers, not text: an element without a class gives back the very type constant,
  // while gl above gives its class name although its type is canvas.
  EXPECT_EQ(VokClassNameOf(button), vokTypeButton);
  EXPECT_EQ(VokClassNameOf(nullptr), nullptr);
  VokDestroy(gl);
  VokDestroy(button);
}

TEST_F(ElementTree, RadioOfFindsTheNearestRadio) {
  VokElement* toggle = VokCreateToggle("t", nullptr);
  VokElement* radio = VokCreateRadio(VokCreateVbox(toggle, nullptr));
  // The search climbs through the vbox between them, and an element that is itself a radio is its
  // own answer.
  EXPECT_EQ(vokRadioOf(toggle), radio);
  EXPECT_EQ(vokRadioOf(radio), radio);
  VokElement* alone = VokCreateToggle("a", nullptr);
  EXPECT_EQ(vokRadioOf(alone), nullptr);
  VokDestroy(radio);
  VokDestroy(alone);
}

TEST_F(ElementTree, AccessorsReadAndWriteTheirFields) {
  VokElement* e = VokCreateCanvas(nullptr);
  // Each field gets a different value, so an accessor that used its neighbour's field would fail;
  // the -4 shows that a negative position is kept.
  vokElementSetX(e, 3);
  vokElementSetY(e, -4);
  vokElementSetNaturalWidth(e, 10);
  vokElementSetNaturalHeight(e, 20);
  vokElementSetCurrentWidth(e, 30);
  vokElementSetCurrentHeight(e, 40);
  EXPECT_EQ(vokElementX(e), 3);
  EXPECT_EQ(vokElementY(e), -4);
  EXPECT_EQ(vokElementNaturalWidth(e), 10);
  EXPECT_EQ(vokElementNaturalHeight(e), 20);
  EXPECT_EQ(vokElementCurrentWidth(e), 30);
  EXPECT_EQ(vokElementCurrentHeight(e), 40);
  EXPECT_EQ(vokElementData(e), nullptr);
  VokDestroy(e);
}

} // namespace
