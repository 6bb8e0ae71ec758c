// The toolkit's controls on an X desktop, with no manager, under twm and
// under openbox, driven by the pointer and keys at screen positions taken
// from the X client window: Alt with a letter on a button, a toggle and a
// label; the wheel over a multiline; a word typed and taken back; a tooltip
// that goes at a click on its control and stays away while the hand rests;
// each mouse button, and its double click, on a canvas and on a button.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver_x11_fixture.h"
#include "support/control_text.h"

namespace {

using x11desk::clickAt;
using x11desk::keys;
using x11desk::screenPoint;

std::string actions;
int onAction(VokElement* e) {
  actions += std::string(actions.empty() ? "" : ", ") + VokNameOf(e);
  return VOK_DEFAULT;
}
int onToggle(VokElement* e, int state) {
  actions += std::string(actions.empty() ? "" : ", ") + VokNameOf(e) + " " + std::to_string(state);
  return VOK_DEFAULT;
}
int onText(VokElement*, int, char*) {
  return VOK_DEFAULT;
}
std::vector<std::string> presses;
int onButton(VokElement* e, int button, int pressed, int, int, char* status) {
  presses.push_back(std::string(VokNameOf(e)) + " " + std::to_string(button) + " " +
                    std::to_string(pressed) + " [" + status + "]");
  return VOK_DEFAULT;
}

// The whole screen as X shows it (xwd, then ImageMagick), as 0x00RRGGBB.
bool screenShot(const std::filesystem::path& dir, std::vector<std::uint32_t>* px, int* w, int* h) {
  bvX11Sync();
  const std::filesystem::path xwd = dir / "root.xwd", ppm = dir / "root.ppm";
  x11desk::run("xwd -silent -root -out " + xwd.string());
  x11desk::run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  return x11test::readPpm(ppm, px, w, h);
}

class X11Controls : public drv_test::ToolkitDesktop {
protected:
  void SetUp() override {
    ToolkitDesktop::SetUp();
    if (HasFatalFailure()) return;
    VokRegisterFunction("x_action", vokFn(&onAction));
    VokRegisterFunction("x_toggle", vokFn(&onToggle));
    VokRegisterFunction("x_text", vokFn(&onText));
    VokRegisterFunction("x_button", vokFn(&onButton));
    actions.clear();
    presses.clear();
  }
  // Shows the dialog and waits until X shows it where the layer has it.
  void show(VokElement* root) {
    dialog = VokCreateDialog(root);
    VokSetAttribute(dialog, "TITLE", "Controles");
    ASSERT_EQ(VokShowAt(dialog, 60, 50), 0);
    VokFlushEvents();
    HWND top = vokwinWindowOf(dialog);
    ASSERT_NE(top, nullptr);
    showAndSettle(top);
    windows.clear(); // the toolkit destroys its own window
  }
  // Runs the toolkit's events for a while: false as soon as `happened`.
  template <typename F> bool staysAway(F happened, int ms) {
    return !flushUntil(happened, std::chrono::milliseconds(ms));
  }
  void clickIn(VokElement* e, int x = 5, int y = 5) {
    clickAt(screenPoint(vokwinWindowOf(e), x, y));
  }
  static std::string valueOf(VokElement* e) {
    const char* v = VokGetAttribute(e, "VALUE");
    return v ? v : "";
  }
};

TEST_P(X11Controls, AltWithALetterPressesTurnsAndMoves) {
  VokElement* first = VokCreateText("x_text");
  VokElement* second = VokCreateText("x_text");
  VokElement* apply = VokCreateButton("&Apply", "x_action");
  VokElement* bold = VokCreateToggle("&Bold", "x_toggle");
  VokSetName("apply", apply);
  VokSetName("bold", bold);
  show(VokCreateVbox(first, VokCreateLabel("&Second:"), second, apply, bold, nullptr));
  if (HasFatalFailure()) return;
  clickIn(first);
  ASSERT_TRUE(flushUntil([&] { return VokGetFocus() == first; })) << "the click gave no focus";
  const struct {
    const char* key;
    const char* actions;
    VokElement* focus;
  } rows[] = {
      {"alt+a", "apply", apply},
      {"alt+b", "bold 1", bold},
      {"alt+B", "bold 0", bold},
      {"alt+s", "", second},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    actions.clear();
    keys(r.key);
    EXPECT_TRUE(flushUntil([&] { return actions == r.actions && VokGetFocus() == r.focus; }))
        << "raised [" << actions << "]";
  }
  // What is typed now goes to the text after the label.
  keys("x");
  EXPECT_TRUE(flushUntil([&] { return valueOf(second) == "x"; })) << valueOf(second);
  EXPECT_EQ(valueOf(first), "");
}

TEST_P(X11Controls, TheWheelScrollsTheMultilineUnderThePointer) {
  VokElement* text = VokCreateMultiline("x_text");
  std::string lines;
  for (int i = 0; i < 40; ++i)
    lines += "linha " + std::to_string(i) + "\n";
  VokSetAttribute(text, "RASTERSIZE", "200x100");
  VokSetAttributeCopy(text, "VALUE", lines.c_str());
  show(text);
  if (HasFatalFailure()) return;
  HWND w = vokwinWindowOf(text);
  auto first = [&] { return SendMessageA(w, EM_GETFIRSTVISIBLELINE, 0, 0); };
  clickIn(text, 20, 20);
  ASSERT_TRUE(flushUntil([&] { return VokGetFocus() == text; }));
  ASSERT_EQ(first(), 0);
  const POINT p = screenPoint(w, 40, 40);
  x11desk::run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " click 5 click 5");
  EXPECT_TRUE(flushUntil([&] { return first() == 6; })) << "first line " << first();
  x11desk::run("xdotool click 4");
  EXPECT_TRUE(flushUntil([&] { return first() == 3; })) << "first line " << first();
}

