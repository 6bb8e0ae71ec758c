// The texts of the file dialogs taken apart: filter lists read within their
// size, patterns, typed names, paths and the result buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/comdlg/file_names.h"
#include "platform/comdlg/file_system.h"

namespace {

using bvdlg::Filter;

TEST(FileDialogTexts, FilterListsAreReadWithinTheirSize) {
  struct Row {
    const char* name;
    // Made with an explicit length, since a string built from the literal alone would end at its
    // first NUL.
    std::string list; // bytes, NULs included
    std::vector<std::string> texts;
  };
  // A pair counts only if both its text and its patterns are closed by a NUL inside the size. In
  // the 21-byte row the first pair ends at byte 11 and the second pattern is cut before its NUL,
  // so only Text is kept.
  const Row rows[] = {
      {"two pairs", std::string("Text\0*.txt\0Video\0*.avi;*.AVI\0\0", 30), {"Text", "Video"}},
      {"cut inside a pattern", std::string("Text\0*.txt\0Video\0*.av", 21), {"Text"}},
      {"cut after a text", std::string("Text\0*.txt\0Video\0", 17), {"Text"}},
      {"no end at all", std::string("Text", 4), {}},
      {"pair without patterns", std::string("Empty\0 ; \0All\0*.*\0\0", 19), {"All"}},
      {"empty", std::string("\0\0", 2), {}},
  };
  for (const Row& r : rows) {
    std::vector<char> copy(r.list.begin(), r.list.end()); // exactly the bytes given
    std::vector<Filter> f = bvdlg::parseFilters(copy.data(), copy.size());
    std::vector<std::string> texts;
    for (const Filter& x : f)
      texts.push_back(x.text);
    EXPECT_EQ(texts, r.texts) << r.name;
  }
  // The size given is larger than the list, so reading must stop at the empty entry that the
  // literal's own NUL forms. Blanks around a pattern are trimmed and empty patterns dropped.
  std::vector<Filter> f = bvdlg::parseFilters("Pictures\0 *.jpg ; *.jpeg;;\0", 64);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.jpg", "*.jpeg"}));
  EXPECT_TRUE(bvdlg::parseFilters(nullptr, 100).empty());
}

TEST(FileDialogTexts, PatternsMatchWithoutRegardToCase) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*.*" also takes a name without a dot, a star may stand for nothing, and a question mark needs
  // exactly one character.
  const Row rows[] = {
      {"*.txt", "A.TXT", true},
      {"*.*", "noext", true},
      {"*", "", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*.avi", "x.avi.txt", false},
      {"*.avi", "x.txt.avi", true},
      {"untitled*.avi", "untitled01.AVI", true},
      {"b*", "ab", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(bvdlg::matchPattern(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
  // Many stars against a long name that fails: no exponential search.
  std::string name(20000, 'a');
  auto t0 = std::chrono::steady_clock::now();
  // The name holds no b, so the match can only fail, the case where retrying each star at each
  // position would explode.
  EXPECT_FALSE(bvdlg::matchPattern("*a*a*a*a*a*a*a*a*b", name));
  // A linear search takes milliseconds and an exponential one years: the
  // bound only tells the two apart, however busy the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
}

TEST(FileDialogTexts, TypedNamesAreQuotedOrWhole) {
  using V = std::vector<std::string>;
  // A leading quote makes the text a list of quoted names; otherwise the whole text, trimmed, is
  // one name. A missing end quote is forgiven and blank names are dropped.
  EXPECT_EQ(bvdlg::splitTyped("\"a.txt\" \"b c.txt\""), (V{"a.txt", "b c.txt"}));
  EXPECT_EQ(bvdlg::splitTyped("  x.txt "), V{"x.txt"});
  EXPECT_EQ(bvdlg::splitTyped("\"unclosed"), V{"unclosed"});
  EXPECT_EQ(bvdlg::splitTyped("\"\" \"  \""), V{});
  EXPECT_EQ(bvdlg::splitTyped(""), V{});
  EXPECT_EQ(bvdlg::joinTyped({"a", "b"}), "\"a\" \"b\"");
  EXPECT_EQ(bvdlg::joinTyped({"one"}), "one");
}

TEST(FileDialogTexts, PathsResolveWithoutLeavingTheRoot) {
  // Each row is the folder, the typed path and the result. An absolute path replaces the folder,
  // and ".." at the root stays there.
  const std::vector<std::vector<std::string>> rows = {
      {"/a/b", "../c", "/a/c"},  {"/a", "/x/./y/../z", "/x/z"}, {"/", "../../..", "/"},
      {"/a", "b//c/", "/a/b/c"}, {"/a/b", ".", "/a/b"},         {"/a", "", "/a"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(bvdlg::resolvePath(r[0], r[1]), r[2]) << r[0] << " + " << r[1];
  EXPECT_EQ(bvdlg::folderOf("/a/b.txt"), "/a");
  EXPECT_EQ(bvdlg::folderOf("/b.txt"), "/");
  EXPECT_EQ(bvdlg::folderOf("b.txt"), "");
  EXPECT_EQ(bvdlg::lastPart("/a/b.txt"), "b.txt");
}

TEST(FileDialogTexts, TheResultBufferAndTheExtension) {
  EXPECT_EQ(bvdlg::resultBuffer("/d", {"a.txt"}), std::string("/d/a.txt\0", 9));
  EXPECT_EQ(bvdlg::resultBuffer("/", {"a"}), std::string("/a\0", 3));
  // Several files give the folder, then the names, each with its NUL, and one NUL more: 3 + 2 + 2
  // + 1 = 8 bytes. A single file is one full path with one NUL.
  EXPECT_EQ(bvdlg::resultBuffer("/d", {"a", "b"}), std::string("/d\0a\0b\0\0", 8));
  // The offset is just behind the last dot of the last part, or the length when there is no
  // extension. In "/d/x.tar.gz" that dot is at 8, giving 9; the dot that opens ".hidden" and the
  // one in the folder "a.b" do not count.
  const std::pair<const char*, std::size_t> ext[] = {
      {"/d/x.tar.gz", 9}, {"/d/.hidden", 10}, {"/a.b/c", 6}, {"/d/clip.avi", 8}, {"name.", 5}};
  for (auto [path, offset] : ext)
    EXPECT_EQ(bvdlg::extensionOffset(path), offset) << path;
}

} // namespace
