// The views drawn with OpenGL into an offscreen context: the live view
// shows the frame (and the left live recording takes the view back with its
// overlay), the processed view the pipeline's picture, a view without a
// context is left alone, the resize sets the 2D projection, the scene
// set-up, and the counter's picture on its canvas.
#include "tests/app/app_fixture.h"

#include "app/counter.h"
#include "app/views.h"
#include "platform/capture_testing.h"
#include "support/osmesa_context.h"
#include "synth/pattern.h"
#include "vision/vision.h"

#include <cstring>

namespace {

using namespace app_test;

int g_swaps = 0;
int g_current = 1; // whether the canvases have a context

class Views : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(gl.ok());
    AppWindowHooks hooks = appWindowHooks();
    hooks.makeCurrent = [](VokElement*) { return g_current; };
    hooks.swapBuffers = [](VokElement*) { ++g_swaps; };
    appSetWindowHooks(&hooks);
    g_swaps = 0;
    g_current = 1;
    view = element("view");
    gl.begin2D(0.2f, 0.2f, 0.2f);
    for (CameraSide* side : {&appLeft, &appRight}) {
      side->raw = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
      side->processed = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
      side->width = APP_FRAME_WIDTH;
      side->height = APP_FRAME_HEIGHT;
    }
  }
  void TearDown() override {
    for (CameraSide* side : {&appLeft, &appRight}) {
      std::free(side->raw);
      std::free(side->processed);
    }
    visionFree();
    AppTest::TearDown();
  }
  // The context's pixels as bottom-up packed RGB.
  std::vector<uint8_t> viewPixels() {
    glFinish();
    std::vector<uint8_t> rgb(APP_FRAME_BYTES);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  // Frame 0 of the first virtual camera: the pattern as a camera sees it.
  static std::vector<uint8_t> patternFrame() {
    SynthModel model;
    synthBuiltinModel(&model);
    SynthCamera cam;
    bvVirtualCameraPose(0, 0, 320, 240, &cam);
    SynthRenderOptions opt;
    bvVirtualCameraLook(0, 0, &opt);
    std::vector<uint8_t> rgb(APP_FRAME_BYTES);
    EXPECT_EQ(1, synthRender(&model, &cam, &opt, 320, 240, rgb.data(), rgb.size()));
    return rgb;
  }
  void initVision() {
    visionInit(320, 240, (std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl").c_str());
  }

  OsmesaContext gl;
  VokElement* view = nullptr;
};

TEST_F(Views, TheLiveViewShowsTheFrameAsItIs) {
  initVision();
  const std::vector<uint8_t> frame = patternFrame();
  std::memcpy(appLeft.raw, frame.data(), APP_FRAME_BYTES);
  processLeft(320, 240, appLeft.raw, appStageButtons, appSliders, appLeft.processed,
              appStatusText); // the first stage draws no overlay
  EXPECT_EQ(-2, itfRepaintUpperLeft_cb(view, 0, 0));
  EXPECT_EQ(1, g_swaps);
  EXPECT_TRUE(viewPixels() == frame);
}

TEST_F(Views, TheLeftLiveRecordingTakesTheViewWithItsOverlay) {
  initVision();
  const std::vector<uint8_t> frame = patternFrame();
  std::memcpy(appLeft.raw, frame.data(), APP_FRAME_BYTES);
  const int edges[7] = {0, 1, 0, 0, 0, 1, 0}; // the segment stage draws segments
  processLeft(320, 240, appLeft.raw, edges, appSliders, appLeft.processed, appStatusText);
  appLeft.recordingRaw = 1;
  appRepaintLive(&appLeft, view);
  appLeft.recordingRaw = 0;
  const std::vector<uint8_t> shown = viewPixels();
  EXPECT_EQ(0, std::memcmp(shown.data(), appLeft.raw, APP_FRAME_BYTES));
  size_t overlay = 0;
  for (int i = 0; i < APP_FRAME_BYTES; ++i)
    overlay += shown[size_t(i)] != frame[size_t(i)];
  EXPECT_GT(overlay, 100u);
}

TEST_F(Views, TheProcessedViewShowsThePipelinesPicture) {
  for (int i = 0; i < APP_FRAME_BYTES; ++i)
    appRight.processed[i] = uint8_t(i * 7);
  std::vector<uint8_t> want(appRight.processed, appRight.processed + APP_FRAME_BYTES);
  EXPECT_EQ(-2, itfRepaintLoweRight_cb(view, 0, 0));
  EXPECT_TRUE(viewPixels() == want);
}

TEST_F(Views, WithoutBuffersAViewIsClearedAndSwapped) {
  std::free(appRight.raw);
  appRight.raw = nullptr;
  glClearColor(0, 0, 0, 0);
  itfRepaintUpperRight_cb(view, 0, 0);
  EXPECT_EQ(1, g_swaps);
  EXPECT_EQ(0, gl.boxNot({0, 0, 0, 0}).count);
}

TEST_F(Views, AViewWithoutAContextIsLeftAlone) {
  g_current = 0;
  std::memset(appRight.processed, 200, APP_FRAME_BYTES);
  itfRepaintLoweRight_cb(view, 0, 0);
  itfRepaintUpperLeft_cb(view, 0, 0);
  EXPECT_EQ(0, g_swaps);
  EXPECT_EQ(0, gl.boxNot({51, 51, 51, 255}).count); // still the set-up's grey
}

TEST_F(Views, ResizingSetsTheViewportAndA2DProjection) {
  EXPECT_EQ(-2, itfResize_cb(view, 200, 100));
  GLint viewport[4], mode = 0;
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(0, viewport[0]);
  EXPECT_EQ(0, viewport[1]);
  EXPECT_EQ(200, viewport[2]);
  EXPECT_EQ(100, viewport[3]);
  EXPECT_EQ(GL_PROJECTION, mode);
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_FLOAT_EQ(2.0f / 200, m[0]);
  EXPECT_FLOAT_EQ(2.0f / 100, m[5]);
  EXPECT_FLOAT_EQ(-1.0f, m[12]);
  EXPECT_FLOAT_EQ(-1.0f, m[13]);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(1.0f, m[0]);
  EXPECT_FLOAT_EQ(0.0f, m[12]);
}

TEST_F(Views, TheSceneIsSetUpWithTheModelBesideTheWorkingFolder) {
  WorkingDir cd(BIVISTA_SOURCE_DIR);
  appLeft.upperView = view;
  appInitScene();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
  GLint shade = 0, twoSide = 0, depthFunc = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(GL_FLAT, shade);
  EXPECT_EQ(1, twoSide);
  EXPECT_EQ(GL_LESS, depthFunc);
  GLfloat specular[4];
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  EXPECT_FLOAT_EQ(0.5f, specular[0]);
  processLeft(320, 240, appLeft.raw, appStageButtons, appSliders, appLeft.processed, appStatusText);
  EXPECT_STREQ("FI: ----- , FA: Inv of Gray Img   - Values:  50.00   50.00", appStatusText);
}

TEST_F(Views, TheCounterIsDrawnOnItsCanvas) {
  for (int d = 0; d < 10; ++d) {
    const size_t n = size_t(172) * 256 * 3;
    appDigitImages[d] = static_cast<uint8_t*>(std::malloc(n));
    for (size_t i = 0; i < n; ++i)
      appDigitImages[d][i] = uint8_t(d * 25 + i % 3);
  }
  appCounterCanvas = view;
  appCounterShown = 1; // a hidden counter is not drawn
  appCounter = 7142;
  appCounterTick(nullptr);
  EXPECT_EQ(1, g_swaps);
  // The 320 pixels wide context shows the thousands and part of the hundreds.
  const std::vector<uint8_t> shown = viewPixels();
  for (int y : {0, 120, 239})
    for (int x : {0, 171, 172, 319}) {
      const uint8_t* p = &shown[(size_t(y) * 320 + size_t(x)) * 3];
      int digit = x < 172 ? 7 : 1;
      EXPECT_EQ(digit * 25, p[0]) << x << "," << y;
      EXPECT_EQ(digit * 25 + 2, p[2]) << x << "," << y;
    }
  // With a picture missing nothing is drawn, into this context or any other.
  std::free(appDigitImages[4]);
  appDigitImages[4] = nullptr;
  appCounter = 42;
  appCounterTick(nullptr);
  EXPECT_EQ(1, g_swaps);
  EXPECT_EQ(43, appCounter);
}

} // namespace
