// The X clipboard, with no window manager, under twm and under openbox,
// driven by keys at an edit field a user clicked into: Ctrl+C makes the
// layer own CLIPBOARD, and another X client (xclip) reads it as UTF-8, as
// Latin-1 and as the list of targets; text another client owns is what
// Ctrl+V pastes, Latin-1 at the layer's side; the layer's own last copy is
// pasted only while it still owns the clipboard; an owner that never
// answers costs a bounded wait and pastes nothing.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/standard_controls.h"
#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

using x11desk::clickAt;
using x11desk::screenPoint;
using x11desk::waitUntil;
using x11test::run;
using x11test::runStatus;

class X11Clipboard : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip (package xclip) is missing";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11ClipTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11ClipTop", "\xC1rea", WS_OVERLAPPEDWINDOW, 80, 80, 360, 160,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 320, 26, top,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    showAndSettle(top);
    clickAt(screenPoint(edit, 30, 10));
    ASSERT_TRUE(waitUntil([&] { return GetFocus() == edit; }))
        << "the click did not focus the field";
  }

  std::string text() const {
    char buf[256] = {};
    GetWindowTextA(edit, buf, sizeof buf);
    return buf;
  }

  // The clipboard as another client reads it, with xclip's target.
  static std::string read(const char* target) {
    std::string out;
    runStatus(std::string("timeout 20 xclip -o -selection clipboard -t ") + target, &out);
    return out;
  }

  HWND top = nullptr, edit = nullptr;
};

TEST_P(X11Clipboard, ACopyIsReadByAnotherClientAsUtf8Latin1AndTargets) {
  SetWindowTextA(edit, "ma\xE7\xE3 verde");
  SendMessageA(edit, EM_SETSEL, 0, 7); // "maçã ve"
  x11desk::keys("ctrl+c");
  ASSERT_TRUE(waitUntil([] { return read("UTF8_STRING") == "ma\xC3\xA7\xC3\xA3 ve"; }))
      << "xclip read \"" << read("UTF8_STRING") << "\" after Ctrl+C";
  EXPECT_EQ(read("STRING"), "ma\xE7\xE3 ve");
  const std::string targets = read("TARGETS");
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " missing from " << targets;
  // Something asked for that is not offered is refused, not answered empty.
  std::string out;
  EXPECT_NE(runStatus("timeout 20 xclip -o -selection clipboard -t image/png", &out), 0) << out;
}

TEST_P(X11Clipboard, APasteTakesWhatAnotherClientOwnsAndOursOnlyWhileWeOwnIt) {
  // Another program copies: xclip stays to serve it.
  ASSERT_EQ(std::system("printf 'caf\\303\\251 \\342\\202\\254\\nfim' | xclip -i -selection "
                        "clipboard -quiet >/dev/null 2>&1 &"),
            0);
  ASSERT_TRUE(waitUntil([] { return read("UTF8_STRING").rfind("caf", 0) == 0; }))
      << "xclip did not take the clipboard";
  SetWindowTextA(edit, "");
  x11desk::keys("ctrl+v");
  // Latin-1 at the layer's side: what Latin-1 lacks (the euro) is "?", and
  // the single-line field keeps the first line.
  ASSERT_TRUE(waitUntil([&] { return !text().empty(); })) << "Ctrl+V pasted nothing";
  EXPECT_EQ(text(), "caf\xE9 ?");

  // Our own copy: pasted back from ourselves.
  SetWindowTextA(edit, "alfa beta");
  SendMessageA(edit, EM_SETSEL, 0, 4);
  x11desk::keys("ctrl+c");
  ASSERT_TRUE(waitUntil([] { return read("STRING") == "alfa"; }));
  SendMessageA(edit, EM_SETSEL, 9, 9);
  x11desk::keys("ctrl+v");
  ASSERT_TRUE(waitUntil([&] { return text() == "alfa betaalfa"; })) << text();

  // Another client takes it, serves one paste and goes: nobody owns it
  // then, and our old copy is not pasted in its place.
  ASSERT_EQ(std::system("printf outro | xclip -i -selection clipboard -loops 1 >/dev/null 2>&1"),
            0);
  ASSERT_TRUE(waitUntil([] { return read("UTF8_STRING") == "outro"; }));
  ASSERT_TRUE(waitUntil([] { return !x11test::selectionOwned("CLIPBOARD"); }))
      << "xclip kept the clipboard after its one paste";
  x11desk::keys("ctrl+v x");
  ASSERT_TRUE(waitUntil([&] { return text().size() > 13; })) << "the keys did not arrive";
  EXPECT_EQ(text(), "alfa betaalfax");
}

TEST_P(X11Clipboard, AnOwnerThatNeverAnswersCostsABoundedWait) {
  // An owner that takes the clipboard and then reads nothing.
  Display* silent = XOpenDisplay(nullptr);
  ASSERT_NE(silent, nullptr);
  Window w = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(silent, "CLIPBOARD", False);
  XSetSelectionOwner(silent, clipboard, w, CurrentTime);
  XSync(silent, False);
  ASSERT_EQ(XGetSelectionOwner(silent, clipboard), w);
  SetWindowTextA(edit, "antes");
  SendMessageA(edit, EM_SETSEL, 5, 5);
  const auto start = std::chrono::steady_clock::now();
  x11desk::keys("ctrl+v x");
  ASSERT_TRUE(waitUntil([&] { return text().size() > 5; })) << "the keys did not arrive";
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(text(), "antesx");
  EXPECT_LT(waited, std::chrono::seconds(15)) << "the paste waited without bound";
  XCloseDisplay(silent);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11Clipboard, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
