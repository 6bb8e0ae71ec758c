// The interpretation tree. Consistency is tested at every level, so a branch
// dies as soon as its newest label contradicts the earlier ones; besides the
// rules of uniqueness, parallelism and side order, a labelling whose
// intersections no single homography explains (within searchPairTolerance)
// is inconsistent. Pairwise tests are computed once per search.
#include "vision/search.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "vision/homography.h"
#include "vision/search_geometry.h"
#include "vision/state.h"
#include "vision/tracking.h"
#include "vision/tuning.h"

namespace {

struct Search {
  float* best;
  int n;
  Segment* segments;
  InterpretationLeaf leaf;
  float parallelStretch = baseParallelStretch;
  float parallelCos2 = baseParallelCos2;
  SearchMode mode = SEARCH_PRUNED;
  long nodeBudget = searchDefaultNodeBudget;
  long walkLimit;                       // node count at which the current walk stops
  int bestCount;                        // lines labelled by the best labelling so far
  bool found;                           // a labelling scored in this walk
  uint8_t bestKey[SEARCH_MAX_SEGMENTS]; // its labels, for the tie rule
  bool bestKeyKnown;                    // bestKey holds a scored labelling
  const uint8_t* leafLabels;            // labels of the leaf being scored
  SearchStats stats;
  // Pairwise caches over the current segments and the tracker's lines.
  int8_t iside[SEARCH_MAX_SEGMENTS][SEARCH_MAX_SEGMENTS]; // imageSide(seg a, seg b)
  uint8_t ipar[SEARCH_MAX_SEGMENTS][SEARCH_MAX_SEGMENTS];
  int8_t mside[MODEL_MAX_LINES][MODEL_MAX_LINES];
  uint8_t mpar[MODEL_MAX_LINES][MODEL_MAX_LINES];
  int lineClass[MODEL_MAX_LINES];
  bool classesExact; // parallelism of model lines follows their classes
  int classLine[3];  // a line of each class (any, when the class is empty)
  int cachedN;
  // The branch's kept homographies (see SearchGeometry below): the level that
  // fitted each (-1: none yet) and which segment may take which line.
  int keptDepth[2] = {-1, -1};
  uint8_t near[2][SEARCH_MAX_SEGMENTS][MODEL_MAX_LINES];
  // The search's own copy of the segments in level order, its best score
  // and labels, and where a paused walk stopped: the choice index taken at
  // each level down to resumeDepth.
  Segment ordered[SEARCH_MAX_SEGMENTS];
  float bestScore = FLT_MAX;
  uint8_t labels[SEARCH_MAX_SEGMENTS];
  int path[SEARCH_MAX_SEGMENTS];
  int resumeDepth;
  bool pausing, resuming; // a walk unwinds to pause; a walk replays its path
  bool pauseOnBest, pauseAtLeaf, newBest;
};
Search S;

int sideOf(Segment a, Segment b, float onLine2Scale, float onLineAbs) {
  const float dx = b.x2 - b.x1, dy = b.y2 - b.y1;
  const float e1 = dx * (a.y1 - b.y1) - dy * (a.x1 - b.x1);
  const float e2 = dx * (a.y2 - b.y1) - dy * (a.x2 - b.x1);
  const float limit = onLine2Scale > 0 ? onLine2Scale * (dx * dx + dy * dy) : onLineAbs;
  const bool on1 = e1 * e1 < limit, on2 = e2 * e2 < limit;
  if (on1 && on2) return 0;
  const float f1 = on1 ? 0 : e1, f2 = on2 ? 0 : e2;
  if (f1 * f2 < 0) return 0;
  if (f1 >= 0 && f2 >= 0) return 1;
  return -1;
}

bool modelParallel(const Segment& a, const Segment& b) {
  return (std::fabs(a.x2 - a.x1) < modelAxisTolerance &&
          std::fabs(b.x2 - b.x1) < modelAxisTolerance) ||
         (std::fabs(a.y2 - a.y1) < modelAxisTolerance &&
          std::fabs(b.y2 - b.y1) < modelAxisTolerance);
}

// The direction class of a model line: 0 along x, 1 along y, 2 neither
// (only lines of class 0 or 1 are ever parallel).
int directionClass(const Segment& m) {
  if (std::fabs(m.y2 - m.y1) < modelAxisTolerance) return 0;
  if (std::fabs(m.x2 - m.x1) < modelAxisTolerance) return 1;
  return 2;
}

void prepareCaches(const Segment* segs, int n) {
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      S.iside[a][b] = int8_t(a == b ? 0 : imageSide(segs[a], segs[b]));
      S.ipar[a][b] = uint8_t(a == b ? 0 : nearlyParallel(segs[a], segs[b]));
    }
  const int N = tracker.trackerLineCount;
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      S.mside[a][b] =
          int8_t(a == b ? 0 : modelSide(tracker.trackerLines[a], tracker.trackerLines[b]));
      S.mpar[a][b] = uint8_t(modelParallel(tracker.trackerLines[a], tracker.trackerLines[b]));
    }
  for (int a = 0; a < N; ++a)
    S.lineClass[a] = directionClass(tracker.trackerLines[a]);
  // Classes stand for lines in the bound only when, for every pair, being
  // parallel is being of one class 0 or 1 (no line of zero length), and
  // class 2 lines are parallel to nothing.
  S.classesExact = true;
  S.classLine[0] = S.classLine[1] = S.classLine[2] = 0;
  for (int a = 0; a < N; ++a)
    S.classLine[S.lineClass[a]] = a;
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      const int ca = S.lineClass[a], cb = S.lineClass[b];
      if (S.mpar[a][b] != uint8_t(ca == cb && ca != 2)) S.classesExact = false;
    }
  S.cachedN = n;
}

