// Checker of the text input mask: a backtracking match that prefers the
// fewest repetitions, where a complete match on any path wins and a text
// that runs out while the chain can go on is a valid beginning. Where the
// text ends, the characters the chain forces next are collected; they are
// handed back only when every such place forced the same text.
#include "toolkit/win/text_mask_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Work bounds of one check: recursion depth (one level per node) and node
// visits. Beyond them the text is judged as not matching.
enum { kMaxDepth = 10000, kMaxSteps = 1 << 22, kMaxKnown = 1 << 24 };

} // namespace

int vokTextMaskClassTest(char c, const char* text, int length, int negated) {
  signed char ch = static_cast<signed char>(c);
  for (int i = 0; i < length;) {
    signed char a = static_cast<signed char>(text[i]);
    bool hit;
    if (i + 2 < length && text[i + 1] == '-' && static_cast<signed char>(text[i + 2]) >= a) {
      hit = a <= ch && ch <= static_cast<signed char>(text[i + 2]);
      i += 3;
    } else {
      hit = a == ch;
      i += 1;
    }
    if (hit) return negated ? 0 : 1;
  }
  return negated ? 1 : 0;
}

int vokTextMaskCharInClass(char c, int kind, const void* data) {
  if (c == '\0' || !data) return 0;
  if (kind == VOKTEXTMASK_CLASS) {
    const VokTextMaskClass* k = static_cast<const VokTextMaskClass*>(data);
    return vokTextMaskClassTest(c, k->text, k->length, k->negated);
  }
  char want = *static_cast<const char*>(data);
  return want == '\0' || want == c ? 1 : 0;
}

int vokTextMaskNeedsMore(const VokTextMaskNode* node) {
  for (; node; node = node->next)
    if (node->minimum > 0) return 1;
  return 0;
}

namespace {

// vokTextMaskNeedsMore, with the nodes it walks counted as work.
int needsMoreCounted(VokTextMaskForced* st, const VokTextMaskNode* node) {
  for (; node; node = node->next) {
    ++st->steps;
    if (node->minimum > 0) return 1;
  }
  return 0;
}

} // namespace

void vokTextMaskForcedChars(VokTextMaskForced* st, const VokTextMaskNode* node, int done) {
  int len = 0;
  bool cut = false;
  for (; node && node->minimum == node->maximum && node->kind == VOKTEXTMASK_CHAR;
       node = node->next) {
    ++st->steps;
    char c = *static_cast<const char*>(node->data);
    if (c == '\0') break; // "any character" cannot be filled in
    // Only the repetitions not typed yet are forced.
    long count = static_cast<long>(node->minimum) - done;
    done = 0;
    for (long r = 0; r < count; ++r) {
      if (len >= st->room - 1) {
        cut = true;
        break;
      }
      st->work[len++] = c;
    }
    if (cut) break;
  }
  st->work[len] = '\0';
  if (st->distinct == 0 || len != st->lastLength ||
      std::memcmp(st->work, st->last, static_cast<size_t>(len)) != 0)
    ++st->distinct;
  std::memcpy(st->last, st->work, static_cast<size_t>(len) + 1);
  st->lastLength = len;
  st->lastCut = cut;
  st->follow = node;
}

namespace {

int matchNode(VokTextMaskForced* st, const VokTextMaskNode* node, int index, const char* text,
              int pos);

} // namespace

int vokTextMaskMatch(VokTextMaskForced* st, const VokTextMaskNode* node, int index,
                     const char* text, int pos) {
  if (++st->steps > kMaxSteps || st->depth >= kMaxDepth) return VOKTEXTMASK_NO;
  if (!node) return text[pos] == '\0' ? VOKTEXTMASK_COMPLETE : VOKTEXTMASK_NO;
  size_t slot = 0;
  if (st->known) {
    slot = static_cast<size_t>(index) * static_cast<size_t>(st->textLength + 1) +
           static_cast<size_t>(pos);
    if (st->known[slot]) return st->known[slot] - 1;
  }
  int r = matchNode(st, node, index, text, pos);
  if (st->known && st->steps <= kMaxSteps && st->depth < kMaxDepth)
    st->known[slot] = static_cast<unsigned char>(r + 1);
  return r;
}

