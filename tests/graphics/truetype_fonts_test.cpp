// Font selection: where files are found (name, RZDIR, the system font
// folder), the name tables, pixel sizes, native font strings, what a failed
// selection keeps, and hostile files and sizes refused with the table left
// as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "graphics/simulation/simulation.h"
#include "truetype_fonts.h"

namespace {

// What tells two loaded fonts apart: line height and two advances.
struct Signature {
  int lineHeight, i, W;
  // The defaulted comparison covers all three fields, so two fonts count as the same only when the
  // line height and both advances agree.
  bool operator==(const Signature&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Signature& s) {
  return o << "{" << s.lineHeight << ", " << s.i << ", " << s.W << "}";
}

// Builds the expected signature straight from FreeType at 96 dpi, without going through the
// library. 12 points become 12 * 96 / 72 = 16 pixels per em. The descender in the header is
// negative, so subtracting it adds its depth, and the integer division drops any fraction of the
// line height.
Signature judged(const char* file, int points) {
  FtJudge j(dejavu(file), points, 96);
  EXPECT_TRUE(j.ok());
  const TT_HoriHeader* hh = j.hhea();
  const int py = j.face()->size->metrics.y_ppem;
  Signature s{
      (int)((long)(hh->Ascender - hh->Descender + hh->Line_Gap) * py / j.face()->units_per_EM), 0,
      0};
  // Rendering replaces the face's one glyph slot, so the advance has to be read before the next
  // code is rendered.
  EXPECT_TRUE(j.render('i'));
  s.i = j.advance();
  EXPECT_TRUE(j.render('W'));
  s.W = j.advance();
  return s;
}

class TtFonts : public ::testing::Test {
protected:
  // Constructed with the fixture, before any canvas exists, so RZDIR already points at the
  // temporary folder when a canvas picks its first font. It is destroyed after TearDown has killed
  // the canvas.
  TtFontDir fonts;
  RzCanvas* canvas = nullptr;
  // Called by the tests themselves rather than from SetUp, because opening a canvas already tries
  // to load cour.ttf at 12 points. Fonts that this first load should find must be linked before
  // the call.
  void openCanvas() {
    canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"32x32 (nil) (nil) (nil)");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
  }
  // The canvas is null here when a test opened none or has already killed its last one.
  void TearDown() override {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  // Points into the current canvas's record, so it must not be used after that canvas is killed.
  RzTtGlyphTable* table() { return canvas->record->sim->glyphs; }
  Signature signature() {
    return {table()->lineHeight, table()->glyphs[(unsigned char)'i'].advance,
            table()->glyphs[(unsigned char)'W'].advance};
  }
  void native(const std::string& text) { rzNativeFont(text.c_str()); }
};

TEST_F(TtFonts, SystemFolderThenRzdirThenTheNameItself) {
  openCanvas(); // RZDIR is empty: cour.ttf is nowhere
  ASSERT_EQ(table()->notLoaded, 1);
  native("DejaVuSans.ttf, 10"); // only in the system font folder
  ASSERT_EQ(table()->notLoaded, 0);
  EXPECT_EQ(signature(), judged("DejaVuSans.ttf", 10));
  // A copy in RZDIR wins over the system folder.
  ASSERT_TRUE(fonts.link("DejaVuSans.ttf", "DejaVuSerif.ttf"));
  native("DejaVuSans.ttf, 11");
  EXPECT_EQ(signature(), judged("DejaVuSerif.ttf", 11));
  // The name as given wins over both.
  native(dejavu("DejaVuSansMono.ttf") + ", 11");
  EXPECT_EQ(signature(), judged("DejaVuSansMono.ttf", 11));
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The working folder belongs to the whole process, so it is put back as soon as the font has
  // been selected and before the signature is compared.
  ASSERT_EQ(chdir(fonts.dir().c_str()), 0);
  ASSERT_TRUE(fonts.link("sub.ttf", "DejaVuSans-Bold.ttf"));
  native("sub.ttf, 12"); // relative to the working folder
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(signature(), judged("DejaVuSans-Bold.ttf", 12));
}

TEST_F(TtFonts, UnsetRzdirMeansTheWorkingFolder) {
  unsetenv("RZDIR");
  // The folder is remembered after the first query. Without this call a changed or removed RZDIR
  // would go unnoticed, as the check between the last setenv and the last reset shows.
  rzsimTtForgetSettings();
  EXPECT_STREQ(rzsimFontDir(), ".");
  setenv("RZDIR", std::string(600, 'd').c_str(), 1);
  rzsimTtForgetSettings();
  EXPECT_EQ(rzsimFontDir(), nullptr); // longer than any path
  setenv("RZDIR", fonts.dir().c_str(), 1);
  EXPECT_EQ(rzsimFontDir(), nullptr); // read once
  rzsimTtForgetSettings();
  EXPECT_EQ(rzsimFontDir(), fonts.dir());
}

TEST_F(TtFonts, FontFolderComesFromTheRegistry) {
  EXPECT_STREQ(rzsimFontFolder(), "/usr/share/fonts/truetype/dejavu");
  char buffer[RZ_TT_PATH_SIZE];
  // A failed lookup returns 0 and still writes the buffer, leaving an empty string.
  EXPECT_EQ(rzsimRegQueryString(HKEY_CURRENT_USER, "Software\\Nothing", "Fonts", buffer), 0);
  EXPECT_STREQ(buffer, "");
  // Here the value name is the unknown part, and the answer is the same 0.
  EXPECT_EQ(
      rzsimRegQueryString(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "Nothing", buffer),
      0);
}

// Typefaces 0 and 1 share the cour names, 2 takes times and 3 takes arial. Style 1 is bold, 2
// italic and 3 both, so typeface 2 with style 3 asks for timesbi.ttf.
TEST_F(TtFonts, NameTablesGiveTheFileNames) {
  struct Row {
    int typeface, style;
    const char* name;
  };
  const Row rows[] = {{0, 0, "cour.ttf"},    {1, 0, "cour.ttf"},  {1, 1, "courbd.ttf"},
                      {2, 3, "timesbi.ttf"}, {3, 0, "arial.ttf"}, {3, 2, "ariali.ttf"},
                      {2, 1, "timesbd.ttf"}, {0, 3, "courbi.ttf"}};
  for (const Row& row : rows) {
    // Takes RZDIR over from the fixture's folder. Its destructor unsets the variable at the end of
    // the round, and the next round's object sets it again.
    TtFontDir only; // this one file and nothing else
    // The same font file stands behind whichever name the row gives, so a matching signature means
    // that this name was looked up.
    ASSERT_TRUE(only.link(row.name, "DejaVuSerif-BoldItalic.ttf"));
    openCanvas();
    rzFont(row.typeface, row.style, 14);
    EXPECT_EQ(table()->notLoaded, 0) << row.name;
    EXPECT_EQ(signature(), judged("DejaVuSerif-BoldItalic.ttf", 14)) << row.name;
    // The neighbouring style names another file, which is missing.
    const Signature was = signature();
    // The style wraps from 3 back to 0. The size also changes from 14 to 20, so a load that
    // wrongly succeeded would show up in the signature.
    rzFont(row.typeface, (row.style + 1) % 4, 20);
    EXPECT_EQ(signature(), was) << row.name;
    // The next round opens a fresh canvas, and the null pointer keeps TearDown from killing this
    // one a second time.
    rzKillCanvas(canvas);
    canvas = nullptr;
  }
}

TEST_F(TtFonts, NegativeSizeIsPixels) {
  fonts.linkAll();
  openCanvas();
  // A new canvas already holds this font at 12 points. Moving to 30 first means the next check can
  // pass only if the negative size really loads glyphs.
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, 30);
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, -16); // trunc(16 / 3.78 * 2.84) = 12 points
  EXPECT_EQ(signature(), judged("DejaVuSansMono.ttf", 12));
  int t, s, size;
  rzGetFont(&t, &s, &size);
  // The size is reported as it was given, in negative pixels, not as the 12 points worked out from
  // it.
  EXPECT_EQ(size, -16);
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, INT_MIN); // beyond any size: refused, glyphs kept
  EXPECT_EQ(signature(), judged("DejaVuSansMono.ttf", 12));
}

