// The main window as built and shown on the headless screen: its elements
// and their attributes, the menu, the toggles and sliders as a user works
// them, the counter window, the About text and the timer's start.
#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/icons.h"
#include "app/main_dialog.h"
#include "app/startup.h"
#include "controls/controls.h"
#include "platform/testing.h"
#include "tests/app/app_fixture.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/win/driver_core.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using app_test::AppTest;
using app_test::byAction;

// Each test gets a freshly built main window and tears it down again. SetUp fixes the camera count
// and opens the toolkit parts before it builds the window; TearDown destroys the elements before
// it closes the controls and the base fixture.
class MainDialogTest : public AppTest {
protected:
  void SetUp() override {
    bvTestReset();
    // This must come before the window is built, since the devices looked for then depend on it.
    // cameras() is called from SetUp and not from a constructor, so a derived fixture's override
    // takes effect.
    setenv("BIVISTA_VIRTUAL_CAMERAS", cameras(), 1);
    AppTest::SetUp();
    VokControlsOpen();
    VokGlCanvasOpen();
    // Dialogs answered by script, canvases the toolkit's.
    AppWindowHooks scripted = appWindowHooks();
    // The hooks in place before this call were copied above, because three of them are laid back
    // over the toolkit's set: message, list and file dialogs stay scripted, so no test waits for a
    // user.
    appInstallToolkitHooks();
    AppWindowHooks hooks = appWindowHooks();
    hooks.message = scripted.message;
    hooks.listDialog = scripted.listDialog;
    hooks.fileDialog = scripted.fileDialog;
    appSetWindowHooks(&hooks);
    appLoadIcons();
    appBuildMainDialog();
    dialog = VokFindByName("app_dialog");
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // dialog for null.
    ASSERT_NE(nullptr, dialog);
  }
  void TearDown() override {
    if (appCounterDialog) VokDestroy(appCounterDialog);
    if (dialog) VokDestroy(dialog);
    // Looked up by name once the dialog is gone, so a menu that is no longer registered is left
    // alone.
    if (VokElement* menu = VokFindByName("app_menu")) VokDestroy(menu);
    appReleaseSide(&appLeft);
    appReleaseSide(&appRight);
    // The toolkit's close leaves named images to their owner.
    const char* names[512];
    int n = VokListNames(names, 512);
    // Images are gathered in one pass and destroyed in a second, so the list of names is not read
    // while the elements behind it disappear.
    std::vector<VokElement*> images;
    for (int i = 0; i < n; ++i)
      if (VokElement* e = VokFindByName(names[i]))
        if (std::string(VokClassNameOf(e)) == "image") images.push_back(e);
    for (VokElement* e : images)
      VokDestroy(e);
    VokControlsClose();
    AppTest::TearDown();
    // The variable belongs to the whole process and would otherwise carry over into later tests.
    unsetenv("BIVISTA_VIRTUAL_CAMERAS");
  }
  virtual const char* cameras() { return "2"; }

  // Takes a point in the element's client area, turns it into screen coordinates and clicks there.
  // The events are flushed before it returns, so callers can check the callback's effects at once.
  static void click(VokElement* e, int x = 5, int y = 5) {
    POINT p{x, y};
    ClientToScreen(vokwinWindowOf(e), &p);
    bvTestMouseClick(p.x, p.y);
    VokFlushEvents();
  }

  VokElement* dialog = nullptr;
};

