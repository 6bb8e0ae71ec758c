// The four OpenGL views: the live view of a side shows its raw frame with
// the pipeline's overlay, the processed view the pipeline's picture (the
// left one with its overlay); the resize callback sets a view's 2D
// projection in pixels; the scene set-up at start-up.
#pragma once

struct CameraSide;
struct VokElement;

// Repaints (canvas ACTION, also called by the idle step); return -2.
int itfRepaintUpperLeft_cb(VokElement* view, double x, double y);
int itfRepaintUpperRight_cb(VokElement* view, double x, double y);
int itfRepaintLowerLeft_cb(VokElement* view, double x, double y);
int itfRepaintLoweRight_cb(VokElement* view, double x, double y);
// RESIZE_CB of the views and of the counter's canvas; returns -2.
int itfResize_cb(VokElement* view, int width, int height);

// The side's live view. While the left live stream is recorded the view is
// read back into the side's raw buffer, picture and overlay, before the
// swap (a swapped back buffer need not hold it any more).
void appRepaintLive(CameraSide* side, VokElement* view);
void appRepaintProcessed(CameraSide* side, VokElement* view);

// Shows a bottom-up packed RGB picture of width x height on a canvas: clear,
// draw at the lower left, swap. 0 when the canvas has no context.
int appShowPicture(VokElement* canvas, const unsigned char* rgb, int width, int height);

// The initial state of the scene on the current context: depth test,
// two-sided lighting with one light, flat shading, black background.
void appApplySceneState();
// Initialises the vision pipeline for 320 x 240 frames with the model file,
// and the lit scene state, on the upper-left view's context (or the one
// current when the view has none yet).
void appInitScene();
