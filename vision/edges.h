// Grey and edge pictures: the inverted grey conversion and the thresholded
// Laplacian of a binomially smoothed grey picture.
#pragma once

#include <cstdint>

void rgbToInvertedGray(int rows, int columns, const uint8_t* rgb, uint8_t* grey);
// Writes tracker.smoothedImage and the edge picture; the size is the tracker's.
void laplacianEdges(const uint8_t* grey, int threshold, uint8_t* edges);
// The Laplacian L of every pixel of the last laplacianEdges (0 on the
// border), row by row; null when the tracker's buffers changed since.
const int16_t* laplacianImage();
// Counts the calls of laplacianEdges, so that what is made from its output
// knows when it is stale.
unsigned laplacianGeneration();