TEST_F(MainDialogTest, TheWindowIsBuiltAsItsUsersSeeIt) {
  EXPECT_EQ("Bivista", attr(dialog, "TITLE"));
  EXPECT_EQ("app_menu", attr(dialog, "MENU"));
  EXPECT_EQ("itfExit_cb", attr(dialog, "CLOSE_CB"));
  EXPECT_EQ("NO", attr(dialog, "SHRINK"));
  EXPECT_STREQ("app_dialog", VokGetGlobal("PARENTDIALOG"));
  EXPECT_EQ("YES", attr(dialog, "VISIBLE"));

  // The capture toolbar: inactive capture toggle that is on; the counter
  // button waits for the digits.
  ASSERT_NE(nullptr, appCaptureToggle);
  EXPECT_EQ("NO", attr(appCaptureToggle, "ACTIVE"));
  EXPECT_EQ("ON", attr(appCaptureToggle, "VALUE"));
  EXPECT_EQ("Stop/Play capture devices.", attr(appCaptureToggle, "TIP"));
  EXPECT_EQ("NO", attr(appShowCounterButton, "ACTIVE"));
  // Image and callback names are compared letter for letter, so renaming an icon or a callback
  // means changing it here too.
  EXPECT_EQ("icon_lib_shwoCounter", attr(appShowCounterButton, "IMAGE"));
  EXPECT_EQ("icon_lib_capture_n_frames", attr(appTypeToggle, "IMAGE"));

  // Both sides: configure inactive, save toggles inactive until connected.
  for (CameraSide* side : {&appLeft, &appRight}) {
    EXPECT_EQ("NO", attr(side->configureButton, "ACTIVE"));
    EXPECT_EQ("NO", attr(side->rawSaveToggle, "ACTIVE"));
    EXPECT_EQ("NO", attr(side->processedSaveToggle, "ACTIVE"));
    for (VokElement* view : {side->upperView, side->lowerView}) {
      ASSERT_NE(nullptr, view);
      EXPECT_STREQ("glcanvas", VokClassNameOf(view));
      EXPECT_EQ("itfResize_cb", attr(view, "RESIZE_CB"));
      EXPECT_EQ("DOUBLE", attr(view, "BUFFER"));
      EXPECT_EQ("NO", attr(view, "BORDER"));
    }
  }
  EXPECT_EQ("itfConfigureLeft_cb", attr(appLeft.configureButton, "ACTION"));
  EXPECT_EQ("itfSaveFileRight_cb", attr(appRight.rawSaveToggle, "ACTION"));
  EXPECT_EQ("itfSaveFileLeftProcessed_cb", attr(appLeft.processedSaveToggle, "ACTION"));
  EXPECT_EQ("itfRepaintLoweRight_cb", attr(appRight.lowerView, "ACTION"));
  EXPECT_EQ("16", attr(appLeft.upperView, "DEPTH_SIZE"));
  ASSERT_NE(nullptr, byAction(dialog, "itfConnectRight_cb"));
  EXPECT_EQ("Connects to a capture device.", attr(byAction(dialog, "itfConnectRight_cb"), "TIP"));

  EXPECT_EQ("fps:  ", attr(appFpsLabel, "TITLE"));
  // The label starts as 43 spaces, not as an empty string. In Courier every character is equally
  // wide, so the blank text already takes the width of a 43-character status.
  EXPECT_EQ(std::string(43, ' '), attr(appStatusLabel, "TITLE"));
  EXPECT_NE(std::string::npos, attr(appStatusLabel, "FONT").find("Courier"));

  // The views are laid out at their raster size at least, side by side.
  int w = 0, h = 0;
  // sscanf returns 2 only when both numbers were read: "320x240" gives w = 320 and h = 240, while
  // "320x" would return 1 and stop the test before the sizes are compared.
  ASSERT_EQ(2, sscanf(VokGetAttribute(appLeft.upperView, "RASTERSIZE"), "%dx%d", &w, &h));
  EXPECT_GE(w, 320);
  EXPECT_GE(h, 240);
  RECT left, right;
  GetWindowRect(vokwinWindowOf(appLeft.upperView), &left);
  GetWindowRect(vokwinWindowOf(appRight.upperView), &right);
  EXPECT_EQ(left.top, right.top);
  // A window rectangle's right edge is exclusive, so the difference is the number of pixels
  // between the views: a left view ending at 330 and a right one starting at 335 give 5.
  EXPECT_EQ(right.left - left.right, 5) << "GAP between the views";

  // The counter window is built, hidden, around a 688 x 256 canvas.
  ASSERT_NE(nullptr, appCounterDialog);
  EXPECT_EQ("Counter", attr(appCounterDialog, "TITLE"));
  EXPECT_EQ("itfCounterClose_cb", attr(appCounterDialog, "CLOSE_CB"));
  // Compared with "YES" rather than for "NO", so a hidden window passes whatever other value the
  // attribute reports.
  EXPECT_NE("YES", attr(appCounterDialog, "VISIBLE"));
  EXPECT_EQ("688x256", attr(appCounterCanvas, "RASTERSIZE"));

  // With two virtual cameras a capture object is made, and nobody is told
  // that there is none.
  EXPECT_NE(nullptr, appLeft.capture);
  // The scripted message hook was in place before the window was built, so a message box raised
  // during SetUp would be listed here.
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainDialogTest, TheMenuHoldsItsFourSubmenus) {
  VokElement* bar = VokFindByName("app_menu");
  ASSERT_NE(nullptr, bar);
  std::vector<std::string> titles;
  for (VokElement* s = VokNextChild(bar, nullptr); s; s = VokNextChild(bar, s))
    titles.push_back(attr(s, "TITLE"));
  // The whole list is compared, so an added, missing or reordered submenu fails as well as a
  // renamed one.
  EXPECT_EQ((std::vector<std::string>{"File", "Capture", "Process", "Help"}), titles);

  struct Row {
    const char* action;
    const char* title;
    const char* active;
  };
  const Row rows[] = {
      {"itfExit_cb", "Exit", "YES"},
      {"itfConnect_cb", "Connect Input Device...", "YES"},
      {"itfConfigure_cb", "Configure Device...", "NO"},
      {"itfCapture_cb", "Start/Stop", "NO"},
      {"user1_left_cb", "F1", "YES"},
      {"user_val2_left_cb", "F2", "YES"},
      {"user3_left_cb", "Fr3", "YES"},
      {"itfAbout_cb", "About...", "YES"},
  };
  for (const Row& row : rows) {
    VokElement* item = byAction(bar, row.action);
    ASSERT_NE(nullptr, item) << row.action;
    EXPECT_EQ(row.title, attr(item, "TITLE")) << row.action;
    EXPECT_EQ(row.active, attr(item, "ACTIVE")) << row.action;
  }
  // The same element is meant, not just an equal title: enabling the item through appLeft has to
  // change the one in the menu.
  EXPECT_EQ(appLeft.configureItem, byAction(bar, "itfConfigure_cb"));
  EXPECT_EQ(appLeft.startStopItem, byAction(bar, "itfCapture_cb"));
  // The five items without a function do nothing when chosen.
  for (const char* name :
       {"itfConnect_cb", "itfConfigure_cb", "user1_left_cb", "user_val2_left_cb", "user3_left_cb"})
    EXPECT_EQ(nullptr, VokFindFunction(name)) << name;
  EXPECT_NE(nullptr, VokFindFunction("itfExit_cb"));
  EXPECT_NE(nullptr, VokFindFunction("itfAbout_cb"));
}

