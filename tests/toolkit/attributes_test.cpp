// Attributes: storing with and without copy, the order of sources when
// reading, inheritance and its exceptions, the typed readers, colours, the
// formatted setter and the listing of an element's attributes.
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"

namespace {

using vok_test::recorder;
using vok_test::ToolkitTest;

// A dialog, a box and a button in one line of descent, so that leaf has two ancestors to inherit
// from.
class Attributes : public ToolkitTest {
protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    dialog = VokCreateDialog(VokCreateVbox(nullptr));
    box = dialog->firstChild;
    leaf = VokCreateButton(nullptr, nullptr);
    VokAppendChild(box, leaf);
    // The recorder uses this name in its call texts and in the keys of its live and default
    // values, as in "leaf/FONT".
    VokSetName("leaf", leaf);
    // Tests compare the whole call list, so the calls made while building the tree must go.
    calls().clear();
  }
  void TearDown() override {
    // Destroying the dialog takes box and leaf along; a test that creates elements outside this
    // tree destroys them itself.
    VokDestroy(dialog);
    ToolkitTest::TearDown();
  }
  VokElement* dialog = nullptr;
  VokElement* box = nullptr;
  VokElement* leaf = nullptr;
};

TEST_F(Attributes, ReadOrderIsLiveThenOwnThenAncestorsThenDefault) {
  // Each row takes away the strongest source of the row before, so the next one in the order has
  // to answer.
  struct Case {
    bool live, own, inherited, fallback;
    const char* expected;
  } cases[] = {
      {true, true, true, true, "live"},      {false, true, true, true, "own"},
      {false, false, true, true, "parent"},  {false, false, false, true, "default"},
      {false, false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    // Every source of the previous row is cleared first; a leftover live value would hide all the
    // weaker ones.
    recorder().live.clear();
    recorder().defaults.clear();
    VokSetAttributeRaw(leaf, "FONT", nullptr);
    VokSetAttributeRaw(box, "FONT", nullptr);
    if (c.live) recorder().live["leaf/FONT"] = "live";
    if (c.own) VokSetAttribute(leaf, "FONT", "own");
    if (c.inherited) VokSetAttribute(box, "FONT", "parent");
    if (c.fallback) recorder().defaults["leaf/FONT"] = "default";
    const char* got = VokGetAttribute(leaf, "FONT");
    if (c.expected) {
      EXPECT_STREQ(got, c.expected);
    } else {
      EXPECT_EQ(got, nullptr);
    }
  }
}

TEST_F(Attributes, InheritedAndLocalReadersSkipLiveAndDefaultValues) {
  // Both readers work on stored values only, so neither the live font nor the default colour may
  // show up.
  recorder().live["leaf/FONT"] = "live";
  recorder().defaults["leaf/BGCOLOR"] = "1 2 3";
  VokSetAttribute(dialog, "FONT", "dialog font");
  EXPECT_STREQ(VokGetAttributeInherited(leaf, "FONT"), "dialog font");
  EXPECT_EQ(VokGetAttributeLocal(leaf, "FONT"), nullptr);
  EXPECT_EQ(VokGetAttributeInherited(leaf, "BGCOLOR"), nullptr);
  EXPECT_EQ(VokGetAttributeInherited(nullptr, "FONT"), nullptr);
  EXPECT_EQ(VokGetAttributeLocal(leaf, nullptr), nullptr);
}

TEST_F(Attributes, SevenNamesAreNeverInheritedInAnyCase) {
  // The seven names, then some of them in other case, since the test for exclusion ignores case.
  const char* never[] = {"SIZE",      "RASTERSIZE", "X",          "Y", "VALUE", "TITLE",
                         "ALIGNMENT", "size",       "RasterSize", "x", "title", "Alignment"};
  for (const char* name : never) {
    // Set on the dialog, two levels above leaf, so leaf would find it if the name were inherited.
    VokSetAttribute(dialog, name, "parent value");
    EXPECT_EQ(VokGetAttribute(leaf, name), nullptr) << name;
    EXPECT_EQ(vokIsInheritable(name), 0) << name;
    VokSetAttribute(dialog, name, nullptr);
  }
  // "SIZES" and "XX" only begin like excluded names, so they are inherited as usual.
  const char* inherited[] = {"FONT", "BGCOLOR", "SIZES", "XX", "ACTIVE"};
  for (const char* name : inherited) {
    VokSetAttribute(dialog, name, "parent value");
    EXPECT_STREQ(VokGetAttribute(leaf, name), "parent value") << name;
    VokSetAttribute(dialog, name, nullptr);
  }
  EXPECT_EQ(vokIsInheritable(nullptr), 1);
}

TEST(Inheritable, OnlyTheWholeNameInAnyCaseIsExcluded) {
  // Shortened names such as "SIZ", longer ones such as "SIZES" and other words with the same first
  // letter, such as "YES", must all stay inheritable. A comparison of prefixes or first letters
  // alone would fail here.
  struct Case {
    const char* name;
    int inheritable;
  } cases[] = {
      {"sIzE", 0},     {"rastersize", 0}, {"Value", 0},   {"aLiGnMeNt", 0}, {"y", 0},
      {"", 1},         {"SIZ", 1},        {"SIZES", 1},   {"RASTER", 1},    {"RASTERSIZE2", 1},
      {"VAL", 1},      {"VALUES", 1},     {"VISIBLE", 1}, {"TITL", 1},      {"TITLEBAR", 1},
      {"ALIGN", 1},    {"ACTION", 1},     {"X1", 1},      {"YES", 1},       {"_SIZE", 1},
      {"\xd3SIZE", 1}, {"S\xc9ZE", 1}, // Latin-1 letters are not folded
  };
  for (const Case& c : cases)
    EXPECT_EQ(vokIsInheritable(c.name), c.inheritable) << c.name;
}

TEST_F(Attributes, NamesAreCaseSensitiveInTheTable) {
  // The table compares names exactly, although the check for excluded names folds case.
  VokSetAttribute(leaf, "FONT", "upper");
  EXPECT_EQ(VokGetAttributeLocal(leaf, "font"), nullptr);
}

TEST_F(Attributes, SetDispatchesEvenForNullAndKeepsTheCallersPointer) {
  // Static, because the plain setter stores this pointer and not a copy; the text has to outlive
  // the entry.
  static const char value[] = "10";
  VokSetAttribute(leaf, "X", value);
  // Compares addresses, not texts: the very pointer passed in must come back.
  EXPECT_EQ(VokGetAttributeLocal(leaf, "X"), value);
  VokSetAttribute(leaf, "X", nullptr);
  EXPECT_EQ(VokGetAttributeLocal(leaf, "X"), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"set leaf X=10", "set leaf X=(null)"}));
  // A null element or a null name does nothing, so the count of calls stays at 2.
  VokSetAttribute(nullptr, "X", "1");
  VokSetAttribute(leaf, nullptr, "1");
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(Attributes, CopiedValuesDoNotDependOnTheCallersText) {
  std::string text = "abc";
  VokSetAttributeCopy(leaf, "TITLE", text.c_str());
  text = "xyz";
  EXPECT_STREQ(VokGetAttributeLocal(leaf, "TITLE"), "abc");
  // Setting the held pointer again must not free it.
  VokSetAttribute(leaf, "TITLE", VokGetAttributeLocal(leaf, "TITLE"));
  // Source and old value are the same memory here, so the copy has to be made before the old value
  // is freed.
  VokSetAttributeCopy(leaf, "TITLE", VokGetAttributeLocal(leaf, "TITLE"));
  EXPECT_STREQ(VokGetAttributeLocal(leaf, "TITLE"), "abc");
}

