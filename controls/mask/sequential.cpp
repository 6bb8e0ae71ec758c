// Sequential matcher: depth-first search of the automaton that stops at the
// first success. Choice points, the split nodes passed since the last
// consumed character and the group records of the current path live on
// explicit stacks, so a long text cannot exhaust the call stack; a search
// larger than the work budget reports no match. States that failed right
// after a consumed character are remembered, so the search stays polynomial.
#include "controls/mask/mask_internal.h"

#include <cstdlib>

namespace {

struct Choice {
  int node;
  int pos;
  int passedTop;
  int passedBase;
  int groupTop;
};

struct GroupRecord {
  int close; // 0 open, 1 close
  int group;
  int pos;
};

// A growable array of plain records; a failed growth fails the match.
template <typename T> struct Stack {
  T* items = nullptr;
  int count = 0;
  int capacity = 0;

  bool push(const T& v) {
    if (count == capacity) {
      int cap = capacity ? capacity * 2 : 64;
      void* p = std::realloc(items, static_cast<size_t>(cap) * sizeof(T));
      if (!p) return false;
      items = static_cast<T*>(p);
      capacity = cap;
    }
    items[count++] = v;
    return true;
  }
  ~Stack() { std::free(items); }
};

struct Search {
  Stack<Choice> choices;
  Stack<int> passed;
  int passedBase = 0;
  Stack<GroupRecord> groups;
  // where[n] - 1: the place of node n in passed when it was pushed, so a
  // test of membership needs no scan (the entry there tells if it still holds).
  int* where = nullptr;
  ~Search() { std::free(where); }
};

void reportGroups(const Search& s, const char* text, VokMaskGroupCb cb, void* data) {
  // Empties the list of matches, which the callback commonly fills.
  vokmaskClearMatches();
  int open[64];
  int depth = 0;
  for (int i = 0; i < s.groups.count; ++i) {
    const GroupRecord& r = s.groups.items[i];
    if (!r.close) {
      if (depth < 64) open[depth] = r.pos;
      ++depth;
    } else if (depth > 0) {
      --depth;
      if (depth < 64 && r.pos >= open[depth])
        cb(static_cast<signed char>(r.group), open[depth], r.pos, text, data);
    }
  }
}

bool passedBefore(const Search& s, int node) {
  if (!s.where) {
    for (int i = s.passedBase; i < s.passed.count; ++i)
      if (s.passed.items[i] == node) return true;
    return false;
  }
  int i = s.where[node] - 1;
  return i >= s.passedBase && i < s.passed.count && s.passed.items[i] == node;
}

bool pass(Search& s, int node) {
  if (s.where) s.where[node] = s.passed.count + 1;
  return s.passed.push(node);
}

// The record of failed states: one bit per node and position, made when
// the match first needs it and small enough.
bool failedBefore(VokMaskWork* work, const VokMaskNode* nodes, int len, int node, int pos) {
  if (!work->failedTried) {
    work->failedTried = 1;
    uint64_t bits = static_cast<uint64_t>(nodes[0].alt) * static_cast<uint64_t>(len + 1);
    if (bits <= (uint64_t{1} << 26))
      work->failed =
          static_cast<uint64_t*>(std::calloc(static_cast<size_t>(bits / 64 + 1), sizeof(uint64_t)));
  }
  if (!work->failed) return false;
  uint64_t bit =
      static_cast<uint64_t>(node) * static_cast<uint64_t>(len + 1) + static_cast<uint64_t>(pos);
  uint64_t& word = work->failed[bit / 64];
  uint64_t mask = uint64_t{1} << (bit % 64);
  if (word & mask) return true;
  // Marked on arrival: the search below it ends before it can be reached again.
  word |= mask;
  return false;
}

} // namespace

int vokmaskMatchSequential(const char* text, int len, const VokMaskNode* nodes, int start,
                           VokMaskGroupCb cb, void* data, VokMaskWork* work) {
  Search s;
  s.where = static_cast<int*>(std::calloc(static_cast<size_t>(nodes[0].alt), sizeof(int)));
  int node = nodes[0].next;
  int pos = start;
  for (;;) {
    bool ok = --work->budget >= 0;
    if (ok) {
      const VokMaskNode& n = nodes[node];
      bool end = pos >= len;
      signed char c = static_cast<signed char>(text[pos]);
      bool consume = false;
      switch (n.kind) {
      case VOKMASK_JUMP:
        if (n.next == 0) {
          if (cb) reportGroups(s, text, cb, data);
          return pos - start;
        }
        if (passedBefore(s, node) || !pass(s, node)) {
          ok = false;
        } else if (n.next == n.alt) {
          node = n.next;
        } else {
          ok = s.choices.push(Choice{n.next, pos, s.passed.count, s.passedBase, s.groups.count});
          node = n.alt;
        }
        break;
      case VOKMASK_ANY:
        ok = !end && c != '\n';
        consume = true;
        break;
      case VOKMASK_CHAR:
        ok = !end && c == n.value;
        consume = true;
        break;
      case VOKMASK_CLASS: {
        int r = vokmaskClassTest(n.value, text, pos);
        if (r == 0 && !end)
          consume = true;
        else if (r == 1)
          node = n.next;
        else
          ok = false;
        break;
      }
      case VOKMASK_SET:
        ok = !end && vokmaskSetMatches(nodes, node, c, 0);
        consume = true;
        break;
      case VOKMASK_BOL:
        ok = pos == 0 || text[pos - 1] == '\n';
        node = n.next;
        break;
      case VOKMASK_EOL:
        ok = end || c == '\n';
        node = n.next;
        break;
      case VOKMASK_GROUP_OPEN:
      case VOKMASK_GROUP_CLOSE:
        ok = s.groups.push(GroupRecord{n.kind == VOKMASK_GROUP_CLOSE,
                                       static_cast<unsigned char>(n.value),
                                       n.kind == VOKMASK_GROUP_CLOSE ? pos - 1 : pos});
        node = n.next;
        break;
      default: // set members and negations are passed through
        node = n.next;
        break;
      }
      if (ok && consume) {
        ++pos;
        s.passedBase = s.passed.count;
        node = n.next;
        ok = !failedBefore(work, nodes, len, node, pos);
      }
      if (ok) continue;
    }
    if (work->budget < 0) return VOKMASK_NOMATCH;
    if (s.choices.count == 0) return VOKMASK_NOMATCH;
    const Choice ch = s.choices.items[--s.choices.count];
    node = ch.node;
    pos = ch.pos;
    s.passed.count = ch.passedTop;
    s.passedBase = ch.passedBase;
    s.groups.count = ch.groupTop;
  }
}
