// Finding the pattern while tracking is off (see acquire.h). Every frame
// first checks the guesses made from its own long lines; when none explains
// the picture, the interpretation search goes on where the last frame left
// it, for one slice of nodes, its segments moved to where this frame shows
// them. A search is thus never cut for good: it runs to its end over a few
// frames, moving or not, or starts again when the picture changed. Its
// share of a frame is counted in work, not time, so a run is repeatable.
// Whatever it finds is checked against the frame's own edges before it
// stands.
#include "vision/acquire.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vision/console.h"
#include "vision/guess.h"
#include "vision/search.h"
#include "vision/search_geometry.h"
#include "vision/state.h"
#include "vision/track_model.h"

// A frame's share of the search (acquireSearchWork) is about 10 ms of
// processor time on a machine of 2026 (bench/vision); the guard lies well
// above it, on the thread's processor time, so that neither a quiet
// machine nor one shared with another busy process meets it, and it delays
// the search, never the frame.

namespace {

bool guessing = true;
bool timeLimited = true;
AcquireStats lastStats{};

// The best labelling of the carried search, kept between frames (the
// pipeline's interpretedLines are cleared while nothing stands).
Segment searchBest[MODEL_MAX_LINES];
bool searchBestChecked = true;

// Most lines in view found (acquireFamilyShare), in each direction of the
// model's lines on its own: a labelling wrong in one direction only still finds
// most lines of both together.
bool explainsEachFamily(const TrackResult& r, const Segment* lines) {
  const LineModel* m = vision.lineModel;
  int inView[3] = {0, 0, 0}, found[3] = {0, 0, 0};
  for (int L = 0; L < m->lineCount; ++L) {
    if (!(r.inViewMask >> L & 1)) continue;
    const Segment& s = m->lines[L];
    const int c = std::fabs(s.y2 - s.y1) < modelAxisTolerance
                      ? 0
                      : (std::fabs(s.x2 - s.x1) < modelAxisTolerance ? 1 : 2);
    ++inView[c];
    found[c] += lines[L].flag == 1;
  }
  for (int c = 0; c < 3; ++c)
    if (double(found[c]) < acquireFamilyShare * double(inView[c])) return false;
  return true;
}

// Tracking starts from this placement.
void stand(const Segment* lines, const Homography& H) {
  std::memcpy(vision.interpretedLines, lines, sizeof(Segment) * MODEL_MAX_LINES);
  vision.trackHomography = H;
  vision.trackFrames = 1;
  vision.tracking = 1;
}

// A guess must explain the picture better than tracking must keep doing
// (explainsEachFamily). A guess that gives one family of lines the wrong
// labels still finds most of them on their neighbours, and of several
// guesses that pass, the one finding the most lines stands.
bool acquireByGuess(int threshold) {
  Homography cand[GUESS_MAX_PLACEMENTS];
  const int nc = guessPlacements(vision.lineModel, vision.leftSegments, vision.leftSegmentCount,
                                 cand, acquireGuessChecks);
  int best = -1;
  TrackResult bestR{};
  Segment bestLines[MODEL_MAX_LINES];
  for (int c = 0; c < nc; ++c) {
    TrackResult r;
    Segment lines[MODEL_MAX_LINES];
    std::memcpy(lines, vision.interpretedLines, sizeof lines);
    if (!trackFromProjection(vision.lineModel, cand[c], threshold, lines, &r)) continue;
    if (!explainsEachFamily(r, lines)) continue;
    if (best >= 0 && (r.found < bestR.found || (r.found == bestR.found && r.rms >= bestR.rms)))
      continue;
    best = c, bestR = r;
    std::memcpy(bestLines, lines, sizeof lines);
    if (r.found == r.inView && r.rms < 0.5f * trackMaxRms) break; // cannot be bettered in kind
  }
  if (best < 0) return false;
  stand(bestLines, bestR.H);
  return true;
}

// A labelling of the search checked against this frame's edges: refitted
// along the model's projection through its own homography. A labelling met
// on the way must pass the guesses' rule; the one a finished search leaves
// needs only tracking's (the whole tree stands behind it).
bool checkLabelling(const Segment* labelling, int threshold, bool finished) {
  Homography H;
  if (!homographyOfLines(vision.lineModel, labelling, &H)) return false;
  Segment lines[MODEL_MAX_LINES];
  std::memcpy(lines, labelling, sizeof lines);
  TrackResult r;
  if (!trackFromProjection(vision.lineModel, H, threshold, lines, &r)) return false;
  if (!finished && !explainsEachFamily(r, lines)) return false;
  stand(lines, r.H);
  return true;
}

double lineGap(const Segment& line, double x, double y) {
  const double dx = line.x2 - line.x1, dy = line.y2 - line.y1, l = std::hypot(dx, dy);
  return l > 0 ? std::fabs(dx * (y - line.y1) - dy * (x - line.x1)) / l : 1e9;
}

double length(const Segment& s) {
  return std::hypot(double(s.x2 - s.x1), double(s.y2 - s.y1));
}

// Where segment a lies in this frame: the segment of `b` on nearly the
// same line, overlapping it, nearest at a's middle (-1: none). The pattern
// moves by a pixel or two a frame, a line coming into view grows, and one
// broken at a crossing may come whole.
int placeInFrame(const Segment& a, const Segment* b, int nb) {
  const double la = length(a);
  if (!(la > 0)) return -1;
  const double ux = (a.x2 - a.x1) / la, uy = (a.y2 - a.y1) / la;
  const double mx = 0.5 * (a.x1 + a.x2), my = 0.5 * (a.y1 + a.y2);
  int best = -1;
  double bestGap = acquireMoveGap;
  for (int j = 0; j < nb; ++j) {
    const Segment& g = b[j];
    const double lg = length(g);
    if (!(lg >= acquireMoveLength * la)) continue;
    // Nearly a's direction.
    const double cross = (ux * (g.y2 - g.y1) - uy * (g.x2 - g.x1)) / lg;
    if (!(std::fabs(cross) < acquireMoveSine)) continue;
    const Segment& lng = lg >= la ? g : a;
    const Segment& sht = &lng == &g ? a : g;
    if (!(lineGap(lng, sht.x1, sht.y1) < acquireMoveGap &&
          lineGap(lng, sht.x2, sht.y2) < acquireMoveGap))
      continue;
    // Overlapping along a.
    const double p1 = ux * (g.x1 - a.x1) + uy * (g.y1 - a.y1),
                 p2 = ux * (g.x2 - a.x1) + uy * (g.y2 - a.y1);
    if (!(std::fmax(p1, p2) > 0 && std::fmin(p1, p2) < la)) continue;
    const double gap = lineGap(g, mx, my);
    if (gap < bestGap) bestGap = gap, best = j;
  }
  return best;
}

Segment shifted(const Segment& s, double dx, double dy) {
  return Segment{float(s.x1 + dx), float(s.y1 + dy), float(s.x2 + dx), float(s.y2 + dy), s.flag};
}

// How the picture moved since the carried search's frame: the whole-pixel
// shift (within acquireMoveReach px) under which most of its long segments
// lie on one of this frame's, the smallest of equals. A brisk move carries
// the lines farther than a line's spacing; shifted, each is found again.
void pictureShift(const Segment* carried, int n, double* sx, double* sy) {
  *sx = *sy = 0;
  const int reach = int(acquireMoveReach);
  int best = -1;
  double bestLen = 0;
  for (int r = 0; r <= reach; ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::abs(dx) != r && std::abs(dy) != r) continue; // the ring of radius r
        int hits = 0;
        double len = 0;
        for (int i = 0; i < n; ++i) {
          if (length(carried[i]) < acquireMoveLongSegment) continue;
          const Segment a = shifted(carried[i], dx, dy);
          const int j = placeInFrame(a, vision.leftSegments, vision.leftSegmentCount);
          if (j < 0) continue;
          const Segment& g = vision.leftSegments[j];
          if (lineGap(g, 0.5 * (a.x1 + a.x2), 0.5 * (a.y1 + a.y2)) > acquireShiftFit) continue;
          ++hits;
          len += length(a);
        }
        if (hits > best || (hits == best && len > bestLen + 1e-9))
          best = hits, bestLen = len, *sx = dx, *sy = dy;
      }
}

