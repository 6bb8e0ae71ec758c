// The colour selection dialog, driven from inside its own modal loop (the
// idle function runs there) by injected clicks, keys and pointer drags and
// by the fields' own handlers: the start colour in every part, fields,
// browser and preview following each other, OK and Cancel, the labels of
// both languages, and the masks of the fields.
#include <functional>
#include <string>
#include <vector>

#include "controls/colour/colour.h"
#include "platform/user.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/win/driver_core.h"

namespace {
using ctl_test::ControlsTest;

// Steps run one per idle call while the dialog is up; a dialog left open
// when they are done is ended and noted, so no test can hang.
std::vector<std::function<void()>> steps;
// Index of the step to run next. It has to go back to 0 whenever the steps are cleared, or the
// start of the new script would be skipped.
size_t nextStep = 0;
// Set by the idle function when it has to end a dialog itself, and checked in TearDown, so a
// script that fails to close its dialog fails its test.
bool leftOpen = false;

// Outside a modal loop this does nothing, so a script queued before VokGetColor is not used up
// until the dialog is running.
int scriptIdle() {
  if (!vokwinModalActive()) return VOK_DEFAULT;
  if (nextStep < steps.size()) {
    // The index moves on before the step runs, so an idle call nested inside a step would go on to
    // the next one instead of repeating it.
    steps[nextStep++]();
    return VOK_DEFAULT;
  }
  // Calls after the last step are counted rather than ended at once, because the click that closes
  // the dialog still has to pass through the message loop. The call that takes the count past 200
  // gives up and returns VOK_CLOSE.
  static int waited = 0;
  if (++waited > 200) {
    waited = 0;
    leftOpen = true;
    return VOK_CLOSE;
  }
  return VOK_DEFAULT;
}

// Borrowed pointers into the open dialog. They are of no use once it closes, so the steps collect
// them afresh instead of keeping them.
struct Parts {
  VokElement* dialog = nullptr;
  std::vector<VokElement*> texts; // red, green, blue, hue, lum, sat
  std::vector<VokElement*> labels;
  VokElement* browser = nullptr;
  VokElement* preview = nullptr;
};

// Walks the children depth first and in order. The order of texts and labels therefore follows the
// dialog's layout, and the tests index into it: texts[3] is the hue, texts[5] the saturation.
void collect(VokElement* e, Parts* p) {
  for (VokElement* c = VokNextChild(e, nullptr); c; c = VokNextChild(e, c)) {
    // A missing class name becomes an empty string, since a std::string must not be built from a
    // null pointer.
    const std::string cls = VokClassNameOf(c) ? VokClassNameOf(c) : "";
    if (cls == "text") p->texts.push_back(c);
    if (cls == "label") p->labels.push_back(c);
    if (cls == "colorbrowser")
      p->browser = c;
    else if (cls == "canvas")
      p->preview = c;
    collect(c, p);
  }
}

Parts parts() {
  Parts p;
  // The dialog is reached through its OK button, which has a fixed name. Without a dialog the
  // lists stay empty and the pointers null.
  p.dialog = VokDialogOf(VokFindByName("VokGetColorOkButton"));
  if (p.dialog) collect(p.dialog, &p);
  return p;
}

// The fields' texts in the order of collect. A missing value shows up as "(null)" in the
// comparison instead of crashing the test.
std::vector<std::string> values(const Parts& p) {
  std::vector<std::string> v;
  for (VokElement* t : p.texts)
    v.push_back(VokGetAttribute(t, "VALUE") ? VokGetAttribute(t, "VALUE") : "(null)");
  return v;
}

void clickOn(const char* name) {
  VokElement* e = VokFindByName(name);
  ASSERT_NE(e, nullptr) << name;
  // A point just inside the button's top left corner, turned into screen coordinates because the
  // injected mouse works on the whole screen.
  POINT p{4, 4};
  ClientToScreen(vokwinWindowOf(e), &p);
  bvTestMouseClick(p.x, p.y);
}

// A field's keystroke handler as the toolkit calls it for K_CR.
void enter(VokElement* field) {
  // The attribute holds the name of a registered function, not its address, so the handler is
  // looked up by that name before the call.
  const char* handler = VokGetAttribute(field, "K_CR");
  ASSERT_NE(handler, nullptr);
  vokFnAs<VokIntCb>(VokFindFunction(handler))(field, K_CR);
}

struct ColorDialogTest : ControlsTest {
  void SetUp() override {
    ControlsTest::SetUp();
    // The script lives in globals shared by all tests here, so each test starts with an empty one.
    steps.clear();
    nextStep = 0;
    leftOpen = false;
    VokRegisterFunction("vok-idle", vokFn(&scriptIdle));
  }
  void TearDown() override {
    // The idle function goes first, so no later message loop can run steps whose captured
    // variables no longer exist.
    VokRegisterFunction("vok-idle", nullptr);
    EXPECT_FALSE(leftOpen) << "the dialog was left open by its script";
    EXPECT_FALSE(vokwinModalActive());
    EXPECT_EQ(VokFindByName("VokGetColorOkButton"), nullptr) << "the OK button outlived its dialog";
    EXPECT_EQ(VokFindByName("VokGetColorCancelButton"), nullptr);
    // The language is global to the toolkit. Restoring it keeps the label test from changing what
    // later tests see.
    VokSetLanguage("PORTUGUESE");
    ControlsTest::TearDown();
  }
  // Steps may capture the test's locals by reference: they run inside VokGetColor, which does not
  // return until the dialog has closed, so those locals are still alive.
  static void then(std::function<void()> step) { steps.push_back(std::move(step)); }
  // Lets the dialog paint before the next step.
  static void pause(int n = 3) {
    for (int i = 0; i < n; i++)
      then([] {});
  }
};

TEST_F(ColorDialogTest, OpensWithTheColourAndCancelLeavesItAlone) {
  unsigned char r = 255, g = 0, b = 0;
  std::vector<std::string> shown;
  std::string browserRgb;
  // Starts at 1, a value none of the expected colours has, so a pixel that was never read cannot
  // pass by accident.
  std::uint32_t centre = 1, left = 1, right = 1, top = 1, bottom = 1;
  pause();
  then([&] {
    Parts p = parts();
    // A failed ASSERT leaves only this lambda, not the test. The click on Cancel is then missed
    // and the idle function's count ends the dialog.
    ASSERT_EQ(p.texts.size(), 6u);
    ASSERT_NE(p.browser, nullptr);
    ASSERT_NE(p.preview, nullptr);
    shown = values(p);
    browserRgb = VokGetAttribute(p.browser, "RGB");
    // The preview is read as 80 by 50 pixels with y upwards: (40, 25) is its middle, x 0 and 79
    // are the side edges, and y 49 is the top row.
    centre = px(p.preview, 40, 25);
    left = px(p.preview, 0, 25);
    right = px(p.preview, 79, 25);
    top = px(p.preview, 40, 49);
    bottom = px(p.preview, 40, 0);
    clickOn("VokGetColorCancelButton");
  });
  // Blocks until the dialog closes. The steps queued above run in here, so everything they store
  // is ready on the next line.
  EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"255", "0", "0", "0", "0.50", "1.00"}));
  EXPECT_EQ(browserRgb, "255 0 0");
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  // The preview: the colour in a sunken frame of the reserved light and dark.
  long* reserved = nullptr;
  int count = 0;
  vokcolorReservedSlots(&reserved, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(centre, 0xFF0000u);
  // Left and top take the dark reserved colour, right and bottom the light one, which is what
  // makes the frame look sunken.
  EXPECT_EQ(left, (std::uint32_t)reserved[2]);
  EXPECT_EQ(top, (std::uint32_t)reserved[2]);
  EXPECT_EQ(right, (std::uint32_t)reserved[1]);
  EXPECT_EQ(bottom, (std::uint32_t)reserved[1]);
}