TEST_F(MainDialogTest, ViewToggleBTurnsViewToggleAOff) {
  VokElement* a = byAction(dialog, "itfButtonA_cb");
  VokElement* b = byAction(dialog, "itfButtonB_cb");
  VokElement* three = byAction(dialog, "itfButton3_cb");
  ASSERT_TRUE(a && b && three);
  // The flag is set by hand so that the zero expected after the click shows a change, whatever
  // value it began with. Index 5 goes with toggle A and 6 with B.
  appStageButtons[5] = 1;
  click(b);
  EXPECT_EQ(0, appStageButtons[5]);
  EXPECT_EQ(1, appStageButtons[6]);
  EXPECT_EQ("ON", attr(b, "VALUE"));
  EXPECT_EQ("OFF", attr(a, "VALUE"));
  // The same check for another group: a click on the third toggle sets index 2 and clears index 0.
  appStageButtons[0] = 1;
  click(three);
  EXPECT_EQ(0, appStageButtons[0]);
  EXPECT_EQ(1, appStageButtons[2]);
}

TEST_F(MainDialogTest, DraggingSliderOneToItsEndStoresOne) {
  VokElement* slider = nullptr;
  // A depth-first walk of the element tree with its own stack, which ends at the first element
  // whose MOUSEMOVE_CB names the slider's callback. The attribute may be null and is tested before
  // a string is made of it.
  std::vector<VokElement*> stack{dialog};
  while (!stack.empty() && !slider) {
    VokElement* e = stack.back();
    stack.pop_back();
    const char* cb = VokGetAttributeLocal(e, "MOUSEMOVE_CB");
    if (cb && std::string(cb) == "itfVal1_cb") slider = e;
    for (VokElement* c = VokNextChild(e, nullptr); c; c = VokNextChild(e, c))
      stack.push_back(c);
  }
  ASSERT_NE(nullptr, slider);
  appSliders[0] = 0.25f;
  RECT r;
  GetClientRect(vokwinWindowOf(slider), &r);
  // The drag starts 4 pixels inside the left edge and ends 40 beyond the right one. With a client
  // width of 200 it runs from 4 to 240 and is outside from the ninth step (216), so the expected
  // 1.0 also shows that the value stops at its end.
  POINT from{4, r.bottom / 2}, to{r.right + 40, r.bottom / 2};
  HWND hwnd = vokwinWindowOf(slider);
  ClientToScreen(hwnd, &from);
  ClientToScreen(hwnd, &to);
  bvTestMouseMove(from.x, from.y);
  bvTestMouseButton(0, true);
  VokFlushEvents();
  for (int i = 1; i <= 10; ++i) {
    bvTestMouseMove(from.x + (to.x - from.x) * i / 10, from.y);
    // Flushed after every move, so the slider handles the drag step by step rather than as one
    // jump.
    VokFlushEvents();
  }
  bvTestMouseButton(0, false);
  VokFlushEvents();
  EXPECT_FLOAT_EQ(1.0f, appSliders[0]);
  // Nothing here sets the second slider, so this relies on its value being 1 after SetUp.
  EXPECT_FLOAT_EQ(1.0f, appSliders[1]) << "slider 2 untouched";
}

