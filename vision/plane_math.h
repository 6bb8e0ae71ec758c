// Small plane geometry shared by the guesses, the search and tracking.
#pragma once

// Liang-Barsky: the parameters t0 <= t1 along a-b of its part inside
// [lo, hiX] x [lo, hiY]; false when no part is inside.
bool clipToBox(double lo, double hiX, double hiY, double ax, double ay, double bx, double by,
               double* t0, double* t1);

// A x = r by Cramer's rule; false (x untouched) when |det A| is not above
// 1e-12.
bool solve3x3(const double A[3][3], const double r[3], double x[3]);