// Side order over labelled positions 0..k. When `newestOnly`, only the
// triples that involve k are tested: the others passed at earlier levels.
bool sideOrderHolds(int k, const uint8_t* labels, bool newestOnly) {
  int pos[SEARCH_MAX_SEGMENTS], np = 0;
  for (int p = 0; p <= k; ++p)
    if (labels[p] != NO_LINE) pos[np++] = p;
  for (int a = 0; a < np; ++a) {
    const int i = pos[a];
    for (int b = 0; b < np; ++b) {
      const int j = pos[b];
      if (j == i) continue;
      const int smj = S.mside[labels[j]][labels[i]];
      if (smj == 0) continue;
      const bool pairHasK = i == k || j == k;
      const int sij = S.iside[j][i];
      if (sij == 0) {
        if (!newestOnly || pairHasK) return false;
        continue;
      }
      for (int c = 0; c < np; ++c) {
        const int m = pos[c];
        if (m == i || m == j) continue;
        if (newestOnly && !pairHasK && m != k) continue;
        const int smm = S.mside[labels[m]][labels[i]];
        const int sim = S.iside[m][i];
        if (sim == 0) {
          if (smm != 0) return false;
        } else if (smm != 0 && smm * smj != sim * sij) {
          return false;
        }
      }
    }
  }
  return true;
}

bool keepsFirst(const SearchGeometry& g) {
  return g.fitted;
}
bool keepsSecond(const SearchGeometry& g) {
  return g.fitted && g.wide && g.pairs >= searchMinScorePairs;
}

// The kept homographies of the branch 0..k-1, recomputed from the labels
// (for callers outside a running search).
int keptHomographies(const Segment* segs, int k, const uint8_t* labels, Homography H[2]) {
  bool have[2] = {false, false};
  for (int p = 0; p < k && !have[1]; ++p) {
    if (labels[p] == NO_LINE) continue;
    SearchGeometry g = searchFitLabelled(segs, p, labels, true);
    if (!have[0] && keepsFirst(g)) have[0] = true, H[0] = g.H;
    if (have[0] && !have[1] && keepsSecond(g)) have[1] = true, H[1] = g.H;
  }
  return int(have[0]) + int(have[1]);
}

void keep(const Segment* segs, int tier, int k, const Homography& H) {
  S.keptDepth[tier] = k;
  const int N = tracker.trackerLineCount;
  for (int L = 0; L < N; ++L) {
    const bool known = vision.lineModel && L < vision.lineModel->lineCount;
    const Segment line = known ? searchProjectedLine(H, L) : Segment{};
    for (int p = k + 1; p < S.n; ++p)
      S.near[tier][p][L] =
          known && searchNearLine(line, segs[p], searchLineTolerance[tier]) ? 1 : 0;
  }
}

