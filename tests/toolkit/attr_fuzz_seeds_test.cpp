// The attribute fuzz target's body under the sanitizers of the test build:
// its seeds, then a fixed series of random lines of names and values.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../../fuzz/toolkit_attributes.cpp"

namespace {

TEST(AttributeFuzzBody, SeedsRunClean) {
  for (const char* seed : {"values.txt", "letters.txt", "hostile.txt"}) {
    std::ifstream in(std::string(BIVISTA_SOURCE_DIR "/fuzz/seeds/toolkit_attributes/") + seed);
    // A seed that can't be opened ends the test here; reading on would hand the body an empty
    // input and pass without testing anything.
    ASSERT_TRUE(in) << seed;
    std::stringstream s;
    s << in.rdbuf();
    std::string data = s.str();
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
              0);
  }
}

TEST(AttributeFuzzBody, RandomLinesRunClean) {
  // The standard fixes mt19937's output for a given seed, and plain remainders are used instead of
  // library distributions, whose results may differ between implementations, so a failing round
  // comes back on every run.
  std::mt19937 random(20261215);
  // 2147483648 is one more than a 32-bit int holds; the lone newline breaks its line in two.
  const char* values[] = {"YES",        "NO",
                          "ON",         "off",
                          "",           "0",
                          "-1",         "2147483648",
                          "3:5",        "2,3:4,9",
                          "HORIZONTAL", "VERTICAL",
                          "255 0 0",    "COLOR_BTNFACE",
                          "x10",        "40x",
                          "full",       "\\(3-3)#",
                          "[a",         "ta",
                          "tb",         "Courier:BOLD:12",
                          "\n",         "+-+"};
  for (int round = 0; round < 40; ++round) {
    std::string input;
    for (int line = 0; line < 12; ++line) {
      input += std::to_string(random() % 40) + " ";
      input += static_cast<char>('a' + random() % 26);
      // About one line in eight gets no equals sign or value: "17 c" rather than "17 c=YES".
      if (random() % 8)
        input += std::string("=") + values[random() % (sizeof values / sizeof *values)];
      input += "\n";
    }
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
              0);
  }
}

} // namespace
