// Named attributes of an image file: a chained hash table of typed arrays.
// Texts are byte arrays whose count includes their terminating zero.
#pragma once

struct ZqAttribNode {
  int data_type;
  int count;
  void* data;
  char* name;
  ZqAttribNode* next;
};

struct ZqAttribTableData {
  int entry_count;
  int bucket_count;
  ZqAttribNode** buckets;
};

struct ZqAttribTable {
  ZqAttribTableData data;
  ZqAttribNode* Set(const char* name, int data_type, int count, const void* values);
};

// Called for each entry; return 0 to stop the walk.
typedef int (*ZqAttribForEachFunc)(void* user, int index, const char* name, int data_type,
                                   int count, const void* data);

ZqAttribTable* zqAttribTableCreate(int bucket_count);
ZqAttribNode* zqAttribTableSet(ZqAttribTable* table, const char* name, int data_type, int count,
                               const void* data);
void zqAttribTableUnSet(ZqAttribTable* table, const char* name);
const void* zqAttribTableGet(const ZqAttribTable* table, const char* name, int* data_type,
                             int* count);
void zqAttribTableForEach(const ZqAttribTable* table, void* user, ZqAttribForEachFunc fn);
void zqAttribTableRemoveAll(ZqAttribTable* table);
void zqAttribTableDestroy(ZqAttribTable* table);

// The getters formats use: an attribute of another type, or with fewer than
// min_count values, is treated as absent, so nothing is ever read past it.
const void* zqAttribTableGetTyped(const ZqAttribTable* table, const char* name, int data_type,
                                  int min_count, int* count);
// A ZQ_BYTE attribute holding a zero within its count, else null.
const char* zqAttribTableGetText(const ZqAttribTable* table, const char* name);
// Single values; 1 when present with that type, else 0 and *value untouched.
int zqAttribTableGetInt(const ZqAttribTable* table, const char* name, int* value);
int zqAttribTableGetFloat(const ZqAttribTable* table, const char* name, float* value);
