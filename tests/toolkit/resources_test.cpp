// Native resources of the driver: system colour names, the brush cache,
// cursors, the native font text, the toolkit font names, the font cache,
// and pixel probes of colours and fonts on the headless screen.
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// The position of a name in the array is the index expected for it, so the order must not change:
// COLOR_BTNFACE stands sixteenth and must answer 15, the value of the Win32 constant.
TEST_F(DriverTest, SystemColourNames) {
  const char* names[21] = {
      "COLOR_SCROLLBAR",    "COLOR_BACKGROUND",  "COLOR_ACTIVECAPTION", "COLOR_INACTIVECAPTION",
      "COLOR_MENU",         "COLOR_WINDOW",      "COLOR_WINDOWFRAME",   "COLOR_MENUTEXT",
      "COLOR_WINDOWTEXT",   "COLOR_CAPTIONTEXT", "COLOR_ACTIVEBORDER",  "COLOR_INACTIVEBORDER",
      "COLOR_APPWORKSPACE", "COLOR_HIGHLIGHT",   "COLOR_HIGHLIGHTTEXT", "COLOR_BTNFACE",
      "COLOR_BTNSHADOW",    "COLOR_GRAYTEXT",    "COLOR_BTNTEXT",       "COLOR_INACTIVECAPTIONTEXT",
      "COLOR_BTNHIGHLIGHT"};
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(vokwinSysColorIndex(names[i]), i) << names[i];
  // The lookup is exact in case, and a name outside the 21 answers -1 even where Windows defines
  // such a colour.
  EXPECT_EQ(vokwinSysColorIndex("color_btnface"), -1);
  EXPECT_EQ(vokwinSysColorIndex("COLOR_3DDKSHADOW"), -1);
  VokElement* e = keep(VokCreateLabel("x"));
  VokElement* colour = keep(VokCreateColor(1, 2, 3));
  // Naming the colour element lets an attribute refer to it by text, which is how the "mycolour"
  // row comes to RGB(1, 2, 3).
  VokSetName("mycolour", colour);
  struct Row {
    const char* value;
    int answer;
    COLORREF colour;
  } rows[] = {{"COLOR_BTNFACE", 1, GetSysColor(COLOR_BTNFACE)},
              {"255 0 0", 1, RGB(255, 0, 0)},
              {"256 257 511", 1, RGB(0, 1, 255)}, // the low 8 bits of each
              {"mycolour", 1, RGB(1, 2, 3)},
              {"color_btnface", 0, 0},
              {"12 red", 0, 0}};
  for (const Row& r : rows) {
    VokSetAttribute(e, "BGCOLOR", r.value);
    // The start value is none of the expected colours, so a lookup that answers 1 without writing
    // c fails the comparison. For rows answering 0 the content of c is not checked.
    COLORREF c = 0xFFFFFFFF;
    EXPECT_EQ(vokwinGetColorRef(e, "BGCOLOR", &c), r.answer) << r.value;
    if (r.answer) {
      EXPECT_EQ(c, r.colour) << r.value;
    }
  }
}

// The cache has 256 slots. Asking twice for one colour must give the same slot, and a colour that
// finds the cache full must still get a usable index, which is 0.
TEST_F(DriverTest, BrushCacheHolds256Colours) {
  int first = vokwinBrushIndex(RGB(1, 1, 1));
  EXPECT_EQ(vokwinBrushIndex(RGB(1, 1, 1)), first) << "one brush per colour";
  std::vector<HBRUSH> seen;
  // The red part runs from 0 to 254 with green 7 and blue 9, so these are 255 distinct colours and
  // none equals RGB(1, 1, 1). Together with that first one they make 256, which fills the cache.
  for (int i = 0; i < 255; ++i)
    seen.push_back(vokwinBrushAt(vokwinBrushIndex(RGB(i, 7, 9))));
  EXPECT_EQ(vokwinBrushIndex(RGB(200, 200, 201)), 0) << "the 257th colour gets slot 0";
  // A lower bound, because brushes made elsewhere may be counted as well.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Brush) >= 256u, true);
  // Freeing must leave slot 0 without a brush. The cache is then set up again before the test
  // ends, so that whatever runs after the body finds it ready.
  vokwinBrushCacheFree();
  EXPECT_EQ(vokwinBrushAt(0), nullptr);
  vokwinBrushCacheInit();
}

