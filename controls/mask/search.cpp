// Search over a text with the pattern language, the one-entry cache of the
// last pattern compiled by a search, and the process-wide list of matches.
// A nested search (from a group callback) may use the cached pattern but
// never frees or replaces it.
#include "controls/mask/mask_internal.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"

namespace {

enum { kCacheText = 200, kFirstRecords = 10 };

struct MatchRecord {
  signed char group;
  int32_t first;
  int32_t length;
};

struct MatchList {
  MatchRecord* items = nullptr;
  int count = 0;
  int capacity = 0;
  int reading = 0;
  int lost = 0; // records that found no room, counted so a search can tell
};

struct SearchCache {
  char text[kCacheText] = {};
  VokMaskNode* nodes = nullptr;
  bool busy = false;
  // The automaton last used with the cached pattern, and for which casei.
  VokMaskAutomaton* automaton = nullptr;
  unsigned long automatonId = 0;
  int automatonCasei = 0;
};

MatchList gMatches;
SearchCache gCache;

// One attempt at pos. Without a completion place a pattern with an
// automaton goes to it directly (what the matcher would do after its checks).
int attempt(const char* text, int len, const VokMaskNode* nodes, int pos, VokMaskGroupCb cb,
            void* data, char* completion, int casei, VokMaskWork* work) {
  if (work->automaton && !completion && work->budget >= 0 && pos <= len)
    return vokmaskAutomatonMatch(work->automaton, text, len, pos, nullptr, &work->budget);
  return vokmaskMatchKnownLength(text, len, nodes, pos, cb, data, completion, casei, work);
}

// The first match at or after pos. The first attempt is made even at the
// end of the text; later ones only at positions inside it. With a filter,
// positions where no match can start are skipped (the attempt there would
// fail and, without a completion place, leave nothing behind).
int firstMatch(const char* text, int len, const VokMaskNode* nodes, int pos, int* where,
               VokMaskGroupCb cb, void* data, char* completion, int casei, VokMaskWork* work,
               const VokMaskAutomaton* filter) {
  int required = -1;
  for (;;) {
    if (filter && pos < len) {
      pos = vokmaskAutomatonNextStart(filter, text, len, pos, &required);
      if (pos >= len) return VOKMASK_NOMATCH;
    }
    int r = attempt(text, len, nodes, pos, cb, data, completion, casei, work);
    if (r >= 0) {
      *where = pos;
      return r;
    }
    if (++pos >= len || work->budget < 0) return VOKMASK_NOMATCH;
  }
}

// The search proper over a text of known length.
int searchText(const char* text, int len, const VokMaskNode* nodes, char mode, bool groups,
               int start, int* found, VokMaskGroupCb cb, void* data, char* completion, int casei,
               VokMaskAutomaton* automaton, const VokMaskAutomaton* filter) {
  int result = VOKMASK_NOMATCH;
  if (automaton) vokmaskAutomatonHold(automaton, 1);
  VokMaskWork work;
  vokmaskWorkInit(&work, groups ? nullptr : automaton,
                  VOKMASK_SEARCH_STEPS + static_cast<long>(VOKMASK_STEPS_PER_CHAR) * len);
  if (mode == '@') {
    result = vokmaskMatchKnownLength(text, len, nodes, start, cb, data, completion, casei, &work);
  } else if (mode == '%') {
    bool any = false;
    int required = -1;
    for (int pos = start;;) {
      if (filter && pos < len) {
        pos = vokmaskAutomatonNextStart(filter, text, len, pos, &required);
        if (pos >= len) break;
      }
      int r = attempt(text, len, nodes, pos, cb, data, completion, casei, &work);
      if (r >= 0) {
        if (!groups) vokmaskAddMatch(0, pos, pos + r - 1, text, nullptr);
        if (!any && found) *found = pos;
        if (!any) result = r;
        any = true;
        pos += r + 1;
      } else {
        ++pos;
      }
      if (pos >= len || work.budget < 0) break;
    }
  } else {
    int where = start;
    result =
        firstMatch(text, len, nodes, start, &where, cb, data, completion, casei, &work, filter);
    if (result >= 0) {
      if (!groups) vokmaskAddMatch(0, where, where + result - 1, text, nullptr);
      if (found) *found = where;
    }
  }
  vokmaskWorkFree(&work);
  if (automaton) vokmaskAutomatonHold(automaton, -1);
  return result;
}

} // namespace

void vokmaskClearMatches() {
  gMatches.count = 0;
  gMatches.reading = 0;
}

