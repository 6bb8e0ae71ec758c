// The settings frames of a V4L2 device, driven by injected input against a
// fake camera: its controls as the kernel lists them (through the extended
// and the older query), each change set at once, automatic modes disabling
// what they govern and the page read again after a change, a control the
// driver refuses, Cancel putting values back, a camera unplugged while its
// frame is open, and the format frame.
#include "tests/platform/capture_settings_fixture.h"

namespace {

using namespace capset;

// The plain fixture serves the tests that need one kind of camera. The one below it takes a flag
// that chooses between the extended control query and the older one, so the same expectations run
// against both.
class V4l2Settings : public SettingsTest {};
class V4l2Queries : public SettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(V4l2Queries, ControlsAreListedAsTheKernelListsThem) {
  withCamera([](Camera& c) {
    // GetParam() is a static member, which is why a lambda without captures can call it.
    c.ext = GetParam();
    // The position 6 depends on the order of the fixture's control list. Inserting or moving a
    // control there changes which one is dropped here.
    if (!c.ext) // the older query knows no 64-bit controls
      c.controls.erase(c.controls.begin() + 6);
    return 0;
  });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  // A V4L2 camera offers a source page and a format page, but no crossbar page and no Video for
  // Windows dialogs.
  EXPECT_EQ(1, bvCaptureHasPropertyPages(d, BV_PAGES_SOURCE));
  EXPECT_EQ(1, bvCaptureHasPropertyPages(d, BV_PAGES_STREAM_CONFIG));
  EXPECT_EQ(0, bvCaptureHasPropertyPages(d, BV_PAGES_CROSSBAR));
  EXPECT_EQ(0, bvCaptureHasVfwDialogs(d));
  // The checks below run only if the frame opens and reaches its step. The flag tells a passed
  // step from one that never ran.
  bool seen = false;
  // This step presses no button. When the steps run out the frame ends as if cancelled, so the
  // call still returns and the checks after it can run.
  steps = {[&](HWND f) {
    seen = true;
    char title[64] = {};
    GetWindowTextA(f, title, sizeof title);
    EXPECT_STREQ("Source", title);
    // At (30, 30) of the owner's client area.
    POINT o{30, 30};
    ClientToScreen(owner, &o);
    RECT r;
    GetWindowRect(f, &r);
    EXPECT_EQ(o.x, r.left);
    EXPECT_EQ(o.y, r.top);
    // The frame is modal: its owner is disabled while it is open and has to be enabled again after
    // it closes, which is checked at the end.
    EXPECT_FALSE(IsWindowEnabled(owner));
    // Headings, in the kernel's order.
    HWND user = byText(f, "User Controls"), camera = byText(f, "Camera Controls");
    ASSERT_TRUE(user && camera);
    // Control ids are compared to judge the order, which works because ids rise in the order in
    // which the page lists its controls.
    EXPECT_LT(GetDlgCtrlID(user), GetDlgCtrlID(camera));
    // An integer: a slider at its value, and the value.
    HWND bright = part(f, "Brightness", 1);
    ASSERT_TRUE(bright);
    // The structure's size has to be filled in before GetScrollInfo is called, and the mask asks
    // for the range and position only. The same structure is used again for Contrast below.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bright, SB_HORZ, &si));
    EXPECT_EQ(0, si.nMin);
    EXPECT_EQ(255, si.nMax);
    EXPECT_EQ(128, si.nPos);
    // For a number, part 1 is the slider and part 2 the field with its value. For a menu, part 1
    // is the combo box.
    EXPECT_EQ("128", text(part(f, "Brightness", 2)));
    EXPECT_TRUE(IsWindowEnabled(bright));
    // Contrast moves in steps of 5: 20 positions.
    ASSERT_TRUE(GetScrollInfo(part(f, "Contrast", 1), SB_HORZ, &si));
    // Slider positions count steps, not values. Contrast goes from 0 to 100 in steps of 5, so the
    // last position is 100 / 5 = 20 and the value 50 is at position 10.
    EXPECT_EQ(20, si.nMax);
    EXPECT_EQ(10, si.nPos);
    // A boolean: a check box.
    HWND awb = byText(f, "White Balance, Automatic");
    ASSERT_TRUE(awb);
    EXPECT_EQ(BST_CHECKED, SendMessageA(awb, BM_GETCHECK, 0, 0));
    // What automatic white balance governs is disabled (marked by the
    // driver); so is the exposure under aperture priority (not marked).
    EXPECT_FALSE(IsWindowEnabled(part(f, "White Balance Temperature", 1)));
    EXPECT_FALSE(IsWindowEnabled(part(f, "White Balance Temperature", 2)));
    // The driver does not mark this control as inactive, so the page has to work out from the
    // exposure mode that it must be disabled.
    EXPECT_FALSE(IsWindowEnabled(part(f, "Exposure Time, Absolute", 1)));
    // Menus: their named items, gaps left out, the current one chosen.
    HWND plf = part(f, "Power Line Frequency", 1);
    ASSERT_TRUE(plf);
    EXPECT_EQ(3, SendMessageA(plf, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, SendMessageA(plf, CB_GETCURSEL, 0, 0));
    HWND ae = part(f, "Auto Exposure", 1);
    // Combo positions are not menu values once gaps are left out. Aperture priority is value 3 in
    // V4L2 but stands at position 1 here, so the page needs a mapping between the two.
    ASSERT_EQ(2, SendMessageA(ae, CB_GETCOUNT, 0, 0));
    char item[64] = {};
    SendMessageA(ae, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ("Aperture Priority Mode", item);
    EXPECT_EQ(1, SendMessageA(ae, CB_GETCURSEL, 0, 0));
    // A button, and no disabled or 64-bit control.
    EXPECT_TRUE(byText(f, "Pan, Reset"));
    EXPECT_FALSE(byText(f, "Hue"));
    EXPECT_FALSE(byText(f, "Gamma"));
    EXPECT_EQ("", status(f));
  }};
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Filling the page moves sliders and sets check boxes by program. None of that may reach the
  // driver as a change.
  EXPECT_TRUE(sets().empty()); // looking changes nothing
  bvCaptureReleaseDevice(d);
}

// True runs the test with the extended query, false with the older one.
INSTANTIATE_TEST_SUITE_P(ExtendedAndOlder, V4l2Queries, ::testing::Values(true, false));

// Each step makes one change and the next step compares the driver, the slider and the text field,
// which must agree after every change. The values are checked while the frame is still open, since
// changes do not wait for OK.
TEST_F(V4l2Settings, SlidersAndValuesAreSetAsTheyChange) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  // These live outside the steps because later steps use the handles found by the first one. That
  // also relies on the page keeping its windows when it reads the values again.
  HWND slider = nullptr, value = nullptr;
  steps = {
      [&](HWND f) {
        slider = part(f, "Brightness", 1);
        value = part(f, "Brightness", 2);
        clickArrow(slider, true);
      },
      [&](HWND) {
        EXPECT_EQ(129, valueOf(V4L2_CID_BRIGHTNESS)); // before the frame is closed
        EXPECT_EQ(129, sliderPos(slider));
        EXPECT_EQ("129", text(value));
        key(slider, VK_END);
      },
      [&](HWND) {
        EXPECT_EQ(255, valueOf(V4L2_CID_BRIGHTNESS));
        EXPECT_EQ("255", text(value));
        clickArrow(slider, false);
      },
      [&](HWND) {
        EXPECT_EQ(254, valueOf(V4L2_CID_BRIGHTNESS));
        type(value, "77");
      },
      [&](HWND) {
        EXPECT_EQ(77, valueOf(V4L2_CID_BRIGHTNESS));
        EXPECT_EQ(77, sliderPos(slider));
        type(value, "300"); // beyond the range: the maximum
      },
      [&](HWND) {
        EXPECT_EQ(255, valueOf(V4L2_CID_BRIGHTNESS));
        EXPECT_EQ("255", text(value));
        type(value, "abc");
      },
      [&](HWND f) {
        // Text that is not a number is not sent to the driver. The field goes back to the last
        // good value, 255, and the status line names the control.
        EXPECT_EQ("Type a whole number for Brightness.", status(f));
        EXPECT_EQ("255", text(value));
        EXPECT_EQ(255, valueOf(V4L2_CID_BRIGHTNESS));
        // 52 / 5 is 10.4, which rounds to 10 steps, or 50. The later 58 / 5 is 11.6, which rounds
        // to 12 steps, or 60, at slider position 12.
        type(part(f, "Contrast", 2), "52"); // off the step of 5
      },
      [&](HWND f) {
        EXPECT_EQ(50, valueOf(V4L2_CID_CONTRAST)); // the nearest step: unchanged
        EXPECT_EQ("50", text(part(f, "Contrast", 2)));
        type(part(f, "Contrast", 2), "58");
      },
      [&](HWND f) {
        EXPECT_EQ(60, valueOf(V4L2_CID_CONTRAST));
        EXPECT_EQ(12, sliderPos(part(f, "Contrast", 1)));
        click(byText(f, "Pan, Reset"));
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  // All ten steps must have run, or some of the expectations above were never checked.
  EXPECT_EQ(10u, next);
  const auto s = sets();
  ASSERT_FALSE(s.empty());
  // A button has no value of its own; pressing it writes 1. It was the last control used before
  // OK, so a later entry would mean that OK wrote something again.
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(V4L2_CID_PAN_RESET), 1), s.back());
  // Saturation was not touched, so it must not be written at all, neither along with another
  // control nor when OK is pressed.
  for (const auto& p : s)
    EXPECT_NE(static_cast<uint32_t>(V4L2_CID_SATURATION), p.first);
  // OK keeps what was set.
  EXPECT_EQ(255, valueOf(V4L2_CID_BRIGHTNESS));
  EXPECT_EQ(60, valueOf(V4L2_CID_CONTRAST));
  bvCaptureReleaseDevice(d);
}

// A change to one control can enable, disable or alter others, so the page reads the device again
// after each change. The test switches white balance off automatic and back, then does the same
// kind of check for the exposure mode.
TEST_F(V4l2Settings, AutomaticModesDisableWhatTheyGovernAndThePageFollowsTheDevice) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { click(byText(f, "White Balance, Automatic")); },
      [&](HWND f) {
        EXPECT_EQ(0, valueOf(V4L2_CID_AUTO_WHITE_BALANCE));
        // The temperature is free now and shows what the automatic mode left.
        HWND t = part(f, "White Balance Temperature", 1);
        EXPECT_TRUE(IsWindowEnabled(t));
        EXPECT_EQ("4600", text(part(f, "White Balance Temperature", 2)));
        // The range starts at 2800 and goes in steps of 10, so 4600 stands at position 1800 / 10 =
        // 180. One click of the arrow is one step and gives 4610.
        EXPECT_EQ((4600 - 2800) / 10, sliderPos(t));
        clickArrow(t, true);
      },
      [&](HWND f) {
        EXPECT_EQ(4610, valueOf(V4L2_CID_WHITE_BALANCE_TEMPERATURE));
        click(byText(f, "White Balance, Automatic"));
      },
      [&](HWND f) {
        EXPECT_EQ(1, valueOf(V4L2_CID_AUTO_WHITE_BALANCE));
        EXPECT_FALSE(IsWindowEnabled(part(f, "White Balance Temperature", 1)));
        key(part(f, "Auto Exposure", 1), VK_UP); // to manual
      },
      [&](HWND f) {
        // Up moves from position 1 to position 0, and the value sent is 1, V4L2's manual mode.
        // Sending the combo position would have written 0.
        EXPECT_EQ(1, valueOf(V4L2_CID_EXPOSURE_AUTO));
        EXPECT_TRUE(IsWindowEnabled(part(f, "Exposure Time, Absolute", 1)));
        key(part(f, "Power Line Frequency", 1), VK_DOWN);
      },
      [&](HWND f) {
        EXPECT_EQ(2, valueOf(V4L2_CID_POWER_LINE_FREQUENCY));
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_EQ(6u, next);
  bvCaptureReleaseDevice(d);
}

// The slider has already moved to 61 when the driver refuses. The page must read the device again,
// or slider and field would show a value that the camera does not have.
TEST_F(V4l2Settings, ARefusedControlSaysSoAndShowsWhatTheDeviceKept) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { clickArrow(part(f, "Saturation", 1), true); },
      [&](HWND f) {
        EXPECT_EQ("Could not set Saturation.", status(f));
        EXPECT_EQ(60, sliderPos(part(f, "Saturation", 1)));
        EXPECT_EQ("60", text(part(f, "Saturation", 2)));
        clickArrow(part(f, "Brightness", 1), true);
      },
      [&](HWND f) {
        EXPECT_EQ("", status(f)); // the next change that works clears it
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  const auto s = sets();
  // The log also holds refused attempts: first Saturation at 61, then the change of Brightness
  // that worked. Putting the slider back to 60 must not add a third.
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(V4L2_CID_SATURATION), 61), s[0]);
  EXPECT_EQ(60, valueOf(V4L2_CID_SATURATION));
  bvCaptureReleaseDevice(d);
}