TEST_F(DriverTest, CursorNames) {
  EXPECT_EQ(vokwinCursorOfName("RESIZE_E"), vokwinCursorOfName("RESIZE_W"));
  EXPECT_EQ(vokwinCursorOfName("RESIZE_N"), LoadCursorA(nullptr, IDC_SIZENS));
  EXPECT_EQ(vokwinCursorOfName("MOVE"), LoadCursorA(nullptr, IDC_SIZEALL));
  // A null cursor is a proper answer for NONE and NULL, so it can't be used to detect an unknown
  // name: those get the arrow instead, as the checks below show.
  EXPECT_EQ(vokwinCursorOfName("NONE"), nullptr);
  EXPECT_EQ(vokwinCursorOfName("NULL"), nullptr);
  EXPECT_EQ(vokwinCursorOfName("PEN"), nullptr) << "the module ships no cursors";
  EXPECT_EQ(vokwinCursorOfName("no such cursor"), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(vokwinCursorOfName("arrow"), LoadCursorA(nullptr, IDC_ARROW)) << "exact names";
  VokElement* canvas = VokCreateCanvas("canvas_action");
  VokElement* button = VokCreateButton("b", "action");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(canvas, button, nullptr)));
  // The cursor is read from the native window's class, so the dialog has to be mapped before
  // win(canvas) can be asked for it.
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(canvas, "CURSOR", "CROSS");
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(win(canvas), GCLP_HCURSOR)),
            LoadCursorA(nullptr, IDC_CROSS));
  VokSetAttribute(canvas, "CURSOR", "NONE");
  EXPECT_EQ(GetClassLongPtrA(win(canvas), GCLP_HCURSOR), 0u);
  // No fixed cursor is expected of the button's class. The value is taken before the attribute is
  // set and must be the same afterwards.
  ULONG_PTR before = GetClassLongPtrA(win(button), GCLP_HCURSOR);
  VokSetAttribute(button, "CURSOR", "BUSY");
  EXPECT_EQ(GetClassLongPtrA(win(button), GCLP_HCURSOR), before) << "a button has no cursor";
}

