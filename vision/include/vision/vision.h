/* The vision pipeline's call interface and its shared records. C11 and C++.

   The pipeline keeps one process-wide state, made by visionInit and kept
   until visionFree; its operations return nothing and report through
   console lines (stdout unless redirected, see console.h).

   Threads: the state is unlocked. Every call below must come from one
   thread at a time (the program's main thread), in the order visionInit,
   then per frame processLeft, the left overlays, processRight, the right
   overlay, and visionFree last. The overlays draw with OpenGL in the
   context current on the calling thread.

   Ownership: every buffer passed in (frames, buttons, sliders, the
   processed frame, the status text, the model's path) stays the caller's;
   the pipeline reads or writes it during the call only and keeps no
   pointer to it. What the pipeline allocates it frees in visionFree. */
#ifndef VISION_VISION_H
#define VISION_VISION_H

#include <stdint.h>

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A line segment: image pixels, or pattern-plane units for model lines. */
typedef struct Segment {
  float x1, y1, x2, y2;
  int flag; /* 1 when valid */
} Segment;

/* A point in image pixels, with how many observations it stands for. */
typedef struct Point {
  float x, y;
  int weight;
} Point;

/* Pattern point (x, y, 1) to image pixels, row-major. */
typedef struct Homography {
  float h[9];
} Homography;

/* OpenGL column-major: element 4 c + r is row r, column c. */
typedef struct GlMatrix {
  float m[16];
} GlMatrix;

/* The only frame size the pipeline works on. */
enum { VISION_FRAME_WIDTH = 320, VISION_FRAME_HEIGHT = 240 };

/* Makes the pipeline's state for frames of width x height (only
   VISION_FRAME_WIDTH x VISION_FRAME_HEIGHT) and reads the line model file
   at modelPath (read at once, not kept); sets the OpenGL state the
   overlays need, so a GL context must be current. On a wrong size or an
   unreadable model it prints why on the console, and every frame is then
   refused (visionModelReadable tells a caller why beforehand). Called
   again, it starts over. */
BIVISTA_API void visionInit(int width, int height, const char* modelPath);
/* Frees everything visionInit made and resets the state. */
BIVISTA_API void visionFree(void);
/* Processes one left-camera frame (raw: width x height packed RGB, row 0
   first) through the stage the buttons choose (buttons[0..4] the stage,
   [5] and [6] the grey and edge views; null for none) with the two sliders
   (0 to 1; null for 0), up to calibrating the camera. processed (null for
   none) gets the chosen view as packed RGB of the same size; status (null
   for none, else 128 bytes) a line naming the stage, view and slider
   values. A refused frame (wrong size, null, no model) leaves processed
   alone and prints why. */
BIVISTA_API void processLeft(int width, int height, const uint8_t* raw, const int buttons[7],
                             const float sliders[2], uint8_t* processed, char* status);
/* Processes one right-camera frame: its grey picture, or with buttons[0]
   its edges and segments, into processed (null for none) as packed RGB.
   The sliders are not used. */
BIVISTA_API void processRight(int width, int height, const uint8_t* raw, const int buttons[7],
                              const float sliders[2], uint8_t* processed);
/* Draw with OpenGL, in the current context, over the view of that name:
   what the left frame's stage found (segments, labelled lines, points, the
   model placed on the pattern), the model alone or from a fixed view, and
   the right frame's segments. The size arguments are not used. */
BIVISTA_API void overlayUpperLeft(int width, int height);
BIVISTA_API void overlayLowerLeft(int width, int height);
BIVISTA_API void overlayUpperRight(int width, int height);

/* Whether the line model file at `path` reads as a model: 1 when it does,
   0 when not. Then *missing (null: not wanted) says whether it could not be
   opened at all, and `why` (caller's, `size` bytes, null for none) gets a
   line saying what is wrong with it, for the user. Touches no pipeline
   state, so it may run before visionInit and from any thread. */
BIVISTA_API int visionModelReadable(const char* path, int* missing, char* why, unsigned long size);

#ifdef __cplusplus
}
#endif

#endif
