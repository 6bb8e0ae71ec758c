// The hash table: hashing, growth through the primes, value ownership,
// removal inside a bucket, iteration, and a randomised comparison with
// std::unordered_map.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/vok_hash.h"

namespace {

// Lets a unique_ptr release the table through vokTableFree, so a test that leaves early on a
// failed ASSERT still frees it.
struct TableDeleter {
  void operator()(VokHashTable* t) const { vokTableFree(t); }
};
using Table = std::unique_ptr<VokHashTable, TableDeleter>;

Table stringTable() {
  return Table(vokTableNew(VOK_TABLE_STRING_KEYS));
}

std::string key(int i) {
  return "key" + std::to_string(i);
}

TEST(HashTable, TextHashIsTimes31PlusSignedByte) {
  Table t = stringTable();
  struct Case {
    const char* key;
    uint32_t hash;
  } cases[] = {
      {"A", 65},    {"AB", 65 * 31 + 66},
      {"", 0},      {"\xe9", static_cast<uint32_t>(-23)}, // bytes above 127 count as negative
      {"Aa", 2112}, {"BB", 2112},
  };
  // "Aa" gives 65 * 31 + 97 = 2112 and "BB" gives 66 * 31 + 66 = 2112, so both land in bucket 2112
  // % 101 = 92. The byte \xe9 counts as 233 - 256 = -23; the remainder is taken of its unsigned
  // form, which gives bucket 45.
  for (const Case& c : cases) {
    uint32_t h = 0;
    uint32_t bucket = vokTableHash(t.get(), c.key, &h);
    EXPECT_EQ(h, c.hash) << c.key;
    EXPECT_EQ(bucket, c.hash % 101) << c.key;
  }
}

TEST(HashTable, HashOfLongKeysIsTheSameRecurrence) {
  Table t = stringTable();
  std::mt19937 rng(7);
  for (int round = 0; round < 200; round++) {
    std::string k;
    // Lengths run from 0 to 39 and the bytes from 1 to 255. Zero is left out because it would end
    // the key early for c_str() while the loop below still counted it. The fixed seed repeats the
    // same keys in every run.
    for (size_t n = rng() % 40; n > 0; n--)
      k.push_back(static_cast<char>(1 + rng() % 255));
    uint32_t expected = 0;
    for (char c : k)
      expected = expected * 31u + static_cast<uint32_t>(static_cast<signed char>(c));
    uint32_t h = 0;
    vokTableHash(t.get(), k.c_str(), &h);
    ASSERT_EQ(h, expected) << k.size();
  }
}

// The hash and length of texts of every length up to three steps of 16
// bytes, at every offset, ending just before an unreadable page: the hash
// reads in 16-byte steps and must neither read that page nor let the bytes
// after the terminator count.
TEST(HashTable, HashAndLengthOfTextsEndingAtAnUnreadablePage) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  // The second page loses all access, so a read even one byte past the first page stops the test
  // with a fault.
  ASSERT_EQ(mprotect(static_cast<char*>(map) + page, page, PROT_NONE), 0);
  char* end = static_cast<char*>(map) + page;
  // Bytes after the terminator are not zero, so that a weight wrongly
  // given to them would show.
  memset(map, 0x7f, page);
  std::mt19937 rng(11);
  for (size_t n = 0; n <= 48; n++) {
    for (size_t gap = 0; gap < 20; gap++) {
      // The terminator lands at end - 1 - gap. With n = 5 and gap = 0 the text starts at end - 6
      // and its terminator is the last readable byte. Twenty gaps cover every position within a
      // 16-byte step.
      char* text = end - 1 - n - gap;
      for (size_t i = 0; i < n; i++)
        text[i] = static_cast<char>(1 + rng() % 255);
      text[n] = '\0';
      uint32_t expected = 0;
      for (size_t i = 0; i < n; i++)
        expected = expected * 31u + static_cast<uint32_t>(static_cast<signed char>(text[i]));
      // A start value that no text here can have, so a length that was never written cannot pass
      // for the right one.
      size_t length = SIZE_MAX;
      ASSERT_EQ(vokTextHashLength(text, &length), expected) << n << " " << gap;
      ASSERT_EQ(length, n) << gap;
      ASSERT_EQ(vokTextHash(text), expected);
      ASSERT_EQ(vokTextHashBytes(text, n), expected);
      // Puts the filler back over the text and its terminator, so the next text again has only
      // nonzero bytes after it.
      memset(text, 0x7f, n + 1);
    }
  }
  munmap(map, 2 * page);
}

