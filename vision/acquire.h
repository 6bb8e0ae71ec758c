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

// Guesses checked against the edges in one frame, at most.
extern const int acquireGuessChecks;
// Nodes of the carried search walked in one frame, at most.
extern const long acquireSearchSlice;
// The work of one frame's share of the search: a node counts 1, a
// homography fitted on the way acquireFitWork (it costs about that many
// nodes' time).
extern const long acquireSearchWork;
extern const long acquireFitWork;
// Labellings of the search checked against the edges in one frame, at most.
extern const int acquireSearchChecks;
// On a loaded machine the share also ends after this many milliseconds;
// on a quiet one the work ends it well before.
extern const double acquireSearchMillis;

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
