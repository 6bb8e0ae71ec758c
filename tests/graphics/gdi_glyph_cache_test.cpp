// The GDI text's glyph cache: text drawn from kept glyphs has the pixels of
// text whose glyphs FreeType renders afresh (the cache off), for every face,
// size, style and escapement in the table; fonts share a set only where the
// glyphs are the same; the kept bytes stay within the limit; and a font whose
// set is dropped keeps drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/glyph_cache.h"
#include "support/gdi_fixture.h"

namespace {

using bvgdi::glyphCacheStats;
using bvgdi::kDefaultGlyphCacheLimit;
using bvgdi::setGlyphCacheLimit;

struct FontCase {
  const char* face;
  int height, weight;
  bool italic, underline;
  int escapement;
};

const FontCase kFonts[] = {
    {"Arial", -11, FW_NORMAL, false, false, 0},
    {"Arial", -13, FW_BOLD, false, false, 0},
    {"MS Sans Serif", -8, FW_NORMAL, false, true, 0},
    {"Courier New", -16, FW_NORMAL, true, false, 0},
    {"Times New Roman", -24, FW_BOLD, true, false, 0},
    {"Times New Roman", 30, FW_NORMAL, false, false, 0},
    {"Arial", -12, FW_NORMAL, false, false, 900},
    {"Arial", -14, FW_NORMAL, false, false, 450},
    {"Courier New", -15, FW_BOLD, false, false, 2700},
    {"Arial", -15, FW_NORMAL, false, false, -900},
};

// Printable ASCII and a few Latin-1 letters.
std::string sample() {
  std::string s;
  for (int c = 0x21; c < 0x7F; ++c)
    s += static_cast<char>(c);
  s += "\xC0\xC9\xD6\xE7\xF1\xFF";
  return s;
}

HFONT makeFont(const FontCase& f) {
  return CreateFontA(f.height, 0, f.escapement, f.escapement, f.weight, f.italic, f.underline,
                     FALSE, ANSI_CHARSET, 0, 0, 0, 0, f.face);
}

// The sample in two lines, through a font made for the call.
std::vector<std::uint32_t> drawWith(const FontCase& f) {
  gdit::MemDc m(900, 260);
  HFONT font = makeFont(f);
  EXPECT_NE(font, nullptr) << f.face;
  HGDIOBJ old = SelectObject(m.dc, font);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextColor(m.dc, RGB(0, 0, 0));
  const std::string s = sample();
  EXPECT_TRUE(TextOutA(m.dc, 40, 120, s.c_str(), 48));
  EXPECT_TRUE(TextOutA(m.dc, 440, 130, s.c_str() + 48, static_cast<int>(s.size()) - 48));
  SelectObject(m.dc, old);
  DeleteObject(font);
  return m.pixels();
}

std::size_t inked(const std::vector<std::uint32_t>& px) {
  std::size_t n = 0;
  for (std::uint32_t p : px)
    n += (p & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

struct GlyphCache : ::testing::Test {
  void TearDown() override { setGlyphCacheLimit(kDefaultGlyphCacheLimit); }
};

TEST_F(GlyphCache, KeptGlyphsDrawTheFreshPixels) {
  for (const FontCase& f : kFonts) {
    SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.height) + " esc " +
                 std::to_string(f.escapement));
    setGlyphCacheLimit(0);
    const std::vector<std::uint32_t> fresh = drawWith(f);
    ASSERT_GT(inked(fresh), 200u);
    setGlyphCacheLimit(kDefaultGlyphCacheLimit);
    const std::vector<std::uint32_t> first = drawWith(f);
    const std::size_t hits = glyphCacheStats().hits;
    const std::vector<std::uint32_t> kept = drawWith(f);
    EXPECT_EQ(glyphCacheStats().hits, hits + 1) << "the second font finds the first one's set";
    EXPECT_TRUE(first == fresh);
    EXPECT_TRUE(kept == fresh);
  }
}

TEST_F(GlyphCache, FontsShareASetOnlyWhereTheGlyphsAgree) {
  setGlyphCacheLimit(0);
  setGlyphCacheLimit(kDefaultGlyphCacheLimit);
  const FontCase base{"Arial", -17, FW_NORMAL, false, false, 0};
  drawWith(base);
  struct Row {
    FontCase f;
    bool shares;
  } rows[] = {
      {{"Arial", -17, FW_NORMAL, false, true, 0}, true},      // underline: same glyphs
      {{"Helvetica", -17, FW_NORMAL, false, false, 0}, true}, // same face file
      {{"Arial", -17, FW_BOLD, false, false, 0}, false},
      {{"Arial", -17, FW_NORMAL, true, false, 0}, false},
      {{"Arial", -18, FW_NORMAL, false, false, 0}, false},
      {{"Arial", -17, FW_NORMAL, false, false, 3600}, false}, // a whole turn, kept apart
      {{"Courier New", -17, FW_NORMAL, false, false, 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.f.face) + " weight " + std::to_string(r.f.weight));
    const bvgdi::GlyphCacheStats before = glyphCacheStats();
    drawWith(r.f);
    const bvgdi::GlyphCacheStats after = glyphCacheStats();
    EXPECT_EQ(after.hits - before.hits, r.shares ? 1u : 0u);
    EXPECT_EQ(after.misses - before.misses, r.shares ? 0u : 1u);
  }
}

TEST_F(GlyphCache, KeptBytesStayWithinTheLimit) {
  const std::size_t limit = 256 * 1024;
  setGlyphCacheLimit(limit);
  std::vector<std::uint32_t> firstDrawn;
  for (int h = 8; h <= 60; ++h) {
    const std::vector<std::uint32_t> px =
        drawWith({"Times New Roman", -h, FW_NORMAL, false, false, 0});
    if (h == 8) firstDrawn = px;
    const bvgdi::GlyphCacheStats s = glyphCacheStats();
    EXPECT_LE(s.bytes, limit) << "height " << h;
    EXPECT_EQ(s.limit, limit);
  }
  EXPECT_LT(glyphCacheStats().sets, 53u) << "the oldest sets were dropped";
  // The smallest size, dropped long ago, is rendered again the same.
  EXPECT_TRUE(drawWith({"Times New Roman", -8, FW_NORMAL, false, false, 0}) == firstDrawn);
  setGlyphCacheLimit(0);
  EXPECT_EQ(glyphCacheStats().bytes, 0u);
  EXPECT_EQ(glyphCacheStats().sets, 0u);
}

TEST_F(GlyphCache, AFontKeepsItsGlyphsWhenItsSetIsDropped) {
  setGlyphCacheLimit(kDefaultGlyphCacheLimit);
  const FontCase f{"Courier New", -19, FW_BOLD, false, false, 0};
  const std::vector<std::uint32_t> want = drawWith(f);
  gdit::MemDc m(900, 260);
  HFONT font = makeFont(f);
  HGDIOBJ old = SelectObject(m.dc, font);
  SetBkMode(m.dc, TRANSPARENT);
  const std::string s = sample();
  ASSERT_TRUE(TextOutA(m.dc, 40, 120, s.c_str(), 20));
  setGlyphCacheLimit(0); // drops the set the font holds; the rest render into it
  m.clear(RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(m.dc, 40, 120, s.c_str(), 48));
  ASSERT_TRUE(TextOutA(m.dc, 440, 130, s.c_str() + 48, static_cast<int>(s.size()) - 48));
  EXPECT_TRUE(m.pixels() == want);
  SelectObject(m.dc, old);
  DeleteObject(font);
}

} // namespace
