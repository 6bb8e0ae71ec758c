// Compiler of the mask pattern language: recursive descent that lays the
// automaton out in allocation order. Invariant: the last node allocated
// always has the next free index as its successor, so a sequence is simply
// the nodes in order, and "the node before a factor" is the one allocated
// just before the factor's first node.
#include "controls/mask/mask_internal.h"

#include <climits>
#include <csetjmp>
#include <cstdlib>

namespace {

enum {
  kGrowStep = 30,
  kGroupStack = 29, // open groups that may nest
  kMaxGroups = 256, // group numbers fit the one-byte counter
  kMaxDepth = 2000, // nesting of factors, so a hostile pattern cannot exhaust the stack
};

// The compiler's state. It lives in a frame with setjmp, so it holds only
// plain data.
struct Compiler {
  const char* pattern;
  int pos;
  int free;
  int capacity;
  VokMaskNode* nodes;
  int groups[kGroupStack];
  int openGroups;
  int groupCount;
  bool hasGroups;
  int depth;
  std::jmp_buf fail;
};

[[noreturn]] void syntaxError(Compiler& k) {
  std::longjmp(k.fail, 1);
}

char cur(const Compiler& k) {
  return k.pattern[k.pos];
}
bool is(const Compiler& k, int meta) {
  return cur(k) != '\0' && cur(k) == vokmaskMeta(meta);
}

int newNode(Compiler& k, int kind, int value, int next, int alt) {
  if (k.free >= k.capacity - 1) {
    if (k.capacity > INT_MAX / 2) syntaxError(k); // far beyond any pattern a mask can hold
    int cap = k.capacity + kGrowStep;
    void* p = vokmaskRealloc(k.nodes, static_cast<size_t>(cap) * sizeof(VokMaskNode));
    if (!p) vokmaskOutOfMemory();
    k.nodes = static_cast<VokMaskNode*>(p);
    k.capacity = cap;
  }
  int i = k.free++;
  k.nodes[i].value = static_cast<signed char>(value);
  k.nodes[i].kind = kind;
  k.nodes[i].next = next;
  k.nodes[i].alt = alt;
  return i;
}

// A node whose successor is the next one allocated.
int chain(Compiler& k, int kind, int value) {
  return newNode(k, kind, value, k.free + 1, k.free + 1);
}

void redirect(Compiler& k, int node, int from, int to) {
  if (node < 1) return; // the header is filled in at the end
  VokMaskNode& n = k.nodes[node];
  if (n.next == from) n.next = to;
  if (n.alt == from) n.alt = to;
}

void enter(Compiler& k) {
  if (++k.depth > kMaxDepth) syntaxError(k);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly count digits of base at the read position; every one must
// be a digit and the value must fit a byte.
int numericEscape(Compiler& k, int count, int base) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    int d = hexDigit(cur(k));
    if (d < 0 || d >= base) syntaxError(k);
    v = v * base + d;
    ++k.pos;
  }
  if (v > 255) syntaxError(k);
  return v;
}

// The character after an escape where only e, n and t are special.
char simpleEscape(Compiler& k) {
  char e = cur(k);
  if (e == '\0') syntaxError(k);
  ++k.pos;
  switch (e) {
  case 'e': return 27;
  case 'n': return '\n';
  case 't': return '\t';
  default: return e;
  }
}

void escape(Compiler& k) {
  ++k.pos; // the escape character
  char e = cur(k);
  if (e == '\0') syntaxError(k);
  int cls = vokmaskClassOf(e);
  if (cls >= 0) {
    ++k.pos;
    chain(k, VOKMASK_CLASS, cls);
  } else if (e == 'o') {
    ++k.pos;
    chain(k, VOKMASK_CHAR, numericEscape(k, 3, 8));
  } else if (e == 'x') {
    ++k.pos;
    chain(k, VOKMASK_CHAR, numericEscape(k, 2, 16));
  } else if (e >= '0' && e <= '9') {
    chain(k, VOKMASK_CHAR, numericEscape(k, 3, 10));
  } else {
    chain(k, VOKMASK_CHAR, simpleEscape(k));
  }
}