// The carried search follows a moving picture: each of its segments moves
// to its place in this frame (one without a place stays where it was),
// looked for where the picture's shift puts it. False when too few of its
// long segments are found again: the picture changed, and the search
// starts again on this frame.
bool moveCarriedSearch() {
  int n = 0;
  const Segment* carried = searchSegments(&n);
  Segment moved[SEARCH_MAX_SEGMENTS];
  int longOnes = 0, found = 0;
  double sx, sy;
  pictureShift(carried, n, &sx, &sy);
  for (int i = 0; i < n; ++i) {
    const int j =
        placeInFrame(shifted(carried[i], sx, sy), vision.leftSegments, vision.leftSegmentCount);
    moved[i] = carried[i];
    if (j >= 0)
      moved[i] = Segment{vision.leftSegments[j].x1, vision.leftSegments[j].y1,
                         vision.leftSegments[j].x2, vision.leftSegments[j].y2, carried[i].flag};
    if (length(carried[i]) >= acquireMoveLongSegment) {
      ++longOnes;
      found += j >= 0;
    }
  }
  if (!(double(found) >= acquireMoveShare * double(longOnes))) return false;
  searchMoveSegments(moved);
  return true;
}

// The calling thread's processor time in milliseconds.
double threadMillis() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

void acquireFrame(int threshold);

