// Simulated elliptic arcs and sectors. The rasteriser is not part of the
// library yet: canvases that route arcs and sectors here draw none.
#include "graphics/simulation.h"

void rzsimArc(int, int, int, int, double, double) {}
void rzsimSector(int, int, int, int, double, double) {}
