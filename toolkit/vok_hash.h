// VokHashTable: the toolkit's one associative container. Chained buckets whose
// count comes from a fixed list of primes and grows as keys are added; keys are
// texts (copied and owned) or pointers (compared by value); values are
// pointers, or texts the table owns a copy of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

enum : int {
  VOK_TABLE_POINTER_KEYS = 10,
  VOK_TABLE_STRING_KEYS = 11,
};

struct VokHashEntry {
  int owned;     // 1 when the table owns a copy of the value text
  uint32_t hash; // full hash of the key
  void* key;     // owned text copy, or the pointer itself
  void* value;
};

struct VokHashBucket {
  uint32_t count;
  uint32_t capacity;
  VokHashEntry* entries;
};

struct VokHashTable {
  uint32_t bucketCount;
  uint32_t entryCount;
  uint32_t sizeIndex;
  int keyKind;
  VokHashBucket* buckets;
  int iterBucket;   // -1 when there is no iteration position
  int iterPosition; // -1 when there is no iteration position
  // One bit per class of hashes of the keys ever set here (vokHashBit): a
  // clear bit answers "absent" without reading the buckets.
  uint64_t present;
};

// Prime bucket counts by size index 0..8.
extern const uint32_t vokTablePrimes[9];

VokHashTable* vokTableNew(int keyKind);
VokHashTable* vokTableNewSized(int keyKind, unsigned sizeIndex);
void vokTableFree(VokHashTable* table);
void vokTableSet(VokHashTable* table, const void* key, const void* value, int copy);
void vokTableRemove(VokHashTable* table, const void* key);
void* vokTableGet(const VokHashTable* table, const void* key);
const void* vokTableFirstKey(VokHashTable* table);
const void* vokTableNextKey(VokHashTable* table);
void* vokTableCurrentValue(const VokHashTable* table);

// Bucket index of the key; *hash receives the full 32-bit hash.
uint32_t vokTableHash(const VokHashTable* table, const void* key, uint32_t* hash);
// The key's entry or NULL.
VokHashEntry* vokTableFind(const VokHashTable* table, const void* key);
inline uint64_t vokHashBit(uint32_t hash) {
  return uint64_t{1} << ((hash ^ (hash >> 15)) & 63);
}
// vokTableGet with the key's vokTextHash already known, for one name looked
// up in many tables (an attribute inherited through the ancestors).
void* vokTableGetHashed(const VokHashTable* table, const char* key, uint32_t hash);
// vokTableFind of a text key whose vokTextHash is known (string keys only).
VokHashEntry* vokTableFindHashed(const VokHashTable* table, const char* key, uint32_t hash);
// vokTextHash of the n bytes at p (byte n is the terminator), inline for
// the attribute layer, which hashes every name it stores or reads.
[[gnu::always_inline]] inline uint32_t vokTextHashBytes(const char* p, size_t n) {
  auto c = [p](size_t i) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
  };
  // The n mod 4 leading bytes first, without a loop: bytes 0 to 2 may all be
  // read once n >= 2 (byte n is the terminator), the unused ones weigh 0.
  static constexpr uint32_t kLead[4][3] = {{0, 0, 0}, {1, 0, 0}, {31, 1, 0}, {961, 31, 1}};
  const size_t lead = n & 3;
  uint32_t h;
  if (n >= 2) {
    h = c(0) * kLead[lead][0] + c(1) * kLead[lead][1] + c(2) * kLead[lead][2];
  } else {
    h = n ? c(0) : 0;
  }
  // Then h = h * 31 + c four bytes a step, so the multiplications do not
  // wait on each other.
  for (size_t i = lead; i < n; i += 4)
    h = h * 923521u + c(i) * 29791u + c(i + 1) * 961u + c(i + 2) * 31u + c(i + 3);
  return h;
}

// The hash a text key has in every string-keyed table.
inline uint32_t vokTextHash(const char* text) {
  return vokTextHashBytes(text, strlen(text));
}
// vokTextHash, also giving the text's length.
inline uint32_t vokTextHashLength(const char* text, size_t* length) {
  *length = strlen(text);
  return vokTextHashBytes(text, *length);
}
// vokTableSet of a text key whose length and vokTextHash are known; the
// entry that holds the key afterwards (valid until the table next changes),
// NULL when nothing is stored.
VokHashEntry* vokTableSetKnown(VokHashTable* table, const char* key, size_t length, uint32_t hash,
                               const void* value, int copy);
// vokTableGet of a text key whose length and vokTextHash are known.
void* vokTableGetKnown(const VokHashTable* table, const char* key, size_t length, uint32_t hash);
