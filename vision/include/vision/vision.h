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

// A point in image pixels, with how many observations it stands for.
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

// Makes the pipeline's state for frames of width x height (only
// VISION_FRAME_WIDTH x VISION_FRAME_HEIGHT) and reads the line model file;
// sets the OpenGL state the overlays need, so a GL context must be current.
// On a wrong size or an unreadable model it prints why, and every frame is
// then refused. Called again, it starts over.
void visionInit(int width, int height, const char* modelPath);
// Frees everything visionInit made and resets the state.
void visionFree();
// Processes one left-camera frame (raw: width x height packed RGB) through
// the stage the buttons choose (buttons[0..4] the stage, [5] and [6] the
// grey and edge views; null for none) with the two sliders (0 to 1; null
// for 0), up to calibrating the camera. processed (null for none) gets the
// chosen view as packed RGB of the same size; status (null for none, else
// 128 bytes) a line naming the stage, view and slider values. A refused
// frame (wrong size, null, no model) leaves processed alone.
void processLeft(int width, int height, const uint8_t* raw, const int buttons[7],
                 const float sliders[2], uint8_t* processed, char* status);
// Processes one right-camera frame: its grey picture, or with buttons[0]
// its edges and segments, into processed (null for none) as packed RGB.
// The sliders are not used.
void processRight(int width, int height, const uint8_t* raw, const int buttons[7],
                  const float sliders[2], uint8_t* processed);
// Draw with OpenGL, in the current context, over the view of that name:
// what the left frame's stage found (segments, labelled lines, points, the
// model placed on the pattern), the model alone or from a fixed view, and
// the right frame's segments. The size arguments are not used.
void overlayUpperLeft(int width, int height);
void overlayLowerLeft(int width, int height);
void overlayUpperRight(int width, int height);

// Whether the line model file at `path` reads as a model. When it does not,
// *missing says whether it could not be opened at all and `why` (of `size`
// bytes) gets what is wrong with it, for the user.
int visionModelReadable(const char* path, int* missing, char* why, unsigned long size);
