// The OML tokenizer: token kinds and texts of small files, keywords and class
// names, escapes, blocks, comments, errors with their messages, and ends of
// file inside strings, comments and blocks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_oml.h"

namespace {

using vok_test::ToolkitTest;

// Writes small texts to files in a private temporary directory, opens them with the tokenizer and
// compares the tokens, error codes and messages that come back. The tokenizer holds one current
// token as shared state: vokOmlOpen already reads the first one, vokOmlNext moves on, and the
// vokOmlToken calls look without moving. A text that opened is therefore closed before the next is
// opened, and TearDown closes what a test left open.
class OmlLexer : public ToolkitTest {
protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vok_oml_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    vokOmlClose();
    for (const std::string& f : files)
      unlink(f.c_str());
    // rmdir removes only an empty directory, so the files have to be unlinked first.
    rmdir(dir.c_str());
    ToolkitTest::TearDown();
  }
  std::string write(const std::string& text, const std::string& name = "dialog.oml") {
    std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the path is handed to the tokenizer.
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
    return path;
  }
  // Opens the text and reads every token up to the end or the first error.
  std::vector<std::pair<int, std::string>> tokens(const std::string& text, int* error = nullptr) {
    std::vector<std::pair<int, std::string>> out;
    int code = vokOmlOpen(write(text).c_str());
    // An error in the very first token comes from the open and gives an empty list. The limit of
    // 1000 stops a tokenizer that never reaches the end.
    while (code == 0 && vokOmlToken() != VOK_OML_EOF && out.size() < 1000) {
      out.emplace_back(vokOmlToken(), vokOmlTokenText());
      code = vokOmlNext();
    }
    if (error) *error = code;
    return out;
  }
  std::string dir;
  std::vector<std::string> files;
};

using Tokens = std::vector<std::pair<int, std::string>>;

// Only words, strings and blocks carry text; punctuation gives an empty one. In x[A=1, B="]"]y the
// quoted ] does not end the block, and \x1a ends the input, so "after" is never seen.
TEST_F(OmlLexer, TokenTable) {
  struct Case {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"", {}},
      {"  \t\r\n\v\f ", {}},
      {"( ) , = ]", {{1, ""}, {2, ""}, {8, ""}, {7, ""}, {10, ""}}},
      {"name=\"a b\"", {{5, "name"}, {7, ""}, {4, "a b"}}},
      {"'single \" quote'", {{4, "single \" quote"}}},
      {"x[A=1, B=\"]\"]y", {{5, "x"}, {3, "A=1, B=\"]\""}, {5, "y"}}},
      {"a # comment\nb % other\rc", {{5, "a"}, {5, "b"}, {5, "c"}}},
      {"\"line\\nbreak\"", {{4, "line\nbreak"}}},
      {"\"say \\\"hi\\\"\"", {{4, "say \"hi\""}}},
      {"a\\ b", {{5, "a b"}}},
      {"Dialog(vbox)", {{9, "Dialog"}, {1, ""}, {9, "vbox"}, {2, ""}}},
      {"word \x1a after", {{5, "word"}}},
      {"x\x01y", {{5, "x\x01y"}}},
      {"\x02", {{2, ""}}}, // a lone control character is its own kind
  };
  for (const Case& c : cases) {
    // Starts at a value that no row expects, so a code that was never stored cannot pass for 0.
    int error = -99;
    EXPECT_EQ(tokens(c.text, &error), c.expected) << c.text;
    EXPECT_EQ(error, 0) << c.text;
    vokOmlClose();
  }
}

