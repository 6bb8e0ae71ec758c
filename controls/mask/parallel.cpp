// Parallel matcher: follows every alternative at once with two lists of
// node indexes (this position's, the next position's). Each list holds a
// node at most once, so a list never needs more room than the pattern has
// nodes; small patterns use fixed working memory and nothing is allocated.
//
// This step-by-step run is the reference; the automaton (automaton.cpp)
// remembers its steps and answers the same, and hands the run back here
// when its memory is full.
#include "controls/mask/mask_internal.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

enum { kFixedEntries = 1000 };

} // namespace

// One position: expands cur in place (zero-width steps) and fills nxt with
// what consumes the character there. Returns true when the pattern matched
// at this position.
bool vokmaskParallelStep(const VokMaskNode* nodes, const char* text, int pos, bool end, int casei,
                         VokMaskList& cur, VokMaskList& nxt) {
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
    case VOKMASK_ANY:
    case VOKMASK_SET:
      if (!end && vokmaskTakes(nodes, n, c, casei)) nxt.add(node.next);
      break;
    case VOKMASK_CLASS: {
      int r = vokmaskClassTest(node.value, text, pos);
      if (r == 1)
        cur.add(node.next);
      else if (r == 0 && !end)
        nxt.add(node.next);
      break;
    }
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

namespace {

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

} // namespace

void vokmaskComplete(const VokMaskNode* nodes, int total, const VokMaskList& cur,
                     char* completion) {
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

int vokmaskRunPlain(const char* text, int len, const VokMaskNode* nodes, int start, int pos,
                    int best, char* completion, int casei, long* budget, VokMaskList& cur,
                    VokMaskList& nxt) {
  for (;;) {
    bool end = pos >= len;
    *budget -= cur.count;
    if (*budget < 0) return VOKMASK_NOMATCH;
    if (vokmaskParallelStep(nodes, text, pos, end, casei, cur, nxt)) best = pos - start;
    if (end) break;
    ++pos;
    if (nxt.count == 0) return best;
    VokMaskList t = cur;
    cur = nxt;
    nxt = t;
    nxt.clear();
  }
  if (best == pos - start) return best;
  if (completion) vokmaskComplete(nodes, nodes[0].alt, cur, completion);
  return VOKMASK_PARTIAL;
}

bool vokmaskRememberSteps = true;

int vokmaskMatchParallel(const char* text, int len, const VokMaskNode* nodes, int start,
                         char* completion, int casei, VokMaskWork* work) {
  if (completion) completion[0] = '\0';
  int total = nodes[0].alt;
  if (total < 2) return VOKMASK_NOMATCH;
  // A single match is linear in the text and needs no budget.
  long unlimited = LONG_MAX;
  long* budget = work ? &work->budget : &unlimited;
  if (*budget < 0) return VOKMASK_NOMATCH;
  if (vokmaskRememberSteps) {
    VokMaskAutomaton* a = work ? work->automaton : vokmaskAutomatonFor(nodes, casei);
    if (a) return vokmaskAutomatonMatch(a, text, len, start, completion, budget);
  }
  if (total <= kFixedEntries) {
    int e1[kFixedEntries], e2[kFixedEntries];
    unsigned m1[kFixedEntries], m2[kFixedEntries];
    std::memset(m1, 0, static_cast<size_t>(total) * sizeof(unsigned));
    std::memset(m2, 0, static_cast<size_t>(total) * sizeof(unsigned));
    VokMaskList a{e1, m1, 1, 0}, b{e2, m2, 1, 0};
    a.add(nodes[0].next);
    return vokmaskRunPlain(text, len, nodes, start, start, -1, completion, casei, budget, a, b);
  }
  // A pattern larger than the fixed lists: lists sized from its node count.
  size_t n = static_cast<size_t>(total);
  int* e = static_cast<int*>(std::malloc(2 * n * sizeof(int)));
  unsigned* m = static_cast<unsigned*>(std::calloc(2 * n, sizeof(unsigned)));
  int r = VOKMASK_NOMATCH;
  if (e && m) {
    VokMaskList a{e, m, 1, 0}, b{e + n, m + n, 1, 0};
    a.add(nodes[0].next);
    r = vokmaskRunPlain(text, len, nodes, start, start, -1, completion, casei, budget, a, b);
  }
  std::free(e);
  std::free(m);
  return r;
}