TEST_F(Attributes, RawSettersStoreWithoutDispatch) {
  // Not a text at all: the raw setter can hold any pointer, and it is only compared as an address
  // below.
  int record = 0;
  VokSetAttributeRaw(leaf, "_STATE", &record);
  EXPECT_EQ(static_cast<const void*>(VokGetAttributeLocal(leaf, "_STATE")), &record);
  VokSetAttributeRawCopy(leaf, "NOTE", "kept");
  EXPECT_STREQ(VokGetAttributeLocal(leaf, "NOTE"), "kept");
  VokSetAttributeRawCopy(leaf, "NOTE", nullptr);
  EXPECT_EQ(VokGetAttributeLocal(leaf, "NOTE"), nullptr);
  VokSetAttributeRaw(nullptr, "NOTE", "x");
  EXPECT_TRUE(calls().empty());
}

TEST_F(Attributes, DriverMayDeclineAValueOnAMappedElement) {
  // Makes the recording driver answer that the toolkit need not store the value. The answer counts
  // only for a mapped element.
  recorder().keepValues = 0;
  VokSetAttribute(leaf, "A", "unmapped");
  EXPECT_STREQ(VokGetAttributeLocal(leaf, "A"), "unmapped");
  // Any non-null native pointer makes the element count as mapped; 7 stands for no window.
  vokElementSetNative(leaf, reinterpret_cast<void*>(7));
  VokSetAttribute(leaf, "B", "mapped");
  EXPECT_EQ(VokGetAttributeLocal(leaf, "B"), nullptr);
  // Taken back before the teardown, so that the element is destroyed as an unmapped one.
  vokElementSetNative(leaf, nullptr);
}

