// OML tokenizer and class keyword table. Every reading loop ends at the end
// of the file; texts go into fixed buffers cut at their size.
#include "toolkit/vok_oml.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_hash.h"

namespace {

// The last place in the buffer is kept for the terminator, so a token text holds at most 40959
// characters.
constexpr size_t kTokenSize = 40960;
constexpr size_t kErrorSize = 512;

VokHashTable* keywords = nullptr;

struct Char {
  int c;        // EOF at the end
  bool escaped; // taken literally after a backslash
};

// The one state behind all vokOml calls, so only one file can be read at a time. lex() overwrites
// kind and text for each token, while type and cls keep their last value, so a caller can step
// past the keyword and still ask for them. After a failed read kind is 0, which matches no token
// kind.
struct Lexer {
  FILE* file = nullptr;
  char* name = nullptr;
  int line = 1;
  int kind = 0;
  char text[kTokenSize] = {0};
  const char* type = vokTypeUnknown;
  VokClass* cls = nullptr;
  double number = 0.0;
  char error[kErrorSize] = {0};
  // One place of look-ahead is enough, because only the character that ends a word is ever given
  // back.
  bool hasPushback = false;
  Char pushback = {EOF, false};
};

Lexer lexer;

// A pushed-back character returns before the line count is touched, so a line break that ended a
// word is not counted twice. A backslash makes the next character literal and is itself dropped:
// \" gives a quote with escaped set, and \n gives a line break with escaped set. A backslash as
// the last character of the file just reads as the end.
Char getChar() {
  if (lexer.hasPushback) {
    lexer.hasPushback = false;
    return lexer.pushback;
  }
  if (!lexer.file) return {EOF, false};
  int c = fgetc(lexer.file);
  if (c == '\n') lexer.line++;
  if (c != '\\') return {c, false};
  int next = fgetc(lexer.file);
  if (next == EOF) return {EOF, false};
  return {next == 'n' ? '\n' : next, true};
}

void unget(Char c) {
  lexer.hasPushback = true;
  lexer.pushback = c;
}

// Appends to the token text, cutting at the buffer's end.
struct TextWriter {
  size_t length = 0;
  void put(int c) {
    // Characters that do not fit are dropped but still read by the callers, so an overlong token
    // ends at its real delimiter and the next one starts in the right place.
    if (length < kTokenSize - 1) lexer.text[length++] = static_cast<char>(c);
  }
  void end() { lexer.text[length] = '\0'; }
};

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool endsWord(int c) {
  return c == EOF || c == '=' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' ||
         isBlank(c);
}

// Reads up to the unescaped stop character, which is consumed; false at the
// end of the file.
bool readUntil(int stop) {
  // The stop character is the quote that opened the string, so the other kind of quote can stand
  // inside unescaped.
  TextWriter out;
  for (;;) {
    Char c = getChar();
    if (c.c == EOF) {
      out.end();
      return false;
    }
    if (c.c == stop && !c.escaped) break;
    out.put(c.c);
  }
  out.end();
  return true;
}

// Reads an attribute block up to a ']' outside double quotes.
bool readBlock() {
  TextWriter out;
  bool quoted = false;
  for (;;) {
    Char c = getChar();
    if (c.c == EOF) {
      out.end();
      return false;
    }
    // Quotes are tracked but also kept in the text, since the block is handed on unparsed:
    // [TITLE="a]b"] gives TITLE="a]b". An escaped quote does not toggle the state, and its
    // backslash is already gone from the text.
    if (!c.escaped && c.c == '"') quoted = !quoted;
    if (!c.escaped && c.c == ']' && !quoted) break;
    out.put(c.c);
  }
  out.end();
  return true;
}

// Reads one token into the lexer and returns 0, or an error code with the message stored. The loop
// repeats only after a comment. Characters with a special meaning are tested only when not
// escaped; everything else falls through to the word reader below the switch.
int lex() {
  lexer.text[0] = '\0';
  for (;;) {
    Char c = getChar();
    while (!c.escaped && isBlank(c.c))
      c = getChar();
    if (c.c == EOF || (c.c == 26 && !c.escaped)) {
      lexer.kind = VOK_OML_EOF;
      return 0;
    }
    if (!c.escaped) {
      switch (c.c) {
      case '#':
      case '%': {
        Char d = getChar();
        // An escaped line break does not end the comment, so a backslash at the end of a comment
        // line carries it on to the next line.
        while (d.c != EOF && !(!d.escaped && (d.c == '\n' || d.c == '\r')))
          d = getChar();
        if (d.c == EOF) {
          lexer.kind = 0;
          return vokOmlError(VOK_OML_ERR_TEXT, "end of file inside a comment");
        }
        continue;
      }
      case '"':
      case '\'':
        if (!readUntil(c.c)) {
          lexer.kind = 0;
          return vokOmlError(VOK_OML_ERR_TEXT, "end of file inside a string");
        }
        lexer.kind = VOK_OML_STRING;
        return 0;
      case '(': lexer.kind = VOK_OML_OPEN; return 0;
      case ')': lexer.kind = VOK_OML_CLOSE; return 0;
      case ',': lexer.kind = VOK_OML_COMMA; return 0;
      case '=': lexer.kind = VOK_OML_EQUALS; return 0;
      case ']': lexer.kind = VOK_OML_BRACKET; return 0;
      case '[':
        if (!readBlock()) {
          lexer.kind = 0;
          return vokOmlError(VOK_OML_ERR_BLOCK);
        }
        lexer.kind = VOK_OML_BLOCK;
        return 0;
      default:
        if (c.c < 32 || c.c == 127) {
          lexer.kind = c.c;
          return 0;
        }
      }
    }
    TextWriter out;
    while (c.escaped || !endsWord(c.c)) {
      out.put(c.c);
      c = getChar();
      if (c.c == EOF) break;
    }
    out.end();
    // The delimiter may be a token itself: for hbox( the word is hbox, and the next call must
    // still see the parenthesis.
    if (c.c != EOF) unget(c);
    // For a class name this call also sets lexer.cls, so the class is in place when the FUNCTION
    // token is reported.
    const char* type = vokOmlTypeOfKeyword(lexer.text);
    if (type == vokTypeUnknown) {
      lexer.kind = VOK_OML_IDENTIFIER;
    } else {
      lexer.kind = VOK_OML_FUNCTION;
      lexer.type = type;
    }
    return 0;
  }
}

struct Keyword {
  const char* word;
  const char* type;
};

const Keyword kKeywords[] = {
    {"user", vokTypeUser},           {"color", vokTypeColor},       {"image", vokTypeImage},
    {"button", vokTypeButton},       {"canvas", vokTypeCanvas},     {"dialog", vokTypeDialog},
    {"fill", vokTypeFill},           {"frame", vokTypeFrame},       {"hbox", vokTypeHbox},
    {"item", vokTypeItem},           {"hotkeys", vokTypeKeyAction}, {"label", vokTypeLabel},
    {"list", vokTypeList},           {"menu", vokTypeMenu},         {"radio", vokTypeRadio},
    {"separator", vokTypeSeparator}, {"submenu", vokTypeSubmenu},   {"text", vokTypeText},
    {"multiline", vokTypeMultiline}, {"toggle", vokTypeToggle},     {"vbox", vokTypeVbox},
    {"zbox", vokTypeZbox},
};

// Lower-cases a class name into out (VOK_CLASS_NAME_LIMIT bytes); false when too long.
bool lowerName(const char* name, char* out) {
  // The length is checked first because the loop also copies the terminator, so n + 1 bytes must
  // fit. The cast to unsigned char is needed because tolower() is undefined for negative values
  // other than EOF.
  size_t n = strlen(name);
  if (n >= static_cast<size_t>(VOK_CLASS_NAME_LIMIT)) return false;
  for (size_t i = 0; i <= n; i++)
    out[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
  return true;
}

} // namespace

// ---- Keyword table ----

void vokOmlKeywordsInit(void) {
  if (!keywords) keywords = vokTableNew(VOK_TABLE_STRING_KEYS);
}

void vokOmlKeywordsFree(void) {
  vokTableFree(keywords);
  keywords = nullptr;
  lexer.cls = nullptr;
}

// Does nothing when the table is not set up or the name is too long. Keys are stored in lower
// case, which makes the later look-up independent of case.
void vokOmlRegisterClassName(const char* name, VokClass* cls) {
  char lower[VOK_CLASS_NAME_LIMIT];
  if (!name || !cls || !keywords || !lowerName(name, lower)) return;
  vokTableSet(keywords, lower, cls, 0);
}

void vokOmlUnregisterClass(VokClass* cls) {
  // Cleared first, so vokOmlTokenClass() cannot return a class that is going away even if the
  // table part below is skipped.
  if (lexer.cls == cls) lexer.cls = nullptr;
  char lower[VOK_CLASS_NAME_LIMIT];
  if (!cls || !keywords || !cls->name || !lowerName(cls->name, lower)) return;
  // Another class may have been registered under the same name since; its entry must stay.
  if (vokTableGet(keywords, lower) == cls) vokTableRemove(keywords, lower);
}

const char* vokOmlTypeOfKeyword(const char* word) {
  if (!word) return vokTypeUnknown;
  // Built-in words are searched first, so a registered class of the same name never replaces them.
  for (const Keyword& k : kKeywords)
    if (VokCompareNoCase(word, k.word) == 0) return k.type;
  char lower[VOK_CLASS_NAME_LIMIT];
  if (!keywords || !lowerName(word, lower)) return vokTypeUnknown;
  auto* cls = static_cast<VokClass*>(vokTableGet(keywords, lower));
  if (!cls) return vokTypeUnknown;
  lexer.cls = cls;
  return vokTypeControl;
}

// ---- Lexer ----

int vokOmlOpenStream(FILE* stream, const char* name) {
  // Closing comes first because it frees the old name and file. The name and line are then set
  // before anything can fail, since vokOmlError() puts both into its message. On success the first
  // token has already been read, so callers start with vokOmlToken() or vokOmlMatch(), not with
  // vokOmlNext().
  vokOmlClose();
  lexer.name = strdup(name ? name : "");
  lexer.line = 1;
  lexer.kind = 0;
  lexer.text[0] = '\0';
  lexer.type = vokTypeUnknown;
  lexer.cls = nullptr;
  lexer.number = 0.0;
  lexer.hasPushback = false;
  lexer.file = stream;
  if (!stream) return vokOmlError(VOK_OML_ERR_OPEN, name ? name : "");
  return vokOmlNext();
}

int vokOmlOpen(const char* fileName) {
  FILE* file = fileName ? fopen(fileName, "r") : nullptr;
  return vokOmlOpenStream(file, fileName);
}

void vokOmlClose(void) {
  if (lexer.file) fclose(lexer.file);
  lexer.file = nullptr;
  free(lexer.name);
  lexer.name = nullptr;
  lexer.hasPushback = false;
}

int vokOmlNext(void) {
  return lex();
}
int vokOmlToken(void) {
  return lexer.kind;
}
int vokOmlIs(int kind) {
  return lexer.kind == kind ? 1 : 0;
}

// Checks the current token and moves past it. On a mismatch the token stays current and the error
// code is returned; otherwise the result is that of reading the following token, which can fail as
// well.
int vokOmlMatch(int kind) {
  if (lexer.kind == kind) return vokOmlNext();
  return vokOmlError(VOK_OML_ERR_EXPECTED, kind, lexer.kind);
}

// Returns whether the token was there, not whether reading went well: the code of reading the next
// token goes to result, which is left untouched when the kind does not match.
int vokOmlOptional(int kind, int* result) {
  if (lexer.kind != kind) return 0;
  int code = vokOmlNext();
  if (result) *result = code;
  return 1;
}

const char* vokOmlTokenText(void) {
  return lexer.text;
}
char* vokOmlTokenCopy(void) {
  return strdup(lexer.text);
}

int vokOmlTokenInt(void) {
  int value;
  // Text that is not a number gives 0, so it cannot be told apart from a real 0.
  return vokParseInt(lexer.text, &value, nullptr) ? value : 0;
}

double vokOmlTokenNumber(void) {
  return lexer.number;
}
const char* vokOmlTokenType(void) {
  return lexer.type;
}
VokClass* vokOmlTokenClass(void) {
  return lexer.cls;
}

const char* vokOmlTokenKindName(int kind) {
  switch (kind) {
  case VOK_OML_EOF: return "end of file";
  case VOK_OML_OPEN: return "(";
  case VOK_OML_CLOSE: return ")";
  case VOK_OML_BLOCK: return "[";
  case VOK_OML_STRING: return "string";
  case VOK_OML_IDENTIFIER: return "identifier";
  case VOK_OML_NUMBER: return "number";
  case VOK_OML_EQUALS: return "=";
  case VOK_OML_COMMA: return ",";
  case VOK_OML_FUNCTION: return "function name";
  case VOK_OML_BRACKET: return "]";
  default: return "";
  }
}

// The arguments must fit the code: a text for OPEN and TEXT, two int kinds for EXPECTED, none for
// BLOCK. Expecting VOK_OML_OPEN at an identifier gives "expected ( but found identifier". The code
// is returned so that callers can report and return in one statement.
int vokOmlError(int code, ...) {
  char message[kErrorSize];
  va_list args;
  va_start(args, code);
  switch (code) {
  case VOK_OML_ERR_OPEN:
    snprintf(message, sizeof message, "cannot open file %s", va_arg(args, const char*));
    break;
  case VOK_OML_ERR_EXPECTED: {
    int expected = va_arg(args, int);
    int found = va_arg(args, int);
    snprintf(message, sizeof message, "expected %s but found %s", vokOmlTokenKindName(expected),
             vokOmlTokenKindName(found));
    break;
  }
  case VOK_OML_ERR_BLOCK: snprintf(message, sizeof message, "missing ']'"); break;
  case VOK_OML_ERR_TEXT: {
    const char* text = va_arg(args, const char*);
    snprintf(message, sizeof message, "%.*s", 255, text ? text : "");
    break;
  }
  default: message[0] = '\0';
  }
  va_end(args);
  // Cutting a long file name or message at the buffer's end is intended.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
  snprintf(lexer.error, sizeof lexer.error, "oml(%s): bad input at line %d - %s\n",
           lexer.name ? lexer.name : "", lexer.line, message);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  return code;
}

const char* vokOmlErrorText(void) {
  return lexer.error;
}
