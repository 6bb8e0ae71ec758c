// rzFailReason: each failure of the 2D library's calls with the reason it
// gives, the driver's own words winning over the library's general ones,
// and the record kept per thread and forgotten by the next call.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "graphics/rz.h"
#include "graphics/rz_driver.h"
#include "graphics/wd.h"

namespace {

// A test context whose driver does what the case asks of it.
struct Script {
  // The defaults describe a driver that succeeds at everything, and a case names just what goes
  // wrong. The scripted functions read the global when they are called, so changing it between two
  // calls changes the next answer.
  bool refuseCreate = false;
  const char* createReason = nullptr;
  int activateResult = 0;
  const char* activateReason = nullptr;
  int playResult = 0;
  int playErrno = 0;
  int callbackResult = 0;
  const char* killReason = nullptr;
};
Script script;
// Only the address matters: scriptedCreate stores it as driver data for a canvas it makes, while a
// refusal returns with the record untouched.
int driverWord;

void scriptedCreate(RzCanvasRecord* record, void*) {
  // The reason is set before the refusal is looked at, so a driver can leave words both when it
  // refuses and when it goes on to make the canvas.
  if (script.createReason) rzSetFailReason(script.createReason);
  if (script.refuseCreate) return;
  record->width = record->height = 8;
  record->driverData = &driverWord;
}
void scriptedKill(void*) {
  if (script.killReason) rzSetFailReason(script.killReason);
}
int scriptedActivate(void*) {
  if (script.activateReason) rzSetFailReason(script.activateReason);
  return script.activateResult;
}
void scriptedDeactivate() {}
// Fills three slots and leaves the others as they were. No image function is set, which is why
// rzCreateImage fails on a scripted canvas further down.
void scriptedTable(RzCanvasRecord* record) {
  record->table.killCanvas = scriptedKill;
  record->table.activate = scriptedActivate;
  record->table.deactivate = scriptedDeactivate;
}
int scriptedPlay(int, int, int, int, void*) {
  // The errno form joins the system's text to the given words: ENOENT adds ": No such file or
  // directory".
  if (script.playErrno) rzSetFailReasonErrno("the recording cannot be opened", script.playErrno);
  return script.playResult;
}
int scriptedCallback(int, void (*)()) {
  return script.callbackResult;
}

RzContext scripted = {0, scriptedCreate, scriptedTable, scriptedPlay, scriptedCallback};
// The library takes the address of a word that points to the context. This allows two different
// mistakes, a null address and a word holding null as in emptyWord, and each has its own reason.
RzContext* scriptedWord = &scripted;
RzContext bare = {0, nullptr, nullptr, nullptr, nullptr};
RzContext* bareWord = &bare;
RzContext* emptyWord = nullptr;

// Turns a missing reason into "(none)", because a std::string must not be built from null and the
// case tables need a text for success.
std::string reason() {
  const char* r = rzFailReason();
  return r ? r : "(none)";
}

class FailReason : public ::testing::Test {
protected:
  // The script is global, so it is reset for each test. rzActivate(nullptr) leaves no canvas
  // active, but it is itself a failed call that records "no canvas given", so a test starts with a
  // reason already standing.
  void SetUp() override {
    script = Script{};
    rzActivate(nullptr);
  }
  void TearDown() override { rzActivate(nullptr); }
};

TEST_F(FailReason, EachRefusedCanvasSaysWhy) {
  struct Case {
    const char* name;
    RzContext** context;
    const char* data;
    Script script;
    const char* reason;
  };
  // The first rows fail before a driver is asked, the middle ones inside the library's own
  // contexts, and the last two differ only in whether the driver spoke. 70000 x 70000 is
  // 4,900,000,000 pixels, above the limit of 2,147,483,647.
  const Case cases[] = {
      {"no context", nullptr, "4x4", {}, "no context given"},
      {"empty context word",
       &emptyWord,
       "4x4",
       {},
       "unknown context: its word holds no context record"},
      {"context without canvases", &bareWord, "4x4", {}, "the context makes no canvases"},
      {"memory RGB without text",
       rzContextImageRGB(),
       nullptr,
       {},
       "no creation text \"WIDTHxHEIGHT red green blue\""},
      {"memory RGB, text not a size",
       rzContextImageRGB(),
       "big",
       {},
       "creation text is not \"WIDTHxHEIGHT red green blue\""},
      {"memory RGB, empty size",
       rzContextImageRGB(),
       "0x4",
       {},
       "canvas width or height not positive"},
      {"memory RGB, too large",
       rzContextImageRGB(),
       "70000x70000",
       {},
       "canvas larger than 2^31 - 1 pixels"},
      {"server image context, no image",
       rzContextImage(),
       nullptr,
       {},
       "the data is not a server image of a window-system canvas"},
      {"double buffer, no target",
       rzContextDBuffer(),
       nullptr,
       {},
       "the target is not a window-system canvas"},
      {"toolkit canvas, no element", rzContextVokCanvas(), nullptr, {}, "no canvas element"},
      {"driver refuses silently",
       &scriptedWord,
       "",
       {.refuseCreate = true},
       "the context's driver refused the creation data"},
      {"driver refuses with its reason",
       &scriptedWord,
       "",
       {.refuseCreate = true, .createReason = "the metafile cannot be created: Permission denied"},
       "the metafile cannot be created: Permission denied"},
  };
  for (const Case& c : cases) {
    // Has to come before the create call, which runs scriptedCreate at once.
    script = c.script;
    EXPECT_EQ(rzCreateCanvas(c.context, (void*)c.data), nullptr) << c.name;
    EXPECT_EQ(reason(), c.reason) << c.name;
  }
}

TEST_F(FailReason, AMadeCanvasLeavesNoReason) {
  // Fails on purpose first, so that the null reason after the successful create shows that the old
  // one was cleared.
  EXPECT_EQ(rzCreateCanvas(nullptr, nullptr), nullptr);
  // The driver's words on the way to a canvas it did make are not a failure.
  script.createReason = "a remark";
  RzCanvas* canvas = rzCreateCanvasf(&scriptedWord, "%d", 1);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(rzFailReason(), nullptr);
  // Killing a canvas also ends without a reason as long as the driver's kill function sets none.
  rzKillCanvas(canvas);
  EXPECT_EQ(rzFailReason(), nullptr);
}

TEST_F(FailReason, RefusedActivationsSayWhy) {
  RzCanvas* canvas = rzCreateCanvas(&scriptedWord, nullptr);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(rzActivate(nullptr), -1);
  EXPECT_EQ(reason(), "no canvas given");
  script.activateResult = -1;
  EXPECT_EQ(rzActivate(canvas), -1);
  EXPECT_EQ(reason(), "the driver refused to activate the canvas");
  // A refused activation leaves no canvas active, not the one that was asked for.
  EXPECT_EQ(rzActiveCanvas(), nullptr);
  // The result is still -1 from above; only the driver's own words are new, and they replace the
  // general sentence.
  script.activateReason = "the window is gone";
  EXPECT_EQ(rzActivate(canvas), -1);
  EXPECT_EQ(reason(), "the window is gone");
  // Back to a willing driver: the same canvas can be activated after two refusals, and success
  // clears the reason.
  script = Script{};
  EXPECT_EQ(rzActivate(canvas), 0);
  EXPECT_EQ(rzFailReason(), nullptr);
  rzKillCanvas(canvas);
}

TEST_F(FailReason, PlaysAndCallbacksSayWhy) {
  struct Case {
    const char* name;
    RzContext** context;
    int xmax;
    Script script;
    int result;
    const char* reason;
  };
  // From 0 to 0x7FFFFFFF the box spans 2^31 - 1, one more than allowed; adding 1 to that span
  // would no longer fit an int. The succeeding row stands last, after failures, so "(none)" also
  // shows that the earlier reason is gone.
  const Case plays[] = {
      {"no context", nullptr, 10, {}, -1, "no context given"},
      {"context that plays nothing", rzContextImageRGB(), 10, {}, -1, "the context plays nothing"},
      {"box too wide",
       &scriptedWord,
       0x7FFFFFFF,
       {},
       -1,
       "the box is wider or taller than 2^31 - 2"},
      {"player fails silently",
       &scriptedWord,
       10,
       {.playResult = -1},
       -1,
       "the context's player failed"},
      {"player fails with the system's words",
       &scriptedWord,
       10,
       {.playResult = -1, .playErrno = ENOENT},
       -1,
       "the recording cannot be opened: No such file or directory"},
      {"player succeeds", &scriptedWord, 10, {}, 0, "(none)"},
  };
  for (const Case& c : plays) {
    script = c.script;
    EXPECT_EQ(rzPlay(c.context, 0, c.xmax, 0, 10, nullptr), c.result) << c.name;
    EXPECT_EQ(reason(), c.reason) << c.name;
  }
  // Uses the same Case type; xmax is 0 here because callbacks have no box.
  const Case callbacks[] = {
      {"no context", nullptr, 0, {}, -1, "no context given"},
      {"context without callbacks",
       rzContextImageRGB(),
       0,
       {},
       -1,
       "the context takes no callbacks"},
      {"kind refused",
       &scriptedWord,
       0,
       {.callbackResult = -1},
       -1,
       "the context refused the callback kind"},
      {"stored", &scriptedWord, 0, {}, 0, "(none)"},
  };
  for (const Case& c : callbacks) {
    script = c.script;
    EXPECT_EQ(rzRegisterCallback(c.context, 0, nullptr), c.result) << c.name;
    EXPECT_EQ(reason(), c.reason) << c.name;
  }
}

TEST_F(FailReason, ADriverThatCannotFinishItsDeviceSaysSoAtKill) {
  RzCanvas* canvas = rzCreateCanvas(&scriptedWord, nullptr);
  ASSERT_NE(canvas, nullptr);
  // Set after the canvas is made, so the kill is the one call that fails. rzKillCanvas returns
  // nothing to test here, which makes the reason the sign that the device was not completed.
  script.killReason = "the metafile cannot be completed: No space left on device";
  rzKillCanvas(canvas);
  EXPECT_EQ(reason(), "the metafile cannot be completed: No space left on device");
}

// The first half relies on SetUp having left no canvas active. The second half repeats such calls
// on an active canvas, where the reasons become specific to the request, with successful calls in
// between to show that each clears the reason.
TEST_F(FailReason, CallsOnTheActiveCanvasSayWhy) {
  // Without an active canvas.
  EXPECT_EQ(rzSaveState(), nullptr);
  EXPECT_EQ(reason(), "no active canvas");
  EXPECT_EQ(rzGetAttribute("HDC"), nullptr);
  EXPECT_EQ(reason(), "no active canvas");
  EXPECT_EQ(rzCreateImage(4, 4), nullptr);
  EXPECT_EQ(reason(), "no active canvas");
  EXPECT_EQ(rzCreateBitmap(4, 4, RZ_BITMAP_IMAGE), nullptr);
  EXPECT_EQ(reason(), "no active canvas");
  EXPECT_EQ(wdGetClipArea(nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(reason(), "no active canvas");
  EXPECT_EQ(wdGetClipPoly(nullptr), nullptr);
  EXPECT_EQ(reason(), "no active canvas");

  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"8x8");
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(rzActivate(canvas), 0);
  EXPECT_EQ(rzGetAttribute("NO SUCH ATTRIBUTE"), nullptr);
  EXPECT_EQ(reason(), "the canvas's driver has no readable attribute of that name");
  EXPECT_NE(rzGetAttribute("REDIMAGE"), nullptr);
  EXPECT_EQ(rzFailReason(), nullptr);
  // The size is judged before the driver is asked, so the reason names the size and not the
  // driver.
  EXPECT_EQ(rzCreateImage(0, 4), nullptr);
  EXPECT_EQ(reason(), "image width or height not positive");
  RzImage* image = rzCreateImage(4, 4);
  EXPECT_NE(image, nullptr);
  EXPECT_EQ(rzFailReason(), nullptr);
  rzKillImage(image);
  // Null with an active canvas is a different case from the one above: there is simply no polygon
  // to return.
  EXPECT_EQ(wdGetClipPoly(nullptr), nullptr);
  EXPECT_EQ(reason(), "the canvas has no clip polygon in world units");
  RzState* state = rzSaveState();
  EXPECT_NE(state, nullptr);
  EXPECT_EQ(rzFailReason(), nullptr);
  rzRestoreState(state);
  rzKillCanvas(canvas);

  // A driver without server images.
  canvas = rzCreateCanvas(&scriptedWord, nullptr);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(rzActivate(canvas), 0);
  EXPECT_EQ(rzCreateImage(4, 4), nullptr);
  EXPECT_EQ(reason(), "the canvas's driver makes no server image of that size");
  rzKillCanvas(canvas);
}

TEST_F(FailReason, RefusedBitmapsSayWhy) {
  struct Case {
    const char* name;
    int w, h;
    const char* reason;
  };
  const Case cases[] = {
      {"no width", 0, 4, "bitmap width or height not positive"},
      {"negative height", 4, -1, "bitmap width or height not positive"},
      {"too many pixels", 70000, 70000, "bitmap larger than 2^31 - 1 pixels"},
  };
  // No canvas is active in this test. RGB bitmaps do not need one, unlike the RZ_BITMAP_IMAGE kind
  // tried in the test before.
  for (const Case& c : cases) {
    EXPECT_EQ(rzCreateBitmap(c.w, c.h, RZ_BITMAP_RGB), nullptr) << c.name;
    EXPECT_EQ(reason(), c.reason) << c.name;
  }
  // Wrapping planes supplied by the caller obeys the same size rule, and the size is the reason
  // given even though the planes are null too.
  EXPECT_EQ(rzInitBitmap(0, 4, RZ_BITMAP_RGB, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(reason(), "bitmap width or height not positive");
  RzBitmap* bitmap = rzCreateBitmap(4, 4, RZ_BITMAP_RGB);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(rzFailReason(), nullptr);
  rzKillBitmap(bitmap);
}

TEST_F(FailReason, EachThreadKeepsItsOwnReason) {
  // Leaves a reason on the main thread before the other one starts, so that a shared record would
  // show up there as "inherited".
  EXPECT_EQ(rzCreateCanvas(nullptr, nullptr), nullptr);
  std::string other;
  // The join directly after the start lets the lambda write to other by reference, and the main
  // thread reads it only once the thread has ended.
  std::thread([&] {
    other = rzFailReason() ? "inherited" : "clean";
    rzCreateCanvas(rzContextImageRGB(), (void*)"0x0");
    other += std::string(", then ") + rzFailReason();
  }).join();
  EXPECT_EQ(other, "clean, then canvas width or height not positive");
  // The failure on the other thread came later, yet this thread still has its own reason.
  EXPECT_EQ(reason(), "no context given");
}

} // namespace