TEST(HashTable, NewTableHas101Buckets) {
  Table t = stringTable();
  EXPECT_EQ(t->bucketCount, 101u);
  EXPECT_EQ(t->sizeIndex, 1u);
  EXPECT_EQ(t->entryCount, 0u);
}

TEST(HashTable, SizedTableClampsIndexToLargestPrime) {
  // The second argument is an index into the list of primes, not a number of buckets. Index 42 is
  // past the end and falls back to the last prime, 64007, while index 0 gives 31.
  Table t(vokTableNewSized(VOK_TABLE_STRING_KEYS, 42));
  EXPECT_EQ(t->bucketCount, 64007u);
  Table small(vokTableNewSized(VOK_TABLE_STRING_KEYS, 0));
  EXPECT_EQ(small->bucketCount, 31u);
}

TEST(HashTable, GrowsAtThe52ndKeyAndKeepsEveryKey) {
  Table t = stringTable();
  // The values are stored without a copy, so the table hands back these very addresses. Comparing
  // pointers then shows that each key kept its own value through the growth.
  static int values[52];
  for (int i = 0; i < 51; i++)
    vokTableSet(t.get(), key(i).c_str(), &values[i], 0);
  EXPECT_EQ(t->bucketCount, 101u);
  // The 51 keys before this one left the table at 101 buckets; storing this one moves it to 401.
  vokTableSet(t.get(), key(51).c_str(), &values[51], 0);
  EXPECT_EQ(t->bucketCount, 401u);
  EXPECT_EQ(t->entryCount, 52u);
  for (int i = 0; i < 52; i++)
    EXPECT_EQ(vokTableGet(t.get(), key(i).c_str()), &values[i]);
}

TEST(HashTable, GrowsThroughEveryPrimeAndStopsAtTheLast) {
  Table t(vokTableNewSized(VOK_TABLE_STRING_KEYS, 0));
  std::vector<uint32_t> seen{t->bucketCount};
  static int value;
  // 70000 keys are more than the largest prime, 64007, so the table also has to go on taking
  // entries once it cannot grow further.
  for (int i = 0; i < 70000; i++) {
    vokTableSet(t.get(), key(i).c_str(), &value, 0);
    if (t->bucketCount != seen.back()) seen.push_back(t->bucketCount);
  }
  std::vector<uint32_t> primes(vokTablePrimes, vokTablePrimes + 9);
  // Each new bucket count was noted once, in order, so equality with the nine primes shows that
  // none was skipped and that growth ended at the last.
  EXPECT_EQ(seen, primes);
  EXPECT_EQ(t->entryCount, 70000u);
  for (int i = 0; i < 70000; i += 997)
    EXPECT_EQ(vokTableGet(t.get(), key(i).c_str()), &value);
}

TEST(HashTable, SameTextWithCopyKeepsOneCopy) {
  Table t = stringTable();
  vokTableSet(t.get(), "k", "value", 1);
  const void* first = vokTableGet(t.get(), "k");
  // The same text at another address, so the table has to compare the contents to see that nothing
  // changes. The unchanged pointer below shows that the first copy was kept.
  std::string same = "value";
  vokTableSet(t.get(), "k", same.c_str(), 1);
  EXPECT_EQ(vokTableGet(t.get(), "k"), first);
  EXPECT_EQ(t->entryCount, 1u);
}

TEST(HashTable, UncopiedValueReplacesOwnedCopy) {
  Table t = stringTable();
  vokTableSet(t.get(), "k", "copied", 1);
  static const char mine[] = "mine";
  vokTableSet(t.get(), "k", mine, 0);
  EXPECT_EQ(vokTableGet(t.get(), "k"), mine);
  // The entry must give up ownership with the old copy, or the table would later free a static
  // array.
  EXPECT_EQ(vokTableFind(t.get(), "k")->owned, 0);
}

