// The parallel matcher's remembered steps. What one step does depends only
// on the set of nodes waiting, the kind of the character before (start or
// newline, word, other) and the class of the character itself (bytes that
// every node of the pattern treats alike share a class), so each state of
// this automaton is such a set with its kind before, and each step is
// worked out once by the step-by-step matcher and looked up afterwards.
// States that loop on themselves skip the run of bytes they stay on.
//
// Automata live in a small process-wide cache keyed by the pattern's nodes
// (their content, not their address, so a freed and reused array cannot
// answer for another pattern). Memory is bounded: when an automaton is full
// the run goes on step by step, and it starts afresh at its next match.
#include "controls/mask/mask_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// A transition word: the row offset of the next state (its index shifted
// by the row's width, a power of two at least the number of classes),
// kMatched when the pattern matched at the position of the character, kDead
// when no node is left.
constexpr uint32_t kMatched = 0x40000000u;
constexpr uint32_t kOffset = 0x3fffffffu;
constexpr uint32_t kDead = kOffset;
constexpr uint32_t kUnknown = 0xffffffffu;
// A pair word: the state two steps on, kPairDead where no node is left
// after the first or the second step, kPairSlow where the two steps are
// taken one by one (a state staying on itself on the way), kPairUnknown
// before it is worked out.
constexpr uint32_t kPairUnknown = 0xffffffffu;
constexpr uint32_t kPairSlow = 0xfffffffeu;
constexpr uint32_t kPairDead = 0xfffffffdu;
// Pair flags: matched before the first byte, before the second; dead after
// the first.
constexpr unsigned kPairMatch0 = 1, kPairMatch1 = 2, kPairDies0 = 4;

// Lane bytes of the shuffled steps: states 0 .. kLaneStates - 1 have a
// lane; a step that dies goes to the dead lane, one the shuffles cannot take
// (unknown, to a state without a lane, or a state staying on itself, whose
// run is better skipped) to the stop lane, both of which keep to themselves.
// The shuffle reads only bits 0-3 (and 7) of a lane, so the flags ride along.
constexpr unsigned char kLaneFlag = 0x10; // matched before the byte
constexpr unsigned char kLaneLeave = 0x40;
constexpr int kLaneStates = 14;
constexpr unsigned char kLaneDead = kLaneLeave | 14;
constexpr unsigned char kLaneStop = kLaneLeave | 15;
// Pair lanes: matched before the second byte too, and dead after the first
// or the second byte; states 0 .. kPairLaneStates - 1 have a lane.
constexpr unsigned char kLaneFlag1 = 0x20;
constexpr int kPairLaneStates = 13;
constexpr unsigned char kLaneDead0 = kLaneLeave | 13;
constexpr unsigned char kLaneDead1 = kLaneLeave | 14;
// Bytes of a match taken one a shuffle before the pairs begin.
constexpr int kFirstBytes = 16;

enum {
  kMaxNodes = 1000,    // larger patterns run step by step
  kFirstStates = 16,   // states room, doubled as needed up to kMaxStates
  kMaxStates = 4096,   // beyond: step by step until the next match
  kMaxPool = 1 << 18,  // node indexes of all the states' sets
  kMaxSteps = 1 << 20, // states x row width: at most 4 MB of steps
  kPairShift = 4,      // two steps at once for up to 16 classes
  kMaxPairs = 1 << 18, // states x pairs of classes: at most 1.25 MB
  kCacheEntries = 8,   // patterns remembered
  kNoStay = -1,        // a state whose self loop is not worth skipping
  kStayUntried = -2,
  kRequiredScan = 256, // patterns up to this many nodes look for a required literal
};

// A character standing for each kind before, put in front of a step's text.
const char kBeforeChar[3] = {'\n', 'a', ' '};

// The kind of a byte as the one before the next: 0 newline, 1 word
// character, 2 other; worked out once for the process.
int kindOf(unsigned char c) {
  static unsigned char table[256];
  static bool ready = false;
  if (!ready) {
    for (int b = 0; b < 256; ++b) {
      const char one = static_cast<char>(b);
      table[b] = b == '\n' ? 0 : vokmaskClassTest(0, &one, 0) == 0 && b != 0 ? 1 : 2;
    }
    ready = true;
  }
  return table[c];
}

// Nodes that take a character (the word boundary takes none).
bool consumesAny(int kind, int value) {
  return kind == VOKMASK_CHAR || kind == VOKMASK_ANY || kind == VOKMASK_SET ||
         (kind == VOKMASK_CLASS && value != VOKMASK_CLASS_BOUNDARY);
}

template <typename T> bool grow(T*& p, size_t count) {
  void* q = std::realloc(p, count * sizeof(T));
  if (!q) return false;
  p = static_cast<T*>(q);
  return true;
}

// A set of bytes as a few ranges lo .. lo + width (count 0: not so few),
// so that sixteen bytes at a time can be tested against it.
enum { kMaxRanges = 4 };
struct ByteRanges {
  int count;
  unsigned char lo[kMaxRanges];
  unsigned char width[kMaxRanges];
};

// The ranges of the bytes 1..255 set in `in`; count 0 when there are more.
ByteRanges rangesOf(const unsigned char* in) {
  ByteRanges r{};
  for (int b = 1; b < 256; ++b) {
    if (!in[b] || (b > 1 && in[b - 1])) continue;
    int e = b;
    while (e + 1 < 256 && in[e + 1])
      ++e;
    if (r.count == kMaxRanges) return ByteRanges{};
    r.lo[r.count] = static_cast<unsigned char>(b);
    r.width[r.count] = static_cast<unsigned char>(e - b);
    ++r.count;
  }
  return r;
}

bool inRanges(const ByteRanges& r, unsigned char b) {
  for (int i = 0; i < r.count; ++i)
    if (static_cast<unsigned char>(b - r.lo[i]) <= r.width[i]) return true;
  return false;
}

#if defined(__SSE2__)
// The ranges made ready to test sixteen bytes at once: a byte is in a range
// when its distance above lo, saturated down by the width, is 0, and the
// smallest of those over the ranges tells any of them.
struct RangeTest {
  __m128i lo[kMaxRanges], width[kMaxRanges];
  int count;
  explicit RangeTest(const ByteRanges& r) : count(r.count) {
    for (int i = 0; i < r.count; ++i) {
      lo[i] = _mm_set1_epi8(static_cast<char>(r.lo[i]));
      width[i] = _mm_set1_epi8(static_cast<char>(r.width[i]));
    }
  }
  // 0xFF for each byte of x in the ranges.
  __m128i in(__m128i x) const {
    __m128i d = _mm_set1_epi8(-1);
    for (int i = 0; i < count; ++i)
      d = _mm_min_epu8(d, _mm_subs_epu8(_mm_sub_epi8(x, lo[i]), width[i]));
    return _mm_cmpeq_epi8(d, _mm_setzero_si128());
  }
};

__m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// The first position from pos on whose byte is in the ranges (wanted) or
// outside them (not wanted); len when there is none.
int scanRanges(const ByteRanges& r, const unsigned char* t, int pos, int len, bool wanted) {
#if defined(__SSE2__)
  const RangeTest test(r);
  const int flip = wanted ? 0 : 0xFFFF;
  for (; pos + 16 <= len; pos += 16) {
    const int bits = _mm_movemask_epi8(test.in(load16(t + pos))) ^ flip;
    if (bits) return pos + __builtin_ctz(static_cast<unsigned>(bits));
  }
#endif
  while (pos < len && inRanges(r, t[pos]) != wanted)
    ++pos;
  return pos;
}

} // namespace

struct VokMaskAutomaton {
  VokMaskNode* nodes; // a copy of the pattern
  int total;
  int casei;
  int users;
  unsigned long lastUse;
  unsigned long id; // unique over the process, so a stale pointer is told apart

  unsigned char cls[256];
  unsigned char rep[256];   // a byte of each class
  unsigned char kinds[256]; // the kind of a byte as the one before
  int classes;
  int shift; // rows are 1 << shift words wide

