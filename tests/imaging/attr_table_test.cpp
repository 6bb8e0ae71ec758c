/*
 * Checks an attribute table that maps names to typed arrays, kept in hash buckets with chained
 * entries. Most tests build a small table, change it through the C functions and read it back,
 * looking into the entry count or buckets where the calls alone would not show the effect. Tables
 * are held by an owning pointer, so they are destroyed even when an assertion leaves a test early.
 * The walk helper turns the table's callback into a list of names, which shows the chain order and
 * early stopping. A parameterised test covers the rule for reading with an expected type and
 * count.
 */
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
struct TableDeleter {
  void operator()(ZqAttribTable* t) const { zqAttribTableDestroy(t); }
};
using Table = std::unique_ptr<ZqAttribTable, TableDeleter>;

// Collects the names in the order of the walk, ending after stop_after names; a negative number
// walks the whole table.
std::vector<std::string> namesInOrder(const ZqAttribTable* t, int stop_after = -1) {
  struct Walk {
    std::vector<std::string> names;
    int stop_after;
  } walk{{}, stop_after};
  // A lambda without captures can serve as a plain function pointer, so the list and the limit
  // travel through the user pointer.
  zqAttribTableForEach(t, &walk,
                       [](void* user, int index, const char* name, int, int, const void*) {
                         auto* w = static_cast<Walk*>(user);
                         // The index must count entries from 0 without gaps, across buckets too.
                         EXPECT_EQ(index, int(w->names.size()));
                         w->names.push_back(name);
                         // The name is stored before the limit is tested, so a limit of 1 yields
                         // one name, not none. Answering 1 goes on and 0 stops.
                         return w->stop_after < 0 || int(w->names.size()) < w->stop_after ? 1 : 0;
                       });
  return walk.names;
}
} // namespace

TEST(AttribTable, SettingTwiceKeepsOneEntryWithTheSecondValue) {
  Table t(zqAttribTableCreate(0));
  // Asking for 0 buckets gives the default of 101.
  ASSERT_EQ(t->data.bucket_count, 101);
  // The counts include the terminating zero: 5 + 1 for the first text, 6 + 1 for the second. The
  // member function must reach the same entry as the C function.
  zqAttribTableSet(t.get(), "Description", ZQ_BYTE, 6, "first");
  t->Set("Description", ZQ_BYTE, 7, "second");
  EXPECT_EQ(t->data.entry_count, 1);
  int type = -1, count = 0;
  auto* v = static_cast<const char*>(zqAttribTableGet(t.get(), "Description", &type, &count));
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "second");
  EXPECT_EQ(type, ZQ_BYTE);
  EXPECT_EQ(count, 7);
}

