// Compiler of the text input mask. A repetition prefix appends a "pending"
// node that the next element fills; '#', '@', '*' and classes without a
// prefix are optional single characters, plain characters are required once.
#include "toolkit/win/text_mask_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// The class text being collected, grown as needed.
struct ClassText {
  // Owned here and kept between classes of one pattern; it stays null until the first add, so an
  // empty class hands on a null text with length 0.
  char* text = nullptr;
  int length = 0;
  int capacity = 0;

  bool add(const char* s, int n) {
    // The extra 1 is room for the terminator. Adding 3 characters to an empty buffer needs 4, so 8
    // are allocated.
    if (length + n + 1 > capacity) {
      int cap = (length + n + 1) * 2;
      // The result goes to p first: when realloc fails, text still owns the old block and the
      // destructor frees it.
      void* p = std::realloc(text, static_cast<size_t>(cap));
      if (!p) return false;
      text = static_cast<char*>(p);
      capacity = cap;
    }
    std::memcpy(text + length, s, static_cast<size_t>(n));
    length += n;
    text[length] = '\0';
    return true;
  }
  ~ClassText() { std::free(text); }
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

int vokTextMaskParseCount(const char* pattern, int pos, int* count) {
  int v = 0, digits = 0;
  while (isDigit(pattern[pos])) {
    // Seven digits give at most 9999999, so the value cannot overflow an int. With no digit at
    // all, pos comes back unchanged and the count is 0; callers that need a digit compare
    // positions.
    if (++digits > VOKTEXTMASK_COUNT_DIGITS) return -1;
    v = v * 10 + (pattern[pos] - '0');
    ++pos;
  }
  *count = v;
  return pos;
}

// The link is overwritten, so node must be the tail or the rest of the chain is lost. calloc
// leaves data null, which lets a chain with unfilled nodes be freed.
VokTextMaskNode* vokTextMaskNodeAppend(VokTextMaskNode* node, int a, int b) {
  VokTextMaskNode* n = static_cast<VokTextMaskNode*>(std::calloc(1, sizeof(VokTextMaskNode)));
  if (!n) return nullptr;
  n->minimum = a < b ? a : b;
  n->maximum = a < b ? b : a;
  n->kind = VOKTEXTMASK_CHAR;
  node->next = n;
  return n;
}

int vokTextMaskNodeInitClass(VokTextMaskNode* node, const char* text, int length, int negated) {
  VokTextMaskClass* c = static_cast<VokTextMaskClass*>(std::calloc(1, sizeof(VokTextMaskClass)));
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  // The node is touched only once both blocks exist, so a failure leaves it as it was.
  if (!c || !copy) {
    std::free(c);
    std::free(copy);
    return 0;
  }
  if (length > 0) std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  c->text = copy;
  c->length = length;
  c->negated = negated;
  node->kind = VOKTEXTMASK_CLASS;
  node->data = c;
  return 1;
}

int vokTextMaskNodeInitChar(VokTextMaskNode* node, char c) {
  char* p = static_cast<char*>(std::malloc(1));
  if (!p) return 0;
  *p = c;
  node->kind = VOKTEXTMASK_CHAR;
  node->data = p;
  return 1;
}

// Frees the whole chain, head included. A class owns a second block, its text, which must go
// before the class itself.
void vokTextMaskNodeFree(VokTextMaskNode* head) {
  while (head) {
    VokTextMaskNode* next = head->next;
    if (head->kind == VOKTEXTMASK_CLASS && head->data)
      std::free(static_cast<VokTextMaskClass*>(head->data)->text);
    std::free(head->data);
    std::free(head);
    head = next;
  }
}

namespace {

struct Compiler {
  VokTextMaskNode* head = nullptr;
  VokTextMaskNode* tail = nullptr;
  // Already linked into the chain and equal to tail; it only waits for its content.
  VokTextMaskNode* pending = nullptr;