TEST_F(V4l2Settings, ValuesTheDeviceChangesByItselfAreShown) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND) {
        // The value is written straight into the camera, as if the device had changed it, so it
        // does not appear in the log of sets.
        withCamera([](Camera& c) { return c.find(V4L2_CID_BRIGHTNESS)->value = 90; });
        // Moving the test clock on by 600 milliseconds lets the page's timer run without any real
        // waiting.
        bvTestAdvanceClock(600);
      },
      [&](HWND f) {
        EXPECT_EQ("90", text(part(f, "Brightness", 2)));
        EXPECT_EQ(90, sliderPos(part(f, "Brightness", 1)));
        // A value being typed is left alone.
        HWND v = part(f, "Contrast", 2);
        SetFocus(v);
        // The whole text is selected first, so the digit replaces "50" and the field holds just
        // "3" while it still has the focus.
        SendMessageA(v, EM_SETSEL, 0, -1);
        bvTestKeyPress('3');
        withCamera([](Camera& c) { return c.find(V4L2_CID_CONTRAST)->value = 95; });
        bvTestAdvanceClock(600);
      },
      [&](HWND f) {
        EXPECT_EQ("3", text(part(f, "Contrast", 2)));
        // The slider follows the device to 95 / 5 = 19 even though the field beside it keeps the
        // unfinished text.
        EXPECT_EQ(19, sliderPos(part(f, "Contrast", 1)));
        click(GetDlgItem(f, IDOK)); // OK takes the typed value
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_EQ(3u, next);
  // The typed 3 is 0.6 of a step, which rounds to one step, so 5 is what reaches the driver.
  EXPECT_EQ(5, valueOf(V4L2_CID_CONTRAST));
  // The single set is the typed value that OK took. Showing values which the device changed by
  // itself must not write them back.
  EXPECT_TRUE(sets().size() == 1u);
  bvCaptureReleaseDevice(d);
}

