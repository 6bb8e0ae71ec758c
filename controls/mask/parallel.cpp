// Parallel matcher: follows every alternative at once with two lists of
// node indexes (this position's, the next position's). Each list holds a
// node at most once, so a list never needs more room than the pattern has
// nodes; small patterns use fixed working memory and nothing is allocated.
#include "controls/mask/internal.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { kFixedEntries = 1000 };

struct StateList {
  int* entries;
  unsigned* marks;  // marks[n] == stamp: n is in the list
  unsigned stamp;
  int count;

  bool add(int n)
  {
    if (marks[n] == stamp)
      return false;
    marks[n] = stamp;
    entries[count++] = n;
    return true;
  }
  void clear()
  {
    count = 0;
    ++stamp;
  }
};

// Adds the literal characters that must follow node n: the chain of nodes
// without a choice, up to the first node that is not a literal or a jump.
void followLiterals(const VokMaskNode* nodes, int total, int n, char* completion)
{
  int len = 0;
  for (int steps = 0; n > 0 && n < total && steps < total; ++steps) {
    const VokMaskNode& node = nodes[n];
    if (node.next != node.alt)
      break;
    if (node.kind == VOKMASK_CHAR) {
      if (len >= VOKMASK_COMPLETION_SIZE - 1)
        break;  // the place is full; what is left comes with the next keystroke
      completion[len++] = static_cast<char>(node.value);
    } else if (node.kind != VOKMASK_JUMP) {
      break;
    }
    n = node.next;
  }
  completion[len] = '\0';
}

void complete(const VokMaskNode* nodes, int total, const StateList& cur, char* completion)
{
  int literal = -1, literals = 0;
  for (int i = 0; i < cur.count; ++i) {
    int n = cur.entries[i];
    if (n == 0)
      continue;
    int kind = nodes[n].kind;
    if (kind == VOKMASK_JUMP)
      continue;  // its branches are in the list already
    if (kind != VOKMASK_CHAR)
      return;
    literal = n;
    ++literals;
  }
  if (literals == 1)
    followLiterals(nodes, total, literal, completion);
}

int run(const char* text, int len, const VokMaskNode* nodes, int total, int start,
        char* completion, int casei, StateList& cur, StateList& nxt)
{
  int pos = start;
  int best = -1;
  cur.add(nodes[0].next);
  for (;;) {
    signed char c = static_cast<signed char>(text[pos]);
    bool end = pos >= len;
    if (casei)
      c = vokmaskLower(c);
    for (int i = 0; i < cur.count; ++i) {
      int n = cur.entries[i];
      if (n == 0) {
        best = pos - start;
        continue;
      }
      const VokMaskNode& node = nodes[n];
      switch (node.kind) {
      case VOKMASK_JUMP:
        cur.add(node.alt);
        if (node.next != node.alt)
          cur.add(node.next);
        break;
      case VOKMASK_CHAR:
        if (!end && (casei ? vokmaskLower(node.value) : node.value) == c)
          nxt.add(node.next);
        break;
      case VOKMASK_ANY:
        if (!end && c != '\n')
          nxt.add(node.next);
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
        if (!end && vokmaskSetMatches(nodes, n, c, casei))
          nxt.add(node.next);
        break;
      case VOKMASK_BOL:
        if (pos == 0 || text[pos - 1] == '\n')
          cur.add(node.next);
        break;
      case VOKMASK_EOL:
        if (end || c == '\n')
          cur.add(node.next);
        break;
      default:
        break;  // no transition through negations, groups or stray members
      }
    }
    if (end)
      break;
    ++pos;
    if (nxt.count == 0)
      return best;
    StateList t = cur;
    cur = nxt;
    nxt = t;
    nxt.clear();
  }
  if (best == pos - start)
    return best;
  if (completion)
    complete(nodes, total, cur, completion);
  return VOKMASK_PARTIAL;
}

}  // namespace

int vokmaskMatchParallel(const char* text, int len, const VokMaskNode* nodes, int start,
                         char* completion, int casei)
{
  if (completion)
    completion[0] = '\0';
  int total = nodes[0].alt;
  if (total < 2)
    return VOKMASK_NOMATCH;
  if (total <= kFixedEntries) {
    int e1[kFixedEntries], e2[kFixedEntries];
    unsigned m1[kFixedEntries], m2[kFixedEntries];
    std::memset(m1, 0, static_cast<size_t>(total) * sizeof(unsigned));
    std::memset(m2, 0, static_cast<size_t>(total) * sizeof(unsigned));
    StateList a{e1, m1, 1, 0}, b{e2, m2, 1, 0};
    return run(text, len, nodes, total, start, completion, casei, a, b);
  }
  // A pattern larger than the fixed lists: lists sized from its node count.
  size_t n = static_cast<size_t>(total);
  int* e = static_cast<int*>(std::malloc(2 * n * sizeof(int)));
  unsigned* m = static_cast<unsigned*>(std::calloc(2 * n, sizeof(unsigned)));
  int r = VOKMASK_NOMATCH;
  if (e && m) {
    StateList a{e, m, 1, 0}, b{e + n, m + n, 1, 0};
    r = run(text, len, nodes, total, start, completion, casei, a, b);
  }
  std::free(e);
  std::free(m);
  return r;
}