// The text is face, styles and size, parted by colons. A missing or non-numeric size becomes 9 and
// a huge one stops at 2147483647. Style words that are unknown or in the wrong case are skipped
// without failing the rest. Two limits are tested at their edges: a face of 33 characters passes
// and one of 34 fails, and a whole text of 37 characters passes while the same text with one more
// digit, 38, fails.
TEST_F(DriverTest, NativeFontText) {
  struct Row {
    const char* text;
    int ok;
    const char* face;
    int points, bold, italic, underline, strikeout;
  } rows[] = {
      {"Courier", 1, "Courier", 9, 0, 0, 0, 0},
      {"Courier::", 1, "Courier", 9, 0, 0, 0, 0},
      {"Times New Roman:ITALIC:8", 1, "Times New Roman", 8, 0, 1, 0, 0},
      {"A:BOLD,ITALIC,UNDERLINE,STRIKEOUT:999", 1, "A", 999, 1, 1, 1, 1},
      {"A:BOLDER,bold:7", 1, "A", 7, 0, 0, 0, 0},
      {"A:VERYLONGSTYLEWORD,BOLD:7", 1, "A", 7, 1, 0, 0, 0},
      {"A:BOLD", 1, "A", 9, 1, 0, 0, 0},
      {"A::abc", 1, "A", 9, 0, 0, 0, 0},
      {"A::99999999999", 1, "A", 2147483647, 0, 0, 0, 0},
      {"123456789012345678901234567890123::8", 1, "123456789012345678901234567890123", 8, 0, 0, 0,
       0},
      {"1234567890123456789012345678901234::8", 0, "", 9, 0, 0, 0, 0},
      {"A:BOLD,ITALIC,UNDERLINE,STRIKEOUT:9999", 0, "A", 9, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    char face[40];
    int p, b, i, u, s;
    EXPECT_EQ(vokwinParseNativeFont(r.text, face, &p, &b, &i, &u, &s), r.ok) << r.text;
    // For a refused text only the return value counts. The face and the 9 in those rows are never
    // compared, and the locals may still be uninitialised here.
    if (!r.ok) continue;
    EXPECT_STREQ(face, r.face) << r.text;
    EXPECT_EQ(p, r.points) << r.text;
    // The four flags are packed into one number so that one comparison covers them: bold and
    // italic alone would give 8 + 4 = 12, all four give 15.
    EXPECT_EQ(b * 8 + i * 4 + u * 2 + s, r.bold * 8 + r.italic * 4 + r.underline * 2 + r.strikeout)
        << r.text;
  }
}

// Three families, four sizes and three styles make 36 names, and each must convert to the native
// text and back to itself.
TEST_F(DriverTest, ToolkitFontNamesBothWays) {
  const char* families[3][2] = {
      {"HELVETICA", "Helvetica"}, {"COURIER", "Courier"}, {"TIMES", "Times New Roman"}};
  const char* styles[3][2] = {{"NORMAL", ""}, {"ITALIC", "ITALIC"}, {"BOLD", "BOLD"}};
  int sizes[4] = {8, 10, 12, 14};
  int n = 0;
  for (auto& f : families)
    for (int size : sizes)
      for (auto& s : styles) {
        // For example COURIER_BOLD_14 pairs with "Courier:BOLD:14". NORMAL has an empty style, so
        // COURIER_NORMAL_14 pairs with "Courier::14", and both colons stay.
        std::string name = std::string(f[0]) + "_" + s[0] + "_" + std::to_string(size);
        std::string native = std::string(f[1]) + ":" + s[1] + ":" + std::to_string(size);
        // This has to stop the test on null, since the next line builds a std::string from the
        // same pointer.
        ASSERT_NE(vokwinFontNameToNative(name.c_str()), nullptr) << name;
        EXPECT_EQ(std::string(vokwinFontNameToNative(name.c_str())), native);
        EXPECT_EQ(std::string(vokwinFontNameToToolkit(native.c_str())), name);
        ++n;
      }
  EXPECT_EQ(n, 36);
  // Only the listed sizes and the exact upper-case spelling are toolkit names. Anything else
  // answers null rather than the nearest font.
  EXPECT_EQ(vokwinFontNameToNative("COURIER_NORMAL_9"), nullptr);
  EXPECT_EQ(vokwinFontNameToNative("courier_normal_10"), nullptr);
}

TEST_F(DriverTest, FontCacheSharesFonts) {
  VokElement* a = VokCreateButton("a", "action");
  VokElement* b = VokCreateButton("b", "action");
  VokElement* c = VokCreateButton("c", "action");
  VokElement* t = VokCreateText("text_action");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(a, b, c, t, nullptr)));
  ASSERT_EQ(VokMap(d), 0);
  // Mapping the dialog may already have put fonts in the cache, so the checks below count from
  // this figure and not from zero.
  int before = vokwinFontCacheCount();
  VokSetAttribute(a, "WINFONT", "Arial:BOLD:10");
  VokSetAttribute(b, "WINFONT", "Arial:BOLD:10");
  EXPECT_EQ(vokwinFontCacheCount(), before + 1);
  // Both sides are pointers, so this compares the font handles themselves, not any text behind
  // them.
  EXPECT_EQ(VokGetAttribute(a, "HFONT"), VokGetAttribute(b, "HFONT"));
  VokSetAttribute(c, "WINFONT", "Arial:BOLD,ITALIC:10");
  EXPECT_EQ(vokwinFontCacheCount(), before + 2);
  // A face name longer than a face may be changes nothing.
  const char* hfont = VokGetAttribute(c, "HFONT");
  // The face has 34 characters, one more than the parser takes, so the font set just before must
  // stay in place.
  VokSetAttribute(c, "WINFONT", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCD");
  EXPECT_EQ(VokGetAttribute(c, "HFONT"), hfont);
  // The toolkit name is turned into native text when it is set, and FONT and WINFONT then both
  // read back that text.
  VokSetAttribute(t, "FONT", "COURIER_NORMAL_10");
  EXPECT_EQ(std::string(VokGetAttributeLocal(t, "FONT")), "Courier::10");
  EXPECT_EQ(std::string(VokGetAttributeLocal(t, "WINFONT")), "Courier::10");
  int cw, ch;
  VokCharSize(t, &cw, &ch);
  // DejaVu Sans Mono at 13 pixels, from its font units.
  EXPECT_EQ(cw, 8);
  EXPECT_EQ(ch, 17);
  // With ch at 17 the text field must be 27 high. The old height would show that the new font was
  // stored but the layout not redone.
  EXPECT_EQ(t->naturalHeight, ch + 10) << "laid out again with the new font";
  // FONT takes native text as well as toolkit names, and reads it back unchanged.
  VokSetAttribute(t, "FONT", "Courier::10");
  EXPECT_EQ(std::string(VokGetAttribute(t, "FONT")), "Courier::10");
}

