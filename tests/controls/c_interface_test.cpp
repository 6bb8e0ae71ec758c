// The controls' public face as a C program and a C++ program of another
// project meet it: it builds as C11, C++17 and C++20, alone and with the
// toolkit's faces, and its calls are C names.
#include "tests/toolkit/c_face_check.h"

namespace {

TEST(ControlsCInterface, TheFaceBuildsAsCAndCxx) {
  cface::expectFacesBuild({"controls/controls.h", "toolkit/vok.h", "toolkit/gl/vokgl.h"});
}

TEST(ControlsCInterface, CallsHaveCNames) {
  std::string symbols = cface::undefinedSymbols(R"(#include "controls/controls.h"
int use() {
  VokElement* m = VokCreateMatrix(nullptr);
  VokSetAttributeLinColFormat(m, "", 1, 1, "%d", 7);
  return VokControlsOpen() + (VokControlsFailReason() != nullptr) + VokMaskSet(m, "a", 0, 0);
}
)");
  for (const char* name : {"VokCreateMatrix", "VokSetAttributeLinColFormat", "VokControlsOpen",
                           "VokControlsFailReason", "VokMaskSet"})
    EXPECT_NE(symbols.find(std::string(" ") + name + "\n"), std::string::npos)
        << name << " is not a C name in:\n"
        << symbols;
  EXPECT_EQ(symbols.find("_Z"), std::string::npos) << "C++ names:\n" << symbols;
}

} // namespace
