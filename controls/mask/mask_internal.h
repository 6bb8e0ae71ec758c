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

// The members of the set whose head is at index head, each as the range of
// characters lo..hi it holds (lo == hi for one character), both folded with
// casei; members of kinds 6 and 7 hold nothing. Characters compare as
// signed bytes. fn (lo, hi) returns true to stop.
template <typename Fn>
void vokmaskSetMembers(const VokMaskNode* nodes, int head, int casei, Fn fn) {
  for (int i = head + 1; nodes[i].kind != VOKMASK_JUMP; ++i) {
    const VokMaskNode& m = nodes[i];
    signed char lo, hi;
    if (m.kind == VOKMASK_RANGE) {
      lo = m.value;
      hi = static_cast<signed char>(m.next);
    } else if (m.kind == VOKMASK_MEMBER) {
      lo = hi = m.value;
    } else {
      continue;
    }
    if (casei) {
      lo = vokmaskLower(lo);
      hi = vokmaskLower(hi);
    }
    if (fn(lo, hi)) return;
  }
}

// Whether node n, a literal, "any" or a set, takes the character c there
// (not the end of the text; c already folded when casei). One rule for the
// parallel matcher's steps and for the byte classes of its automaton.
inline bool vokmaskTakes(const VokMaskNode* nodes, int n, signed char c, int casei) {
  const VokMaskNode& node = nodes[n];
  switch (node.kind) {
  case VOKMASK_CHAR: return (casei ? vokmaskLower(node.value) : node.value) == c;
  case VOKMASK_ANY: return c != '\n';
  case VOKMASK_SET: return vokmaskSetMatches(nodes, n, c, casei);
  default: return false;
  }
}

// A list of node indexes of the parallel matcher, each node at most once.
struct VokMaskList {
  int* entries;
  unsigned* marks; // marks[n] == stamp: n is in the list
  unsigned stamp;
  int count;

  void add(int n) {
    if (marks[n] == stamp) return;
    marks[n] = stamp;
    entries[count++] = n;
  }
  void clear() {
    count = 0;
    ++stamp;
  }
};

// One position of the parallel matcher: expands cur in place (zero-width
// steps) and fills nxt with what consumes the character there; true when
// the pattern matched at this position.
bool vokmaskParallelStep(const VokMaskNode* nodes, const char* text, int pos, bool end, int casei,
                         VokMaskList& cur, VokMaskList& nxt);
// The completion at the end of the text from the expanded list cur.
void vokmaskComplete(const VokMaskNode* nodes, int total, const VokMaskList& cur, char* completion);
// The step-by-step run from pos with the waiting nodes in cur (not yet
// expanded) and the best length so far.
int vokmaskRunPlain(const char* text, int len, const VokMaskNode* nodes, int start, int pos,
                    int best, char* completion, int casei, long* budget, VokMaskList& cur,
                    VokMaskList& nxt);

// The parallel matcher's steps remembered for one pattern and one casei: a
// lazily built deterministic automaton, kept in a small process-wide cache
// keyed by the pattern's nodes, with what a search needs to skip positions
// where no match can start. Null when the pattern is too large or memory is
// short: the step-by-step run then answers.
struct VokMaskAutomaton;
VokMaskAutomaton* vokmaskAutomatonFor(const VokMaskNode* nodes, int casei);
int vokmaskAutomatonMatch(VokMaskAutomaton* a, const char* text, int len, int start,
                          char* completion, long* budget);
// Who already has an automaton may keep it with its id: known answers it
// while it is still in the cache, else null.
VokMaskAutomaton* vokmaskAutomatonKnown(VokMaskAutomaton* a, unsigned long id);
unsigned long vokmaskAutomatonId(const VokMaskAutomaton* a);
// A search holds its automaton so that nested matches cannot evict it.
void vokmaskAutomatonHold(VokMaskAutomaton* a, int delta);
// The first position from pos on where a match may start (len when none);
// *required carries, between calls of one search, the last place of a
// character that every match contains (-1 at first).
int vokmaskAutomatonNextStart(const VokMaskAutomaton* a, const char* text, int len, int pos,
                              int* required);
// True when a character that every match contains is missing from the
// zero-ended text: no match can be found there.
bool vokmaskAutomatonLacks(const VokMaskAutomaton* a, const char* text);
void vokmaskAutomataFree();

// What the attempts of one search share: the automaton (may be null), a
// budget of work (below 0 every further attempt reports no match, so a
// hostile pattern cannot hang a search), and the sequential matcher's
// record of the states that failed right after a consumed character (they
// fail again whatever the path before them).
struct VokMaskWork {
  VokMaskAutomaton* automaton;
  long budget;
  uint64_t* failed;
  int failedTried;
};
void vokmaskWorkInit(VokMaskWork* work, VokMaskAutomaton* automaton, long budget);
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

// The parallel matcher remembers its steps and a search skips positions
// where no match can start; tests turn this off to compare with the plain
// step-by-step run.
extern bool vokmaskRememberSteps;
// Patterns are compared 32 bytes at a time where the processor can; tests
// turn this off to reach the 16-byte compare too.
extern bool vokmaskWideCompare;
// Automata of few states take their steps as byte shuffles where the
// processor can, two bytes a shuffle (2) or one (1); tests lower this
// (before the automaton is made) to reach the other steps too (0: the
// steps from the tables).
extern int vokmaskShuffleSteps;

// Allocator used for the node array and the list of matches (realloc shape).
typedef void* (*VokMaskRealloc)(void* old, size_t size);
extern VokMaskRealloc vokmaskRealloc;

// Work budgets of one sequential match and of one search, each plus an
// allowance per character of the text. Beyond them the answer is no match.
enum {
  VOKMASK_SEQUENTIAL_STEPS = 1 << 20,
  VOKMASK_SEARCH_STEPS = 1 << 20,
  VOKMASK_STEPS_PER_CHAR = 256
};
