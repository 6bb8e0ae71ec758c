// Compiles the libraries' public headers the way a C or C++ program of
// another project would: alone and together, as C11 and as C++17 and
// C++20, pedantic and with warnings as errors; and checks that every call a
// header marks BIVISTA_API has C linkage, by declaring it again inside an
// extern "C" block (a C++ declaration of the same name does not compile).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace cface {

inline std::string sourceRoot() {
  return BIVISTA_SOURCE_DIR;
}

// The include folders a program gets from the installed libraries.
inline std::string includeFlags() {
  const std::string root = sourceRoot();
  return "-I" + root + "/base/include -I" + root + "/graphics/include -I" + root +
         "/imaging/include";
}

struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = "/tmp/bivista_c_face_XXXXXX";
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  ~Scratch() {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
};

// Runs the command; its exit status, with what it printed in *output.
inline int run(const std::string& command, std::string* output) {
  output->clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
    output->append(buffer, n);
  return pclose(p);
}

struct Language {
  const char* name;
  const char* command; // the compiler and its standard
};

inline const std::vector<Language>& languages() {
  static const std::vector<Language> all = {
      {"C11", "gcc -x c -std=c11"},
      {"C++17", "g++ -x c++ -std=c++17"},
      {"C++20", "g++ -x c++ -std=c++20"},
  };
  return all;
}

// Compiles the text as a translation unit of the language; an empty text
// when it compiles cleanly, else the compiler's words.
inline std::string compile(const Language& language, const std::string& text) {
  Scratch scratch;
  if (scratch.dir.empty()) return "no scratch folder";
  const std::string file = scratch.dir + "/unit.txt";
  std::ofstream(file) << text;
  std::string output;
  const std::string command = std::string(language.command) +
                              " -pedantic -Wall -Wextra -Werror -fsyntax-only " + includeFlags() +
                              " " + file;
  const int status = run(command, &output);
  if (status == 0) return "";
  return "exit " + std::to_string(status) + ": " + (output.empty() ? "(no output)" : output);
}

inline std::string includes(const std::vector<std::string>& headers) {
  std::string text;
  for (const std::string& h : headers)
    text += "#include \"" + h + "\"\n";
  return text;
}

// Every declaration the header marks BIVISTA_API, as written (up to its
// semicolon).
inline std::vector<std::string> exportedDeclarations(const std::string& header) {
  // "graphics/rz.h" is the folder's include/graphics/rz.h.
  const std::string folder = header.substr(0, header.find('/'));
  std::ifstream in(sourceRoot() + "/" + folder + "/include/" + header);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<std::string> found;
  const std::string mark = "BIVISTA_API";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t end = text.find(';', at);
    if (end == std::string::npos) break;
    // The mark's own definition in a comment or macro is not a declaration.
    const std::string declaration = text.substr(at + mark.size(), end - at - mark.size() + 1);
    if (declaration.find('(') != std::string::npos) found.push_back(declaration);
  }
  return found;
}

// The headers, then each given declaration again with C linkage.
inline std::string linkageUnit(const std::vector<std::string>& headers,
                               const std::vector<std::string>& declarations) {
  std::string text = includes(headers) + "extern \"C\" {\n";
  for (const std::string& d : declarations)
    text += d + "\n";
  return text + "}\n";
}

} // namespace cface