TEST_F(ColorDialogTest, EscapeIsCancelAndTheColourStays) {
  unsigned char r = 10, g = 20, b = 30;
  pause();
  then([] {
    Parts p = parts();
    // The colour is really changed before Escape. Otherwise the test would also pass if the dialog
    // wrote its current colour back on cancelling.
    VokSetAttribute(p.texts[0], "VALUE", "200");
    enter(p.texts[0]);
    bvTestKeyPress(VK_ESCAPE);
  });
  EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 0);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
}

TEST_F(ColorDialogTest, FieldsBrowserAndPreviewFollowEachOther) {
  struct Row {
    const char* name;
    // Runs as a step of its own. The results are read one idle call later, which lets the dialog
    // handle the change before the preview's pixel is taken.
    std::function<void(const Parts&)> act;
    std::vector<std::string> fields;
    const char* browser;
    std::uint32_t preview;
  };
  const Row rows[] = {
      {"hue 120 at lightness 0.50 and saturation 1.00",
       [](const Parts& p) {
         // Only the hue is typed. Lightness 0.50 and saturation 1.00 come from the red start
         // colour, so hue 120 gives pure green.
         VokSetAttribute(p.texts[3], "VALUE", "120");
         enter(p.texts[3]);
       },
       {"0", "255", "0", "120", "0.50", "1.00"},
       "0 255 0",
       0x00FF00},
      {"lightness 0.25, saturation 1, hue 0: 0.5 x 255 truncated",
       [](const Parts& p) {
         VokSetAttribute(p.texts[4], "VALUE", "0.25");
         enter(p.texts[5]); // any of the three fields reads all three
       },
       {"127", "0", "0", "0", "0.25", "1.00"},
       "127 0 0",
       0x7F0000},
      {"RGB fields, an out-of-range value limited",
       [](const Parts& p) {
         // The colour is limited to 255 0 255, which is hue 300, while the RGB fields keep the
         // text as typed. That is why the expected fields still show 999 and -4.
         VokSetAttribute(p.texts[0], "VALUE", "999");
         VokSetAttribute(p.texts[1], "VALUE", "-4");
         VokSetAttribute(p.texts[2], "VALUE", "255");
         enter(p.texts[1]);
       },
       {"999", "-4", "255", "300", "0.50", "1.00"},
       "255 0 255",
       0xFF00FF},
      {"the browser's change",
       [](const Parts& p) {
         // A ring drag from the top (hue 90) released at the left (hue 180).
         ctl_test::ControlsTest::button("vok_hls_button_cb", p.browser, '1', 1, 90, 10, "  1  ");
         // The release alone carries the new position, without a motion before it. These are
         // pointer positions with y downwards, so (10, 90) is the left side of the ring.
         ctl_test::ControlsTest::button("vok_hls_button_cb", p.browser, '1', 0, 10, 90, "     ");
       },
       // Straight left lies a hair above 180 degrees: green one level short.
       {"0", "254", "255", "180", "0.50", "1.00"},
       "0 254 255",
       0x00FEFF},
  };
  for (const Row& row : rows) {
    // Each row opens a dialog of its own, starting from red again, and needs a fresh script.
    steps.clear();
    nextStep = 0;
    unsigned char r = 255, g = 0, b = 0;
    std::vector<std::string> shown;
    std::string browserRgb;
    std::uint32_t preview = 1;
    pause();
    then([&] { row.act(parts()); });
    then([&] {
      Parts p = parts();
      shown = values(p);
      browserRgb = VokGetAttribute(p.browser, "RGB");
      preview = px(p.preview, 40, 25);
      clickOn("VokGetColorOkButton");
    });
    EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 1) << row.name;
    EXPECT_EQ(shown, row.fields) << row.name;
    EXPECT_EQ(browserRgb, row.browser) << row.name;
    EXPECT_EQ(preview, row.preview) << row.name;
    // The returned bytes are packed as 0xRRGGBB and must equal the previewed colour: what was
    // shown is what the caller gets.
    EXPECT_EQ((std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b, row.preview) << row.name;
  }
}

