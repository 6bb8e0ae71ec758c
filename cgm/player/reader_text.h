// The clear-text element reader and its tokenizer: separators, comments,
// parentheses, terminators and the value readers the clear-text handlers
// use. The value readers answer 0 with their result written, or 1 when no
// value of their kind is next (the result is then untouched).
#pragma once
#include <cstdint>

#include "cgm/player/player_state.h"

constexpr int CGM_TXT_KEYWORD_SIZE = 260;
constexpr int CGM_TXT_NAME_SIZE = 256;

int cgmTxtReadElement();
void cgmTxtSkipSeparators();
// Skips separators and tells whether a comma was among them.
int cgmTxtSkipSeparatorsComma();
void cgmTxtSkipComment();
void cgmTxtGetParen();
int cgmTxtEndOfElement();
// Skips everything through the next terminator, quoted strings and comments
// whole; stops at the end of the file.
void cgmTxtSkipElement();

int cgmTxtGetInteger(int32_t* out);
int cgmTxtGetColorIndex(int32_t* out);
int cgmTxtGetColorComponent(int32_t* out);
int cgmTxtGetRgb(CgmColour* out);
int cgmTxtGetReal(double* out);
int cgmTxtGetEnum(int16_t* out, const char* const* names);
int cgmTxtGetString(char** out);
int cgmTxtGetVdc(double* out);
int cgmTxtGetPoint(CgmPoint* out);
int cgmTxtGetColor(CgmColour* out);

void cgmLowercase(char* text);
// The normal form of a keyword or name: "_" and "$" after the first other
// character removed, letters lowercased; in place.
void cgmTxtNormalise(char* text);