  int states;
  int capacity;
  bool full;
  uint32_t* rows; // capacity rows of 1 << shift words
  // Two steps at once, for patterns of few classes: a pair word and flags
  // for each state
  // and each pair of classes, a column of capacity words per pair of
  // classes, so that the pair's column is found from the bytes alone and
  // the state's word in it by the state; null when the pattern has too many
  // classes or states for them.
  uint32_t* pairs;
  unsigned char* pairFlags;
  // The column of a pair of bytes: pairFirst of the first plus pairSecond
  // of the second (their classes shifted by the row width and the
  // capacity's width), set again when the capacity changes.
  uint32_t pairFirst[256];
  uint32_t pairSecond[256];
  int* setStart; // per state: its set in pool
  int* setSize;
  unsigned char* before;
  signed char* endMatch; // -1 not yet known, else 0 or 1
  int* stay;             // kStayUntried, kNoStay or the index of its record in stays
  uint32_t* stayWord;    // the self step those bytes take
  int* pool;
  int poolUsed;
  int poolCapacity;
  struct Stay {
    unsigned char bytes[256];
    ByteRanges ranges;
  } * stays;
  int staysUsed;
  int staysCapacity;
  int* hash; // state + 1, 0 free; 2 x capacity slots
  int start[3];
  // The first states' steps as byte shuffles (null where the processor has
  // no byte shuffle): for each byte, the lane of each state holds the lane
  // of its next state, kLaneFlag when the pattern matched before the byte,
  // kLaneDead or kLaneStop where the run leaves the shuffles. The state's
  // chain is then one shuffle per byte instead of a chain of loads.
  unsigned char* lanes;
  // The same for two bytes a shuffle where the processor can tell the
  // classes of many bytes at once and the pattern has at most 16 classes:
  // a row for each pair of classes, the lane of each state holding the lane
  // two steps on, with a flag for a match before each byte and a dead lane
  // for each byte the run may die at.
  unsigned char* pairLanes;
  // Which of the two the processor allows (0: neither). They are made when
  // the automaton is met again, from the steps learned so far: a pattern
  // checked once does not pay for them.
  int laneKind;

  // Working lists for the steps the automaton learns.
  VokMaskList cur;
  VokMaskList nxt;

  // What a search needs: the bytes a match can start with, whether a match
  // can start anywhere (it may be empty or begin with a zero-width test
  // only), and a literal every match contains (both cases with casei).
  bool first[256];
  // The same bytes as a few ranges.
  ByteRanges firstRanges;
  bool anywhere;
  int required[2];
  // A literal every match holds at the same distance from its start (0:
  // none found), both cases with casei.
  int anchorAt;
  int anchor[2];
};

namespace {} // namespace

bool vokmaskWideCompare = true;
int vokmaskShuffleSteps = 2;

namespace {

VokMaskAutomaton* gCache[kCacheEntries];
unsigned long gUses = 0;
unsigned long gMade = 0;
int gLastFound = 0;

static_assert(sizeof(VokMaskNode) == 16 && offsetof(VokMaskNode, kind) == 4 &&
                  offsetof(VokMaskNode, next) == 8 && offsetof(VokMaskNode, alt) == 12,
              "nodes are compared as 16-byte words");

// Every lookup of a pattern compares its nodes with the cached copy, so
// the compare is a pass of 16-byte words (32-byte where the processor has
// them) without a branch per node; the three bytes after the value are
// padding and left out.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) bool sameNodesWide(const VokMaskNode* a, const VokMaskNode* b,
                                                   int total) {
  const __m256i* p = reinterpret_cast<const __m256i*>(a);
  const __m256i* q = reinterpret_cast<const __m256i*>(b);
  __m256i diff = _mm256_setzero_si256(), diff2 = _mm256_setzero_si256();
  int i = 0;
  for (; 2 * i + 4 <= total; i += 2) {
    diff = _mm256_or_si256(diff,
                           _mm256_xor_si256(_mm256_loadu_si256(p + i), _mm256_loadu_si256(q + i)));
    diff2 = _mm256_or_si256(
        diff2, _mm256_xor_si256(_mm256_loadu_si256(p + i + 1), _mm256_loadu_si256(q + i + 1)));
  }
  diff = _mm256_or_si256(diff, diff2);
  __m128i rest = _mm_or_si128(_mm256_castsi256_si128(diff), _mm256_extracti128_si256(diff, 1));
  const __m128i* p16 = reinterpret_cast<const __m128i*>(a);
  const __m128i* q16 = reinterpret_cast<const __m128i*>(b);
  for (int k = 2 * i; k < total; ++k)
    rest = _mm_or_si128(rest, _mm_xor_si128(_mm_loadu_si128(p16 + k), _mm_loadu_si128(q16 + k)));
  const __m128i padding = _mm_setr_epi8(0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  rest = _mm_andnot_si128(padding, rest);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(rest, _mm_setzero_si128())) == 0xFFFF;
}
#endif

bool sameNodes(const VokMaskNode* a, const VokMaskNode* b, int total) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && vokmaskWideCompare) return sameNodesWide(a, b, total);
#endif
#if defined(__SSE2__)
  const __m128i* p = reinterpret_cast<const __m128i*>(a);
  const __m128i* q = reinterpret_cast<const __m128i*>(b);
  __m128i diff = _mm_setzero_si128(), diff2 = _mm_setzero_si128();
  int i = 0;
  for (; i + 2 <= total; i += 2) {
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(p + i), _mm_loadu_si128(q + i)));
    diff2 =
        _mm_or_si128(diff2, _mm_xor_si128(_mm_loadu_si128(p + i + 1), _mm_loadu_si128(q + i + 1)));
  }
  if (i < total)
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(p + i), _mm_loadu_si128(q + i)));
  diff = _mm_or_si128(diff, diff2);
  const __m128i padding = _mm_setr_epi8(0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  diff = _mm_andnot_si128(padding, diff);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
#else
  for (int i = 0; i < total; ++i)
    if (a[i].value != b[i].value || a[i].kind != b[i].kind || a[i].next != b[i].next ||
        a[i].alt != b[i].alt)
      return false;
  return true;
#endif
}

void destroy(VokMaskAutomaton* a) {
  if (!a) return;
  std::free(a->nodes);
  std::free(a->rows);
  std::free(a->pairs);
  std::free(a->pairFlags);
  std::free(a->lanes);
  std::free(a->pairLanes);
  std::free(a->setStart);
  std::free(a->setSize);
  std::free(a->before);
  std::free(a->endMatch);
  std::free(a->stay);
  std::free(a->stayWord);
  std::free(a->pool);
  std::free(a->stays);
  std::free(a->hash);
  std::free(a->cur.entries);
  std::free(a->cur.marks);
  std::free(a->nxt.entries);
  std::free(a->nxt.marks);
  std::free(a);
}

// A set of bytes, one bit each.
struct ByteSet {
  uint64_t w[4];
  bool has(int b) const { return (w[b >> 6] >> (b & 63)) & 1; }
  void add(int b) { w[b >> 6] |= uint64_t{1} << (b & 63); }
  bool empty() const { return !(w[0] | w[1] | w[2] | w[3]); }
};

// The bytes each class of the language takes (the end of the text never),
// asked of the class predicate once for the process.
const ByteSet& classBytes(int cls) {
  static ByteSet table[VOKMASK_CLASS_COUNT];
  static bool ready = false;
  if (!ready) {
    for (int k = 0; k < VOKMASK_CLASS_COUNT; ++k) {
      table[k] = ByteSet{};
      for (int b = 1; b < 256; ++b) {
        const char text[2] = {static_cast<char>(b), 0};
        if (vokmaskClassTest(k, text, 0) == 0) table[k].add(b);
      }
    }
    ready = true;
  }
  return table[cls];
}

