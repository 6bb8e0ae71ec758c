// The registries: functions by name with the "vok-default" fallback, names of
// elements in both directions, global attributes with the driver's live
// answers, the language, and a clean state after every close.
#include <set>
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"

namespace {

using vok_test::recorder;
using vok_test::ToolkitTest;

// Checks the function, element name, global and language registries through the public calls, each
// test starting from the fixture's fresh state. Registrations are read back by lookup, while
// calls() lists what the driver was told and recorder().globals holds what it answers. The
// lifecycle tests at the end do without the fixture because they open and close the toolkit
// themselves.
class Registry : public ToolkitTest {};

// The callbacks return different numbers, so a call through the registry shows which one was
// reached.
int first(VokElement*) {
  return 1;
}
int second(VokElement*) {
  return 2;
}
int fallback(VokElement*) {
  return 99;
}
int idle(void) {
  return VOK_DEFAULT;
}

TEST_F(Registry, RegisterReturnsThePreviousFunction) {
  EXPECT_EQ(VokRegisterFunction("cb", vokFn(first)), nullptr);
  EXPECT_EQ(VokRegisterFunction("cb", vokFn(second)), vokFn(first));
  EXPECT_EQ(VokFindFunction("cb"), vokFn(second));
  // Registering null removes the entry and still returns the function that was there.
  EXPECT_EQ(VokRegisterFunction("cb", nullptr), vokFn(second));
  EXPECT_EQ(VokFindFunction("cb"), nullptr);
  EXPECT_EQ(VokRegisterFunction(nullptr, vokFn(first)), nullptr);
}

TEST_F(Registry, LookupTable) {
  struct Case {
    const char* name;
    bool withDefault;
    VokFunction expected;
  } cases[] = {
      {"cb", false, vokFn(first)},        {"cb", true, vokFn(first)},   {"unknown", false, nullptr},
      {"unknown", true, vokFn(fallback)}, {"vok-idle", false, nullptr}, {"vok-idle", true, nullptr},
      {nullptr, true, nullptr},
  };
  VokRegisterFunction("cb", vokFn(first));
  for (const Case& c : cases) {
    // Set again for every row, with null removing it, so no row depends on the one before. The
    // fallback serves "unknown" but not "vok-idle" or a null name.
    VokRegisterFunction("vok-default", c.withDefault ? vokFn(fallback) : nullptr);
    EXPECT_EQ(VokFindFunction(c.name), c.expected) << (c.name ? c.name : "(null)");
  }
}

TEST_F(Registry, RegisteredFunctionIsCalledThroughItsOwnType) {
  VokRegisterFunction("cb", vokFn(second));
  // The registry holds one general function type; the pointer must be turned back into its real
  // type before the call, as calling through another type is undefined.
  auto cb = vokFnAs<VokElementCb>(VokFindFunction("cb"));
  EXPECT_EQ(cb(nullptr), 2);
}

TEST_F(Registry, IdleRegistrationInformsTheDriver) {
  VokRegisterFunction("vok-idle", vokFn(idle));
  EXPECT_EQ(VokFindFunction("vok-idle"), vokFn(idle));
  VokRegisterFunction("vok-idle", nullptr);
  // The same function under another name tells the driver nothing: the list below has only the two
  // "vok-idle" changes.
  VokRegisterFunction("other", vokFn(idle));
  EXPECT_EQ(calls(), (std::vector<std::string>{"idle set", "idle cleared"}));
}

TEST_F(Registry, LastLookedUpNameIsKeptAsACopy) {
  std::string name = "looked-up";
  VokFindFunction(name.c_str());
  // Has the same nine characters in length, so the string's buffer is normally overwritten in
  // place and a registry that kept only the pointer would show the new text. The lookup is
  // remembered although the name is not registered.
  name = "changed!!";
  EXPECT_STREQ(VokLastFunctionName(), "looked-up");
  VokFindFunction("x");
  EXPECT_STREQ(VokLastFunctionName(), "x");
}

TEST_F(Registry, NameGivenToAnotherElementMovesToIt) {
  VokElement* old = VokCreateUser();
  VokElement* fresh = VokCreateUser();
  EXPECT_EQ(VokSetName("n", old), nullptr);
  // Returns the element that held the name until now.
  EXPECT_EQ(VokSetName("n", fresh), old);
  EXPECT_EQ(VokFindByName("n"), fresh);
  // The old element still answers the name until it is destroyed ...
  EXPECT_STREQ(VokNameOf(old), "n");
  // Destroying must remove only names that still lead to this element, or the new owner would lose
  // "n".
  VokDestroy(old);
  // ... and destroying it leaves the name with the new one.
  EXPECT_EQ(VokFindByName("n"), fresh);
  EXPECT_STREQ(VokNameOf(fresh), "n");
  VokDestroy(fresh);
  EXPECT_EQ(VokFindByName("n"), nullptr);
}

TEST_F(Registry, TwoNamesThenDestroyRemovesBoth) {
  VokElement* e = VokCreateUser();
  VokSetName("first", e);
  VokSetName("second", e);
  // The name given last is the one answered, yet both names find the element.
  EXPECT_STREQ(VokNameOf(e), "second");
  EXPECT_EQ(VokFindByName("first"), e);
  VokDestroy(e);
  EXPECT_EQ(VokFindByName("first"), nullptr);
  EXPECT_EQ(VokFindByName("second"), nullptr);
  const char* names[4];
  // No names are left, and as the array has room the list is closed with a null in the first slot.
  EXPECT_EQ(VokListNames(names, 4), 0);
  EXPECT_EQ(names[0], nullptr);
}

TEST_F(Registry, RemovingTheLastNameFallsBackToAnotherNameOfTheElement) {
  VokElement* e = VokCreateUser();
  VokSetName("first", e);
  VokSetName("second", e);
  EXPECT_EQ(VokSetName("second", nullptr), e);
  EXPECT_EQ(VokFindByName("second"), nullptr);
  // With "second" gone the element answers its remaining name; only after that one is removed does
  // it have none.
  EXPECT_STREQ(VokNameOf(e), "first");
  EXPECT_EQ(VokSetName("first", nullptr), e);
  EXPECT_EQ(VokNameOf(e), nullptr);
  EXPECT_EQ(VokSetName("absent", nullptr), nullptr);
  VokDestroy(e);
}

TEST_F(Registry, NullNamesAnswerNothing) {
  VokElement* e = VokCreateUser();
  EXPECT_EQ(VokSetName(nullptr, e), nullptr);
  EXPECT_EQ(VokFindByName(nullptr), nullptr);
  EXPECT_EQ(VokNameOf(nullptr), nullptr);
  EXPECT_EQ(VokNameOf(e), nullptr);
  VokDestroy(e);
}

TEST_F(Registry, ListNamesAndDialogNames) {
  VokElement* dialog = VokCreateDialog(nullptr);
  VokElement* other = VokCreateDialog(nullptr);
  VokElement* user = VokCreateUser();
  VokSetName("main", dialog);
  VokSetName("second", other);
  VokSetName("plain", user);
  const char* names[5];
  ASSERT_EQ(VokListNames(names, 5), 3);
  EXPECT_EQ(names[3], nullptr);
  // Compared as sets because no order is promised here. The range relies on the count asserted
  // above.
  EXPECT_EQ(std::set<std::string>(names, names + 3),
            (std::set<std::string>{"main", "second", "plain"}));
  // Returns how many names were written, not how many exist: 2 of the 3.
  EXPECT_EQ(VokListNames(names, 2), 2);
  // The user element is left out, since only dialogs are listed.
  ASSERT_EQ(VokListDialogNames(names, 5), 2);
  EXPECT_EQ(std::set<std::string>(names, names + 2), (std::set<std::string>{"main", "second"}));
  EXPECT_EQ(VokListDialogNames(names, 1), 1);
  VokDestroy(dialog);
  VokDestroy(other);
  VokDestroy(user);
}

TEST_F(Registry, GlobalsWithAndWithoutCopyAndTheDriverFirst) {
  static const char kept[] = "YES";
  VokSetGlobal("LOCKLOOP", kept);
  // Compares addresses: VokSetGlobal keeps the caller's pointer, so the text must outlive the
  // entry, hence the static array. VokSetGlobalCopy below survives the change to its source.
  EXPECT_EQ(VokGetGlobal("LOCKLOOP"), kept);
  std::string name = "app_dialog";
  VokSetGlobalCopy("PARENTDIALOG", name.c_str());
  name = "changed";
  EXPECT_STREQ(VokGetGlobal("PARENTDIALOG"), "app_dialog");
  VokSetGlobal("CURSORPOS", "10x20");
  recorder().globals["SHIFTKEY"] = "ON";
  recorder().globals["CURSORPOS"] = "3x4";
  EXPECT_STREQ(VokGetGlobal("SHIFTKEY"), "ON");
  // The driver's live answer wins over the stored 10x20.
  EXPECT_STREQ(VokGetGlobal("CURSORPOS"), "3x4");
  VokSetGlobal("LOCKLOOP", nullptr);
  EXPECT_EQ(VokGetGlobal("LOCKLOOP"), nullptr);
  EXPECT_EQ(VokGetGlobal(nullptr), nullptr);
  // Both ways of setting reach the driver, removal is passed on as null, and reads leave no entry.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"global LOCKLOOP=YES", "global PARENTDIALOG=app_dialog",
                                      "global CURSORPOS=10x20", "global LOCKLOOP=(null)"}));
}

