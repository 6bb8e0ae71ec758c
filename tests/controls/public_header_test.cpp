// What a program gets from the controls' public header alone: the tree and
// the matrix made and driven through their public functions, with no
// header of the controls' own files.
#include <gtest/gtest.h>

#include <string>

#include "controls/controls.h"

namespace {

// Turns a null attribute into the visible word "(null)", since building a std::string from a null
// pointer is undefined; a missing value then fails its comparison with readable text.
std::string text(const char* v) {
  return v ? v : "(null)";
}

struct PublicHeader : ::testing::Test {
  // The toolkit is opened before the controls and closed after them. A failed ASSERT here skips
  // the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(VokOpen(), 0);
    ASSERT_EQ(VokControlsOpen(), 0);
  }
  void TearDown() override {
    VokControlsClose();
    VokClose();
  }
};

TEST_F(PublicHeader, TheTreeAndItsHelpers) {
  VokElement* tree = VokCreateTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(text(VokClassNameOf(tree)), "tree");
  VokSetAttributeId(tree, "ADDBRANCH", 0, "ramo");
  // The temporary string dies at the end of this statement, so the later read of "folha" passes
  // only if the Copy form kept its own characters.
  VokSetAttributeIdCopy(tree, "ADDLEAF", 1, std::string("folha").c_str());
  EXPECT_EQ(text(VokGetAttributeId(tree, "NAME", 1)), "ramo");
  EXPECT_EQ(text(VokGetAttributeId(tree, "NAME", 2)), "folha");
  EXPECT_EQ(text(VokGetAttributeId(tree, "KIND", 2)), "LEAF");
  // Adding under node 0 made the branch node 1, and adding under 1 made the leaf node 2, hence
  // depth 2 and parent 1.
  EXPECT_EQ(VokGetAttributeIdInt(tree, "DEPTH", 2), 2);
  EXPECT_EQ(VokGetAttributeIdFloat(tree, "PARENT", 2), 1.0f);
  VokSetAttributeIdFormat(tree, "NAME", 2, "folha %d", 7);
  EXPECT_EQ(text(VokGetAttributeId(tree, "NAME", 2)), "folha 7");
  EXPECT_EQ(VokTreeSetNodeData(tree, 2, 42), 1);
  EXPECT_EQ(VokTreeSetNodeData(tree, 9, 42), 0) << "no node 9";
  EXPECT_EQ(VokTreeGetNodeData(tree, 2), 42);
  EXPECT_EQ(VokTreeFindNodeData(tree, 42), 2);
  EXPECT_EQ(VokTreeFindNodeData(tree, 43), -1);
  VokDestroy(tree);
}

TEST_F(PublicHeader, TheMatrixAndItsHelpers) {
  VokElement* matrix = VokCreateMatrix(nullptr);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(text(VokClassNameOf(matrix)), "matrix");
  VokSetAttribute(matrix, "NUMLIN", "3");
  VokSetAttribute(matrix, "NUMCOL", "2");
  VokSetAttributeLinCol(matrix, "", 0, 1, "Nome");
  VokSetAttributeLinColCopy(matrix, "", 1, 1, std::string("Ana").c_str());
  VokSetAttributeLinColFormat(matrix, "", 2, 2, "%d", 12);
  // 2.5 has an exact binary form, so the text "2.5" reads back equal to 2.5f without a tolerance.
  VokSetAttributeLinColFormat(matrix, "", 3, 2, "%.1f", 2.5);
  EXPECT_EQ(text(VokGetAttributeLinCol(matrix, "", 0, 1)), "Nome");
  EXPECT_EQ(text(VokGetAttributeLinCol(matrix, "", 1, 1)), "Ana");
  EXPECT_EQ(VokGetAttributeLinColInt(matrix, "", 2, 2), 12);
  EXPECT_EQ(VokGetAttributeLinColFloat(matrix, "", 3, 2), 2.5f);
  // With a prefix the name is the prefix's attribute of the cell.
  VokSetAttributeLinColCopy(matrix, "BGCOLOR", 1, 2, "255 0 0");
  // Read through the plain attribute call to pin the composed name: prefix, line, colon, column.
  EXPECT_EQ(text(VokGetAttributeLocal(matrix, "BGCOLOR1:2")), "255 0 0");
  VokDestroy(matrix);
}

} // namespace