// The bytes 1..255 that node n takes in a step (the end of the text is
// never taken), by the rule of the step-by-step matcher's step.
ByteSet takenBy(const VokMaskAutomaton* a, int n) {
  const VokMaskNode& node = a->nodes[n];
  if (node.kind == VOKMASK_CLASS) {
    if (node.value >= 0 && node.value < VOKMASK_CLASS_COUNT) return classBytes(node.value);
    return ByteSet{};
  }
  ByteSet out{};
  auto ask = [&](int b) {
    signed char c = static_cast<signed char>(b);
    if (b != 0 && vokmaskTakes(a->nodes, n, a->casei ? vokmaskLower(c) : c, a->casei)) out.add(b);
  };
  if (node.kind == VOKMASK_CHAR) {
    // Only the literal and the other case of its letter can be taken.
    const int v = static_cast<unsigned char>(node.value);
    ask(v);
    if ((v | 0x20) >= 'a' && (v | 0x20) <= 'z') ask(v ^ 0x20);
    return out;
  }
  if (node.kind == VOKMASK_SET) {
    // Member by member over the bytes, as membership is decided.
    const bool casei = a->casei != 0;
    vokmaskSetMembers(a->nodes, n, a->casei, [&](signed char lo, signed char hi) {
      for (int b = 1; b < 256; ++b) {
        const signed char c = static_cast<signed char>(b);
        const signed char f = casei ? vokmaskLower(c) : c;
        if (lo <= f && f <= hi) out.add(b);
      }
      return false;
    });
    if (node.alt != 0)
      for (int k = 0; k < 4; ++k)
        out.w[k] = ~out.w[k] & (k == 0 ? ~uint64_t{1} : ~uint64_t{0});
    return out;
  }
  for (int b = 1; b < 256; ++b)
    ask(b);
  return out;
}

// What the nodes take, worked out once while an automaton is made.
struct Taken {
  const VokMaskAutomaton* a;
  std::vector<ByteSet> sets;
  std::vector<char> known;
  explicit Taken(const VokMaskAutomaton* automaton)
      : a(automaton), sets(static_cast<size_t>(automaton->total)),
        known(static_cast<size_t>(automaton->total), 0) {}
  const ByteSet& of(int n) {
    if (!known[static_cast<size_t>(n)]) {
      sets[static_cast<size_t>(n)] = takenBy(a, n);
      known[static_cast<size_t>(n)] = 1;
    }
    return sets[static_cast<size_t>(n)];
  }
};

// Bytes that every node of the pattern treats alike share a class: the
// classes start as all bytes and are split by each property a step asks of
// a byte (being the end of the text, a newline, a word character as the
// byte before the next, and being taken by each literal, class, "any" and
// set of the pattern; literals, classes and "any" of one value once).
void makeClasses(VokMaskAutomaton* a, Taken& taken) {
  std::vector<ByteSet> parts(1);
  parts[0].w[0] = parts[0].w[1] = parts[0].w[2] = parts[0].w[3] = ~uint64_t{0};
  auto split = [&](const ByteSet& by) {
    for (size_t i = 0, n = parts.size(); i < n; ++i) {
      ByteSet in{}, out{};
      for (int k = 0; k < 4; ++k) {
        in.w[k] = parts[i].w[k] & by.w[k];
        out.w[k] = parts[i].w[k] & ~by.w[k];
      }
      if (in.empty() || out.empty()) continue;
      parts[i] = in;
      parts.push_back(out);
    }
  };
  ByteSet zero{}, newline{}, word{};
  zero.add(0);
  newline.add('\n');
  for (int b = 0; b < 256; ++b)
    if (kindOf(static_cast<unsigned char>(b)) == 1) word.add(b);
  split(zero);
  split(newline);
  split(word);
  bool literalSeen[256] = {}, classSeen[256] = {}, anySeen = false;
  for (int n = 1; n < a->total; ++n) {
    const VokMaskNode& node = a->nodes[n];
    if (!consumesAny(node.kind, node.value) || node.next < 0 || node.next >= a->total) continue;
    unsigned char v = static_cast<unsigned char>(node.value);
    if (node.kind == VOKMASK_CHAR) {
      if (a->casei) v = static_cast<unsigned char>(vokmaskLower(node.value));
      if (literalSeen[v]) continue;
      literalSeen[v] = true;
    } else if (node.kind == VOKMASK_CLASS) {
      if (classSeen[v]) continue;
      classSeen[v] = true;
    } else if (node.kind == VOKMASK_ANY) {
      if (anySeen) continue;
      anySeen = true;
    }
    split(taken.of(n));
  }
  // Classes numbered in the order of their first bytes, that byte standing
  // for its class in the steps learned.
  int number[256];
  std::fill(number, number + 256, -1);
  int partOf[256];
  for (size_t i = 0; i < parts.size(); ++i)
    for (int k = 0; k < 4; ++k)
      for (uint64_t bits = parts[i].w[k]; bits; bits &= bits - 1)
        partOf[64 * k + __builtin_ctzll(bits)] = static_cast<int>(i);
  a->classes = 0;
  for (int b = 0; b < 256; ++b) {
    int& k = number[partOf[b]];
    if (k < 0) {
      k = a->classes++;
      a->rep[k] = static_cast<unsigned char>(b);
    }
    a->cls[b] = static_cast<unsigned char>(k);
  }
}

// The successors of node n in the graph of the pattern, through every node
// that either matcher may pass (a superset of the paths of each).
int successors(const VokMaskAutomaton* a, int n, int out[2]) {
  const VokMaskNode& node = a->nodes[n];
  int count = 0;
  switch (node.kind) {
  case VOKMASK_JUMP:
    out[count++] = node.next;
    if (node.alt != node.next) out[count++] = node.alt;
    break;
  case VOKMASK_RANGE:
  case VOKMASK_MEMBER: break;
  default: out[count++] = node.next; break;
  }
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (out[i] >= 0 && out[i] < a->total) out[kept++] = out[i];
  return kept;
}

// Is the accept reachable from the first node without passing node avoid
// (0 for none)? With firstOnly the walk stops at nodes that consume and
// lists them in consuming (count in *found).
bool reaches(const VokMaskAutomaton* a, int avoid, bool firstOnly, int* consuming, int* found) {
  int stack[kMaxNodes];
  // Called once per literal of the pattern: only the nodes it has are cleared.
  bool seen[kMaxNodes];
  std::memset(seen, 0, static_cast<size_t>(a->total));
  int top = 0;
  int from = a->nodes[0].next;
  if (from < 0 || from >= a->total) return false;
  seen[from] = true;
  stack[top++] = from;
  bool accepted = false;
  while (top > 0) {
    int n = stack[--top];
    if (n == 0) {
      accepted = true;
      continue;
    }
    if (n == avoid) continue;
    const VokMaskNode& node = a->nodes[n];
    if (firstOnly && consumesAny(node.kind, node.value)) {
      consuming[(*found)++] = n;
      continue;
    }
    int out[2];
    int k = successors(a, n, out);
    for (int i = 0; i < k; ++i) {
      if (seen[out[i]]) continue;
      seen[out[i]] = true;
      stack[top++] = out[i];
    }
  }
  return accepted;
}

void makeSearchFilter(VokMaskAutomaton* a, Taken& taken) {
  std::memset(a->first, 0, sizeof a->first);
  int consuming[kMaxNodes];
  int found = 0;
  a->anywhere = reaches(a, 0, true, consuming, &found);
  ByteSet starts{};
  for (int i = 0; i < found; ++i) {
    const ByteSet& bytes = taken.of(consuming[i]);
    for (int k = 0; k < 4; ++k)
      starts.w[k] |= bytes.w[k];
  }
  for (int b = 1; b < 256; ++b)
    a->first[b] = starts.has(b);
  unsigned char firstBytes[256];
  for (int b = 0; b < 256; ++b)
    firstBytes[b] = a->first[b] ? 1 : 0;
  a->firstRanges = rangesOf(firstBytes);
  a->required[0] = a->required[1] = -1;
  a->anchorAt = 0;
  if (a->anywhere) return;
  // The chain from the first node while it offers no choice: one character
  // a consuming node, none a pass-through or a word boundary. The first
  // literal on it past the first character lies where it lies in every match.
  int at = 0;
  for (int n = a->nodes[0].next, steps = 0; n > 0 && n < a->total && steps < a->total; ++steps) {
    const VokMaskNode& node = a->nodes[n];
    if (node.kind == VOKMASK_JUMP && node.next != node.alt) break;
    if (node.kind == VOKMASK_CHAR && node.value != 0 && at > 0) {
      signed char v = a->casei ? vokmaskLower(node.value) : node.value;
      a->anchorAt = at;
      a->anchor[0] = static_cast<unsigned char>(v);
      a->anchor[1] = a->casei && v >= 'a' && v <= 'z' ? v - 'a' + 'A' : -1;
      break;
    }
    if (node.kind == VOKMASK_CLASS && node.value == VOKMASK_CLASS_BOUNDARY) {
      n = node.next;
      continue;
    }
    if (node.kind != VOKMASK_JUMP && !consumesAny(node.kind, node.value)) break;
    if (node.kind != VOKMASK_JUMP) ++at;
    n = node.next;
  }
  if (a->total > kRequiredScan) return;
  // The last literal on every path: the one nearest the end of a match is
  // the rarest to meet early in a text.
  for (int n = a->total - 1; n >= 1; --n) {
    if (a->nodes[n].kind != VOKMASK_CHAR || a->nodes[n].value == 0) continue;
    if (reaches(a, n, false, nullptr, nullptr)) continue;
    signed char v = a->casei ? vokmaskLower(a->nodes[n].value) : a->nodes[n].value;
    a->required[0] = static_cast<unsigned char>(v);
    if (a->casei && v >= 'a' && v <= 'z') a->required[1] = v - 'a' + 'A';
    return;
  }
}

