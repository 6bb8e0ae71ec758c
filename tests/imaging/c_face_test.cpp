// The imaging library's public header as another project's C or C++
// program includes it, and the C linkage of every call it exports.
#include "graphics/c_face_check.h"

namespace {

TEST(ImagingCFace, TheHeaderCompilesInEveryLanguage) {
  for (const cface::Language& language : cface::languages()) {
    const std::string unit =
        cface::includes({"imaging/zq.h"}) +
        "int probe(const char* name) {\n"
        "  int error = 0;\n"
        "  ZqFile* file = zqFileOpen(name, &error);\n"
        "  int64_t bytes = zqImageDataSize(2, 2, ZQ_RGB | ZQ_PACKED, ZQ_BYTE);\n"
        "  if (!file) return bytes > ZQ_MAX_IMAGE_BYTES || zqFailText(error) == 0;\n"
        "  zqFileClose(file);\n"
        "  return ZQ_ERR_NONE;\n"
        "}\n";
    EXPECT_EQ(cface::compile(language, unit), "") << language.name;
  }
}

TEST(ImagingCFace, EveryExportedCallHasCLinkage) {
  const std::vector<std::string> declarations = cface::exportedDeclarations("imaging/zq.h");
  EXPECT_GT(declarations.size(), 25u);
  for (const cface::Language& language : cface::languages()) {
    if (std::string(language.name).rfind("C++", 0) != 0) continue;
    EXPECT_EQ(cface::compile(language, cface::linkageUnit({"imaging/zq.h"}, declarations)), "")
        << language.name;
  }
}

} // namespace