int vokmaskAddMatch(signed char group, int first, int last, const char* text, void* data) {
  (void)text;
  (void)data;
  MatchList& m = gMatches;
  if (m.count == m.capacity) {
    // The list stays as it was; the search that added the record says so.
    void* p = nullptr;
    int cap = m.capacity ? m.capacity * 2 : kFirstRecords;
    if (m.capacity <= INT_MAX / 2)
      p = vokmaskRealloc(m.items, static_cast<size_t>(cap) * sizeof(MatchRecord));
    if (!p) {
      ++m.lost;
      return bvFail(BV_REASON_CONTROLS, VOKMASK_NOMEMORY, "no memory for the list of matches");
    }
    m.items = static_cast<MatchRecord*>(p);
    m.capacity = cap;
  }
  m.items[m.count++] = MatchRecord{group, first, last - first + 1};
  return 0;
}

int vokmaskNextMatch(signed char* group, int* first, int* length) {
  MatchList& m = gMatches;
  if (m.reading >= m.count) return 0;
  const MatchRecord& r = m.items[m.reading++];
  if (group) *group = r.group;
  if (first) *first = r.first;
  if (length) *length = r.length;
  return 1;
}

int vokmaskSearch(int* found, const char* text, const char* pattern, int start, VokMaskGroupCb cb,
                  void* data, char* completion, int casei) {
  if (found) *found = start;
  if (!pattern) return bvFail(BV_REASON_CONTROLS, VOKMASK_SYNTAX, "no pattern");
  const int lostBefore = gMatches.lost;
  bool nested = gCache.busy;
  gCache.busy = true;

  char mode = pattern[0];
  const VokMaskNode* nodes = nullptr;
  VokMaskNode* own = nullptr;
  if (gCache.nodes && std::strcmp(pattern, gCache.text) == 0) {
    nodes = gCache.nodes;
  } else {
    int r = vokmaskCompile(pattern + ((mode == '%' || mode == '@') ? 1 : 0), &own);
    if (r != 0) {
      if (!nested) gCache.busy = false;
      return r;
    }
    size_t plen = std::strlen(pattern);
    if (!nested && plen < kCacheText) {
      std::free(gCache.nodes);
      std::memcpy(gCache.text, pattern, plen + 1);
      gCache.nodes = own;
      gCache.automaton = nullptr;
      own = nullptr;
      nodes = gCache.nodes;
    } else {
      nodes = own;
    }
  }

  int result = VOKMASK_NOMATCH;
  if (text && start >= 0) {
    bool groups = nodes[0].value == 'd';
    // The attempts of one search share their automaton and one budget.
    int keyCasei = groups || !casei ? 0 : 1;
    VokMaskAutomaton* automaton = nullptr;
    if (vokmaskRememberSteps) {
      bool cached = nodes == gCache.nodes && gCache.automaton && gCache.automatonCasei == keyCasei;
      if (cached) automaton = vokmaskAutomatonKnown(gCache.automaton, gCache.automatonId);
      if (!automaton) automaton = vokmaskAutomatonFor(nodes, keyCasei);
      if (automaton && nodes == gCache.nodes) {
        gCache.automaton = automaton;
        gCache.automatonId = vokmaskAutomatonId(automaton);
        gCache.automatonCasei = keyCasei;
      }
    }
    const VokMaskAutomaton* filter = completion ? nullptr : automaton;
    // A literal that every match holds and the rest of the text lacks: no
    // match, told in one pass over the text (not when anchored, where a
    // beginning of a match is an answer of its own).
    bool hopeless = filter && mode != '@' &&
                    strnlen(text, static_cast<size_t>(start)) == static_cast<size_t>(start) &&
                    vokmaskAutomatonLacks(filter, text + start);
    size_t tlen = hopeless ? 0 : strnlen(text, static_cast<size_t>(INT_MAX));
    if (!hopeless && tlen < static_cast<size_t>(INT_MAX))
      result = searchText(text, static_cast<int>(tlen), nodes, mode, groups, start, found, cb, data,
                          completion, casei, automaton, filter);
  }

  std::free(own);
  if (!nested) gCache.busy = false;
  // A match the list could not take: the list is not what was found.
  if (gMatches.lost != lostBefore && result >= 0) result = VOKMASK_NOMEMORY;
  return result;
}

void vokmaskResetState() {
  std::free(gCache.nodes);
  gCache = SearchCache{};
  std::free(gMatches.items);
  gMatches = MatchList{};
  vokmaskAutomataFree();
  vokmaskMetaReset();
}