TEST_F(MainDialogTest, TheCounterShowsOnceUntilItIsClosed) {
  // The button is built inactive, and a click on it would have no effect, so the test enables it
  // itself.
  VokSetAttribute(appShowCounterButton, "ACTIVE", "YES");
  click(appShowCounterButton);
  EXPECT_EQ(1, appCounterShown);
  EXPECT_EQ("YES", attr(appCounterDialog, "VISIBLE"));
  RECT r;
  GetWindowRect(vokwinWindowOf(appCounterDialog), &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  VokFunction close = VokFindFunction("itfCounterClose_cb");
  ASSERT_NE(nullptr, close);
  // Closes the window the way its system menu does. The message is only queued, so the flush must
  // come before the checks.
  PostMessageA(vokwinWindowOf(appCounterDialog), WM_SYSCOMMAND, SC_CLOSE, 0);
  VokFlushEvents();
  EXPECT_EQ(0, appCounterShown);
  EXPECT_NE("YES", attr(appCounterDialog, "VISIBLE"));
  // The second click shows that closing hid the window without destroying it, and that the cleared
  // appCounterShown lets it open again.
  click(appShowCounterButton);
  EXPECT_EQ(1, appCounterShown);
  EXPECT_EQ("YES", attr(appCounterDialog, "VISIBLE"));
}

TEST_F(MainDialogTest, AboutNamesTheLibrariesAndTheCurrentContext) {
  char text[1024];
  // The text depends on the context current at the time of the call, so one is made current first.
  VokGlMakeCurrent(appLeft.upperView);
  appAboutText(text, sizeof text);
  std::string about = text;
  EXPECT_NE(std::string::npos, about.find("2.3.1"));
  EXPECT_NE(std::string::npos, about.find("3.0.4"));
  EXPECT_EQ(std::string::npos, about.find("no OpenGL context")) << about;
  EXPECT_NE(std::string::npos, about.find("OpenGL renderer: ")) << about;
  // The menu's item shows it in a message box.
  VokFunction about_cb = VokFindFunction("itfAbout_cb");
  ASSERT_NE(nullptr, about_cb);
  EXPECT_EQ(-2, itfAbout_cb(nullptr));
  ASSERT_EQ(1u, dialogs.messages().size());
  // A position of 0 means the message starts with this text. Recorded messages join title and text
  // with a slash.
  EXPECT_EQ(0u, dialogs.messages()[0].find("About Bivista/Bivista"));
}

TEST_F(MainDialogTest, TheTimerIsStartedOnTheToolkitThread) {
  appStartTimerThread();
  // The second thread asks the toolkit's thread for it; the queue is
  // pumped until it is there, however busy the machine.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The request is carried out on this thread, so sleeping alone would never bring the timer; the
  // flush in the loop does. A steady clock keeps the limit independent of changes to the system
  // time.
  while (!appTimer && std::chrono::steady_clock::now() < limit) {
    VokFlushEvents();
    Sleep(5);
  }
  ASSERT_NE(nullptr, appTimer) << "no timer 60 s after the timer thread was started";
  EXPECT_EQ("20", attr(appTimer, "TIME"));
  EXPECT_EQ("YES", attr(appTimer, "RUN"));
  EXPECT_EQ("timer", attr(appTimer, "ACTION_CB"));
  EXPECT_NE(nullptr, VokFindFunction("timer"));
  // The thread is stopped before the timer is destroyed. The pointer is then cleared, since a
  // later wait on appTimer would otherwise end at once on a dead element.
  appStopTimerThread();
  VokDestroy(appTimer);
  appTimer = nullptr;
}

// The same fixture with no virtual cameras; the override is read in SetUp, before the window is
// built.
class NoCameraTest : public MainDialogTest {
protected:
  const char* cameras() override { return "0"; }
};

TEST_F(NoCameraTest, WithoutADeviceTheUserIsToldOnceAndTheWindowStillOpens) {
  EXPECT_EQ("YES", attr(dialog, "VISIBLE"));
  // Zero virtual cameras does not rule out a real device, and with one there is no message to
  // check. The window's visibility is tested before this, so it counts on such machines too.
  if (appLeft.capture) GTEST_SKIP() << "this machine has a capture device";
  // Comparing the whole list also proves that the message came once.
  EXPECT_EQ((std::vector<std::string>{"Error!/No Capture Device available!"}), dialogs.messages());
  EXPECT_EQ("NO", attr(appCaptureToggle, "ACTIVE"));
}

} // namespace