// What a user does: types a hue into its field and leaves it, or drags in
// the browser, and confirms.
TEST_F(ColorDialogTest, TypedHueAndLeavingTheField) {
  unsigned char r = 255, g = 0, b = 0;
  std::vector<std::string> shown;
  pause();
  then([] {
    Parts p = parts();
    // Emptied first, so that the typed digits make up the whole value instead of being added to
    // the 0 already shown.
    VokSetAttribute(p.texts[3], "VALUE", "");
    VokSetFocus(p.texts[3]);
  });
  // The virtual key codes of the digits equal their character codes. Each key has its own step, so
  // the loop handles one before the next arrives.
  for (int vk : {'2', '4', '0', '7'}) // the 7 would make 2407: refused
    then([vk] { bvTestKeyPress(vk); });
  // No Enter is sent. Losing the focus is enough to bring 240 into the colour, which becomes 0 0
  // 255.
  then([] { VokSetFocus(parts().texts[4]); }); // KILLFOCUS_CB of the hue field
  then([&] {
    shown = values(parts());
    clickOn("VokGetColorOkButton");
  });
  EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "255", "240", "0.50", "1.00"}));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 255);
}

TEST_F(ColorDialogTest, OkAfterDraggingInTheBrowser) {
  unsigned char r = 255, g = 0, b = 0;
  std::vector<std::string> shown;
  std::string browserRgb;
  // Turns the y axis over for a canvas 181 pixels high: the white corner (50, 144) is client point
  // (50, 36). The browser is looked up on each call because this runs inside the steps.
  auto at = [](int x, int y) { // canvas coordinates of the browser
    POINT p{x, 180 - y};
    ClientToScreen(vokwinWindowOf(parts().browser), &p);
    return p;
  };
  pause();
  then([&] {
    POINT p = at(100, 90); // in the triangle
    bvTestMouseMove(p.x, p.y);
  });
  // Moving, pressing and releasing are separate steps, so the message loop can deliver each event
  // before the next one is injected.
  then([] { bvTestMouseButton(0, true); });
  then([&] {
    POINT p = at(60, 100);
    bvTestMouseMove(p.x, p.y);
  });
  then([&] {
    POINT p = at(50, 144); // the white corner
    bvTestMouseMove(p.x, p.y);
  });
  then([] { bvTestMouseButton(0, false); });
  then([&] {
    Parts p = parts();
    shown = values(p);
    browserRgb = VokGetAttribute(p.browser, "RGB");
    clickOn("VokGetColorOkButton");
  });
  EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 1);
  EXPECT_EQ(browserRgb, "255 255 255");
  // White has lightness 1 and saturation 0. The hue field stays at the 0 of the start colour,
  // because a drag in the triangle keeps the hue.
  EXPECT_EQ(shown, (std::vector<std::string>{"255", "255", "255", "0", "1.00", "0.00"}));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
}

