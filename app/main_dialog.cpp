// The main window. Every element, attribute and callback name is the one
// the rest of the program and its users see; callbacks are found by name at
// each event, so registering before or after creation makes no difference.
#include "app/main_dialog.h"

#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/counter.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/toolbar_callbacks.h"
#include "app/views.h"
#include "app/window_hooks.h"
#include "controls/controls.h"
#include "imaging/capture/zq_capture.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/vok.h"

#include <cstdio>

namespace {

// The title is null, so the button carries only its picture. The tip and image texts go through
// VokSetAttribute, which does not copy its values, so pass texts that outlive the button, such as
// literals.
VokElement* imageButton(const char* tip, const char* image, const char* action) {
  VokElement* button = VokCreateButton(nullptr, action);
  VokSetAttribute(button, "TIP", tip);
  VokSetAttribute(button, "IMAGE", image);
  return button;
}

VokElement* imageToggle(const char* image, const char* action) {
  VokElement* toggle = VokCreateToggle(nullptr, action);
  VokSetAttribute(toggle, "IMAGE", image);
  return toggle;
}

// The side and processing toolbars share their alignment and margin.
VokElement* toolbarBox(VokElement* box) {
  VokSetAttribute(box, "ALIGNMENT", "ACENTER");
  VokSetAttribute(box, "MARGIN", "2x2");
  return box;
}

// Only the upper left view is created with withDepth set. The raster size equals the 320 x 240
// frame, and the canvas can grow from there, so all views share one resize callback.
VokElement* view(const char* action, int withDepth) {
  VokElement* canvas = VokCreateGlCanvas(action);
  VokSetAttribute(canvas, "BORDER", "NO");
  VokSetAttribute(canvas, "EXPAND", "YES");
  VokSetAttribute(canvas, "RASTERSIZE", "320x240");
  VokSetAttribute(canvas, "BUFFER", "DOUBLE");
  if (withDepth) VokSetAttribute(canvas, "DEPTH_SIZE", "16");
  VokSetAttribute(canvas, "RESIZE_CB", "itfResize_cb");
  return canvas;
}

VokElement* statusLabel(const char* title) {
  VokElement* label = VokCreateLabel(title);
  VokSetAttribute(label, "EXPAND", "HORIZONTAL");
  VokSetAttribute(label, "FONT", "COURIER_NORMAL_10");
  return label;
}

VokElement* slider(const char* motion) {
  VokElement* valuator = VokCreateValuator("HORIZONTAL");
  VokSetAttribute(valuator, "MOUSEMOVE_CB", motion);
  return valuator;
}

} // namespace

VokElement* appCreateSaveToggle(const char* streamName) {
  char action[52];
  // The stream name completes the callback's name: "LeftProcessed" gives
  // "itfSaveFileLeftProcessed_cb". The fixed parts take 14 characters and the ending null one,
  // which leaves 37 for the stream; snprintf would cut a longer result, and the callback would no
  // longer be found under its full name.
  std::snprintf(action, sizeof action, "itfSaveFile%s_cb", streamName);
  VokElement* toggle = VokCreateToggle(nullptr, action);
  VokSetAttribute(toggle, "TIP", "Save video to file.");
  VokSetAttribute(toggle, "IMAGE", "icon_lib_save");
  VokSetAttribute(toggle, "IMINACTIVE", "icon_lib_save_inactive");
  // Inactive until the side is connected: a recording of a side without
  // frame buffers would have nothing to write.
  VokSetAttribute(toggle, "ACTIVE", "NO");
  return toggle;
}

// Serves both sides: sideName picks the callbacks, as "Left" gives itfConnectLeft_cb,
// itfConfigureLeft_cb and itfSaveFileLeft_cb, while side receives the elements. The two must
// belong to the same camera, or the elements stored in one side would carry the other's callbacks.
VokElement* appBuildSideToolbar(const char* sideName, CameraSide* side) {
  char action[52];
  std::snprintf(action, sizeof action, "itfConnect%s_cb", sideName);
  VokElement* connect = imageButton("Connects to a capture device.", "icon_lib_connect", action);
  std::snprintf(action, sizeof action, "itfConfigure%s_cb", sideName);
  VokElement* configure =
      imageButton("Configure the capture device.", "icon_lib_configure", action);
  VokSetAttribute(configure, "IMINACTIVE", "icon_lib_configure_inactive");
  VokSetAttribute(configure, "ACTIVE", "NO");
  VokElement* save = appCreateSaveToggle(sideName);
  // These two start inactive, so they are kept where later code can reach them to change that; the
  // connect button starts active and is not kept.
  side->configureButton = configure;
  side->rawSaveToggle = save;
  return toolbarBox(VokCreateHbox(connect, configure, save, nullptr));
}

