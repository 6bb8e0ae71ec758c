// Sequential matcher: depth-first search of the automaton that stops at the
// first success. Choice points, the split nodes passed since the last
// consumed character and the group records of the current path live on
// explicit stacks, so a long text cannot exhaust the call stack; a search
// larger than the step budget reports no match.
#include "controls/mask/internal.h"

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
  int close;  // 0 open, 1 close
  int group;
  int pos;
};

// A growable array of plain records; a failed growth fails the match.
template <typename T>
struct Stack {
  T* items = nullptr;
  int count = 0;
  int capacity = 0;

  bool push(const T& v)
  {
    if (count == capacity) {
      int cap = capacity ? capacity * 2 : 64;
      void* p = std::realloc(items, static_cast<size_t>(cap) * sizeof(T));
      if (!p)
        return false;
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
};

void reportGroups(const Search& s, const char* text, VokMaskGroupCb cb, void* data)
{
  // Empties the list of matches, which the callback commonly fills.
  vokmaskClearMatches();
  int open[64];
  int depth = 0;
  for (int i = 0; i < s.groups.count; ++i) {
    const GroupRecord& r = s.groups.items[i];
    if (!r.close) {
      if (depth < 64)
        open[depth] = r.pos;
      ++depth;
    } else if (depth > 0) {
      --depth;
      if (depth < 64 && r.pos >= open[depth])
        cb(static_cast<signed char>(r.group), open[depth], r.pos, text, data);
    }
  }
}

bool passedBefore(const Search& s, int node)
{
  for (int i = s.passedBase; i < s.passed.count; ++i)
    if (s.passed.items[i] == node)
      return true;
  return false;
}

}  // namespace

int vokmaskMatchSequential(const char* text, int len, const VokMaskNode* nodes, int start,
                           VokMaskGroupCb cb, void* data)
{
  Search s;
  int node = nodes[0].next;
  int pos = start;
  for (long steps = 0;; ++steps) {
    bool ok = steps < VOKMASK_SEQUENTIAL_STEPS;
    if (ok) {
      const VokMaskNode& n = nodes[node];
      bool end = pos >= len;
      signed char c = static_cast<signed char>(text[pos]);
      bool consume = false;
      switch (n.kind) {
      case VOKMASK_JUMP:
        if (n.next == 0) {
          if (cb)
            reportGroups(s, text, cb, data);
          return pos - start;
        }
        if (passedBefore(s, node) || !s.passed.push(node)) {
          ok = false;
        } else if (n.next == n.alt) {
          node = n.next;
        } else {
          ok = s.choices.push(Choice{n.next, pos, s.passed.count, s.passedBase, s.groups.count});
          node = n.alt;
        }
        break;
      case VOKMASK_ANY: ok = !end && c != '\n'; consume = true; break;
      case VOKMASK_CHAR: ok = !end && c == n.value; consume = true; break;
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
        ok = s.groups.push(GroupRecord{n.kind == VOKMASK_GROUP_CLOSE, static_cast<unsigned char>(n.value),
                                       n.kind == VOKMASK_GROUP_CLOSE ? pos - 1 : pos});
        node = n.next;
        break;
      default:  // set members and negations are passed through
        node = n.next;
        break;
      }
      if (ok && consume) {
        ++pos;
        s.passedBase = s.passed.count;
        node = n.next;
      }
      if (ok)
        continue;
    }
    if (!ok && steps >= VOKMASK_SEQUENTIAL_STEPS)
      return VOKMASK_NOMATCH;
    if (s.choices.count == 0)
      return VOKMASK_NOMATCH;
    const Choice ch = s.choices.items[--s.choices.count];
    node = ch.node;
    pos = ch.pos;
    s.passed.count = ch.passedTop;
    s.passedBase = ch.passedBase;
    s.groups.count = ch.groupTop;
  }
}
