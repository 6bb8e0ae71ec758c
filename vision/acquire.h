// Finding the pattern while tracking is off. Guesses from the long lines'
// geometry (guess.h) are checked against the edges first, the most
// promising first; when none explains the picture, the interpretation
// search goes on for one slice of nodes, carried over from frame to frame
// with its segments moved to each new frame (the picture may move while
// it runs), so it runs to its end within a few frames. A frame's share is
// a count of work, so the same frames give the same result on every run;
// the wall clock only guards a loaded machine. Whatever is found is kept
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
