// Interpretation search: labels every segment with a model line or none,
// depth first, keeping only labellings that are consistent in uniqueness,
// parallelism, side order and geometry, and scores complete labellings.
#pragma once

#include <cstdint>

#include "vision/tuning.h"

#include "vision/model.h"

enum { NO_LINE = 255, SEARCH_MAX_SEGMENTS = 256 };

typedef int (*InterpretationLeaf)(float* best, int n, Segment segments[], int N,
                                  Segment modelLines[], uint8_t labels[]);

// How the tree is walked. Both find the same best labelling; the pruned walk
// tries model lines before NO_LINE and cuts subtrees that cannot label more
// lines than the best so far.
enum SearchMode { SEARCH_PRUNED = 0, SEARCH_EXHAUSTIVE = 1 };

struct SearchStats {
  long nodes;    // consistency tests made
  long leaves;   // complete labellings reached
  long scored;   // labellings that got a score
  int truncated; // 1 when the node budget ended the walk early
};

// The walk stops after this many nodes (default searchDefaultNodeBudget)
// and keeps the best labelling found so far: a frame full of texture gives
// a hundred segments, whose tree no walk finishes within a frame, and the
// application must not freeze on it.
enum { searchDefaultNodeBudget = 3000000 };
void searchSetNodeBudget(long nodes);
// Back to the pruned walk and the default budget (the library's close).
void searchReset();

// The whole search in one call, on the node budget.
void interpretationSearch(float* best, int n, Segment segments[], float stretch, float cosFactor,
                          InterpretationLeaf leaf);

// The same search carried over several calls, so that a frame's share of it
// stays small: searchBegin takes its own copy of the segments, and each
// searchContinue walks at most `nodes` more nodes (0: to the end) of the
// same tree, in the same order, with the same result as one call (with the
// same first walk). With
// pauseOnNewBest the walk also pauses right after a labelling of more than
// four lines becomes the best, so the caller can check it at once. The best
// labelling so far is in vision.interpretedLines, as a whole search leaves
// it; the node budget bounds the whole search, not one call.
enum SearchProgress { SEARCH_FINISHED = 0, SEARCH_PAUSED = 1, SEARCH_NEW_BEST = 2 };
// firstWalkNodes: the share of the plain walk that comes first (0: a tenth
// of the budget, as interpretationSearch has it); the deepening after it
// gives the tree's labelling whatever that share.
void searchBegin(int n, const Segment segments[], float stretch, float cosFactor,
                 InterpretationLeaf leaf, long firstWalkNodes);
SearchProgress searchContinue(long nodes, bool pauseOnNewBest);
// 1 while a begun search has not finished.
int searchActive();
// The segments the current (or last) search works on, in its level order.
const Segment* searchSegments(int* n);
float searchBestScore();
// The picture moved: the carried search's segments take their places in
// the new frame (moved[i] for segment i of searchSegments, the same count
// and order), and the walk goes on where it stood.
void searchMoveSegments(const Segment* moved);
// The best labelling so far by model line, made of the current segments;
// returns how many lines it labels (0: none scored yet).
int searchBestLabelling(Segment byModel[16]);
void searchAbandon();
int interpretationDescend(int depth, uint8_t labels[]);
int interpretationConsistent(Segment segments[], int k, uint8_t labels[]);
int imageSide(Segment a, Segment b);
int modelSide(Segment a, Segment b);
int nearlyParallel(Segment a, Segment b);

int interpretationLeaf(float* best, int n, Segment segments[], int N, Segment modelLines[],
                       uint8_t labels[]);
int scoreInterpretation(float* best, Segment byModel[16]);
// The score of a labelling by model line (lower is better); 0 when it
// cannot be scored (fewer than 8 point pairs, no homography).
int labellingScore(const Segment byModel[16], float* score);

void searchSetMode(SearchMode mode);
SearchStats searchLastStats();
// Lines labelled by the best labelling of the last search (0: none scored).
int searchBestLineCount();