// Label k against labels 0..k-1. Inside a running pruned search only what
// label k adds is tested (the rest passed on the way down) and the kept
// homographies come from the walk; otherwise everything is recomputed.
bool consistent(const Segment* segs, int k, const uint8_t* labels, bool newestOnly) {
  const uint8_t L = labels[k];
  if (L == NO_LINE) return true;
  if (L >= tracker.trackerLineCount) return false;
  for (int i = 0; i < k; ++i) {
    if (labels[i] == NO_LINE) continue;
    if (labels[i] == L) return false;
    if (S.ipar[i][k] != S.mpar[labels[i]][L]) return false;
  }
  if (!sideOrderHolds(k, labels, newestOnly)) return false;
  if (newestOnly) {
    for (int t = 0; t < 2; ++t)
      if (S.keptDepth[t] >= 0 && S.keptDepth[t] < k && !S.near[t][k][L]) return false;
  } else {
    Homography kept[2];
    const int nk = keptHomographies(segs, k, labels, kept);
    for (int t = 0; t < nk; ++t)
      if (!searchAlongProjection(kept[t], segs[k], L, searchLineTolerance[t])) return false;
  }
  SearchGeometry g = searchFitLabelled(segs, k, labels, true);
  if (g.pairs < 0) return false;
  if (newestOnly) {
    if (S.keptDepth[0] < 0 && keepsFirst(g)) keep(segs, 0, k, g.H);
    if (S.keptDepth[0] >= 0 && S.keptDepth[1] < 0 && keepsSecond(g)) keep(segs, 1, k, g.H);
  }
  return true;
}

// Smaller key: reached earlier by the walk that tries NO_LINE first.
bool earlierInTreeOrder(const uint8_t* a, const uint8_t* b, int n) {
  for (int p = 0; p < n; ++p) {
    const int ka = a[p] == NO_LINE ? 0 : a[p] + 1, kb = b[p] == NO_LINE ? 0 : b[p] + 1;
    if (ka != kb) return ka < kb;
  }
  return false;
}

// The choices of one level in walk order.
int choices(uint8_t* out) {
  const int N = tracker.trackerLineCount;
  int c = 0;
  if (S.mode == SEARCH_EXHAUSTIVE) out[c++] = NO_LINE;
  for (int L = 0; L < N; ++L)
    out[c++] = uint8_t(L);
  if (S.mode == SEARCH_PRUNED) out[c++] = NO_LINE;
  return c;
}

// Whether the branch can still label as many lines as the best so far.
// Each further line needs a segment of its own that can take it: one that
// agrees in parallelism with every labelled segment and, under a kept
// homography, lies along the line. Grouped by direction class, each class
// adds at most min(segments that can take one of its free lines, those
// lines).
bool boundAllows(int decided, const uint8_t* labels) {
  if (S.mode != SEARCH_PRUNED || S.bestCount == 0) return true;
  const int N = tracker.trackerLineCount;
  bool used[MODEL_MAX_LINES] = {};
  int lab[SEARCH_MAX_SEGMENTS], nl = 0;
  for (int p = 0; p < decided; ++p)
    if (labels[p] != NO_LINE) used[labels[p]] = true, lab[nl++] = p;
  const bool kept = S.keptDepth[0] >= 0, second = S.keptDepth[1] >= 0;
  int segs[3] = {0, 0, 0}, reach[3] = {0, 0, 0};
  bool reachable[MODEL_MAX_LINES] = {};
  for (int p = decided; p < S.n; ++p) {
    bool inClass[3] = {false, false, false};
    // Parallelism with the labelled segments depends only on a line's
    // class when every model line has a length.
    bool classAgrees[3] = {true, true, true};
    if (S.classesExact)
      for (int c = 0; c < 3; ++c)
        for (int q = 0; q < nl && classAgrees[c]; ++q)
          classAgrees[c] = S.ipar[lab[q]][p] == S.mpar[labels[lab[q]]][S.classLine[c]];
    for (int L = 0; L < N; ++L) {
      if (used[L] || inClass[S.lineClass[L]] & reachable[L]) continue;
      if (kept && (!S.near[0][p][L] || (second && !S.near[1][p][L]))) continue;
      bool agrees = true;
      if (S.classesExact)
        agrees = classAgrees[S.lineClass[L]];
      else
        for (int q = 0; q < nl && agrees; ++q)
          agrees = S.ipar[lab[q]][p] == S.mpar[labels[lab[q]]][L];
      if (!agrees) continue;
      if (!reachable[L]) ++reach[S.lineClass[L]];
      reachable[L] = inClass[S.lineClass[L]] = true;
    }
    for (int c = 0; c < 3; ++c)
      segs[c] += inClass[c];
    // Both counts only grow: once they reach the best, the rest cannot
    // take it back.
    int sofar = nl;
    for (int c = 0; c < 3; ++c)
      sofar += segs[c] < reach[c] ? segs[c] : reach[c];
    if (sofar >= S.bestCount) return true;
  }
  int most = nl;
  for (int c = 0; c < 3; ++c)
    most += segs[c] < reach[c] ? segs[c] : reach[c];
  return most >= S.bestCount;
}

} // namespace

