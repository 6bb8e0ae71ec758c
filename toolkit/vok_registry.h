// Toolkit-internal side of the registries of functions, names and global
// attributes (the public side is in vok.h).
#pragma once

#include "toolkit/vok.h"

void vokFunctionsInit(void);
void vokFunctionsFree(void);
void vokNamesInit(void);
void vokNamesFree(void);
void vokGlobalsInit(void);
void vokGlobalsFree(void);
// Forgets the language setting (at close).
void vokLanguageFree(void);

// Removes every name registered for the element (while it is destroyed).
void vokNamesForget(VokElement* element);