// Changes reach the driver at once, so Cancel has to undo them by writing the old values.
// Brightness goes from 200 back to 128, and automatic white balance, which was switched off to
// free the temperature, is on again.
TEST_F(V4l2Settings, CancelPutsBackWhatWasChanged) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { type(part(f, "Brightness", 2), "200"); },
      [&](HWND f) { click(byText(f, "White Balance, Automatic")); },
      [&](HWND f) { type(part(f, "White Balance Temperature", 2), "3000"); },
      [&](HWND f) {
        EXPECT_EQ(3000, valueOf(V4L2_CID_WHITE_BALANCE_TEMPERATURE));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_EQ(128, valueOf(V4L2_CID_BRIGHTNESS));
  EXPECT_EQ(1, valueOf(V4L2_CID_AUTO_WHITE_BALANCE));
  bvCaptureReleaseDevice(d);
}

// The only step changes Brightness and presses nothing. The value typed, 10, must be undone just
// as with Cancel, and the dialog's record says that it was not answered.
TEST_F(V4l2Settings, AFrameNobodyAnswersEndsAsCancelled) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {[&](HWND f) { type(part(f, "Brightness", 2), "10"); }};
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_EQ(128, valueOf(V4L2_CID_BRIGHTNESS));
  const auto shown = bvTestShownDialogs();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(BvDialogKind::PropertyFrame, shown[0].kind);
  EXPECT_EQ("Source", shown[0].title);
  EXPECT_FALSE(shown[0].answered);
  bvCaptureReleaseDevice(d);
}