VokElement* appBuildCaptureToolbar() {
  appTypeToggle = VokCreateToggle(nullptr, "itfTypeOfCapture_cb");
  VokSetAttribute(appTypeToggle, "TIP", "Toggles one/multiple captures.");
  VokSetAttribute(appTypeToggle, "IMAGE", "icon_lib_capture_n_frames");

  appCaptureToggle = VokCreateToggle(nullptr, "itfCapture_cb");
  VokSetAttribute(appCaptureToggle, "TIP", "Stop/Play capture devices.");
  VokSetAttribute(appCaptureToggle, "IMAGE", "icon_lib_capture");
  VokSetAttribute(appCaptureToggle, "IMINACTIVE", "icon_lib_capture_inactive");
  // The toggle starts inactive but already ON, so once it is made active it shows as pressed
  // without a click.
  VokSetAttribute(appCaptureToggle, "ACTIVE", "NO");
  VokSetAttribute(appCaptureToggle, "VALUE", "ON");

  // The image name is spelled exactly as appIconShowCounter registers it. The two strings must
  // match, or the button finds no picture.
  appShowCounterButton =
      imageButton("Shows the counter dialog.", "icon_lib_shwoCounter", "itfShowCounter_cb");
  VokSetAttribute(appShowCounterButton, "ACTIVE", "NO");

  // The menu's Start/Stop item names itfCapture_cb too, so this registration serves both.
  VokRegisterFunction("itfCapture_cb", vokFn(&itfCapture_cb));
  VokRegisterFunction("itfTypeOfCapture_cb", vokFn(&itfTypeOfCapture_cb));
  VokRegisterFunction("itfShowCounter_cb", vokFn(&itfShowCounter_cb));
  return VokCreateHbox(appTypeToggle, appCaptureToggle, appShowCounterButton, nullptr);
}

VokElement* appBuildProcessingToolbar() {
  VokElement* leftSave = appCreateSaveToggle("LeftProcessed");
  VokElement* rightSave = appCreateSaveToggle("RightProcessed");
  // The processed streams' toggles are stored beside the raw ones set by appBuildSideToolbar, so
  // each side ends up holding two save toggles, one for each stream.
  appLeft.processedSaveToggle = leftSave;
  appRight.processedSaveToggle = rightSave;

  // Each group goes into a radio of its own below: choosing one of the five stages releases the
  // other four but leaves the choice between A and B alone.
  VokElement* stages = VokCreateHbox(imageToggle("icon_lib_user1", "itfButton1_cb"),
                                     imageToggle("icon_lib_user2", "itfButton2_cb"),
                                     imageToggle("icon_lib_user3", "itfButton3_cb"),
                                     imageToggle("icon_lib_user4", "itfButton4_cb"),
                                     imageToggle("icon_lib_user5", "itfButton5_cb"), nullptr);
  VokElement* views = VokCreateHbox(imageToggle("icon_lib_userA", "itfButtonA_cb"),
                                    imageToggle("icon_lib_userB", "itfButtonB_cb"), nullptr);
  return toolbarBox(VokCreateHbox(leftSave, VokCreateFill(), VokCreateRadio(stages),
                                  VokCreateFill(), VokCreateRadio(views), VokCreateFill(),
                                  slider("itfVal1_cb"), slider("itfVal2_cb"), VokCreateFill(),
                                  rightSave, nullptr));
}

void appBuildMenu() {
  VokElement* configure = VokCreateItem("Configure Device...", "itfConfigure_cb");
  VokElement* startStop = VokCreateItem("Start/Stop", "itfCapture_cb");
  VokSetAttribute(configure, "ACTIVE", "NO");
  VokSetAttribute(startStop, "ACTIVE", "NO");
  // The menu has a single pair of these items, and it is stored in appLeft; nothing here fills the
  // same fields of appRight.
  appLeft.configureItem = configure;
  appLeft.startStopItem = startStop;

  VokElement* file = VokCreateMenu(VokCreateItem("Exit", "itfExit_cb"), nullptr);
  VokElement* capture = VokCreateMenu(VokCreateItem("Connect Input Device...", "itfConnect_cb"),
                                      configure, VokCreateSeparator(), startStop, nullptr);
  VokElement* process =
      VokCreateMenu(VokCreateItem("F1", "user1_left_cb"), VokCreateItem("F2", "user_val2_left_cb"),
                    VokCreateItem("Fr3", "user3_left_cb"), nullptr);
  VokElement* help = VokCreateMenu(VokCreateItem("About...", "itfAbout_cb"), nullptr);
  VokElement* bar =
      VokCreateMenu(VokCreateSubmenu("File", file), VokCreateSubmenu("Capture", capture),
                    VokCreateSubmenu("Process", process), VokCreateSubmenu("Help", help), nullptr);
  // appBuildMainDialog gives this name as the dialog's MENU attribute, which is what ties the bar
  // to the window, so the two strings must agree.
  VokSetName("app_menu", bar);
  // The main window's CLOSE_CB names itfExit_cb as well, so closing the window and choosing File,
  // Exit run the same function.
  VokRegisterFunction("itfExit_cb", vokFn(&itfExit_cb));
  VokRegisterFunction("itfAbout_cb", vokFn(&itfAbout_cb));
}

