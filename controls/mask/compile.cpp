// Compiler of the mask pattern language: recursive descent that lays the
// automaton out in allocation order. Invariant: the last node allocated
// always has the next free index as its successor, so a sequence is simply
// the nodes in order, and "the node before a factor" is the one allocated
// just before the factor's first node.
#include "controls/mask/mask_internal.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"

namespace {

enum {
  kGrowStep = 30,
  kGroupStack = 29, // open groups that may nest
  kMaxGroups = 256, // group numbers fit the one-byte counter
  kMaxDepth = 2000, // nesting of factors, so a hostile pattern cannot exhaust the stack
};

// The compiler's state. It lives in a frame with setjmp, so it holds only
// plain data. An error leaves its words and the position (from 0) in the
// pattern it is about; openAt is the innermost "(" or "{" not yet closed
// (-1 for none), which a pattern that ends too soon leaves unbalanced.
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
  int openAt;
  int openMeta;
  int failure; // VOKMASK_SYNTAX or VOKMASK_NOMEMORY
  int errorAt;
  char error[64];
  std::jmp_buf fail;
};

[[noreturn]] void failAt(Compiler& k, int failure, const char* what, int at) {
  k.failure = failure;
  k.errorAt = at;
  std::snprintf(k.error, sizeof k.error, "%s", what);
  std::longjmp(k.fail, 1);
}

[[noreturn]] void syntaxErrorAt(Compiler& k, const char* what, int at) {
  failAt(k, VOKMASK_SYNTAX, what, at);
}

[[noreturn]] void syntaxError(Compiler& k, const char* what) {
  syntaxErrorAt(k, what, k.pos);
}

// An error naming the metacharacter it is about, as the table has it now.
[[noreturn]] void metaError(Compiler& k, const char* before, int meta, const char* after, int at) {
  char what[sizeof k.error];
  std::snprintf(what, sizeof what, "%s'%c'%s", before, vokmaskMeta(meta), after);
  syntaxErrorAt(k, what, at);
}

[[noreturn]] void unbalanced(Compiler& k, int meta, int at) {
  metaError(k, "unbalanced ", meta, "", at);
}

char cur(const Compiler& k) {
  return k.pattern[k.pos];
}
bool is(const Compiler& k, int meta) {
  return cur(k) != '\0' && cur(k) == vokmaskMeta(meta);
}

int newNode(Compiler& k, int kind, int value, int next, int alt) {
  if (k.free >= k.capacity - 1) {
    if (k.capacity > INT_MAX / 2) syntaxError(k, "pattern too large"); // beyond any mask
    int cap = k.capacity + kGrowStep;
    void* p = vokmaskRealloc(k.nodes, static_cast<size_t>(cap) * sizeof(VokMaskNode));
    // The array as it was stays the compiler's, and is freed with it.
    if (!p) failAt(k, VOKMASK_NOMEMORY, "no memory for the pattern's nodes", k.pos);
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
  if (++k.depth > kMaxDepth) syntaxError(k, "nesting too deep");
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly count digits of base at the read position; every one must
// be a digit and the value must fit a byte. at is the escape's position.
int numericEscape(Compiler& k, int count, int base, int at) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    int d = hexDigit(cur(k));
    if (d < 0 || d >= base)
      syntaxErrorAt(k,
                    base == 8    ? "escape needs 3 octal digits"
                    : base == 16 ? "escape needs 2 hexadecimal digits"
                                 : "escape needs 3 decimal digits",
                    at);
    v = v * base + d;
    ++k.pos;
  }
  if (v > 255) syntaxErrorAt(k, "escape above 255", at);
  return v;
}

// The character after an escape where only e, n and t are special.
char simpleEscape(Compiler& k) {
  char e = cur(k);
  if (e == '\0') metaError(k, "", VOKMASK_M_ESCAPE, " ends the pattern", k.pos - 1);
  ++k.pos;
  switch (e) {
  case 'e': return 27;
  case 'n': return '\n';
  case 't': return '\t';
  default: return e;
  }
}

