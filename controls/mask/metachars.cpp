// The replaceable metacharacter table and the class table of the mask
// pattern language. The compiler reads the table at every use, so a change
// applies to patterns compiled afterwards.
#include "controls/mask/mask_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kDefaultMeta[VOKMASK_M_COUNT + 1] = "|*+()[]-^/.?^${}~";
char gMeta[VOKMASK_M_COUNT];
bool gMetaReady = false;

void ensureMeta() {
  if (!gMetaReady) {
    std::memcpy(gMeta, kDefaultMeta, VOKMASK_M_COUNT);
    gMetaReady = true;
  }
}

bool isWord(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isBlank(unsigned char c) {
  return c == '\t' || c == '\n' || c == ' ' || c == 255;
}

const char kClassLetters[VOKMASK_CLASS_COUNT + 1] = "wWdDSsblL";

void* defaultRealloc(void* old, size_t size) {
  return std::realloc(old, size);
}

} // namespace

VokMaskRealloc vokmaskRealloc = defaultRealloc;

char vokmaskMeta(int index) {
  ensureMeta();
  return gMeta[index];
}

void vokmaskMetaReset() {
  gMetaReady = false;
  ensureMeta();
}

int vokmaskSetMetachar(int index, char c) {
  // The zero byte ends every pattern; as a metacharacter it would make the
  // compiler step past the end, so it is refused like a bad index.
  if (index < 0 || index >= VOKMASK_M_COUNT || c == '\0') return 0;
  ensureMeta();
  gMeta[index] = c;
  return 1;
}

int vokmaskClassOf(char letter) {
  for (int i = 0; i < VOKMASK_CLASS_COUNT; ++i)
    if (kClassLetters[i] == letter) return i;
  return -1;
}

int vokmaskClassTest(int cls, const char* text, int pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  bool end = c == 0;
  bool in;
  switch (cls) {
  case 0: in = isWord(c); break;
  case 1: in = !end && !isWord(c); break;
  case 2: in = isDigit(c); break;
  case 3: in = !end && !isDigit(c); break;
  case 4: in = !end && !isBlank(c); break;
  case 5: in = isBlank(c); break;
  case VOKMASK_CLASS_BOUNDARY: {
    bool before = pos > 0 && isWord(static_cast<unsigned char>(text[pos - 1]));
    return before != isWord(c) ? 1 : 2;
  }
  case 7: in = isLetter(c); break;
  case 8: in = !end && !isLetter(c); break;
  default: return 2;
  }
  return in ? 0 : 2;
}

bool vokmaskSetMatches(const VokMaskNode* nodes, int head, signed char c, int casei) {
  if (casei) c = vokmaskLower(c);
  bool member = false;
  vokmaskSetMembers(nodes, head, casei, [&](signed char lo, signed char hi) {
    member = lo <= c && c <= hi;
    return member;
  });
  return member != (nodes[head].alt != 0);
}
