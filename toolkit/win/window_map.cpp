// The table from native windows to their elements (pointer keys), filled at
// mapping and emptied at unmapping. Only windows of the calling thread are
// answered, so messages of other threads' windows never reach an element.
#include "toolkit/vok_hash.h"
#include "toolkit/win/driver.h"

namespace {

VokHashTable* windowMap = nullptr;

} // namespace

void vokwinWindowMapInit(void) {
  if (!windowMap) windowMap = vokTableNew(VOK_TABLE_POINTER_KEYS);
}

void vokwinWindowMapFree(void) {
  vokTableFree(windowMap);
  windowMap = nullptr;
}

size_t vokwinWindowMapCount(void) {
  return windowMap ? windowMap->entryCount : 0;
}

void vokwinWindowMapAdd(HWND window, VokElement* element) {
  if (windowMap && window && element) vokTableSet(windowMap, window, element, 0);
}

void vokwinWindowMapForget(HWND window) {
  if (windowMap && window) vokTableRemove(windowMap, window);
}

void vokwinWindowMapRemove(VokElement* element) {
  if (!element) return;
  HWND window = vokwinWindowOf(element);
  if (window && IsWindow(window)) vokwinWindowMapForget(window);
}

VokElement* VokElementOfWindow(HWND window) {
  if (!windowMap || !window || !IsWindow(window)) return nullptr;
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
  auto* element = static_cast<VokElement*>(vokTableGet(windowMap, window));
  return element && element->type ? element : nullptr;
}
