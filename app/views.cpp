// View repaints. Pixel rows are moved with an alignment of one byte, so a
// picture of any width is read and written within its buffer.
//
// A view larger than its picture (a maximised or tiled window) shows the
// picture scaled to the view, its aspect kept, centred between black bars,
// as a video player does. The picture is first drawn as at the natural size
// (overlays and mesh included, in the view's lower-left corner), read back
// and drawn again zoomed, so whatever the pipeline drew over it is scaled
// alike and a recording still takes the view as at the natural size. The
// zoom repeats whole pixels (nearest, no smoothing), so every screen pixel
// is one pixel of the picture. At the natural size nothing of this runs.
#include "app/views.h"

#include "app/app_state.h"
#include "app/window_hooks.h"
#include "vision/vision.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

AppPicturePlace appPlacePicture(int viewWidth, int viewHeight, int width, int height) {
  AppPicturePlace p{0, 0, width, height, 1.0f, 0};
  if (width <= 0 || height <= 0 || viewWidth < width || viewHeight < height ||
      (viewWidth == width && viewHeight == height))
    return p;
  // In 64 bits: which side meets the view first, the aspect kept.
  if (int64_t(viewWidth) * height <= int64_t(viewHeight) * width) {
    p.width = viewWidth;
    p.height = int((int64_t(height) * viewWidth * 2 + width) / (2 * int64_t(width)));
    p.zoom = float(viewWidth) / float(width);
  } else {
    p.height = viewHeight;
    p.width = int((int64_t(width) * viewHeight * 2 + height) / (2 * int64_t(height)));
    p.zoom = float(viewHeight) / float(height);
  }
  p.x = (viewWidth - p.width) / 2;
  p.y = (viewHeight - p.height) / 2;
  p.scaled = 1;
  return p;
}

namespace {

// The place of a width x height picture in the current context's view (its
// viewport, which the resize callback made the whole view).
AppPicturePlace placeInView(int width, int height) {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return appPlacePicture(viewport[2], viewport[3], width, height);
}

// Draws a bottom-up packed RGB picture zoomed at its place, whatever the
// matrices hold; they and the matrix mode come back as they were.
void drawPlaced(const AppPicturePlace& place, int width, int height, const unsigned char* rgb) {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint mode = GL_PROJECTION;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, viewport[2], 0.0, viewport[3], -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The picture is all there is to draw: no depth of the view's to pass.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glRasterPos2i(place.x, place.y);
  glPixelZoom(place.zoom, place.zoom);
  glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPixelZoom(1.0f, 1.0f);
  glPopAttrib();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GLenum(mode));
}

// What was drawn at the natural size in the lower-left corner, drawn again
// zoomed at its place over a cleared view; `into` receives the read-back.
void zoomDrawn(const AppPicturePlace& place, int width, int height, unsigned char* into) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, into);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawPlaced(place, width, height, into);
}

// The read-back of a view drawn zoomed; used on the main thread only.
unsigned char* scratch(size_t bytes) {
  static std::vector<unsigned char> buffer;
  if (buffer.size() < bytes) buffer.resize(bytes);
  return buffer.data();
}

void clearView() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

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
    glOrtho(0.0, side->width, 0.0, side->height, -1.0, 1.0);
    drawPixels(side->width, side->height, side->raw);
    glPopMatrix();
    if (side == &appLeft)
      overlayUpperLeft(side->width, side->height);
    else
      overlayUpperRight(side->width, side->height);
    const bool recorded = side == &appLeft && side->recordingRaw;
    if (recorded) {
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, side->raw);
    }
    const AppPicturePlace place = placeInView(side->width, side->height);
    // The camera's frame stays in the raw buffer unless the recording took
    // the view there already.
    if (place.scaled)
      zoomDrawn(place, side->width, side->height,
                recorded ? side->raw : scratch(size_t(APP_FRAME_BYTES)));
  }
  appSwapBuffers(view);
}

void appRepaintProcessed(CameraSide* side, VokElement* view) {
  if (!appMakeCurrent(view)) return;
  clearView();
  if (hasWholeFrame(side, side->processed)) {
    drawPixels(side->width, side->height, side->processed);
    if (side == &appLeft) overlayLowerLeft(side->width, side->height);
    const AppPicturePlace place = placeInView(side->width, side->height);
    if (place.scaled) zoomDrawn(place, side->width, side->height, scratch(size_t(APP_FRAME_BYTES)));
  }
  appSwapBuffers(view);
}

int appShowPicture(VokElement* canvas, const unsigned char* rgb, int width, int height) {
  if (!appMakeCurrent(canvas)) return 0;
  glClear(GL_COLOR_BUFFER_BIT);
  const AppPicturePlace place = placeInView(width, height);
  if (place.scaled)
    drawPlaced(place, width, height, rgb);
  else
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
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  return -2;
}

void appInitScene() {
  appMakeCurrent(appLeft.upperView);
  visionInit(APP_FRAME_WIDTH, APP_FRAME_HEIGHT, "input/modelo13.mdl");
  appApplySceneState();
}
