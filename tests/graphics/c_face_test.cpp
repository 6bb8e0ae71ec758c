// The 2D graphics library's public headers as another project's C or C++
// program includes them, and the C linkage of every call they export.
#include "graphics/c_face_check.h"

namespace {

struct HeaderSet {
  const char* name;
  std::vector<std::string> headers;
};

const HeaderSet kSets[] = {
    {"rz_types", {"graphics/rz_types.h"}},
    {"rz", {"graphics/rz.h"}},
    {"wd", {"graphics/wd.h"}},
    {"together", {"graphics/wd.h", "graphics/rz.h", "graphics/rz_types.h", "imaging/zq.h"}},
};

TEST(GraphicsCFace, EachHeaderCompilesAloneAndTogetherInEveryLanguage) {
  for (const HeaderSet& set : kSets) {
    for (const cface::Language& language : cface::languages()) {
      // Something of the header is used, so an empty include cannot pass.
      const std::string unit = cface::includes(set.headers) +
                               "int probe(void) { return RZ_CLIP_AREA + (int)sizeof(RzImage); }\n";
      EXPECT_EQ(cface::compile(language, unit), "") << set.name << " as " << language.name;
    }
  }
}

TEST(GraphicsCFace, EveryExportedCallHasCLinkage) {
  for (const char* header : {"graphics/rz.h", "graphics/wd.h"}) {
    const std::vector<std::string> declarations = cface::exportedDeclarations(header);
    // rz.h names more than a hundred calls, wd.h some thirty.
    EXPECT_GT(declarations.size(), 30u) << header;
    for (const cface::Language& language : cface::languages()) {
      if (std::string(language.name).rfind("C++", 0) != 0) continue;
      EXPECT_EQ(cface::compile(language, cface::linkageUnit({header}, declarations)), "")
          << header << " as " << language.name;
    }
  }
}

TEST(GraphicsCFace, TheLinkageCheckCatchesACallOfCppLinkage) {
  // The driver face is internal and C++: its defaults are overloads.
  const std::string unit = cface::linkageUnit({"graphics/rz.h"}, {"void rzCppOnlyProbe(int);"});
  const std::string cpp = "void rzCppOnlyProbe(int);\n" + unit;
  EXPECT_NE(cface::compile(cface::languages()[1], cpp), "");
}

TEST(GraphicsCFace, ACProgramReadsTheFailureReasonAndTheCodes) {
  const std::string unit = cface::includes({"graphics/rz.h", "graphics/wd.h"}) +
                           "int probe(void) {\n"
                           "  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), \"4x4\");\n"
                           "  const char* why = canvas ? 0 : rzFailReason();\n"
                           "  rzRegisterCallback(rzContextImage(), 0, (void (*)(void))0);\n"
                           "  wdLine(0.0, 0.0, 1.0, 1.0);\n"
                           "  rzKillCanvas(canvas);\n"
                           "  return why != 0;\n"
                           "}\n";
  EXPECT_EQ(cface::compile(cface::languages()[0], unit), "");
}

} // namespace
