// Stroke fonts: the built-in "Simplex II" table, its generator, and font
// files read from disk, with a table of files that must be refused.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/text/vectortext.h"
#include "memrgb_canvas.h"

namespace {
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies the (command, x, y) triples into ints, so that glyphs compare by content and not by
// pointer, and a failure prints numbers. A glyph without strokes gives an empty vector.
std::vector<int> strokes(const RzVectorGlyph& g) {
  std::vector<int> v;
  for (int i = 0; i < 3 * g.strokeCount; i++)
    v.push_back(g.strokes[i]);
  return v;
}

class FontFiles : public MemRgbCanvas {
protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and dir
    // is copied from it afterwards.
    char pattern[] = "/tmp/vtextXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    open(60, 40);
  }
  void TearDown() override {
    // The base class finishes with the canvas first; the directory goes last.
    MemRgbCanvas::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Writing the same name again replaces the old contents.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};
} // namespace

TEST(BuiltinStrokeFont, HoldsTheGivenGlyphsAndCounts) {
  int withStrokes = 0;
  for (int slot = 0; slot < 256; slot++) {
    const RzVectorGlyph& g = vtSimplexGlyphs[slot];
    // Slots 33 to 254 make the 222 drawn glyphs counted below. Slot 32, the space, has an advance
    // of 12 and no strokes; the remaining slots have neither.
    const bool drawn = slot >= 33 && slot <= 254;
    EXPECT_EQ(g.strokeCount > 0, drawn) << slot;
    if (!drawn) {
      EXPECT_EQ(g.advance, slot == 32 ? 12 : 0) << slot;
      continue;
    }
    withStrokes++;
    EXPECT_EQ(g.strokes[0], 'm') << slot; // every glyph starts with a move
    for (int i = 0; i < g.strokeCount; i++)
      EXPECT_TRUE(g.strokes[3 * i] == 'm' || g.strokes[3 * i] == 'l') << slot;
    EXPECT_GT(g.advance, 0) << slot;
  }
  EXPECT_EQ(withStrokes, 222);
  EXPECT_EQ(vtSimplexGlyphs[33].advance, 6);
  // The exclamation mark is a bar from (1, 21) to (1, 7), then a second move and four lines that
  // close a small diamond for the dot: seven strokes in all.
  EXPECT_EQ(strokes(vtSimplexGlyphs[33]),
            std::vector<int>(
                {'m', 1, 21, 'l', 1, 7, 'm', 1, 2, 'l', 0, 1, 'l', 1, 0, 'l', 2, 1, 'l', 1, 2}));
  EXPECT_EQ(vtSimplexGlyphs[65].advance, 19);
  EXPECT_EQ(strokes(vtSimplexGlyphs[65]),
            std::vector<int>({'m', 16, 0, 'l', 8, 21, 'l', 0, 0, 'm', 3, 7, 'l', 13, 7}));
  // Each row holds the character, its advance and its stroke count.
  const int rows[3][3] = {{'1', 14, 4}, {'M', 20, 8}, {'l', 4, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(vtSimplexGlyphs[r[0]].advance, r[1]) << (char)r[0];
    EXPECT_EQ(vtSimplexGlyphs[r[0]].strokeCount, r[2]) << (char)r[0];
  }
}

TEST(BuiltinStrokeFont, UpperCodesDrawTheirCodePageGlyphs) {
  // e acute (Latin-1 233) is slot 130: the strokes of e with an accent above.
  EXPECT_EQ(vtCharacterSlots[233], 130);
  EXPECT_EQ(vtCharacterSlots[160], 255); // no-break space: the empty slot
  EXPECT_EQ(vtCharacterSlots[65], 65);
  const RzVectorGlyph& e = vtSimplexGlyphs[(unsigned char)'e'];
  const RzVectorGlyph& eAcute = vtSimplexGlyphs[130];
  ASSERT_GT(eAcute.strokeCount, e.strokeCount);
  // The accented glyph must begin with exactly the strokes of the plain one, so whatever follows
  // them is the accent.
  EXPECT_EQ(std::vector<int>(eAcute.strokes, eAcute.strokes + 3 * e.strokeCount), strokes(e));
  for (int i = e.strokeCount; i < eAcute.strokeCount; i++)
    EXPECT_GT(eAcute.strokes[3 * i + 2], 14) << "accent above the x-height";
}

TEST(BuiltinStrokeFont, GeneratorReproducesTheCommittedTable) {
  // Missing font data fails the test instead of skipping it, since the table could not be
  // compared.
  ASSERT_EQ(access("/usr/share/hershey-fonts/rowmans.jhf", R_OK), 0)
      << "hershey-fonts-data is needed (scripts/packages/graphics_vtext.list)";
  char pattern[] = "/tmp/vtgenXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string out = std::string(pattern) + "/simplex.cpp";
  // The script is named by a path relative to the source directory, hence the cd; the output path
  // is absolute and unaffected by it.
  const std::string cmd = std::string("cd '") + BIVISTA_SOURCE_DIR +
                          "' && /usr/bin/python3 graphics/tools/gen_simplex_font.py '" + out +
                          "' 2>/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  // The comparison is byte for byte, so a change to the generator or to the table has to be made
  // in both.
  EXPECT_EQ(readFile(out),
            readFile(std::string(BIVISTA_SOURCE_DIR) + "/graphics/text/vectortext_simplex.cpp"));
  EXPECT_EQ(system((std::string("rm -rf '") + pattern + "'").c_str()), 0);
}

TEST_F(FontFiles, NameLineMetricsAndGlyphs) {
  const std::string path =
      write("named.vft", "My Stroke Font\r\n20 18 10 -5\n65 12 6 3\nm 0 0 l 6 20 l 12 0\n"
                         "66 9 4 2 m 0 0 l 0 20\n66 7 3 2 m 1 0 l 1 18\nEND\n");
  RzVectorFont* s = rzVectorFont(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "My Stroke Font");
  EXPECT_EQ(s->file, path);
  EXPECT_EQ(s->top, 20);
  EXPECT_EQ(s->cap, 18);
  EXPECT_EQ(s->half, 10);
  EXPECT_EQ(s->bottom, -5);
  EXPECT_EQ(s->glyphs[(unsigned char)'A'].advance, 12);
  EXPECT_EQ(strokes(s->glyphs[(unsigned char)'A']),
            std::vector<int>({'m', 0, 0, 'l', 6, 20, 'l', 12, 0}));
  EXPECT_EQ(strokes(s->glyphs[(unsigned char)'B']),
            std::vector<int>({'m', 1, 0, 'l', 1, 18})); // the last wins
  EXPECT_EQ(s->glyphs[(unsigned char)'C'].strokeCount, 0);
  rzVectorText(2, 2, "A");
  EXPECT_TRUE(painted(2, 2));
  // The peak (6, 20) of the glyph lands at (2 + 6, 2 + 20), so one font unit is one pixel here.
  EXPECT_TRUE(painted(8, 22));
  EXPECT_TRUE(painted(14, 2));

  // A text that starts with a number has no name line: its first four values are the metrics, and
  // the name falls back to a default.
  const std::string bare = write("bare.vft", "10 10 5 -2 65 4 2 2 m 0 0 l 4 10");
  s = rzVectorFont(bare.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "Unknown");
  EXPECT_EQ(s->top, 10);

  // The returned pointer is the same one as before; selecting a font changes the contents of that
  // object, not its address.
  EXPECT_EQ(rzVectorFont(nullptr), s); // back to the built-in font
  EXPECT_STREQ(s->name, "Simplex II");
  EXPECT_STREQ(s->file, "");
  EXPECT_EQ(s->glyphs, vtSimplexGlyphs);
}

TEST_F(FontFiles, TheBuiltinFontWrittenAsAFileReadsBackTheSame) {
  std::string text = "Simplex II copy\n28 28 14 -7\n";
  for (int slot = 0; slot < 256; slot++) {
    const RzVectorGlyph& g = vtSimplexGlyphs[slot];
    // Slots left out of the file must read back as empty, which the loop over all 256 slots
    // checks. The space is written, because it has an advance.
    if (g.advance == 0 && g.strokeCount == 0) continue;
    text += std::to_string(slot) + " " + std::to_string(g.advance) + " " +
            std::to_string(g.halfAdvance) + " " + std::to_string(g.strokeCount) + "\n";
    for (int i = 0; i < g.strokeCount; i++)
      text += std::string(1, (char)g.strokes[3 * i]) + std::to_string(g.strokes[3 * i + 1]) + " " +
              std::to_string(g.strokes[3 * i + 2]) + (i % 8 == 7 ? "\n" : "\t");
    text += "\n";
  }
  RzVectorFont* s = rzVectorFont(write("copy.vft", text).c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "Simplex II copy");
  for (int slot = 0; slot < 256; slot++) {
    EXPECT_EQ(s->glyphs[slot].advance, vtSimplexGlyphs[slot].advance) << slot;
    EXPECT_EQ(s->glyphs[slot].halfAdvance, vtSimplexGlyphs[slot].halfAdvance) << slot;
    EXPECT_EQ(strokes(s->glyphs[slot]), strokes(vtSimplexGlyphs[slot])) << slot;
  }
  // Drawn from the file or from the table, the text is the same.
  rzVectorText(1, 10, "Ab\xe9");
  const std::string fromFile = grid();
  reset();
  rzVectorFont(nullptr);
  rzVectorText(1, 10, "Ab\xe9");
  EXPECT_EQ(grid(), fromFile);
  EXPECT_GT(count(), 50);
}

TEST_F(FontFiles, SelectingTheSameFileAgainDoesNotReadIt) {
  const std::string path = write("once.vft", "Once\n10 10 5 -2\n65 4 2 2 m 0 0 l 4 10\n");
  RzVectorFont* s = rzVectorFont(path.c_str());
  ASSERT_NE(s, nullptr);
  // With the file gone, reading it again would have to fail, so the success below shows that the
  // loaded font was kept.
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(rzVectorFont(path.c_str()), s);
  EXPECT_STREQ(s->name, "Once");
  EXPECT_EQ(s->glyphs[(unsigned char)'A'].strokeCount, 2);
}

TEST_F(FontFiles, BadFilesAreRefusedAndLeaveTheBuiltinFontAndTheClipPolygon) {
  struct BadFile {
    const char* why;
    const char* text;
  };
  // Most cases break one rule of the format. Coordinates of 128 and -129 are the first values
  // outside a signed byte. In "strokes past the count" the record of slot 65 is complete on its
  // own, yet the whole file is refused, so no part of a bad file is taken over.
  const BadFile cases[] = {
      {"empty", ""},
      {"name only", "Name only\n"},
      {"metrics missing", "Font\n28 28 14\n"},
      {"zero top", "0 28 14 -7\n65 10 5 2 m 0 0 l 5 5\n"},
      {"negative top", "-28 28 14 -7\n65 10 5 2 m 0 0 l 5 5\n"},
      {"metric too large", "99999999999 28 14 -7\n"},
      {"slot beyond 255", "28 28 14 -7\n256 10 5 0\n"},
      {"negative slot", "28 28 14 -7\n-1 10 5 0\n"},
      {"glyph header cut", "28 28 14 -7\n65 10\n"},
      {"negative stroke count", "28 28 14 -7\n65 10 5 -1\n"},
      {"stroke count beyond the text", "28 28 14 -7\n65 10 5 1000000 m 0 0 l 1 1\n"},
      {"huge stroke count", "28 28 14 -7\n65 10 5 999999999 m 0 0\n"},
      {"stroke cut", "28 28 14 -7\n65 10 5 2 m 0 0 l 5\n"},
      {"first stroke draws", "28 28 14 -7\n65 10 5 2 l 0 0 l 5 5\n"},
      {"unknown command", "28 28 14 -7\n65 10 5 2 m 0 0 x 5 5\n"},
      {"x beyond a byte", "28 28 14 -7\n65 10 5 2 m 0 0 l 128 5\n"},
      {"y beyond a byte", "28 28 14 -7\n65 10 5 2 m 0 0 l 5 -129\n"},
      {"strokes past the count", "28 28 14 -7\n65 10 5 1 m 0 0 l 5 5\n66 4 2 0\n"},
      {"advance too large", "28 28 14 -7\n65 99999999999 5 0\n"},
  };
  RzVectorFont* s = vtCurrent();
  ASSERT_NE(s, nullptr);
  rzVectorCharSize(14);
  for (const BadFile& c : cases) {
    // Loading a good font before each bad one makes the return to the built-in font a visible
    // change; otherwise it would already be in place.
    const std::string good = write("good.vft", "10 10 5 -2 65 4 2 2 m 0 0 l 4 10");
    ASSERT_NE(rzVectorFont(good.c_str()), nullptr); // a loaded font is replaced by the built-in
    rzBegin(RZ_POLY_CLIP);
    rzVertex(0, 0);
    rzVertex(50, 0);
    rzVertex(50, 30);
    rzEnd();
    int before = 0;
    // Three vertices are six ints. They are copied because the pointer refers to the library's own
    // storage, which later calls could change.
    const std::vector<int> clip(rzGetClipPoly(&before), rzGetClipPoly(&before) + 6);
    const std::string path = write("bad.vft", c.text);
    EXPECT_EQ(rzVectorFont(path.c_str()), nullptr) << c.why;
    EXPECT_STREQ(s->name, "Simplex II") << c.why;
    EXPECT_STREQ(s->file, "") << c.why;
    EXPECT_EQ(s->glyphs, vtSimplexGlyphs) << c.why;
    EXPECT_EQ(s->top, 28) << c.why;
    // Text drawn while a clip polygon is being defined starts its own
    // polylines: the polygon under way and the stored one stay as they were.
    rzBegin(RZ_POLY_CLIP);
    // This polygon is not ended, so the stored one must still be the triangle from above.
    rzVertex(1, 1);
    rzVectorText(5, 5, "AB");
    int after = 0;
    int* now = rzGetClipPoly(&after);
    ASSERT_NE(now, nullptr) << c.why;
    EXPECT_EQ(after, before) << c.why;
    EXPECT_EQ(std::vector<int>(now, now + 6), clip) << c.why;
  }
  EXPECT_EQ(rzVectorFont((dir + "/no such file").c_str()), nullptr);
  const std::string longName(1100, 'x');
  EXPECT_EQ(rzVectorFont(longName.c_str()), nullptr);
}

TEST(StrokeFontParser, ReadsFromMemoryAndStopsAtTheFirstWord) {
  const char text[] = "7 6 3 -2\n33 3 1 2 m 1 7 l 1 2\n# comment ends the records\n34 1 1 0";
  RzVectorFontData font;
  // The size leaves out the literal's terminator. A word where a slot number is due ends the
  // records without an error, so the result is still 1.
  ASSERT_EQ(vtParseFont(text, sizeof text - 1, &font), 1);
  EXPECT_STREQ(font.name, "Unknown");
  EXPECT_EQ(font.glyphs[(unsigned char)'!'].strokeCount, 2);
  EXPECT_EQ(font.glyphs[(unsigned char)'"'].advance, 0); // after the word: not read
  // After a successful parse the glyph table belongs to the caller, who has to free it.
  vtFreeGlyphTable(font.glyphs);
  // The text need not end in a terminator: sizes bound every read.
  const char cut[] = {'5', ' ', '5', ' ', '2', ' ', '-', '1', ' ', '6', '5'};
  EXPECT_EQ(vtParseFont(cut, sizeof cut, &font), 0);
}
