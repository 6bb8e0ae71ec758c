// Grey and edge pictures: the inverted grey conversion and the thresholded
// Laplacian of a binomially smoothed grey picture.
#pragma once

#include <cstdint>

void rgbToInvertedGray(int rows, int columns, const uint8_t* rgb, uint8_t* grey);
// Writes tracker.smoothedImage and the edge picture; the size is the tracker's.
void laplacianEdges(const uint8_t* grey, int threshold, uint8_t* edges);
// What tracking reads of laplacianEdges, without the edge picture and the
// 32-bit smoothed picture: the two 16-bit pictures below.
void laplacianOnly(const uint8_t* grey);
// The Laplacian L of every pixel of the last laplacianEdges or
// laplacianOnly (0 on the border), row by row; null when the tracker's
// buffers changed since.
const int16_t* laplacianImage();
// The smoothed picture of the same pass (the values of
// tracker.smoothedImage), in 16 bits; null like laplacianImage.
const int16_t* smoothedImage16();
// Counts the passes, so that what is made from their output knows when it
// is stale.
unsigned laplacianGeneration();
