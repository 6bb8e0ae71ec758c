// Shared by the tree's tests: a tree made on the headless screen, its node
// list written as one line, and recorders of the tree's callbacks.
#pragma once

#include <string>

#include "controls/tree/tree.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"

namespace tree_test {

using ctl_test::log;

// One node per item, "|" between: B or L, the depth, the name, "*" when
// marked, "-" when collapsed; then " f<focus> a<anchor>".
inline std::string dump(VokElement* tree) {
  std::string s;
  for (int i = 0;; i++) {
    const char* kind = VokGetAttributeId(tree, "KIND", i);
    if (!kind) break;
    if (i) s += "|";
    s += kind[0];
    s += VokGetAttributeId(tree, "DEPTH", i);
    s += VokGetAttributeId(tree, "NAME", i);
    if (strcmp(VokGetAttributeId(tree, "MARKED", i), "YES") == 0) s += "*";
    if (strcmp(VokGetAttributeId(tree, "STATE", i), "COLLAPSED") == 0) s += "-";
  }
  s += std::string(" f") + VokGetAttribute(tree, "VALUE");
  s += std::string(" a") + VokGetAttribute(tree, "STARTING");
  return s;
}

inline int selectionAnswer = VOK_DEFAULT;
inline int branchAnswer = VOK_DEFAULT;
inline int renameAnswer = VOK_DEFAULT;
inline int showRenameAnswer = VOK_DEFAULT;

inline int selectionCb(VokElement*, int id, int status) {
  log().push_back("sel " + std::to_string(id) + " " + std::to_string(status));
  return selectionAnswer;
}
inline int branchOpenCb(VokElement*, int id) {
  log().push_back("open " + std::to_string(id));
  return branchAnswer;
}
inline int branchCloseCb(VokElement*, int id) {
  log().push_back("close " + std::to_string(id));
  return branchAnswer;
}
inline int executeCb(VokElement*, int id) {
  log().push_back("exec " + std::to_string(id));
  return VOK_DEFAULT;
}
inline int dragDropCb(VokElement*, int from, int to, int shift, int ctrl) {
  log().push_back("drop " + std::to_string(from) + " " + std::to_string(to) + " " +
                  std::to_string(shift) + " " + std::to_string(ctrl));
  return VOK_DEFAULT;
}
inline int rightClickCb(VokElement*, int id, char* status) {
  log().push_back("right " + std::to_string(id) + " [" + status + "]");
  return VOK_DEFAULT;
}
inline int renameCb(VokElement*, int id, char* name) {
  log().push_back("rename " + std::to_string(id) + " " + name);
  return renameAnswer;
}
inline int renameNodeCb(VokElement*, int id, char* name) {
  log().push_back("renamenode " + std::to_string(id) + " " + name);
  return VOK_DEFAULT;
}
inline int showRenameCb(VokElement*, int id) {
  log().push_back("showrename " + std::to_string(id));
  return showRenameAnswer;
}

struct TreeTest : ctl_test::ControlsTest {
  VokElement* tree = nullptr;
  void SetUp() override {
    ControlsTest::SetUp();
    selectionAnswer = branchAnswer = renameAnswer = showRenameAnswer = VOK_DEFAULT;
    voktree::ctrlActive = voktree::shiftActive = 0;
    VokRegisterFunction("t_sel", vokFn(selectionCb));
    VokRegisterFunction("t_open", vokFn(branchOpenCb));
    VokRegisterFunction("t_close", vokFn(branchCloseCb));
    VokRegisterFunction("t_exec", vokFn(executeCb));
    VokRegisterFunction("t_drop", vokFn(dragDropCb));
    VokRegisterFunction("t_right", vokFn(rightClickCb));
    VokRegisterFunction("t_rename", vokFn(renameCb));
    VokRegisterFunction("t_renamenode", vokFn(renameNodeCb));
    VokRegisterFunction("t_showrename", vokFn(showRenameCb));
    tree = VokCreateTree();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    // A tree never put in a dialog is destroyed here.
    if (!dialog && tree) VokDestroy(tree);
    ControlsTest::TearDown();
  }
  void set(const char* name, const char* value) { VokSetAttribute(tree, name, value); }
  // Shows the tree at a size without scroll bars; bottom and right are its
  // last row and column.
  int bottom = 0, right = 0;
  void map(const char* size = "300x200") {
    set("RASTERSIZE", size);
    set("SCROLLBAR", "NO");
    show(tree);
    int w, h;
    clientSize(tree, &w, &h);
    bottom = h - 1;
    right = w - 1;
  }
  std::string get(const char* name) {
    const char* v = VokGetAttribute(tree, name);
    return v ? v : "(null)";
  }
  // Sets every callback on the tree.
  void callbacks() {
    set("SELECTION_CB", "t_sel");
    set("BRANCHOPEN_CB", "t_open");
    set("BRANCHCLOSE_CB", "t_close");
    set("EXECUTELEAF_CB", "t_exec");
    set("DRAGDROP_CB", "t_drop");
    set("RIGHTCLICK_CB", "t_right");
  }
};

} // namespace tree_test
