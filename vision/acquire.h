// Finding the pattern while tracking is off. Guesses from the long lines'
// geometry (guess.h) are checked against the edges first, the most
// promising first; when none explains the picture, the interpretation
// search goes on for one slice of nodes, carried over from frame to frame
// with its segments moved to each new frame (the picture may move while
// it runs), so it runs to its end within a few frames. A frame's share is
// a count of work, so the same frames give the same result on every run;
// the clock (the thread's processor time, and far beyond it the wall
// clock) only guards a machine too slow for it. Whatever is found is kept
// only when it passes the check against the frame's edges.
#pragma once

// Its budgets (acquireGuessChecks, acquireSearchWork, acquireSearchMillis...).
#include "vision/tuning.h"

// Labels vision.leftSegments against the model and leaves the result in
// vision.interpretedLines (all flags 0 when nothing explains the edges yet),
// printing the score and "\nINTERPRETACAO\t"; `threshold` is the edge
// threshold of the frame, whose edges laplacianEdges has just made. Sets
// vision.tracking to 1 when a placement stands.
void acquirePattern(int threshold);

// With 0 only the search acquires (for its tests); the library's close
// turns the guesses back on.
void acquireSetGuessing(int on);
// With 0 a frame's share of the search is its work alone, whatever the
// clock says (tests under sanitizers, whose clock runs slow); the library's
// close turns the guard back on.
void acquireSetTimeLimit(int on);

// What ended the last frame's share of the search, and what it cost.
enum AcquireEnd {
  ACQUIRE_NO_SEARCH = 0, // a guess stood, or nothing was searched
  ACQUIRE_BY_WORK,       // the counted work or the slice's nodes
  ACQUIRE_BY_RESULT,     // a labelling stood, or the search finished
  ACQUIRE_BY_PROCESSOR,  // the processor-time guard
  ACQUIRE_BY_WALL,       // the wall-clock backstop
};
struct AcquireStats {
  int end;            // AcquireEnd
  long work;          // counted work of the share
  double processorMs; // the thread's processor time of the whole acquisition
  double wallMs;
};
AcquireStats acquireLastStats();