namespace {

int matchNode(VokTextMaskForced* st, const VokTextMaskNode* node, int index, const char* text,
              int pos) {
  // Nodes with a fixed count offer no choice: they are walked in a loop, so
  // a long fixed chain does not deepen the recursion.
  for (;;) {
    if (!node) return text[pos] == '\0' ? VOKTEXTMASK_COMPLETE : VOKTEXTMASK_NO;
    if (++st->steps > kMaxSteps) return VOKTEXTMASK_NO;
    if (text[pos] == '\0') {
      if (st->collecting) vokTextMaskForcedChars(st, node, 0);
      return needsMoreCounted(st, node) ? VOKTEXTMASK_BEGINNING : VOKTEXTMASK_COMPLETE;
    }
    for (int i = 0; i < node->minimum; ++i) {
      if (text[pos] == '\0') {
        if (st->collecting) vokTextMaskForcedChars(st, node, i);
        return VOKTEXTMASK_BEGINNING;
      }
      if (!vokTextMaskCharInClass(text[pos], node->kind, node->data)) return VOKTEXTMASK_NO;
      ++pos;
    }
    if (node->minimum < node->maximum) break;
    node = node->next;
    ++index;
  }
  // A beginning found on any path is kept, whatever later paths give.
  int best = VOKTEXTMASK_NO;
  ++st->depth;
  for (int count = node->minimum; count < node->maximum; ++count) {
    int r = vokTextMaskMatch(st, node->next, index + 1, text, pos);
    if (r == VOKTEXTMASK_COMPLETE) {
      --st->depth;
      return r;
    }
    if (r == VOKTEXTMASK_BEGINNING) best = r;
    if (!vokTextMaskCharInClass(text[pos], node->kind, node->data)) {
      --st->depth;
      return best;
    }
    ++pos;
  }
  int r = vokTextMaskMatch(st, node->next, index + 1, text, pos);
  --st->depth;
  if (r != VOKTEXTMASK_NO) return r;
  return best;
}

} // namespace

int vokTextMaskCheck(const VokTextMaskNode* head, const char* text, char* forced, int forcedSize) {
  if (forced && forcedSize > 0) forced[0] = '\0';
  if (!head) return VOKTEXTMASK_COMPLETE;
  if (!text) text = "";
  VokTextMaskForced st = {};
  if (forced && forcedSize > 1 && head->kind == VOKTEXTMASK_HEAD) {
    st.room = forcedSize;
    st.last = static_cast<char*>(std::malloc(static_cast<size_t>(forcedSize)));
    st.work = static_cast<char*>(std::malloc(static_cast<size_t>(forcedSize)));
    st.collecting = st.last && st.work;
  }
  // One byte per node and position, when that stays small.
  size_t nodes = 0;
  for (const VokTextMaskNode* n = head->next; n; n = n->next)
    ++nodes;
  size_t textLength = std::strlen(text);
  if (textLength < static_cast<size_t>(kMaxKnown) && nodes < static_cast<size_t>(kMaxKnown) &&
      nodes * (textLength + 1) <= static_cast<size_t>(kMaxKnown)) {
    st.known = static_cast<unsigned char*>(std::calloc(nodes * (textLength + 1) + 1, 1));
    st.textLength = static_cast<int>(textLength);
  }
  int r = vokTextMaskMatch(&st, head->next, 0, text, 0);
  std::free(st.known);
  if (st.collecting && st.distinct == 1 && st.lastLength > 0) {
    std::memcpy(forced, st.last, static_cast<size_t>(st.lastLength) + 1);
    r = (st.lastCut || vokTextMaskNeedsMore(st.follow)) ? VOKTEXTMASK_BEGINNING
                                                        : VOKTEXTMASK_COMPLETE;
  }
  std::free(st.last);
  std::free(st.work);
  return r;
}
