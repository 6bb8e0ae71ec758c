// The OpenGL canvas element ("glcanvas"): a canvas with a rendering
// context of its own, made when the element is mapped and released when it
// is destroyed. Register the class with VokGlCanvasOpen after VokOpen.
#pragma once

#include "toolkit/vok.h"

void VokGlCanvasOpen(void);
VokElement* VokCreateGlCanvas(const char* action);
void VokGlMakeCurrent(VokElement* element);
int VokGlIsCurrent(VokElement* element);
void VokGlSwapBuffers(VokElement* element);
void VokGlSetPaletteEntry(VokElement* element, int index, float red, float green, float blue);