// Unplugged while the frame is open: noticed by the page's own timer, or by
// the next change; every control is disabled and the frame reports failure.
class V4l2Unplugged : public SettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(V4l2Unplugged, TheFrameSaysSoAndFails) {
  const bool byTimer = GetParam();
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        withCamera([](Camera& c) { return c.gone = true; });
        // The timer finds the loss when it reads the values again, the arrow click when it tries
        // to set one. Both ways must lead to the same state of the page.
        if (byTimer)
          bvTestAdvanceClock(600);
        else
          clickArrow(part(f, "Brightness", 1), true);
      },
      [&](HWND f) {
        EXPECT_EQ("The device is no longer available.", status(f));
        for (const char* n : {"Brightness", "Contrast", "Power Line Frequency"})
          EXPECT_FALSE(IsWindowEnabled(part(f, n, 1))) << n;
        EXPECT_FALSE(IsWindowEnabled(byText(f, "White Balance, Automatic")));
        // OK stays enabled, since the user still needs a way to close the frame.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(f, IDOK)));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  EXPECT_EQ(0, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  EXPECT_EQ(2u, next);
  // After the loss the device no longer reports a source page, and another attempt to show one
  // fails too.
  EXPECT_EQ(0, bvCaptureHasPropertyPages(d, BV_PAGES_SOURCE));
  EXPECT_EQ(0, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  bvCaptureReleaseDevice(d);
}

// True is the case where the timer notices, false the one where a change does.
INSTANTIATE_TEST_SUITE_P(TimerOrChange, V4l2Unplugged, ::testing::Values(true, false));

TEST_F(V4l2Settings, ACameraWithoutControlsHasOnlyItsFormatPage) {
  withCamera([](Camera& c) {
    // A heading is an entry in the control list but nothing that can be set, so it does not make a
    // source page worthwhile.
    c.controls.resize(1); // a heading alone
    return 0;
  });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  EXPECT_EQ(0, bvCaptureHasPropertyPages(d, BV_PAGES_SOURCE));
  EXPECT_EQ(1, bvCaptureHasPropertyPages(d, BV_PAGES_STREAM_CONFIG));
  EXPECT_EQ(0, bvCaptureShowPropertyFrame(d, BV_PAGES_SOURCE, owner, 30, 30, "Source"));
  // The call fails before a window appears; no empty frame is shown and then closed.
  EXPECT_TRUE(bvTestShownDialogs().empty());
  bvCaptureReleaseDevice(d);
}

// ---- the format frame ----------------------------------------------------------

std::vector<std::string> items(HWND list, bool combo) {
  std::vector<std::string> out;
  // The count and text messages differ between the two kinds of list: the formats are in a combo
  // box and the sizes in a list box.
  const LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[64] = {};
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

TEST_F(V4l2Settings, TheFormatFrameListsFormatsAndSizesAndSwitchesOnOk) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        HWND fmts = GetDlgItem(f, BV_SETTINGS_TEST_FORMATS);
        HWND sizes = GetDlgItem(f, BV_SETTINGS_TEST_SIZES);
        EXPECT_EQ((std::vector<std::string>{"YUYV 4:2:2", "Motion-JPEG"}), items(fmts, true));
        EXPECT_EQ(0, SendMessageA(fmts, CB_GETCURSEL, 0, 0));
        EXPECT_EQ((std::vector<std::string>{"320 x 240", "640 x 480"}), items(sizes, false));
        EXPECT_EQ(0, SendMessageA(sizes, LB_GETCURSEL, 0, 0));
        key(fmts, VK_DOWN);
      },
      [&](HWND f) {
        // Motion-JPEG has one size, so the two YUYV sizes must be gone. Going back to YUYV in this
        // step has to bring them back for the next one.
        EXPECT_EQ((std::vector<std::string>{"640 x 480"}),
                  items(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), false));
        key(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), VK_UP);
      },
      [&](HWND f) {
        key(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), VK_DOWN);
        // Going through formats and sizes only changes the page. The count of format switches
        // stays at zero until OK is pressed.
        EXPECT_EQ(0, withCamera([](Camera& c) { return c.formatSets; })); // not before OK
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(d, &mt));
  EXPECT_EQ(640, mt.width);
  EXPECT_EQ(480, mt.height);
  // What the driver calls YUYV is reported to callers as the YUY2 subtype.
  EXPECT_TRUE(bvGuidEqual(bvFourccSubtype(BV_FOURCC('Y', 'U', 'Y', '2')), mt.subtype));
  bvCaptureReleaseDevice(d);
}