TEST_F(ColorDialogTest, LabelsFollowTheLanguage) {
  struct Row {
    const char* language;
    const char* title;
    const char* ok;
    const char* cancel;
    std::vector<std::string> labels;
  };
  // The accented letters are written as single bytes, so the expected titles do not depend on the
  // encoding of this source. The lower-case "english" does not select English: its row expects the
  // Portuguese texts.
  const Row rows[] = {
      {"ENGLISH", "Color selection", "Ok", "Cancel", {"Red", "Green", "Blue", "Hue", "Lum", "Sat"}},
      {"PORTUGUESE",
       "Sele\xe7\xe3o de cor",
       "Ok",
       "Cancelar",
       {"Verm", "Verde", "Azul", "Matiz", "Lum", "Sat"}},
      {"english",
       "Sele\xe7\xe3o de cor",
       "Ok",
       "Cancelar",
       {"Verm", "Verde", "Azul", "Matiz", "Lum", "Sat"}},
  };
  for (const Row& row : rows) {
    steps.clear();
    nextStep = 0;
    // Set before VokGetColor, so the dialog is created with this language.
    VokSetLanguage(row.language);
    std::string title, ok, cancel;
    std::vector<std::string> labels;
    unsigned char r = 1, g = 2, b = 3;
    pause(1);
    then([&] {
      Parts p = parts();
      title = VokGetAttribute(p.dialog, "TITLE");
      ok = VokGetAttribute(VokFindByName("VokGetColorOkButton"), "TITLE");
      cancel = VokGetAttribute(VokFindByName("VokGetColorCancelButton"), "TITLE");
      for (VokElement* l : p.labels)
        labels.push_back(VokGetAttribute(l, "TITLE"));
      clickOn("VokGetColorCancelButton");
    });
    EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 0);
    EXPECT_EQ(title, row.title) << row.language;
    EXPECT_EQ(ok, row.ok) << row.language;
    EXPECT_EQ(cancel, row.cancel) << row.language;
    EXPECT_EQ(labels, row.labels) << row.language;
  }
}