  // The pending node, or a new optional one.
  VokTextMaskNode* slot() {
    VokTextMaskNode* n = pending ? pending : vokTextMaskNodeAppend(tail, 0, 1);
    pending = nullptr;
    if (n) tail = n;
    return n;
  }
  VokTextMaskNode* append(int a, int b) {
    VokTextMaskNode* n = vokTextMaskNodeAppend(tail, a, b);
    if (n) tail = n;
    return n;
  }
};

bool compileBody(Compiler& k, const char* p, int i) {
  bool inClass = false;
  int negated = 0;
  VokTextMaskNode* classNode = nullptr;
  ClassText cls;
  for (; p[i] != '\0'; ++i) {
    char c = p[i];
    if (c == '#' || c == '@') {
      // Inside a class the set is added as ranges, so [#@] collects 0-9a-zA-Z.
      const char* set = c == '#' ? "0-9" : "a-zA-Z";
      int n = c == '#' ? 3 : 6;
      if (inClass) {
        if (!cls.add(set, n)) return false;
      } else {
        VokTextMaskNode* node = k.slot();
        if (!node || !vokTextMaskNodeInitClass(node, set, n, 0)) return false;
      }
    } else if (c == '*') {
      if (inClass) {
        if (!cls.add("*", 1)) return false;
      } else {
        VokTextMaskNode* node = k.slot();
        // A zero character is the mark for "any character" that the checker tests for.
        if (!node || !vokTextMaskNodeInitChar(node, 0)) return false;
      }
    } else if (c == '[') {
      if (inClass) return false;
      classNode = k.slot();
      if (!classNode) return false;
      inClass = true;
      negated = 0;
      // Only the length is reset; the buffer is reused by the next class.
      cls.length = 0;
      if (p[i + 1] == '~') {
        negated = 1;
        ++i;
      }
    } else if (c == ']') {
      if (!inClass || k.pending) return false;
      if (!vokTextMaskNodeInitClass(classNode, cls.text, cls.length, negated)) return false;
      inClass = false;
    } else if (c == '\\' && inClass) {
      if (p[i + 1] == '\0') return false; // the pattern ends inside the class
      if (!cls.add(&p[i + 1], 1)) return false;
      ++i;
    } else if (c == '\\') {
      // An escape cannot follow a repetition prefix, so neither two prefixes in a row nor an
      // escaped character after one compiles.
      if (k.pending || p[i + 1] == '\0') return false;
      char e = p[i + 1];
      if (e == '(') {
        int m, n;
        int j = vokTextMaskParseCount(p, i + 2, &m);
        if (j < 0 || j == i + 2 || p[j] != '-') return false;
        int l = vokTextMaskParseCount(p, j + 1, &n);
        if (l < 0 || l == j + 1 || p[l] != ')') return false;
        k.pending = k.append(m, n);
        if (!k.pending) return false;
        // In \(2-4)# this is the index of ')', 5, and the loop's own step moves on to '#'.
        i = l;
      } else if (isDigit(e)) {
        int n;
        int j = vokTextMaskParseCount(p, i + 1, &n);
        if (j < 0) return false;
        k.pending = k.append(0, n);
        if (!k.pending) return false;
        // For \12# j is 3, so i becomes 2 and the loop's step lands on '#'.
        i = j - 1;
      } else {
        VokTextMaskNode* node = k.append(1, 1);
        if (!node || !vokTextMaskNodeInitChar(node, e)) return false;
        ++i;
      }
    } else if (inClass) {
      if (!cls.add(&c, 1)) return false;
    } else {
      VokTextMaskNode* node = k.pending ? k.pending : k.append(1, 1);
      k.pending = nullptr;
      if (!node || !vokTextMaskNodeInitChar(node, c)) return false;
    }
  }
  // An unclosed class or a prefix with nothing after it fails the whole pattern.
  return !inClass && !k.pending;
}

} // namespace

// Null for a null or malformed pattern or when memory runs out; otherwise the caller owns the
// chain and releases it with vokTextMaskNodeFree.
VokTextMaskNode* vokTextMaskCompile(const char* pattern) {
  if (!pattern) return nullptr;
  Compiler k;
  k.head = static_cast<VokTextMaskNode*>(std::calloc(1, sizeof(VokTextMaskNode)));
  if (!k.head) return nullptr;
  int start = 0;
  k.head->kind = VOKTEXTMASK_HEAD;
  if (pattern[0] == '$') {
    // The checker collects forced characters only under the other head kind, so a leading '$'
    // turns filling in off.
    k.head->kind = VOKTEXTMASK_HEAD_NOFILL;
    start = 1;
  }
  k.tail = k.head;
  if (!compileBody(k, pattern, start)) {
    vokTextMaskNodeFree(k.head);
    return nullptr;
  }
  return k.head;
}
