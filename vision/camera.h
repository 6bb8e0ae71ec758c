// The calibrated camera for OpenGL: its centre, modelview and projection.
#pragma once

#include "vision/vision.h"

void cameraPosition(float* x, float* y, float* z, const float T[3], const float R[9]);
void toGlModelview(const float T[3], const float R[9], GlMatrix* out);
void toGlProjection(float f, float nearPlane, float farPlane, int width, int height, GlMatrix* out);
