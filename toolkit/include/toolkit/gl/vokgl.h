// The OpenGL canvas element ("glcanvas"): a canvas with a rendering
// context of its own, made when the element is mapped and released when it
// is destroyed. Register the class with VokGlCanvasOpen after VokOpen.
// Compiles as C11 and as C++ (C linkage).
// Threads: the toolkit's thread only, like the toolkit; a context made
// current there is current on that thread. Ownership: the element is the
// caller's as every toolkit element (toolkit/vok.h); its context, device
// context and palette are the element's and go with it.
#ifndef TOOLKIT_GL_VOKGL_H
#define TOOLKIT_GL_VOKGL_H

#include "bivista/export.h"
#include "toolkit/vok.h"

#ifdef __cplusplus
extern "C" {
#endif

// Registers the class "glcanvas" (CREATE, DESTROY, MAP); nothing when it is registered already
// or the toolkit is not open.
BIVISTA_API void VokGlCanvasOpen(void);
// A new "glcanvas" element whose ACTION is a copy of the action name; NULL when the class is not
// registered or memory runs out. At MAP it takes BUFFER ("DOUBLE"), COLOR ("INDEX" for a
// palette), the *_SIZE attributes (DEPTH_SIZE 16 by default) and STEREO; a context that cannot
// be made leaves the element without one and sets its ERROR attribute to why.
BIVISTA_API VokElement* VokCreateGlCanvas(const char* action);
// Makes the element's context current on its device context; before the element is mapped, or
// when its context could not be made, no context is current afterwards. Nothing for NULL or an
// element of another class.
BIVISTA_API void VokGlMakeCurrent(VokElement* element);
// 1 when the element's context is the calling thread's current one, else 0 (also for NULL, an
// unmapped element or one without context).
BIVISTA_API int VokGlIsCurrent(VokElement* element);
// Shows the back buffer in the window (double buffering) or flushes the picture; nothing for an
// element without context.
BIVISTA_API void VokGlSwapBuffers(VokElement* element);
// Sets one entry of a colour-index canvas's palette (components 0 to 1, clamped) and realises it;
// nothing for an element without palette or an index outside it.
BIVISTA_API void VokGlSetPaletteEntry(VokElement* element, int index, float red, float green,
                                      float blue);

#ifdef __cplusplus
}
#endif

#endif