int imageSide(Segment a, Segment b) {
  return sideOf(a, b, imageOnLine2, 0);
}
int modelSide(Segment a, Segment b) {
  return sideOf(a, b, 0, modelOnLine2);
}

int nearlyParallel(Segment a, Segment b) {
  const float s = S.parallelStretch;
  const float ux = a.x2 - a.x1, uy = s * (a.y2 - a.y1), vx = b.x2 - b.x1, vy = s * (b.y2 - b.y1);
  const float dot = ux * vx + uy * vy;
  return (ux * ux + uy * uy) * (vx * vx + vy * vy) * S.parallelCos2 < dot * dot ? 1 : 0;
}

int interpretationConsistent(Segment segments[], int k, uint8_t labels[]) {
  if (k < 0 || k >= SEARCH_MAX_SEGMENTS) return 0;
  // Outside a search the pairwise tests are made afresh for these segments;
  // inside one (a leaf asking) the search's own are used.
  const bool inSearch = S.segments != nullptr && S.segments == segments && S.cachedN > k;
  if (!inSearch) {
    if (S.segments != nullptr) return 0; // other segments while a search runs: no answer
    prepareCaches(segments, k + 1);
  }
  return consistent(segments, k, labels, false) ? 1 : 0;
}

int interpretationDescend(int depth, uint8_t labels[]) {
  if (depth == S.n) {
    ++S.stats.leaves;
    S.leafLabels = labels;
    const int r =
        S.leaf(S.best, S.n, S.segments, tracker.trackerLineCount, tracker.trackerLines, labels);
    if (S.pauseAtLeaf) {
      // The caller wants to see this labelling now: the walk stops here
      // and goes on after it when continued.
      S.pauseAtLeaf = false;
      S.pausing = true;
      S.resumeDepth = -1;
      return 1;
    }
    return r;
  }
  uint8_t order[MODEL_MAX_LINES + 1];
  const int nc = choices(order);
  // Continuing a paused walk: the levels above the pause take the choice
  // they had again (tested again, which restores the branch's kept
  // homographies); the level of the pause starts at its untested choice.
  int c0 = 0;
  bool onPath = false;
  if (S.resuming) {
    c0 = S.path[depth];
    onPath = depth < S.resumeDepth;
    if (!onPath) S.resuming = false;
  }
  for (int c = c0; c < nc; ++c) {
    labels[depth] = order[c];
    // The paused path's own choices were counted when first tested.
    const bool replay = onPath && c == c0;
    if (!replay && ++S.stats.nodes > S.walkLimit) {
      S.stats.truncated = 1;
      S.pausing = true;
      S.path[depth] = c;
      S.resumeDepth = depth;
      return 1;
    }
    const int kept0 = S.keptDepth[0], kept1 = S.keptDepth[1];
    if (consistent(S.segments, depth, labels, S.mode == SEARCH_PRUNED) &&
        boundAllows(depth + 1, labels) && interpretationDescend(depth + 1, labels)) {
      if (S.pausing) {
        if (S.resumeDepth < 0) { // paused at the leaf just below: go on after it
          S.path[depth] = c + 1;
          S.resumeDepth = depth;
        } else {
          S.path[depth] = c;
        }
      }
      return 1;
    }
    if (onPath) S.resuming = onPath = false; // the branch left the paused path
    S.keptDepth[0] = kept0;
    S.keptDepth[1] = kept1;
  }
  labels[depth] = NO_LINE;
  return 0;
}