TEST_F(Registry, LanguageStartsPortugueseAndIsKeptAsACopy) {
  EXPECT_STREQ(VokGetLanguage(), "PORTUGUESE");
  std::string english = "ENGLISH";
  VokSetLanguage(english.c_str());
  english = "garbage";
  EXPECT_STREQ(VokGetLanguage(), "ENGLISH");
  EXPECT_EQ(calls(), (std::vector<std::string>{"language ENGLISH"}));
}

TEST(RegistryLifecycle, CloseForgetsEverythingAndOpenStartsAfresh) {
  // The checks come before the settings, so the second and third rounds would find anything that a
  // close had left behind.
  for (int round = 0; round < 3; round++) {
    ASSERT_EQ(VokOpen(), 0);
    EXPECT_EQ(VokFindFunction("cb"), nullptr);
    EXPECT_EQ(VokFindByName("kept"), nullptr);
    EXPECT_EQ(VokGetGlobal("G"), nullptr);
    EXPECT_STREQ(VokGetLanguage(), "PORTUGUESE");
    VokRegisterFunction("cb", vokFn(first));
    VokSetGlobalCopy("G", "1");
    VokSetLanguage("ENGLISH");
    // An element that outlives the close keeps working without its name.
    VokElement* e = VokCreateUser();
    VokSetName("kept", e);
    VokClose();
    VokDestroy(e);
  }
  // After the last close the language is an empty string, not the starting language and not null.
  EXPECT_STREQ(VokGetLanguage(), "");
  EXPECT_EQ(VokFindFunction("cb"), nullptr);
}

int failingOpen(void) {
  return 1;
}

TEST(RegistryLifecycle, DriverOpenFailureMakesOpenFail) {
  // All other driver entries stay null, so a failed open must get by without them.
  VokDriver d{};
  d.open = failingOpen;
  vokDriverInstall(&d);
  EXPECT_EQ(VokOpen(), 1);
  // A driver that gives no reason of its own still leaves one.
  ASSERT_NE(VokFailReason(), nullptr);
  EXPECT_STREQ(VokFailReason(), "the driver cannot be opened");
  EXPECT_EQ(VokFindFunction("x"), nullptr);
  VokClose();
  // The driver is a local variable, so it has to be taken out before the test returns or the
  // toolkit would keep a dangling pointer.
  vokDriverInstall(nullptr);
}

} // namespace
