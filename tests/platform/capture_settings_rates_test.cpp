// Frame rates and frame-size ranges of a V4L2 device: the format frame
// lists the intervals the driver enumerates for the chosen format and size
// (discrete lists and ranges), selects the one in use, and sets the chosen
// one with VIDIOC_S_PARM after any format switch; a driver that offers a
// range of sizes gets the usual sizes inside it; hostile answers are
// bounded and skipped.
#include "platform/cameras/settings_model.h"
#include "platform/cameras/virtual_settings.h"
#include "tests/platform/capture_settings_fixture.h"

namespace {

using namespace capset;

// Copies each entry of a list control as text, in list order. Combo boxes and list boxes answer
// different messages, so `combo` must match the window's class. Neither text message takes a
// buffer length, so an entry has to fit in 63 characters and its terminator. A negative count, the
// error answer, gives an empty vector.
std::vector<std::string> items(HWND list, bool combo) {
  std::vector<std::string> out;
  const LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[64] = {};
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

// CB_GETCURSEL answers -1 when nothing is chosen. The buffer then stays zeroed and the result is
// an empty string, so a comparison with a label fails cleanly instead of asking for entry -1.
std::string selected(HWND combo) {
  const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char buf[64] = {};
  if (i >= 0)
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// YUYV 320 x 240: 30, 15 and 5 a second; YUYV 640 x 480: 15 and 7.5;
// Motion-JPEG 640 x 480: 30.
int discreteIntervals(v4l2_frmivalenum* e) {
  // These are intervals in seconds per frame, the reverse of the rates on the page: 1/30 shows as
  // 30 frames a second, and 2/15 in the next list as 15 / 2 = 7.5.
  static const v4l2_fract small[] = {{1, 30}, {1, 15}, {1, 5}};
  static const v4l2_fract large[] = {{1, 15}, {2, 15}};
  static const v4l2_fract mjpeg[] = {{1, 30}};
  // The Motion-JPEG list is the default, so a format and size matched by neither branch below also
  // answers with the single interval 1/30.
  const v4l2_fract* list = mjpeg;
  size_t n = 1;
  if (e->pixel_format == V4L2_PIX_FMT_YUYV && e->width == 320 && e->height == 240) {
    list = small;
    n = 3;
  } else if (e->pixel_format == V4L2_PIX_FMT_YUYV && e->width == 640 && e->height == 480) {
    list = large;
    n = 2;
  }
  // EINVAL for an index past the end is how a V4L2 enumeration tells its caller to stop. With
  // three entries, indexes 0 to 2 succeed and 3 ends the list.
  if (e->index >= n) return fail(EINVAL);
  e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
  e->discrete = list[e->index];
  return 0;
}

// Fixture for a camera that can set its interval and answers with the lists above. Tests replace
// single fields of the camera before they call bind() when they need a different driver.
class Rates : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    withCamera([](Camera& c) {
      c.timePerFrame = true;
      // 1/15 is the second entry at 320 x 240 and the first at 640 x 480. A page that simply chose
      // the first entry would therefore show 30 at the smaller size and fail.
      c.interval = v4l2_fract{1, 15};
      c.intervals = discreteIntervals;
      return 0;
    });
  }
  static HWND rates(HWND f) { return GetDlgItem(f, BV_SETTINGS_TEST_RATES); }
  static HWND sizes(HWND f) { return GetDlgItem(f, BV_SETTINGS_TEST_SIZES); }
  // The fake camera's log of S_FMT and S_PARM requests in the order they came. Tests compare the
  // whole log, so an extra or misplaced request fails as well as a missing one.
  static std::vector<std::string> calls() {
    return withCamera([](Camera& c) { return c.calls; });
  }
  // The rates the frame lists for the format in use, with `intervals`.
  std::vector<std::string> listed(std::function<int(v4l2_frmivalenum*)> intervals) {
    withCamera([&](Camera& c) {
      c.intervals = std::move(intervals);
      return 0;
    });
    BvCaptureDevice* d = bind();
    std::vector<std::string> out;
    if (!d) return out;
    // The table test calls this helper many times within one test, so the step counter has to go
    // back to zero before each frame opens.
    next = 0;
    steps = {[&](HWND f) {
      out = items(rates(f), true);
      // Closing with Cancel lets the caller also check that merely listing rates asked the driver
      // for nothing.
      click(GetDlgItem(f, IDCANCEL));
    }};
    EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
    bvCaptureReleaseDevice(d);
    return out;
  }
};

// Input is sent in one step and its effect checked in the next, so each step sees the page after
// the previous key. The path is YUYV 320 x 240, then YUYV 640 x 480, then Motion-JPEG, and the
// rate list must be refilled at each stop.
TEST_F(Rates, TheChosenSizesIntervalsAreListedWithTheOneInUse) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        EXPECT_EQ((std::vector<std::string>{"30 frames a second", "15 frames a second",
                                            "5 frames a second"}),
                  items(rates(f), true));
        EXPECT_EQ("15 frames a second", selected(rates(f)));
        EXPECT_TRUE(IsWindowEnabled(rates(f)));
        key(sizes(f), VK_DOWN); // 640 x 480
      },
      [&](HWND f) {
        EXPECT_EQ((std::vector<std::string>{"15 frames a second", "7.5 frames a second"}),
                  items(rates(f), true));
        EXPECT_EQ("15 frames a second", selected(rates(f))); // the rate in use, offered here too
        key(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), VK_DOWN);
      },
      [&](HWND f) {
        // The rate in use, 15, is not offered for Motion-JPEG. The list must hold just this
        // format's own rate and keep nothing from the YUYV list before it.
        EXPECT_EQ((std::vector<std::string>{"30 frames a second"}), items(rates(f), true));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  // The expectations inside the steps count only if the steps ran. This catches a frame that
  // closed early and skipped some of them.
  EXPECT_EQ(3u, next);
  EXPECT_TRUE(calls().empty()); // looking and Cancel set nothing
  bvCaptureReleaseDevice(d);
}

