// The overlays of the left and right live views and of the lower-left view.
//
// The caller draws the frame picture before the overlay, and glDrawPixels
// writes depth as it goes; a context whose depth test is on and whose
// lighting is on would then hide or darken every 2D overlay. So the 2D
// drawing turns depth test and lighting off for itself and puts the
// caller's switches back afterwards; the mesh passes set all they need.
//
// The picture sits at the view's lower-left corner at its own size however
// large the view is, and the 2D overlays are in its pixels. The mesh's
// projections map the frame, not the view, onto the viewport, so the mesh
// passes draw through a viewport of the frame's size at that corner: the
// mesh then stands on the pattern at every view size.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "vision/mesh.h"
#include "vision/overlay.h"
#include "vision/state.h"

const float lineColors[16][3] = {
    {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {1.0f, 1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.0f},  {1.0f, 0.0f, 0.5f},
    {0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f},  {0.5f, 0.5f, 0.0f},
    {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.0f}, {0.5f, 0.0f, 0.25f},
};

namespace {

// Flat 2D drawing whatever depth and lighting state the context holds.
struct Flat2D {
  Flat2D() {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
  }
  ~Flat2D() { glPopAttrib(); }
};

int clampCount(int n, int capacity) {
  return n < 0 ? 0 : (n > capacity ? capacity : n);
}

void lineBatch(const Segment s[], int n) {
  glBegin(GL_LINES);
  for (int i = 0; i < n; ++i) {
    glVertex2f(s[i].x1, s[i].y1);
    glVertex2f(s[i].x2, s[i].y2);
  }
  glEnd();
}

void pointBatch(const Point p[], int n, float size, float r, float g, float b) {
  glPointSize(size);
  glColor3f(r, g, b);
  glBegin(GL_POINTS);
  for (int i = 0; i < n; ++i)
    glVertex2f(p[i].x, p[i].y);
  glEnd();
}

// The frame size the pipeline was set up for (the usual one before that).
int frameWidth() {
  return vision.frameWidth > 0 ? vision.frameWidth : VISION_FRAME_WIDTH;
}
int frameHeight() {
  return vision.frameHeight > 0 ? vision.frameHeight : VISION_FRAME_HEIGHT;
}

// The viewport of the frame picture for the lifetime of the object; the
// caller's viewport comes back afterwards.
struct FrameViewport {
  FrameViewport() {
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, frameWidth(), frameHeight());
  }
  ~FrameViewport() { glPopAttrib(); }
  FrameViewport(const FrameViewport&) = delete;
  FrameViewport& operator=(const FrameViewport&) = delete;
};

int modelLineCount() {
  return vision.lineModel ? clampCount(vision.lineModel->lineCount, MODEL_MAX_LINES) : 0;
}

} // namespace

void drawSegments(const Segment s[], int n) {
  Flat2D flat;
  glColor3f(1.0f, 0.0f, 0.0f);
  glLineWidth(2.0f);
  lineBatch(s, n);
}

void drawLabelledLines(const Segment s[], int n) {
  Flat2D flat;
  n = clampCount(n, 16);
  glLineWidth(4.0f);
  glColor3f(0.25f, 0.25f, 0.25f);
  glBegin(GL_LINES);
  for (int i = 0; i < n; ++i) {
    if (s[i].flag != 1) continue;
    glVertex2f(s[i].x1, s[i].y1);
    glVertex2f(s[i].x2, s[i].y2);
  }
  glEnd();
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  for (int i = 0; i < n; ++i) {
    if (s[i].flag != 1) continue;
    glColor3fv(lineColors[i]);
    glVertex2f(s[i].x1, s[i].y1);
    glVertex2f(s[i].x2, s[i].y2);
  }
  glEnd();
}

void drawPoints(const Point a[], int na, const Point b[], int nb, const Point c[], int nc) {
  Flat2D flat;
  pointBatch(a, na, 7.0f, 1.0f, 0.0f, 0.0f);
  pointBatch(b, nb, 5.0f, 0.0f, 1.0f, 0.0f);
  pointBatch(c, nc, 3.0f, 0.0f, 0.0f, 1.0f);
}

void drawMeshCalibrated() {
  FrameViewport frame;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixf(vision.glProjection.m);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(vision.glModelview.m);
  glShadeModel(GL_SMOOTH);
  glTranslatef(136.15f, 66.0f, 0.0f);
  drawMesh();
  glShadeModel(GL_FLAT);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
}

void drawMeshFixedView() {
  const auto side = [](float v) { return v > 0 ? 300.0 : (v < 0 ? -300.0 : 0.0); };
  const double ex = side(vision.cameraX), ey = side(vision.cameraY);
  // Straight above the origin the usual up (0, 0, 1) is the line of sight
  // itself; the pattern's y axis is then up on screen.
  const bool above = ex == 0.0 && ey == 0.0;
  FrameViewport frame;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(40.0, double(frameWidth()) / frameHeight(), 10.0, 2000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(ex, ey, 250.0, 0.0, 0.0, 0.0, 0.0, above ? 1.0 : 0.0, above ? 0.0 : 1.0);
  glShadeModel(GL_SMOOTH);
  glTranslatef(-84.49f, -0.14f, 0.0f);
  drawMesh();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
}

void overlayUpperLeft(int, int) {
  switch (vision.stage) {
  case 1:
    drawSegments(vision.leftSegments, clampCount(vision.leftSegmentCount, VISION_MAX_SEGMENTS));
    break;
  case 2:
    if (vision.tracking == 1) drawLabelledLines(vision.interpretedLines, modelLineCount());
    break;
  case 3:
    if (vision.tracking == 1 && vision.calibrated == 1)
      drawPoints(vision.imagePoints, clampCount(vision.pairCount, VISION_MAX_POINTS),
                 vision.projectedPoints, clampCount(vision.projectedPointCount, VISION_MAX_POINTS),
                 vision.gridImage, VISION_GRID_POINTS);
    break;
  case 4:
    if (vision.tracking == 1) {
      drawLabelledLines(vision.interpretedLines, modelLineCount());
      if (vision.calibrated == 1) drawMeshCalibrated();
    }
    break;
  default: break;
  }
}

void overlayLowerLeft(int, int) {
  if (vision.view == 7) {
    glClear(GL_COLOR_BUFFER_BIT);
    drawLabelledLines(vision.modelCanvasLines, modelLineCount());
  } else if (vision.view == 8) {
    drawMeshFixedView();
  }
}

void overlayUpperRight(int, int) {
  Flat2D flat;
  glColor3f(1.0f, 0.0f, 0.0f);
  lineBatch(vision.rightSegments, clampCount(vision.rightSegmentCount, VISION_MAX_SEGMENTS));
  glFlush();
}
