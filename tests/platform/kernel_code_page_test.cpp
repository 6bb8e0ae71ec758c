// The code page (Latin-1) and UTF-8: every byte both ways as Python's own
// codecs have it, malformed UTF-8 as one replacement per bad byte, what
// Latin-1 cannot hold as '?', and file names that reach the file system in
// UTF-8 and come back from a listing in the code page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/code_page.h"
#include "platform/comdlg.h"
#include "platform/kernel.h"
#include "platform/standard_controls.h"
#include "platform/testing.h"
#include "platform/testing_dialogs.h"
#include "platform/user.h"

namespace {

// Runs the program under python3 through the shell and returns what it wrote to standard output.
// The program text is put between single quotes, so it may hold double quotes but no single quote.
// The exit status is not looked at: a pipe that cannot open and a python3 that is not there both
// give an empty string, which the caller has to check for.
std::string pythonSays(const std::string& program) {
  std::string out;
  FILE* p = popen(("python3 -c '" + program + "'").c_str(), "r");
  if (!p) return out;
  char buf[512];
  std::size_t n;
  // The count read decides how much is appended, so the bytes are taken raw and no terminator is
  // expected in buf.
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

TEST(CodePage, EveryByteIsItsCharacterAsPythonEncodesIt) {
  std::string all;
  // Zero is left out here and in the Python range alike, so both sides hold the same 255
  // characters.
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  // Bytes 1 to 127 stay one byte each and 128 to 255 become two, so the judged text is 127 + 256 =
  // 383 bytes long.
  const std::string judged = pythonSays(
      "import sys; sys.stdout.buffer.write(bytes(range(1, 256)).decode(\"latin-1\").encode())");
  // Stops here, since comparing with an empty text would look like a conversion error.
  ASSERT_FALSE(judged.empty()) << "python3 did not run";
  const std::string utf8 = bvUtf8OfLatin1(all);
  EXPECT_EQ(judged, utf8);
  std::string back;
  EXPECT_TRUE(bvLatin1OfUtf8(utf8, &back));
  EXPECT_EQ(all, back);
  const std::u32string chars = bvCharsOfUtf8(utf8);
  ASSERT_EQ(255u, chars.size());
  // The string begins with byte 1, so byte b is found at index b - 1.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(static_cast<char32_t>(b), chars[static_cast<std::size_t>(b - 1)]);
}

TEST(CodePage, MalformedAndForeignText) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u32string chars;
    std::string latin1;
    // What bvLatin1OfUtf8 returns: true only if nothing had to be replaced by '?'. The empty text
    // counts as whole.
    bool whole;
  };
  const Case cases[] = {
      {"plain", "caf\xC3\xA9", U"caf\u00E9", "caf\xE9", true},
      {"beyond Latin-1", "\xE2\x82\xAC 5", U"\u20AC 5", "? 5", false},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600", "?", false},
      {"stray continuation", "a\x80z", U"a\uFFFDz", "a?z", false},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", "??", false},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", "???", false},
      {"surrogate half", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", "???", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", "????", false},
      {"cut short", "ab\xC3", U"ab\uFFFD", "ab?", false},
      {"lead without its bytes", "\xE2\x82z", U"\uFFFD\uFFFDz", "??z", false},
      {"never a lead", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "?????", false},
      {"empty", "", U"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.chars, bvCharsOfUtf8(c.utf8));
    std::string latin1;
    EXPECT_EQ(c.whole, bvLatin1OfUtf8(c.utf8, &latin1));
    EXPECT_EQ(c.latin1, latin1);
  }
}

TEST(CodePage, AFileNameIsTheFileSystemsUtf8Name) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bivista_names_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The literal is split after \xE7 because a hex escape takes every hex digit that follows, and
  // the letter a is one.
  const std::string latin1 = dir.string() + "/caf\xE9 \xE7"
                                            "a \xE0.avi";
  HANDLE f = CreateFileA(latin1.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  CloseHandle(f);
  // What `ls` shows: the UTF-8 name.
  std::vector<std::string> listed;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    listed.push_back(e.path().filename().string());
  // The single byte E9 of the name given to CreateFileA is C3 A9 on disk, and E7 and E0 are
  // widened likewise.
  EXPECT_EQ(std::vector<std::string>{"caf\xC3\xA9 \xC3\xA7"
                                     "a \xC3\xA0.avi"},
            listed);
  f = CreateFileA(latin1.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, f);
  CloseHandle(f);
  EXPECT_TRUE(DeleteFileA(latin1.c_str()));
  // An empty folder shows that DeleteFileA found the file under the same converted name.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

// Filled by readList, which is a plain function and so cannot capture a local of the test. The
// test empties it before opening the dialog.
std::vector<std::string> listed;

// Called while the dialog waits for input; copies each row of its list box, in the order shown,
// into listed.
bool readList(HWND dialog, BvDialogKind, int, void*) {
  HWND list = GetDlgItem(dialog, lst1);
  const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char item[256] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    listed.push_back(item);
  }
  return false; // then ended as by Escape
}

TEST(CodePage, TheFileDialogListsTheFileSystemsNamesInTheCodePage) {
  bvTestReset();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bivista_listing_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "pasta \xC3\xA9");
  // A Latin-1 name, one the code page cannot hold (shown with '?' for
  // each character it lacks) and one that is no UTF-8 at all.
  for (const char* name : {"caf\xC3\xA9 \xC3\xA7"
                           "a \xC3\xA0.avi",
                           "\xE6\x97\xA5\xE6\x9C\xAC.avi", "old\xE9.avi"})
    std::ofstream(dir / name) << "x";
  listed.clear();
  bvTestSetDialogIdleHook(readList, nullptr);
  char file[512] = {};
  // Kept in a variable of its own because ofn holds only a pointer to its characters until the
  // dialog returns.
  const std::string folder = dir.string();
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  // False because the hook ends the dialog without a file being chosen.
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  // The hook is taken out so that a dialog of a later test is not read and ended by it.
  bvTestSetDialogIdleHook(nullptr, nullptr);
  std::filesystem::remove_all(dir);
  // Folders first, as the dialog lists them.
  const std::vector<std::string> want = {"[..]", "[pasta \xE9]", "??.avi",
                                         "caf\xE9 \xE7"
                                         "a \xE0.avi",
                                         "old?.avi"};
  EXPECT_EQ(want, listed);
}

} // namespace
