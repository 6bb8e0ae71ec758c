// Driving message boxes and common dialogs in tests: steps run one per idle
// point of whichever dialog is open (so nested boxes take the next step),
// input helpers that act on the dialog's controls by id, and a temporary
// folder with files in it.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/comdlg.h"
#include "platform/standard_controls.h"
#include "platform/testing_dialogs.h"
#include "tests/platform/user_recorder.h"

// Base for tests that need a dialog to run while they act on it. SetUp registers hook with the
// test object as its user pointer, so the dialog's loop can reach steps and next. A test fills
// steps before it opens the dialog, and results leave the steps through captured variables.
class DialogTest : public WindowTest {
protected:
  using Step = std::function<void(HWND dialog, BvDialogKind kind)>;
  std::vector<Step> steps;
  // Index of the step to run next. Nothing here sets it back, so a test that refills steps has to
  // zero it.
  std::size_t next = 0;
  std::string dir; // a fresh folder, removed afterwards

  // The rows of the dialog's list (the files, or the folders) as shown.
  static std::vector<std::string> listed(HWND dialog) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(dialog, lst1);
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char item[256] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
      out.push_back(item);
    }
    return out;
  }

  static bool hook(HWND dialog, BvDialogKind kind, int, void* user) {
    auto* t = static_cast<DialogTest*>(user);
    if (t->next >= t->steps.size()) return false;
    // next moves on before the step runs. A dialog opened from inside a step therefore gets the
    // following step, not the same one again.
    t->steps[t->next++](dialog, kind);
    return true;
  }

  void SetUp() override {
    WindowTest::SetUp();
    bvTestSetDialogIdleHook(hook, this);
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/bvdlgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The hook holds a pointer to this object, so it is removed before anything else is taken
    // down.
    bvTestSetDialogIdleHook(nullptr, nullptr);
    WindowTest::TearDown();
    removeTree(dir);
  }

  // Empties a folder from the bottom up, because rmdir removes only empty ones. lstat does not
  // follow symbolic links, so a link to a folder is itself unlinked and its target is left alone.
  static void removeTree(const std::string& path) {
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string p = path + "/" + n;
        struct stat st;
        if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          removeTree(p);
        else
          unlink(p.c_str());
      }
      closedir(d);
    }
    rmdir(path.c_str());
  }
  // name may include a subfolder, as in sub/c.avi, which has to be created with folder() first. An
  // existing file is overwritten.
  std::string touch(const std::string& name, const char* content = "x") {
    std::string p = dir + "/" + name;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fputs(content, f);
      std::fclose(f);
    }
    return p;
  }
  std::string folder(const std::string& name) {
    std::string p = dir + "/" + name;
    mkdir(p.c_str(), 0755);
    return p;
  }
  static bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
  }

  // Input, delivered by the dialog's own loop.
  static void key(int vk, bool shift = false) {
    if (shift) bvTestKey(VK_SHIFT, true);
    bvTestKeyPress(vk);
    if (shift) bvTestKey(VK_SHIFT, false);
  }
  // Virtual key codes of letters equal their capitals in ASCII, so 'c' is sent as 'C' and a real
  // capital adds Shift. The punctuation follows the US keyboard layout, and characters without a
  // branch are skipped.
  static void typeText(const char* s) {
    for (; *s; ++s) {
      char c = *s;
      if (c >= 'a' && c <= 'z')
        key(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        key(c, true);
      else if (c >= '0' && c <= '9')
        key(c);
      else if (c == '.')
        key(VK_OEM_PERIOD);
      else if (c == '/')
        key(VK_OEM_2);
      else if (c == '_')
        key(VK_OEM_MINUS, true);
      else if (c == '"')
        key(VK_OEM_7, true);
      else if (c == ' ')
        key(VK_SPACE);
    }
  }
  static POINT centreOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Returns void because ASSERT_NE needs that. The click is only injected here, so its effect
  // shows once the dialog's loop has handled it, usually in the next step.
  static void clickItem(HWND dialog, int id, int button = 0) {
    HWND c = GetDlgItem(dialog, id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    POINT p = centreOf(c);
    bvTestMouseClick(p.x, p.y, button);
  }
  static std::string textOf(HWND h) {
    char buf[1024] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  static std::string itemText(HWND dialog, int id) { return textOf(GetDlgItem(dialog, id)); }
  // Texts of the buttons of a dialog, in z-order.
  static std::vector<std::string> buttonTexts(HWND dialog) {
    std::vector<std::string> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[32] = {};
      GetClassNameA(c, cls, sizeof cls);
      if (strcasecmp(cls, "BUTTON") == 0) out.push_back(textOf(c));
    }
    return out;
  }
  BvShownDialog lastShown() const {
    auto all = bvTestShownDialogs();
    // back() is undefined on an empty vector, so a default record stands for no dialog shown.
    return all.empty() ? BvShownDialog{} : all.back();
  }
};
