// Shared fixture of the native driver's tests: the toolkit opened on the
// headless screen, a log of callbacks registered by name, and helpers that
// build small dialogs and drive them with injected input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace drv_test {

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

inline std::string nameOf(VokElement* e) {
  if (!e) return "null";
  const char* n = VokNameOf(e);
  return n ? n : e->type;
}

// The result the next callbacks answer, by callback name ("" for all).
inline int& answerOf(const std::string& callback) {
  static std::vector<std::pair<std::string, int>> answers;
  for (auto& a : answers)
    if (a.first == callback) return a.second;
  answers.emplace_back(callback, VOK_DEFAULT);
  return answers.back().second;
}

inline void note(const std::string& entry) {
  log().push_back(entry);
}

template <const char* Name> int elementCb(VokElement* e) {
  note(std::string(Name) + " " + nameOf(e));
  return answerOf(Name);
}
// ACTION's arguments depend on the element's class (a canvas gets the
// scroll position, a menu item its check, a text the key and new value, a
// list the item): one of these per class, logged as the plain action.
template <const char* Name, typename... Arguments> int actionCb(VokElement* e, Arguments...) {
  note(std::string(Name) + " " + nameOf(e));
  return answerOf(Name);
}
template <const char* Name> int intCb(VokElement* e, int v) {
  note(std::string(Name) + " " + nameOf(e) + " " + std::to_string(v));
  return answerOf(Name);
}
template <const char* Name> int sizeCb(VokElement* e, int a, int b) {
  note(std::string(Name) + " " + nameOf(e) + " " + std::to_string(a) + " " + std::to_string(b));
  return answerOf(Name);
}

inline constexpr char kAction[] = "action";
inline constexpr char kClose[] = "close";
inline constexpr char kShow[] = "show";
inline constexpr char kResize[] = "resize";
inline constexpr char kGetFocus[] = "getfocus";
inline constexpr char kKillFocus[] = "killfocus";
inline constexpr char kEnter[] = "enter";
inline constexpr char kLeave[] = "leave";
inline constexpr char kHelp[] = "help";
inline constexpr char kOpen[] = "open";
inline constexpr char kMenuClose[] = "menuclose";
inline constexpr char kHighlight[] = "highlight";
inline constexpr char kKey[] = "key";
inline constexpr char kMap[] = "map";
inline constexpr char kIdle[] = "idle";

inline int dropFiles(VokElement* e, char* name, int left, int x, int y) {
  note("drop " + nameOf(e) + " " + name + " " + std::to_string(left) + " " + std::to_string(x) +
       "," + std::to_string(y));
  return answerOf("drop");
}

inline int idleCb() {
  note("idle");
  return answerOf(kIdle);
}

inline void registerCallbacks() {
  VokRegisterFunction("action", vokFn(&elementCb<kAction>));
  VokRegisterFunction("canvas_action", vokFn(&actionCb<kAction, double, double>));
  VokRegisterFunction("item_action", vokFn(&actionCb<kAction, int>));
  VokRegisterFunction("text_action", vokFn(&actionCb<kAction, int, char*>));
  VokRegisterFunction("list_action", vokFn(&actionCb<kAction, char*, int, int>));
  VokRegisterFunction("toggled", vokFn(&intCb<kAction>));
  VokRegisterFunction("close", vokFn(&elementCb<kClose>));
  VokRegisterFunction("show", vokFn(&intCb<kShow>));
  VokRegisterFunction("resize", vokFn(&sizeCb<kResize>));
  VokRegisterFunction("getfocus", vokFn(&elementCb<kGetFocus>));
  VokRegisterFunction("killfocus", vokFn(&intCb<kKillFocus>));
  VokRegisterFunction("enter", vokFn(&elementCb<kEnter>));
  VokRegisterFunction("leave", vokFn(&elementCb<kLeave>));
  VokRegisterFunction("help", vokFn(&elementCb<kHelp>));
  VokRegisterFunction("open", vokFn(&elementCb<kOpen>));
  VokRegisterFunction("menuclose", vokFn(&elementCb<kMenuClose>));
  VokRegisterFunction("highlight", vokFn(&elementCb<kHighlight>));
  VokRegisterFunction("key", vokFn(&intCb<kKey>));
  VokRegisterFunction("map", vokFn(&elementCb<kMap>));
  VokRegisterFunction("drop", vokFn(&dropFiles));
}

// Opens the toolkit on a fresh headless screen; after the test every
// element must be gone and the close must leave no native object behind.
class DriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    bvTestReset();
    vokDriverInstall(nullptr);
    log().clear();
    ASSERT_EQ(VokOpen(), 0);
    registerCallbacks();
  }
  void TearDown() override {
    for (VokElement* e : owned)
      VokDestroy(e);
    owned.clear();
    EXPECT_EQ(vokwinWindowMapCount(), 0u) << "window table entries left";
    EXPECT_EQ(vokwinMenuIdCount(), 0) << "menu ids left";
    VokClose();
    EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), 0u) << "windows left";
    EXPECT_EQ(bvTestCountHandles(BvHandleKind::Menu), 0u) << "menus left";
    EXPECT_EQ(bvTestCountHandles(BvHandleKind::Hook), 0u) << "hook left";
    // Every dialog and canvas had a class of its own; none is left.
    for (int i = 0; i < 64; ++i) {
      WNDCLASSA wc;
      std::string dialog = "VOK" + std::to_string(i), canvas = "VOKCnv" + std::to_string(i);
      EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), dialog.c_str(), &wc)) << dialog;
      EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), canvas.c_str(), &wc)) << canvas;
    }
  }

  // Destroyed at the end of the test.
  VokElement* keep(VokElement* e) {
    owned.push_back(e);
    return e;
  }
  void forget(VokElement* e) {
    for (auto it = owned.begin(); it != owned.end(); ++it)
      if (*it == e) {
        owned.erase(it);
        return;
      }
  }
  static HWND win(VokElement* e) { return vokwinWindowOf(e); }
  // Screen position of a point of an element's client area.
  static POINT at(VokElement* e, int x = 3, int y = 3) {
    POINT p{x, y};
    ClientToScreen(win(e), &p);
    return p;
  }
  static void click(VokElement* e, int x = 3, int y = 3) {
    POINT p = at(e, x, y);
    bvTestMouseClick(p.x, p.y);
    VokFlushEvents();
  }
  static void key(int vk) {
    bvTestKeyPress(vk);
    VokFlushEvents();
  }
  static void keyWith(int modifier, int vk) {
    bvTestKey(modifier, true);
    bvTestKeyPress(vk);
    bvTestKey(modifier, false);
    VokFlushEvents();
  }
  static std::vector<std::string>& calls() { return log(); }

  std::vector<VokElement*> owned;
};

} // namespace drv_test