namespace {

// One walk from the top, or the rest of a paused one. True when it
// paused (node limit or a new best to show), false when it ended.
bool walk() {
  uint8_t* labels = S.labels;
  int c0 = 0;
  bool onPath = false;
  if (S.resuming) {
    c0 = S.path[0];
    onPath = S.resumeDepth > 0;
    if (!onPath) S.resuming = false;
  } else {
    std::memset(labels, NO_LINE, sizeof S.labels);
  }
  S.keptDepth[0] = S.keptDepth[1] = -1;
  S.pausing = false;
  // The first level needs no test: nothing precedes it.
  uint8_t order[MODEL_MAX_LINES + 1];
  const int nc = choices(order);
  for (int c = c0; c < nc; ++c) {
    labels[0] = order[c];
    const bool replay = onPath && c == c0;
    if (!replay && ++S.stats.nodes > S.walkLimit) {
      S.stats.truncated = 1;
      S.pausing = true;
      S.path[0] = c;
      S.resumeDepth = 0;
      return true;
    }
    if (boundAllows(1, labels) && interpretationDescend(1, labels)) {
      if (!S.pausing) return false; // the leaf asked to stop
      if (S.resumeDepth < 0) {
        S.path[0] = c + 1;
        S.resumeDepth = 0;
      } else {
        S.path[0] = c;
      }
      return true;
    }
    if (onPath) S.resuming = onPath = false;
    S.keptDepth[0] = S.keptDepth[1] = -1;
  }
  return false;
}

// Where a carried search stands between calls.
enum Phase { PHASE_NONE, PHASE_PLAIN, PHASE_DEEPENING, PHASE_DONE };
struct Carry {
  Phase phase = PHASE_NONE;
  int C, c0;      // deepening: lines asked for; what the plain walk labelled
  float s0;       // and its score
  bool paused;    // a walk is paused and goes on where it stopped
  long firstWalk; // nodes of the plain walk
};
Carry K;

// Walks on until the phase's limit or `sliceEnd` nodes; true when the
// walk paused at the slice's end or for a new best (it goes on later).
bool runWalk(long phaseLimit, long sliceEnd) {
  const bool sliceCut = sliceEnd < phaseLimit;
  S.walkLimit = sliceCut ? sliceEnd : phaseLimit;
  S.resuming = K.paused;
  S.stats.truncated = 0;
  const bool paused = walk();
  // The node that ended the slice is walked when the search goes on.
  if (paused && S.stats.truncated && sliceCut) --S.stats.nodes;
  K.paused = paused && (!S.stats.truncated || sliceCut);
  if (K.paused) S.stats.truncated = 0; // paused, not cut
  return K.paused;
}

} // namespace