TEST_F(Attributes, ClassSetAttrFindsTheValueAlreadyStored) {
  // Static, because a member function of a local struct cannot use the ordinary local variables
  // around it.
  static std::string seen;
  struct Probe {
    static void setAttr(VokElement* e, const char* name, const char*) {
      // Reads the value through the element during the call, which shows that storing comes before
      // the class method. The check for null avoids assigning a null pointer to the string.
      seen = VokGetAttributeLocal(e, name) ? VokGetAttributeLocal(e, name) : "(null)";
    }
  };
  VokClass* cls = vokClassNew("probe", nullptr);
  vokClassSetMethod(cls, "SETATTR", vokFn(Probe::setAttr));
  VokElement* e = VokCreateByClass("probe");
  VokSetAttributeCopy(e, "COLOR", "9 9 9");
  EXPECT_EQ(seen, "9 9 9");
  VokDestroy(e);
}

TEST_F(Attributes, TypedReaders) {
  // The same text as each reader sees it. The boolean folds case and gives -1 for other words,
  // while the integer is 1 only for exact "YES" or "ON". The second integer follows an 'x' that
  // comes directly after the first: "10x 20" gives 20, but "10 x20" gives 0.
  struct Case {
    const char* value;
    int boolean, integer, second;
    float real;
  } cases[] = {
      {"YES", 1, 1, 0, 0.0f},
      {"yes", 1, 0, 0, 0.0f},
      {"ON", 1, 1, 0, 0.0f},
      {"oN", 1, 0, 0, 0.0f},
      {"NO", 0, 0, 0, 0.0f},
      {"off", 0, 0, 0, 0.0f},
      {"maybe", -1, 0, 0, 0.0f},
      {"320x240", -1, 320, 240, 320.0f},
      {"50x", -1, 50, 0, 50.0f},
      {" 7", -1, 7, 0, 7.0f},
      {"-3.5", -1, -3, 0, -3.5f},
      {"", -1, 0, 0, 0.0f},
      {"x12", -1, 0, 0, 0.0f},
      {"10x 20", -1, 10, 20, 10.0f},
      {"10 x20", -1, 10, 0, 10.0f},
      // Numbers beyond the int range are clamped.
      {"99999999999x-99999999999", -1, 2147483647, -2147483647 - 1, 99999999999.0f},
  };
  for (const Case& c : cases) {
    VokSetAttribute(leaf, "V1", c.value);
    EXPECT_EQ(VokGetAttributeBool(leaf, "V1"), c.boolean) << c.value;
    EXPECT_EQ(VokGetAttributeInt(leaf, "V1"), c.integer) << c.value;
    EXPECT_EQ(VokGetAttributeSecondInt(leaf, "V1"), c.second) << c.value;
    EXPECT_FLOAT_EQ(VokGetAttributeFloat(leaf, "V1"), c.real) << c.value;
  }
  // Without a value the boolean reader answers -1, so callers can tell "not set" from "NO"; the
  // number readers answer 0 for both.
  EXPECT_EQ(VokGetAttributeBool(leaf, "UNSET"), -1);
  EXPECT_EQ(VokGetAttributeInt(leaf, "UNSET"), 0);
  EXPECT_EQ(VokGetAttributeSecondInt(leaf, "UNSET"), 0);
  EXPECT_EQ(VokGetAttributeFloat(leaf, "UNSET"), 0.0f);
  EXPECT_EQ(VokGetAttributeBool(nullptr, "V1"), -1);
  EXPECT_EQ(VokGetAttributeInt(nullptr, "V1"), 0);
}