TEST_F(Rates, ARateAloneIsSetWithoutSwitchingTheFormat) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { key(rates(f), VK_DOWN); }, // 15 to 5
      [&](HWND f) {
        EXPECT_TRUE(calls().empty()); // not before OK
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  // The log holds the rate request alone. An S_FMT here would mean that OK switched a format
  // nobody had changed.
  EXPECT_EQ((std::vector<std::string>{"S_PARM 1/5"}), calls());
  const v4l2_fract now = withCamera([](Camera& c) { return c.interval; });
  EXPECT_EQ(1u, now.numerator);
  EXPECT_EQ(5u, now.denominator);
  bvCaptureReleaseDevice(d);
}

TEST_F(Rates, OkWithNothingChangedSetsNothing) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {[&](HWND f) { click(GetDlgItem(f, IDOK)); }};
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_TRUE(calls().empty());
  bvCaptureReleaseDevice(d);
}

// A format switch can reset the driver's interval, so a rate set before it would be lost. The page
// selects 15 after the size change, and one Down moves to 7.5, which goes to the driver as the
// interval 2/15.
TEST_F(Rates, ANewSizeIsSetFirstAndThenItsRate) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { key(sizes(f), VK_DOWN); }, // 640 x 480
      [&](HWND f) { key(rates(f), VK_DOWN); }, // 7.5 a second
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ((std::vector<std::string>{"S_FMT", "S_PARM 2/15"}), calls());
  bvCaptureReleaseDevice(d);
}