TEST(HashTable, SettingThePointerAlreadyHeldKeepsItAlive) {
  Table t = stringTable();
  vokTableSet(t.get(), "k", "owned text", 1);
  void* held = vokTableGet(t.get(), "k");
  // The pointer passed in is the table's own copy. Freeing the old value before storing the new
  // one would leave the entry dangling, and storing it as not owned would leak it, so the entry
  // stays as it was, with owned still 1.
  vokTableSet(t.get(), "k", held, 0);
  vokTableSet(t.get(), "k", held, 1);
  ASSERT_EQ(vokTableGet(t.get(), "k"), held);
  EXPECT_STREQ(static_cast<const char*>(vokTableGet(t.get(), "k")), "owned text");
  EXPECT_EQ(vokTableFind(t.get(), "k")->owned, 1);
}

TEST(HashTable, CopyOfATextInsideTheOldValueIsTakenBeforeFreeing) {
  Table t = stringTable();
  vokTableSet(t.get(), "k", "abcdef", 1);
  // Points into the table's copy of "abcdef", at "def". The new copy must be made while the old
  // text still exists.
  const char* tail = static_cast<const char*>(vokTableGet(t.get(), "k")) + 3;
  vokTableSet(t.get(), "k", tail, 1);
  EXPECT_STREQ(static_cast<const char*>(vokTableGet(t.get(), "k")), "def");
}

TEST(HashTable, NullArgumentsDoNothing) {
  Table t = stringTable();
  vokTableSet(t.get(), nullptr, "v", 0);
  // A null value stores nothing, so the key "k" does not appear in the count below.
  vokTableSet(t.get(), "k", nullptr, 0);
  vokTableSet(nullptr, "k", "v", 0);
  vokTableRemove(t.get(), nullptr);
  vokTableRemove(t.get(), "absent");
  EXPECT_EQ(t->entryCount, 0u);
  EXPECT_EQ(vokTableGet(t.get(), nullptr), nullptr);
  EXPECT_EQ(vokTableGet(nullptr, "k"), nullptr);
  vokTableFree(nullptr);
}

TEST(HashTable, CollidingKeysShareABucketAndAreFoundAsThemselves) {
  Table t = stringTable();
  static int a, b, c;
  // "Aa", "BB" and "C#" all hash to 2112.
  vokTableSet(t.get(), "Aa", &a, 0);
  vokTableSet(t.get(), "BB", &b, 0);
  vokTableSet(t.get(), "C#", &c, 0);
  uint32_t bucket = vokTableHash(t.get(), "Aa", nullptr);
  ASSERT_EQ(t->buckets[bucket].count, 3u);
  EXPECT_EQ(vokTableGet(t.get(), "Aa"), &a);
  EXPECT_EQ(vokTableGet(t.get(), "BB"), &b);
  EXPECT_EQ(vokTableGet(t.get(), "C#"), &c);
  vokTableRemove(t.get(), "BB");
  EXPECT_EQ(t->buckets[bucket].count, 2u);
  EXPECT_EQ(vokTableGet(t.get(), "BB"), nullptr);
  EXPECT_EQ(vokTableGet(t.get(), "Aa"), &a);
  EXPECT_EQ(vokTableGet(t.get(), "C#"), &c);
  // Removing "BB" from the middle closes the gap: "C#" moves from index 2 to index 1, and the
  // entries of a bucket stay contiguous.
  EXPECT_STREQ(static_cast<const char*>(t->buckets[bucket].entries[1].key), "C#");
}

