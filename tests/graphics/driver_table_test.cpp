// The default driver table and the named driver attributes.
#include <cstring>
#include <set>
#include <string>

#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"

namespace {
// Copies slot i out as raw bytes, which treats RzDriverTable as an unbroken run of function
// pointers of one size. A member of another size would shift the number of every slot after it.
bool slotIsNull(const RzDriverTable& t, int i) {
  void (*slot)();
  memcpy(&slot, (const char*)&t + i * sizeof slot, sizeof slot);
  return slot == nullptr;
}
} // namespace

TEST(DriverTable, DefaultsLeaveExactlyTheDocumentedSlotsNull) {
  RzCanvasRecord record;
  // The 0xAB fill makes every slot non-null beforehand, so a null found later was written by
  // rzInitDefaultTable and not left over from the stack.
  memset(&record, 0xAB, sizeof record);
  rzInitDefaultTable(&record);
  // 12 + 2 + 13 + 1 = 28 slot numbers. They follow the order of members in the table, so inserting
  // a member moves them.
  std::set<int> expected;
  for (int i = 16; i <= 27; i++)
    expected.insert(i);
  expected.insert(47);
  expected.insert(48);
  for (int i = 53; i <= 65; i++)
    expected.insert(i);
  expected.insert(67);
  std::set<int> nulls;
  for (int i = 0; i < RZ_DRIVER_SLOTS; i++)
    if (slotIsNull(record.table, i)) nulls.insert(i);
  EXPECT_EQ(nulls, expected);
  EXPECT_EQ(record.table.mark, &rzsimMark);
  EXPECT_EQ(record.table.rect, &rzsimRect);
  EXPECT_EQ(record.table.fontDim, &rzsimFontDim);
  EXPECT_EQ(record.table.textSize, &rzsimTextSize);
  // These defaults are called and not just compared: the first three hand their argument back,
  // createImage yields no image and update returns 0.
  EXPECT_EQ(record.table.lineWidth(7), 7);
  EXPECT_EQ(record.table.foreground(0x123456), 0x123456);
  EXPECT_DOUBLE_EQ(record.table.textOrientation(12.5), 12.5);
  EXPECT_EQ(record.table.createImage(3, 3), nullptr);
  EXPECT_EQ(record.table.update(), 0);
}

namespace {
std::string lastSet;
char stored[] = "stored value";
void setOne(const char* v) {
  lastSet = std::string("one:") + v;
}
void setTwo(const char* v) {
  lastSet = std::string("two:") + v;
}
char* getOne() {
  return stored;
}
RzAttribute one = {"HDC", nullptr, getOne};
RzAttribute two = {"USERLINESTYLE", setOne, nullptr};
// Shares its name with two but has another set function, so the prefix in lastSet tells which
// record was used.
RzAttribute twoAgain = {"USERLINESTYLE", setTwo, getOne};
} // namespace

TEST_F(RecordingCanvas, AttributesRegisterReplaceAndAreCaseSensitive) {
  open();
  RzCanvasRecord* r = record();
  rzRegisterAttribute(r, &one);
  rzRegisterAttribute(r, &two);
  int index = -1;
  EXPECT_EQ(rzFindAttribute(r, "USERLINESTYLE", &index), &two);
  EXPECT_EQ(index, 1);
  // The same name takes over the old place: the count stays 2 and the index stays 1.
  rzRegisterAttribute(r, &twoAgain);
  EXPECT_EQ(r->attributeCount, 2);
  EXPECT_EQ(rzFindAttribute(r, "USERLINESTYLE", &index), &twoAgain);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(rzFindAttribute(r, "hdc", nullptr), nullptr);

  lastSet.clear();
  rzSetAttribute("HDC", "x"); // no set function: nothing happens
  EXPECT_EQ(lastSet, "");
  EXPECT_STREQ(rzGetAttribute("HDC"), "stored value");
  rzSetAttribute("USERLINESTYLE", "2,4");
  EXPECT_EQ(lastSet, "two:2,4");
  rzSetAttributef("USERLINESTYLE", "%d-%s", 3, "z");
  EXPECT_EQ(lastSet, "two:3-z");
  EXPECT_EQ(rzGetAttribute("NOSUCH"), nullptr);
  rzSetAttribute("NOSUCH", "v");
  EXPECT_EQ(lastSet, "two:3-z");
}

TEST_F(RecordingCanvas, FormattedAttributeTextIsBounded) {
  open();
  rzRegisterAttribute(record(), &two);
  std::string huge(3000, 'q');
  rzSetAttributef("USERLINESTYLE", "%s", huge.c_str());
  // Of 3000 characters 1023 arrive, one short of 1024 for the closing null.
  EXPECT_EQ(lastSet, "one:" + std::string(1023, 'q'));
}

TEST_F(RecordingCanvas, AttributeTableRefusesMoreThanItHolds) {
  open();
  // The table hands back the very addresses it was given, so records and names are static to
  // outlive the test body.
  static RzAttribute many[RZ_MAX_ATTRIBUTES + 5];
  static char names[RZ_MAX_ATTRIBUTES + 5][16];
  for (int i = 0; i < RZ_MAX_ATTRIBUTES + 5; i++) {
    snprintf(names[i], sizeof names[i], "A%d", i);
    many[i] = {names[i], nullptr, nullptr};
    rzRegisterAttribute(record(), &many[i]);
  }
  EXPECT_EQ(record()->attributeCount, RZ_MAX_ATTRIBUTES);
  // With names counted from 0, A99 is the hundredth and last record held, and A100 is the first
  // one refused.
  EXPECT_EQ(rzFindAttribute(record(), "A99", nullptr), &many[99]);
  EXPECT_EQ(rzFindAttribute(record(), "A100", nullptr), nullptr);
}