// Builds the counter window without showing it, and leaves its canvas and dialog in globals for
// the code that shows and draws it.
void appBuildCounterDialog() {
  VokElement* canvas = VokCreateGlCanvas("app_counter_repaint_cb");
  VokSetAttribute(canvas, "BORDER", "NO");
  VokSetAttribute(canvas, "EXPAND", "YES");
  VokSetAttribute(canvas, "RASTERSIZE", "688x256");
  VokSetAttribute(canvas, "BUFFER", "DOUBLE");
  VokSetAttribute(canvas, "DEPTH_SIZE", "16");
  VokSetAttribute(canvas, "RESIZE_CB", "itfResize_cb");
  VokElement* dialog = VokCreateDialog(canvas);
  VokSetAttribute(dialog, "CLOSE_CB", "itfCounterClose_cb");
  VokSetAttribute(dialog, "TITLE", "Counter");
  VokSetAttribute(dialog, "SHRINK", "NO");
  VokRegisterFunction("itfCounterClose_cb", vokFn(&itfCounterClose_cb));
  // Drawn again when exposed, so it is not blank while the ticks stop.
  VokRegisterFunction("app_counter_repaint_cb", vokFn(&appCounterRepaint));
  VokSetGlobal("PARENTDIALOG", "app_dialog");
  appCounterCanvas = canvas;
  appCounterDialog = dialog;
}

int appBuildMainDialog() {
  appLeft.capture = zqCaptureCreate();
  // A failure is reported but building goes on: the window opens with a null capture, and stepSide
  // returns at once for a side in that state. The right side's capture is not created here.
  if (!appLeft.capture) appShowMessage("Error!", "No Capture Device available!");

  VokElement* leftBar = appBuildSideToolbar("Left", &appLeft);
  VokElement* rightBar = appBuildSideToolbar("Right", &appRight);
  VokElement* captureBar = appBuildCaptureToolbar();
  VokElement* top =
      VokCreateHbox(leftBar, VokCreateFill(), captureBar, VokCreateFill(), rightBar, nullptr);
  VokElement* processing = appBuildProcessingToolbar();

  // Every callback the elements name, under that name.
  appRegisterCallbacks();

  // The views are stored in the sides because the idle step repaints them from there: the upper
  // one with the live picture, the lower one with the processed one.
  appLeft.upperView = view("itfRepaintUpperLeft_cb", 1);
  appLeft.lowerView = view("itfRepaintLowerLeft_cb", 0);
  appRight.upperView = view("itfRepaintUpperRight_cb", 0);
  appRight.lowerView = view("itfRepaintLoweRight_cb", 0);

  appFpsLabel = statusLabel("fps:  ");
  // Blank until appFrameRateStep writes the status text here, together with the frame rate, once
  // more than a second has passed.
  appStatusLabel = statusLabel("                                           ");
  VokElement* statusBox = VokCreateHbox(
      VokCreateFrame(VokCreateVbox(appFpsLabel, VokCreateFill(), appStatusLabel, nullptr)),
      nullptr);
  VokSetAttributes(statusBox, "MARGIN=5x5");

  VokElement* upper = VokCreateHbox(appLeft.upperView, appRight.upperView, nullptr);
  VokSetAttribute(upper, "GAP", "5");
  VokElement* lower = VokCreateHbox(appLeft.lowerView, appRight.lowerView, nullptr);
  VokSetAttribute(lower, "GAP", "5");
  VokElement* views = VokCreateVbox(upper, processing, lower, nullptr);
  VokElement* all = VokCreateVbox(top, views, statusBox, nullptr);
  appBuildMenu();

  VokElement* dialog = VokCreateDialog(all);
  VokSetAttribute(dialog, "MENU", "app_menu");
  VokSetAttribute(dialog, "CLOSE_CB", "itfExit_cb");
  VokSetAttribute(dialog, "TITLE", "Bivista");
  VokSetAttribute(dialog, "SHRINK", "NO");
  // The name is given before appBuildCounterDialog runs, since that function refers to this window
  // as the parent by name.
  VokSetName("app_dialog", dialog);
  VokSetGlobal("PARENTDIALOG", "app_dialog");

  appBuildCounterDialog();
  // Only the main dialog is shown; the counter dialog stays hidden. The result is VokShowAt's own
  // status, passed on to the caller without being checked here.
  return VokShowAt(dialog, -1, -1);
}
