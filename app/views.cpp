// View repaints. Pixel rows are moved with an alignment of one byte, so a
// picture of any width is read and written within its buffer.
#include "app/views.h"

#include "app/app_state.h"
#include "app/window_hooks.h"
#include "vision/vision.h"

#include <GL/gl.h>

namespace {

// Depth is cleared with colour because the scene state tests with GL_LESS: a picture drawn at the
// same depth as the last one would otherwise fail the test and stay invisible.
void clearView() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The raster position goes through the current matrices, so (0, 0) must map to the view's lower
// left corner. With the default alignment of 4, a row 5 pixels wide would be read as 16 bytes
// instead of 15.
void drawPixels(int width, int height, const unsigned char* rgb) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glRasterPos2i(0, 0);
  glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

bool hasWholeFrame(const CameraSide* side, const unsigned char* buffer) {
  return buffer && side->width == APP_FRAME_WIDTH && side->height == APP_FRAME_HEIGHT;
}

} // namespace

void appApplySceneState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glEnable(GL_LIGHTING);
  glDisable(GL_NORMALIZE);
  glShadeModel(GL_FLAT);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  // The last component is 1, so this is a light at a point, transformed by the modelview matrix
  // current at the glLightfv call.
  const GLfloat position[4] = {-10.0f, -10.0f, -10.0f, 1.0f};
  const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glEnable(GL_LIGHT0);
}

void appRepaintLive(CameraSide* side, VokElement* view) {
  if (!appMakeCurrent(view)) return;
  clearView();
  if (hasWholeFrame(side, side->raw)) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The projection only places the raster position; glDrawPixels is not scaled by it, so a 320 x
    // 240 frame covers 320 x 240 pixels of a larger view. The pop restores the view's own
    // projection before the overlay.
    glOrtho(0.0, side->width, 0.0, side->height, -1.0, 1.0);
    drawPixels(side->width, side->height, side->raw);
    glPopMatrix();
    if (side == &appLeft)
      overlayUpperLeft(side->width, side->height);
    else
      overlayUpperRight(side->width, side->height);
    // The read-back replaces the camera's frame, so the pipeline has to have processed raw before
    // this repaint.
    if (side == &appLeft && side->recordingRaw) {
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, side->raw);
    }
  }
  appSwapBuffers(view);
}

// No projection is set here: the picture relies on the one itfResize_cb left on this context.
void appRepaintProcessed(CameraSide* side, VokElement* view) {
  if (!appMakeCurrent(view)) return;
  clearView();
  if (hasWholeFrame(side, side->processed)) {
    drawPixels(side->width, side->height, side->processed);
    if (side == &appLeft) overlayLowerLeft(side->width, side->height);
  }
  appSwapBuffers(view);
}

int appShowPicture(VokElement* canvas, const unsigned char* rgb, int width, int height) {
  if (!appMakeCurrent(canvas)) return 0;
  glClear(GL_COLOR_BUFFER_BIT);
  drawPixels(width, height, rgb);
  appSwapBuffers(canvas);
  return 1;
}

int itfRepaintUpperLeft_cb(VokElement* view, double, double) {
  appRepaintLive(&appLeft, view);
  return -2;
}
int itfRepaintUpperRight_cb(VokElement* view, double, double) {
  appRepaintLive(&appRight, view);
  return -2;
}
int itfRepaintLowerLeft_cb(VokElement* view, double, double) {
  appRepaintProcessed(&appLeft, view);
  return -2;
}
int itfRepaintLoweRight_cb(VokElement* view, double, double) {
  appRepaintProcessed(&appRight, view);
  return -2;
}

int itfResize_cb(VokElement* view, int width, int height) {
  if (!appMakeCurrent(view)) return -2;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel: in a 400 x 300 view, x runs from 0 to 400 and y from 0 at the bottom to
  // 300.
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  return -2;
}

void appInitScene() {
  appMakeCurrent(appLeft.upperView);
  visionInit(APP_FRAME_WIDTH, APP_FRAME_HEIGHT, "input/modelo13.mdl");
  // Applied after visionInit, so these settings win over any it made of the same state.
  appApplySceneState();
}
