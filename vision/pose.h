// The camera's pose from the pattern plane's homography when the focal
// length is known: for views too close to face-on, where the single view
// does not fix the focal length and Tsai's step would guess it.
#pragma once

#include "vision/vision.h"

// The pose (R row-major, T; a pattern point p is at R p + T in the camera,
// seen at (cx + f x / z, cy + f y / z)) whose picture of the plane is H,
// for the focal length f and principal point (cx, cy); of the two signs of
// H the one that puts the plane in front of the camera. Returns 0 (R and T
// untouched) for an unusable focal length or a homography that fixes no
// pose (a plane through the camera's centre).
int poseFromHomography(const Homography& H, float f, float cx, float cy, float T[3], float R[9]);

// The angle in degrees between the camera's axis and the pattern's normal.
float viewTiltDegrees(const float R[9]);