bool makeLists(VokMaskAutomaton* a) {
  size_t n = static_cast<size_t>(a->total);
  a->cur = VokMaskList{static_cast<int*>(std::malloc(n * sizeof(int))),
                       static_cast<unsigned*>(std::calloc(n, sizeof(unsigned))), 1, 0};
  a->nxt = VokMaskList{static_cast<int*>(std::malloc(n * sizeof(int))),
                       static_cast<unsigned*>(std::calloc(n, sizeof(unsigned))), 1, 0};
  return a->cur.entries && a->cur.marks && a->nxt.entries && a->nxt.marks;
}

// Every lane of the shuffled steps at the stop lane, but the dead lane's.
void resetLanes(VokMaskAutomaton* a) {
  std::memset(a->lanes, kLaneStop, 256 * 16);
  for (int b = 0; b < 256; ++b)
    a->lanes[16 * b + 14] = kLaneDead;
}

// The lane byte of state s's step t.
unsigned char laneOf(const VokMaskAutomaton* a, int s, uint32_t t) {
  if (t == kUnknown) return kLaneStop;
  const uint32_t next = t & kOffset;
  const unsigned char flag = (t & kMatched) ? kLaneFlag : 0;
  if (next == kDead) return kLaneDead | flag;
  const uint32_t n = next >> a->shift;
  if (n >= static_cast<uint32_t>(kLaneStates) || n == static_cast<uint32_t>(s)) return kLaneStop;
  return static_cast<unsigned char>(n) | flag;
}

// The pair lane byte of state s's steps on classes k1 then k2 (s has a
// lane): a state staying on itself on the way stops the shuffles too.
unsigned char pairLaneOf(const VokMaskAutomaton* a, int s, int k1, int k2) {
  const uint32_t t1 = a->rows[(static_cast<size_t>(s) << a->shift) + static_cast<size_t>(k1)];
  if (t1 == kUnknown) return kLaneStop;
  const unsigned char f0 = (t1 & kMatched) ? kLaneFlag : 0;
  const uint32_t n1 = t1 & kOffset;
  if (n1 == kDead) return kLaneDead0 | f0;
  const uint32_t s1 = n1 >> a->shift;
  if (s1 == static_cast<uint32_t>(s)) return kLaneStop;
  const uint32_t t2 = a->rows[n1 + static_cast<size_t>(k2)];
  if (t2 == kUnknown) return kLaneStop;
  const unsigned char f1 = (t2 & kMatched) ? kLaneFlag1 : 0;
  const uint32_t n2 = t2 & kOffset;
  if (n2 == kDead) return kLaneDead1 | f0 | f1;
  const uint32_t s2 = n2 >> a->shift;
  if (s2 >= static_cast<uint32_t>(kPairLaneStates) || s2 == s1) return kLaneStop;
  return static_cast<unsigned char>(s2) | f0 | f1;
}

// The pair lanes that state s's new step on class k takes part in: as the
// first step of a pair, and as the second after each step into s.
void updatePairLanes(VokMaskAutomaton* a, int s, int k) {
  unsigned char* lanes = a->pairLanes;
  if (s < kPairLaneStates)
    for (int k2 = 0; k2 < a->classes; ++k2)
      lanes[16 * (16 * k + k2) + s] = pairLaneOf(a, s, k, k2);
  const uint32_t into = static_cast<uint32_t>(s) << a->shift;
  for (int s0 = 0; s0 < kPairLaneStates && s0 < a->states; ++s0)
    for (int k1 = 0; k1 < a->classes; ++k1) {
      const uint32_t t = a->rows[(static_cast<size_t>(s0) << a->shift) + static_cast<size_t>(k1)];
      if (t != kUnknown && (t & kOffset) == into)
        lanes[16 * (16 * k1 + k) + s0] = pairLaneOf(a, s0, k1, k);
    }
}

// The shuffled steps of the steps learned so far, made once; learn keeps
// them up to date after. Without memory for them the tables' steps serve.
void makeLanes(VokMaskAutomaton* a) {
  const int kind = a->laneKind;
  a->laneKind = 0;
  if (kind == 2) {
    a->pairLanes = static_cast<unsigned char*>(std::aligned_alloc(64, 256 * 16));
    if (!a->pairLanes) return;
    std::memset(a->pairLanes, kLaneStop, 256 * 16);
    for (int s = 0; s < kPairLaneStates && s < a->states; ++s)
      for (int k1 = 0; k1 < a->classes; ++k1)
        for (int k2 = 0; k2 < a->classes; ++k2)
          a->pairLanes[16 * (16 * k1 + k2) + s] = pairLaneOf(a, s, k1, k2);
  } else if (kind == 1) {
    a->lanes = static_cast<unsigned char*>(std::aligned_alloc(16, 256 * 16));
    if (!a->lanes) return;
    resetLanes(a);
    for (int s = 0; s < kLaneStates && s < a->states; ++s)
      for (int b = 0; b < 256; ++b)
        a->lanes[16 * b + s] =
            laneOf(a, s, a->rows[(static_cast<size_t>(s) << a->shift) + a->cls[b]]);
  }
}

void forget(VokMaskAutomaton* a) {
  a->states = 0;
  a->poolUsed = 0;
  a->staysUsed = 0;
  a->full = false;
  std::memset(a->hash, 0, static_cast<size_t>(2 * a->capacity) * sizeof(int));
  a->start[0] = a->start[1] = a->start[2] = -1;
  if (a->lanes) resetLanes(a);
  if (a->pairLanes) std::memset(a->pairLanes, kLaneStop, 256 * 16);
  // Every pair word unknown (all bits set), all columns at once.
  if (a->pairs)
    std::memset(a->pairs, 0xff,
                (static_cast<size_t>(a->capacity) << (2 * a->shift)) * sizeof(uint32_t));
}

void setPairColumns(VokMaskAutomaton* a) {
  const unsigned column = static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(a->capacity)));
  for (int b = 0; b < 256; ++b) {
    a->pairFirst[b] = static_cast<uint32_t>(a->cls[b]) << (a->shift + column);
    a->pairSecond[b] = static_cast<uint32_t>(a->cls[b]) << column;
  }
}

