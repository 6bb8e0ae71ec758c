// Windows' core font files by their file names. Layouts made for Arial,
// Courier New and Times New Roman keep their widths with the Liberation
// fonts, which share their metrics glyph for glyph.
#include <cctype>
#include <cstddef>

#include <atomic>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

struct CoreFont {
  const char* name;
  const char* file;
};

#define BV_LIBERATION "/usr/share/fonts/truetype/liberation2/Liberation"
constexpr CoreFont kCoreFonts[] = {
    {"arial.ttf", BV_LIBERATION "Sans-Regular.ttf"},
    {"arialbd.ttf", BV_LIBERATION "Sans-Bold.ttf"},
    {"ariali.ttf", BV_LIBERATION "Sans-Italic.ttf"},
    {"arialbi.ttf", BV_LIBERATION "Sans-BoldItalic.ttf"},
    {"cour.ttf", BV_LIBERATION "Mono-Regular.ttf"},
    {"courbd.ttf", BV_LIBERATION "Mono-Bold.ttf"},
    {"couri.ttf", BV_LIBERATION "Mono-Italic.ttf"},
    {"courbi.ttf", BV_LIBERATION "Mono-BoldItalic.ttf"},
    {"times.ttf", BV_LIBERATION "Serif-Regular.ttf"},
    {"timesbd.ttf", BV_LIBERATION "Serif-Bold.ttf"},
    {"timesi.ttf", BV_LIBERATION "Serif-Italic.ttf"},
    {"timesbi.ttf", BV_LIBERATION "Serif-BoldItalic.ttf"},
};
#undef BV_LIBERATION

// File names compare without case, as on Windows.
bool sameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

std::atomic<bool> g_coreFonts{true};

} // namespace

void bvTestCoreFontFiles(bool on) {
  g_coreFonts.store(on);
}

const char* bvCoreFontFile(const char* name) {
  if (!name || !g_coreFonts.load()) return nullptr;
  for (const CoreFont& f : kCoreFonts)
    if (sameName(name, f.name)) return f.file;
  return nullptr;
}