TEST_P(X11Controls, CtrlZTakesBackTheLastWordTyped) {
  VokElement* text = VokCreateText("x_text");
  VokSetAttribute(text, "RASTERSIZE", "200x24");
  show(text);
  if (HasFatalFailure()) return;
  clickIn(text);
  ASSERT_TRUE(flushUntil([&] { return VokGetFocus() == text; }));
  x11desk::run("xdotool type --delay 30 hello");
  keys("End");
  x11desk::run("xdotool type --delay 30 ' world'");
  ASSERT_TRUE(flushUntil([&] { return valueOf(text) == "hello world"; })) << valueOf(text);
  keys("ctrl+z");
  EXPECT_TRUE(flushUntil([&] { return valueOf(text) == "hello"; })) << valueOf(text);
  keys("ctrl+z");
  EXPECT_TRUE(flushUntil([&] { return valueOf(text) == "hello world"; }))
      << "redone: " << valueOf(text);
}

// Three quick clicks on a word select the line it is on: the whole text
// of a single-line text, the one line of a multiline; the X window then
// shows the selection's highlight over the line's text.
TEST_P(X11Controls, ATripleClickSelectsTheLine) {
  VokElement* text = VokCreateText("x_text");
  VokSetAttribute(text, "RASTERSIZE", "220x24");
  VokSetAttribute(text, "VALUE", "alpha beta gamma");
  VokElement* lines = VokCreateMultiline("x_text");
  VokSetAttribute(lines, "RASTERSIZE", "220x90");
  VokSetAttribute(lines, "VALUE", "one two\nthree four five\nsix");
  show(VokCreateVbox(text, lines, nullptr));
  if (HasFatalFailure()) return;
  auto selection = [](VokElement* e) {
    DWORD a = 0, b = 0;
    SendMessageA(vokwinWindowOf(e), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                 reinterpret_cast<LPARAM>(&b));
    return std::pair<DWORD, DWORD>{a, b};
  };
  struct Row {
    VokElement* e;
    int x, y; // where in the control
    std::pair<DWORD, DWORD> want;
    const char* line;
  } rows[] = {{text, 50, 12, {0, 16}, "alpha beta gamma"},
              {lines, 60, 3 + 13 + 6, {9, 24}, "three four five"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const POINT p = screenPoint(vokwinWindowOf(row.e), row.x, row.y);
    x11desk::run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
                 " click --repeat 3 --delay 80 1");
    EXPECT_TRUE(flushUntil([&] { return selection(row.e) == row.want; }))
        << selection(row.e).first << " to " << selection(row.e).second;
    // The highlight on the screen covers the line's text.
    HWND w = vokwinWindowOf(row.e);
    const SIZE extent = test_text::inControlFont(w, row.line);
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    const std::uint32_t highlight = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
    bool shown = flushUntil([&] {
      std::vector<std::uint32_t> px;
      int sw = 0, sh = 0;
      RECT box{};
      if (!screenShot(dir, &px, &sw, &sh)) return false;
      GetWindowRect(w, &box);
      const POINT corner = screenPoint(w, 0, 0);
      const POINT at = screenPoint(w, row.x, row.y);
      int first = sw, last = -1;
      for (int x = corner.x; x < corner.x + (box.right - box.left) && x < sw; ++x)
        if (x >= 0 && px[static_cast<std::size_t>(at.y) * sw + x] == highlight) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      return last >= 0 && last - first + 1 >= extent.cx;
    });
    EXPECT_TRUE(shown) << "the screen shows no highlight over the whole line";
  }
}

