// Fixture of the matrix tests: a matrix of a given shape alone in a shown
// dialog on the headless screen, its handlers called by their registered
// names with the driver's arguments, a log of application callbacks, and
// helpers that read the state the attributes publish.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls/matrix/matrix.h"
#include "ctl_lib_fixture.h"
#include "toolkit/win/driver.h"

namespace matrix_test {

inline void registerRecorders();

inline std::vector<std::string>& calls() {
  static std::vector<std::string> entries;
  return entries;
}

inline std::string str(const char* s) {
  return s ? s : "(null)";
}

struct MatrixTest : ctl_test::ControlsTest {
  VokElement* matrix = nullptr;
  bool loose = false; // made and not yet placed in a dialog
  int cw = 0, ch = 0;

  void TearDown() override {
    if (loose && matrix) VokDestroy(matrix);
    ControlsTest::TearDown();
  }

  void SetUp() override {
    ControlsTest::SetUp();
    calls().clear();
    registerRecorders();
  }

  // A matrix of lines x columns shown in a dialog of the raster size.
  VokElement* make(int lines, int columns, const char* raster = "400x200",
                   const char* extra = nullptr) {
    if (loose && matrix) VokDestroy(matrix);
    // A matrix shown before goes with its dialog.
    if (!loose && dialog) VokDestroy(dialog);
    if (!loose) dialog = nullptr;
    matrix = VokCreateMatrix(nullptr);
    loose = true;
    EXPECT_NE(matrix, nullptr);
    VokSetAttributeFormat(matrix, "NUMLIN", "%d", lines);
    VokSetAttributeFormat(matrix, "NUMCOL", "%d", columns);
    VokSetAttributeCopy(matrix, "RASTERSIZE", raster);
    if (extra) VokSetAttributes(matrix, extra);
    return matrix;
  }
  void showMatrix(const char* bg = "192 192 192") {
    show(matrix, bg);
    loose = false;
    VokCharSize(matrix, &cw, &ch);
  }
  std::string get(const char* name) { return str(VokGetAttribute(matrix, name)); }
  void set(const char* name, const char* value) { VokSetAttributeCopy(matrix, name, value); }
  std::string cell(int l, int c) { return str(VokGetAttributeLinCol(matrix, "", l, c)); }
  void focus() {
    VokSetFocus(matrix);
    bvTestPump();
  }
  int keyOn(int code) { return ctl_test::ControlsTest::key("vok_matrix_tecla", matrix, code, 1); }
  int click(int x, int y, const char* status = "  1   ") {
    return button("vok_matrix_botao", matrix, '1', 1, x, y, status);
  }
  int release(int x, int y) { return button("vok_matrix_botao", matrix, '1', 0, x, y, "      "); }
  int scroll(int code) {
    return vokFnAs<VokScrollCb>(VokFindFunction("vok_matrix_scrollcb"))(matrix, code, 0, 0);
  }
  // Window pixel at window coordinates (y down).
  std::uint32_t wpx(int x, int y) { return bvTestWindowPixel(window(matrix), x, y); }
};

} // namespace matrix_test

#include "controls/matrix/matrix_internal.h"

namespace matrix_test {

inline VokMatrixData* rec(VokElement* m) {
  return vokmatrixData(m);
}

// Recorders of the application callbacks; each notes its call and returns
// the code scripted for it (VOK_DEFAULT unless a test says otherwise).
inline int& scripted(const std::string& name) {
  static std::map<std::string, int> codes;
  auto it = codes.find(name);
  if (it == codes.end()) it = codes.emplace(name, VOK_DEFAULT).first;
  return it->second;
}
inline void note(const std::string& s) {
  calls().push_back(s);
}

inline int cellCb(const char* name, int l, int c) {
  note(std::string(name) + " " + std::to_string(l) + ":" + std::to_string(c));
  return scripted(name);
}
inline int leaveCb(VokElement*, int l, int c) {
  return cellCb("leave", l, c);
}
inline int enterCb(VokElement*, int l, int c) {
  return cellCb("enter", l, c);
}
inline int scrollAppCb(VokElement*, int l, int c) {
  return cellCb("scroll", l, c);
}
inline int editionCb(VokElement*, int l, int c, int mode) {
  note("edition " + std::to_string(l) + ":" + std::to_string(c) + " " + std::to_string(mode));
  return scripted("edition");
}
inline int clickCb(VokElement*, int l, int c, char*) {
  return cellCb("click", l, c);
}
inline int valueEditCb(VokElement*, int l, int c, char* text) {
  note("valueedit " + std::to_string(l) + ":" + std::to_string(c) + " " + text);
  return VOK_DEFAULT;
}
inline char* valueCb(VokElement*, int l, int c) {
  static char buffer[64];
  snprintf(buffer, sizeof buffer, "v%d.%d", l, c);
  return buffer;
}

inline void registerRecorders() {
  VokRegisterFunction("t_leave", vokFn(leaveCb));
  VokRegisterFunction("t_enter", vokFn(enterCb));
  VokRegisterFunction("t_scroll", vokFn(scrollAppCb));
  VokRegisterFunction("t_edition", vokFn(editionCb));
  VokRegisterFunction("t_click", vokFn(clickCb));
  VokRegisterFunction("t_valueedit", vokFn(valueEditCb));
  VokRegisterFunction("t_value", vokFn(valueCb));
}

} // namespace matrix_test