TEST_F(Rates, TheRateChosenIsAskedForAgainAfterAFormatSwitchResetIt) {
  // 15 a second is in use and is chosen again at 640 x 480, but the switch
  // puts the driver back to 30, so it is asked for all the same.
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { key(sizes(f), VK_DOWN); },
      [&](HWND f) {
        EXPECT_EQ("15 frames a second", selected(rates(f)));
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  // Comparing the chosen rate with the one read before the switch would find 15 equal to 15 and
  // leave out S_PARM. The second entry shows that the request is made after S_FMT regardless.
  EXPECT_EQ((std::vector<std::string>{"S_FMT", "S_PARM 1/15"}), calls());
  bvCaptureReleaseDevice(d);
}

TEST_F(Rates, ADriverThatRoundsWithinOnePerCentIsTaken) {
  withCamera([](Camera& c) {
    // The driver answers 333333/10000000, which is 0.0333333 seconds, where 1/30 was asked. The
    // two differ by about a thousandth of one per cent, so the answer counts as the rate asked for
    // although the fractions are not equal.
    c.adjust = [](v4l2_fract* f) { *f = v4l2_fract{333333, 10000000}; };
    // Starting from 5, the last entry, makes 30 a real change: two Ups go from 5 to 15 to 30.
    c.interval = v4l2_fract{1, 5};
    return 0;
  });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        EXPECT_EQ("5 frames a second", selected(rates(f)));
        key(rates(f), VK_UP);
        key(rates(f), VK_UP); // 30
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(2u, next);
  // The log shows the interval requested, not the one the driver rounded it to. A single entry
  // also shows that the rounded answer did not cause a second request.
  EXPECT_EQ((std::vector<std::string>{"S_PARM 1/30"}), calls());
  bvCaptureReleaseDevice(d);
}

// S_PARM succeeds here but answers with another interval, so success of the call is not enough and
// the answer has to be compared. 1/5 is asked and 1/25 comes back, five times the rate and far
// outside one per cent.
TEST_F(Rates, ARateTheDriverWillNotTakeSaysSoAndKeepsTheFrameOpen) {
  withCamera([](Camera& c) {
    c.adjust = [](v4l2_fract* f) { *f = v4l2_fract{1, 25}; }; // whatever is asked
    return 0;
  });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { key(rates(f), VK_DOWN); },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
      [&](HWND f) {
        EXPECT_EQ("Could not set this frame rate.", status(f));
        EXPECT_TRUE(IsWindowVisible(f));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  // Cancel after a refused rate is still an ordinary close, so the result is 1. Only a lost device
  // makes these frames return 0.
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(3u, next);
  bvCaptureReleaseDevice(d);
}

TEST_F(Rates, ADeviceUnpluggedBeforeTheRateIsSetFails) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        // The rate is changed while the device is still there, so OK has something to set. The
        // loss then comes to light when OK tries to set it.
        key(rates(f), VK_DOWN);
        withCamera([](Camera& c) { return c.gone = true; });
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
      [&](HWND f) {
        EXPECT_EQ("The device is no longer available.", status(f));
        EXPECT_FALSE(IsWindowEnabled(rates(f)));
        // With the device gone OK no longer tries to set anything and simply closes the frame. The
        // result is 0 even though the user pressed OK.
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(0, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(3u, next);
  bvCaptureReleaseDevice(d);
}

// Without the time-per-frame capability the rate list is empty and disabled, and stays disabled
// when another size is chosen. Choosing a size must still work, so the log ends with S_FMT and no
// S_PARM after it.
TEST_F(Rates, ADriverThatCannotSetAnIntervalOffersNone) {
  withCamera([](Camera& c) { return c.timePerFrame = false; });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        EXPECT_TRUE(items(rates(f), true).empty());
        EXPECT_FALSE(IsWindowEnabled(rates(f)));
        key(sizes(f), VK_DOWN);
      },
      [&](HWND f) {
        EXPECT_FALSE(IsWindowEnabled(rates(f)));
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ((std::vector<std::string>{"S_FMT"}), calls());
  bvCaptureReleaseDevice(d);
}

// Connecting the device to a graph makes the page read-only: the rate in use is still shown, but
// the list is disabled and OK asks the driver for nothing.
TEST_F(Rates, AConnectedDeviceShowsItsRateOnly) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  BvCaptureGraph* g = bvCaptureGraphCreate();
  ASSERT_TRUE(g);
  ASSERT_EQ(1, bvCaptureGraphAddSource(g, d));
  ASSERT_EQ(1, bvCaptureGraphConnect(g));
  steps = {[&](HWND f) {
    EXPECT_EQ("15 frames a second", selected(rates(f)));
    EXPECT_FALSE(IsWindowEnabled(rates(f)));
    click(GetDlgItem(f, IDOK));
  }};
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_TRUE(calls().empty());
  // The graph goes first because the device was added to it as a source; the device is released
  // after nothing uses it any more.
  bvCaptureGraphDestroy(g);
  bvCaptureReleaseDevice(d);
}

// ---- intervals as ranges, and hostile answers -----------------------------------

int range(v4l2_frmivalenum* e, uint32_t type, v4l2_fract min, v4l2_fract max, v4l2_fract step) {
  // A range is one answer at index 0, unlike a discrete list with one answer per entry. Any
  // further index ends the enumeration.
  if (e->index != 0) return fail(EINVAL);
  e->type = type;
  // Stepwise and continuous answers use the same three fields. They are intervals, so `min` is the
  // fastest rate and `max` the slowest: {1, 60} to {1, 1} runs from 60 frames a second down to 1.
  e->stepwise.min = min;
  e->stepwise.max = max;
  e->stepwise.step = step;
  return 0;
}

// One row of the interval table: what the driver answers and the exact labels expected, in order.
// An empty `listed` means that the page must offer no rate at all.
struct IntervalCase {
  const char* name;
  std::function<int(v4l2_frmivalenum*)> intervals;
  std::vector<std::string> listed;
};

// Only the exact text "1" takes the singular; "7.5" and the rest take the plural, as the page
// writes them.
std::string label(const std::string& rate) {
  return rate + (rate == "1" ? " frame a second" : " frames a second");
}

std::vector<std::string> fps(std::initializer_list<const char*> rates) {
  std::vector<std::string> out;
  for (const char* r : rates)
    out.push_back(label(r));
  return out;
}

// The rows cover well-formed ranges first, then answers that a listing must survive: zero terms,
// reversed ends, endless lists, unknown types and plain errors. Ranges are expected fastest first,
// while discrete answers keep the driver's order.
const IntervalCase kIntervalCases[] = {
    {"stepwise: the usual rates on the step, and both ends",
     [](v4l2_frmivalenum* e) {
       // With a step of 1/60 an interval must be a whole number of sixtieths. 30 is 2/60, 7.5 is
       // 8/60 and 5 is 12/60, but 25 would be 2.4/60 and 24 would be 2.5/60, so those two are
       // missing.
       return range(e, V4L2_FRMIVAL_TYPE_STEPWISE, {1, 60}, {1, 1}, {1, 60});
     },
     fps({"60", "30", "20", "15", "10", "7.5", "5", "1"})},
    {"continuous: every usual rate inside",
     [](v4l2_frmivalenum* e) {
       // The step is not used for a continuous range, so 25 and 24 appear here although the
       // stepwise row above leaves them out.
       return range(e, V4L2_FRMIVAL_TYPE_CONTINUOUS, {1, 30}, {1, 5}, {1, 1});
     },
     fps({"30", "25", "24", "20", "15", "10", "7.5", "5"})},
    {"a stepwise range whose step is zero is taken as continuous",
     [](v4l2_frmivalenum* e) {
       // A step of 0/0 cannot be divided by. 12 and 8 are listed only because they are the ends of
       // the range; 10 is the one usual rate between them.
       return range(e, V4L2_FRMIVAL_TYPE_STEPWISE, {1, 12}, {1, 8}, {0, 0});
     },
     fps({"12", "10", "8"})},
    {"terms near 2^32 in the step do not overflow",
     [](v4l2_frmivalenum* e) {
       // The step equals one second, so 1/60 plus one step already passes the end at 1/1 and only
       // the two ends remain. Multiplying such terms needs more than 32 bits; a wrapped product
       // could make other rates seem to lie on the step.
       return range(e, V4L2_FRMIVAL_TYPE_STEPWISE, {1, 60}, {1, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu});
     },
     fps({"60", "1"})},
    {"a range whose ends are the wrong way round",
     [](v4l2_frmivalenum* e) {
       // 1/5 is a longer interval than 1/30, so the minimum exceeds the maximum. The ends are not
       // swapped to rescue the range; nothing is listed.
       return range(e, V4L2_FRMIVAL_TYPE_CONTINUOUS, {1, 5}, {1, 30}, {1, 1});
     },
     {}},
    {"a range with a zero term",
     [](v4l2_frmivalenum* e) {
       // A minimum of 0/30 is an interval of no length, a rate without limit. The whole range is
       // dropped, including its valid end at 1/5.
       return range(e, V4L2_FRMIVAL_TYPE_CONTINUOUS, {0, 30}, {1, 5}, {1, 1});
     },
     {}},
    {"zero and absurd discrete intervals are skipped",
     [](v4l2_frmivalenum* e) {
       // The usable 1/30 comes last on purpose: bad entries must be passed over one at a time, not
       // end the list. They are a zero denominator, a zero interval, 100000 frames a second and
       // one frame in 5000 seconds.
       static const v4l2_fract list[] = {{1, 0}, {0, 30}, {1, 100000}, {5000, 1}, {1, 30}};
       if (e->index >= 5) return fail(EINVAL);
       e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
       e->discrete = list[e->index];
       return 0;
     },
     fps({"30"})},
    {"the same interval over and over: listed once, and the list ends",
     [](v4l2_frmivalenum* e) {
       // The index is ignored and no call fails, so the driver never ends this list. The reader
       // has to stop by itself and drop the repeats.
       e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
       e->discrete = {1, 25};
       return 0;
     },
     fps({"25"})},
    {"a list that never ends is cut at 32",
     [](v4l2_frmivalenum* e) {
       e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
       // Each index gives a new rate, 1, 2, 3 and so on, so removing duplicates cannot end the
       // list and only the limit does. The expected labels rise from 1 to 32, which also shows
       // that discrete answers are not sorted.
       e->discrete = {1, e->index + 1};
       return 0;
     },
     [] {
       std::vector<std::string> out;
       for (int i = 1; i <= 32; ++i)
         out.push_back(label(std::to_string(i)));
       return out;
     }()},
    {"a range after a discrete answer ends the list",
     [](v4l2_frmivalenum* e) {
       if (e->index == 0) {
         e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
         e->discrete = {1, 30};
         return 0;
       }
       return range(e, V4L2_FRMIVAL_TYPE_CONTINUOUS, {1, 60}, {1, 1}, {1, 1});
     },
     fps({"30"})},
    {"an unknown kind of answer",
     [](v4l2_frmivalenum* e) {
       // The discrete field holds a perfectly good 1/30, so only the unknown type can be the
       // reason that nothing is listed.
       e->type = 77;
       e->discrete = {1, 30};
       return 0;
     },
     {}},
    {"an error at once", [](v4l2_frmivalenum*) { return fail(EIO); }, {}},
};

// Each row opens its own frame through listed() and then checks that no answer, however odd, led
// to a request that changes the driver.
TEST_F(Rates, IntervalAnswersTable) {
  for (const IntervalCase& c : kIntervalCases) {
    EXPECT_EQ(c.listed, listed(c.intervals)) << c.name;
    EXPECT_TRUE(calls().empty()) << c.name;
  }
}

// ---- frame sizes as ranges ---------------------------------------------------------

struct SizeCase {
  const char* name;
  // The fields follow V4L2's order: smallest width, largest width, width step, then the same three
  // for the height.
  v4l2_frmsize_stepwise range;
  uint32_t type;
  std::vector<std::pair<int, int>> sizes; // of YUYV, in the order listed
};

// In the 16 x 8 row 176 x 144 is one width step and three height steps from 160 x 120, so it
// stays. 320 x 180 needs 7.5 height steps and 424 x 240 needs 16.5 width steps, so both go. The
// largest, 1288 x 725, is itself off the step and is not listed. A size needs both its width and
// height in range: the row starting at 640 x 480 has no 800 x 448.
const SizeCase kSizeCases[] = {
    {"continuous from 100 x 100 to 1920 x 1080: the smallest, the usual ones, the largest",
     {100, 1920, 1, 100, 1080, 1},
     V4L2_FRMSIZE_TYPE_CONTINUOUS,
     {{100, 100}, {160, 120},  {176, 144},  {320, 180},  {320, 240},  {352, 288},   {424, 240},
      {640, 360}, {640, 480},  {720, 480},  {720, 576},  {800, 448},  {800, 600},   {848, 480},
      {960, 540}, {1024, 576}, {1024, 768}, {1280, 720}, {1280, 960}, {1280, 1024}, {1920, 1080}}},
    {"stepwise in steps of 16 x 8 from 160 x 120: only sizes on the step",
     {160, 1288, 16, 120, 725, 8},
     V4L2_FRMSIZE_TYPE_STEPWISE,
     {{160, 120},
      {176, 144},
      {320, 240},
      {352, 288},
      {640, 360},
      {640, 480},
      {720, 480},
      {720, 576},
      {800, 448},
      {800, 600},
      {848, 480},
      {1024, 576},
      {1280, 720}}},
    {"a step of zero is a step of one",
     {320, 640, 0, 240, 480, 0},
     V4L2_FRMSIZE_TYPE_STEPWISE,
     {{320, 240}, {352, 288}, {424, 240}, {640, 360}, {640, 480}}},
    {"the largest beyond what a frame may be is left out",
     {640, 0xFFFFFFFFu, 1, 480, 0xFFFFFFFFu, 1},
     V4L2_FRMSIZE_TYPE_CONTINUOUS,
     {{640, 480},
      {720, 480},
      {720, 576},
      {800, 600},
      {848, 480},
      {960, 540},
      {1024, 576},
      {1024, 768},
      {1280, 720},
      {1280, 960},
      {1280, 1024},
      {1600, 1200},
      {1920, 1080},
      {2560, 1440},
      {3840, 2160}}},
    {"ends the wrong way round list nothing",
     {640, 320, 1, 480, 240, 1},
     V4L2_FRMSIZE_TYPE_CONTINUOUS,
     {}},
    {"a zero smallest size", {0, 0, 1, 0, 0, 1}, V4L2_FRMSIZE_TYPE_CONTINUOUS, {}},
};

TEST_F(Rates, SizeRangesTable) {
  for (const SizeCase& c : kSizeCases) {
    withCamera([&](Camera& cam) {
      // The camera keeps this function after the lambda around it has returned, so it holds its
      // own copy of the row.
      cam.sizes = [c](v4l2_frmsizeenum* s) {
        if (s->index != 0) return fail(EINVAL);
        // Motion-JPEG must still answer with something valid, but a discrete size keeps the range
        // under test to YUYV alone.
        if (s->pixel_format != V4L2_PIX_FMT_YUYV) { // Motion-JPEG: one size
          s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
          s->discrete = {640, 480};
          return 0;
        }
        s->type = c.type;
        s->stepwise = c.range;
        return 0;
      };
      return 0;
    });
    BvCaptureDevice* d = bind();
    ASSERT_TRUE(d) << c.name;
    std::vector<std::pair<int, int>> got;
    const int n = bvCaptureCapabilityCount(d);
    for (int i = 0; i < n; ++i) {
      BvCaptureMediaType mt{};
      ASSERT_EQ(1, bvCaptureGetStreamCaps(d, i, &mt));
      // The capability list covers every format of the device. V4L2's YUYV appears there under the
      // YUY2 subtype, and filtering on it leaves out the Motion-JPEG entry.
      if (bvGuidEqual(mt.subtype, bvFourccSubtype(BV_FOURCC('Y', 'U', 'Y', '2'))))
        got.push_back({mt.width, mt.height});
    }
    EXPECT_EQ(c.sizes, got) << c.name;
    bvCaptureReleaseDevice(d);
  }
}

TEST_F(Rates, TheFormatFrameListsTheSizesOfARange) {
  withCamera([](Camera& cam) {
    cam.sizes = [](v4l2_frmsizeenum* s) {
      if (s->index != 0) return fail(EINVAL);
      s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
      // Widths go in steps of 32 from 320 and heights in steps of 8 from 240. 800 x 448 is 15 and
      // 26 steps away and is listed; 720 x 480 would need 12.5 width steps and is not.
      s->stepwise = {320, 800, 32, 240, 600, 8};
      return 0;
    };
    return 0;
  });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        EXPECT_EQ((std::vector<std::string>{"320 x 240", "352 x 288", "640 x 360", "640 x 480",
                                            "800 x 448", "800 x 600"}),
                  items(sizes(f), false));
        EXPECT_EQ("320 x 240",
                  items(sizes(f),
                        false)[static_cast<size_t>(SendMessageA(sizes(f), LB_GETCURSEL, 0, 0))]);
        // End moves to the last entry, 800 x 600, so OK has to send the driver a size that came
        // from the range and not from a discrete answer.
        key(sizes(f), VK_END);
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  const v4l2_pix_format cur = withCamera([](Camera& c) { return c.cur; });
  EXPECT_EQ(800u, cur.width);
  EXPECT_EQ(600u, cur.height);
  bvCaptureReleaseDevice(d);
}

// ---- the virtual camera ------------------------------------------------------------

TEST_F(Rates, TheVirtualCamerasFormatFrameSetsItsFrameRate) {
  // With the V4L2 device gone and one virtual camera added, bind() gets the virtual one, and the
  // same format frame has to work with it.
  withCamera([](Camera& c) { return c.gone = true; }); // no V4L2 device
  bvVirtualCameraSetCount(1);
  // Reads the rate from the camera's own settings, not from the page. -1 stands for a missing
  // setting and matches no rate expected here.
  auto rate = [] {
    std::vector<BvSetting> list;
    EXPECT_EQ(BV_SETTING_DONE, bvVirtualListControls(0, &list));
    for (const BvSetting& s : list)
      if (s.name == "Frame Rate") return s.value;
    return -1;
  };
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        EXPECT_EQ(fps({"30", "15", "10", "5"}), items(rates(f), true));
        EXPECT_EQ("30 frames a second", selected(rates(f)));
        key(rates(f), VK_DOWN);
        key(rates(f), VK_DOWN);
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(10, rate());
  // The source frame's menu shows the same setting.
  steps = {[&](HWND f) {
    EXPECT_EQ("10 frames a second", selected(part(f, "Frame Rate", 1)));
    click(GetDlgItem(f, IDOK));
  }};
  // The second frame runs its own steps, so the counter left by the first one has to be cleared
  // before it opens.
  next = 0;
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  bvCaptureReleaseDevice(d);
}

} // namespace

namespace {

TEST_F(Rates, ANewSizeKeepsTheRateTheUserHadOrTheNearest) {
  // 5 a second picked at 320 x 240; 640 x 480 offers 15 and 7.5: the
  // nearest to 5 (7.5) is selected, not the first. Back at 320 x 240 the
  // 5 picked is selected again.
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        key(rates(f), VK_DOWN); // 15 to 5
      },
      [&](HWND f) {
        EXPECT_EQ("5 frames a second", selected(rates(f)));
        key(sizes(f), VK_DOWN); // 640 x 480
      },
      [&](HWND f) {
        // 7.5 is 2.5 away from the 5 that was picked, while 15 is 10 away.
        EXPECT_EQ("7.5 frames a second", selected(rates(f)));
        key(sizes(f), VK_UP); // 320 x 240 again
      },
      [&](HWND f) {
        EXPECT_EQ("5 frames a second", selected(rates(f)));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(4u, next);
  bvCaptureReleaseDevice(d);
}

} // namespace
