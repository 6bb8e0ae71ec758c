// Metafiles written by this system's own CGM canvas, once in each encoding:
// the same drawing must play back to the same canvas calls.
#include "cgm/cgm.h"
#include "reader_fixture.h"

namespace {

// Mixes attribute changes with lines, fills, a marker, arcs and text, so that both encodings have
// to carry each kind. Attributes come before the primitives they apply to.
void draw() {
  rzForeground(0xFF0000);
  rzLine(10, 10, 90, 40);
  rzLineWidth(3);
  rzLineStyle(RZ_LINE_DASHED);
  rzRect(5, 60, 5, 30);
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzBox(20, 50, 20, 45);
  rzBegin(RZ_POLY_FILL);
  rzVertex(60, 5);
  rzVertex(95, 5);
  rzVertex(80, 45);
  rzEnd();
  rzBegin(RZ_POLY_OPEN);
  // Twenty points, x from 2 to 78 and y cycling through 25, 30 and 35, stay inside the 100x50
  // canvas.
  for (int i = 0; i < 20; ++i)
    rzVertex(2 + i * 4, 25 + (i % 3) * 5);
  rzEnd();
  rzMarkType(3);
  rzMarkSize(9);
  rzMark(50, 25);
  rzForeground(0x00A0FF);
  rzArc(50, 25, 40, 20, 0, 270);
  rzSector(30, 30, 20, 20, 45, 180);
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzText(50, 10, "metafile");
}

std::string writeMetafile(cgmtest::TempDir& dir, const char* name, bool text) {
  const std::string path = dir.write(name, std::string());
  const std::string data = path + " 100x50 4" + (text ? " -t" : "");
  // The canvas active before is remembered and made active again at the end, so writing a metafile
  // does not disturb the caller's drawing.
  RzCanvas* previous = rzActiveCanvas();
  RzCanvas* c = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
  if (!c) return "";
  rzActivate(c);
  draw();
  // Killing the canvas comes before the path is returned, since the caller plays the file at once.
  rzKillCanvas(c);
  if (previous) rzActivate(previous);
  return path;
}

} // namespace

TEST(CgmOwnWriter, BothEncodingsPlayAlike) {
  cgmtest::TempDir dir;
  const std::string bin = writeMetafile(dir, "w.cgm", false);
  const std::string txt = writeMetafile(dir, "w.txt", true);
  ASSERT_FALSE(bin.empty());
  ASSERT_FALSE(txt.empty());
  const cgmtest::Played b = cgmtest::playFile(bin);
  const cgmtest::Played t = cgmtest::playFile(txt);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(t.result, 0);
  size_t drawn = 0;
  for (const std::string& s : b.log)
    drawn += s.compare(0, 5, "poly(") == 0 || s.compare(0, 5, "text(") == 0 ||
             s.compare(0, 5, "mark(") == 0;
  // Guards against two logs that agree because hardly anything was drawn.
  EXPECT_GE(drawn, 7u);
  EXPECT_EQ(t.log, b.log);
  EXPECT_EQ(t.state, b.state);
}
