// VokHashTable: the toolkit's one associative container. Chained buckets whose
// count comes from a fixed list of primes and grows as keys are added; keys are
// texts (copied and owned) or pointers (compared by value); values are
// pointers, or texts the table owns a copy of.
#pragma once

#include <cstddef>
#include <cstdint>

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
// The hash a text key has in every string-keyed table.
uint32_t vokTextHash(const char* text);
inline uint64_t vokHashBit(uint32_t hash) {
  return uint64_t{1} << ((hash ^ (hash >> 15)) & 63);
}
// vokTableGet with the key's vokTextHash already known, for one name looked
// up in many tables (an attribute inherited through the ancestors).
void* vokTableGetHashed(const VokHashTable* table, const char* key, uint32_t hash);
// vokTableFind of a text key whose vokTextHash is known (string keys only).
VokHashEntry* vokTableFindHashed(const VokHashTable* table, const char* key, uint32_t hash);
// vokTextHash, also giving the text's length.
uint32_t vokTextHashLength(const char* text, size_t* length);
// vokTableGet of a text key whose length and vokTextHash are known.
void* vokTableGetKnown(const VokHashTable* table, const char* key, size_t length, uint32_t hash);
