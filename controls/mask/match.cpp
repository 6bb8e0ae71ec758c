// vokmaskMatch: the header's mode letter chooses the matcher. The start
// position is checked against the text first, so no matcher reads beyond
// the terminating zero.
#include "controls/mask/mask_internal.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int vokmaskMatchKnownLength(const char* text, int len, const VokMaskNode* nodes, int start,
                            VokMaskGroupCb cb, void* data, char* completion, int casei,
                            VokMaskWork* work) {
  bool parallel = nodes[0].value == 'e';
  if (parallel && completion) completion[0] = '\0';
  if (start < 0 || start > len) return VOKMASK_NOMATCH;
  if (parallel) return vokmaskMatchParallel(text, len, nodes, start, completion, casei, work);
  if (nodes[0].value != 'd') return VOKMASK_NOMATCH;
  if (work) return vokmaskMatchSequential(text, len, nodes, start, cb, data, work);
  VokMaskWork local;
  vokmaskWorkInit(&local, nullptr,
                  VOKMASK_SEQUENTIAL_STEPS + static_cast<long>(VOKMASK_STEPS_PER_CHAR) * len);
  int r = vokmaskMatchSequential(text, len, nodes, start, cb, data, &local);
  vokmaskWorkFree(&local);
  return r;
}

void vokmaskWorkInit(VokMaskWork* work, VokMaskAutomaton* automaton, long budget) {
  work->automaton = automaton;
  work->budget = budget;
  work->failed = nullptr;
  work->failedTried = 0;
}

void vokmaskWorkFree(VokMaskWork* work) {
  std::free(work->failed);
  work->failed = nullptr;
}

int vokmaskMatch(const char* text, const VokMaskNode* nodes, int start, VokMaskGroupCb cb,
                 void* data, char* completion, int casei) {
  if (!nodes) return VOKMASK_NOMATCH;
  if (!text || start < 0) {
    if (nodes[0].value == 'e' && completion) completion[0] = '\0';
    return VOKMASK_NOMATCH;
  }
  // Only the part up to the start position must exist for the range check;
  // the matchers need the whole length.
  size_t len = strnlen(text, static_cast<size_t>(INT_MAX));
  if (len >= static_cast<size_t>(INT_MAX)) return VOKMASK_NOMATCH;
  return vokmaskMatchKnownLength(text, static_cast<int>(len), nodes, start, cb, data, completion,
                                 casei, nullptr);
}
