// Hash table. Invariants: a key stands at most once; entries of a bucket keep
// their insertion order; entryCount is the sum of the bucket counts. Every
// allocation failure leaves the table as it was (the insert is dropped).
#include "toolkit/vok_hash.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if VOK_HASH_BLOCKS
__m128i vokHashLoadCopy(const char* p) {
  alignas(16) char bytes[16] = {};
  for (int i = 0; i < 16 && (bytes[i] = p[i]) != '\0'; i++) {
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

VokTextKey vokTextKeyRest(const char* text, uint32_t h) {
  for (const char* p = text + 16;; p += 16) {
    const __m128i block = vokHashLoad(p);
    if (const unsigned zeros = vokHashZeros(block)) {
      const auto m = static_cast<unsigned>(__builtin_ctz(zeros));
      return {h * kVokHashWeights.power[m] + vokHashStep(block, m),
              static_cast<size_t>(p - text) + m};
    }
    h = h * kVokHashWeights.power[16] + vokHashStep(block, 16);
  }
}
#endif

const uint32_t vokTablePrimes[9] = {31, 101, 401, 1601, 4001, 8009, 16001, 32003, 64007};

namespace {

// Bucket index without a division: h mod d through a precomputed
// 64-bit reciprocal, exact for every 32-bit h and d.
constexpr uint64_t reciprocal(uint32_t d) {
  return UINT64_C(0xFFFFFFFFFFFFFFFF) / d + 1;
}
constexpr uint64_t kReciprocals[9] = {reciprocal(31),    reciprocal(101),   reciprocal(401),
                                      reciprocal(1601),  reciprocal(4001),  reciprocal(8009),
                                      reciprocal(16001), reciprocal(32003), reciprocal(64007)};

inline uint32_t bucketOf(uint32_t h, uint32_t sizeIndex, uint32_t bucketCount) {
  uint64_t low = kReciprocals[sizeIndex] * h;
  return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * bucketCount) >> 64);
}

char* copyText(const void* text) {
  size_t n = strlen(static_cast<const char*>(text)) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

// A text key's copy carries its length in the four bytes before the text,
// so a match compares whole words instead of stepping byte by byte to the
// terminator (whose place changes from key to key and defeats prediction).
constexpr size_t kKeyPrefix = sizeof(uint32_t);

uint32_t keyLength(const void* storedKey) {
  uint32_t n;
  memcpy(&n, static_cast<const char*>(storedKey) - kKeyPrefix, sizeof n);
  return n;
}

char* copyKey(const char* key, size_t n) {
  if (n > UINT32_MAX - kKeyPrefix - 1) return nullptr;
  auto* block = static_cast<char*>(malloc(kKeyPrefix + n + 1));
  if (!block) return nullptr;
  const auto length = static_cast<uint32_t>(n);
  memcpy(block, &length, sizeof length);
  memcpy(block + kKeyPrefix, key, n + 1);
  return block + kKeyPrefix;
}

void freeKey(void* storedKey) {
  free(static_cast<char*>(storedKey) - kKeyPrefix);
}

template <typename T> T load(const char* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// The n bytes at a and b are equal: words at a time, the last word
// overlapping the one before.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (load<uint64_t>(a + i) != load<uint64_t>(b + i)) return false;
    return load<uint64_t>(a + n - 8) == load<uint64_t>(b + n - 8);
  }
  if (n >= 4)
    return ((load<uint32_t>(a) ^ load<uint32_t>(b)) |
            (load<uint32_t>(a + n - 4) ^ load<uint32_t>(b + n - 4))) == 0;
  if (n == 0) return true;
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

// A text key of known length and hash against a stored entry.
[[gnu::always_inline]] inline bool textMatches(const VokHashEntry& entry, const char* key, size_t n,
                                               uint32_t hash) {
  return entry.hash == hash && keyLength(entry.key) == n &&
         sameBytes(static_cast<const char*>(entry.key), key, n);
}

[[gnu::always_inline]] inline bool keysEqual(const VokHashTable* table, const VokHashEntry& entry,
                                             const void* key, uint32_t hash, size_t length) {
  if (table->keyKind == VOK_TABLE_POINTER_KEYS) return entry.key == key;
  return textMatches(entry, static_cast<const char*>(key), length, hash);
}

// Makes room for one more entry; false when memory runs out.
bool bucketGrow(VokHashBucket* bucket) {
  if (bucket->count < bucket->capacity) return true;
  uint32_t capacity = bucket->capacity + 5;
  void* grown = realloc(bucket->entries, sizeof(VokHashEntry) * capacity);
  if (!grown) return false;
  bucket->entries = static_cast<VokHashEntry*>(grown);
  bucket->capacity = capacity;
  return true;
}

void freeEntry(const VokHashTable* table, VokHashEntry* entry) {
  if (table->keyKind == VOK_TABLE_STRING_KEYS) freeKey(entry->key);
  if (entry->owned) free(entry->value);
}

void freeBuckets(VokHashBucket* buckets, uint32_t count) {
  for (uint32_t i = 0; i < count; i++)
    free(buckets[i].entries);
  free(buckets);
}

// Moves every entry into a bucket array of the next prime, bucket after bucket
// and each in entry order. A failed allocation keeps the old array.
void rehash(VokHashTable* table) {
  uint32_t index = table->sizeIndex + 1;
  uint32_t count = vokTablePrimes[index];
  auto* buckets = static_cast<VokHashBucket*>(calloc(count, sizeof(VokHashBucket)));
  if (!buckets) return;
  for (uint32_t b = 0; b < table->bucketCount; b++) {
    const VokHashBucket& old = table->buckets[b];
    for (uint32_t i = 0; i < old.count; i++) {
      VokHashBucket* target = &buckets[bucketOf(old.entries[i].hash, index, count)];
      if (!bucketGrow(target)) {
        freeBuckets(buckets, count);
        return;
      }
      target->entries[target->count++] = old.entries[i];
    }
  }
  freeBuckets(table->buckets, table->bucketCount);
  table->buckets = buckets;
  table->bucketCount = count;
  table->sizeIndex = index;
  table->iterBucket = -1;
  table->iterPosition = -1;
}

// Grows when the entries already reach more than half of the buckets.
bool maybeGrow(VokHashTable* table) {
  if (table->entryCount == 0 || table->sizeIndex >= 8) return false;
  if (table->bucketCount / table->entryCount >= 2) return false;
  uint32_t before = table->bucketCount;
  rehash(table);
  return table->bucketCount != before;
}

} // namespace

VokHashTable* vokTableNew(int keyKind) {
  return vokTableNewSized(keyKind, 1);
}

VokHashTable* vokTableNewSized(int keyKind, unsigned sizeIndex) {
  if (sizeIndex > 8) sizeIndex = 8;
  auto* table = static_cast<VokHashTable*>(calloc(1, sizeof(VokHashTable)));
  if (!table) return nullptr;
  table->bucketCount = vokTablePrimes[sizeIndex];
  table->sizeIndex = sizeIndex;
  table->keyKind =
      keyKind == VOK_TABLE_POINTER_KEYS ? VOK_TABLE_POINTER_KEYS : VOK_TABLE_STRING_KEYS;
  table->buckets = static_cast<VokHashBucket*>(calloc(table->bucketCount, sizeof(VokHashBucket)));
  if (!table->buckets) {
    free(table);
    return nullptr;
  }
  table->iterBucket = -1;
  table->iterPosition = -1;
  return table;
}

void vokTableFree(VokHashTable* table) {
  if (!table) return;
  for (uint32_t b = 0; b < table->bucketCount; b++) {
    VokHashBucket& bucket = table->buckets[b];
    for (uint32_t i = 0; i < bucket.count; i++)
      freeEntry(table, &bucket.entries[i]);
  }
  freeBuckets(table->buckets, table->bucketCount);
  free(table);
}

namespace {

// Where a key is or would be: its hash, its length (text keys) and bucket.
struct Probe {
  uint32_t hash;
  size_t length;
  uint32_t bucket;
};

[[gnu::always_inline]] inline Probe probe(const VokHashTable* table, const void* key) {
  Probe p{};
  if (table->keyKind == VOK_TABLE_POINTER_KEYS) {
    p.hash = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
  } else {
    const VokTextKey text = vokTextKey(static_cast<const char*>(key));
    p.hash = text.hash;
    p.length = text.length;
  }
  p.bucket = bucketOf(p.hash, table->sizeIndex, table->bucketCount);
  return p;
}

[[gnu::always_inline]] inline VokHashEntry* findIn(const VokHashTable* table, const void* key,
                                                   const Probe& p) {
  const VokHashBucket& bucket = table->buckets[p.bucket];
  for (uint32_t i = 0; i < bucket.count; i++)
    if (keysEqual(table, bucket.entries[i], key, p.hash, p.length)) return &bucket.entries[i];
  return nullptr;
}

// A text key whose hash the caller gave: its length is taken only when a
// stored hash matches, which for a miss is rarely.
VokHashEntry* findHashedText(const VokHashTable* table, const char* key, uint32_t hash) {
  if (!(table->present & vokHashBit(hash))) return nullptr;
  const VokHashBucket& bucket =
      table->buckets[bucketOf(hash, table->sizeIndex, table->bucketCount)];
  size_t length = SIZE_MAX;
  for (uint32_t i = 0; i < bucket.count; i++) {
    const VokHashEntry& entry = bucket.entries[i];
    if (entry.hash != hash) continue;
    if (length == SIZE_MAX) length = strlen(key);
    if (textMatches(entry, key, length, hash)) return &bucket.entries[i];
  }
  return nullptr;
}

} // namespace

uint32_t vokTableHash(const VokHashTable* table, const void* key, uint32_t* hash) {
  const Probe p = probe(table, key);
  if (hash) *hash = p.hash;
  return p.bucket;
}

void* vokTableGetHashed(const VokHashTable* table, const char* key, uint32_t hash) {
  if (!table || !key || table->keyKind != VOK_TABLE_STRING_KEYS) return vokTableGet(table, key);
  const VokHashEntry* entry = findHashedText(table, key, hash);
  return entry ? entry->value : nullptr;
}

VokHashEntry* vokTableFindHashed(const VokHashTable* table, const char* key, uint32_t hash) {
  if (!table || !key || table->keyKind != VOK_TABLE_STRING_KEYS) return nullptr;
  return findHashedText(table, key, hash);
}

void* vokTableGetKnown(const VokHashTable* table, const char* key, size_t length, uint32_t hash) {
  if (!table || !key || table->keyKind != VOK_TABLE_STRING_KEYS) return vokTableGet(table, key);
  if (!(table->present & vokHashBit(hash))) return nullptr;
  const VokHashBucket& bucket =
      table->buckets[bucketOf(hash, table->sizeIndex, table->bucketCount)];
  for (uint32_t i = 0; i < bucket.count; i++)
    if (textMatches(bucket.entries[i], key, length, hash)) return bucket.entries[i].value;
  return nullptr;
}

VokHashEntry* vokTableFind(const VokHashTable* table, const void* key) {
  if (!table || !key) return nullptr;
  const Probe p = probe(table, key);
  if (!(table->present & vokHashBit(p.hash))) return nullptr;
  return findIn(table, key, p);
}

namespace {

// vokTableSet at the probed place; the entry that holds the key afterwards,
// NULL when memory ran out.
// The probe goes by reference: built field by field and copied whole onto
// the stack, it would wait on a stalled store forward.
[[gnu::always_inline]] inline VokHashEntry* setAt(VokHashTable* table, const void* key, Probe& p,
                                                  const void* value, int copy) {
  copy = copy ? 1 : 0;
  VokHashEntry* entry = (table->present & vokHashBit(p.hash)) ? findIn(table, key, p) : nullptr;
  if (entry) {
    // The pointer already held (owned or not) stays as it is: freeing it and
    // keeping it would leave the table with a freed value.
    if (entry->value == value) return entry;
    if (copy && entry->owned &&
        strcmp(static_cast<const char*>(entry->value), static_cast<const char*>(value)) == 0)
      return entry;
    // Copy before freeing: the new text may lie inside the old one.
    void* stored = copy ? copyText(value) : const_cast<void*>(value);
    if (!stored) return entry;
    if (entry->owned) free(entry->value);
    entry->value = stored;
    entry->owned = copy;
    return entry;
  }
  if (maybeGrow(table)) p.bucket = bucketOf(p.hash, table->sizeIndex, table->bucketCount);
  VokHashBucket* bucket = &table->buckets[p.bucket];
  if (!bucketGrow(bucket)) return nullptr;
  const bool text = table->keyKind == VOK_TABLE_STRING_KEYS;
  void* storedKey =
      text ? copyKey(static_cast<const char*>(key), p.length) : const_cast<void*>(key);
  if (!storedKey) return nullptr;
  void* stored = copy ? copyText(value) : const_cast<void*>(value);
  if (!stored) {
    if (text) freeKey(storedKey);
    return nullptr;
  }
  entry = &bucket->entries[bucket->count++];
  *entry = VokHashEntry{copy, p.hash, storedKey, stored};
  table->entryCount++;
  table->present |= vokHashBit(p.hash);
  return entry;
}

} // namespace

void vokTableSet(VokHashTable* table, const void* key, const void* value, int copy) {
  if (!table || !key || !value) return;
  Probe p = probe(table, key);
  setAt(table, key, p, value, copy);
}

VokHashEntry* vokTableSetKnown(VokHashTable* table, const char* key, size_t length, uint32_t hash,
                               const void* value, int copy) {
  if (!table || !key || !value) return nullptr;
  if (table->keyKind != VOK_TABLE_STRING_KEYS) {
    vokTableSet(table, key, value, copy);
    return vokTableFind(table, key);
  }
  Probe p{hash, length, bucketOf(hash, table->sizeIndex, table->bucketCount)};
  return setAt(table, key, p, value, copy);
}

void vokTableRemove(VokHashTable* table, const void* key) {
  if (!table || !key) return;
  const Probe p = probe(table, key);
  VokHashEntry* entry = findIn(table, key, p);
  if (!entry) return;
  VokHashBucket& bucket = table->buckets[p.bucket];
  const auto i = static_cast<uint32_t>(entry - bucket.entries);
  freeEntry(table, entry);
  memmove(&bucket.entries[i], &bucket.entries[i + 1],
          sizeof(VokHashEntry) * (bucket.count - i - 1));
  bucket.count--;
  table->entryCount--;
}

void* vokTableGet(const VokHashTable* table, const void* key) {
  if (!table || !key) return nullptr;
  // The look-up of every name and attribute read: the find inline here, one
  // kind of key at a time, so the entry loop asks nothing of the kind.
  const Probe p = probe(table, key);
  if (!(table->present & vokHashBit(p.hash))) return nullptr;
  const VokHashBucket& bucket = table->buckets[p.bucket];
  if (table->keyKind == VOK_TABLE_POINTER_KEYS) {
    for (uint32_t i = 0; i < bucket.count; i++)
      if (bucket.entries[i].key == key) return bucket.entries[i].value;
    return nullptr;
  }
  const char* text = static_cast<const char*>(key);
  for (uint32_t i = 0; i < bucket.count; i++)
    if (textMatches(bucket.entries[i], text, p.length, p.hash)) return bucket.entries[i].value;
  return nullptr;
}

namespace {

// First entry at or after bucket b; NULL and no position when none.
const void* seekFrom(VokHashTable* table, uint32_t b) {
  for (; b < table->bucketCount; b++) {
    if (table->buckets[b].count == 0) continue;
    table->iterBucket = static_cast<int>(b);
    table->iterPosition = 0;
    return table->buckets[b].entries[0].key;
  }
  return nullptr;
}

} // namespace

const void* vokTableFirstKey(VokHashTable* table) {
  if (!table) return nullptr;
  table->iterBucket = -1;
  table->iterPosition = -1;
  return seekFrom(table, 0);
}

const void* vokTableNextKey(VokHashTable* table) {
  if (!table || table->iterBucket < 0) return nullptr;
  uint32_t b = static_cast<uint32_t>(table->iterBucket);
  if (b >= table->bucketCount) return nullptr;
  uint32_t next = static_cast<uint32_t>(table->iterPosition) + 1;
  if (next < table->buckets[b].count) {
    table->iterPosition = static_cast<int>(next);
    return table->buckets[b].entries[next].key;
  }
  // At the end the position stays where it was.
  int keepBucket = table->iterBucket, keepPosition = table->iterPosition;
  const void* key = seekFrom(table, b + 1);
  if (!key) {
    table->iterBucket = keepBucket;
    table->iterPosition = keepPosition;
  }
  return key;
}

void* vokTableCurrentValue(const VokHashTable* table) {
  if (!table || table->iterBucket < 0) return nullptr;
  uint32_t b = static_cast<uint32_t>(table->iterBucket);
  if (b >= table->bucketCount) return nullptr;
  uint32_t i = static_cast<uint32_t>(table->iterPosition);
  if (i >= table->buckets[b].count) return nullptr;
  return table->buckets[b].entries[i].value;
}