// Room for twice the states; false when memory is short or at the bound.
bool growStates(VokMaskAutomaton* a) {
  int cap = a->capacity * 2;
  if (cap > kMaxStates || (static_cast<long>(cap) << a->shift) > kMaxSteps) return false;
  size_t c = static_cast<size_t>(cap);
  if (!grow(a->rows, c << a->shift) || !grow(a->setStart, c) || !grow(a->setSize, c) ||
      !grow(a->before, c) || !grow(a->endMatch, c) || !grow(a->stay, c) || !grow(a->stayWord, c))
    return false;
  int* hash = static_cast<int*>(std::calloc(2 * c, sizeof(int)));
  if (!hash) return false;
  std::free(a->hash);
  a->hash = hash;
  if (a->pairs) {
    // The columns are laid out by the capacity, so they change with it, last
    // of all: every column grows to the new capacity; beyond their bound, or
    // short of memory, the steps go one at a time.
    const size_t columns = size_t{1} << (2 * a->shift), old = static_cast<size_t>(a->capacity);
    uint32_t* pairs = nullptr;
    unsigned char* flags = nullptr;
    if (columns * c <= kMaxPairs) {
      pairs = static_cast<uint32_t*>(std::malloc(columns * c * sizeof(uint32_t)));
      flags = static_cast<unsigned char*>(std::malloc(columns * c));
    }
    if (pairs && flags) {
      for (size_t k = 0; k < columns; ++k) {
        std::memcpy(pairs + k * c, a->pairs + k * old, old * sizeof(uint32_t));
        std::memset(pairs + k * c + old, 0xff, (c - old) * sizeof(uint32_t));
        std::memcpy(flags + k * c, a->pairFlags + k * old, old);
      }
    } else {
      std::free(pairs);
      std::free(flags);
      pairs = nullptr;
      flags = nullptr;
    }
    std::free(a->pairs);
    std::free(a->pairFlags);
    a->pairs = pairs;
    a->pairFlags = flags;
  }
  a->capacity = cap;
  if (a->pairs) setPairColumns(a);
  return true;
}

unsigned hashOf(const int* set, int size, int before) {
  unsigned h = 2166136261u ^ static_cast<unsigned>(before);
  for (int i = 0; i < size; ++i)
    h = (h ^ static_cast<unsigned>(set[i])) * 16777619u;
  return h;
}

void rehash(VokMaskAutomaton* a) {
  unsigned mask = static_cast<unsigned>(2 * a->capacity - 1);
  for (int s = 0; s < a->states; ++s) {
    unsigned h = hashOf(a->pool + a->setStart[s], a->setSize[s], a->before[s]) & mask;
    while (a->hash[h])
      h = (h + 1) & mask;
    a->hash[h] = s + 1;
  }
}

// The state of a sorted set, made when new; -1 when the automaton is full.
int stateOf(VokMaskAutomaton* a, const int* set, int size, int before) {
  unsigned mask = static_cast<unsigned>(2 * a->capacity - 1);
  unsigned h = hashOf(set, size, before) & mask;
  for (; a->hash[h]; h = (h + 1) & mask) {
    int s = a->hash[h] - 1;
    if (a->before[s] == before && a->setSize[s] == size &&
        std::equal(set, set + size, a->pool + a->setStart[s]))
      return s;
  }
  if (a->states == a->capacity) {
    if (!growStates(a)) return -1;
    rehash(a);
    return stateOf(a, set, size, before);
  }
  if (a->poolUsed + size > a->poolCapacity) {
    int cap = std::max(a->poolCapacity * 2, a->poolUsed + size);
    if (cap > kMaxPool || !grow(a->pool, static_cast<size_t>(cap))) return -1;
    a->poolCapacity = cap;
  }
  int s = a->states++;
  a->setStart[s] = a->poolUsed;
  a->setSize[s] = size;
  a->before[s] = static_cast<unsigned char>(before);
  a->endMatch[s] = -1;
  a->stay[s] = kStayUntried;
  std::copy(set, set + size, a->pool + a->poolUsed);
  a->poolUsed += size;
  std::fill(a->rows + (static_cast<size_t>(s) << a->shift),
            a->rows + (static_cast<size_t>(s + 1) << a->shift), kUnknown);
  a->hash[h] = s + 1;
  return s;
}

void load(VokMaskAutomaton* a, int s, VokMaskList& list) {
  list.clear();
  for (int i = 0; i < a->setSize[s]; ++i)
    list.add(a->pool[a->setStart[s] + i]);
}

// Works out the step of state s on class k and remembers it; kUnknown when
// the automaton is full.
uint32_t learn(VokMaskAutomaton* a, int s, int k) {
  char text[3] = {kBeforeChar[a->before[s]], static_cast<char>(a->rep[k]), 0};
  load(a, s, a->cur);
  a->nxt.clear();
  bool matched = vokmaskParallelStep(a->nodes, text, 1, false, a->casei, a->cur, a->nxt);
  uint32_t t = kDead;
  if (a->nxt.count > 0) {
    std::sort(a->nxt.entries, a->nxt.entries + a->nxt.count);
    int n = stateOf(a, a->nxt.entries, a->nxt.count, kindOf(a->rep[k]));
    if (n < 0) {
      a->full = true;
      return kUnknown;
    }
    t = static_cast<uint32_t>(n) << a->shift;
  }
  if (matched) t |= kMatched;
  a->rows[(static_cast<size_t>(s) << a->shift) + static_cast<size_t>(k)] = t;
  if (a->lanes && s < kLaneStates) {
    const unsigned char lane = laneOf(a, s, t);
    for (int b = 0; b < 256; ++b)
      if (a->cls[b] == k) a->lanes[16 * b + s] = lane;
  }
  if (a->pairLanes) updatePairLanes(a, s, k);
  return t;
}

// The step of state s on class k, worked out when new.
uint32_t stepOf(VokMaskAutomaton* a, int s, int k) {
  const uint32_t t = a->rows[(static_cast<size_t>(s) << a->shift) + static_cast<size_t>(k)];
  return t == kUnknown ? learn(a, s, k) : t;
}

// The steps of state s on classes k1 then k2 as one, remembered when the
// automaton still has its pairs: a pair word, or kPairUnknown when the
// automaton is full.
uint32_t learnPair(VokMaskAutomaton* a, int s, int k1, int k2) {
  const uint32_t t1 = stepOf(a, s, k1);
  if (t1 == kUnknown) return kPairUnknown;
  const uint32_t n1 = t1 & kOffset;
  uint32_t pair = kPairSlow;
  unsigned flags = (t1 & kMatched) ? kPairMatch0 : 0u;
  if (n1 == kDead) {
    pair = kPairDead;
    flags |= kPairDies0;
  } else if (n1 != static_cast<uint32_t>(s) << a->shift) {
    const uint32_t t2 = stepOf(a, static_cast<int>(n1 >> a->shift), k2);
    if (t2 == kUnknown) return kPairUnknown;
    const uint32_t n2 = t2 & kOffset;
    if (t2 & kMatched) flags |= kPairMatch1;
    if (n2 == kDead)
      pair = kPairDead;
    else if (n2 != n1)
      pair = n2 >> a->shift;
  }
  if (a->pairs) {
    const size_t at = ((static_cast<size_t>(k1) << a->shift | static_cast<size_t>(k2)) *
                       static_cast<size_t>(a->capacity)) +
                      static_cast<size_t>(s);
    a->pairs[at] = pair;
    a->pairFlags[at] = static_cast<unsigned char>(flags);
  }
  return pair;
}

// The bytes on which state s steps to itself with word t, or null when
// they are not worth a table.
const VokMaskAutomaton::Stay* stayOf(VokMaskAutomaton* a, int s, uint32_t t) {
  if (a->stay[s] == kStayUntried) {
    a->stay[s] = kNoStay;
    size_t row = static_cast<size_t>(s) << a->shift;
    for (int k = 0; k < a->classes; ++k)
      if (a->rows[row + static_cast<size_t>(k)] == kUnknown && a->rep[k] != 0 &&
          learn(a, s, k) == kUnknown)
        return nullptr;
    if (a->staysUsed == a->staysCapacity) {
      int cap = std::max(4, a->staysCapacity * 2);
      if (!grow(a->stays, static_cast<size_t>(cap))) return nullptr;
      a->staysCapacity = cap;
    }
    VokMaskAutomaton::Stay& stay = a->stays[a->staysUsed];
    for (int b = 0; b < 256; ++b)
      stay.bytes[b] = b != 0 && a->rows[row + a->cls[b]] == t;
    stay.ranges = rangesOf(stay.bytes);
    a->stay[s] = a->staysUsed++;
    a->stayWord[s] = t;
  }
  if (a->stay[s] == kNoStay || a->stayWord[s] != t) return nullptr;
  return a->stays + a->stay[s];
}

bool matchesAtEnd(VokMaskAutomaton* a, int s) {
  if (a->endMatch[s] < 0) {
    char text[2] = {kBeforeChar[a->before[s]], 0};
    load(a, s, a->cur);
    a->nxt.clear();
    a->endMatch[s] = vokmaskParallelStep(a->nodes, text, 1, true, a->casei, a->cur, a->nxt) ? 1 : 0;
  }
  return a->endMatch[s] != 0;
}

