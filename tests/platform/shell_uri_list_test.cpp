// Lists of dragged files (text/uri-list) read into Latin-1 paths: what is
// kept, and each kind of entry that is skipped.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell/uri_list.h"

namespace {

using bvshell::filesOfUriList;
using Names = std::vector<std::string>;

// One case of the table: the list as it is handed over, and the paths expected back in the order
// of their entries.
struct Row {
  const char* name;
  // Held as a std::string so that the "garbage" row can carry NUL bytes. Its explicit length of 5
  // takes NUL, FF, FE, CR and LF; a plain literal would end at the first NUL and leave the row
  // empty.
  std::string list;
  Names files;
};

TEST(ShellUriList, Table) {
  const Row rows[] = {
      {"three forms of a local file",
       "file:///a\r\nfile:/b\r\nfile://localhost/c\r\n",
       {"/a", "/b", "/c"}},
      {"scheme and host in any case", "FILE:///a\r\nFile://LocalHost/b\r\n", {"/a", "/b"}},
      {"LF alone and no last line end", "file:///a\nfile:///b", {"/a", "/b"}},
      {"escapes", "file:///a%20b%25c%2Fd\r\n", {"/a b%c/d"}},
      {"UTF-8 to Latin-1", "file:///caf%C3%A9/%C2%A0\r\n", {"/caf\xe9/\xa0"}},
      {"raw UTF-8 bytes", "file:///na\xc3\xa7\xc3\xa3o\r\n", {"/na\xe7\xe3o"}},
      {"comments and empty lines", "# x\r\n\r\n\r\nfile:///a\r\n#file:///b\r\n", {"/a"}},
      {"character beyond Latin-1", "file:///%E2%82%AC\r\nfile:///ok\r\n", {"/ok"}},
      {"Latin-1 byte that is not UTF-8", "file:///%E9\r\n", {}},
      {"overlong form", "file:///%C0%AF\r\nfile:///%C1%81\r\n", {}},
      {"truncated sequence", "file:///%C3\r\n", {}},
      {"continuation without lead", "file:///%A9\r\n", {}},
      {"bad escapes", "file:///%\r\nfile:///%4\r\nfile:///%G1\r\nfile:///%4g\r\n", {}},
      {"NUL", "file:///a%00b\r\n", {}},
      {"other schemes", "http://h/a\r\nsmb://h/a\r\nfiles:///a\r\n:///a\r\nfile\r\n", {}},
      {"another host", "file://elsewhere.example/a\r\n", {}},
      {"relative or empty path", "file:a\r\nfile:\r\nfile://\r\nfile://localhost\r\n", {}},
      {"blanks and controls", "file:///a b\r\nfile:///a\tb\r\nfile:///a\x7f\r\n", {}},
      {"query or fragment", "file:///a?b\r\nfile:///a#b\r\n", {}},
      {"garbage", std::string("\0\xff\xfe\r\n\0", 5), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(filesOfUriList(row.list), row.files);
  }
}

TEST(ShellUriList, ThisHostIsLocal) {
  // A name that gethostname cuts short may lack a terminator. Passing one byte less than the
  // zeroed buffer holds keeps its last byte NUL.
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(filesOfUriList("file://" + std::string(name) + "/x\r\n"), Names{"/x"});
}

TEST(ShellUriList, LongestListAndOneByteMore) {
  std::string list = "file:///a\r\n";
  // The 11 bytes of the first entry are followed by '#' up to the limit, so the rest is one long
  // comment and adds no path.
  list.resize(bvshell::kMaxUriList, '#');
  EXPECT_EQ(filesOfUriList(list), Names{"/a"});
  // The extra byte only lengthens the comment, so an empty result can come only from the length
  // limit: a list that is too long is refused whole, not cut.
  list.push_back('#');
  EXPECT_TRUE(filesOfUriList(list).empty());
}

} // namespace
