// The player's growable pointer list, positions from 1. A list that cannot
// grow keeps its items and refuses the new one (the call still answers the
// list), so a failed allocation never loses or overruns anything.
#include <cstdlib>
#include <cstring>

#include "cgm/player/player_state.h"

namespace {

// Items sit in one contiguous array, so positions 1..count are items[0..count-1], and count never
// passes capacity. Appending and inserting call growTo only when the array is full and touch count
// only once it has succeeded; a failed realloc leaves the old block and capacity as they were. The
// list owns its array but not what the pointers refer to: deleting and freeing leave the items
// themselves alone.
bool growTo(CgmList* list, int64_t capacity) {
  if (capacity > INT32_MAX / (int64_t)sizeof(void*)) return false;
  void** items = (void**)cgmRealloc(list->items, (size_t)capacity * sizeof(void*));
  if (!items) return false;
  list->items = items;
  list->capacity = (int32_t)capacity;
  return true;
}

} // namespace

CgmList* cgmListNew() {
  CgmList* list = (CgmList*)std::malloc(sizeof(CgmList));
  if (!list) return nullptr;
  list->items = (void**)std::malloc(8 * sizeof(void*));
  if (!list->items) {
    std::free(list);
    return nullptr;
  }
  list->capacity = 8;
  list->count = 0;
  return list;
}

CgmList* cgmListAppend(CgmList* list, void* item) {
  if (!list) return nullptr;
  if (list->count == list->capacity && !growTo(list, (int64_t)list->capacity + 32)) return list;
  list->items[list->count++] = item;
  return list;
}

CgmList* cgmListInsert(CgmList* list, int32_t position, void* item) {
  if (!list) return nullptr;
  if (position < 1) position = 1;
  if (position > list->count) return cgmListAppend(list, item);
  // Doubles, where appending adds 32: a full list of 8 becomes 16 here, 40 there.
  if (list->count == list->capacity && !growTo(list, (int64_t)list->capacity * 2)) return list;
  void** at = list->items + (position - 1);
  std::memmove(at + 1, at, (size_t)(list->count - (position - 1)) * sizeof(void*));
  *at = item;
  list->count++;
  return list;
}

CgmList* cgmListDelete(CgmList* list, int32_t position) {
  // Position 0 passes and deletes the first item; only negative positions are refused.
  if (!list || list->count == 0 || position < 0) return nullptr;
  if (position < 1) position = 1;
  if (position > list->count) position = list->count;
  void** at = list->items + (position - 1);
  // With count 5 and position 2, the 3 pointers behind the gap move down.
  std::memmove(at, at + 1, (size_t)(list->count - position) * sizeof(void*));
  list->count--;
  return list;
}

void* cgmListGet(CgmList* list, int32_t position) {
  if (!list || position < 1 || position > list->count) return nullptr;
  return list->items[position - 1];
}

// Removes only the first match and answers its former position, 0 when there is none.
int32_t cgmListRemove(CgmList* list, void* item) {
  if (!list) return 0;
  for (int32_t i = 0; i < list->count; i++) {
    if (list->items[i] == item) {
      cgmListDelete(list, i + 1);
      return i + 1;
    }
  }
  return 0;
}

void cgmListFree(CgmList* list) {
  if (!list) return;
  std::free(list->items);
  std::free(list);
}