void completionOf(VokMaskAutomaton* a, int s, char* completion) {
  char text[2] = {kBeforeChar[a->before[s]], 0};
  load(a, s, a->cur);
  a->nxt.clear();
  vokmaskParallelStep(a->nodes, text, 1, true, a->casei, a->cur, a->nxt);
  vokmaskComplete(a->nodes, a->total, a->cur, completion);
}

int kindBefore(const VokMaskAutomaton* a, const char* text, int pos) {
  return pos == 0 ? 0 : a->kinds[static_cast<unsigned char>(text[pos - 1])];
}

// The rest of the match step by step, from state s at pos.
int handBack(VokMaskAutomaton* a, const char* text, int len, int start, int pos, int best, int s,
             char* completion, long* budget) {
  int e1[kMaxNodes], e2[kMaxNodes];
  unsigned m1[kMaxNodes], m2[kMaxNodes];
  std::memset(m1, 0, static_cast<size_t>(a->total) * sizeof(unsigned));
  std::memset(m2, 0, static_cast<size_t>(a->total) * sizeof(unsigned));
  VokMaskList cur{e1, m1, 1, 0}, nxt{e2, m2, 1, 0};
  if (s >= 0)
    load(a, s, cur);
  else
    cur.add(a->nodes[0].next);
  return vokmaskRunPlain(text, len, a->nodes, start, pos, best, completion, a->casei, budget, cur,
                         nxt);
}

} // namespace

VokMaskAutomaton* vokmaskAutomatonFor(const VokMaskNode* nodes, int casei) {
  int total = nodes[0].alt;
  if (total < 2 || total > kMaxNodes) return nullptr;
  casei = casei ? 1 : 0;
  ++gUses;
  // The entry found last is asked first: a field's mask meets its own
  // pattern again and again.
  for (int i = 0; i < kCacheEntries; ++i) {
    VokMaskAutomaton* a = gCache[(gLastFound + i) % kCacheEntries];
    if (a && a->total == total && a->casei == casei && sameNodes(a->nodes, nodes, total)) {
      a->lastUse = gUses;
      if (a->laneKind) makeLanes(a);
      gLastFound = (gLastFound + i) % kCacheEntries;
      return a;
    }
  }
  // A free entry, else the least recently used one that no search holds.
  int slot = -1;
  for (int i = 0; i < kCacheEntries && slot < 0; ++i)
    if (!gCache[i]) slot = i;
  if (slot < 0) {
    for (int i = 0; i < kCacheEntries; ++i)
      if (gCache[i]->users == 0 && (slot < 0 || gCache[i]->lastUse < gCache[slot]->lastUse))
        slot = i;
    if (slot < 0) return nullptr;
  }

  auto* a = static_cast<VokMaskAutomaton*>(std::calloc(1, sizeof(VokMaskAutomaton)));
  if (!a) return nullptr;
  a->total = total;
  a->casei = casei;
  a->lastUse = gUses;
  a->id = ++gMade;
  a->nodes =
      static_cast<VokMaskNode*>(std::malloc(static_cast<size_t>(total) * sizeof(VokMaskNode)));
  if (!a->nodes || !makeLists(a)) {
    destroy(a);
    return nullptr;
  }
  std::memcpy(a->nodes, nodes, static_cast<size_t>(total) * sizeof(VokMaskNode));
  for (int b = 0; b < 256; ++b)
    a->kinds[b] = static_cast<unsigned char>(kindOf(static_cast<unsigned char>(b)));
  {
    Taken taken(a);
    makeClasses(a, taken);
    makeSearchFilter(a, taken);
  }
  while ((1 << a->shift) < a->classes)
    ++a->shift;
  a->capacity = kFirstStates;
  size_t c = kFirstStates;
  a->rows = static_cast<uint32_t*>(std::malloc((c << a->shift) * sizeof(uint32_t)));
  if (a->shift <= kPairShift) {
    // Without room for them the automaton goes one step at a time.
    a->pairs = static_cast<uint32_t*>(std::malloc((c << (2 * a->shift)) * sizeof(uint32_t)));
    a->pairFlags = static_cast<unsigned char*>(std::malloc(c << (2 * a->shift)));
    if (!a->pairs || !a->pairFlags) {
      std::free(a->pairs);
      std::free(a->pairFlags);
      a->pairs = nullptr;
      a->pairFlags = nullptr;
    }
  }
  a->setStart = static_cast<int*>(std::malloc(c * sizeof(int)));
  a->setSize = static_cast<int*>(std::malloc(c * sizeof(int)));
  a->before = static_cast<unsigned char*>(std::malloc(c));
  a->endMatch = static_cast<signed char*>(std::malloc(c));
  a->stay = static_cast<int*>(std::malloc(c * sizeof(int)));
  a->stayWord = static_cast<uint32_t*>(std::malloc(c * sizeof(uint32_t)));
  a->hash = static_cast<int*>(std::calloc(2 * c, sizeof(int)));
  a->poolCapacity = 4 * total;
  a->pool = static_cast<int*>(std::malloc(static_cast<size_t>(a->poolCapacity) * sizeof(int)));
  if (!a->rows || !a->setStart || !a->setSize || !a->before || !a->endMatch || !a->stay ||
      !a->stayWord || !a->hash || !a->pool) {
    destroy(a);
    return nullptr;
  }
  if (a->pairs) setPairColumns(a);
#if defined(__x86_64__) || defined(__i386__)
  static const bool shuffles = __builtin_cpu_supports("avx2");
  static const bool pairShuffles = shuffles && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512vbmi") &&
                                   __builtin_cpu_supports("bmi2");
  if (pairShuffles && vokmaskShuffleSteps >= 2 && a->classes <= 16)
    a->laneKind = 2;
  else if (shuffles && vokmaskShuffleSteps >= 1)
    a->laneKind = 1;
#endif
  forget(a);
  destroy(gCache[slot]);
  gCache[slot] = a;
  gLastFound = slot;
  return a;
}

VokMaskAutomaton* vokmaskAutomatonKnown(VokMaskAutomaton* a, unsigned long id) {
  for (VokMaskAutomaton* e : gCache)
    if (e && e == a && e->id == id) {
      e->lastUse = ++gUses;
      if (e->laneKind) makeLanes(e);
      return e;
    }
  return nullptr;
}

unsigned long vokmaskAutomatonId(const VokMaskAutomaton* a) {
  return a->id;
}

void vokmaskAutomatonHold(VokMaskAutomaton* a, int delta) {
  a->users += delta;
}

