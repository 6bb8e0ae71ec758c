// Attribute table: buckets chosen by a 16-bit hash h = c + 31h of the name.
// Entries own copies of their name and values.
#include "imaging/zq_attrib.h"

#include "imaging/zq.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Keeps named, typed arrays in singly linked chains, one chain per bucket, and hands out pointers
// to its own copies. Setting, getting and removing hash the name the same way, so an entry stays
// findable because the bucket count is fixed at creation. Setting a name again puts the new node
// in the old one's place, which keeps names unique. The typed, text and single-value getters build
// on the plain lookup and add checks of type and length. A returned pointer holds until its name
// is set again or removed, or the table is emptied or destroyed.
static unsigned attribHash(const char* name) {
  unsigned h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    h = (*p + 31u * h) & 0xFFFFu;
  return h;
}

// For "ab" the hash is 98 + 31 * 97 = 3105, which with 101 buckets selects bucket 75.
static ZqAttribNode** attribBucket(const ZqAttribTable* table, const char* name) {
  return &table->data.buckets[attribHash(name) % unsigned(table->data.bucket_count)];
}

static void attribFree(ZqAttribNode* node) {
  std::free(node->data);
  std::free(node->name);
  std::free(node);
}

ZqAttribNode* ZqAttribTable::Set(const char* name, int data_type, int count, const void* values) {
  return zqAttribTableSet(this, name, data_type, count, values);
}

ZqAttribTable* zqAttribTableCreate(int bucket_count) {
  // The count is the divisor when a bucket is chosen, so it must not stay 0.
  if (bucket_count <= 0) bucket_count = 101;
  auto* table = static_cast<ZqAttribTable*>(std::calloc(1, sizeof(ZqAttribTable)));
  if (!table) return nullptr;
  table->data.buckets =
      static_cast<ZqAttribNode**>(std::calloc(std::size_t(bucket_count), sizeof(ZqAttribNode*)));
  if (!table->data.buckets) {
    std::free(table);
    return nullptr;
  }
  table->data.bucket_count = bucket_count;
  return table;
}

ZqAttribNode* zqAttribTableSet(ZqAttribTable* table, const char* name, int data_type, int count,
                               const void* data) {
  if (!table || !name || count < 0) return nullptr;
  int type_size = zqDataTypeSize(data_type);
  if (type_size == 0) return nullptr;
  std::size_t bytes = std::size_t(count) * std::size_t(type_size);
  auto* node = static_cast<ZqAttribNode*>(std::calloc(1, sizeof(ZqAttribNode)));
  std::size_t name_len = std::strlen(name);
  char* name_copy = static_cast<char*>(std::malloc(name_len + 1));
  // At least one byte is allocated, so null here means only that memory ran out, and an attribute
  // of count 0 still has non-null data. The zero fill is what remains when the caller passes no
  // data.
  void* values = std::calloc(bytes ? bytes : 1, 1);
  if (!node || !name_copy || !values) {
    std::free(node);
    std::free(name_copy);
    std::free(values);
    return nullptr;
  }
  std::memcpy(name_copy, name, name_len + 1);
  if (data && bytes) std::memcpy(values, data, bytes);
  node->data_type = data_type;
  node->count = count;
  node->data = values;
  node->name = name_copy;

  // The new node is complete before the table is touched: a failed allocation leaves the old entry
  // intact, and the caller may pass data that points into the entry being replaced.
  ZqAttribNode** link = attribBucket(table, name);
  for (; *link; link = &(*link)->next) {
    if (std::strcmp((*link)->name, name) == 0) {
      ZqAttribNode* old = *link;
      node->next = old->next;
      *link = node;
      attribFree(old);
      return node;
    }
  }
  // A new name goes to the front of its chain, so a walk meets it before older names of that
  // bucket.
  ZqAttribNode** head = attribBucket(table, name);
  node->next = *head;
  *head = node;
  table->data.entry_count++;
  return node;
}

void zqAttribTableUnSet(ZqAttribTable* table, const char* name) {
  if (!table || !name || table->data.entry_count == 0) return;
  // Following the address of the link rather than the node lets the first entry of a chain be
  // removed like any other.
  for (ZqAttribNode** link = attribBucket(table, name); *link; link = &(*link)->next) {
    if (std::strcmp((*link)->name, name) == 0) {
      ZqAttribNode* old = *link;
      *link = old->next;
      attribFree(old);
      table->data.entry_count--;
      return;
    }
  }
}

const void* zqAttribTableGet(const ZqAttribTable* table, const char* name, int* data_type,
                             int* count) {
  if (!table || !name || table->data.entry_count == 0) return nullptr;
  for (ZqAttribNode* node = *attribBucket(table, name); node; node = node->next) {
    if (std::strcmp(node->name, name) == 0) {
      if (data_type) *data_type = node->data_type;
      if (count) *count = node->count;
      return node->data;
    }
  }
  return nullptr;
}

// Entries come in bucket order, not in order of insertion, and index counts them across buckets.
// The callback must not remove or replace the entry it is given, because its next link is read
// afterwards.
void zqAttribTableForEach(const ZqAttribTable* table, void* user, ZqAttribForEachFunc fn) {
  if (!table || !fn) return;
  int index = 0;
  for (int b = 0; b < table->data.bucket_count; ++b)
    for (ZqAttribNode* node = table->data.buckets[b]; node; node = node->next)
      if (!fn(user, index++, node->name, node->data_type, node->count, node->data)) return;
}

void zqAttribTableRemoveAll(ZqAttribTable* table) {
  if (!table) return;
  for (int b = 0; b < table->data.bucket_count; ++b) {
    ZqAttribNode* node = table->data.buckets[b];
    while (node) {
      ZqAttribNode* next = node->next;
      attribFree(node);
      node = next;
    }
    // Clearing the heads leaves an empty table that can be filled again.
    table->data.buckets[b] = nullptr;
  }
  table->data.entry_count = 0;
}

void zqAttribTableDestroy(ZqAttribTable* table) {
  if (!table) return;
  zqAttribTableRemoveAll(table);
  std::free(table->data.buckets);
  std::free(table);
}

const void* zqAttribTableGetTyped(const ZqAttribTable* table, const char* name, int data_type,
                                  int min_count, int* count) {
  int type = -1, n = 0;
  const void* data = zqAttribTableGet(table, name, &type, &n);
  if (!data || type != data_type || n < min_count) return nullptr;
  if (count) *count = n;
  return data;
}

const char* zqAttribTableGetText(const ZqAttribTable* table, const char* name) {
  int n = 0;
  const void* data = zqAttribTableGetTyped(table, name, ZQ_BYTE, 1, &n);
  // "abc" stored with count 4 is returned; stored with count 3 it has no zero within its count and
  // gives null.
  if (!data || !std::memchr(data, 0, std::size_t(n))) return nullptr;
  return static_cast<const char*>(data);
}

int zqAttribTableGetInt(const ZqAttribTable* table, const char* name, int* value) {
  const void* data = zqAttribTableGetTyped(table, name, ZQ_INT, 1, nullptr);
  if (!data) return 0;
  std::memcpy(value, data, sizeof(int));
  return 1;
}

int zqAttribTableGetFloat(const ZqAttribTable* table, const char* name, float* value) {
  const void* data = zqAttribTableGetTyped(table, name, ZQ_FLOAT, 1, nullptr);
  if (!data) return 0;
  std::memcpy(value, data, sizeof(float));
  return 1;
}
