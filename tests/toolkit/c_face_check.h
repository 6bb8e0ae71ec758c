// Compiles a snippet of source against the public faces with the system's C
// and C++ compilers, as a program of another project would: the faces must
// build as C11 and C++17/C++20 with every warning an error, and their calls
// must keep C names. The compilers come from build-essential
// (scripts/packages/base.list); a missing one fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace cface {

struct Result {
  int status = -1;
  std::string output;
};

inline Result run(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
    r.output.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A temporary folder, removed with the checker.
struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/bivista-cface-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Folder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

// The languages a face must build in: the compiler, its standard and the
// language the source is read as.
struct Language {
  const char* compiler;
  const char* standard;
  const char* as;
};
inline const Language kLanguages[] = {
    {"gcc", "c11", "c"}, {"g++", "c++17", "c++"}, {"g++", "c++20", "c++"}};

inline std::string includeFlags() {
  std::string root = BIVISTA_SOURCE_DIR;
  std::string flags;
  for (const char* face : {"base", "toolkit", "controls"})
    flags += " -I" + root + "/" + face + "/include";
  return flags;
}

// Compiles `source` in `language` (object file in the folder with `-c`,
// else a syntax check only).
inline Result compile(const Folder& folder, const Language& language, const std::string& source,
                      const std::string& object = "") {
  std::string file = folder.path + "/snippet." + (std::string(language.as) == "c" ? "c" : "cpp");
  std::ofstream(file) << source;
  std::string command = std::string(language.compiler) + " -std=" + language.standard + " -x " +
                        language.as + " -pedantic -Wall -Wextra -Werror" + includeFlags() + " " +
                        file + (object.empty() ? " -fsyntax-only" : " -c -o " + object);
  return run(command);
}

// Each header alone, then all together, in every language.
inline void expectFacesBuild(const std::vector<std::string>& headers) {
  Folder folder;
  ASSERT_FALSE(folder.path.empty());
  std::vector<std::string> sources;
  std::string together;
  for (const std::string& h : headers) {
    sources.push_back("#include \"" + h + "\"\n");
    together += "#include \"" + h + "\"\n";
  }
  // Twice over: each header guards itself.
  sources.push_back(together + together);
  for (const Language& language : kLanguages)
    for (const std::string& source : sources) {
      SCOPED_TRACE(std::string(language.standard) + ":\n" + source);
      Result r = compile(folder, language, source);
      EXPECT_EQ(r.status, 0) << r.output;
    }
}

// The symbols a C++ caller of `source` leaves for the linker to find: C
// names when the face gives its calls C linkage.
inline std::string undefinedSymbols(const std::string& source) {
  Folder folder;
  std::string object = folder.path + "/snippet.o";
  Result built = compile(folder, kLanguages[2], source, object);
  EXPECT_EQ(built.status, 0) << built.output;
  Result symbols = run("nm -u " + object);
  EXPECT_EQ(symbols.status, 0) << "nm (package binutils): " << symbols.output;
  return symbols.output;
}

} // namespace cface
