// Finding the pattern while tracking is off. Guesses from the long lines'
// geometry (guess.h) are checked against the edges first, the most
// promising first; only when none explains the picture does the
// interpretation search run, on a node budget that keeps the frame within
// its time. Whatever is found is kept only when it passes the same check.
#pragma once

// Guesses checked against the edges in one frame, at most.
extern const int acquireGuessChecks;
// Nodes the search may visit in one frame (at most the search's own budget).
extern const long acquireSearchNodes;

// Labels vision.leftSegments against the model and leaves the result in
// vision.interpretedLines (all flags 0 when nothing explains the edges),
// printing the score and "\nINTERPRETACAO\t"; `threshold` is the edge
// threshold of the frame, whose edges laplacianEdges has just made.
void acquirePattern(int threshold);
