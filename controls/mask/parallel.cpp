// Parallel matcher: follows every alternative at once with two lists of
// node indexes (this position's, the next position's). Each list holds a
// node at most once, so a list never needs more room than the pattern has
// nodes; small patterns use fixed working memory and nothing is allocated.
//
// On long texts the steps are remembered: what one step does depends only
// on the set of nodes waiting, the kind of the character before (start or
// newline, word, other) and the character itself, so a step seen once is
// looked up afterwards (a small automaton built lazily in fixed working memory).
// When that memory is full the matcher goes on step by step.
#include "controls/mask/internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

enum { kFixedEntries = 1000 };

struct StateList {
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

// One position: expands cur in place (zero-width steps) and fills nxt with
// what consumes the character there. Returns true when the pattern matched
// at this position.
bool step(const VokMaskNode* nodes, const char* text, int pos, bool end, int casei, StateList& cur,
          StateList& nxt) {
  bool matched = false;
  signed char c = static_cast<signed char>(text[pos]);
  if (casei) c = vokmaskLower(c);
  for (int i = 0; i < cur.count; ++i) {
    int n = cur.entries[i];
    if (n == 0) {
      matched = true;
      continue;
    }
    const VokMaskNode& node = nodes[n];
    switch (node.kind) {
    case VOKMASK_JUMP:
      cur.add(node.alt);
      if (node.next != node.alt) cur.add(node.next);
      break;
    case VOKMASK_CHAR:
      if (!end && (casei ? vokmaskLower(node.value) : node.value) == c) nxt.add(node.next);
      break;
    case VOKMASK_ANY:
      if (!end && c != '\n') nxt.add(node.next);
      break;
    case VOKMASK_CLASS: {
      int r = vokmaskClassTest(node.value, text, pos);
      if (r == 1)
        cur.add(node.next);
      else if (r == 0 && !end)
        nxt.add(node.next);
      break;
    }
    case VOKMASK_SET:
      if (!end && vokmaskSetMatches(nodes, n, c, casei)) nxt.add(node.next);
      break;
    case VOKMASK_BOL:
      if (pos == 0 || text[pos - 1] == '\n') cur.add(node.next);
      break;
    case VOKMASK_EOL:
      if (end || c == '\n') cur.add(node.next);
      break;
    default: break; // no transition through negations, groups or stray members
    }
  }
  return matched;
}

// Adds the literal characters that must follow node n: the chain of nodes
// without a choice, up to the first node that is not a literal or a jump.
void followLiterals(const VokMaskNode* nodes, int total, int n, char* completion) {
  int len = 0;
  for (int steps = 0; n > 0 && n < total && steps < total; ++steps) {
    const VokMaskNode& node = nodes[n];
    if (node.next != node.alt) break;
    if (node.kind == VOKMASK_CHAR) {
      if (len >= VOKMASK_COMPLETION_SIZE - 1)
        break; // the place is full; what is left comes with the next keystroke
      completion[len++] = static_cast<char>(node.value);
    } else if (node.kind != VOKMASK_JUMP) {
      break;
    }
    n = node.next;
  }
  completion[len] = '\0';
}

void complete(const VokMaskNode* nodes, int total, const StateList& cur, char* completion) {
  int literal = -1, literals = 0;
  for (int i = 0; i < cur.count; ++i) {
    int n = cur.entries[i];
    if (n == 0) continue;
    int kind = nodes[n].kind;
    if (kind == VOKMASK_JUMP) continue; // its branches are in the list already
    if (kind != VOKMASK_CHAR) return;
    literal = n;
    ++literals;
  }
  if (literals == 1) followLiterals(nodes, total, literal, completion);
}

enum { kUnknown = -1, kDead = 0x3fff, kMatched = 0x4000, kLongText = 64 };

int kindBefore(const char* text, int pos) {
  if (pos == 0 || text[pos - 1] == '\n') return 0;
  return vokmaskClassTest(0, text, pos - 1) == 0 ? 1 : 2;
}

// The state for a sorted set, made when new; -1 when memory is full.
int stateOf(VokMaskSteps& a, const int* set, int size, int before) {
  for (int s = 0; s < a.states; ++s)
    if (a.before[s] == before && a.setSize[s] == size &&
        std::equal(set, set + size, a.pool + a.setStart[s]))
      return s;
  if (a.states == VOKMASK_STEP_STATES || a.poolUsed + size > VOKMASK_STEP_POOL) return -1;
  int s = a.states++;
  a.setStart[s] = a.poolUsed;
  a.setSize[s] = size;
  a.before[s] = static_cast<unsigned char>(before);
  std::copy(set, set + size, a.pool + a.poolUsed);
  a.poolUsed += size;
  std::fill(a.rows[s], a.rows[s] + 256, static_cast<short>(kUnknown));
  return s;
}

void load(const VokMaskSteps& a, int s, StateList& list) {
  list.clear();
  for (int i = 0; i < a.setSize[s]; ++i)
    list.add(a.pool[a.setStart[s] + i]);
}

// Follows the remembered steps from state *s at *pos while they are known.
// false when the match is over (*best is then final); else *pos and *s
// tell where it stopped: at the end of the text or at an unknown step.
bool walkKnown(const VokMaskSteps& a, const char* text, int len, int start, int* pos, int* best,
               int* s, long* budget) {
  while (*pos < len) {
    if (--*budget < 0) {
      *best = VOKMASK_NOMATCH;
      return false;
    }
    short t = a.rows[*s][static_cast<unsigned char>(text[*pos])];
    if (t == kUnknown) return true;
    if (t & kMatched) *best = *pos - start;
    ++*pos;
    int next = t & ~kMatched;
    if (next == kDead) return false;
    *s = next;
  }
  return true;
}

// Runs from state s at *pos, learning the steps it meets. On return cur
// holds the waiting nodes at *pos (not yet expanded); false when the match
// is over, with *best final.
bool runCached(VokMaskSteps* a, const char* text, int len, const VokMaskNode* nodes, int start,
               int casei, int s, int* pos, int* best, long* budget, StateList& cur,
               StateList& nxt) {
  for (;;) {
    if (!walkKnown(*a, text, len, start, pos, best, &s, budget)) return false;
    if (*pos >= len) break;
    unsigned char c = static_cast<unsigned char>(text[*pos]);
    load(*a, s, cur);
    nxt.clear();
    bool matched = step(nodes, text, *pos, false, casei, cur, nxt);
    int next = kDead;
    if (nxt.count > 0) {
      std::sort(nxt.entries, nxt.entries + nxt.count);
      int before = c == '\n' ? 0 : (vokmaskClassTest(0, text, *pos) == 0 ? 1 : 2);
      next = stateOf(*a, nxt.entries, nxt.count, before);
      if (next < 0) {
        // Memory is full: go on step by step with the lists as they are.
        if (matched) *best = *pos - start;
        ++*pos;
        StateList tmp = cur;
        cur = nxt;
        nxt = tmp;
        return true;
      }
    }
    a->rows[s][c] = static_cast<short>(next | (matched ? kMatched : 0));
  }
  load(*a, s, cur);
  return true;
}

// The whole match from *pos; s is a remembered state to resume from, or -1
// to start from the pattern's first node.
int run(const char* text, int len, const VokMaskNode* nodes, int total, int start, char* completion,
        int casei, bool remember, VokMaskSteps* shared, int s, int pos, int best, long* budget,
        StateList& cur, StateList& nxt) {
  if (s >= 0)
    load(*shared, s, cur);
  else
    cur.add(nodes[0].next);
  if (remember) {
    VokMaskSteps local;
    VokMaskSteps* a = shared;
    if (!a) {
      vokmaskStepsInit(&local);
      a = &local;
    }
    if (s < 0) {
      int before = kindBefore(text, pos);
      std::sort(cur.entries, cur.entries + cur.count);
      s = stateOf(*a, cur.entries, cur.count, before);
      if (s >= 0) a->start[before] = static_cast<short>(s);
    }
    if (s >= 0) {
      if (!runCached(a, text, len, nodes, start, casei, s, &pos, &best, budget, cur, nxt))
        return best;
      nxt.clear();
    }
  }
  for (;;) {
    bool end = pos >= len;
    *budget -= cur.count;
    if (*budget < 0) return VOKMASK_NOMATCH;
    if (step(nodes, text, pos, end, casei, cur, nxt)) best = pos - start;
    if (end) break;
    ++pos;
    if (nxt.count == 0) return best;
    StateList t = cur;
    cur = nxt;
    nxt = t;
    nxt.clear();
  }
  if (best == pos - start) return best;
  if (completion) complete(nodes, total, cur, completion);
  return VOKMASK_PARTIAL;
}

} // namespace

