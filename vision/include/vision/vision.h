// The vision pipeline's call interface and its shared records. The pipeline
// keeps one process-wide state made by visionInit; its operations return
// nothing and report through console lines (see console.h).
#pragma once

#include <cstdint>

// A line segment: image pixels, or pattern-plane units for model lines.
struct Segment {
  float x1, y1, x2, y2;
  int flag; // 1 when valid
};

struct Point {
  float x, y;
  int weight;
};

// Pattern point (x, y, 1) to image pixels, row-major.
struct Homography {
  float h[9];
};

// OpenGL column-major: element 4 c + r is row r, column c.
struct GlMatrix {
  float m[16];
};

// The only frame size the pipeline works on.
enum { VISION_FRAME_WIDTH = 320, VISION_FRAME_HEIGHT = 240 };

void visionInit(int width, int height, const char* modelPath);
void visionFree();
void processLeft(int width, int height, const uint8_t* raw, const int buttons[7],
                 const float sliders[2], uint8_t* processed, char* status);
void processRight(int width, int height, const uint8_t* raw, const int buttons[7],
                  const float sliders[2], uint8_t* processed);
void overlayUpperLeft(int width, int height);
void overlayLowerLeft(int width, int height);
void overlayUpperRight(int width, int height);

// Whether the line model file at `path` reads as a model. When it does not,
// *missing says whether it could not be opened at all and `why` (of `size`
// bytes) gets what is wrong with it, for the user.
int visionModelReadable(const char* path, int* missing, char* why, unsigned long size);
