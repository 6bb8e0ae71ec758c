// Metafiles written by GNU plotutils: the same plot written in the binary
// and in the clear-text encoding must play to the same canvas calls, from
// the first element to the last.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cgm/cgm.h"
#include "reader_fixture.h"

namespace {

// Runs a plotutils program on the data and returns the metafile's path;
// an empty path when the program is missing or fails.
std::string plotutils(cgmtest::TempDir& dir, const std::string& program, const std::string& data,
                      const std::string& encoding, const std::string& name) {
  const std::string in = dir.write(name + ".dat", data);
  const std::string out = dir.write(name, std::string());
  const std::string command = "CGM_MAX_VERSION=1 CGM_ENCODING=" + encoding + " /usr/bin/" +
                              program + " -T cgm " + in + " > " + out + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream f(out, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str().size() > 16 ? out : "";
}

std::vector<double> progress;
int recordProgress(RzContext**, double percent) {
  progress.push_back(percent);
  return 1; // ignored: progress never stops a play
}

size_t count(const cgmtest::Played& p, const std::string& slot) {
  size_t n = 0;
  for (const std::string& s : p.log)
    n += s.compare(0, slot.size() + 1, slot + "(") == 0;
  return n;
}

} // namespace

TEST(CgmPlotutils, BinaryAndClearTextPlayAlike) {
  struct Plot {
    const char* program;
    const char* data;
    size_t lines; // at least this many line or polyline calls
  };
  const Plot plots[] = {
      {"graph", "0 0\n1 1\n2 0.5\n3 2\n", 40},
      {"graph", "-1 5\n0 -3\n4 8\n9 9\n12 -2\n", 40},
      // plot reads GNU metafiles; graph -T meta writes one.
      {"plot", nullptr, 4},
  };
  cgmtest::TempDir dir;
  int n = 0;
  for (const Plot& p : plots) {
    std::string data = p.data ? p.data : "";
    if (!p.data) {
      const std::string dat = dir.write("m.dat", std::string("0 0\n5 5\n10 0\n"));
      const std::string meta = dir.write("m.meta", std::string());
      ASSERT_EQ(std::system(("/usr/bin/graph -T meta " + dat + " > " + meta).c_str()), 0)
          << "plotutils graph is needed";
      std::ifstream f(meta, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      data = s.str();
    }
    const std::string tag = std::to_string(n++);
    const std::string bin = plotutils(dir, p.program, data, "binary", "b" + tag + ".cgm");
    const std::string txt = plotutils(dir, p.program, data, "clear_text", "t" + tag + ".cgm");
    ASSERT_FALSE(bin.empty()) << "plotutils " << p.program << " is needed";
    ASSERT_FALSE(txt.empty()) << "plotutils " << p.program << " is needed";
    const cgmtest::Played b = cgmtest::playFile(bin);
    const cgmtest::Played t = cgmtest::playFile(txt);
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(t.result, 0);
    EXPECT_GE(count(b, "line") + count(b, "poly"), p.lines) << p.program << " " << tag;
    EXPECT_EQ(t.log, b.log) << p.program << " " << tag;
    EXPECT_EQ(t.state, b.state) << p.program << " " << tag;
  }
}

TEST(CgmPlotutils, GnuplotBinaryIsReadToItsLastByte) {
  cgmtest::TempDir dir;
  const std::string out = dir.write("gp.cgm", std::string());
  const std::string command = "/usr/bin/gnuplot -e \"set terminal cgm; set output '" + out +
                              "'; plot sin(x), cos(x) with points\" 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "gnuplot is needed";
  progress.clear();
  ASSERT_EQ(rzRegisterCallback(rzContextCgm(), CGM_PROGRESS_CB,
                               reinterpret_cast<void (*)()>(recordProgress)),
            0);
  const cgmtest::Played p = cgmtest::playFile(out);
  rzRegisterCallback(rzContextCgm(), CGM_PROGRESS_CB, nullptr);
  EXPECT_EQ(p.result, 0);
  EXPECT_GE(count(p, "line") + count(p, "poly"), 10u);
  EXPECT_GE(count(p, "mark") + count(p, "poly"), 50u);
  ASSERT_FALSE(progress.empty());
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_DOUBLE_EQ(progress.back(), 100.0);
}
