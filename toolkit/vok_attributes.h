// Toolkit-internal helpers of the attribute layer.
#pragma once

#include <cstdint>

#include "toolkit/vok.h"
#include "toolkit/vok_class.h"

struct VokHashTable;

// 0 for the seven names that are never inherited (any case), else 1.
int vokIsInheritable(const char* name);
// 1 for the pointer-valued attributes the toolkit knows (printed as "%p").
int vokIsPointerAttribute(const char* name);
// WIDTH and HEIGHT of an image's attribute table (0 when unset).
int vokImageWidth(VokHashTable* table);
int vokImageHeight(VokHashTable* table);
// Parses "NAME=value, NAME=value" into the element (behind VokSetAttributes).
void vokParseAttributeList(VokElement* element, const char* text);
// Reads a leading decimal integer as "%d" does (blanks, sign, digits),
// clamped to the int range; false when the text does not start with one.
// *end, when given, receives the first character after the number.
bool vokParseInt(const char* text, int* value, const char** end);
// The same in a base of strtol's (0: "0x" hexadecimal and a leading 0 octal).
bool vokParseIntBase(const char* text, int base, int* value, const char** end);
// The yes-no words (vokParseYesNo, vokIsExactlyYes, vokIsYesOrOnExactly,
// vokIsOnAnyCase) are in toolkit/vok_class.h, shared with the controls.
// Reads a leading unsigned decimal as "%u" does (a minus sign wraps around).
bool vokParseUnsigned(const char* text, unsigned* value, const char** end);
// Frees the shared formatting and listing buffers (at close).
void vokAttributeBuffersFree(void);
// The stored part of a read (the element's own table, then for an
// inheritable name its ancestors') for a name whose vokTextHash the caller
// already knows, as VokGetAttributeInherited gives it.
const char* vokGetStoredHashed(VokElement* element, const char* name, uint32_t hash,
                               int inheritable);
// VokSetAttributeRaw (element, "HFONT", font) for a font handle the driver
// passes to many elements at once: the same store, the name found once.
void vokStoreFontHandle(VokElement* element, const char* font);
// vokTextHash of a constant name, at compile time.
constexpr uint32_t vokTextHashOf(const char* p) {
  uint32_t h = 0;
  for (; *p; ++p)
    h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h;
}