TEST_F(OmlLexer, KeywordsGiveTheirTypeAndClassesGiveControl) {
  struct Case {
    const char* word;
    int kind;
    const char* type;
  } cases[] = {
      {"Dialog", 9, vokTypeDialog},
      {"HOTKEYS", 9, vokTypeKeyAction},
      {"vbox", 9, vokTypeVbox},
      {"user", 9, vokTypeUser},
      {"MultiLine", 9, vokTypeMultiline},
      {"separator", 9, vokTypeSeparator},
      {"val", 5, nullptr},
      {"keyaction", 5, nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(vokOmlOpen(write(c.word).c_str()), 0);
    EXPECT_EQ(vokOmlToken(), c.kind) << c.word;
    if (c.type) {
      // Compares addresses, not letters: the token must carry the vokType constant itself.
      EXPECT_EQ(vokOmlTokenType(), c.type) << c.word;
    }
    vokOmlClose();
  }
  // The same word was a plain identifier above. Once a class has the name, VAL in capitals is a
  // function name with the general control type, and the token's class tells which control it is.
  VokClass* val = vokClassNew("val", "s");
  ASSERT_EQ(vokOmlOpen(write("VAL").c_str()), 0);
  EXPECT_EQ(vokOmlToken(), VOK_OML_FUNCTION);
  EXPECT_EQ(vokOmlTokenType(), vokTypeControl);
  EXPECT_EQ(vokOmlTokenClass(), val);
}

TEST_F(OmlLexer, MatchAndOptional) {
  ASSERT_EQ(vokOmlOpen(write("= ( 42").c_str()), 0);
  EXPECT_EQ(vokOmlIs(VOK_OML_EQUALS), 1);
  int result = -1;
  // The current token is =, so nothing is consumed and result keeps its -1.
  EXPECT_EQ(vokOmlOptional(VOK_OML_COMMA, &result), 0);
  EXPECT_EQ(result, -1);
  // A failed match leaves = as the current token, which is why the match three lines on still
  // succeeds.
  EXPECT_EQ(vokOmlMatch(VOK_OML_CLOSE), VOK_OML_ERR_EXPECTED);
  std::string message = vokOmlErrorText();
  EXPECT_NE(message.find("expected ) but found ="), std::string::npos) << message;
  EXPECT_EQ(vokOmlMatch(VOK_OML_EQUALS), 0);
  EXPECT_EQ(vokOmlOptional(VOK_OML_OPEN, &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(vokOmlToken(), VOK_OML_IDENTIFIER);
  // Digits arrive as an identifier; the integer is converted from its text, while the number value
  // stays 0.0.
  EXPECT_EQ(vokOmlTokenInt(), 42);
  EXPECT_EQ(vokOmlTokenNumber(), 0.0);
  char* copy = vokOmlTokenCopy();
  EXPECT_STREQ(copy, "42");
  // The copy belongs to the caller and is released with free.
  free(copy);
  EXPECT_EQ(vokOmlNext(), 0);
  EXPECT_EQ(vokOmlToken(), VOK_OML_EOF);
  EXPECT_EQ(vokOmlTokenInt(), 0);
}

TEST_F(OmlLexer, MissingBlockEndReportsTheLastLine) {
  std::string path = write("a\n[X=1,\nY=\"]\"\n");
  EXPECT_EQ(vokOmlOpen(path.c_str()), 0);
  EXPECT_EQ(vokOmlNext(), VOK_OML_ERR_BLOCK);
  EXPECT_EQ(vokOmlToken(), 0);
  EXPECT_EQ(std::string(vokOmlErrorText()),
            "oml(" + path + "): bad input at line 4 - missing ']'\n");
}

TEST_F(OmlLexer, EndOfFileInsideStringOrCommentEndsWithAnError) {
  const char* texts[] = {"\"never closed", "'never closed", "a # no newline", "%", "\"\\"};
  for (const char* text : texts) {
    int error = 0;
    Tokens got = tokens(text, &error);
    EXPECT_EQ(error, VOK_OML_ERR_TEXT) << text;
    EXPECT_NE(std::string(vokOmlErrorText()).find("end of file inside"), std::string::npos);
    // The error is given once; the next read succeeds and finds the end of the file.
    EXPECT_EQ(vokOmlNext(), 0) << text;
    EXPECT_EQ(vokOmlToken(), VOK_OML_EOF) << text;
    vokOmlClose();
  }
}

TEST_F(OmlLexer, OpenFailureNamesTheFileWithinTheMessageBuffer) {
  std::string missing = dir + "/absent.oml";
  EXPECT_EQ(vokOmlOpen(missing.c_str()), VOK_OML_ERR_OPEN);
  EXPECT_EQ(std::string(vokOmlErrorText()),
            "oml(" + missing + "): bad input at line 1 - cannot open file " + missing + "\n");
  // A name of 600 characters is longer than the file system takes, so the open fails, and the
  // message is cut to 511 characters plus its terminator.
  std::string longName = dir + "/" + std::string(600, 'n');
  EXPECT_EQ(vokOmlOpen(longName.c_str()), VOK_OML_ERR_OPEN);
  EXPECT_EQ(std::string(vokOmlErrorText()).size(), 511u);
  EXPECT_EQ(vokOmlOpen(nullptr), VOK_OML_ERR_OPEN);
}

TEST_F(OmlLexer, ErrorFiveCutsItsTextAt255Characters) {
  ASSERT_EQ(vokOmlOpen(write("x").c_str()), 0);
  std::string text(400, 't');
  EXPECT_EQ(vokOmlError(VOK_OML_ERR_TEXT, text.c_str()), VOK_OML_ERR_TEXT);
  std::string message = vokOmlErrorText();
  // Together the two searches prove the cut is exact: 255 letters directly before the newline, and
  // no run of 256.
  EXPECT_NE(message.find(std::string(255, 't') + "\n"), std::string::npos);
  EXPECT_EQ(message.find(std::string(256, 't')), std::string::npos);
}

TEST_F(OmlLexer, LongTokensAreCutAtTheBuffer) {
  std::string word(50000, 'w');
  Tokens got = tokens(word + " next");
  ASSERT_EQ(got.size(), 2u);
  // The 9041 letters past the limit are read and dropped; otherwise they would come back as a
  // second token before "next".
  EXPECT_EQ(got[0].second, std::string(40959, 'w'));
  EXPECT_EQ(got[1].second, "next");
  vokOmlClose();
  got = tokens("\"" + word + "\"");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second.size(), 40959u);
}

// Needs no file or open toolkit, hence no fixture. Unknown kinds such as 0, 11 and -2 give an
// empty string, not null.
TEST(OmlKindNames, PrintableNames) {
  struct Case {
    int kind;
    const char* name;
  } cases[] = {{-1, "end of file"}, {1, "("},      {2, ")"}, {3, "["}, {4, "string"},
               {5, "identifier"},   {6, "number"}, {7, "="}, {8, ","}, {9, "function name"},
               {10, "]"},           {0, ""},       {11, ""}, {-2, ""}};
  for (const Case& c : cases)
    EXPECT_STREQ(vokOmlTokenKindName(c.kind), c.name) << c.kind;
}

} // namespace