// A font set on a dialog reaches every label below it without becoming the
// labels' own; changing it and changing it back gives back the first font,
// the first measures and the first places, on the controls too.
TEST_F(DriverTest, DialogFontPassedDownAndBack) {
  VokElement* wide = VokCreateLabel("A wider label");
  VokElement* other = VokCreateLabel("x");
  VokElement* inner = VokCreateLabel("Inner");
  VokElement* d = keep(VokCreateDialog(
      VokCreateVbox(VokCreateHbox(wide, other, nullptr), VokCreateFrame(inner), nullptr)));
  ASSERT_EQ(VokMap(d), 0);
  // One snapshot of a label: its font handle, the font its control reports, and its natural size.
  // The x and y are the same two places whichever label is asked about, namely the x of "other"
  // and the y of "inner", since those are what a change of font should move.
  struct Seen {
    const char* hfont;
    LRESULT control;
    int width, height, x, y;
  };
  auto seen = [&](VokElement* e) {
    return Seen{VokGetAttribute(e, "HFONT"),
                SendMessageA(win(e), WM_GETFONT, 0, 0),
                e->naturalWidth,
                e->naturalHeight,
                other->x,
                inner->y};
  };
  VokSetAttribute(d, "FONT", "HELVETICA_NORMAL_8");
  // The snapshots are copies. The elements' own fields are overwritten at the next change of font,
  // so they could not be compared later.
  Seen small[2] = {seen(wide), seen(inner)};
  VokSetAttribute(d, "FONT", "COURIER_BOLD_14");
  Seen big[2] = {seen(wide), seen(inner)};
  VokSetAttribute(d, "FONT", "HELVETICA_NORMAL_8");
  Seen again[2] = {seen(wide), seen(inner)};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(small[i].hfont, nullptr);
    EXPECT_NE(big[i].hfont, small[i].hfont);
    EXPECT_EQ(again[i].hfont, small[i].hfont);
    // The handle the attribute gives must also be the one the control was sent. Otherwise the
    // layout would measure with one font while the control draws with another.
    EXPECT_EQ(reinterpret_cast<const char*>(small[i].control), small[i].hfont);
    EXPECT_EQ(reinterpret_cast<const char*>(big[i].control), big[i].hfont);
    EXPECT_EQ(reinterpret_cast<const char*>(again[i].control), small[i].hfont);
    EXPECT_GT(big[i].width, small[i].width);
    EXPECT_GT(big[i].height, small[i].height);
    EXPECT_EQ(again[i].width, small[i].width);
    EXPECT_EQ(again[i].height, small[i].height);
  }
  EXPECT_GT(big[0].x, small[0].x) << "the label after a wider one moves right";
  EXPECT_GT(big[0].y, small[0].y) << "the frame below a taller row moves down";
  EXPECT_EQ(again[0].x, small[0].x);
  EXPECT_EQ(again[0].y, small[0].y);
  RECT r{};
  GetWindowRect(win(other), &r);
  POINT p{r.left, r.top};
  // GetWindowRect answers in screen coordinates while the element's x counts from the dialog's
  // client area, so the corner is converted before the two are compared.
  ScreenToClient(win(d), &p);
  EXPECT_EQ(p.x, other->x) << "the control is where the layout put it";
  EXPECT_EQ(VokGetAttributeLocal(wide, "FONT"), nullptr) << "the dialog's font, not the label's";
  EXPECT_EQ(VokGetAttributeLocal(wide, "WINFONT"), nullptr);
}

