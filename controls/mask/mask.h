// Mask pattern language of the extra controls: a small regular-expression
// language escaped with "/", compiled into an array of nodes (a
// non-deterministic automaton) and run by a parallel matcher (no groups:
// longest match, "beginning of a match" and autofill completion) or a
// sequential matcher (groups reported to a callback). A search with a cache
// of the last pattern and a process-wide list of matches stands above them.
//
// All state here is process-wide and belongs to the user-interface thread.
#pragma once

#include <cstdint>

// One node of a compiled pattern. Node 0 is the header: value 'e' (no group,
// parallel matcher) or 'd' (groups, sequential matcher), kind 1, next = the
// first node of the pattern, alt = the number of nodes used. The last node is
// the accept node (kind 1, next 0, alt 0); a successor of 0 means "matched".
struct VokMaskNode {
  signed char value;
  int32_t kind;
  int32_t next;
  int32_t alt;
};

enum {
  VOKMASK_JUMP = 1,    // split when next != alt, pass-through when equal
  VOKMASK_ANY = 2,     // any character but newline
  VOKMASK_CHAR = 3,    // literal
  VOKMASK_CLASS = 4,   // class number in value
  VOKMASK_SET = 5,     // set head; alt 1 when negated
  VOKMASK_BOL = 6,     // start of a line
  VOKMASK_EOL = 7,     // end of a line
  VOKMASK_RANGE = 50,  // set member: value..next
  VOKMASK_MEMBER = 51, // set member: one character
  VOKMASK_GROUP_OPEN = 71,
  VOKMASK_GROUP_CLOSE = 72,
  VOKMASK_NOT_BEGIN = 81,
  VOKMASK_NOT_END = 82,
};

// Match results besides a length of 0 or more.
enum { VOKMASK_NOMATCH = -1, VOKMASK_NOMEMORY = -2, VOKMASK_SYNTAX = -3, VOKMASK_PARTIAL = -4 };

// Size of the completion place handed to the matchers (text and its zero).
enum { VOKMASK_COMPLETION_SIZE = 200 };

// Group callback: group number, first and last position, the text, the
// caller's data. The result is ignored.
typedef int (*VokMaskGroupCb)(signed char group, int first, int last, const char* text, void* data);

// Compiles pattern into a new node array (freed by the caller with free()).
// 0 on success, -2 when memory runs out (for the first array or as it
// grows), -3 on a syntax error; on either the controls' reason says why,
// a syntax error with its position in the pattern, from 0 ("unbalanced '('
// at 7").
int vokmaskCompile(const char* pattern, VokMaskNode** nodes);

// Replaces entry index (0..16) of the metacharacter table; 1 done, 0 refused.
int vokmaskSetMetachar(int index, char c);

// Matches text from start against a compiled pattern: the length of the
// match, -1 none, -4 the text ended while the pattern needed more (parallel
// matcher only). completion (VOKMASK_COMPLETION_SIZE bytes, may be null)
// receives the literal characters that must come next; casei folds letters.
int vokmaskMatch(const char* text, const VokMaskNode* nodes, int start, VokMaskGroupCb cb,
                 void* data, char* completion, int casei);

// Searches text from start. A first character "%" (all matches) or "@"
// (anchored) of the pattern selects a mode. Returns the first match's result
// or -2/-3 when the pattern does not compile, or -2 when a match found could
// not be added to the list of matches (no memory); *found receives its
// position.
int vokmaskSearch(int* found, const char* text, const char* pattern, int start, VokMaskGroupCb cb,
                  void* data, char* completion, int casei);

// Appends {group, first, last - first + 1} to the list of matches; returns
// 0, or -2 when the list cannot grow (the record is dropped, the search
// that added it returns -2).
int vokmaskAddMatch(signed char group, int first, int last, const char* text, void* data);

// Reads the next record of the list of matches: 1 and the fields, or 0 at
// the end. Any place may be null.
int vokmaskNextMatch(signed char* group, int* first, int* length);

// Back to the state of a fresh process: default metacharacters, no cached
// pattern, an empty list of matches. Called by the controls library's close.
void vokmaskResetState();
