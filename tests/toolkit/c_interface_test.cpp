// The toolkit's public faces as a C program and a C++ program of another
// project meet them: they build as C11, C++17 and C++20, alone and
// together, the C ways to the callback conversions work, and the calls a
// C++ program makes are the C names the library defines.
#include "tests/toolkit/c_face_check.h"

namespace {

TEST(ToolkitCInterface, TheFacesBuildAsCAndCxx) {
  cface::expectFacesBuild({"toolkit/vok.h", "toolkit/vok_keys.h", "toolkit/vok_callbacks.h",
                           "toolkit/vok_class.h", "toolkit/gl/vokgl.h"});
}

TEST(ToolkitCInterface, ACProgramRegistersAndCallsTypedCallbacks) {
  cface::Folder folder;
  ASSERT_FALSE(folder.path.empty());
  const char* program = R"(#include "toolkit/gl/vokgl.h"
#include "toolkit/vok_class.h"
static int onKey(VokElement* e, int code) {
  (void)e;
  return code == K_UP ? VOK_DEFAULT : VOK_IGNORE;
}
int main(void) {
  VokFunction f = vokFn(&onKey);
  VokIntCb back = vokFnAs(VokIntCb, f);
  char buffer[VOK_CLASS_NAME_LIMIT];
  (void)buffer;
  return back(NULL, K_UP) == VOK_DEFAULT && VOK_KEY_TABLE_SIZE == 257 ? 0 : 1;
}
)";
  cface::Result r = cface::compile(folder, cface::kLanguages[0], program);
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(ToolkitCInterface, CallsHaveCNames) {
  std::string symbols = cface::undefinedSymbols(R"(#include "toolkit/gl/vokgl.h"
#include "toolkit/vok_class.h"
int use() {
  VokClass* c = vokClassFind("x");
  VokGlCanvasOpen();
  return VokOpen() + (VokFailReason() != nullptr) + (c != nullptr);
}
)");
  for (const char* name : {"VokOpen", "VokFailReason", "vokClassFind", "VokGlCanvasOpen"})
    EXPECT_NE(symbols.find(std::string(" ") + name + "\n"), std::string::npos)
        << name << " is not a C name in:\n"
        << symbols;
  EXPECT_EQ(symbols.find("_Z"), std::string::npos) << "C++ names:\n" << symbols;
}

} // namespace
