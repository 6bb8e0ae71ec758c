// Fuzz target: the mask pattern compiler, both matchers and the search.
// Input: one option byte, then the pattern up to the first zero byte, then
// the text. The remembered automaton and the search's skipping must answer
// as the plain step-by-step run does, and a pattern that does not compile
// has its reason with a place inside the pattern.
#include "bivista/reason.h"
#include "controls/mask/mask.h"
#include "controls/mask/mask_internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int ignoreGroup(signed char, int first, int last, const char* text, void*) {
  // Positions handed to a group callback lie inside the text.
  size_t len = std::strlen(text);
  if (first < 0 || last < first || static_cast<size_t>(last) >= len) std::abort();
  return 0;
}

// A syntax error's reason ends with " at N", N a place in the pattern
// (its end included).
bool syntaxReasonFits(const std::string& pattern) {
  const char* why = bvReason(BV_REASON_CONTROLS);
  if (!why) return false;
  const char* at = std::strrchr(why, ' ');
  if (!at || at - why < 3 || std::strncmp(at - 3, " at ", 4) != 0) return false;
  char* end = nullptr;
  long place = std::strtol(at + 1, &end, 10);
  return *end == '\0' && place >= 0 && static_cast<size_t>(place) <= pattern.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t options = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t zero = rest.find('\0');
  std::string pattern = rest.substr(0, zero);
  std::string text = zero == std::string::npos ? "" : rest.substr(zero + 1);
  text = text.substr(0, text.find('\0'));
  int casei = options & 1;
  int start = (options >> 1) & 7;

  VokMaskNode* nodes = nullptr;
  int r = vokmaskCompile(pattern.c_str(), &nodes);
  if (r == 0) {
    // The sequential matcher leaves the completion place as it was.
    char completion[VOKMASK_COMPLETION_SIZE] = "";
    int m = vokmaskMatch(text.c_str(), nodes, start, ignoreGroup, nullptr, completion, casei);
    if (m > static_cast<int>(text.size()) || std::strlen(completion) >= VOKMASK_COMPLETION_SIZE)
      std::abort();
    char plain[VOKMASK_COMPLETION_SIZE] = "";
    vokmaskRememberSteps = false;
    int p = vokmaskMatch(text.c_str(), nodes, start, ignoreGroup, nullptr, plain, casei);
    vokmaskRememberSteps = true;
    if (p != m || std::strcmp(plain, completion) != 0) std::abort();
    std::free(nodes);
  } else if (r != -3 || !syntaxReasonFits(pattern)) {
    std::abort();
  }

  static const char kModes[] = {'\0', '%', '@'};
  char mode = kModes[(options >> 4) % 3];
  std::string searched = mode ? std::string(1, mode) + pattern : pattern;
  int found = 0;
  char completion[VOKMASK_COMPLETION_SIZE];
  VokMaskGroupCb cb = (options & 0x80) ? vokmaskAddMatch : ignoreGroup;
  // The second search finds the pattern in the cache.
  for (int i = 0; i < 2; ++i) {
    int s = vokmaskSearch(&found, text.c_str(), searched.c_str(), start, cb, nullptr, completion,
                          casei);
    if (s > static_cast<int>(text.size()) || (s >= 0 && found + s > static_cast<int>(text.size())))
      std::abort();
  }
  signed char group;
  int first, length;
  while (vokmaskNextMatch(&group, &first, &length))
    if (first < 0 || length < 0 || first + length > static_cast<int>(text.size())) std::abort();
  vokmaskResetState(); // keeps the list of matches from growing across inputs

  // Searches without a completion place skip positions; on small inputs the
  // work budget never decides, so both runs must agree in every detail.
  if (text.size() <= 64 && pattern.size() <= 32) {
    int results[2], places[2];
    std::string records[2];
    for (int remember = 0; remember < 2; ++remember) {
      vokmaskRememberSteps = remember != 0;
      results[remember] = vokmaskSearch(&places[remember], text.c_str(), searched.c_str(), start,
                                        cb, nullptr, nullptr, casei);
      while (vokmaskNextMatch(&group, &first, &length))
        records[remember] += std::to_string(group) + "," + std::to_string(first) + "," +
                             std::to_string(length) + ";";
      vokmaskResetState();
    }
    vokmaskRememberSteps = true;
    if (results[0] != results[1] || places[0] != places[1] || records[0] != records[1])
      std::abort();
  }
  return 0;
}
