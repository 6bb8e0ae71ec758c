// The attribute-list parser behind VokSetAttributes: what each text stores
// and which setter calls it makes, in order.
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_hash.h"

namespace {

using vok_test::ToolkitTest;

class AttributeList : public ToolkitTest {};

// One input text with its two expected results. A name without a value appears in dispatched as
// "B=(null)" but not in stored, as null removes the entry.
struct Case {
  const char* text;
  std::vector<std::string> dispatched; // setter calls in order
  std::vector<std::pair<std::string, std::string>> stored;
};

TEST_F(AttributeList, TableOfTexts) {
  // Longer than the parser keeps of one word: of the 300 characters the first 255 are stored and
  // the rest are dropped.
  const std::string longWord(300, 'w');
  // The table holds only a pointer into this string, so it has to live as long as the cases do.
  const std::string longText = "T=" + longWord;
  const Case cases[] = {
      {"SIZE=50x, TITLE=\"a b\", EXPAND=NO",
       {"SIZE=50x", "TITLE=a b", "EXPAND=NO"},
       {{"SIZE", "50x"}, {"TITLE", "a b"}, {"EXPAND", "NO"}}},
      {"", {}, {}},
      {"   \t\n", {}, {}},
      {"A=1, B", {"A=1", "B=(null)"}, {{"A", "1"}}},
      {"A = 1 ,B= 2", {"A=1", "B=2"}, {{"A", "1"}, {"B", "2"}}},
      {"T=\"x=1, y=2\"", {"T=x=1, y=2"}, {{"T", "x=1, y=2"}}},
      {"T=\"a\\b\"", {"T=a\\b"}, {{"T", "a\\b"}}},
      {"T=\"unterminated", {"T=unterminated"}, {{"T", "unterminated"}}},
      {"T=\"\"", {"T="}, {{"T", ""}}},
      {"A B=1", {"B=1"}, {{"B", "1"}}}, // a second word before '=' replaces the name
      {"A=1 2", {"A=2"}, {{"A", "2"}}}, // a second word after '=' replaces the value
      {",,A=1,,", {"A=1"}, {{"A", "1"}}},
      {"=1", {}, {}},
      {"T=\xc9rro", {"T=\xc9rro"}, {{"T", "\xc9rro"}}}, // Latin-1 letters belong to words
      {"A=\x01x", {"A=x"}, {{"A", "x"}}},
      {longText.c_str(), {"T=" + longWord.substr(0, 255)}, {{"T", longWord.substr(0, 255)}}},
  };
  for (const Case& c : cases) {
    // A new element for each text, so that the number of entries counts only what this text
    // stored.
    VokElement* e = VokCreateUser();
    // Drops what creating the element recorded, leaving only the setter calls.
    calls().clear();
    EXPECT_EQ(VokSetAttributes(e, c.text), e);
    std::vector<std::string> expected;
    // The recorder names an element without a name by its class, hence the "user" in front.
    for (const std::string& d : c.dispatched)
      expected.push_back("set user " + d);
    EXPECT_EQ(calls(), expected) << c.text;
    for (const auto& [name, value] : c.stored) {
      const char* got = VokGetAttributeLocal(e, name.c_str());
      ASSERT_NE(got, nullptr) << c.text << " " << name;
      EXPECT_EQ(value, got) << c.text;
    }
    // Catches entries that the lookups by name would miss, such as one stored for a stray word.
    EXPECT_EQ(e->attributes->entryCount, c.stored.size()) << c.text;
    VokDestroy(e);
  }
}

TEST_F(AttributeList, ValuesAreCopiedAndABareNameRemovesTheOldValue) {
  VokElement* e = VokCreateUser();
  std::string text = "A=1, B=2";
  VokSetAttributes(e, text.c_str());
  // Overwrites the text in place with '#', so a value that still pointed into it would no longer
  // read "1".
  text.assign(text.size(), '#');
  EXPECT_STREQ(VokGetAttributeLocal(e, "A"), "1");
  // A bare name sets null, which removes the value stored before.
  VokSetAttributes(e, "B");
  EXPECT_EQ(VokGetAttributeLocal(e, "B"), nullptr);
  VokDestroy(e);
}

TEST_F(AttributeList, NullArgumentsDoNothing) {
  EXPECT_EQ(VokSetAttributes(nullptr, "A=1"), nullptr);
  VokElement* e = VokCreateUser();
  // Creation may have recorded calls; after this the list shows only what the null text causes.
  calls().clear();
  EXPECT_EQ(VokSetAttributes(e, nullptr), e);
  EXPECT_TRUE(calls().empty());
  VokDestroy(e);
}

} // namespace
