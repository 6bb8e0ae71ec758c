// Toolkit-internal helpers of the attribute layer.
#pragma once

#include "toolkit/vok.h"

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
// Reads a leading unsigned decimal as "%u" does (a minus sign wraps around).
bool vokParseUnsigned(const char* text, unsigned* value, const char** end);
// Frees the shared formatting and listing buffers (at close).
void vokAttributeBuffersFree(void);
