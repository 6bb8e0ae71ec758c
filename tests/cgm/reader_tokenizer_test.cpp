// Clear-text tokenizer: separators, comments, parentheses, terminators,
// keyword normal form, and every value reader, each case reading from a
// small file and checking the value and what is left unread.
#include <functional>

#include "cgm/player/reader_text.h"
#include "reader_fixture.h"

namespace {

// Opens the text as the player's metafile.
class TextFile {
public:
  // Saves the whole player before changing it, then sets integer VDCs and indexed colour, so that
  // each case starts from the same modes whatever ran before.
  explicit TextFile(const std::string& text) {
    saved_ = cgmPlayer;
    path_ = dir_.write("t.cgm", text);
    cgmPlayer.file = std::fopen(path_.c_str(), "r");
    cgmPlayer.fileSize = static_cast<int64_t>(text.size());
    cgmPlayer.vdcType = 0;
    cgmPlayer.colourMode = 0;
  }
  // The file is closed before the saved state comes back, since restoring overwrites
  // cgmPlayer.file and the handle would be lost.
  ~TextFile() {
    if (cgmPlayer.file) std::fclose(cgmPlayer.file);
    cgmPlayer = saved_;
  }
  // Reads on from where the reader under test stopped, up to the end of the file. It uses the text
  // up, so a second call would return nothing.
  std::string rest() {
    std::string out;
    int c;
    while ((c = std::fgetc(cgmPlayer.file)) != EOF)
      out.push_back(static_cast<char>(c));
    return out;
  }

private:
  cgmtest::TempDir dir_;
  std::string path_;
  CgmPlayer saved_;
};

// Names are in normal form, lower case without underscores, and the position is the value read:
// NOT_FINAL gives 2. The null pointer ends the list.
const char* const kNames[] = {"off", "on", "notfinal", nullptr};

// Rows that must fail have a null value; rows whose reader yields no value have an empty one. The
// rest is checked in both cases.
struct Case {
  const char* input;
  std::function<int(std::string*)> read;
  int result;
  const char* value;
  const char* rest;
};

// The value is copied out only after a zero result, because a failed read may leave v unset.
std::function<int(std::string*)> integerReader() {
  return [](std::string* out) {
    int32_t v;
    const int r = cgmTxtGetInteger(&v);
    if (!r) *out = std::to_string(v);
    return r;
  };
}

std::function<int(std::string*)> realReader() {
  return [](std::string* out) {
    double v;
    const int r = cgmTxtGetReal(&v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    if (!r) *out = buf;
    return r;
  };
}

std::function<int(std::string*)> enumReader() {
  return [](std::string* out) {
    int16_t v;
    const int r = cgmTxtGetEnum(&v, kNames);
    if (!r) *out = std::to_string(v);
    return r;
  };
}

// The string read belongs to the caller, so it is copied and then freed. Starting from null lets
// the free run after a failed read that set nothing.
std::function<int(std::string*)> stringReader() {
  return [](std::string* out) {
    char* s = nullptr;
    const int r = cgmTxtGetString(&s);
    if (!r) *out = s;
    std::free(s);
    return r;
  };
}

// The VDC type is set when the reader runs, not when the table is built, because the TextFile of
// the row resets it to 0 first.
std::function<int(std::string*)> pointReader(int vdcType) {
  return [vdcType](std::string* out) {
    cgmPlayer.vdcType = static_cast<int16_t>(vdcType);
    CgmPoint p;
    const int r = cgmTxtGetPoint(&p);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g", p.x, p.y);
    if (!r) *out = buf;
    return r;
  };
}

// Components start at -1 to show which ones were read: an indexed colour sets the first alone,
// giving 5/-1/-1.
std::function<int(std::string*)> colourReader(int mode) {
  return [mode](std::string* out) {
    cgmPlayer.colourMode = static_cast<int16_t>(mode);
    CgmColour c = {-1, -1, -1};
    const int r = cgmTxtGetColor(&c);
    if (!r) *out = cgmtest::colour(c);
    return r;
  };
}

std::function<int(std::string*)> endReader() {
  return [](std::string*) { return cgmTxtEndOfElement(); };
}

} // namespace

// The unread rest matters as much as the value. An out-of-range integer is consumed although it
// fails, while "abc" stays in place. A point accepts a missing closing parenthesis, but not a
// comment before the opening one. An end of element may follow a comment directly, yet a blank
// before the comment makes it fail with the comment unread.
TEST(CgmTokenizer, ValueReaders) {
  const Case cases[] = {
      {"  42;", integerReader(), 0, "42", ";"},
      {",\t-17 x", integerReader(), 0, "-17", " x"},
      {"%c% +5/", integerReader(), 0, "5", "/"},
      {"12.5", integerReader(), 0, "12", ".5"},
      {"2147483647", integerReader(), 0, "2147483647", ""},
      {"2147483648", integerReader(), 1, nullptr, ""},
      {"-2147483649", integerReader(), 1, nullptr, ""},
      {"abc", integerReader(), 1, nullptr, "abc"},
      {"", integerReader(), 1, nullptr, ""},
      {"1.5e2;", realReader(), 0, "150", ";"},
      {"-.25 ", realReader(), 0, "-0.25", " "},
      {"7.", realReader(), 0, "7", ""},
      {"3E-1x", realReader(), 0, "0.3", "x"},
      {"1e999", realReader(), 1, nullptr, ""},
      {"inf", realReader(), 1, nullptr, "inf"},
      {"nan", realReader(), 1, nullptr, "nan"},
      {"ON;", enumReader(), 0, "1", ";"},
      {" NOT_FINAL ", enumReader(), 0, "2", " "},
      {"o$ff", enumReader(), 0, "0", ""},
      {"maybe", enumReader(), 1, nullptr, ""},
      {";", enumReader(), 1, nullptr, ";"},
      {"'abc';", stringReader(), 0, "abc", ";"},
      {"\"say \"\"hi\"\"\" x", stringReader(), 0, "say \"hi\"", " x"},
      {"'it''s'", stringReader(), 0, "it's", ""},
      {"'a\"b'", stringReader(), 0, "a\"b", ""},
      {"\"a'b\" ", stringReader(), 0, "a'b", " "},
      {"%x%'c'", stringReader(), 0, "c", ""},
      {"'open", stringReader(), 1, nullptr, ""},
      {"abc", stringReader(), 1, nullptr, "abc"},
      {"(1,2);", pointReader(0), 0, "1,2", ";"},
      {"1 2 /", pointReader(0), 0, "1,2", "/"},
      {"(1 2", pointReader(0), 0, "1,2", ""},
      {"((3.5,-4e1)) ;", pointReader(1), 0, "3.5,-40", " ;"},
      {"%c%(1,2)", pointReader(0), 1, nullptr, "(1,2)"},
      {"5;", colourReader(0), 0, "5/-1/-1", ";"},
      {"1 2 3;", colourReader(1), 0, "1/2/3", ";"},
      {"1 2;", colourReader(1), 1, nullptr, ";"},
      {" ;x", endReader(), 0, "", "x"},
      {"%c%/x", endReader(), 0, "", "x"},
      {" %x%;", endReader(), 1, "", "%x%;"},
      {"3;", endReader(), 1, "", "3;"},
      {"", endReader(), 1, "", ""},
  };
  for (const Case& c : cases) {
    // A fresh file for each row; its destructor puts the player back before the next row starts.
    TextFile f(c.input);
    std::string value;
    EXPECT_EQ(c.read(&value), c.result) << c.input;
    // The result is tested first because value is null in the failing rows and must not be
    // dereferenced there.
    if (c.result == 0 && c.value[0]) {
      EXPECT_EQ(value, c.value) << c.input;
    }
    EXPECT_EQ(f.rest(), c.rest) << c.input;
  }
}

// Leading underscores are kept, later underscores and dollar signs are dropped, and letters become
// lower case: "__X_Y" gives "__xy".
TEST(CgmTokenizer, KeywordNormalForm) {
  const char* cases[][2] = {
      {"BEGPIC", "begpic"},
      {"BEG_PIC", "begpic"},
      {"Beg_Pic", "begpic"},
      {"BEG$PIC", "begpic"},
      {"_BEGPIC", "_begpic"},
      {"__X_Y", "__xy"},
      {"", ""},
  };
  for (auto& c : cases) {
    // Normalising rewrites the characters in place, so the literal is copied into a writable
    // buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", c[0]);
    cgmTxtNormalise(buf);
    EXPECT_STREQ(buf, c[1]) << c[0];
  }
}

TEST(CgmTokenizer, SkipsAndParentheses) {
  {
    // Three comments, the second of them empty, with blanks and a comma between and after them,
    // all go in one call.
    TextFile f("%a%%%  %b%,x");
    cgmTxtSkipComment();
    EXPECT_EQ(f.rest(), "x");
  }
  {
    TextFile f("%never closed");
    cgmTxtSkipComment();
    EXPECT_EQ(f.rest(), "");
  }
  {
    TextFile f(" (()) 1");
    cgmTxtGetParen();
    EXPECT_EQ(f.rest(), " 1");
  }
  {
    // The semicolons inside the string and inside the comment do not end the element; the one
    // after (3,4) does, and it is consumed.
    TextFile f("FOO 1 'x;y' %;% (3,4); next");
    cgmTxtSkipElement();
    EXPECT_EQ(f.rest(), " next");
  }
  {
    TextFile f(" ,\n 1");
    EXPECT_EQ(cgmTxtSkipSeparatorsComma(), 1);
    EXPECT_EQ(f.rest(), "1");
  }
}