namespace {

// Keeps p a pointer of its own, made from the bytes alone, so that the
// state's word is one indexed load from it: folded into one sum with the
// state, an addition would come before every load of the chain of steps.
inline void independent(const uint32_t** p) {
#if defined(__GNUC__)
  asm("" : "+r"(*p));
#else
  (void)p;
#endif
}

// The pair steps from *state at pos while both bytes are in the text and
// the pair is known and taken in one step; a match on the way is noted from
// the pair's flags. Returns the position where it stopped. The pair's
// column is the sum of a word for each byte, and the state's word in it is
// one indexed load. Kept out of line: the loop has the registers to itself.
__attribute__((noinline)) int pairRun(const VokMaskAutomaton* a, const unsigned char* bytes,
                                      int pos, int len, int start, uint32_t* state, int* best) {
  const uint32_t* first = a->pairFirst;
  const uint32_t* second = a->pairSecond;
  const uint32_t* pairs = a->pairs;
  const unsigned char* flags = a->pairFlags;
  uint32_t s = *state;
  int found = *best;
  while (pos + 1 < len) {
    const size_t column = static_cast<size_t>(first[bytes[pos]]) + second[bytes[pos + 1]];
    const uint32_t* words = pairs + column;
    independent(&words);
    const uint32_t pair = words[s];
    if (pair >= kPairDead) break;
    if (const unsigned f = flags[column + s]) found = pos - start + static_cast<int>(f >> 1);
    s = pair;
    pos += 2;
  }
  *state = s;
  *best = found;
  return pos;
}

#if defined(__x86_64__) || defined(__i386__)
// The shuffled steps from state *state at pos while the states keep to
// their lanes, sixteen bytes a round: the chain from byte to byte is one
// shuffle, and each round's lanes are collected (the last step's in the top
// lane) so that the matches and the place where the run leaves are read
// from two masks. The last round takes what is left of the text one byte at
// a time, nothing past it read. Returns the position where it stopped with
// *state the state there, or, with *dead, the position after the byte
// whose step died.
__attribute__((target("avx2"))) int laneRun(const unsigned char* lanes, const unsigned char* bytes,
                                            int pos, int len, int start, uint32_t* state, int* best,
                                            bool* dead) {
  const __m128i* rows = reinterpret_cast<const __m128i*>(lanes);
  __m128i v = _mm_set1_epi8(static_cast<char>(*state));
  while (pos < len) {
    const unsigned char* p = bytes + pos;
    const __m128i from = v;
    __m128i h = _mm_setzero_si128();
    int n = 16;
#define VOKMASK_LANE_STEP(i)                                                                       \
  v = _mm_shuffle_epi8(_mm_load_si128(rows + p[i]), v);                                            \
  h = _mm_alignr_epi8(v, h, 1);
    if (len - pos >= 16) {
      VOKMASK_LANE_STEP(0)
      VOKMASK_LANE_STEP(1)
      VOKMASK_LANE_STEP(2)
      VOKMASK_LANE_STEP(3)
      VOKMASK_LANE_STEP(4)
      VOKMASK_LANE_STEP(5)
      VOKMASK_LANE_STEP(6)
      VOKMASK_LANE_STEP(7)
      VOKMASK_LANE_STEP(8)
      VOKMASK_LANE_STEP(9)
      VOKMASK_LANE_STEP(10)
      VOKMASK_LANE_STEP(11)
      VOKMASK_LANE_STEP(12)
      VOKMASK_LANE_STEP(13)
      VOKMASK_LANE_STEP(14)
      VOKMASK_LANE_STEP(15)
    } else {
      n = len - pos;
      for (int i = 0; i < n; ++i) {
        VOKMASK_LANE_STEP(i)
      }
    }
#undef VOKMASK_LANE_STEP
    // Step i's lane is at i + skip. Bit 6 (leaving) and bit 4 (matched) of
    // each lane to its top bit.
    const int skip = 16 - n;
    const unsigned leave = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(h, 1))) >> skip;
    unsigned match = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(h, 3))) >> skip;
    if (leave) {
      const int i = __builtin_ctz(leave);
      match &= (2u << i) - 1;
      if (match) *best = pos + 31 - __builtin_clz(match) - start;
      alignas(16) unsigned char got[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(got), h);
      if ((got[i + skip] & 15) == (kLaneDead & 15)) {
        *dead = true;
        return pos + i + 1;
      }
      // The stop lane: the byte's step is left to the caller, from the
      // state before it.
      *state = i == 0 ? static_cast<uint32_t>(_mm_cvtsi128_si32(from) & 15)
                      : static_cast<uint32_t>(got[i + skip - 1] & 15);
      return pos + i;
    }
    if (match) *best = pos + 31 - __builtin_clz(match) - start;
    pos += n;
  }
  *state = static_cast<uint32_t>(_mm_cvtsi128_si32(v) & 15);
  return pos;
}

// The pair shuffles from state *state at pos while at least two bytes are
// left and the states keep to their lanes: each round tells the classes of
// 64 bytes at once and makes the row offset of each pair of them, then
// takes sixteen pairs a block as laneRun takes sixteen bytes. An odd last
// byte is left to the caller. Returns as laneRun does.
__attribute__((target("avx2,avx512f,avx512bw,avx512vbmi,bmi2"))) int
pairLaneRun(const VokMaskAutomaton* a, const unsigned char* bytes, int pos, int len, int start,
            uint32_t* state, int* best, bool* dead) {
  const __m128i* rows = reinterpret_cast<const __m128i*>(a->pairLanes);
  const __m512i c0 = _mm512_loadu_si512(a->cls), c1 = _mm512_loadu_si512(a->cls + 64);
  const __m512i c2 = _mm512_loadu_si512(a->cls + 128), c3 = _mm512_loadu_si512(a->cls + 192);
  __m128i v = _mm_set1_epi8(static_cast<char>(*state));
  alignas(64) uint16_t offsets[32];
  while (len - pos >= 2) {
    const int taken = std::min(64, len - pos) & ~1;
    const __mmask64 in = taken == 64 ? ~__mmask64{0} : (__mmask64{1} << taken) - 1;
    const __m512i x = _mm512_maskz_loadu_epi8(in, bytes + pos);
    const __m512i cls =
        _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), _mm512_permutex2var_epi8(c0, x, c1),
                               _mm512_permutex2var_epi8(c2, x, c3));
    // Each 16-bit word holds the classes of a pair, the first in its low
    // byte: the row of the pair is 16 * (16 * first + second).
    _mm512_store_si512(offsets, _mm512_or_si512(_mm512_slli_epi16(cls, 8),
                                                _mm512_slli_epi16(_mm512_srli_epi16(cls, 8), 4)));
    for (int block = 0; block < taken / 2; block += 16) {
      const uint16_t* o = offsets + block;
      const int n = std::min(16, taken / 2 - block);
      const int here = pos + 2 * block;
      const __m128i from = v;
      __m128i h = _mm_setzero_si128();
#define VOKMASK_PAIR_STEP(i)                                                                       \
  v = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(                            \
                           reinterpret_cast<const char*>(rows) + o[i])),                           \
                       v);                                                                         \
  h = _mm_alignr_epi8(v, h, 1);
      if (n == 16) {
        VOKMASK_PAIR_STEP(0)
        VOKMASK_PAIR_STEP(1)
        VOKMASK_PAIR_STEP(2)
        VOKMASK_PAIR_STEP(3)
        VOKMASK_PAIR_STEP(4)
        VOKMASK_PAIR_STEP(5)
        VOKMASK_PAIR_STEP(6)
        VOKMASK_PAIR_STEP(7)
        VOKMASK_PAIR_STEP(8)
        VOKMASK_PAIR_STEP(9)
        VOKMASK_PAIR_STEP(10)
        VOKMASK_PAIR_STEP(11)
        VOKMASK_PAIR_STEP(12)
        VOKMASK_PAIR_STEP(13)
        VOKMASK_PAIR_STEP(14)
        VOKMASK_PAIR_STEP(15)
      } else {
        for (int i = 0; i < n; ++i) {
          VOKMASK_PAIR_STEP(i)
        }
      }
#undef VOKMASK_PAIR_STEP
      // Pair i's lane at i + skip; bits 6 (leaving), 4 and 5 (matched
      // before the first, the second byte) to the top. The lanes after the
      // one that leaves carry no flags, and the match bits interleave to
      // one bit a byte.
      const int skip = 16 - n;
      const unsigned leave = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(h, 1))) >> skip;
      const unsigned m0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(h, 3))) >> skip;
      const unsigned m1 = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(h, 2))) >> skip;
      const unsigned match = _pdep_u32(m0, 0x55555555u) | _pdep_u32(m1, 0xAAAAAAAAu);
      if (match) *best = here + 31 - __builtin_clz(match) - start;
      if (leave) {
        const int i = __builtin_ctz(leave);
        alignas(16) unsigned char got[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(got), h);
        const int lane = got[i + skip] & 15;
        if (lane != (kLaneStop & 15)) {
          *dead = true;
          return here + 2 * i + (lane == (kLaneDead0 & 15) ? 1 : 2);
        }
        *state = i == 0 ? static_cast<uint32_t>(_mm_cvtsi128_si32(from) & 15)
                        : static_cast<uint32_t>(got[i + skip - 1] & 15);
        return here + 2 * i;
      }
    }
    pos += taken;
  }
  *state = static_cast<uint32_t>(_mm_cvtsi128_si32(v) & 15);
  return pos;
}

