// The glyph cache of the GDI's text: glyph images kept between fonts, so a
// font made again for every redraw (as the controls do) finds its glyphs
// already rendered. Sets are keyed by face file, em size and escapement
// (bold and italic are separate face files; underline and strike-out do not
// change a glyph) and the least recently used are dropped once the images
// pass a byte limit. A font keeps its own set while it lives, so dropping
// one never takes glyphs from a font in use.
#pragma once

#include <cstddef>

namespace bvgdi {

struct GlyphCacheStats {
  std::size_t bytes = 0; // images and bookkeeping of the sets kept
  std::size_t sets = 0;  // sets kept
  std::size_t hits = 0;  // fonts that found their set kept
  std::size_t misses = 0;
  std::size_t limit = 0;
};

GlyphCacheStats glyphCacheStats();
// Sets the byte limit (0 keeps nothing: every font renders its own glyphs)
// and drops sets until the cache is within it.
void setGlyphCacheLimit(std::size_t bytes);
constexpr std::size_t kDefaultGlyphCacheLimit = std::size_t(4) << 20;

} // namespace bvgdi
