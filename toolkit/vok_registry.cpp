// The function registry (name -> function, with the "vok-default" fallback),
// the name registry (name -> element and element -> last name given), the
// global attribute table and the language setting.
#include "toolkit/vok_registry.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/vok_driver.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_hash.h"

namespace {

VokHashTable* functions = nullptr;
VokHashTable* names = nullptr;   // name -> element
VokHashTable* reverse = nullptr; // element -> owned copy of the last name
VokHashTable* globals = nullptr;

// Own copies: the caller's texts need not outlive the call.
char* lastFunctionName = nullptr;
size_t lastFunctionCapacity = 0;
char* language = nullptr;

void* asPointer(VokFunction function) {
  return reinterpret_cast<void*>(function);
}
VokFunction asFunction(void* pointer) {
  return reinterpret_cast<VokFunction>(pointer);
}

void rememberLastName(const char* name) {
  size_t n = strlen(name) + 1;
  if (n > lastFunctionCapacity) {
    char* grown = static_cast<char*>(realloc(lastFunctionName, n));
    if (!grown) {
      if (lastFunctionName) lastFunctionName[0] = '\0';
      return;
    }
    lastFunctionName = grown;
    lastFunctionCapacity = n;
  }
  memcpy(lastFunctionName, name, n);
}

// Points the reverse entry at another name the element still holds, or drops it.
void reassignReverse(VokElement* element) {
  if (element->nameCount > 0) {
    for (const void* key = vokTableFirstKey(names); key; key = vokTableNextKey(names)) {
      if (vokTableCurrentValue(names) == element) {
        vokTableSet(reverse, element, key, 1);
        return;
      }
    }
  }
  vokTableRemove(reverse, element);
}

} // namespace

// ---- Functions ----

void vokFunctionsInit(void) {
  if (!functions) functions = vokTableNew(VOK_TABLE_STRING_KEYS);
}

void vokFunctionsFree(void) {
  vokTableFree(functions);
  functions = nullptr;
  free(lastFunctionName);
  lastFunctionName = nullptr;
  lastFunctionCapacity = 0;
}

VokFunction VokRegisterFunction(const char* name, VokFunction function) {
  if (!name || !functions) return nullptr;
  VokFunction previous = asFunction(vokTableGet(functions, name));
  if (function) {
    vokTableSet(functions, name, asPointer(function), 0);
  } else {
    vokTableRemove(functions, name);
  }
  if (strcmp(name, "vok-idle") == 0) vokDriver()->idleChanged(function);
  return previous;
}

VokFunction VokFindFunction(const char* name) {
  if (!name) return nullptr;
  rememberLastName(name);
  if (!functions) return nullptr;
  if (void* found = vokTableGet(functions, name)) return asFunction(found);
  if (strcmp(name, "vok-idle") == 0) return nullptr;
  return asFunction(vokTableGet(functions, "vok-default"));
}

const char* VokLastFunctionName(void) {
  return lastFunctionName;
}

// ---- Names ----

void vokNamesInit(void) {
  if (!names) names = vokTableNew(VOK_TABLE_STRING_KEYS);
  if (!reverse) reverse = vokTableNew(VOK_TABLE_POINTER_KEYS);
}

void vokNamesFree(void) {
  // Elements still alive keep no name once the registry is gone.
  if (names) {
    for (const void* key = vokTableFirstKey(names); key; key = vokTableNextKey(names))
      static_cast<VokElement*>(vokTableCurrentValue(names))->nameCount = 0;
  }
  vokTableFree(names);
  vokTableFree(reverse);
  names = nullptr;
  reverse = nullptr;
}

VokElement* VokSetName(const char* name, VokElement* element) {
  if (!name || !names || !reverse) return nullptr;
  // A name may now find another image for a button or label.
  vokLayoutChanged();
  // The name is hashed once for the look-up and the store.
  size_t length;
  const uint32_t hash = vokTextHashLength(name, &length);
  auto* previous = static_cast<VokElement*>(vokTableGetKnown(names, name, length, hash));
  if (!element) {
    if (!previous) return nullptr;
    vokTableRemove(names, name);
    previous->nameCount--;
    const char* last = static_cast<const char*>(vokTableGet(reverse, previous));
    if (last && strcmp(last, name) == 0) reassignReverse(previous);
    return previous;
  }
  if (previous != element) {
    // No entry back: memory ran out and the name is not stored.
    if (!vokTableSetKnown(names, name, length, hash, element, 0)) return previous;
    if (previous) previous->nameCount--;
    element->nameCount++;
  }
  vokTableSet(reverse, element, name, 1);
  return previous;
}