// Keys of equal hash, found and removed as themselves by every look-up: of
// different lengths ("A" and "\x02\x03" both hash to 65, "\x01" and its
// own extension "\x01\xe2" to 1), and of one length
// differing at the start or at the end of keys of every length up to 40
// ("Aa" and "BB" hash alike, so any common text before or after keeps it).
TEST(HashTable, EqualHashesAreTellingKeysApartByLengthAndEveryByte) {
  // The sums are 2 * 31 + 3 = 65 for "\x02\x03" and 1 * 31 - 30 = 1 for "\x01\xe2", whose second
  // byte counts as 226 - 256. The last pair appears in both orders, so that the shorter key is
  // once the stored one and once the one looked up.
  std::vector<std::pair<std::string, std::string>> pairs{
      {"A", "\x02\x03"}, {"\x01", "\x01\xe2"}, {"\x01\xe2", "\x01"}};
  for (size_t pad = 0; pad <= 38; pad++) {
    std::string fill(pad, 'x');
    for (size_t i = 0; i < pad; i++)
      fill[i] = static_cast<char>('a' + i % 26);
    pairs.push_back({"Aa" + fill, "BB" + fill});
    pairs.push_back({fill + "Aa", fill + "BB"});
  }
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first.size());
    Table t = stringTable();
    static int a, b;
    uint32_t ha = 0, hb = 0;
    vokTableHash(t.get(), first.c_str(), &ha);
    vokTableHash(t.get(), second.c_str(), &hb);
    // The rest of the round means nothing unless the two hashes are equal, so a difference ends
    // the test here.
    ASSERT_EQ(ha, hb);
    vokTableSet(t.get(), first.c_str(), &a, 0);
    // Only one of the two stored: the other is absent by every look-up.
    EXPECT_EQ(vokTableGet(t.get(), second.c_str()), nullptr);
    EXPECT_EQ(vokTableGetHashed(t.get(), second.c_str(), hb), nullptr);
    EXPECT_EQ(vokTableGetKnown(t.get(), second.c_str(), second.size(), hb), nullptr);
    EXPECT_EQ(vokTableFindHashed(t.get(), second.c_str(), hb), nullptr);
    // Removing the absent key must not take out its neighbour of equal hash, which the count of 1
    // confirms.
    vokTableRemove(t.get(), second.c_str());
    EXPECT_EQ(t->entryCount, 1u);
    vokTableSet(t.get(), second.c_str(), &b, 0);
    EXPECT_EQ(t->entryCount, 2u);
    EXPECT_EQ(vokTableGet(t.get(), first.c_str()), &a);
    EXPECT_EQ(vokTableGet(t.get(), second.c_str()), &b);
    EXPECT_EQ(vokTableGetHashed(t.get(), first.c_str(), ha), &a);
    EXPECT_EQ(vokTableGetKnown(t.get(), second.c_str(), second.size(), hb), &b);
    ASSERT_NE(vokTableFindHashed(t.get(), second.c_str(), hb), nullptr);
    EXPECT_EQ(vokTableFindHashed(t.get(), second.c_str(), hb)->value, &b);
    vokTableRemove(t.get(), first.c_str());
    EXPECT_EQ(vokTableGet(t.get(), first.c_str()), nullptr);
    EXPECT_EQ(vokTableGet(t.get(), second.c_str()), &b);
  }
}

TEST(HashTable, StoringWithAKnownHashHandsBackTheEntry) {
  Table t = stringTable();
  static int v, w;
  size_t n = 0;
  uint32_t h = vokTextHashLength("TITLE", &n);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(h, vokTextHash("TITLE"));
  // The caller supplies the length and the hash, and both must belong to this very text, since
  // ordinary look-ups have to find the entry afterwards.
  VokHashEntry* entry = vokTableSetKnown(t.get(), "TITLE", n, h, &v, 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, vokTableFind(t.get(), "TITLE"));
  EXPECT_EQ(entry->value, &v);
  // A second store of the key replaces the value in the same entry.
  EXPECT_EQ(vokTableSetKnown(t.get(), "TITLE", n, h, &w, 0), entry);
  EXPECT_EQ(vokTableGet(t.get(), "TITLE"), &w);
  // A null value is turned down with a null result, and the entry already there is left alone: the
  // count stays 1.
  EXPECT_EQ(vokTableSetKnown(t.get(), "TITLE", n, h, nullptr, 0), nullptr);
  EXPECT_EQ(t->entryCount, 1u);
  // The stored key is its own copy.
  char name[] = "FONT";
  vokTableSet(t.get(), name, &v, 0);
  // Changes the caller's buffer to "PONT" after the store. Had the table kept the pointer, "FONT"
  // would no longer be found.
  name[0] = 'P';
  EXPECT_EQ(vokTableGet(t.get(), "FONT"), &v);
  EXPECT_EQ(vokTableGet(t.get(), "PONT"), nullptr);
}