void printStood() {
  float score;
  if (labellingScore(vision.interpretedLines, &score)) visionPrint("%f\t", double(score));
  visionPrint("\nINTERPRETACAO\t");
}

} // namespace

void acquirePattern(int threshold) {
  // A brisk move smears the lines across it: a placement is checked against
  // smeared lines too when the sharp ones do not explain the picture, as
  // tracking checks it.
  trackExpectMotionBlur(1);
  acquireFrame(threshold);
  trackExpectMotionBlur(0);
}

namespace {
void acquireFrame(int threshold) {
  const auto started = std::chrono::steady_clock::now();
  const double startedCpu = threadMillis();
  lastStats = AcquireStats{};
  auto wallSince = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
  };
  auto finish = [&](int end, long work) {
    lastStats.end = end;
    lastStats.work = work;
    lastStats.processorMs = threadMillis() - startedCpu;
    lastStats.wallMs = wallSince();
  };
  vision.trackFrames = 0;
  if (guessing && acquireByGuess(threshold)) {
    searchAbandon();
    printStood();
    finish(ACQUIRE_NO_SEARCH, 0);
    return;
  }
  if (searchActive() && moveCarriedSearch()) {
    // Its best so far, moved with it.
    if (searchBestLabelling(searchBest) == 0) std::memset(searchBest, 0, sizeof searchBest);
  } else {
    searchBegin(vision.leftSegmentCount, vision.leftSegments, 1.0f, 1.0f, interpretationLeaf,
                acquireSearchSlice);
    std::memset(searchBest, 0, sizeof searchBest);
    searchBestChecked = true;
  }
  // The search writes its best labelling into interpretedLines.
  std::memcpy(vision.interpretedLines, searchBest, sizeof searchBest);
  int checks = 0;
  bool stood = false;
  auto check = [&](bool finished) {
    ++checks;
    searchBestChecked = true;
    stood = checkLabelling(searchBest, threshold, finished);
    if (!stood) std::memcpy(vision.interpretedLines, searchBest, sizeof searchBest);
    return stood;
  };
  // A best met late in the last frame's slice is checked on this frame.
  if (!searchBestChecked && searchBestLineCount() > 0) check(false);
  const long end = searchLastStats().nodes + acquireSearchSlice;
  const long nodes0 = searchLastStats().nodes, fits0 = searchGeometryWork.fits;
  int endedBy = ACQUIRE_BY_RESULT;
  auto workSoFar = [&] {
    return searchLastStats().nodes - nodes0 + acquireFitWork * (searchGeometryWork.fits - fits0);
  };
  while (!stood) {
    long left = end - searchLastStats().nodes;
    if (left <= 0 || workSoFar() >= acquireSearchWork) {
      endedBy = ACQUIRE_BY_WORK;
      break;
    }
    if (timeLimited) {
      if (threadMillis() - startedCpu >= acquireSearchMillis) {
        endedBy = ACQUIRE_BY_PROCESSOR;
        break;
      }
      if (wallSince() >= acquireSearchWallMillis) {
        endedBy = ACQUIRE_BY_WALL;
        break;
      }
    }
    if (left > acquireChunkNodes) left = acquireChunkNodes;
    const bool pause = checks < acquireSearchChecks;
    const SearchProgress p = searchContinue(left, pause);
    std::memcpy(searchBest, vision.interpretedLines, sizeof searchBest);
    if (p == SEARCH_FINISHED) {
      // Its labelling is the whole tree's.
      if (searchBestLineCount() > 0) check(true);
      break;
    }
    if (p == SEARCH_NEW_BEST && pause) {
      check(false);
      continue;
    }
    if (p == SEARCH_NEW_BEST) searchBestChecked = false;
    // Paused at the chunk's end: on with the next.
  }
  finish(stood ? ACQUIRE_BY_RESULT : endedBy, workSoFar());
  if (stood) {
    searchAbandon();
    printStood();
    return;
  }
  for (Segment& s : vision.interpretedLines)
    s.flag = 0;
  visionPrint("\nINTERPRETACAO\t");
}
} // namespace

AcquireStats acquireLastStats() {
  return lastStats;
}

void acquireSetGuessing(int on) {
  guessing = on != 0;
}

void acquireSetTimeLimit(int on) {
  timeLimited = on != 0;
}