// Whether the next two pairs from state s at pos keep to the pair lanes: a
// run that would leave them at once (a state about to stay on itself,
// say) is not worth the start of a round.
bool pairLanesAhead(const VokMaskAutomaton* a, const unsigned char* bytes, int pos, int len,
                    uint32_t s) {
  if (len - pos < 4) return false;
  const unsigned char* lanes = a->pairLanes;
  const unsigned first = lanes[256 * a->cls[bytes[pos]] + 16 * a->cls[bytes[pos + 1]] + s];
  if (first & kLaneLeave) return false;
  const unsigned second =
      lanes[256 * a->cls[bytes[pos + 2]] + 16 * a->cls[bytes[pos + 3]] + (first & 15)];
  return !(second & kLaneLeave);
}
#endif

} // namespace

int vokmaskAutomatonMatch(VokMaskAutomaton* a, const char* text, int len, int start,
                          char* completion, long* budget) {
  if (a->full) forget(a);
  int kind = kindBefore(a, text, start);
  int s = a->start[kind];
  if (s < 0) {
    int first = a->nodes[0].next;
    s = stateOf(a, &first, 1, kind);
    if (s < 0) return handBack(a, text, len, start, start, -1, -1, completion, budget);
    a->start[kind] = s;
  }
  const unsigned char* cls = a->cls;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned shift = static_cast<unsigned>(a->shift);
  int pos = start, best = -1;
  uint32_t off = static_cast<uint32_t>(s) << shift;
  const uint32_t* rows = a->rows; // moves only when a step is learned
  int result;
  for (;;) {
    // The shuffles pay off past the first bytes of a match (their rounds
    // start and end at a cost, and a short attempt of a search dies early):
    // before, the steps from the tables go only that far.
    int limit = len;
#if defined(__x86_64__) || defined(__i386__)
    if (a->pairLanes || a->lanes) {
      if (pos - start < kFirstBytes) {
        limit = std::min(len, start + kFirstBytes);
      } else {
        uint32_t state = off >> shift;
        bool dead = false;
        if (a->pairLanes && state < static_cast<uint32_t>(kPairLaneStates) &&
            pairLanesAhead(a, bytes, pos, len, state))
          pos = pairLaneRun(a, bytes, pos, len, start, &state, &best, &dead);
        else if (a->lanes && state < static_cast<uint32_t>(kLaneStates))
          pos = laneRun(a->lanes, bytes, pos, len, start, &state, &best, &dead);
        if (dead) {
          result = best;
          break;
        }
        off = state << shift;
      }
    }
#endif
    if (a->pairs && pos + 1 < limit) {
      // Two bytes a step where the automaton has its pairs: half as many
      // dependent loads. A dead end ends the match here; a state staying on
      // itself on the way is left to the single steps.
      uint32_t state = off >> shift;
      bool dead = false;
      for (;;) {
        pos = pairRun(a, bytes, pos, limit, start, &state, &best);
        if (pos + 1 >= limit) break;
        const int k1 = cls[bytes[pos]], k2 = cls[bytes[pos + 1]];
        const size_t at =
            static_cast<size_t>(a->pairFirst[bytes[pos]]) + a->pairSecond[bytes[pos + 1]];
        const uint32_t pair = a->pairs[at + state];
        if (pair == kPairUnknown) {
          // Worked out now and read at the next round, from where learning
          // left the columns.
          if (learnPair(a, static_cast<int>(state), k1, k2) == kPairUnknown || !a->pairs) break;
          continue;
        }
        if (pair == kPairDead) {
          const unsigned f = a->pairFlags[at + state];
          if (f & kPairMatch1)
            best = pos + 1 - start;
          else if (f & kPairMatch0)
            best = pos - start;
          pos += (f & kPairDies0) ? 1 : 2;
          dead = true;
        }
        break;
      }
      if (dead) {
        result = best;
        break;
      }
      off = state << shift;
      rows = a->rows;
    }
    // The common step, to a state of its own without a match: only a dead
    // end, a match, an unknown step (all at or above kDead) or a state
    // staying on itself needs the rest of the loop.
    while (pos < limit) {
      const uint32_t* words = rows + cls[bytes[pos]];
      independent(&words);
      const uint32_t t = words[off];
      if (t >= kDead || t == off) break;
      off = t;
      ++pos;
    }
    if (pos >= len) {
      int here = static_cast<int>(off >> shift);
      if (matchesAtEnd(a, here)) {
        result = pos - start;
      } else {
        if (completion) completionOf(a, here, completion);
        result = VOKMASK_PARTIAL;
      }
      break;
    }
    uint32_t t = rows[off + cls[bytes[pos]]];
    if (t == kUnknown) {
      int here = static_cast<int>(off >> shift);
      t = learn(a, here, cls[bytes[pos]]);
      if (t == kUnknown) {
        *budget -= pos - start;
        return handBack(a, text, len, start, pos, best, here, completion, budget);
      }
      rows = a->rows;
    }
    if (t & kMatched) best = pos - start;
    ++pos;
    uint32_t next = t & kOffset;
    if (next == kDead) {
      result = best;
      break;
    }
    if (next == off) {
      // A state that stays on itself: skip the run of bytes it stays on.
      const VokMaskAutomaton::Stay* stay = stayOf(a, static_cast<int>(off >> shift), t);
      rows = a->rows;
      if (stay) {
        int q = pos;
        if (stay->ranges.count > 0) {
          q = scanRanges(stay->ranges, bytes, pos, len, false);
        } else {
          while (q < len && stay->bytes[bytes[q]])
            ++q;
        }
        if (q > pos && (t & kMatched)) best = q - 1 - start;
        pos = q;
      }
    }
    off = next;
  }
  *budget -= pos - start + 1;
  return *budget < 0 ? VOKMASK_NOMATCH : result;
}

namespace {
// The first position from pos on whose byte can start a match (len when none).
int firstFrom(const VokMaskAutomaton* a, const char* text, int len, int pos);
} // namespace

int vokmaskAutomatonNextStart(const VokMaskAutomaton* a, const char* text, int len, int pos,
                              int* required) {
  if (a->anywhere) return pos;
  if (a->required[0] >= 0) {
    // No match starts after the last place of the required literal.
    if (*required == -1) {
      const void* p = memrchr(text, a->required[0], static_cast<size_t>(len));
      int at = p ? static_cast<int>(static_cast<const char*>(p) - text) : -2;
      if (a->required[1] >= 0) {
        const void* q = memrchr(text, a->required[1], static_cast<size_t>(len));
        if (q) at = std::max(at, static_cast<int>(static_cast<const char*>(q) - text));
      }
      *required = at;
    }
    if (pos > *required) return len;
  }
  if (a->anchorAt == 0) return firstFrom(a, text, len, pos);
  const int k = a->anchorAt;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  for (;;) {
    if (pos + k >= len) return len;
    if (a->anchor[1] < 0) {
      // The literal is the rarer byte: find it, then ask the first byte.
      const void* p = std::memchr(t + pos + k, a->anchor[0], static_cast<size_t>(len - pos - k));
      if (!p) return len;
      pos = static_cast<int>(static_cast<const unsigned char*>(p) - t) - k;
      if (a->first[t[pos]]) return pos;
    } else {
      pos = firstFrom(a, text, len, pos);
      if (pos + k >= len) return len;
      if (t[pos + k] == a->anchor[0] || t[pos + k] == a->anchor[1]) return pos;
    }
    ++pos;
  }
}

namespace {

int firstFrom(const VokMaskAutomaton* a, const char* text, int len, int pos) {
  const bool* first = a->first;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  if (a->firstRanges.count > 0) return scanRanges(a->firstRanges, t, pos, len, true);
  for (; pos + 4 <= len; pos += 4) {
    if (first[t[pos]]) return pos;
    if (first[t[pos + 1]]) return pos + 1;
    if (first[t[pos + 2]]) return pos + 2;
    if (first[t[pos + 3]]) return pos + 3;
  }
  while (pos < len && !first[t[pos]])
    ++pos;
  return pos;
}

} // namespace

bool vokmaskAutomatonLacks(const VokMaskAutomaton* a, const char* text) {
  if (a->anywhere || a->required[0] < 0) return false;
  if (std::strchr(text, a->required[0])) return false;
  return a->required[1] < 0 || !std::strchr(text, a->required[1]);
}

void vokmaskAutomataFree() {
  for (VokMaskAutomaton*& a : gCache) {
    destroy(a);
    a = nullptr;
  }
}
