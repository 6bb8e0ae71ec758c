// Clear-text plays: spellings that must read alike, where a clear-text play
// ends, and what its elements leave in the player state.
#include <cstring>
#include <functional>

#include "cgm/cgm_player.h"
#include "reader_fixture.h"

namespace {

// Each play reuses the name t.txt, so a body is written and played before the next one is written;
// the returned Played carries the outcome on its own.
cgmtest::Played playText(cgmtest::TempDir& dir, const std::string& body) {
  return cgmtest::playFile(dir.write("t.txt", body));
}

// Opens metafile, picture and body so that the elements under test stand where drawing is allowed.
// ENDMF is left to the caller: without it a play runs into the end of the file and gives
// CGM_PLAY_BROKEN.
std::string wrap(const std::string& body) {
  return "BEGMF 'm'; BEGPIC 'p'; BEGPICBODY; " + body;
}

} // namespace

// Each row holds two spellings that must give the same canvas calls and the same state.
// Incremental points add up along the whole list: INCRLINE (100,100) (1000,1000) (1000,-1000)
// reaches (1100,1100), then (2100,100). In INCRDISJTLINE the sum also runs on from one pair to the
// next.
TEST(CgmClearText, SpellingsThatReadAlike) {
  const char* pairs[][2] = {
      {"LINE (0,0) (10000,10000);", "line 0 0 10000 10000 /"},
      {"LINE (0,0) (10000,10000);", "LINE 0,0,10000,10000;"},
      {"LINE (0,0) (10000,10000);", "LINE (0 0 10000 10000;"},
      {"BEGPIC 'q';", "%note% BEG_PIC 'q';"},
      {"BEGPIC 'q';", "Beg$Pic 'q'%%;"},
      {"INCRLINE (100,100) (1000,1000) (1000,-1000);", "LINE (100,100) (1100,1100) (2100,100);"},
      {"INCRDISJTLINE (0,0) (9000,9000) (0,-9000) (-9000,9000);",
       "INCR_DISJT_LINE (0,0) (9000,9000) (0,-9000) (-9000,9000);"},
      {"INCRDISJTLINE (0,0) (9000,9000) (0,-9000) (-9000,9000);",
       "DISJTLINE (0,0) (9000,9000) (9000,0) (0,9000);"},
      {"INCRMARKER (500,500) (100,0);", "MARKER (500,500) (600,500);"},
      {"INTSTYLE SOLID; INCRPOLYGON (0,0) (9000,0) (-4000,8000);",
       "INTSTYLE SOLID; POLYGON (0,0) (9000,0) (5000,8000);"},
      {"INTSTYLE SOLID; INCRPOLYGONSET (0,0) VIS (9000,0) VIS (0,9000) CLOSEVIS;",
       "INTSTYLE SOLID; POLYGONSET (0,0) VIS (9000,0) VIS (9000,9000) CLOSEVIS;"},
      {"INTSTYLE SOLID; ARCCTRCLOSE (9000,9000) 1 0 0 1 4000 CHORD;",
       "intstyle solid; ARC_CTR_CLOSE (9000,9000) 1 0 0 1 4000 chord;"},
      {"FOO 1 2 (3,4) 'x;y'; LINEINDEX 4;", "LINEINDEX 4;"},
      {"DOMAINRING 1 'x'; LINEINDEX 4;", "LINEINDEX 4;"},
      {"_BEGPIC 'x'; LINEINDEX 4;", "LINEINDEX 4;"},
      {"TEXT (10,10) NOT_FINAL \"a \"\"q\"\"\";", "TEXT (10,10) notfinal 'a \"q\"';"},
  };
  cgmtest::TempDir dir;
  for (auto& p : pairs) {
    const cgmtest::Played a = playText(dir, wrap(p[0]) + " ENDMF;");
    const cgmtest::Played b = playText(dir, wrap(p[1]) + " ENDMF;");
    // Without this check, two plays that both broke off early could still agree.
    EXPECT_EQ(a.result, 0) << p[0];
    EXPECT_EQ(a.log, b.log) << p[0] << " | " << p[1];
    // Rows such as LINEINDEX 4 draw nothing, so their effect has to be looked for in the state.
    EXPECT_EQ(a.state, b.state) << p[0] << " | " << p[1];
  }
}

