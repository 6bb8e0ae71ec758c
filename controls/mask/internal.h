// Shared pieces of the mask pattern module: the metacharacter table, the
// class predicates, set membership and the allocator the module grows its
// arrays with (replaceable so tests can reach the out-of-memory paths).
#pragma once

#include "controls/mask/mask.h"

#include <cstddef>
#include <cstdint>

// Metacharacter table indexes.
enum {
  VOKMASK_M_ALT = 0,
  VOKMASK_M_STAR = 1,
  VOKMASK_M_PLUS = 2,
  VOKMASK_M_OPEN = 3,
  VOKMASK_M_CLOSE = 4,
  VOKMASK_M_SET_OPEN = 5,
  VOKMASK_M_SET_CLOSE = 6,
  VOKMASK_M_RANGE = 7,
  VOKMASK_M_SET_NOT = 8,
  VOKMASK_M_ESCAPE = 9,
  VOKMASK_M_DOT = 10,
  VOKMASK_M_QUESTION = 11,
  VOKMASK_M_BOL = 12,
  VOKMASK_M_EOL = 13,
  VOKMASK_M_GROUP_OPEN = 14,
  VOKMASK_M_GROUP_CLOSE = 15,
  VOKMASK_M_NOT = 16,
  VOKMASK_M_COUNT = 17,
};

char vokmaskMeta(int index);
void vokmaskMetaReset();

// Class table: letter to class number (-1 when the letter names no class),
// and the predicate: 0 consume, 1 matched without consuming, 2 no match.
enum { VOKMASK_CLASS_COUNT = 9, VOKMASK_CLASS_BOUNDARY = 6 };
int vokmaskClassOf(char letter);
int vokmaskClassTest(int cls, const char* text, int pos);

// Membership of c (not the end of the text) in the set whose head is at
// index head; casei folds the character and the members.
bool vokmaskSetMatches(const VokMaskNode* nodes, int head, signed char c, int casei);

// ASCII-only folding and classification, independent of the locale.
inline signed char vokmaskLower(signed char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<signed char>(c - 'A' + 'a') : c;
}

// Steps of the parallel matcher remembered for one pattern and one casei:
// a state is a sorted set of waiting nodes and the kind of the character
// before it (start or newline, word, other); its row maps a character to
// the next state. Fixed working memory; a search shares one over its
// attempts.
enum { VOKMASK_STEP_STATES = 32, VOKMASK_STEP_POOL = 2048 };
struct VokMaskSteps {
  short rows[VOKMASK_STEP_STATES][256];
  int setStart[VOKMASK_STEP_STATES];
  int setSize[VOKMASK_STEP_STATES];
  unsigned char before[VOKMASK_STEP_STATES];
  int states;
  int pool[VOKMASK_STEP_POOL];
  int poolUsed;
  short start[3]; // the first state for each kind of character before
};
void vokmaskStepsInit(VokMaskSteps* steps);

// What the attempts of one search share: the parallel matcher's remembered
// steps (may be null), a budget of work (below 0 every further attempt
// reports no match, so a hostile pattern cannot hang a search), and the
// sequential matcher's record of the states that failed right after a
// consumed character (they fail again whatever the path before them).
struct VokMaskWork {
  VokMaskSteps* steps;
  long budget;
  uint64_t* failed;
  int failedTried;
};
void vokmaskWorkInit(VokMaskWork* work, VokMaskSteps* steps, long budget);
void vokmaskWorkFree(VokMaskWork* work);

// The matchers behind vokmaskMatch; len is the text's length, start <= len.
// work may be null for a single match.
int vokmaskMatchParallel(const char* text, int len, const VokMaskNode* nodes, int start,
                         char* completion, int casei, VokMaskWork* work);
int vokmaskMatchSequential(const char* text, int len, const VokMaskNode* nodes, int start,
                           VokMaskGroupCb cb, void* data, VokMaskWork* work);
int vokmaskMatchKnownLength(const char* text, int len, const VokMaskNode* nodes, int start,
                            VokMaskGroupCb cb, void* data, char* completion, int casei,
                            VokMaskWork* work);

// Empties the list of matches (the reading position starts again).
void vokmaskClearMatches();

// The parallel matcher remembers its steps on long texts; tests turn this
// off to compare with the plain step-by-step run.
extern bool vokmaskRememberSteps;

// Allocator used for the node array and the list of matches (realloc shape).
typedef void* (*VokMaskRealloc)(void* old, size_t size);
extern VokMaskRealloc vokmaskRealloc;
// Ends the process with status 1, as the language says for a failed growth.
[[noreturn]] void vokmaskOutOfMemory();

// Work budgets of one sequential match and of one search, each plus an
// allowance per character of the text. Beyond them the answer is no match.
enum {
  VOKMASK_SEQUENTIAL_STEPS = 1 << 20,
  VOKMASK_SEARCH_STEPS = 1 << 20,
  VOKMASK_STEPS_PER_CHAR = 256
};
