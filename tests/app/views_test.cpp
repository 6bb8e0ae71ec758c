// The views drawn with OpenGL into an offscreen context: the live view
// shows the frame (and the left live recording takes the view back with its
// overlay), the processed view the pipeline's picture, a view without a
// context is left alone, the resize sets the 2D projection, the scene
// set-up, the placed mesh and the fixed-view mesh where the picture is in a
// view of any size, and the counter's picture on its canvas.
#include "tests/app/app_fixture.h"

#include "app/counter.h"
#include "app/views.h"
#include "platform/cameras_testing.h"
#include "support/osmesa_context.h"
#include "synth/pattern.h"
#include "vision/state.h"
#include "vision/vision.h"

#include <GL/osmesa.h>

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

// A view's context of any size, as the program has it once the view was
// resized to that size (the scene's initial state on it too); current
// while it lives.
class ViewContext {
public:
  ViewContext(VokElement* view, int width, int height)
      : width_(width), height_(height), buffer_(size_t(width) * height * 4, 0) {
    ctx_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    ok_ = ctx_ && OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width, height);
    if (!ok_) return;
    OSMesaPixelStore(OSMESA_Y_UP, 1);
    appApplySceneState();
    itfResize_cb(view, width, height);
  }
  ~ViewContext() {
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    if (ctx_) OSMesaDestroyContext(ctx_);
  }
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;
  bool ok() const { return ok_; }
  // Pixel (x, y), y up from the bottom row, as 0x00RRGGBB.
  uint32_t at(int x, int y) const {
    const uint8_t* p = &buffer_[(size_t(y) * width_ + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  int width() const { return width_; }
  int height() const { return height_; }

private:
  int width_, height_;
  std::vector<uint8_t> buffer_;
  OSMesaContext ctx_ = nullptr;
  bool ok_ = false;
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

// The live view with the mesh placed on the pattern, and the processed view
// with the mesh from the fixed viewpoint, drawn in a view of the natural
// size and in an enlarged one: in both the picture and everything drawn
// over it sit at the view's lower-left corner at the frame's own size, the
// same pixels, and nothing lies beyond the picture.
TEST_F(Views, TheMeshesStayOnThePictureInAnEnlargedView) {
  WorkingDir cd(BIVISTA_SOURCE_DIR);
  appLeft.upperView = view;
  appInitScene();
  const std::vector<uint8_t> frame = patternFrame();
  std::memcpy(appLeft.raw, frame.data(), APP_FRAME_BYTES);
  struct Pass {
    const char* name;
    int buttons[7];
    void (*repaint)(CameraSide*, VokElement*);
  } passes[] = {
      {"the placed mesh in the live view", {0, 0, 0, 0, 1, 1, 0}, &appRepaintLive},
      {"the fixed-view mesh in the processed view", {0, 0, 0, 0, 1, 0, 1}, &appRepaintProcessed},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.name);
    for (int i = 0; i < 10 && (i == 0 || !(vision.tracking == 1 && vision.calibrated == 1)); ++i)
      processLeft(320, 240, appLeft.raw, pass.buttons, appSliders, appLeft.processed,
                  appStatusText);
    ASSERT_EQ(1, vision.tracking);
    ASSERT_EQ(1, vision.calibrated);
    std::vector<uint32_t> natural;
    {
      ViewContext small(view, 320, 240);
      ASSERT_TRUE(small.ok());
      pass.repaint(&appLeft, view);
      glFinish();
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          natural.push_back(small.at(x, y));
    }
    // The mesh is there to be compared: lit pixels that are neither the
    // frame's grey nor black.
    size_t coloured = 0;
    for (uint32_t c : natural) {
      const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
      coloured += std::abs(r - g) > 8 || std::abs(g - b) > 8;
    }
    EXPECT_GT(coloured, 1000u);
    for (auto [w, h] : {std::pair{700, 600}, std::pair{1100, 400}, std::pair{330, 900}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      ViewContext big(view, w, h);
      ASSERT_TRUE(big.ok());
      pass.repaint(&appLeft, view);
      glFinish();
      size_t moved = 0, beyond = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (x < 320 && y < 240)
            moved += big.at(x, y) != natural[size_t(y) * 320 + x];
          else
            beyond += big.at(x, y) != 0;
        }
      // A few edge pixels of the lines may round the other way.
      EXPECT_LE(moved, 20u) << "pixels of the picture that differ from the natural size";
      EXPECT_EQ(0u, beyond) << "pixels drawn beyond the picture";
    }
  }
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
