// The CGM library's public headers as C and C++ callers meet them: each
// header alone and all of them together compile as C11 (gcc -std=c11
// -pedantic -Wall -Wextra -Werror), C++17 and C++20; and a C program
// calling the writer refers to exactly the names the library defines (C
// linkage, no mangled names).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Absolute or relative, this prefix goes into shell commands inside single quotes, so blanks in
// the path are harmless but a single quote in it would end the quoting early.
const std::string kRoot = BIVISTA_SOURCE_DIR;

// Returns what std::system gives, a wait status and not a plain exit code, so callers compare it
// with 0 and read nothing more from it. The process id in the log's name keeps test processes
// running side by side from overwriting one another's log.
int run(const std::string& command, std::string* output = nullptr) {
  const std::string log = testing::TempDir() + "cgm_faces_" + std::to_string(getpid()) + ".log";
  const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
  if (output) {
    // The log is read whatever the status was, so a failed compile can show its diagnostics, and
    // it has to be read before the remove below.
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    *output = s.str();
  }
  std::remove(log.c_str());
  return status;
}

// The unnamed stream dies at the end of its statement, which flushes and closes the file before a
// compiler opens it. The caller removes the file.
std::string writeSource(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

// The -x option sets the language regardless of the suffix, so one face.c serves as C and as C++.
const char* const kCompilers[] = {
    "gcc -x c -std=c11 -pedantic",
    "g++ -x c++ -std=c++17 -pedantic",
    "g++ -x c++ -std=c++20 -pedantic",
};

TEST(CgmFaces, HeadersCompileAsCAndCxxAloneAndTogether) {
  ASSERT_EQ(run("command -v gcc && command -v g++"), 0) << "gcc and g++ (build-essential) judge";
  const std::string includes = " -I'" + kRoot + "/cgm/include' -I'" + kRoot + "/base/include'";
  const std::string sets[] = {
      "#include \"cgm/cgm.h\"\n",
      "#include \"cgm/cgm_player.h\"\n",
      "#include \"cgm/cgm_writer.h\"\n",
      // Together, twice over, in both orders.
      "#include \"cgm/cgm_writer.h\"\n#include \"cgm/cgm_player.h\"\n#include \"cgm/cgm.h\"\n"
      "#include \"cgm/cgm.h\"\n#include \"cgm/cgm_player.h\"\n#include \"cgm/cgm_writer.h\"\n",
  };
  for (const std::string& set : sets) {
    // Four sets by three compilers make twelve compiles; -c stops before linking, so the headers
    // are judged without the library.
    const std::string source = writeSource("face.c", set + "int main(void) { return 0; }\n");
    for (const char* compiler : kCompilers) {
      std::string out;
      EXPECT_EQ(run(std::string(compiler) + " -Wall -Wextra -Werror" + includes + " -c '" + source +
                        "' -o /dev/null",
                    &out),
                0)
          << compiler << "\n"
          << set << out;
    }
    std::remove(source.c_str());
  }
}

// The program is compiled but not linked or run: the test compares the undefined names of its
// object file with the names the archive defines.
TEST(CgmFaces, ACProgramCallsTheLibraryByItsCNames) {
  const std::string includes = " -I'" + kRoot + "/cgm/include' -I'" + kRoot + "/base/include'";
  const std::string source = writeSource("program.c", R"(#include <stdio.h>
#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/cgm_writer.h"
int main(int argc, char** argv) {
  CgmWriter* w = cgmWriterOpen(argc > 1 ? argv[1] : "m.cgm", CGM_ENCODING_BINARY, "c");
  float points[4] = {0, 0, 10, 10};
  if (!w) return puts(cgmFailReason()), 1;
  cgmWriteBegPic(w, "p");
  cgmWriteBegPicBody(w);
  cgmWriteLine(w, 2, points);
  cgmWriteEndPic(w);
  if (cgmWriterClose(w) != 0) return 1;
  return cgmPlay(0, 10, 0, 10, argv[1]) == CGM_PLAY_DONE && rzContextCgm() ? 0 : 2;
}
)");
  const std::string object = source + ".o";
  std::string out;
  ASSERT_EQ(run("gcc -std=c11 -pedantic -Wall -Wextra -Werror" + includes + " -c '" + source +
                    "' -o '" + object + "'",
                &out),
            0)
      << out;
  // The names the program needs, and those the library defines.
  std::string needed, defined;
  ASSERT_EQ(run("nm -u '" + object + "'", &needed), 0) << needed;
  // readlink appends no terminating zero; the zeroed buffer and the byte held back supply it.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // A test at /x/build/bin/t gives /x/build. Without "/bin/" in the path rfind returns npos, the
  // whole path stays, and the nm below fails.
  const std::string build = std::string(exe).substr(0, std::string(exe).rfind("/bin/"));
  ASSERT_EQ(run("nm --defined-only '" + build + "/cgm/libbivista_cgm.a'", &defined), 0) << defined;
  std::set<std::string> have;
  std::istringstream d(defined);
  for (std::string line; std::getline(d, line);) {
    std::istringstream f(line);
    std::string address, kind, name;
    // Archive member headings and blank lines lack three fields and drop out. Capital T, R and D
    // mark global code, read-only data and data; lower case would be local symbols, which other
    // objects cannot link to.
    if (f >> address >> kind >> name && (kind == "T" || kind == "R" || kind == "D"))
      have.insert(name);
  }
  std::istringstream n(needed);
  int found = 0;
  for (std::string line; std::getline(n, line);) {
    std::istringstream f(line);
    std::string kind, name;
    if (!(f >> kind >> name)) continue;
    // Names from the C library, such as puts, are not the archive's to define.
    if (name.compare(0, 3, "cgm") != 0 && name.compare(0, 2, "rz") != 0) continue;
    EXPECT_TRUE(have.count(name)) << name << " is not defined by the library under its C name";
    ++found;
  }
  // nm lists a name once however often it is called. The count also keeps the loop from passing
  // with nothing compared.
  EXPECT_EQ(found, 9); // the nine calls of the program above
  std::remove(source.c_str());
  std::remove(object.c_str());
}

} // namespace
