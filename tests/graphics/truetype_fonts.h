// Test helpers for TrueType text: a temporary RZDIR holding the font names
// the library asks for (links to the DejaVu files), and FreeType called
// directly as the judge of glyphs and metrics.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "graphics/text/truetype.h"
#include "platform/testing.h"

constexpr const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";

inline std::string dejavu(const char* file) {
  return std::string(kDejaVu) + file;
}

// What each library font name stands for here.
struct TtLink {
  const char* name;
  const char* file;
};
inline const std::vector<TtLink>& ttLinks() {
  static const std::vector<TtLink> links = {{"cour.ttf", "DejaVuSansMono.ttf"},
                                            {"courbd.ttf", "DejaVuSansMono-Bold.ttf"},
                                            {"couri.ttf", "DejaVuSansMono-Oblique.ttf"},
                                            {"courbi.ttf", "DejaVuSansMono-BoldOblique.ttf"},
                                            {"times.ttf", "DejaVuSerif.ttf"},
                                            {"timesbd.ttf", "DejaVuSerif-Bold.ttf"},
                                            {"timesi.ttf", "DejaVuSerif-Italic.ttf"},
                                            {"timesbi.ttf", "DejaVuSerif-BoldItalic.ttf"},
                                            {"arial.ttf", "DejaVuSans.ttf"},
                                            {"arialbd.ttf", "DejaVuSans-Bold.ttf"},
                                            {"ariali.ttf", "DejaVuSans-Oblique.ttf"},
                                            {"arialbi.ttf", "DejaVuSans-BoldOblique.ttf"}};
  return links;
}

// A temporary folder made RZDIR for the life of the object.
class TtFontDir {
public:
  TtFontDir() {
    char tmpl[] = "/tmp/bivista-tt-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d) dir_ = d;
    setenv("RZDIR", dir_.c_str(), 1);
    rzsimTtForgetSettings();
    bvTestCoreFontFiles(false); // only what the folder holds is found
  }
  ~TtFontDir() {
    for (const std::string& f : files_)
      unlink(f.c_str());
    rmdir(dir_.c_str());
    unsetenv("RZDIR");
    rzsimTtForgetSettings();
    bvTestCoreFontFiles(true);
  }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Links name to a DejaVu file.
  bool link(const std::string& name, const char* file) {
    files_.push_back(path(name));
    return symlink(dejavu(file).c_str(), path(name).c_str()) == 0;
  }
  void linkAll() {
    for (const TtLink& l : ttLinks())
      ASSERT_TRUE(link(l.name, l.file)) << l.name;
  }
  bool write(const std::string& name, const std::string& bytes) {
    files_.push_back(path(name));
    FILE* f = fopen(path(name).c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
  }

private:
  std::string dir_;
  std::vector<std::string> files_;
};

// FreeType on one face at one size, through its own ordinary call path.
class FtJudge {
public:
  FtJudge(const std::string& file, int points, int dpi) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, file.c_str(), 0, &face_) == 0 &&
          FT_Set_Char_Size(face_, 0, points * 64, dpi, dpi) == 0;
  }
  ~FtJudge() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  FT_Face face() const { return face_; }
  // Renders code c in one-bit mode; false when FreeType cannot.
  bool render(int c) {
    return FT_Load_Char(face_, (FT_ULong)c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
           face_->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  }
  int advance() const { return (int)(face_->glyph->advance.x >> 6); }
  // Inked pixels of the last rendered glyph as (x right of the pen, y above
  // the baseline).
  std::vector<std::pair<int, int>> inked() const {
    std::vector<std::pair<int, int>> v;
    const FT_Bitmap& b = face_->glyph->bitmap;
    for (unsigned j = 0; j < b.rows; j++)
      for (unsigned i = 0; i < b.width; i++) {
        const unsigned char* row = b.buffer + (long)j * b.pitch;
        if (row[i / 8] & (0x80 >> (i % 8)))
          v.push_back({face_->glyph->bitmap_left + (int)i, face_->glyph->bitmap_top - 1 - (int)j});
      }
    std::sort(v.begin(), v.end());
    return v;
  }
  const TT_HoriHeader* hhea() const {
    return (const TT_HoriHeader*)FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA);
  }

private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// Inked pixels of one table glyph, in the judge's terms.
inline std::vector<std::pair<int, int>> inked(const RzTtGlyphTable* t, int c) {
  std::vector<std::pair<int, int>> v;
  const RzTtGlyph& g = t->glyphs[c];
  if (!g.valid) return v;
  const int base = t->lineHeight - t->ascent; // baseline row in the line box
  for (int j = 0; j < g.rows; j++)
    for (int i = 0; i < g.width; i++)
      if (g.bitmap[(size_t)j * g.width + i])
        v.push_back({g.xBearing + i, g.verticalOffset + j - base});
  std::sort(v.begin(), v.end());
  return v;
}
