// The toolkit's simple text input mask: '#' a digit, '@' a letter, '*' any
// character, '[...]' and '[~...]' classes, repetition prefixes '\n' (0 to n)
// and '\(m-n)', '\' making the next character literal, and a leading '$'
// that turns autofill off. A pattern compiles into a chain of nodes; a text
// is checked as no match, complete, or the beginning of a match, with the
// characters the pattern forces next handed back for autofill.
#pragma once

#include <cstdint>

enum {
  VOKTEXTMASK_CLASS = 0,
  VOKTEXTMASK_CHAR = 1,
  VOKTEXTMASK_HEAD = 2,
  VOKTEXTMASK_HEAD_NOFILL = 3, // pattern started with '$'
};

// Check results.
enum { VOKTEXTMASK_NO = 0, VOKTEXTMASK_COMPLETE = 1, VOKTEXTMASK_BEGINNING = 2 };

// A class: its text of single characters and ranges ("a-z"), and whether it
// is negated. The text grows as the pattern needs.
struct VokTextMaskClass {
  char* text;
  int length;
  int negated;
};

// One element of a compiled pattern. data: a VokTextMaskClass for a class,
// one byte (0 meaning any character) for a single character, none for a head.
struct VokTextMaskNode {
  int32_t minimum;
  int32_t maximum;
  int32_t kind;
  void* data;
  VokTextMaskNode* next;
};

// The head of the compiled chain, or null for a null or invalid pattern.
VokTextMaskNode* vokTextMaskCompile(const char* pattern);

// Checks text: 0 it cannot match, 1 complete, 2 the beginning of a match. A
// null head gives 1. forced (may be null) receives at most forcedSize - 1
// forced characters and a zero, or an empty text; when they had to be cut
// the result is 2, since the text still needs the rest.
int vokTextMaskCheck(const VokTextMaskNode* head, const char* text, char* forced, int forcedSize);

// Frees every node of the chain and its data.
void vokTextMaskNodeFree(VokTextMaskNode* head);
