// Shared fixture of the toolkit core tests: a recording driver that logs every
// call into the seam and answers from scripted tables, and a test base that
// opens the toolkit with it and closes it again after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/vok.h"
#include "toolkit/vok_driver.h"
#include "toolkit/vok_element.h"

namespace vok_test {

// Stands in for a real driver: calls that act on elements or settings add one line each to a
// shared log, while lookups of attributes and globals answer from tables the test has filled and
// log nothing. All state sits in the single object behind recorder(), because the driver functions
// are plain functions with no context argument. ToolkitTest resets that object, installs the
// driver, opens the toolkit and then empties the log, so scripted answers belong in the test body,
// after SetUp.
struct Recorder {
  std::vector<std::string> calls;
  // Scripted answers: "<element name or type>/<attribute>" -> value.
  std::map<std::string, std::string> live;
  std::map<std::string, std::string> defaults;
  // Keyed by the bare global name, unlike the two tables above.
  std::map<std::string, std::string> globals;
  // Result of recSetAttr for every attribute; the call is logged whatever this holds.
  int keepValues = 1;
  int canvasWidth = 0, canvasHeight = 0, canvasBits = 0;
};

// A static local of an inline function is one object for all source files that include this
// header.
inline Recorder& recorder() {
  static Recorder r;
  return r;
}

// The name wins over the type, so naming an element changes both its log lines and the key its
// answers are found under. Unnamed elements of one type share their answers.
inline std::string label(VokElement* e) {
  if (!e) return "null";
  const char* name = VokNameOf(e);
  return name ? name : e->type;
}

// The pointer refers into the table and dies with its entry, at the latest when SetUp replaces the
// recorder. An entry with empty text still gives a non-null pointer; only a missing one gives
// null.
inline const char* answer(const std::map<std::string, std::string>& table, VokElement* e,
                          const char* name) {
  auto it = table.find(label(e) + "/" + name);
  return it == table.end() ? nullptr : it->second.c_str();
}

inline int recSetAttr(VokElement* e, const char* name, const char* value) {
  recorder().calls.push_back("set " + label(e) + " " + name + "=" + (value ? value : "(null)"));
  return recorder().keepValues;
}
inline const char* recGetAttr(VokElement* e, const char* name) {
  return answer(recorder().live, e, name);
}
inline const char* recGetDefault(VokElement* e, const char* name) {
  return answer(recorder().defaults, e, name);
}
inline int recMapBuiltin(VokElement* e) {
  recorder().calls.push_back("mapBuiltin " + label(e));
  return 0;
}
inline VokElement* recMapWithParent(VokElement* e, VokElement* parent) {
  recorder().calls.push_back("mapWithParent " + label(e) + " " + label(parent));
  return e;
}
inline void recUnmap(VokElement* e) {
  recorder().calls.push_back("unmap " + label(e));
}
inline int recNaturalSize(VokElement* e) {
  recorder().calls.push_back("naturalSize " + label(e));
  return 0;
}
inline void recCurrentSize(VokElement* e, int w, int h) {
  recorder().calls.push_back("currentSize " + label(e) + " " + std::to_string(w) + "x" +
                             std::to_string(h));
}
inline void recPosition(VokElement* e, int x, int y) {
  recorder().calls.push_back("position " + label(e) + " " + std::to_string(x) + "," +
                             std::to_string(y));
}
inline int recNaturalSizeCanvas(VokElement* e, int* w, int* h) {
  recorder().calls.push_back("naturalSizeCanvas " + label(e));
  *w = recorder().canvasWidth;
  *h = recorder().canvasHeight;
  return recorder().canvasBits;
}
inline const char* recGetGlobal(const char* name) {
  auto it = recorder().globals.find(name);
  return it == recorder().globals.end() ? nullptr : it->second.c_str();
}
inline void recSetGlobal(const char* name, const char* value) {
  recorder().calls.push_back(std::string("global ") + name + "=" + (value ? value : "(null)"));
}
inline void recIdle(VokFunction f) {
  recorder().calls.push_back(f ? "idle set" : "idle cleared");
}
inline void recLanguage(const char* language) {
  recorder().calls.push_back(std::string("language ") + (language ? language : "(null)"));
}

inline VokDriver recordingDriver() {
  VokDriver d{};
  d.setAttr = recSetAttr;
  d.getAttr = recGetAttr;
  d.getDefaultAttr = recGetDefault;
  d.mapBuiltin = recMapBuiltin;
  d.mapWithParent = recMapWithParent;
  d.unmap = recUnmap;
  d.naturalSize = recNaturalSize;
  d.currentSize = recCurrentSize;
  d.position = recPosition;
  d.naturalSizeCanvas = recNaturalSizeCanvas;
  d.getGlobal = recGetGlobal;
  d.setGlobal = recSetGlobal;
  d.idleChanged = recIdle;
  d.languageChanged = recLanguage;
  return d;
}

// Opens the toolkit on the recording driver for each test.
class ToolkitTest : public ::testing::Test {
protected:
  void SetUp() override {
    recorder() = Recorder{};
    VokDriver d = recordingDriver();
    vokDriverInstall(&d);
    ASSERT_EQ(VokOpen(), 0);
    // Drops whatever opening logged, so expected logs start with the test's own calls.
    recorder().calls.clear();
  }
  void TearDown() override {
    // Closing comes before the driver is removed, so calls made while closing still reach the
    // recorder.
    VokClose();
    vokDriverInstall(nullptr);
  }
  static std::vector<std::string>& calls() { return recorder().calls; }
};

} // namespace vok_test