TEST_P(X11Controls, ATooltipGoesAtAClickAndStaysAwayWhileTheHandRests) {
  VokElement* button = VokCreateButton("Confirma", "x_action");
  VokSetName("confirm", button);
  VokSetAttribute(button, "RASTERSIZE", "120x30");
  VokSetAttribute(button, "TIP", "Confirma a escolha");
  VokElement* other = VokCreateButton("Outro", nullptr);
  VokSetAttribute(other, "RASTERSIZE", "120x30");
  show(VokCreateVbox(button, other, nullptr));
  if (HasFatalFailure()) return;
  HWND tip = nullptr;
  for (HWND h = GetTopWindow(nullptr); h && !tip; h = GetWindow(h, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (std::string(cls) == "tooltips_class32") tip = h;
  }
  ASSERT_NE(tip, nullptr) << "the toolkit made no tooltip window";
  auto up = [&] { return IsWindowVisible(tip) != FALSE; };
  const POINT on = screenPoint(vokwinWindowOf(button), 60, 15);
  x11desk::pointerTo(on);
  ASSERT_TRUE(flushUntil(up)) << "the tip did not show over its button";
  x11desk::run("xdotool click 1"); // the pointer is there already
  ASSERT_TRUE(flushUntil([&] { return actions == "confirm"; })) << "the click did not press it";
  EXPECT_FALSE(up()) << "the tip stayed up after the click";
  // The hand rests on the button and moves a little: no tip for three
  // times the delay it takes to come.
  x11desk::pointerTo(POINT{on.x + 1, on.y});
  EXPECT_TRUE(staysAway(up, 3 * static_cast<int>(GetDoubleClickTime())))
      << "the tip came back under a resting hand";
  // Away and back: the tip is there again.
  x11desk::pointerTo(screenPoint(vokwinWindowOf(other), 60, 15));
  x11desk::pointerTo(on);
  EXPECT_TRUE(flushUntil(up)) << "the tip never came back";
}

TEST_P(X11Controls, EveryMouseButtonOnACanvasAndAButton) {
  VokElement* canvas = VokCreateCanvas(nullptr);
  VokSetAttributes(canvas, "RASTERSIZE=80x40, BORDER=NO, BUTTON_CB=x_button");
  VokElement* button = VokCreateButton("b", nullptr);
  VokSetAttributes(button, "RASTERSIZE=80x40, BUTTON_CB=x_button");
  VokSetName("canvas", canvas);
  VokSetName("button", button);
  show(VokCreateHbox(canvas, button, nullptr));
  if (HasFatalFailure()) return;
  const struct {
    int x; // the button of xdotool
    const char* press;
    const char* release;
    const char* doublePress;
  } rows[] = {
      {1, "49 1 [  1  ]", "49 0 [  1  ]", "49 1 [  1  D]"},
      {2, "50 1 [   2 ]", "50 0 [   2 ]", "50 1 [   2 D]"},
      {3, "51 1 [    3]", "51 0 [    3]", "51 1 [    3D]"},
  };
  for (VokElement* e : {canvas, button}) {
    const std::string name = VokNameOf(e);
    for (const auto& r : rows) {
      SCOPED_TRACE(name + " button " + std::to_string(r.x));
      presses.clear();
      // A point of its own for each row, so that no press pairs with the
      // row before as a double click (and xdotool's synchronous move,
      // which waits long for a pointer already there, has a move to see).
      const POINT p = screenPoint(vokwinWindowOf(e), 5 + 20 * r.x, 20);
      x11desk::run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
                   " click --repeat 2 --delay 60 " + std::to_string(r.x));
      const std::vector<std::string> want = {name + " " + r.press, name + " " + r.release,
                                             name + " " + r.doublePress, name + " " + r.release};
      EXPECT_TRUE(flushUntil([&] { return presses == want; }))
          << "raised " << ::testing::PrintToString(presses);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, X11Controls, ::testing::ValuesIn(x11desk::kManagerNames),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