// The fonts made go when the cache is freed; the same font text asked for
// afterwards is made again rather than answered with a font that is gone.
TEST_F(DriverTest, FontTextAfterTheCacheIsFreed) {
  VokElement* l = VokCreateLabel("Label");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(l, nullptr)));
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(d, "FONT", "TIMES_ITALIC_12");
  int width = l->naturalWidth;
  // The label still refers to the font at this point, so its handle goes stale here. Setting the
  // same text again must not be skipped as no change, nor answered from a remembered handle.
  vokwinFontCacheFree();
  ASSERT_EQ(vokwinFontCacheCount(), 0);
  VokSetAttribute(d, "FONT", "TIMES_ITALIC_12");
  EXPECT_GE(vokwinFontCacheCount(), 1) << "made again";
  auto* font = reinterpret_cast<HFONT>(const_cast<char*>(VokGetAttribute(l, "HFONT")));
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // SelectObject returns null when it is handed a font that no longer exists, which makes it the
  // probe for a live handle.
  HGDIOBJ was = SelectObject(dc, font);
  EXPECT_NE(was, nullptr) << "a live font";
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_TRUE(tm.tmItalic);
  // The old font goes back in before the DC is deleted, so that the label's font is not left
  // selected in it.
  if (was) SelectObject(dc, was);
  DeleteDC(dc);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(win(l), WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(l->naturalWidth, width) << "measured with the font made again";
}

// Pixels: a dialog's and a canvas's BGCOLOR, and a label's text in its
// FGCOLOR and font, as the headless screen shows them.
TEST_F(DriverTest, ColoursAndFontsOnTheScreen) {
  VokElement* canvas = VokCreateCanvas("");
  VokSetAttribute(canvas, "RASTERSIZE", "40x30");
  VokSetAttribute(canvas, "BGCOLOR", "0 0 255");
  VokElement* small = VokCreateLabel("MMMM");
  VokElement* big = VokCreateLabel("MMMM");
  VokSetAttribute(small, "FGCOLOR", "0 128 0");
  VokSetAttribute(big, "FGCOLOR", "0 128 0");
  VokSetAttribute(big, "FONT", "COURIER_BOLD_14");
  VokElement* d =
      keep(VokCreateDialog(VokCreateVbox(canvas, small, big, VokCreateFill(), nullptr)));
  VokSetAttribute(d, "BGCOLOR", "255 0 0");
  VokSetAttribute(d, "RASTERSIZE", "200x150");
  ASSERT_EQ(VokShow(d), 0);
  // Painting is done by messages, so they must be handled before any pixel is read.
  VokFlushEvents();
  // The last pixel of the 200x150 area, in the corner away from the controls. Pixels read as
  // 0xRRGGBB, so red is 0xFF0000 here, whereas a COLORREF keeps red in the low byte.
  EXPECT_EQ(bvTestWindowPixel(win(d), 199, 149), 0xFF0000u) << "the dialog's background";
  EXPECT_EQ(bvTestWindowPixel(win(canvas), 20, 15), 0x0000FFu) << "the canvas's background";
  // Counts the pixels that are exactly the labels' green and sets extent to one past the rightmost
  // of them, so a last inked column of 30 gives 31. If the pixels can't be read it returns -1,
  // which fails the checks for more than 0.
  auto inked = [](VokElement* e, int* extent) {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0, count = 0;
    *extent = 0;
    if (!bvTestWindowPixels(win(e), true, &px, &w, &h)) return -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[static_cast<size_t>(y * w + x)] == 0x008000u) {
          ++count;
          if (x + 1 > *extent) *extent = x + 1;
        }
    return count;
  };
  int smallExtent, bigExtent;
  EXPECT_GT(inked(small, &smallExtent), 0) << "text in the label's FGCOLOR";
  EXPECT_GT(inked(big, &bigExtent), 0);
  EXPECT_GT(bigExtent, smallExtent) << "the larger font inks a wider text";
  // The natural width is the measured text plus 1, taken with the label's own font.
  EXPECT_EQ(big->naturalWidth, [&] {
    int w = 0;
    VokTextWidth(big, "MMMM", &w);
    return w + 1;
  }());
}

// TOPMOST is tested on two paths: set before mapping, it must be in the style the window starts
// with; changed afterwards, it must reach the window that already exists. The value is accepted in
// either case of letters.
TEST_F(DriverTest, TopMostBand) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("x")));
  VokSetAttribute(d, "TOPMOST", "yes");
  ASSERT_EQ(VokMap(d), 0);
  EXPECT_TRUE(GetWindowLongA(win(d), GWL_EXSTYLE) & WS_EX_TOPMOST);
  VokSetAttribute(d, "TOPMOST", "NO");
  EXPECT_FALSE(GetWindowLongA(win(d), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

} // namespace
