// VokHashTable: the toolkit's one associative container. Chained buckets whose
// count comes from a fixed list of primes and grows as keys are added; keys are
// texts (copied and owned) or pointers (compared by value); values are
// pointers, or texts the table owns a copy of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The text hash takes 16 bytes a step with SSE2. The step reads the whole
// 16 bytes at the text (past its terminator) when they lie in one page; the
// sanitizers would rightly flag that read, so their builds copy the bytes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOK_HASH_COPY_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VOK_HASH_COPY_BLOCKS 1
#endif
#endif
#ifndef VOK_HASH_COPY_BLOCKS
#define VOK_HASH_COPY_BLOCKS 0
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#define VOK_HASH_BLOCKS 1
#else
#define VOK_HASH_BLOCKS 0
#endif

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

#if VOK_HASH_BLOCKS
// The weights of a 16-byte step that holds m bytes of the text start at
// index 16 - m of lo and of hi: 31^(15 - i) for i < 16 and 0 after, so that
// the bytes past the text weigh nothing. Each weight w is split as
// lo + hi * 65536 (mod 2^32), both signed 16-bit, for the 16-bit
// multiplications; power[m] is 31^m, the factor of the hash before a step.
struct VokHashWeights {
  int16_t weights[64]; // lo at 0, hi at 32
  uint32_t power[17];
};
constexpr VokHashWeights vokMakeHashWeights() {
  VokHashWeights w{};
  uint32_t p = 1;
  for (int k = 0; k <= 16; k++) {
    w.power[k] = p;
    if (k < 16) {
      const auto lo = static_cast<int16_t>(p & 0xFFFFu);
      w.weights[15 - k] = lo;
      w.weights[32 + 15 - k] = static_cast<int16_t>((p - static_cast<uint32_t>(int32_t{lo})) >> 16);
    }
    p *= 31u;
  }
  return w;
}
alignas(64) inline constexpr VokHashWeights kVokHashWeights = vokMakeHashWeights();

// The bytes at p up to the terminator or 16 of them, zeros after: out of
// line, as it is rarely needed outside the sanitizers' builds.
__m128i vokHashLoadCopy(const char* p);

// The 16 bytes at p, copied up to the terminator when a whole read would
// cross into the next page.
[[gnu::always_inline]] inline __m128i vokHashLoad(const char* p) {
#if !VOK_HASH_COPY_BLOCKS
  if ((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16) [[likely]]
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#endif
  return vokHashLoadCopy(p);
}

// Sum of the first m bytes (signed) of the block times 31^(m - 1 - j).
[[gnu::always_inline]] inline uint32_t vokHashStep(__m128i block, unsigned m) {
  const __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), block);
  const __m128i first = _mm_unpacklo_epi8(block, sign);
  const __m128i second = _mm_unpackhi_epi8(block, sign);
  const int16_t* w = kVokHashWeights.weights + 16 - m;
  auto at = [w](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i)); };
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(first, at(0)), _mm_madd_epi16(second, at(8)));
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(first, at(32)), _mm_madd_epi16(second, at(40)));
  __m128i sum = _mm_add_epi32(lo, _mm_slli_epi32(hi, 16));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

// One bit per zero byte of the block: 0 when the text goes on past it.
inline unsigned vokHashZeros(__m128i block) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
}
#endif

// A text's vokTextHash and length, handed back by value so that they stay
// in registers.
struct VokTextKey {
  uint32_t hash;
  size_t length;
};
#if VOK_HASH_BLOCKS
// vokTextKey of a text of 16 bytes or more, whose first 16 hash to h.
VokTextKey vokTextKeyRest(const char* text, uint32_t h);
#endif

// A text's hash and length: the terminator is found in the same 16-byte
// step that hashes the text, so a name is read once.
[[gnu::always_inline]] inline VokTextKey vokTextKey(const char* text) {
#if VOK_HASH_BLOCKS
  const __m128i block = vokHashLoad(text);
  if (const unsigned zeros = vokHashZeros(block)) [[likely]] {
    const auto m = static_cast<unsigned>(__builtin_ctz(zeros));
    return {vokHashStep(block, m), m};
  }
  return vokTextKeyRest(text, vokHashStep(block, 16));
#else
  const size_t n = strlen(text);
  return {vokTextHashBytes(text, n), n};
#endif
}

// vokTextHash, also giving the text's length.
[[gnu::always_inline]] inline uint32_t vokTextHashLength(const char* text, size_t* length) {
  const VokTextKey key = vokTextKey(text);
  *length = key.length;
  return key.hash;
}

// The hash a text key has in every string-keyed table.
inline uint32_t vokTextHash(const char* text) {
  return vokTextKey(text).hash;
}
// vokTableSet of a text key whose length and vokTextHash are known; the
// entry that holds the key afterwards (valid until the table next changes),
// NULL when nothing is stored.
VokHashEntry* vokTableSetKnown(VokHashTable* table, const char* key, size_t length, uint32_t hash,
                               const void* value, int copy);
// vokTableGet of a text key whose length and vokTextHash are known.
void* vokTableGetKnown(const VokHashTable* table, const char* key, size_t length, uint32_t hash);