VokElement* VokFindByName(const char* name) {
  return name ? static_cast<VokElement*>(vokTableGet(names, name)) : nullptr;
}

const char* VokNameOf(VokElement* element) {
  return element ? static_cast<const char*>(vokTableGet(reverse, element)) : nullptr;
}

void vokNamesForget(VokElement* element) {
  if (!names || !reverse) return;
  if (element->nameCount > 0) {
    // Collect first: removing shifts the table's iteration.
    uint32_t count = names->entryCount;
    // The table's own key texts stay put while other keys are removed.
    auto** keys = static_cast<const void**>(calloc(count ? count : 1, sizeof(void*)));
    uint32_t n = 0;
    if (keys) {
      for (const void* key = vokTableFirstKey(names); key; key = vokTableNextKey(names)) {
        if (vokTableCurrentValue(names) != element) continue;
        keys[n++] = key;
      }
      for (uint32_t i = 0; i < n; i++) {
        vokTableRemove(names, keys[i]);
      }
      free(keys);
    } else {
      // Without memory for the list, remove one at a time from the start.
      for (bool removed = true; removed;) {
        removed = false;
        for (const void* key = vokTableFirstKey(names); key; key = vokTableNextKey(names)) {
          if (vokTableCurrentValue(names) != element) continue;
          vokTableRemove(names, key);
          removed = true;
          break;
        }
      }
    }
    element->nameCount = 0;
  }
  vokTableRemove(reverse, element);
}

int VokListNames(const char** array, int n) {
  if (!array || n <= 0 || !names) return 0;
  int count = 0;
  for (const void* key = vokTableFirstKey(names); key && count < n; key = vokTableNextKey(names))
    array[count++] = static_cast<const char*>(key);
  if (count < n) array[count] = nullptr;
  return count;
}

int VokListDialogNames(const char** array, int n) {
  if (!array || n <= 0 || !names) return 0;
  int count = 0;
  for (const void* key = vokTableFirstKey(names); key && count < n; key = vokTableNextKey(names)) {
    auto* element = static_cast<VokElement*>(vokTableCurrentValue(names));
    if (element->type == vokTypeDialog) array[count++] = static_cast<const char*>(key);
  }
  if (count < n) array[count] = nullptr;
  return count;
}

// ---- Globals ----

void vokGlobalsInit(void) {
  if (!globals) globals = vokTableNew(VOK_TABLE_STRING_KEYS);
}

void vokGlobalsFree(void) {
  vokTableFree(globals);
  globals = nullptr;
}

namespace {

void setGlobal(const char* name, const char* value, int copy) {
  if (!name || !globals) return;
  vokLayoutChanged();
  if (value) {
    vokTableSet(globals, name, value, copy);
  } else {
    vokTableRemove(globals, name);
  }
  vokDriver()->setGlobal(name, value);
}

} // namespace

void VokSetGlobal(const char* name, const char* value) {
  setGlobal(name, value, 0);
}
void VokSetGlobalCopy(const char* name, const char* value) {
  setGlobal(name, value, 1);
}

const char* VokGetGlobal(const char* name) {
  if (!name) return nullptr;
  if (const char* live = vokDriver()->getGlobal(name)) return live;
  return static_cast<const char*>(vokTableGet(globals, name));
}

// ---- Language ----

void VokSetLanguage(const char* text) {
  char* copy = nullptr;
  if (text) {
    copy = strdup(text);
    if (!copy) return;
  }
  free(language);
  language = copy;
  vokDriver()->languageChanged(language);
}

const char* VokGetLanguage(void) {
  return language ? language : "";
}

void vokLanguageFree(void) {
  free(language);
  language = nullptr;
}