void set(Compiler& k) {
  ++k.pos; // "["
  int head = newNode(k, VOKMASK_SET, 0, 0, 0);
  if (is(k, VOKMASK_M_SET_NOT)) {
    k.nodes[head].alt = 1;
    ++k.pos;
  }
  if (is(k, VOKMASK_M_RANGE)) syntaxError(k);
  for (;;) {
    char c = cur(k);
    if (c == '\0' || c == '\n') syntaxError(k);
    if (c == vokmaskMeta(VOKMASK_M_SET_CLOSE)) break;
    if (c == vokmaskMeta(VOKMASK_M_ESCAPE)) {
      ++k.pos;
      newNode(k, VOKMASK_MEMBER, simpleEscape(k), 0, 0);
    } else if (c == vokmaskMeta(VOKMASK_M_RANGE)) {
      ++k.pos;
      char u = cur(k);
      if (u == '\0' || u == '\n' || u == vokmaskMeta(VOKMASK_M_SET_CLOSE)) syntaxError(k);
      if (u == vokmaskMeta(VOKMASK_M_ESCAPE)) {
        ++k.pos;
        u = simpleEscape(k);
      } else {
        ++k.pos;
      }
      // Only a single character can open a range.
      VokMaskNode& lower = k.nodes[k.free - 1];
      if (k.free - 1 == head || lower.kind != VOKMASK_MEMBER) syntaxError(k);
      lower.kind = VOKMASK_RANGE;
      lower.next = static_cast<signed char>(u);
      lower.alt = 0;
    } else if (c == vokmaskMeta(VOKMASK_M_BOL)) {
      ++k.pos;
      newNode(k, VOKMASK_BOL, 1, 0, 0);
    } else if (c == vokmaskMeta(VOKMASK_M_EOL)) {
      ++k.pos;
      newNode(k, VOKMASK_EOL, 1, 0, 0);
    } else {
      ++k.pos;
      newNode(k, VOKMASK_MEMBER, c, 0, 0);
    }
  }
  ++k.pos; // "]"
  int end = chain(k, VOKMASK_JUMP, 0);
  k.nodes[head].next = end;
}

int alternation(Compiler& k);

int factor(Compiler& k) {
  enter(k);
  int first = k.free;
  int start = first;
  char c = cur(k);
  if (c == '\0') syntaxError(k);
  if (c == vokmaskMeta(VOKMASK_M_OPEN)) {
    ++k.pos;
    start = alternation(k);
    if (!is(k, VOKMASK_M_CLOSE)) syntaxError(k);
    ++k.pos;
  } else if (c == vokmaskMeta(VOKMASK_M_GROUP_OPEN)) {
    if (k.openGroups >= kGroupStack || k.groupCount >= kMaxGroups) syntaxError(k);
    ++k.pos;
    k.hasGroups = true;
    int g = k.groupCount++;
    start = chain(k, VOKMASK_GROUP_OPEN, g);
    k.groups[k.openGroups++] = g;
    alternation(k);
    if (!is(k, VOKMASK_M_GROUP_CLOSE)) syntaxError(k);
    ++k.pos;
    chain(k, VOKMASK_GROUP_CLOSE, k.groups[--k.openGroups]);
  } else if (c == vokmaskMeta(VOKMASK_M_DOT)) {
    ++k.pos;
    chain(k, VOKMASK_ANY, 1);
  } else if (c == vokmaskMeta(VOKMASK_M_NOT)) {
    ++k.pos;
    int r = newNode(k, VOKMASK_NOT_BEGIN, 1, 0, 0);
    int inner = factor(k);
    int end = chain(k, VOKMASK_NOT_END, 1);
    k.nodes[r].next = inner;
    k.nodes[r].alt = end;
  } else if (c == vokmaskMeta(VOKMASK_M_BOL)) {
    ++k.pos;
    chain(k, VOKMASK_BOL, 1);
  } else if (c == vokmaskMeta(VOKMASK_M_EOL)) {
    ++k.pos;
    chain(k, VOKMASK_EOL, 1);
  } else if (c == vokmaskMeta(VOKMASK_M_SET_OPEN)) {
    set(k);
  } else if (c == vokmaskMeta(VOKMASK_M_ESCAPE)) {
    escape(k);
  } else if (c == vokmaskMeta(VOKMASK_M_ALT) || c == vokmaskMeta(VOKMASK_M_CLOSE) ||
             c == vokmaskMeta(VOKMASK_M_STAR) || c == vokmaskMeta(VOKMASK_M_SET_CLOSE) ||
             c == vokmaskMeta(VOKMASK_M_GROUP_CLOSE) || c == vokmaskMeta(VOKMASK_M_PLUS)) {
    syntaxError(k);
  } else {
    ++k.pos;
    chain(k, VOKMASK_CHAR, c);
  }

  // One postfix at most; the split's "alt" enters the factor, so the
  // sequential matcher is greedy.
  if (is(k, VOKMASK_M_STAR)) {
    ++k.pos;
    int s = newNode(k, VOKMASK_JUMP, 0, k.free + 1, start);
    redirect(k, first - 1, start, s);
    start = s;
  } else if (is(k, VOKMASK_M_QUESTION)) {
    ++k.pos;
    int s = newNode(k, VOKMASK_JUMP, 0, k.free + 1, start);
    redirect(k, first - 1, start, s);
    redirect(k, s - 1, s, s + 1);
    chain(k, VOKMASK_JUMP, 0);
    start = s;
  } else if (is(k, VOKMASK_M_PLUS)) {
    ++k.pos;
    newNode(k, VOKMASK_JUMP, 0, k.free + 1, start);
  }
  --k.depth;
  return start;
}

