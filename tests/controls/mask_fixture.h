// Shared helpers of the mask pattern tests: a fixture that restores the
// process-wide state, and a compiled pattern that frees itself.
#pragma once

#include "controls/mask/mask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

struct Compiled {
  VokMaskNode* nodes = nullptr;
  int result = 0;
  explicit Compiled(const char* pattern) { result = vokmaskCompile(pattern, &nodes); }
  ~Compiled() { std::free(nodes); }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
};

class MaskTest : public ::testing::Test {
protected:
  void SetUp() override { vokmaskResetState(); }
  void TearDown() override { vokmaskResetState(); }
};

// Match result and completion of text against pattern on the matcher the
// pattern chooses.
struct Outcome {
  int result;
  std::string completion;
};

inline Outcome matchOf(const char* pattern, const char* text, int start = 0, int casei = 0) {
  Compiled c(pattern);
  EXPECT_EQ(c.result, 0) << pattern;
  if (c.result != 0) return {-99, ""};
  char completion[VOKMASK_COMPLETION_SIZE];
  std::memset(completion, 'z', sizeof completion);
  int r = vokmaskMatch(text, c.nodes, start, nullptr, nullptr, completion, casei);
  return {r, completion};
}