// The driver refuses the switch, so OK reports it and leaves the frame open for another choice.
// Cancel then closes it normally with the result 1, and the device still has its 320-wide format.
TEST_F(V4l2Settings, ARefusedFormatKeepsTheFrameOpenAndCancelKeepsTheFormat) {
  withCamera([](Camera& c) { return c.refuseFormat = true; });
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) { key(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), VK_DOWN); },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
      [&](HWND f) {
        EXPECT_EQ("Could not switch to this format.", status(f));
        EXPECT_TRUE(IsWindowVisible(f));
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(3u, next);
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(d, &mt));
  EXPECT_EQ(320, mt.width);
  bvCaptureReleaseDevice(d);
}

// Once the graph is connected both lists are disabled and the status line gives the reason from
// the start. OK still closes the frame but makes no format switch.
TEST_F(V4l2Settings, AConnectedDeviceOnlyShowsItsFormat) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  BvCaptureGraph* g = bvCaptureGraphCreate();
  ASSERT_TRUE(g);
  ASSERT_EQ(1, bvCaptureGraphAddSource(g, d));
  ASSERT_EQ(1, bvCaptureGraphConnect(g));
  steps = {
      [&](HWND f) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(f, BV_SETTINGS_TEST_SIZES)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS)));
        EXPECT_EQ("The format cannot change while the device is in use.", status(f));
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(0, withCamera([](Camera& c) { return c.formatSets; }));
  bvCaptureGraphDestroy(g);
  bvCaptureReleaseDevice(d);
}

TEST_F(V4l2Settings, AFormatFrameOfAnUnpluggedDeviceFails) {
  BvCaptureDevice* d = bind();
  ASSERT_TRUE(d);
  steps = {
      [&](HWND f) {
        // The device goes before the new size is chosen, and the page finds out only when OK tries
        // to switch.
        withCamera([](Camera& c) { return c.gone = true; });
        key(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), VK_DOWN);
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
      [&](HWND f) {
        EXPECT_EQ("The device is no longer available.", status(f));
        // The first OK failed and left the message on the page; this second one closes the frame,
        // which still reports failure.
        click(GetDlgItem(f, IDOK));
      },
  };
  EXPECT_EQ(0, bvCaptureShowPropertyFrame(d, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(3u, next);
  bvCaptureReleaseDevice(d);
}

} // namespace