void searchBegin(int n, const Segment segments[], float stretch, float cosFactor,
                 InterpretationLeaf leaf, long firstWalkNodes) {
  S.stats = SearchStats{};
  S.bestCount = 0;
  S.keptDepth[0] = S.keptDepth[1] = -1;
  S.bestScore = FLT_MAX;
  S.pauseAtLeaf = S.pausing = S.resuming = false;
  S.bestKeyKnown = false;
  K = Carry{};
  K.firstWalk = firstWalkNodes > 0 ? firstWalkNodes : S.nodeBudget / 10;
  if (n <= 0 || !segments || !leaf || !tracker.trackerLines) {
    K.phase = PHASE_DONE;
    return;
  }
  if (n > SEARCH_MAX_SEGMENTS) n = SEARCH_MAX_SEGMENTS;
  S.parallelStretch = baseParallelStretch * stretch;
  S.parallelCos2 = baseParallelCos2 * cosFactor;
  S.n = n;
  // Level order: the longest segment, then alternately the longest left of
  // those not parallel to it and of those parallel to it. The pattern's
  // long lines come first and both directions early, so a homography is
  // known after a few levels and prunes the short clutter below. Both
  // walks use this order.
  int idx[SEARCH_MAX_SEGMENTS];
  float len2[SEARCH_MAX_SEGMENTS];
  for (int i = 0; i < n; ++i) {
    idx[i] = i;
    const Segment& g = segments[i];
    len2[i] = (g.x2 - g.x1) * (g.x2 - g.x1) + (g.y2 - g.y1) * (g.y2 - g.y1);
  }
  for (int i = 1; i < n; ++i) // stable insertion sort, longest first
    for (int j = i; j > 0 && len2[idx[j]] > len2[idx[j - 1]]; --j) {
      int t = idx[j];
      idx[j] = idx[j - 1];
      idx[j - 1] = t;
    }
  {
    int along[SEARCH_MAX_SEGMENTS], across[SEARCH_MAX_SEGMENTS], na = 0, nb = 0;
    for (int i = 0; i < n; ++i) {
      if (i == 0 || nearlyParallel(segments[idx[0]], segments[idx[i]]))
        along[na++] = idx[i];
      else
        across[nb++] = idx[i];
    }
    int k = 0, a = 0, b = 0;
    while (a < na || b < nb) {
      if (a < na) idx[k++] = along[a++];
      if (b < nb) idx[k++] = across[b++];
    }
  }
  for (int i = 0; i < n; ++i)
    S.ordered[i] = segments[idx[i]];
  S.leaf = leaf;
  K.phase = S.mode == SEARCH_PRUNED ? PHASE_PLAIN : PHASE_DEEPENING;
  if (S.mode != SEARCH_PRUNED) K.C = -1; // the exhaustive walk: one plain walk on the budget
}

SearchProgress searchContinue(long nodes, bool pauseOnNewBest) {
  if (K.phase == PHASE_NONE || K.phase == PHASE_DONE) return SEARCH_FINISHED;
  const long sliceEnd = nodes > 0 && S.stats.nodes + nodes < S.nodeBudget
                            ? S.stats.nodes + nodes
                            : S.nodeBudget + 1; // +1: the phase's own limit ends it
  S.best = &S.bestScore;
  S.segments = S.ordered;
  S.pauseOnBest = pauseOnNewBest;
  S.newBest = false;
  // Another search may have used the pairwise tests since the last call.
  prepareCaches(S.ordered, S.n);
  SearchProgress result = SEARCH_FINISHED;
  for (;;) {
    if (K.phase == PHASE_PLAIN) {
      // First the plain walk on a share of the budget (a tenth unless the
      // caller says): it labels something early and, when it finishes, its
      // result is the tree's.
      if (!K.paused) S.bestCount = 0, S.found = false;
      if (runWalk(K.firstWalk < S.nodeBudget ? K.firstWalk : S.nodeBudget, sliceEnd)) {
        result = S.newBest ? SEARCH_NEW_BEST : SEARCH_PAUSED;
        break;
      }
      if (!S.stats.truncated) {
        K.phase = PHASE_DONE;
        break;
      }
      // Then deepening from the top: the walk asks for C lines, C from as
      // many as there can be down to what the first walk labelled. The
      // bound cuts from the first level on, and the first C that scores
      // holds the labelling the whole tree would give: it labels the most
      // lines, and among those the walk keeps the lowest score and the tie
      // rule. At the first walk's own count only a better score replaces
      // its labelling. When the budget runs out the best found stands.
      K.c0 = S.bestCount;
      K.s0 = S.bestScore;
      K.C = S.n < tracker.trackerLineCount ? S.n : tracker.trackerLineCount;
      K.phase = PHASE_DEEPENING;
      K.paused = false;
      continue;
    }
    // PHASE_DEEPENING; C < 0 stands for the exhaustive mode's single walk.
    if (K.C < 0) {
      if (!K.paused) S.found = false;
      if (runWalk(S.nodeBudget, sliceEnd)) {
        result = S.newBest ? SEARCH_NEW_BEST : SEARCH_PAUSED;
        break;
      }
      K.phase = PHASE_DONE;
      break;
    }
    const int lowest = K.c0 > 5 ? K.c0 : 5;
    if (K.C < lowest || S.stats.nodes >= S.nodeBudget) {
      if (S.stats.nodes >= S.nodeBudget) S.stats.truncated = 1;
      K.phase = PHASE_DONE;
      break;
    }
    if (!K.paused) {
      S.found = false;
      S.bestCount = K.C;
      S.bestScore = K.C == K.c0 ? K.s0 : FLT_MAX;
    }
    if (runWalk(S.nodeBudget, sliceEnd)) {
      result = S.newBest ? SEARCH_NEW_BEST : SEARCH_PAUSED;
      break;
    }
    if (S.found) {
      K.phase = PHASE_DONE;
      break;
    }
    S.bestCount = K.c0;
    S.bestScore = K.s0;
    --K.C;
  }
  if (K.phase == PHASE_DONE && S.stats.nodes >= S.nodeBudget) S.stats.truncated = 1;
  S.segments = nullptr;
  S.cachedN = 0;
  return result;
}