TEST_F(TtFonts, MissingFontOnAFreshCanvasKeepsTheSettings) {
  openCanvas();
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_BOLD, 20);
  int t = -1, s = -1, size = -1;
  rzGetFont(&t, &s, &size);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(size, 12);
  // Different negative values mark each output, so the checks below show that with no font loaded
  // neither call writes to them. The height goes through both calls and must still be -6.
  int w = -5, h = -6, a = -7, d = -8, mw = -9;
  rzTextSize("abc", &w, &h);
  rzFontDim(&mw, &h, &a, &d);
  EXPECT_EQ(w, -5);
  EXPECT_EQ(h, -6);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(d, -8);
  EXPECT_EQ(mw, -9);
  rzFont(7, RZ_FONT_PLAIN, 12); // no name for this typeface
  rzFont(RZ_TYPEFACE_SYSTEM, -1, 12);
  rzGetFont(&t, &s, &size);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(s, 0);
}

// Once a font has been loaded, a failed selection behaves differently from one on a fresh canvas:
// the requested typeface 3 and size 20 are recorded, while the glyphs stay those of the 12 point
// font.
TEST_F(TtFonts, FailureAfterALoadKeepsTheGlyphsButNotTheSettings) {
  ASSERT_TRUE(fonts.link("cour.ttf", "DejaVuSansMono.ttf"));
  openCanvas();
  const Signature mono = signature();
  EXPECT_EQ(mono, judged("DejaVuSansMono.ttf", 12));
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, 20); // arial.ttf is missing
  int t, s, size;
  rzGetFont(&t, &s, &size);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(signature(), mono);
}