// The leading-integer reader in base 10 and in strtol's base 0 (as the
// driver reads tab sizes and carets), both clamped to int.
TEST_F(Attributes, IntegerReaderInBothBases) {
  // For each base, whether a number was found, its value and where reading stopped. "0x1F,2" is 0
  // in base 10 with "x1F,2" left over, but 31 in base 0 with ",2" left.
  struct Case {
    const char* text;
    int base;
    bool ok;
    int value;
    const char* rest;
  } cases[] = {
      {"0x1F,2", 10, true, 0, "x1F,2"},
      {"0x1F,2", 0, true, 31, ",2"},
      {"010", 10, true, 10, ""},
      {"010", 0, true, 8, ""},
      {" -12a", 10, true, -12, "a"},
      {" -12a", 0, true, -12, "a"},
      {"99999999999", 0, true, 2147483647, ""},
      {"-0x99999999999", 0, true, -2147483647 - 1, ""},
      {"", 0, false, 0, ""},
      {"x1", 10, false, 0, "x1"},
  };
  for (const Case& c : cases) {
    int value = 0;
    // Starts at the text itself, so rows without a number expect the whole text as the rest.
    const char* rest = c.text;
    EXPECT_EQ(vokParseIntBase(c.text, c.base, &value, &rest), c.ok) << c.text << " " << c.base;
    EXPECT_EQ(value, c.value) << c.text << " " << c.base;
    EXPECT_STREQ(rest, c.rest) << c.text << " " << c.base;
    if (c.base == 10) {
      int plain = 0;
      // The plain reader must agree with base 10, and it accepts null when the caller does not
      // need the rest.
      EXPECT_EQ(vokParseInt(c.text, &plain, nullptr), c.ok) << c.text;
      EXPECT_EQ(plain, c.value) << c.text;
    }
  }
}

TEST_F(Attributes, ParseColorTakesThreeNumbersOrAColourElementName) {
  // Components are not limited to 255: "300 0 1000" is accepted as it stands.
  struct Case {
    const char* text;
    int ok;
    unsigned r, g, b;
  } cases[] = {
      {"1 2 3", 1, 1, 2, 3},
      {"300 0 1000", 1, 300, 0, 1000},
      {"  10   20 30 ", 1, 10, 20, 30},
      {"10 20", 0, 7, 7, 7},
      {"red", 0, 7, 7, 7},
      {"", 0, 7, 7, 7},
      {"leaf", 0, 7, 7, 7},             // an element that is no colour
      {"-1 0 0", 1, 4294967295u, 0, 0}, // as "%u" reads it
      {"99999999999 1 2", 1, 4294967295u, 1, 2},
      {"1 2 x", 0, 7, 7, 7},
  };
  for (const Case& c : cases) {
    // The 7s show whether the outputs were written. "1 2 x" fails only at the third number, yet
    // all three must still be 7, so nothing is stored until the whole text has been read.
    unsigned r = 7, g = 7, b = 7;
    EXPECT_EQ(VokParseColor(c.text, &r, &g, &b), c.ok) << c.text;
    EXPECT_EQ(r, c.r) << c.text;
    EXPECT_EQ(g, c.g) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
  }
  unsigned r = 7, g = 7, b = 7;
  EXPECT_EQ(VokParseColor(nullptr, &r, &g, &b), 0);
  // The same word "red" failed in the table above; it is a colour only once an element of that
  // name exists.
  VokElement* red = VokCreateColor(255, 0, 0);
  VokSetName("red", red);
  EXPECT_EQ(VokParseColor("red", &r, &g, &b), 1);
  EXPECT_EQ(r, 255u);
  EXPECT_EQ(g, 0u);
  EXPECT_EQ(b, 0u);
  VokSetAttribute(dialog, "FGCOLOR", "red");
  // Sets the outputs to something other than red, so the next checks cannot pass on leftovers.
  r = g = b = 1;
  // Combines two steps: leaf inherits the text "red" from the dialog, and that name then leads to
  // the colour element.
  EXPECT_EQ(VokGetAttributeRgb(leaf, "FGCOLOR", &r, &g, &b), 1);
  EXPECT_EQ(r, 255u);
  EXPECT_EQ(VokGetAttributeRgb(leaf, "MISSING", &r, &g, &b), 0);
  // The colour element is not part of the dialog's tree, so the teardown would not reach it.
  VokDestroy(red);
}

