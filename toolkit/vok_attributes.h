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
// Frees the shared formatting and listing buffers (at close).
void vokAttributeBuffersFree(void);
