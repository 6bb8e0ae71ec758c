// The command ids of menu entries: 65000 slots of elements indexed by id,
// ids 10 to 64999 given out lowest first (the ids below 10 stay free for
// the system's dialog commands). Cleared at open.
#include <cstdlib>

#include "toolkit/win/driver.h"

namespace {

constexpr int kIdSlots = 65000;
constexpr int kFirstId = 10;
constexpr int kLastId = 64999;

VokElement** commandIds = nullptr;
int commandIdsUsed = 0;

} // namespace

void vokwinMenuIdAssign(VokElement* element) {
  if (!element || !commandIds) return;
  for (int id = kFirstId; id <= kLastId; ++id) {
    if (commandIds[id]) continue;
    commandIds[id] = element;
    element->id = id;
    ++commandIdsUsed;
    return;
  }
}

int vokwinMenuIdRelease(int id) {
  if (commandIds && id >= kFirstId && id <= kLastId && commandIds[id]) {
    commandIds[id] = nullptr;
    --commandIdsUsed;
  }
  return id;
}

VokElement* vokwinElementOfId(int id) {
  if (!commandIds || id < kFirstId || id > kLastId) return nullptr;
  return commandIds[id];
}

int vokwinMenuIdCount(void) {
  return commandIdsUsed;
}

// The open-time reset: an empty table, and the common-controls flag
// (system_info.cpp) read again.
void vokwinUtilInit(void) {
  free(commandIds);
  commandIds = static_cast<VokElement**>(calloc(kIdSlots, sizeof(VokElement*)));
  commandIdsUsed = 0;
  vokwinCommonControls6 = vokwinDllVersion("comctl32.dll") >= 0x60000 ? 1 : 0;
}