TEST_F(Attributes, FormatSetterStoresACopyAndCutsAtItsBuffer) {
  // The result is the length of the stored text: "0.500000" has 8 characters.
  EXPECT_EQ(VokSetAttributeFormat(leaf, "POSX", "%f", 0.5), 8);
  EXPECT_STREQ(VokGetAttributeLocal(leaf, "POSX"), "0.500000");
  std::string huge(40000, 'z');
  // The result is the length after cutting, 32767, and not the 40000 that the format would have
  // produced.
  EXPECT_EQ(VokSetAttributeFormat(leaf, "BIG", "%s", huge.c_str()), 32767);
  EXPECT_EQ(std::string(VokGetAttributeLocal(leaf, "BIG")), huge.substr(0, 32767));
  EXPECT_EQ(VokSetAttributeFormat(nullptr, "BIG", "%d", 1), 0);
}

TEST_F(Attributes, ListingShowsEveryOwnAttributeInTableOrder) {
  VokElement* e = VokCreateUser();
  VokSetAttribute(e, "A", "1");
  VokSetAttribute(e, "B", "x");
  EXPECT_STREQ(VokGetAllAttributes(e), "A=\"1\",B=\"x\"");
  // A live driver value replaces the stored one; a pointer prints as %p.
  recorder().live["user/B"] = "live";
  static int handle;
  // WID is one of the pointer attributes. The listing prints its address and must not follow it as
  // a text.
  VokSetAttributeRaw(e, "WID", &handle);
  char pointer[32];
  snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(&handle));
  std::string listing = VokGetAllAttributes(e);
  // Looks for single entries instead of comparing the whole text, so the check does not depend on
  // where the table puts WID.
  EXPECT_NE(listing.find("B=\"live\""), std::string::npos) << listing;
  EXPECT_NE(listing.find(std::string("WID=\"") + pointer + "\""), std::string::npos) << listing;
  // Null means that there is no element; an element without attributes gives an empty text.
  EXPECT_EQ(VokGetAllAttributes(nullptr), nullptr);
  VokElement* empty = VokCreateUser();
  EXPECT_STREQ(VokGetAllAttributes(empty), "");
  VokDestroy(e);
  VokDestroy(empty);
}

TEST_F(Attributes, ListingStopsAtTheLastWholeEntryThatFits) {
  VokElement* e = VokCreateUser();
  std::string value(1000, 'v');
  // The names run from N10 to N29, all three characters long, so every entry has the same length.
  for (int i = 0; i < 20; i++)
    VokSetAttributeCopy(e, ("N" + std::to_string(10 + i)).c_str(), value.c_str());
  std::string listing = VokGetAllAttributes(e);
  // Each entry N<dd>="v..." is 1006 characters, joined by commas: ten fit.
  EXPECT_EQ(listing.size(), 10u * 1007 - 1);
  // Ending in a quote means that no entry was cut short and no comma was left hanging.
  EXPECT_EQ(listing.back(), '"');
  VokDestroy(e);
}

// The result is exactly -1, 0 or 1, not just a sign. In the last check '_' is 0x5F: below 'a'
// (0x61), which gives -1, but above 'A' (0x41), so folding to capitals would turn the order round.
TEST(CompareNoCase, OrdersByFirstDifferingCharacter) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "A", 1},
      {"ab", "abc", -1}, {"", "", 0},        {"x", "", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VokCompareNoCase(c.a, c.b), c.expected) << c.a << "/" << c.b;
  const char* same = "Same";
  EXPECT_EQ(VokCompareNoCase(same, same), 0);
  // Only ASCII letters fold, as in the C locale: Latin-1 capitals do not.
  EXPECT_EQ(VokCompareNoCase("\xc9", "\xe9"), -1);
  // Letters fold to small ones: '_' lies between the capitals and the small letters.
  EXPECT_EQ(VokCompareNoCase("_", "A"), -1);
}

TEST(PointerAttributes, KnownNamesOnly) {
  for (const char* name : {"CONID", "WID", "HFONT", "NATIVEPARENT", "PREVIEWDC", "HINSTANCE",
                           "voklua_object_table", "lua5_state_context"})
    EXPECT_EQ(vokIsPointerAttribute(name), 1) << name;
  // The match is on exact case, so "wid" is an ordinary name, and so is a name that merely looks
  // internal.
  for (const char* name : {"wid", "TITLE", "_RZ_CANVAS"})
    EXPECT_EQ(vokIsPointerAttribute(name), 0);
}

} // namespace