// A single bucket forces the three names into one chain. New entries go to the front, hence C, B,
// A.
TEST(AttribTable, ReplacingTheMiddleOfOneChainKeepsTheOthers) {
  Table t(zqAttribTableCreate(1));
  int a = 1, b = 2, c = 3, b2 = 20;
  zqAttribTableSet(t.get(), "A", ZQ_INT, 1, &a);
  zqAttribTableSet(t.get(), "B", ZQ_INT, 1, &b);
  zqAttribTableSet(t.get(), "C", ZQ_INT, 1, &c);
  EXPECT_EQ(namesInOrder(t.get()), (std::vector<std::string>{"C", "B", "A"}));
  // B sits in the middle, so a faulty relinking would lose A or C or change the order.
  zqAttribTableSet(t.get(), "B", ZQ_INT, 1, &b2);
  EXPECT_EQ(namesInOrder(t.get()), (std::vector<std::string>{"C", "B", "A"}));
  int v = 0;
  ASSERT_TRUE(zqAttribTableGetInt(t.get(), "A", &v));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(zqAttribTableGetInt(t.get(), "B", &v));
  EXPECT_EQ(v, 20);
  ASSERT_TRUE(zqAttribTableGetInt(t.get(), "C", &v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(t->data.entry_count, 3);
}

TEST(AttribTable, NullDataGivesZeroValues) {
  Table t(zqAttribTableCreate(7));
  // Null data is no error: the entry is made with its four bytes set to zero.
  ASSERT_NE(zqAttribTableSet(t.get(), "Zero", ZQ_BYTE, 4, nullptr), nullptr);
  int count = 0;
  auto* v = static_cast<const unsigned char*>(zqAttribTableGet(t.get(), "Zero", nullptr, &count));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(v[i], 0);
}

// Names differing just in case are two entries, and setting one leaves the other alone.
TEST(AttribTable, NamesAreCaseSensitive) {
  Table t(zqAttribTableCreate(0));
  float g1 = 1.0f, g2 = 2.2f;
  zqAttribTableSet(t.get(), "Gamma", ZQ_FLOAT, 1, &g1);
  zqAttribTableSet(t.get(), "gamma", ZQ_FLOAT, 1, &g2);
  EXPECT_EQ(t->data.entry_count, 2);
  float v = 0;
  ASSERT_TRUE(zqAttribTableGetFloat(t.get(), "gamma", &v));
  EXPECT_FLOAT_EQ(v, 2.2f);
}

TEST(AttribTable, ForEachStopsWhenTheFunctionAnswersZero) {
  Table t(zqAttribTableCreate(0));
  for (const char* n : {"x", "y", "z"})
    zqAttribTableSet(t.get(), n, ZQ_BYTE, 1, nullptr);
  EXPECT_EQ(namesInOrder(t.get(), 1).size(), 1u);
  EXPECT_EQ(namesInOrder(t.get()).size(), 3u);
}

TEST(AttribTable, UnsetRemoveAllAndUnknownNames) {
  Table t(zqAttribTableCreate(0));
  zqAttribTableUnSet(t.get(), "Missing"); // empty table: nothing happens
  zqAttribTableSet(t.get(), "A", ZQ_BYTE, 2, "a");
  zqAttribTableSet(t.get(), "B", ZQ_BYTE, 2, "b");
  // The table now has entries, so this time an unknown name is looked for among real ones and must
  // leave the count at 2.
  zqAttribTableUnSet(t.get(), "Missing");
  EXPECT_EQ(t->data.entry_count, 2);
  zqAttribTableUnSet(t.get(), "A");
  EXPECT_EQ(zqAttribTableGet(t.get(), "A", nullptr, nullptr), nullptr);
  EXPECT_EQ(t->data.entry_count, 1);
  // Empties the table but keeps it alive, unlike destroying it.
  zqAttribTableRemoveAll(t.get());
  EXPECT_EQ(t->data.entry_count, 0);
  EXPECT_EQ(zqAttribTableGet(t.get(), "B", nullptr, nullptr), nullptr);
  zqAttribTableSet(t.get(), "C", ZQ_BYTE, 2, "c"); // still usable
  EXPECT_NE(zqAttribTableGet(t.get(), "C", nullptr, nullptr), nullptr);
}

TEST(AttribTable, HashPlacesNamesByTheSixteenBitPolynomial) {
  // "ab": h = 'b' + 31 * 'a' = 98 + 3007 = 3105; in 101 buckets: 3105 % 101 = 75.
  Table t(zqAttribTableCreate(101));
  // 3105 is below 65536, so this name doesn't show the sixteen-bit wrap-around. A different hash
  // would put it in another bucket and change the order of a walk.
  zqAttribTableSet(t.get(), "ab", ZQ_BYTE, 1, nullptr);
  EXPECT_NE(t->data.buckets[75], nullptr);
  EXPECT_STREQ(t->data.buckets[75]->name, "ab");
}

// What is stored, what is asked for, and whether the two should match.
struct TypedCase {
  const char* label;
  int stored_type;
  int stored_count;
  int asked_type;
  int asked_count;
  bool found;
};

class AttribTyped : public ::testing::TestWithParam<TypedCase> {};

// A value is found if its type is the same and it holds at least as many elements as asked. The
// reported count is the stored one: asking for 4 of 6 answers 6.
TEST_P(AttribTyped, AnotherTypeOrAShorterCountIsAbsent) {
  const TypedCase& c = GetParam();
  Table t(zqAttribTableCreate(0));
  // Null data is enough, as the outcome depends on type and count, not on the values.
  zqAttribTableSet(t.get(), "Value", c.stored_type, c.stored_count, nullptr);
  int count = -1;
  const void* v = zqAttribTableGetTyped(t.get(), "Value", c.asked_type, c.asked_count, &count);
  EXPECT_EQ(v != nullptr, c.found);
  if (c.found) {
    EXPECT_EQ(count, c.stored_count);
  }
}

// The labels become part of the test names, where googletest accepts just letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttribTyped,
    ::testing::Values(TypedCase{"exact", ZQ_FLOAT, 1, ZQ_FLOAT, 1, true},
                      TypedCase{"longer", ZQ_INT, 6, ZQ_INT, 4, true},
                      TypedCase{"shorter", ZQ_FLOAT, 2, ZQ_FLOAT, 6, false},
                      TypedCase{"bytes_as_float", ZQ_BYTE, 2, ZQ_FLOAT, 1, false},
                      TypedCase{"int_as_float", ZQ_INT, 1, ZQ_FLOAT, 1, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The same text is stored with 4 bytes, zero included, and with 3, without it. The second can't be
// handed out as a C string, because a reader would run past its end.
TEST(AttribTyped, TextNeedsItsTerminatingZero) {
  Table t(zqAttribTableCreate(0));
  zqAttribTableSet(t.get(), "Good", ZQ_BYTE, 4, "DPI");
  zqAttribTableSet(t.get(), "Unterminated", ZQ_BYTE, 3, "DPI");
  zqAttribTableSet(t.get(), "Number", ZQ_INT, 1, nullptr);
  EXPECT_STREQ(zqAttribTableGetText(t.get(), "Good"), "DPI");
  EXPECT_EQ(zqAttribTableGetText(t.get(), "Unterminated"), nullptr);
  EXPECT_EQ(zqAttribTableGetText(t.get(), "Number"), nullptr);
  // A failed read must leave the caller's variable as it was, so a default put there beforehand
  // survives.
  int v = 7;
  EXPECT_FALSE(zqAttribTableGetInt(t.get(), "Good", &v));
  EXPECT_EQ(v, 7);
}