TEST(HashTable, PointerKeysMatchOnlyTheIdenticalPointer) {
  Table t(vokTableNew(VOK_TABLE_POINTER_KEYS));
  // Two arrays with equal text but different addresses. With pointer keys only the address counts,
  // so the second one finds nothing.
  char first[] = "same", second[] = "same";
  vokTableSet(t.get(), first, "one", 1);
  EXPECT_STREQ(static_cast<const char*>(vokTableGet(t.get(), first)), "one");
  EXPECT_EQ(vokTableGet(t.get(), second), nullptr);
}

TEST(HashTable, IterationVisitsEveryKeyInBucketOrder) {
  Table t = stringTable();
  std::set<std::string> expected;
  // Forty keys stay below the point where a new table grows.
  for (int i = 0; i < 40; i++) {
    vokTableSet(t.get(), key(i).c_str(), key(i).c_str(), 1);
    expected.insert(key(i));
  }
  std::set<std::string> visited;
  uint32_t lastBucket = 0;
  for (const void* k = vokTableFirstKey(t.get()); k; k = vokTableNextKey(t.get())) {
    const char* text = static_cast<const char*>(k);
    EXPECT_STREQ(static_cast<const char*>(vokTableCurrentValue(t.get())), text);
    uint32_t bucket = vokTableHash(t.get(), text, nullptr);
    // Equal is allowed because keys may share a bucket; going backwards is not.
    EXPECT_GE(bucket, lastBucket);
    lastBucket = bucket;
    visited.insert(text);
  }
  EXPECT_EQ(visited, expected);
  // At the end the position stays on the last entry.
  EXPECT_NE(vokTableCurrentValue(t.get()), nullptr);
  // Asking again after the end keeps giving null and does not start over.
  EXPECT_EQ(vokTableNextKey(t.get()), nullptr);
}

TEST(HashTable, EmptyTableIteratesNothing) {
  Table t = stringTable();
  EXPECT_EQ(vokTableFirstKey(t.get()), nullptr);
  // The next key is asked for with nothing to stand on, and the answer must be null and not a read
  // of an empty bucket.
  EXPECT_EQ(vokTableNextKey(t.get()), nullptr);
  EXPECT_EQ(vokTableCurrentValue(t.get()), nullptr);
}

TEST(HashTable, RandomOperationsAgreeWithUnorderedMap) {
  Table t = stringTable();
  std::unordered_map<std::string, std::string> model;
  std::mt19937 rng(12345);
  for (int step = 0; step < 30000; step++) {
    std::string k = key(static_cast<int>(rng() % 3000));
    // Half of the steps store, a quarter remove and a quarter look up. With only 3000 different
    // keys over 30000 steps, stores often replace an entry and removals hit both present and
    // absent keys.
    switch (rng() % 4) {
    case 0:
    case 1: {
      // Only a hundred different values, so a store sometimes brings the text the key already
      // holds.
      std::string v = "v" + std::to_string(rng() % 100);
      vokTableSet(t.get(), k.c_str(), v.c_str(), 1);
      model[k] = v;
      break;
    }
    case 2:
      vokTableRemove(t.get(), k.c_str());
      model.erase(k);
      break;
    default: {
      auto* got = static_cast<const char*>(vokTableGet(t.get(), k.c_str()));
      auto it = model.find(k);
      if (it == model.end()) {
        ASSERT_EQ(got, nullptr) << k;
      } else {
        ASSERT_NE(got, nullptr) << k;
        ASSERT_EQ(it->second, got) << k;
      }
    }
    }
    // Checked after every step, so a wrong count shows at the operation that caused it.
    ASSERT_EQ(t->entryCount, model.size());
  }
  std::unordered_map<std::string, std::string> listed;
  for (const void* k = vokTableFirstKey(t.get()); k; k = vokTableNextKey(t.get()))
    listed[static_cast<const char*>(k)] = static_cast<const char*>(vokTableCurrentValue(t.get()));
  EXPECT_EQ(listed, model);
  // The map above would hide a key listed twice, so the entries of all buckets are added up and
  // compared with the table's own count as well.
  uint32_t sum = 0;
  for (uint32_t b = 0; b < t->bucketCount; b++)
    sum += t->buckets[b].count;
  EXPECT_EQ(sum, t->entryCount);
}

} // namespace