bool vokmaskRememberSteps = true;

void vokmaskStepsInit(VokMaskSteps* steps) {
  steps->states = 0;
  steps->poolUsed = 0;
  for (short& s : steps->start)
    s = -1;
}

int vokmaskMatchParallel(const char* text, int len, const VokMaskNode* nodes, int start,
                         char* completion, int casei, VokMaskWork* work) {
  if (completion) completion[0] = '\0';
  int total = nodes[0].alt;
  if (total < 2) return VOKMASK_NOMATCH;
  // A single match is linear in the text and needs no budget.
  long unlimited = LONG_MAX;
  long* budget = work ? &work->budget : &unlimited;
  VokMaskSteps* steps = work ? work->steps : nullptr;
  if (*budget < 0) return VOKMASK_NOMATCH;
  if (total <= kFixedEntries) {
    bool remember = vokmaskRememberSteps && (steps || len - start >= kLongText);
    int pos = start, best = -1, s = -1;
    if (remember && steps) {
      // Known steps need no lists at all: most attempts of a search end here.
      s = steps->start[kindBefore(text, start)];
      if (s >= 0 && !walkKnown(*steps, text, len, start, &pos, &best, &s, budget)) return best;
    }
    int e1[kFixedEntries], e2[kFixedEntries];
    unsigned m1[kFixedEntries], m2[kFixedEntries];
    std::memset(m1, 0, static_cast<size_t>(total) * sizeof(unsigned));
    std::memset(m2, 0, static_cast<size_t>(total) * sizeof(unsigned));
    StateList a{e1, m1, 1, 0}, b{e2, m2, 1, 0};
    return run(text, len, nodes, total, start, completion, casei, remember, steps, s, pos, best,
               budget, a, b);
  }
  // A pattern larger than the fixed lists: lists sized from its node count.
  size_t n = static_cast<size_t>(total);
  int* e = static_cast<int*>(std::malloc(2 * n * sizeof(int)));
  unsigned* m = static_cast<unsigned*>(std::calloc(2 * n, sizeof(unsigned)));
  int r = VOKMASK_NOMATCH;
  if (e && m) {
    StateList a{e, m, 1, 0}, b{e + n, m + n, 1, 0};
    r = run(text, len, nodes, total, start, completion, casei, false, nullptr, -1, start, -1,
            budget, a, b);
  }
  std::free(e);
  std::free(m);
  return r;
}