TEST(CgmClearText, WherePlaysEndAndWhatTheyLeave) {
  struct E {
    const char* name;
    const char* body;
    // Looks at the global player and attributes, so it must run after its own row's play and
    // before the next one.
    std::function<bool()> check;
    // The play's result; ENDMF follows every body but the one that tests
    // the end of the file.
    int result = CGM_PLAY_DONE;
  };
  // A reference, not a copy: the lambdas below have to see what the latest play left behind.
  const CgmAttributes& a = cgmAttributes;
  const int broken = CGM_PLAY_BROKEN;
  // A trailing LINEINDEX 9 shows whether the play got that far: 9 means it did, 3 that it stopped
  // after the first LINEINDEX, 1 that no LINEINDEX was taken. Font indexes count from 1 across all
  // lists, so TEXTFONTINDEX 3 after two lists picks HELVETICA_BOLD.
  const E cases[] = {
      {"ENDMF ends the play", "LINEINDEX 3; ENDMF; LINEINDEX 9;", [&] { return a.lineIndex == 3; }},
      {"end of file without ENDMF", "LINEINDEX 3;", [&] { return a.lineIndex == 3; }, broken},
      {"comment after a blank before the terminator ends the play", "LINEINDEX 3 %x%; LINEINDEX 9;",
       [&] { return a.lineIndex == 3; }, broken},
      {"comment right after the value", "LINEINDEX 3%x%; LINEINDEX 9;",
       [&] { return a.lineIndex == 9; }},
      {"INTEGERPREC with one integer", "INTEGERPREC 5; LINEINDEX 9;",
       [&] { return a.lineIndex == 1; }, broken},
      {"BEGMF needs its name", "LINEINDEX 3; BEGMF; LINEINDEX 9;", [&] { return a.lineIndex == 3; },
       broken},
      {"name not in the list", "EDGEVIS MAYBE; LINEINDEX 9;", [&] { return a.lineIndex == 1; },
       broken},
      {"TRANSPARENCY OFF, CLIP OFF, EDGEVIS ON", "TRANSPARENCY OFF; CLIP OFF; EDGEVIS ON;",
       [&] {
         return cgmPlayer.transparency == 0 && cgmPlayer.clipIndicator == 0 &&
                a.edgeVisibility == 1;
       }},
      {"TRANSPARENCY ON, CLIP ON", "TRANSPARENCY OFF; CLIP OFF; TRANSPARENCY ON; CLIP ON;",
       [&] { return cgmPlayer.transparency == 1 && cgmPlayer.clipIndicator == 1; }},
      {"font lists append",
       "FONTLIST 'TIMES' 'COURIER'; FONTLIST 'HELVETICA_BOLD'; TEXTFONTINDEX 3;",
       [&] { return a.typeface == 3 && a.fontStyle == 1; }},
      {"font index past the list is SYSTEM", "FONTLIST 'TIMES_ITALIC'; TEXTFONTINDEX 5;",
       [&] { return a.typeface == 0 && a.fontStyle == 0; }},
      {"empty font list reads its terminator", "FONTLIST; LINEINDEX 9;",
       [&] { return a.lineIndex == 9; }},
      {"HATCHINDEX 3 stored as 4", "HATCHINDEX 3;", [&] { return a.hatchIndex == 4; }},
      {"HATCHINDEX 4 stored as 3", "HATCHINDEX 4;", [&] { return a.hatchIndex == 3; }},
      {"width modes, plotutils spelling",
       "LINEWIDTHMODE abs; MARKERSIZEMODE ABSTRACT; EDGEWIDTHMODE scaled;",
       [&] {
         return cgmPlayer.lineWidthMode == 0 && cgmPlayer.markerSizeMode == 0 &&
                cgmPlayer.edgeWidthMode == 1;
       }},
      {"colour table rows up to the terminator", "COLRTABLE 4 1 2 3 4 5 6; LINEINDEX 9;",
       [&] { return a.lineIndex == 9; }},
  };
  cgmtest::TempDir dir;
  for (const E& c : cases) {
    // The row is recognised by its name; renaming it in the table alone would append ENDMF and
    // turn its expected broken play into a finished one.
    const bool atEnd = std::strcmp(c.name, "end of file without ENDMF") == 0;
    const cgmtest::Played p = playText(dir, wrap(c.body) + (atEnd ? "" : " ENDMF;"));
    EXPECT_EQ(p.result, c.result) << c.name;
    EXPECT_TRUE(c.check()) << c.name;
  }
}

// These bodies have no ENDMF, so the tests compare what was drawn and not how the play ended.
TEST(CgmClearText, TablesDrawWhatTheyHold) {
  cgmtest::TempDir dir;
  // Keeps just the pattern calls, so that other calls in the log cannot make two plays differ.
  auto patterns = [](const cgmtest::Played& p) {
    std::vector<std::string> out;
    for (const std::string& s : p.log)
      if (s.compare(0, 8, "pattern(") == 0) out.push_back(s);
    return out;
  };
  const std::string poly = " INTSTYLE PAT; PATINDEX 2; POLYGON (0,0) (9000,0) (0,9000);";
  const cgmtest::Played once = playText(dir, wrap("PATTABLE 2 2 1 8 (0 1);" + poly));
  // Index 2 is first defined as one cell and then as two; the polygon must be filled with the
  // later definition, whose colour list here has no parentheses.
  const cgmtest::Played twice =
      playText(dir, wrap("PATTABLE 2 1 1 8 0; PATTABLE 2 2 1 8 0 1;" + poly));
  // Two empty lists would compare equal, so there must be a pattern call to compare.
  ASSERT_FALSE(patterns(once).empty());
  EXPECT_EQ(patterns(twice), patterns(once));
  // The one-cell table alone must give another result, which proves that the comparison above can
  // tell the two definitions apart.
  const cgmtest::Played other = playText(dir, wrap("PATTABLE 2 1 1 8 0;" + poly));
  EXPECT_NE(patterns(other), patterns(once));
  EXPECT_EQ(patterns(once), std::vector<std::string>({"pattern(2,1)"}));
  // Indexed cells take the colour table's colours.
  const std::string cells = " CELLARRAY (0,0) (9000,9000) (9000,0) 2 1 8 (5 6);";
  // The table starts at index 5, so 5 is red (255 0 0) and 6 is blue (0 0 255), the same two
  // colours the direct cells below spell out.
  const cgmtest::Played red = playText(dir, wrap("COLRTABLE 5 255 0 0 0 0 255;" + cells));
  const cgmtest::Played direct = playText(
      dir, wrap("COLRMODE DIRECT; CELLARRAY (0,0) (9000,9000) (9000,0) 2 1 8 (255 0 0 0 0 255);"));
  ASSERT_FALSE(red.log.empty());
  EXPECT_EQ(red.log, direct.log);
}
