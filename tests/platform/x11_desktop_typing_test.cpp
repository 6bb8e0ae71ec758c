// Typing on a desktop, with no window manager, under twm and under openbox,
// with the keyboard layouts X is set to (setxkbmap): the characters are
// the layout's and its input method's (dead keys and compose sequences as
// X resolves them), Latin-1 ones reach the text control, one beyond the
// code page is refused with a beep, and a name typed into the real file
// dialog with a French keyboard is the file's name on disk in UTF-8.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/standard_controls.h"
#include "platform/testing_dialogs.h"
#include "support/x11_desktop.h"

namespace {

using x11desk::clickAt;
using x11desk::screenPoint;
using x11desk::waitUntil;
using x11test::run;

std::string textOf(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

class X11DesktopTyping : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(std::system("command -v setxkbmap >/dev/null"), 0)
        << "setxkbmap (x11-xkb-utils) is missing";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11TypingMain";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11TypingMain", "Escrita", WS_OVERLAPPEDWINDOW, 60, 80, 360, 160,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    field = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                            10, 10, 320, 26, top, nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    showAndSettle(top);
  }

  void TearDown() override {
    bvTestSetDialogIdleHook(nullptr, nullptr);
    Desktop::TearDown();
  }

  // X's keyboard set as a user sets it.
  void layout(const std::string& arguments) {
    std::string out;
    ASSERT_EQ(0, x11test::runStatus("setxkbmap " + arguments, &out)) << out;
  }

  void focusField() {
    clickAt(screenPoint(field, 20, 12));
    ASSERT_TRUE(waitUntil([&] { return GetFocus() == field; }))
        << "the click from xdotool did not focus the field";
  }

  // Keys in xdotool's names until the field shows `want` (Latin-1).
  void typeInField(const std::string& keys, const std::string& want) {
    SetWindowTextA(field, "");
    x11desk::keys(keys);
    EXPECT_TRUE(waitUntil([&] { return textOf(field) == want; }))
        << "after " << keys << " the field shows \"" << textOf(field) << "\"";
  }

  HWND top = nullptr, field = nullptr;
};

TEST_P(X11DesktopTyping, DeadKeysAndComposeTypeTheirLetters) {
  layout("fr");
  focusField();
  if (HasFatalFailure()) return;
  // French keys: é è ç à on the digit row without Shift (xdotool presses
  // the key the layout has each on); the key right of P is a dead
  // circumflex (with Shift a dead diaeresis).
  typeInField("eacute egrave ccedilla agrave space dead_circumflex e dead_diaeresis u",
              "\xE9\xE8\xE7\xE0 \xEA\xFC");
  // The US layout with a compose key, as a user of it types accents.
  layout("us -option compose:ralt");
  typeInField("Multi_key apostrophe e Multi_key comma c Multi_key asciitilde a Multi_key "
              "quotedbl u",
              "\xE9\xE7\xE3\xFC");
  // The euro is no Latin-1 letter: refused with a beep, nothing else typed.
  const int beeps = bvTestBeeps();
  x11desk::keys("x Multi_key c equal y");
  EXPECT_TRUE(waitUntil([&] { return textOf(field) == "\xE9\xE7\xE3\xFCxy"; })) << textOf(field);
  EXPECT_EQ(beeps + 1, bvTestBeeps());
}

// The dialog's steps, run from its idle points on this thread.
struct DialogRun {
  X11DesktopTyping* test = nullptr;
  std::string typed;    // xdotool type's text
  std::string expected; // the name field then, Latin-1
  int stage = 0;
  std::chrono::steady_clock::time_point deadline;
  std::string failure;
};

TEST_P(X11DesktopTyping, AFrenchNameTypedInTheFileDialogIsTheFilesName) {
  layout("fr");
  const std::filesystem::path folder = dir / "rec";
  std::filesystem::create_directories(folder);
  DialogRun r;
  r.test = this;
  r.typed = folder.string() + "/café ça à.avi"; // UTF-8, as xdotool takes it
  r.expected = folder.string() + "/caf\xE9 \xE7"
                                 "a \xE0.avi";
  r.deadline = std::chrono::steady_clock::now() + x11test::kLimit;
  bvTestSetDialogIdleHook(
      [](HWND dialog, BvDialogKind kind, int, void* user) {
        auto* d = static_cast<DialogRun*>(user);
        if (kind != BvDialogKind::SaveFile) return false;
        if (std::chrono::steady_clock::now() > d->deadline) {
          d->failure = "gave up at stage " + std::to_string(d->stage) + " with the name field \"" +
                       textOf(GetDlgItem(dialog, edt1)) + "\"";
          return false; // ends the dialog as by Escape
        }
        HWND name = GetDlgItem(dialog, edt1);
        const std::string xid = x11desk::xidOf(dialog);
        RECT shown;
        if (d->stage == 0) {
          // Once X shows it and gives it the keyboard (openbox does so a
          // moment after the map, later on a loaded machine, and keys
          // pressed before would go to the window behind): the name field
          // clicked.
          if (!x11test::xGeometry(xid, &shown)) return true;
          if (x11test::xFocus() != xid) {
            run("xdotool windowfocus " + xid);
            return true;
          }
          clickAt(screenPoint(name, 10, 8));
          d->stage = 1;
        } else if (d->stage == 1) {
          // The path typed once the click has reached the field.
          if (GetFocus() == name) {
            run("xdotool type --delay 40 '" + d->typed + "'");
            d->stage = 2;
          }
        } else if (d->stage == 2 && textOf(name) == d->expected) {
          run("xdotool key Return");
          d->stage = 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
      },
      &r);
  char file[1024] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = top;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFilter = "AVI\0*.avi\0";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  const BOOL ok = GetSaveFileNameA(&ofn);
  bvTestSetDialogIdleHook(nullptr, nullptr);
  ASSERT_TRUE(ok) << r.failure;
  ASSERT_EQ(r.expected, std::string(file));
  // The program makes the file by that name: `ls` shows it in UTF-8.
  HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  EXPECT_EQ("café ça à.avi\n", run("ls '" + folder.string() + "'"));
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopTyping, ::testing::ValuesIn(x11desk::kManagerNames),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