int searchActive() {
  return K.phase == PHASE_PLAIN || K.phase == PHASE_DEEPENING;
}

const Segment* searchSegments(int* n) {
  *n = K.phase == PHASE_NONE ? 0 : S.n;
  return S.ordered;
}

void searchMoveSegments(const Segment* moved) {
  if (K.phase == PHASE_NONE || !moved) return;
  for (int i = 0; i < S.n; ++i)
    S.ordered[i] = moved[i];
}

int searchBestLabelling(Segment byModel[16]) {
  std::memset(byModel, 0, sizeof(Segment) * MODEL_MAX_LINES);
  if (K.phase == PHASE_NONE || !S.bestKeyKnown) return 0;
  int labelled = 0;
  for (int p = 0; p < S.n; ++p) {
    const uint8_t L = S.bestKey[p];
    if (L == NO_LINE || L >= MODEL_MAX_LINES) continue;
    byModel[L] = S.ordered[p];
    byModel[L].flag = 1;
    ++labelled;
  }
  return labelled;
}

float searchBestScore() {
  return S.bestScore;
}

void searchAbandon() {
  K = Carry{};
  S.pausing = S.resuming = S.pauseAtLeaf = false;
}

void interpretationSearch(float* best, int n, Segment segments[], float stretch, float cosFactor,
                          InterpretationLeaf leaf) {
  if (!best) {
    S.stats = SearchStats{};
    S.bestCount = 0;
    return;
  }
  searchBegin(n, segments, stretch, cosFactor, leaf, 0);
  S.bestScore = *best;
  while (searchContinue(0, false) != SEARCH_FINISHED) {
  }
  *best = S.bestScore;
  K = Carry{};
}

int interpretationLeaf(float* best, int n, Segment segments[], int N, Segment[], uint8_t labels[]) {
  Segment byModel[MODEL_MAX_LINES];
  std::memset(byModel, 0, sizeof byModel);
  int labelled = 0;
  for (int p = 0; p < n; ++p) {
    if (labels[p] == NO_LINE || labels[p] >= N || labels[p] >= MODEL_MAX_LINES) continue;
    byModel[labels[p]] = segments[p];
    byModel[labels[p]].flag = 1;
    ++labelled;
  }
  // A labelling of fewer lines than the best cannot win.
  if (labelled > searchMinScoreLines && labelled >= S.bestCount) scoreInterpretation(best, byModel);
  return 0;
}

