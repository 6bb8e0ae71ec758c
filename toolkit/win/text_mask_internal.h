// Pieces of the text input mask shared by its compiler and its checker.
#pragma once

#include "toolkit/win/text_mask.h"

// Most digits in a repetition count.
enum { VOKTEXTMASK_COUNT_DIGITS = 7 };

// The position after a run of decimal digits at pos and their value in
// *count; -1 when the run is longer than a count may be.
int vokTextMaskParseCount(const char* pattern, int pos, int* count);

// Appends a node after node with minimum min(a, b) and maximum max(a, b);
// null when memory runs out.
VokTextMaskNode* vokTextMaskNodeAppend(VokTextMaskNode* node, int a, int b);

// Give a node its content; 0 when memory runs out.
int vokTextMaskNodeInitClass(VokTextMaskNode* node, const char* text, int length, int negated);
int vokTextMaskNodeInitChar(VokTextMaskNode* node, char c);

// 1 when the node's content accepts c (never the end of the text).
int vokTextMaskCharInClass(char c, int kind, const void* data);
int vokTextMaskClassTest(char c, const char* text, int length, int negated);

// 1 when the node or any node after it needs at least one character.
int vokTextMaskNeedsMore(const VokTextMaskNode* node);

// What one check collects: the forced texts met where the text ends.
struct VokTextMaskForced {
  int collecting;
  int distinct; // count of distinct forced texts in a row
  char* last;   // the last forced text, at most room - 1 characters
  int lastLength;
  int lastCut; // the last forced text was longer than room - 1
  char* work;
  int room;
  const VokTextMaskNode* follow; // the node after the last forced text
  long steps;                    // work done, bounded so a hostile pattern cannot hang a check
  int depth;
  // Results already known, one byte per node and position (0 unknown, else
  // result + 1); a node's result at a position never changes, and a place
  // met again forces again what it forced the first time.
  unsigned char* known;
  int textLength;
};

// Matches text from pos against the chain from node, the index-th node
// after the head (counting from 0): 0, 1 or 2.
int vokTextMaskMatch(VokTextMaskForced* st, const VokTextMaskNode* node, int index,
                     const char* text, int pos);

// Collects the forced characters from node on; done repetitions of node's
// own count were typed already.
void vokTextMaskForcedChars(VokTextMaskForced* st, const VokTextMaskNode* node, int done);
