// The colour table and colour conversion. The table always holds exactly
// maxColourIndex + 1 entries (2 to 65536); every lookup goes through
// cgmColourTableEntry, which answers entry 1 for an index outside it.
#include <cstdlib>
#include <cstring>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Owns the player's colour table and turns metafile colours into canvas colours. In colour mode 0
// the r component is an index that is looked up first; the components are then scaled from the
// metafile's maximum to 0 to 255 and encoded. cgmCellCount is the shared size check made before
// colour arrays are allocated.
constexpr CgmColour kWhite = {255, 255, 255};
constexpr CgmColour kBlack = {0, 0, 0};

} // namespace

bool cgmNewColourTable(int32_t entries) {
  // The new table is allocated before the old one is freed, so a failure keeps the old one. At
  // least two entries are needed because 0 and 1 are written below.
  CgmColour* table = (CgmColour*)std::calloc((size_t)entries, sizeof(CgmColour));
  if (!table) return false;
  std::free(cgmPlayer.colourTable);
  cgmPlayer.colourTable = table;
  cgmPlayer.maxColourIndex = entries - 1;
  table[0] = kWhite;
  table[1] = kBlack;
  return true;
}

int cgmSetMaxColourIndex(int64_t index) {
  CgmPlayer& p = cgmPlayer;
  if (index < 0) return 1;
  if (index > CGM_MAX_COLOUR_INDEX) index = CGM_MAX_COLOUR_INDEX;
  // Index 0 still gives two entries, and 255 gives 256.
  const int32_t entries = index < 1 ? 2 : (int32_t)index + 1;
  if (!p.colourTable) return cgmNewColourTable(entries) ? 0 : 1;
  CgmColour* table = (CgmColour*)std::realloc(p.colourTable, sizeof(CgmColour) * entries);
  // A failed realloc leaves the old block valid, and the player still points to it.
  if (!table) return 1;
  const int32_t old = p.maxColourIndex + 1;
  // realloc does not clear the added part, so new entries are set to zero here.
  if (entries > old) std::memset(table + old, 0, sizeof(CgmColour) * (size_t)(entries - old));
  p.colourTable = table;
  p.maxColourIndex = entries - 1;
  // Resizing also resets entries 0 and 1, even if they had been given other colours.
  table[0] = kWhite;
  table[1] = kBlack;
  return 0;
}

int cgmSetColourTableEntry(int64_t index, CgmColour rgb) {
  CgmPlayer& p = cgmPlayer;
  if (!p.colourTable || index < 0 || index > p.maxColourIndex) return 1;
  p.colourTable[index] = rgb;
  return 0;
}

CgmColour cgmColourTableEntry(int64_t index) {
  const CgmPlayer& p = cgmPlayer;
  if (!p.colourTable) return kBlack;
  if (index < 0 || index > p.maxColourIndex) index = 1;
  return p.colourTable[index];
}

// Works in place and replaces each index with its colour, so a second pass would take red values
// for indexes.
void cgmResolveIndexedCells(CgmColour* cells, int64_t count) {
  if (!cells) return;
  for (int64_t i = 0; i < count; i++)
    cells[i] = cgmColourTableEntry(cells[i].r);
}

int64_t cgmCellCount(int64_t nx, int64_t ny) {
  // Each side is limited before the multiplication, and -1 marks an unusable size.
  if (nx < 1 || ny < 1 || nx > CGM_MAX_CELLS || ny > CGM_MAX_CELLS) return -1;
  const int64_t n = nx * ny;
  return n <= CGM_MAX_CELLS ? n : -1;
}

int cgmScaleComponent(int64_t c, int64_t max) {
  if (max <= 0) max = 1;
  if (c <= 0) return 0;
  if (c >= max) return 255;
  // Integer division rounds down: 128 out of 1000 gives 32.
  return (int)(c * 255 / max);
}

long cgmColorToRgb(CgmColour colour) {
  const CgmPlayer& p = cgmPlayer;
  const CgmColour c = p.colourMode == 0 ? cgmColourTableEntry(colour.r) : colour;
  const CgmColour& m = p.colourValueMax;
  return rzEncodeColor(cgmScaleComponent(c.r, m.r), cgmScaleComponent(c.g, m.g),
                       cgmScaleComponent(c.b, m.b));
}

// The caller owns the returned array and releases it with free; null means a bad size, no colours
// or no memory.
long* cgmColorsToRgb(int32_t w, int32_t h, const CgmColour* colours) {
  const int64_t n = cgmCellCount(w, h);
  if (n < 0 || !colours) return nullptr;
  long* out = (long*)std::malloc(sizeof(long) * (size_t)n);
  if (!out) return nullptr;
  for (int64_t i = 0; i < n; i++)
    out[i] = cgmColorToRgb(colours[i]);
  return out;
}

void cgmForeground(CgmColour colour) {
  rzForeground(cgmColorToRgb(colour));
}

int cgmSetBackColor(int32_t red, int32_t green, int32_t blue) {
  // Only the low eight bits count, so 256 becomes 0, and colourValueMax plays no part.
  rzBackground(rzEncodeColor(red & 0xFF, green & 0xFF, blue & 0xFF));
  return 0;
}
