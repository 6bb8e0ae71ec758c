// Lexical layer of OML, the toolkit's dialog description language: a
// tokenizer over one file at a time, and the keyword table that turns
// registered class names into keywords.
#pragma once

#include <cstdio>

#include "toolkit/vok.h"

// Token kinds.
enum : int {
  VOK_OML_EOF = -1,
  VOK_OML_OPEN = 1,  // (
  VOK_OML_CLOSE = 2, // )
  VOK_OML_BLOCK = 3, // [ ... ] attribute block
  VOK_OML_STRING = 4,
  VOK_OML_IDENTIFIER = 5,
  VOK_OML_NUMBER = 6, // never produced
  VOK_OML_EQUALS = 7,
  VOK_OML_COMMA = 8,
  VOK_OML_FUNCTION = 9, // element type keyword or class name
  VOK_OML_BRACKET = 10, // ] outside a block
};

// Error codes.
enum : int {
  VOK_OML_ERR_OPEN = 1,     // cannot open file %s
  VOK_OML_ERR_EXPECTED = 2, // expected %s but found %s
  VOK_OML_ERR_BLOCK = 3,    // missing ']'
  VOK_OML_ERR_TEXT = 5,     // a given text
};

// Keyword table.
void vokOmlKeywordsInit(void);
void vokOmlKeywordsFree(void);
void vokOmlRegisterClassName(const char* name, VokClass* cls);
void vokOmlUnregisterClass(VokClass* cls);
const char* vokOmlTypeOfKeyword(const char* word);

// Lexer.
int vokOmlOpen(const char* fileName);
// Reads from an open stream, which the lexer then owns and closes.
int vokOmlOpenStream(FILE* stream, const char* name);
void vokOmlClose(void);
int vokOmlNext(void);
int vokOmlToken(void);
int vokOmlIs(int kind);
int vokOmlMatch(int kind);
int vokOmlOptional(int kind, int* result);
const char* vokOmlTokenText(void);
char* vokOmlTokenCopy(void);
int vokOmlTokenInt(void);
double vokOmlTokenNumber(void);
const char* vokOmlTokenType(void);
VokClass* vokOmlTokenClass(void);
int vokOmlError(int code, ...);
const char* vokOmlErrorText(void);
const char* vokOmlTokenKindName(int kind);
