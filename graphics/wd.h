// World coordinates: a window in world units mapped onto a viewport in
// canvas pixels. The layer works on the active canvas's record.
#pragma once

#include "graphics/rz_types.h"

void wdInitCanvas(RzCanvasRecord* record);
void wdSetCurrent(RzCanvasRecord* record);
void wdNotifyMode(int mode);
void wdWindow(double xmin, double xmax, double ymin, double ymax);
void wdViewport(int xmin, int xmax, int ymin, int ymax);
void wdGetWindow(double* xmin, double* xmax, double* ymin, double* ymax);
void wdGetViewport(int* xmin, int* xmax, int* ymin, int* ymax);
void wdWorld2Canvas(double x, double y, int* cx, int* cy);
void wdCanvas2World(int cx, int cy, double* x, double* y);