void escape(Compiler& k) {
  const int at = k.pos;
  ++k.pos; // the escape character
  char e = cur(k);
  if (e == '\0') metaError(k, "", VOKMASK_M_ESCAPE, " ends the pattern", at);
  int cls = vokmaskClassOf(e);
  if (cls >= 0) {
    ++k.pos;
    chain(k, VOKMASK_CLASS, cls);
  } else if (e == 'o') {
    ++k.pos;
    chain(k, VOKMASK_CHAR, numericEscape(k, 3, 8, at));
  } else if (e == 'x') {
    ++k.pos;
    chain(k, VOKMASK_CHAR, numericEscape(k, 2, 16, at));
  } else if (e >= '0' && e <= '9') {
    chain(k, VOKMASK_CHAR, numericEscape(k, 3, 10, at));
  } else {
    chain(k, VOKMASK_CHAR, simpleEscape(k));
  }
}

void set(Compiler& k) {
  const int at = k.pos;
  ++k.pos; // "["
  int head = newNode(k, VOKMASK_SET, 0, 0, 0);
  if (is(k, VOKMASK_M_SET_NOT)) {
    k.nodes[head].alt = 1;
    ++k.pos;
  }
  if (is(k, VOKMASK_M_RANGE)) metaError(k, "", VOKMASK_M_RANGE, " with no first character", k.pos);
  for (;;) {
    char c = cur(k);
    if (c == '\0' || c == '\n') unbalanced(k, VOKMASK_M_SET_OPEN, at);
    if (c == vokmaskMeta(VOKMASK_M_SET_CLOSE)) break;
    if (c == vokmaskMeta(VOKMASK_M_ESCAPE)) {
      ++k.pos;
      newNode(k, VOKMASK_MEMBER, simpleEscape(k), 0, 0);
    } else if (c == vokmaskMeta(VOKMASK_M_RANGE)) {
      const int dash = k.pos;
      ++k.pos;
      char u = cur(k);
      if (u == '\0' || u == '\n' || u == vokmaskMeta(VOKMASK_M_SET_CLOSE))
        metaError(k, "", VOKMASK_M_RANGE, " with no last character", dash);
      if (u == vokmaskMeta(VOKMASK_M_ESCAPE)) {
        ++k.pos;
        u = simpleEscape(k);
      } else {
        ++k.pos;
      }
      // Only a single character can open a range.
      VokMaskNode& lower = k.nodes[k.free - 1];
      if (k.free - 1 == head || lower.kind != VOKMASK_MEMBER)
        metaError(k, "", VOKMASK_M_RANGE, " with no first character", dash);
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

// Where a factor should begin but the pattern has ended.
[[noreturn]] void endedEarly(Compiler& k) {
  if (k.openAt >= 0) unbalanced(k, k.openMeta, k.openAt);
  if (k.pos == 0) syntaxError(k, "empty pattern");
  if (k.pattern[k.pos - 1] == vokmaskMeta(VOKMASK_M_ALT))
    metaError(k, "empty alternative after ", VOKMASK_M_ALT, "", k.pos - 1);
  metaError(k, "nothing after ", VOKMASK_M_NOT, "", k.pos - 1);
}

// A sub-pattern between the opener and closer metacharacters: its start.
int enclosed(Compiler& k, int open, int close) {
  const int savedAt = k.openAt, savedMeta = k.openMeta;
  k.openAt = k.pos;
  k.openMeta = open;
  ++k.pos;
  int start = alternation(k);
  if (!is(k, close)) unbalanced(k, open, k.openAt);
  ++k.pos;
  k.openAt = savedAt;
  k.openMeta = savedMeta;
  return start;
}

int factor(Compiler& k) {
  enter(k);
  int first = k.free;
  int start = first;
  char c = cur(k);
  if (c == '\0') endedEarly(k);
  if (c == vokmaskMeta(VOKMASK_M_OPEN)) {
    start = enclosed(k, VOKMASK_M_OPEN, VOKMASK_M_CLOSE);
  } else if (c == vokmaskMeta(VOKMASK_M_GROUP_OPEN)) {
    if (k.openGroups >= kGroupStack) syntaxError(k, "groups nested too deep");
    if (k.groupCount >= kMaxGroups) syntaxError(k, "too many groups");
    k.hasGroups = true;
    int g = k.groupCount++;
    start = chain(k, VOKMASK_GROUP_OPEN, g);
    k.groups[k.openGroups++] = g;
    enclosed(k, VOKMASK_M_GROUP_OPEN, VOKMASK_M_GROUP_CLOSE);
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
  } else if (c == vokmaskMeta(VOKMASK_M_ALT)) {
    metaError(k, "empty alternative before ", VOKMASK_M_ALT, "", k.pos);
  } else if (c == vokmaskMeta(VOKMASK_M_CLOSE)) {
    metaError(k, "nothing before ", VOKMASK_M_CLOSE, "", k.pos);
  } else if (c == vokmaskMeta(VOKMASK_M_GROUP_CLOSE)) {
    metaError(k, "nothing before ", VOKMASK_M_GROUP_CLOSE, "", k.pos);
  } else if (c == vokmaskMeta(VOKMASK_M_STAR)) {
    metaError(k, "", VOKMASK_M_STAR, " repeats nothing", k.pos);
  } else if (c == vokmaskMeta(VOKMASK_M_PLUS)) {
    metaError(k, "", VOKMASK_M_PLUS, " repeats nothing", k.pos);
  } else if (c == vokmaskMeta(VOKMASK_M_SET_CLOSE)) {
    unbalanced(k, VOKMASK_M_SET_CLOSE, k.pos);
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
  // What else ends a sequence may not stand there: a second repeat or a
  // set's closer.
  char c = cur(k);
  if (!(c == '\0' || c == vokmaskMeta(VOKMASK_M_ALT) || c == vokmaskMeta(VOKMASK_M_CLOSE) ||
        c == vokmaskMeta(VOKMASK_M_GROUP_CLOSE))) {
    if (c == vokmaskMeta(VOKMASK_M_SET_CLOSE)) unbalanced(k, VOKMASK_M_SET_CLOSE, k.pos);
    metaError(k, "", c == vokmaskMeta(VOKMASK_M_STAR) ? VOKMASK_M_STAR : VOKMASK_M_PLUS,
              " after a repeat", k.pos);
  }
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
// 0, or the error's code with its words and position in k.
int parse(Compiler& k) {
  if (setjmp(k.fail) != 0) return k.failure;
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
  if (!pattern || !nodes) return bvFail(BV_REASON_CONTROLS, VOKMASK_SYNTAX, "no pattern");
  Compiler* k = static_cast<Compiler*>(std::calloc(1, sizeof(Compiler)));
  if (!k) return bvFail(BV_REASON_CONTROLS, VOKMASK_NOMEMORY, "no memory for the mask compiler");
  k->pattern = pattern;
  k->free = 1;
  k->capacity = kGrowStep;
  k->openAt = -1;
  k->nodes = static_cast<VokMaskNode*>(vokmaskRealloc(nullptr, kGrowStep * sizeof(VokMaskNode)));
  if (!k->nodes) {
    std::free(k);
    return bvFail(BV_REASON_CONTROLS, VOKMASK_NOMEMORY, "no memory for the pattern's nodes");
  }
  k->nodes[0] = VokMaskNode{0, VOKMASK_JUMP, 0, 0};
  int r = parse(*k);
  VokMaskNode* out = k->nodes;
  if (r != 0) {
    if (r == VOKMASK_NOMEMORY)
      bvFail(BV_REASON_CONTROLS, r, "no memory for the pattern's nodes");
    else
      bvFailFormat(BV_REASON_CONTROLS, r, "%s at %d", k->error, k->errorAt);
    std::free(k);
    std::free(out);
    return r;
  }
  std::free(k);
  *nodes = out;
  return 0;
}
