// Overlay entry points. The drawing itself (segments, labelled lines,
// points and the mesh) belongs to the overlay module, which fills these in.
#include "vision/vision.h"

void overlayUpperLeft(int, int) {}
void overlayLowerLeft(int, int) {}
void overlayUpperRight(int, int) {}