namespace {

// The centre of the quadrilateral with corners p, q (one diagonal) and r, s.
bool centre(const float p[2], const float q[2], const float r[2], const float s[2], float out[2]) {
  const Segment d1{p[0], p[1], q[0], q[1], 1}, d2{r[0], r[1], s[0], s[1], 1};
  return lineIntersection(d1, d2, &out[0], &out[1]) == 1;
}

// |X1 - X4| + T2 + T3: where the diagonals' centres of the quadrilaterals
// between lines 1 and 5 fall against lines 2 and 4. 0 when a corner or a
// centre does not exist.
float centreTerms(const Segment* byModel, const Segment* projected) {
  const int a[4] = {0, 2, 4, 6};
  float P[4][2][2]; // P[line a][0: with 5, 1: with 1]
  for (int i = 0; i < 4; ++i) {
    if (!lineIntersection(projected[a[i]], projected[5], &P[i][0][0], &P[i][0][1])) return 0;
    if (!lineIntersection(projected[a[i]], projected[1], &P[i][1][0], &P[i][1][1])) return 0;
  }
  float X1[2], X2[2], X3[2], X4[2];
  // Diagonals P(a)5-P(b)1 and P(a)1-P(b)5 of the quadrilateral between lines a and b.
  if (!centre(P[0][0], P[3][1], P[0][1], P[3][0], X1)) return 0;
  if (!centre(P[0][0], P[2][1], P[0][1], P[2][0], X2)) return 0;
  if (!centre(P[1][0], P[3][1], P[1][1], P[3][0], X3)) return 0;
  if (!centre(P[1][0], P[2][1], P[1][1], P[2][0], X4)) return 0;
  const Segment& l2 = byModel[2].flag == 1 ? byModel[2] : projected[2];
  const Segment& l4 = byModel[4].flag == 1 ? byModel[4] : projected[4];
  const float d14 =
      std::sqrt((X1[0] - X4[0]) * (X1[0] - X4[0]) + (X1[1] - X4[1]) * (X1[1] - X4[1]));
  const float t2 = std::fabs(pointLineDistance(l2, X2[0], X2[1]));
  const float t3 = std::fabs(pointLineDistance(l4, X3[0], X3[1]));
  const float sum = d14 + t2 + t3;
  return std::isfinite(sum) ? sum : 0;
}

} // namespace

int labellingScore(const Segment byModel[16], float* score) {
  const LineModel* model = vision.lineModel;
  if (!model || model->lineCount < MODEL_MIN_LINES) return 0;
  Point img[VISION_MAX_POINTS], mdl[VISION_MAX_POINTS], proj[VISION_MAX_POINTS];
  const int n = pairPoints(byModel, model, img, mdl);
  if (n < searchMinScorePairs) return 0;
  Homography H;
  if (!fitHomography(&H, n, mdl, img)) return 0;
  Segment projected[MODEL_MAX_LINES];
  projectModelLines(&H, model, projected);
  projectPoints(&H, n, mdl, proj);
  float err = 0;
  for (int p = 0; p < n; ++p)
    err += (img[p].x - proj[p].x) * (img[p].x - proj[p].x) +
           (img[p].y - proj[p].y) * (img[p].y - proj[p].y);
  const float s = err / float(n) + centreTerms(byModel, projected);
  if (!std::isfinite(s)) return 0;
  *score = s;
  return 1;
}

int scoreInterpretation(float* best, Segment byModel[16]) {
  const LineModel* model = vision.lineModel;
  float score;
  if (!labellingScore(byModel, &score)) return 0;
  ++S.stats.scored;
  int count = 0;
  for (int i = 0; i < model->lineCount; ++i)
    count += byModel[i].flag == 1;
  // More lines explained wins; then the lower score; then the labelling
  // the NO_LINE-first walk meets first, whichever walk is running.
  bool better = count > S.bestCount || (count == S.bestCount && score < *best);
  if (!better && count == S.bestCount && score == *best && S.leafLabels)
    better = earlierInTreeOrder(S.leafLabels, S.bestKey, S.n);
  if (!better) return 0;
  *best = score;
  S.bestCount = count;
  S.found = true;
  S.newBest = true;
  if (S.pauseOnBest && count > searchMinScoreLines) S.pauseAtLeaf = true;
  if (S.leafLabels) std::memcpy(S.bestKey, S.leafLabels, size_t(S.n));
  S.bestKeyKnown = S.leafLabels != nullptr;
  for (int i = 0; i < model->lineCount; ++i)
    vision.interpretedLines[i] = byModel[i];
  return 0;
}

void searchSetMode(SearchMode mode) {
  S.mode = mode;
}
void searchReset() {
  S.mode = SEARCH_PRUNED;
  S.nodeBudget = searchDefaultNodeBudget;
  S.stats = SearchStats{};
  S.bestCount = 0;
  searchAbandon();
}
void searchSetNodeBudget(long nodes) {
  S.nodeBudget = nodes > 0 ? nodes : long(searchDefaultNodeBudget);
}
SearchStats searchLastStats() {
  return S.stats;
}
int searchBestLineCount() {
  return S.bestCount;
}