TEST_F(TtFonts, NativeFontStrings) {
  fonts.linkAll();
  struct Row {
    std::string text;
    int points; // 0: nothing changes
  };
  // The last row would need 2000 * 96 / 72, about 2667 pixels per em, against a limit of 1024.
  const Row rows[] = {{"arial.ttf, 10", 10},
                      {"arial.ttf,10", 10},
                      {"arial.ttf,\t 9", 9},
                      {"arial.ttf", 0},
                      {", 10", 0},
                      {"arial.ttf, 0", 0},
                      {"arial.ttf, x", 0},
                      {"arial.ttf, -3", 0},
                      {"arial.ttf, 99999999999", 0},
                      {"nofont.ttf, 10", 0},
                      {std::string(600, 'a') + ".ttf, 10", 0},
                      {"arial.ttf, 2000", 0}}; // more pixels per em than accepted
  // A new canvas for each row makes the starting signature that of cour.ttf at 12 points, so one
  // row's font cannot pass for the result of the next.
  for (const Row& row : rows) {
    openCanvas();
    const Signature before = signature();
    native(row.text);
    EXPECT_EQ(signature(), row.points ? judged("DejaVuSans.ttf", row.points) : before)
        << row.text.substr(0, 40);
    rzKillCanvas(canvas);
    canvas = nullptr;
  }
}

// The table's whole content, to see that a refused selection left it alone.
std::string snapshot(const RzTtGlyphTable* t) {
  // Copies five ints in one go, starting at notLoaded. This depends on those fields lying next to
  // each other in the table, so a change to its layout must be matched here.
  std::string s((const char*)&t->notLoaded, 5 * sizeof(int));
  for (const RzTtGlyph& g : t->glyphs) {
    // Fields are picked out one by one, which keeps the bitmap's address and capacity out of the
    // comparison; the pixels themselves are added below for valid glyphs.
    const int f[6] = {g.verticalOffset, g.xBearing, g.advance, g.width, g.rows, g.valid};
    s.append((const char*)f, sizeof f);
    if (g.valid) s.append((const char*)g.bitmap, (size_t)g.width * g.rows);
  }
  return s;
}

// A file that cannot be opened gives an empty string, which the caller catches with its check on
// the size.
std::string fileBytes(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
    s.append(buf, n);
  fclose(f);
  return s;
}

// The font with one table's tag in the directory renamed, or one field of
// a table overwritten.
std::string patched(std::string font, const char* tag, int offset, std::string bytes) {
  // The table count is a big-endian 16-bit number at byte 4. Directory entries follow from byte
  // 12, 16 bytes apiece, so entry 2 starts at 44; the tag comes first and the table's file offset
  // sits 8 bytes in.
  const int tables = ((unsigned char)font[4] << 8) | (unsigned char)font[5];
  for (int i = 0; i < tables; i++) {
    const size_t entry = 12 + 16 * (size_t)i;
    if (font.compare(entry, 4, tag) != 0) continue;
    // Going through unsigned char matters: a plain char of 0x80 or more could be sign-extended and
    // spoil the offset.
    const size_t at = ((size_t)(unsigned char)font[entry + 8] << 24) |
                      ((size_t)(unsigned char)font[entry + 9] << 16) |
                      ((size_t)(unsigned char)font[entry + 10] << 8) |
                      (unsigned char)font[entry + 11];
    // A negative offset renames the tag, anything else overwrites bytes inside the table. The
    // replacement for a tag must be four bytes long, or everything after it would shift. A tag
    // that is not found leaves the font unchanged.
    if (offset < 0)
      font.replace(entry, 4, bytes);
    else
      font.replace(at + offset, bytes.size(), bytes);
  }
  return font;
}

