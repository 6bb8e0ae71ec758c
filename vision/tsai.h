// Tsai's two-stage calibration for coplanar points, without lens
// distortion, principal point at the frame centre, square unit pixels.
#pragma once

#include "vision/vision.h"

void makeTsaiInput(int n, const Point world[], const Point image[], float xw[], float yw[],
                   float Xd[], float Yd[], float width, float height);
int leastSquares(int variables, float A[][5], int rows, const float b[],
                 float x[]); // 1 solved, 0 singular
int tsaiLinearStep(int n, const float xw[], const float yw[], const float Xd[], const float Yd[]);
// 1, or 0 when Ty has no finite positive square (T untouched then).
int tsaiTranslationY(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                     float T[3]);
void tsaiRotation(const float T[3], float R[9]);
int tsaiFocalAndTz(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                   float* f, float T[3], const float R[9]);
int tsaiCalibrate(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                  float* f, float T[3], float R[9]);

enum { TSAI_MAX_POINTS = 64 };
