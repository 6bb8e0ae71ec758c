// The player reads the files the CGM canvas writes now and those it wrote
// before alike: the clip elements before or after BEGIN PICTURE BODY, the
// background in the body (BACKGROUND COLOUR) or as the picture's
// descriptor plus AUXILIARY COLOUR in the body; and the texts written in
// escapes or in several pieces come back whole.
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/cgm_writer.h"
#include "reader_fixture.h"

namespace {

// Each primitive of a play with the background in force when it was drawn.
std::vector<std::string> drawnOver(const cgmtest::Played& p) {
  std::vector<std::string> out;
  std::string background = "none";
  for (const std::string& s : p.log) {
    if (s.compare(0, 11, "background(") == 0) background = s;
    if (s.compare(0, 5, "poly(") == 0 || s.compare(0, 5, "line(") == 0)
      out.push_back(s + " over " + background);
  }
  return out;
}

// One picture in the layout of before (old) or of now.
void picture(CgmWriter* w, bool old, double backR, double backG, double backB) {
  cgmWriteBegPic(w, "Picture x");
  cgmWriteScaleMode(w, 1, 1.0f);
  cgmWriteColrMode(w, 1);
  cgmWriteVdcExt(w, 0, 0, 100, 100);
  if (old) {
    cgmWriteClipRect(w, 0, 0, 100, 100);
    cgmWriteClip(w, 0);
  } else {
    cgmWriteBackColr(w, backR, backG, backB);
  }
  cgmWriteBegPicBody(w);
  if (!old) {
    cgmWriteClipRect(w, 0, 0, 100, 100);
    cgmWriteClip(w, 0);
  }
  const CgmWriterColour white = {0, 1, 1, 1};
  cgmWriteAuxColr(w, &white);
  if (old) {
    cgmWriteBackColr(w, backR, backG, backB);
  } else {
    const CgmWriterColour back = {0, backR, backG, backB};
    cgmWriteAuxColr(w, &back);
  }
  cgmWriteTransparency(w, 0);
  cgmWriteLineType(w, 2);
  const float a[4] = {0, 0, 100, 100};
  cgmWriteLine(w, 2, a);
  // A background set inside the picture.
  if (old) {
    cgmWriteBackColr(w, 0, 0, 1);
  } else {
    const CgmWriterColour blue = {0, 0, 0, 1};
    cgmWriteAuxColr(w, &blue);
  }
  const float b[4] = {0, 100, 100, 0};
  cgmWriteLine(w, 2, b);
  cgmWriteEndPic(w);
}

std::string metafile(cgmtest::TempDir& dir, const char* name, int encoding, bool old) {
  const std::string path = dir.write(name, "");
  CgmWriter* w = cgmWriterOpen(path.c_str(), encoding, "m");
  EXPECT_NE(w, nullptr);
  if (!w) return path;
  cgmWriteMfVersion(w, 1);
  picture(w, old, 1, 1, 0);
  picture(w, old, 0, 1, 1);
  EXPECT_EQ(cgmWriterClose(w), 0);
  return path;
}

TEST(CgmLayouts, OldAndNewLayoutsPlayAlike) {
  cgmtest::TempDir dir;
  for (int encoding : {CGM_ENCODING_BINARY, CGM_ENCODING_TEXT}) {
    const cgmtest::Played old = cgmtest::playFile(metafile(dir, "old.cgm", encoding, true));
    const cgmtest::Played now = cgmtest::playFile(metafile(dir, "new.cgm", encoding, false));
    ASSERT_EQ(old.result, CGM_PLAY_DONE) << old.reason;
    ASSERT_EQ(now.result, CGM_PLAY_DONE) << now.reason;
    const std::vector<std::string> a = drawnOver(old), b = drawnOver(now);
    ASSERT_EQ(a.size(), 4u) << encoding;
    EXPECT_EQ(a, b) << encoding;
    // Yellow, then the blue set inside the picture; cyan in the second.
    EXPECT_NE(b[0].find("ffff00"), std::string::npos) << b[0];
    EXPECT_NE(b[1].find("0000ff"), std::string::npos) << b[1];
    EXPECT_NE(b[2].find("00ffff"), std::string::npos) << b[2];
  }
}

// Texts with octets that clear text escapes, and a binary text too long
// for one LibreOffice string, play back as the caller wrote them.
TEST(CgmLayouts, TextsComeBackWhole) {
  cgmtest::TempDir dir;
  const std::string odd = "tab\there, bell\a, caf\xC3\xA9, \\x41 stays, say \"hi\"";
  const std::string longText = std::string(130, 'a') + "\xC3\xA9" + std::string(200, 'b');
  struct Case {
    const char* options;
    std::string text;
  };
  const Case cases[] = {{"-t", odd}, {"", odd}, {"", longText}, {"-t", longText}};
  for (const Case& c : cases) {
    const std::string path = dir.write("t.cgm", "");
    const std::string data = path + " 100x100 " + c.options;
    RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    ASSERT_NE(canvas, nullptr);
    rzActivate(canvas);
    rzText(10, 50, c.text.c_str());
    rzKillCanvas(canvas);
    const cgmtest::Played p = cgmtest::playFile(path);
    ASSERT_EQ(p.result, CGM_PLAY_DONE) << p.reason;
    std::string joined;
    int pieces = 0;
    for (const std::string& s : p.log)
      if (s.compare(0, 5, "text(") == 0) {
        const size_t open = s.find('"');
        joined += s.substr(open + 1, s.size() - open - 3);
        ++pieces;
      }
    EXPECT_EQ(joined, c.text) << c.options;
    // Clear text joins its pieces; binary writes texts of at most 127
    // octets, not cutting the two octets of the e acute.
    EXPECT_EQ(pieces, std::string(c.options) == "" && c.text.size() > 127 ? 3 : 1) << c.options;
  }
}

} // namespace