TEST_F(TtFonts, HostileFilesAndSizesAreRefused) {
  const std::string sans = fileBytes(dejavu("DejaVuSans.ttf"));
  ASSERT_GT(sans.size(), 10000u);
  std::string noise(4000, '\0');
  for (size_t i = 0; i < noise.size(); i++)
    noise[i] = (char)(i * 2654435761u >> 13);
  // A well-formed bitmap font in a format FreeType can read, so it tests the demand for TrueType
  // rather than damaged data.
  const std::string bdf =
      "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 1 1 0 0\nCHARS 1\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 1 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
      "ENDFONT\n";
  struct Row {
    const char* check;
    std::string bytes;
    bool expectError; // an engine error rather than not found
  };
  // The last row zeroes the two bytes at offset 18 of the head table, where a TrueType font keeps
  // its units per em, the divisor in scaling.
  const Row files[] = {
      {"empty file", "", true},
      {"noise", noise, true},
      {"cut after its table directory", sans.substr(0, 400), true},
      {"cut in the middle", sans.substr(0, sans.size() / 2), true},
      {"not a TrueType font (BDF)", bdf, true},
      {"no horizontal header", patched(sans, "hhea", -1, "xxxx"), true},
      {"zero units per em", patched(sans, "head", 18, std::string(2, '\0')), true},
  };
  fonts.linkAll();
  openCanvas();
  const std::string before = snapshot(table());
  ASSERT_EQ(table()->notLoaded, 0);
  int error = 0;
  for (const Row& row : files) {
    ASSERT_TRUE(fonts.write("bad.ttf", row.bytes));
    EXPECT_EQ(rzsimTtOpenFont(table(), "bad.ttf", 12, 3.78, 3.78, &error), nullptr) << row.check;
    // A null result has two meanings, told apart by error: nonzero when the file was found but
    // refused, zero when no file was found.
    EXPECT_EQ(error != 0, row.expectError) << row.check;
    EXPECT_TRUE(snapshot(table()) == before) << row.check;
  }
  mkdir(fonts.path("folder.ttf").c_str(), 0700);
  EXPECT_EQ(rzsimTtOpenFont(table(), "folder.ttf", 12, 3.78, 3.78, &error), nullptr);
  // The fixture's destructor unlinks only files it recorded, and its rmdir would fail with this
  // folder still inside.
  rmdir(fonts.path("folder.ttf").c_str());
  struct Size {
    const char* check;
    int points;
    double xres, yres;
    bool expectError;
  };
  // 800 points come to about 1067 pixels per em, just over the limit of 1024.
  const Size sizes[] = {
      {"zero points", 0, 3.78, 3.78, true},       {"negative points", -12, 3.78, 3.78, true},
      {"largest int", INT_MAX, 3.78, 3.78, true}, {"over the pixel limit", 800, 3.78, 3.78, true},
      {"no resolution", 12, 0, 3.78, true},       {"negative resolution", 12, 3.78, -1, true},
      {"vast resolution", 12, 1e30, 3.78, true},  {"not a number", 12, NAN, 3.78, true}};
  // arial.ttf is linked and loads below, so a refusal here comes from the size or resolution
  // alone.
  for (const Size& s : sizes) {
    EXPECT_EQ(rzsimTtOpenFont(table(), "arial.ttf", s.points, s.xres, s.yres, &error), nullptr)
        << s.check;
    EXPECT_EQ(error != 0, s.expectError) << s.check;
    EXPECT_TRUE(snapshot(table()) == before) << s.check;
  }
  const std::string longName = std::string(RZ_TT_PATH_SIZE, 'n');
  EXPECT_EQ(rzsimTtOpenFont(table(), longName.c_str(), 12, 3.78, 3.78, &error), nullptr);
  EXPECT_EQ(error, 0); // not found
  // After all the refusals the same table still accepts a good request, and success is reported by
  // returning the table itself.
  EXPECT_EQ(rzsimTtOpenFont(table(), "arial.ttf", 12, 3.78, 3.78, &error), table());
  EXPECT_EQ(error, 0);
}

TEST_F(TtFonts, TheLargestSizeAcceptedBuildsEveryGlyph) {
  fonts.linkAll();
  openCanvas();
  // 768 points at 96 dpi is the largest size of 1024 pixels per em.
  ASSERT_EQ(rzsimTtOpenFont(table(), "arial.ttf", 768, 3.78, 3.78), table());
  EXPECT_TRUE(table()->glyphs[(unsigned char)'W'].valid);
  EXPECT_GT(table()->glyphs[(unsigned char)'W'].width, 900);
  // Reselecting small keeps the grown bitmaps and their capacity.
  const int capacity = table()->glyphs[(unsigned char)'W'].capacity;
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, 8);
  EXPECT_EQ(table()->glyphs[(unsigned char)'W'].capacity, capacity);
  // The small glyphs must measure correctly even though they now sit in buffers grown for 1024
  // pixels per em.
  EXPECT_EQ(signature(), judged("DejaVuSansMono.ttf", 8));
}

} // namespace
