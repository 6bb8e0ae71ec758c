// The pipeline's public faces as a C program sees them: they compile as
// C11 with every warning an error, and every call a C object refers to is
// defined under that plain name in the library this test links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "vision/console.h"
#include "vision/vision.h"

namespace {

std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  *status = pclose(p);
  return out;
}

// Undefined (U) or defined text (T) symbols of an object or program, by nm.
std::set<std::string> symbols(const std::string& file, char kind, int* status) {
  std::set<std::string> names;
  std::istringstream in(run("nm -P " + file, status));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name, type;
    f >> name >> type;
    if (type.size() == 1 && (type[0] == kind || (kind == 'T' && type[0] == 't')))
      names.insert(name);
  }
  return names;
}

const char* const program = R"(#include "vision/vision.h"
#include "vision/console.h"
#include "vision/vision.h"
int main(int argc, char** argv) {
  static const int buttons[7] = {0, 0, 0, 0, 0, 1, 0};
  static const float sliders[2] = {0.3f, 0.1f};
  Segment s = {0, 0, 1, 1, 1};
  Point p = {0, 0, 1};
  Homography h = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  GlMatrix g = {{0}};
  char status[128], why[64];
  int missing = 0;
  (void)s, (void)p, (void)h, (void)g;
  if (argc > 5) {
    visionSetConsole(stderr);
    visionPrint("%d\n", argc);
    visionInit(VISION_FRAME_WIDTH, VISION_FRAME_HEIGHT, argv[0]);
    processLeft(320, 240, (const uint8_t*)argv[1], buttons, sliders, 0, status);
    processRight(320, 240, (const uint8_t*)argv[1], buttons, sliders, 0);
    overlayUpperLeft(320, 240);
    overlayLowerLeft(320, 240);
    overlayUpperRight(320, 240);
    visionFree();
  }
  return visionModelReadable(argv[0], &missing, why, sizeof why);
}
)";

// Every call of the faces, so that this program holds them all.
void (*const held[])() = {
    reinterpret_cast<void (*)()>(&visionInit),
    reinterpret_cast<void (*)()>(&visionFree),
    reinterpret_cast<void (*)()>(&processLeft),
    reinterpret_cast<void (*)()>(&processRight),
    reinterpret_cast<void (*)()>(&overlayUpperLeft),
    reinterpret_cast<void (*)()>(&overlayLowerLeft),
    reinterpret_cast<void (*)()>(&overlayUpperRight),
    reinterpret_cast<void (*)()>(&visionModelReadable),
    reinterpret_cast<void (*)()>(&visionSetConsole),
    reinterpret_cast<void (*)()>(&visionPrint),
};

TEST(VisionCFace, CompilesAsStrictC11AndLinksByPlainNames) {
  for (auto f : held)
    ASSERT_NE(f, nullptr);
  char dir[] = "/tmp/vision_c_faceXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir, src = d + "/face.c", obj = d + "/face.o";
  std::ofstream(src) << program;
  const std::string root = BIVISTA_SOURCE_DIR;
  int status = 0;
  for (const char* std : {"c11", "c17"}) {
    const std::string out =
        run(std::string("gcc -std=") + std + " -pedantic -Wall -Wextra -Werror -I" + root +
                "/vision/include -I" + root + "/base/include -c " + src + " -o " + obj,
            &status);
    ASSERT_EQ(0, status) << std << ":\n" << out;
  }
  const std::set<std::string> wanted = symbols(obj, 'U', &status);
  ASSERT_EQ(0, status);
  // This program's own file (in nm's shell /proc/self is nm).
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const std::set<std::string> defined = symbols(self, 'T', &status);
  ASSERT_EQ(0, status);
  int calls = 0;
  for (const std::string& name : wanted) {
    if (name.rfind("vision", 0) != 0 && name.rfind("process", 0) != 0 &&
        name.rfind("overlay", 0) != 0)
      continue;
    ++calls;
    EXPECT_TRUE(defined.count(name)) << name << " is not defined under its C name";
  }
  EXPECT_EQ(10, calls);
  std::remove(src.c_str());
  std::remove(obj.c_str());
  rmdir(dir);
}

} // namespace