bool endsSequence(const Compiler& k) {
  char c = cur(k);
  return c == '\0' || c == vokmaskMeta(VOKMASK_M_ALT) || c == vokmaskMeta(VOKMASK_M_CLOSE) ||
         c == vokmaskMeta(VOKMASK_M_STAR) || c == vokmaskMeta(VOKMASK_M_SET_CLOSE) ||
         c == vokmaskMeta(VOKMASK_M_GROUP_CLOSE) || c == vokmaskMeta(VOKMASK_M_PLUS);
}

int sequence(Compiler& k) {
  int start = factor(k);
  while (!endsSequence(k))
    factor(k);
  char c = cur(k);
  if (!(c == '\0' || c == vokmaskMeta(VOKMASK_M_ALT) || c == vokmaskMeta(VOKMASK_M_CLOSE) ||
        c == vokmaskMeta(VOKMASK_M_GROUP_CLOSE)))
    syntaxError(k);
  return start;
}

int alternation(Compiler& k) {
  enter(k);
  int first = k.free;
  int x = sequence(k);
  if (is(k, VOKMASK_M_ALT)) {
    ++k.pos;
    int s = newNode(k, VOKMASK_JUMP, 0, 0, 0);
    redirect(k, first - 1, x, s);
    int y = alternation(k);
    int meet = chain(k, VOKMASK_JUMP, 0);
    redirect(k, s - 1, s, meet);
    k.nodes[s].next = x;
    k.nodes[s].alt = y;
    x = s;
  }
  --k.depth;
  return x;
}

// Runs the parse in a frame of its own: everything it touches lives in k.
int parse(Compiler& k) {
  if (setjmp(k.fail) != 0) return -1;
  int start = alternation(k);
  k.nodes[0].value = k.hasGroups ? 'd' : 'e';
  k.nodes[0].kind = VOKMASK_JUMP;
  k.nodes[0].next = start;
  newNode(k, VOKMASK_JUMP, 0, 0, 0);
  k.nodes[0].alt = k.free;
  return 0;
}

} // namespace

int vokmaskCompile(const char* pattern, VokMaskNode** nodes) {
  if (nodes) *nodes = nullptr;
  if (!pattern || !nodes) return VOKMASK_SYNTAX;
  Compiler* k = static_cast<Compiler*>(std::calloc(1, sizeof(Compiler)));
  if (!k) return VOKMASK_NOMEMORY;
  k->pattern = pattern;
  k->free = 1;
  k->capacity = kGrowStep;
  k->nodes = static_cast<VokMaskNode*>(vokmaskRealloc(nullptr, kGrowStep * sizeof(VokMaskNode)));
  if (!k->nodes) {
    std::free(k);
    return VOKMASK_NOMEMORY;
  }
  k->nodes[0] = VokMaskNode{0, VOKMASK_JUMP, 0, 0};
  int r = parse(*k);
  VokMaskNode* out = k->nodes;
  std::free(k);
  if (r != 0) {
    std::free(out);
    return VOKMASK_SYNTAX;
  }
  *nodes = out;
  return 0;
}
