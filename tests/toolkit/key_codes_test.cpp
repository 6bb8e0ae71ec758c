// The key code table: the codes the extra controls compare with, and the
// order in which repeated codes stand (the first name of a code wins).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/vok_keys.h"

namespace {

struct Entry {
  const char* name;
  int code;
};

#define VOK_KEY_ENTRY(name, code) {#name, code},
// The table macro applies the entry macro to each key, so the array keeps the table's own order
// and each name is the key's identifier turned into text.
const Entry kTable[] = {VOK_KEY_TABLE(VOK_KEY_ENTRY)};
#undef VOK_KEY_ENTRY

TEST(KeyCodes, CodesTheControlsCompareWith) {
  const std::map<std::string, int> expected = {
      {"K_TAB", 9},     {"K_CR", 13},      {"K_ESC", 27},     {"K_SP", 32},     {"K_sCR", 270},
      {"K_sTAB", 271},  {"K_F2", 316},     {"K_HOME", 327},   {"K_UP", 328},    {"K_PGUP", 329},
      {"K_LEFT", 331},  {"K_RIGHT", 333},  {"K_END", 335},    {"K_DOWN", 336},  {"K_PGDN", 337},
      {"K_DEL", 339},   {"K_cLEFT", 371},  {"K_cRIGHT", 372}, {"K_cEND", 373},  {"K_cHOME", 375},
      {"K_cUP", 397},   {"K_cDOWN", 401},  {"K_sHOME", 456},  {"K_sUP", 457},   {"K_sPGUP", 458},
      {"K_sLEFT", 459}, {"K_sRIGHT", 460}, {"K_sEND", 461},   {"K_sDOWN", 462}, {"K_sPGDN", 463},
      {"K_BS", 8},      {"K_cF10", 359},   {"K_F5", 319},     {"K_mA", 286},    {"K_cA", 1},
      {"K_mZ", 300},    {"K_m0", 385},     {"K_F11", 389},    {"K_mF12", 396},  {"K_PAUSE", 326},
  };
  std::map<std::string, int> table;
  for (const Entry& e : kTable)
    table.emplace(e.name, e.code);
  for (const auto& [name, code] : expected) {
    // The check must stop the test here, because indexing the map with an absent name would insert
    // it with code 0.
    ASSERT_TRUE(table.count(name)) << name;
    EXPECT_EQ(table[name], code) << name;
  }
  // The constants of the header must agree with the table's codes too.
  EXPECT_EQ(K_cF10, 359);
  EXPECT_EQ(K_HOME, 327);
}

TEST(KeyCodes, TableHasEveryNameOnceAndFirstNamesOfRepeatedCodes) {
  EXPECT_EQ(sizeof kTable / sizeof kTable[0], static_cast<size_t>(VOK_KEY_TABLE_SIZE));
  std::set<std::string> names;
  std::map<int, std::string> firstName;
  for (const Entry& e : kTable) {
    // The insertion reports false for a name already in the set, which is how a repeated name
    // shows up.
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    // A later name with the same code is ignored by emplace, so the map keeps the first one in
    // table order.
    firstName.emplace(e.code, e.name);
  }
  EXPECT_EQ(firstName[8], "K_BS");
  EXPECT_EQ(firstName[96], "K_grave");
  // Both ends of the table are pinned, so an entry put before the first or after the last is
  // noticed.
  EXPECT_EQ(std::string(kTable[0].name), "K_exclam");
  EXPECT_EQ(std::string(kTable[VOK_KEY_TABLE_SIZE - 1].name), "K_mF12");
}

} // namespace
