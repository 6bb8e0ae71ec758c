// Shared pieces of the application tests: the toolkit core open (no window
// driver), the application state reset, the console captured in a
// temporary file, scripted dialogs through the window hooks, and
// temporary working folders.
#pragma once

#include "app/app_state.h"
#include "app/console.h"
#include "app/digits.h"
#include "app/window_hooks.h"
#include "tests/imaging/core_testing.h"
#include "toolkit/vok.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test {

using imaging_test::TempDir;

// What the scripted dialogs were asked, and what they answer next.
struct Dialogs {
  struct Shown {
    std::string kind, title, text;
    std::vector<std::string> items;
  };
  std::vector<Shown> shown;
  std::deque<int> listAnswers;         // index, or -1 to cancel
  std::deque<std::string> fileAnswers; // a name, or "" to cancel
  std::vector<std::string> messages() const {
    std::vector<std::string> m;
    for (const Shown& s : shown)
      if (s.kind == "message") m.push_back(s.title + "/" + s.text);
    return m;
  }
};

inline Dialogs* g_dialogs = nullptr;

inline void messageHook(const char* title, const char* text) {
  g_dialogs->shown.push_back({"message", title, text, {}});
}

inline int listHook(const char* title, int count, const char** items, int, int, int) {
  Dialogs::Shown s{"list", title, "", {}};
  for (int i = 0; i < count; ++i)
    s.items.push_back(items[i] ? items[i] : "(null)");
  g_dialogs->shown.push_back(s);
  if (g_dialogs->listAnswers.empty()) return -1;
  int a = g_dialogs->listAnswers.front();
  g_dialogs->listAnswers.pop_front();
  return a;
}

inline int fileHook(int type, const char* title, const char* filter, const char*, const char* file,
                    char* name, std::size_t size) {
  g_dialogs->shown.push_back(
      {type == APP_FILE_SAVE ? "save" : "open", title, std::string(filter) + "|" + file, {}});
  if (g_dialogs->fileAnswers.empty()) return -1;
  std::string a = g_dialogs->fileAnswers.front();
  g_dialogs->fileAnswers.pop_front();
  if (a.empty()) return -1;
  std::snprintf(name, size, "%s", a.c_str());
  return access(a.c_str(), F_OK) == 0 ? 0 : 1;
}

// The toolkit core open with the null driver, the application state fresh,
// the console in a file, dialogs scripted.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(0, VokOpen());
    appResetState();
    console_ = std::tmpfile();
    ASSERT_NE(nullptr, console_);
    visionSetConsole(console_);
    g_dialogs = &dialogs;
    AppWindowHooks hooks{};
    hooks.message = messageHook;
    hooks.listDialog = listHook;
    hooks.fileDialog = fileHook;
    appSetWindowHooks(&hooks);
  }
  void TearDown() override {
    appSetWindowHooks(nullptr);
    appFreeDigits();
    for (VokElement* e : made_)
      VokDestroy(e);
    VokClose();
    appResetState();
    visionSetConsole(nullptr);
    std::fclose(console_);
    g_dialogs = nullptr;
  }
  // Everything written on the console since the last call.
  std::string console() {
    std::fflush(console_);
    long end = std::ftell(console_);
    std::string s(size_t(end - read_), '\0');
    std::fseek(console_, read_, SEEK_SET);
    s.resize(std::fread(&s[0], 1, s.size(), console_));
    read_ = end;
    std::fseek(console_, end, SEEK_SET);
    return s;
  }
  // An element the test owns (destroyed at the end).
  VokElement* element(const char* title = "") {
    VokElement* e = VokCreateToggle(title, nullptr);
    made_.push_back(e);
    return e;
  }
  static std::string attr(VokElement* e, const char* name) {
    const char* v = VokGetAttribute(e, name);
    return v ? v : "(unset)";
  }

  Dialogs dialogs;

private:
  FILE* console_ = nullptr;
  long read_ = 0;
  std::vector<VokElement*> made_;
};

// Changes the working directory for a test's lifetime.
class WorkingDir {
public:
  explicit WorkingDir(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDir() { std::filesystem::current_path(old_); }

private:
  std::filesystem::path old_;
};

inline std::string sourceInput(int digit) {
  return std::string(BIVISTA_SOURCE_DIR) + "/input/" + std::to_string(digit) + ".jpg";
}

// The first element under root whose own ACTION is action.
inline VokElement* byAction(VokElement* root, const char* action) {
  if (!root) return nullptr;
  const char* a = VokGetAttributeLocal(root, "ACTION");
  if (a && std::string(a) == action) return root;
  for (VokElement* c = VokNextChild(root, nullptr); c; c = VokNextChild(root, c))
    if (VokElement* found = byAction(c, action)) return found;
  return nullptr;
}

} // namespace app_test