// The fields' masks, asked as the text's edit callback is after a
// keystroke (no autofill: the whole text decides).
TEST_F(ColorDialogTest, FieldMasks) {
  struct Row {
    int field; // 0 red, 3 hue, 4 lightness
    const char* text;
    bool accepted;
  };
  const Row rows[] = {
      {0, "", true},      {0, "0", true},    {0, "99", true},   {0, "199", true},
      {0, "249", true},   {0, "255", true},  {0, "256", false}, {0, "260", false},
      {0, "1000", false}, {0, "-1", false},  {0, "a", false},   {3, "359", true},
      {3, "360", false},  {3, "299", true},  {3, "400", false}, {4, "0", true},
      {4, "0.", true},    {4, "0.5", true},  {4, "0.55", true}, {4, "0.555", false},
      {4, "1", true},     {4, "1.", true},   {4, "1.0", true},  {4, "1.00", true},
      {4, "1.5", false},  {4, "0x5", false}, {4, "0,5", false}, {4, "2", false},
  };
  // Mismatches are gathered and reported together after the dialog has closed, so one wrong row
  // does not hide the others.
  std::vector<std::string> wrong;
  pause(1);
  then([&] {
    Parts p = parts();
    // One action function serves all the fields. The element passed to it decides which mask
    // applies, so "299" suits the hue but would be refused for red.
    VokTextCb action = vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"));
    for (const Row& row : rows) {
      EXPECT_STREQ(VokGetAttribute(p.texts[row.field], "ACTION"), "vokmaskACTION");
      std::string t = row.text;
      // The second argument is the key just typed, taken as the last character, or 0 for an empty
      // text. The callback gets a writable copy because it takes a plain char pointer.
      const int r = action(p.texts[row.field], t.empty() ? 0 : t.back(), t.data());
      if ((r != VOK_IGNORE) != row.accepted)
        wrong.push_back(std::to_string(row.field) + " '" + row.text + "'");
    }
    clickOn("VokGetColorCancelButton");
  });
  unsigned char r = 0, g = 0, b = 0;
  // Called just to run the script; its result does not matter here.
  VokGetColor(-1, -1, &r, &g, &b);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// A field showing "1.00" can be edited key by key.
TEST_F(ColorDialogTest, SaturationOfOneCanBeEdited) {
  unsigned char r = 255, g = 0, b = 0;
  std::string edited;
  pause();
  then([] { VokSetFocus(parts().texts[5]); });
  // End puts the caret behind the last digit, so Backspace turns "1.00" into "1.0". The mask has
  // to accept that shorter text, or the key would have no effect.
  then([] { bvTestKeyPress(VK_END); });
  then([] { bvTestKeyPress(VK_BACK); });
  then([&] {
    edited = VokGetAttribute(parts().texts[5], "VALUE");
    clickOn("VokGetColorCancelButton");
  });
  EXPECT_EQ(VokGetColor(-1, -1, &r, &g, &b), 0);
  EXPECT_EQ(edited, "1.0");
}

} // namespace
