// Layout: size attributes in pixels, natural sizes by type, boxes with
// margins, gaps, spare room, fills and alignments, dialog decorations equal
// to the windows' real non-client sizes, and the relayouts after a resize,
// a size change and a font change.
#include <cstring>
#include <string>

#include "driver_fixture.h"
#include "toolkit/win/layout_internal.h"

namespace {

using drv_test::DriverTest;

// Maps a dialog around the element under test and keeps the character size of its font, in which
// the expected sizes are written. A test calls mapped() before it uses cw, ch or any laid-out
// size.
class LayoutTest : public DriverTest {
protected:
  // A dialog around child, mapped; the metrics of the default font.
  VokElement* mapped(VokElement* child, const char* attrs = nullptr) {
    VokElement* d = keep(VokCreateDialog(child));
    // The attributes go on before the mapping, so the first layout already sees them.
    if (attrs) VokSetAttributes(d, attrs);
    EXPECT_EQ(VokMap(d), 0);
    // Read from the child, not the dialog, so the metrics are those of the font the child really
    // uses.
    VokCharSize(child, &cw, &ch);
    return d;
  }
  // Measures the text in the element's own font, so expected widths follow the font and are not
  // fixed numbers.
  static int width(VokElement* e, const char* text) {
    int w = 0;
    VokTextWidth(e, text, &w);
    return w;
  }
  int cw = 0, ch = 0;
};

TEST_F(LayoutTest, DefaultFontMetricsAreThePlatformsFixedOnes) {
  VokElement* t = VokCreateText("text_action");
  mapped(t);
  // "MS Sans Serif" 8 points at 96 DPI: 11 pixels of DejaVu Sans.
  EXPECT_EQ(cw, 6);
  EXPECT_EQ(ch, 14);
  // The same text is measured directly through GDI as an independent reference for the toolkit's
  // answer.
  HDC dc = GetDC(nullptr);
  // Eight points at 96 DPI are 8 * 96 / 72 = 10.67, rounded to 11; the minus sign asks for
  // character height rather than cell height.
  HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s;
  GetTextExtentPoint32A(dc, "Hello World", 11, &s);
  // The old font goes back first, since a font must not be deleted while a device context has it
  // selected.
  SelectObject(dc, old);
  DeleteObject(f);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(width(t, "Hello World"), s.cx);
}

TEST_F(LayoutTest, SizeAttributeConversion) {
  VokElement* t = VokCreateText("text_action");
  mapped(t);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  // A text is no dialog: screen fractions take the decoration its
  // inherited attributes give (resizable frame and caption by default).
  int decoW = vokwinDialogBorderWidth(t), decoH = vokwinDialogBorderHeight(t);
  EXPECT_EQ(decoW, 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(decoH, GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME));
  struct Row {
    const char* name;
    const char* value;
    // Bit 1 says that a width was read and bit 2 a height, so 3 means both. A dimension that was
    // not read must come back as 0. SIZE counts quarters of a character width and eighths of its
    // height: 40x10 gives 40 * 6 / 4 = 60 and 10 * 14 / 8 = 17. Screen fractions start from 1281 x
    // 1025 and lose the decoration after the division; numbers too large for an int stop at its
    // limits.
    int bits, w, h;
  } rows[] = {
      {"SIZE", "40x10", 3, 40 * 6 / 4, 10 * 14 / 8},
      {"SIZE", "40x", 1, 60, 0},
      {"SIZE", "x10", 2, 0, 17},
      {"SIZE", "7x3", 3, 10, 5}, // truncating toward zero
      {"RASTERSIZE", "100X50", 1, 100, 0},
      {"RASTERSIZE", " 12x 7", 3, 12, 7},
      {"RASTERSIZE", "full", 1, 1281 - decoW, 0},
      {"RASTERSIZE", "HALFxQuarter", 3, 1281 / 2 - decoW, 1025 / 4 - decoH},
      {"RASTERSIZE", "xEIGHTH", 2, 0, 1025 / 8 - decoH},
      {"RASTERSIZE", "abcxdef", 0, 0, 0},
      {"RASTERSIZE", "99999999999x-99999999999", 3, 2147483647, -2147483647 - 1},
      {"RASTERSIZE", "1234567890123456789012345678901234567890x1", 0, 0, 0}, // over 39
  };
  for (const Row& r : rows) {
    // Both attributes are cleared so that nothing of the previous row takes part in this one.
    VokSetAttributeRaw(t, "SIZE", nullptr);
    VokSetAttributeRaw(t, "RASTERSIZE", nullptr);
    VokSetAttributeRaw(t, r.name, r.value);
    // Starting from -1 shows that the call writes both results, even when the text gives no size
    // at all.
    int w = -1, h = -1;
    EXPECT_EQ(VokSizeAttributeToPixels(t, &w, &h), r.bits) << r.value;
    EXPECT_EQ(w, r.w) << r.value;
    EXPECT_EQ(h, r.h) << r.value;
  }
  // The screen itself is 1280 wide, one less than the number the fractions are taken from.
  EXPECT_EQ(screen.right - screen.left, 1280);
}

// Natural sizes by type, from the formulas with the fixed metrics.
TEST_F(LayoutTest, NaturalSizesByType) {
  VokElement* button = VokCreateButton("Press me", "action");
  VokElement* toggle = VokCreateToggle("Check", "toggled");
  VokElement* label = VokCreateLabel("a\nbcd");
  // This title holds a backslash and an n rather than a line break; it still counts as three lines
  // in the height.
  VokElement* label2 = VokCreateLabel("one\\ntwo\\nthree");
  VokElement* text = VokCreateText("text_action");
  VokElement* valued = VokCreateText("text_action");
  VokSetAttribute(valued, "VALUE", "typed");
  VokElement* canvas = VokCreateCanvas("canvas_action");
  VokElement* list = VokCreateList("list_action");
  VokSetAttribute(list, "1", "short");
  VokSetAttribute(list, "2", "a longer item");
  VokElement* empty = VokCreateList("list_action");
  VokElement* drop = VokCreateList("list_action");
  VokSetAttribute(drop, "DROPDOWN", "YES");
  VokSetAttribute(drop, "1", "x");
  VokSetAttribute(drop, "2", "y");
  VokSetAttribute(drop, "3", "z");
  VokElement* edit = VokCreateList("list_action");
  VokSetAttribute(edit, "EDITBOX", "YES");
  // This value mixes both spellings of a break: a backslash with n and a real newline. A doubled
  // backslash stands for one character, so the lines are 3, 5 and 4 characters long.
  VokElement* multi = VokCreateMultiline("text_action");
  VokSetAttribute(multi, "VALUE", "abc\\ndefgh\nij\\\\k");
  VokElement* blank = VokCreateMultiline("text_action");
  VokElement* sized = VokCreateButton("x", "action");
  // Only the width is given, so the height must still come from the button's rule.
  VokSetAttribute(sized, "RASTERSIZE", "77x");
  VokElement* frame = VokCreateFrame(VokCreateCanvas("canvas_action"));
  // The size is set on the canvas inside, which lets the frame's own additions be read off: 4
  // pixels each way, and one text line more for the title.
  VokSetAttribute(frame->firstChild, "RASTERSIZE", "30x20");
  VokSetAttribute(frame, "TITLE", "Group");
  VokElement* box = VokCreateVbox(button, toggle, label, label2, text, valued, canvas, list, empty,
                                  drop, edit, multi, blank, sized, frame, nullptr);
  // One box holds all the elements, so a single mapping computes every natural size checked below.
  mapped(box);
  // The scroll bar and edge sizes are asked from the system, as some of the expected sizes include
  // them.
  int vs = GetSystemMetrics(SM_CXVSCROLL), edge = GetSystemMetrics(SM_CYEDGE);
  struct Row {
    // With cw 6 and ch 14 the button is 27 high and the toggle 16, the larger of the text height
    // and 16. A list rounds its longest item down to whole characters and adds three; an empty one
    // counts as three lines. The multiline with a value is 3 * 14 + 7 + 2 = 51 high, the empty one
    // 21 + 2 = 23.
    VokElement* e;
    const char* what;
    int w, h;
  } rows[] = {
      {button, "button", width(button, "Press me") + 4 * cw, ch + 13},
      {toggle, "toggle", width(toggle, "Check") + 24, ch > 16 ? ch : 16},
      {label, "label", width(label, "bcd") + 1, 2 * ch},
      {label2, "label with \\n", width(label2, "one\\ntwo\\nthree") + 1, 3 * ch},
      {text, "text", 6 * cw + 8, ch + 10},
      {valued, "text with value", width(valued, "typed") + 8, ch + 10},
      {canvas, "canvas", 2 * cw, 2 * ch},
      {list, "list", (width(list, "a longer item") / cw + 3) * cw, 2 * ch + 2 * edge + 2},
      {empty, "empty list", 3 * cw, 3 * ch + 2 * edge + 2},
      {drop, "drop-down", (width(drop, "x") / cw + 3) * cw + vs, ch + 2 * edge + 4},
      {edit, "edit box", 3 * cw + vs, 3 * ch + 2 * edge + 2 + ch + 10},
      {multi, "multiline", 5 * cw + 2 * cw + vs, static_cast<int>(3 * ch + ch * 0.5 + 2.0)},
      {blank, "empty multiline", 6 * cw + 2, static_cast<int>(ch * 1.5) + 2},
      {sized, "own width", 77, ch + 13},
      {frame, "frame with title", 34, 24 + ch},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.e->naturalWidth, r.w) << r.what;
    EXPECT_EQ(r.e->naturalHeight, r.h) << r.what;
  }
}

// A canvas of a fixed pixel size, which keeps fonts and text out of the box arithmetic. It takes
// no spare room unless the caller asks for it.
VokElement* block(const char* size, const char* expand = "NO") {
  VokElement* c = VokCreateCanvas("canvas_action");
  VokSetAttribute(c, "RASTERSIZE", size);
  VokSetAttribute(c, "EXPAND", expand);
  return c;
}

TEST_F(LayoutTest, HboxWithGapAndMargin) {
  VokElement* h = VokCreateHbox(block("10x4"), block("20x9"), block("30x6"), nullptr);
  VokSetAttribute(h, "GAP", "5");
  VokSetAttribute(h, "MARGIN", "2x3");
  VokElement* v = VokCreateVbox(block("4x4"), nullptr);
  VokSetAttribute(v, "MARGIN", "4");
  mapped(VokCreateVbox(h, v, nullptr));
  // The children give 10 + 20 + 30, the two gaps 10 and the two side margins 4.
  EXPECT_EQ(h->naturalWidth, 74);
  // The tallest child is 9 high, and the margin of 3 counts above and below.
  EXPECT_EQ(h->naturalHeight, 9 + 6);
  EXPECT_EQ(v->naturalWidth, 4 + 8);
  EXPECT_EQ(v->naturalHeight, 4) << "MARGIN 4 has no vertical part";
  EXPECT_EQ(h->firstChild->x, 2);
  EXPECT_EQ(h->firstChild->y, 3);
  EXPECT_EQ(h->firstChild->brother->x, 2 + 10 + 5);
}

// Sizes as large as a size text can say are held to the largest size layout
// gives, and add up to it, never wrapping round to a negative one.
TEST_F(LayoutTest, HugeChildrenHoldTheBoxAtTheLargestSize) {
  // The box is kept by itself and never mapped; the natural size is computed by a direct call
  // below.
  VokElement* h =
      keep(VokCreateHbox(block("2147483647x4"), block("2147483647x2147483647"), nullptr));
  VokSetAttribute(h, "GAP", "2147483647");
  VokSetAttribute(h, "MARGIN", "2147483647x2147483647");
  vokNaturalSize(h);
  EXPECT_EQ(h->naturalWidth, kVokwinMostSize);
  EXPECT_EQ(h->naturalHeight, kVokwinMostSize);
  // Neither child alone may exceed the limit, and neither may their sum; the width is simply the
  // wider child's 8.
  VokElement* v = keep(VokCreateVbox(block("8x2147483647"), block("8x2147483647"), nullptr));
  vokNaturalSize(v);
  EXPECT_EQ(v->naturalHeight, kVokwinMostSize);
  EXPECT_EQ(v->naturalWidth, 8);
}

// Margins and gaps as large as an int can say put children no farther than
// the largest size layout gives (a child past it stops there), and their
// windows where layout put them: no place, and no window edge made of it,
// wraps round.
TEST_F(LayoutTest, HugeMarginsAndGapsHoldThePlaces) {
  constexpr int most = kVokwinMostSize;
  struct Row {
    const char *attr, *value;
    // The second child comes after the first one's 6 pixels. With the lowest margin it lands at
    // -most + 6, and with the lowest gap at 6 - most, while at the upper end the sum is held at
    // most.
    int firstX, firstY, secondX, secondY;
  } rows[] = {
      {"MARGIN", "2147483647x2147483647", most, most, most, most},
      {"MARGIN", "-2147483648x-2147483648", -most, -most, -most, -most + 6},
      {"GAP", "2147483647", 0, 0, 0, most},
      {"GAP", "-2147483648", 0, 0, 0, 6 - most},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.attr) + "=" + r.value);
    VokElement* first = block("4x6");
    VokElement* second = block("5x7");
    VokElement* v = VokCreateVbox(first, second, nullptr);
    VokSetAttribute(v, r.attr, r.value);
    VokElement* d = mapped(v);
    VokShow(d);
    EXPECT_EQ(first->x, r.firstX);
    EXPECT_EQ(first->y, r.firstY);
    EXPECT_EQ(second->x, r.secondX);
    EXPECT_EQ(second->y, r.secondY);
    for (VokElement* c : {first, second}) {
      // The WID attribute carries the window handle itself in its pointer, not a text to be
      // parsed.
      HWND w = reinterpret_cast<HWND>(const_cast<char*>(VokGetAttribute(c, "WID")));
      ASSERT_NE(w, nullptr);
      HWND parent = GetParent(w);
      RECT placed{}, client{};
      GetWindowRect(w, &placed);
      GetClientRect(parent, &client);
      // The client origin in screen coordinates is subtracted from the window's rectangle, which
      // turns it into a place relative to the parent, as x and y are.
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      EXPECT_EQ(placed.left - origin.x, c->x);
      EXPECT_EQ(placed.top - origin.y, c->y);
      // The window keeps the size layout gave it, however far out it is placed.
      EXPECT_EQ(placed.right - placed.left, c->currentWidth);
      EXPECT_EQ(placed.bottom - placed.top, c->currentHeight);
    }
    VokHide(d);
  }
}

TEST_F(LayoutTest, SpareRoomAmongExpandersAndFills) {
  // Three expanding 10-wide children in 100 pixels: 70 spare, 23 each.
  VokElement* h =
      VokCreateHbox(block("10x5", "YES"), block("10x5", "YES"), block("10x5", "YES"), nullptr);
  mapped(h, "RASTERSIZE=100x50");
  for (VokElement* c = h->firstChild; c; c = c->brother)
    EXPECT_EQ(c->currentWidth, 33);
  // Each child is 10 + 23 = 33 wide, so the third starts at 66 and ends at 99 of the 100 pixels.
  EXPECT_EQ(h->firstChild->brother->brother->x, 66) << "the leftover pixel is not placed";

  VokElement* f1 = VokCreateFill();
  VokElement* f2 = VokCreateFill();
  VokElement* fills = VokCreateHbox(block("10x5"), f1, block("10x5"), f2, nullptr);
  mapped(fills, "RASTERSIZE=100x50");
  // The fixed blocks take 20 of the 100 pixels and the two fills share the other 80.
  EXPECT_EQ(f1->currentWidth, 40);
  EXPECT_EQ(f2->currentWidth, 40);

  VokElement* g1 = VokCreateFill();
  VokElement* wide = block("10x5", "YES");
  VokElement* mixed = VokCreateHbox(wide, g1, nullptr);
  mapped(mixed, "RASTERSIZE=100x50");
  EXPECT_EQ(g1->currentWidth, 0) << "an expanding child leaves the fills nothing";
  EXPECT_EQ(wide->currentWidth, 100);

  VokElement* sizedFill = VokCreateFill();
  // In a column the single number is the fill's height: 20 * 14 / 8 = 35 pixels. With a size of
  // its own the fill no longer expands.
  VokSetAttribute(sizedFill, "SIZE", "20");
  VokElement* col = VokCreateVbox(block("5x5"), sizedFill, nullptr);
  mapped(col);
  EXPECT_EQ(sizedFill->naturalHeight, 20 * ch / 8);
  EXPECT_EQ(sizedFill->expand, 0u);
}

// A radio claims spare room only where its child takes it: a radio of
// fixed toggles between fills leaves the fills the spare width, and an
// enlarged dialog does not make their row taller.
TEST_F(LayoutTest, RadiosExpandAsTheirChildren) {
  VokElement* f1 = VokCreateFill();
  VokElement* f2 = VokCreateFill();
  VokElement* fixed = VokCreateRadio(
      VokCreateHbox(VokCreateToggle("a", "action"), VokCreateToggle("b", "action"), nullptr));
  VokElement* last = block("10x5");
  VokElement* row = VokCreateHbox(block("10x5"), f1, fixed, f2, last, nullptr);
  VokElement* grows = block("10x10", "YES");
  VokElement* column = VokCreateVbox(row, grows, nullptr);
  VokElement* d = mapped(column, "RASTERSIZE=300x200");
  EXPECT_EQ(fixed->expand, 0u) << "its toggles do not expand";
  EXPECT_EQ(row->expand, 0x80u) << "only the fills' flag is left to the row";
  // What is left of the 300 pixels after the two 10-wide blocks and the radio is split between the
  // two fills.
  const int spare = 300 - 10 - fixed->currentWidth - 10;
  EXPECT_EQ(f1->currentWidth, spare / 2);
  EXPECT_EQ(f2->currentWidth, spare / 2);
  // An odd spare width leaves one pixel over, which is not handed out, so the row may end one
  // pixel short.
  EXPECT_EQ(last->x + last->currentWidth, 300 - spare % 2) << "the row reaches the right edge";
  EXPECT_EQ(row->currentHeight, row->naturalHeight) << "the row keeps its height";
  // The dialog is 200 high and the row does not expand downwards, so all the remaining height goes
  // to the block.
  EXPECT_EQ(grows->currentHeight, 200 - row->naturalHeight) << "the growing child takes it all";
  (void)d;

  // A radio around a child that expands still expands, and its child
  // takes the room.
  VokElement* wide = block("10x5", "HORIZONTAL");
  VokElement* growing = VokCreateRadio(VokCreateHbox(wide, nullptr));
  VokElement* f3 = VokCreateFill();
  mapped(VokCreateHbox(growing, f3, nullptr), "RASTERSIZE=100x50");
  EXPECT_EQ(growing->expand, 0xC0u);
  EXPECT_EQ(wide->currentWidth, 100);
  EXPECT_EQ(growing->currentWidth, 100);
  // As with any expanding child, the fill beside the radio gets nothing.
  EXPECT_EQ(f3->currentWidth, 0);
}

TEST_F(LayoutTest, ExpandWords) {
  // The flags 0xC0 stand for the width and 0x30 for the height, so YES is both, 0xF0. The words
  // are compared with their case: "yes" is not YES and ends up with the height flags.
  struct Row {
    const char* value;
    unsigned flags;
  } rows[] = {{"YES", 0xF0},      {"NO", 0},     {"HORIZONTAL", 0xC0},
              {"VERTICAL", 0x30}, {"yes", 0x30}, {nullptr, 0}};
  for (const Row& r : rows) {
    VokElement* b = keep(VokCreateButton("b", "action"));
    VokSetAttribute(b, "EXPAND", r.value);
    // The flags are computed by a direct call, so no dialog or mapping is needed.
    vokExpandFlags(b);
    EXPECT_EQ(b->expand, r.flags) << (r.value ? r.value : "unset: the button's default NO");
  }
}

TEST_F(LayoutTest, ZboxAlignments) {
  // The small block has 100 - 10 = 90 pixels of room across and 50 - 10 = 40 down. Centred is half
  // of each, 45 and 20, and the east and south sides take the full amounts. A word that is unknown
  // or in lower case centres, as no word does.
  struct Row {
    const char* word;
    int dx, dy;
  } rows[] = {{"ACENTER", 45, 20}, {nullptr, 45, 20}, {"other", 45, 20},   {"NORTH", 45, 0},
              {"ATOP", 45, 0},     {"SOUTH", 45, 40}, {"ABOTTOM", 45, 40}, {"WEST", 0, 20},
              {"ALEFT", 0, 20},    {"EAST", 90, 20},  {"ARIGHT", 90, 20},  {"NE", 90, 0},
              {"SE", 90, 40},      {"NW", 0, 0},      {"SW", 0, 40},       {"ne", 45, 20}};
  for (const Row& r : rows) {
    VokElement* small = block("10x10");
    VokElement* big = block("100x50");
    // The larger block decides the size of the box, and so the room in which the small one is
    // aligned.
    VokElement* z = VokCreateZbox(small, big, nullptr);
    VokSetAttribute(z, "ALIGNMENT", r.word);
    mapped(z);
    EXPECT_EQ(small->x, r.dx) << (r.word ? r.word : "unset");
    EXPECT_EQ(small->y, r.dy) << (r.word ? r.word : "unset");
  }
}

TEST_F(LayoutTest, BoxAlignments) {
  // Alignment works across the direction of the box: up and down in an hbox, sideways in a vbox.
  // The room is 40 - 10 = 30, so the centre is 15 and the far side 30. A word of the other
  // direction, such as EAST in an hbox, leaves the child at 0.
  struct Row {
    bool across;
    const char* word;
    int offset;
  } rows[] = {{true, nullptr, 0},    {true, "ACENTER", 15}, {true, "SOUTH", 30},
              {true, "ABOTTOM", 30}, {true, "EAST", 0},     {false, "ACENTER", 15},
              {false, "EAST", 30},   {false, "ARIGHT", 30}, {false, "SOUTH", 0},
              {false, "acenter", 0}};
  for (const Row& r : rows) {
    VokElement* small = block("10x10");
    VokElement* big = block("40x40");
    VokElement* b =
        r.across ? VokCreateHbox(small, big, nullptr) : VokCreateVbox(small, big, nullptr);
    VokSetAttribute(b, "ALIGNMENT", r.word);
    mapped(b);
    // Only the coordinate across the box is compared; the other one comes from the order of the
    // children.
    EXPECT_EQ(r.across ? small->y : small->x, r.offset) << (r.word ? r.word : "unset");
  }
}

// Each dialog's decoration equals what its window really adds, so the
// client area is exactly the laid-out size.
TEST_F(LayoutTest, DecorationIsTheWindowsNonClientSize) {
  // The menu is created and named before the dialogs, because they refer to it by that name.
  VokElement* menu = keep(VokCreateMenu(VokCreateItem("Item", "item_action"), nullptr));
  VokSetName("layoutmenu", menu);
  const char* cases[] = {
      "TITLE=t",
      "TITLE=t, RESIZE=NO",
      "RESIZE=NO, MAXBOX=NO, MINBOX=NO, MENUBOX=NO",
      "RESIZE=NO, MAXBOX=NO, MINBOX=NO, MENUBOX=NO, BORDER=NO",
      "RESIZE=YES, MAXBOX=NO, MINBOX=NO, MENUBOX=NO, BORDER=NO",
      "TITLE=t, MENU=layoutmenu",
      "TITLE=t, RESIZE=NO, MENU=layoutmenu",
  };
  for (const char* c : cases) {
    VokElement* content = block("120x80");
    VokElement* d = mapped(content, c);
    RECT wr, cr;
    GetWindowRect(win(d), &wr);
    GetClientRect(win(d), &cr);
    // A client rectangle starts at 0, so its right edge is its width; what the window has beyond
    // that is the decoration.
    EXPECT_EQ(wr.right - wr.left - cr.right, vokwinDialogBorderWidth(d)) << c;
    EXPECT_EQ(wr.bottom - wr.top - cr.bottom, vokwinDialogBorderHeight(d)) << c;
    EXPECT_EQ(cr.right, 120) << c;
    EXPECT_EQ(cr.bottom, 80) << c;
    // The dialog reports the client size as its RASTERSIZE, without the decoration.
    EXPECT_EQ(std::string(VokGetAttribute(d, "RASTERSIZE")), "120x80") << c;
    if (strstr(c, "MENU=")) {
      // Taking the menu away changes the decoration's height, and the window has to follow or the
      // client area would grow by the menu bar.
      VokSetAttribute(d, "MENU", nullptr);
      GetClientRect(win(d), &cr);
      EXPECT_EQ(cr.bottom, 80) << c << ": the menu bar removed, the client kept";
    }
  }
}

TEST_F(LayoutTest, DialogPlacementFlagsAndDropDownHeight) {
  VokElement* drop = VokCreateList("list_action");
  VokSetAttribute(drop, "DROPDOWN", "YES");
  VokSetAttribute(drop, "VISIBLE_ITEMS", "5");
  VokElement* drop2 = VokCreateList("list_action");
  VokSetAttribute(drop2, "DROPDOWN", "YES");
  VokElement* d = mapped(VokCreateVbox(drop, drop2, nullptr), "TITLE=t");
  RECT r;
  SendMessageA(win(drop), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The dropped height is compared in text lines: with five visible items it is 7 * 14 + 7 = 105
  // pixels, and without the attribute 147.
  EXPECT_EQ(r.bottom - r.top, 7 * ch + 7);
  SendMessageA(win(drop2), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.bottom - r.top, 10 * ch + 7);
  EXPECT_EQ(vokwinCallMapCb(d), VOK_DEFAULT);
  VokElement* loose = keep(VokCreateButton("b", "action"));
  // An arbitrary width is planted, so that a layout wrongly run on the button would show by
  // replacing it.
  loose->currentWidth = 5;
  vokwinRelayout(loose);
  EXPECT_EQ(loose->currentWidth, 5) << "an unmapped element is not laid out";
}

// A user's resize stores RASTERSIZE; a removed SIZE gives the natural size
// back; a text and a font change lay the dialog out again.
TEST_F(LayoutTest, ResizeSizeAndFontRelayouts) {
  VokElement* button = VokCreateButton("Button", "action");
  VokElement* canvas = block("50x30", "YES");
  VokElement* d = mapped(VokCreateVbox(button, canvas, nullptr), "TITLE=t");
  ASSERT_EQ(VokShow(d), 0);
  // The natural size is saved before any resize, because the later steps are measured against it.
  int naturalW = d->naturalWidth, naturalH = d->naturalHeight;
  RECT wr;
  GetWindowRect(win(d), &wr);
  // The user drags the frame 100 pixels wider and 60 higher.
  SetWindowPos(win(d), nullptr, 0, 0, wr.right - wr.left + 100, wr.bottom - wr.top + 60,
               SWP_NOMOVE | SWP_NOZORDER);
  VokFlushEvents();
  std::string expect = std::to_string(naturalW + 100) + "x" + std::to_string(naturalH + 60);
  // The local value is read, so it must be stored on the dialog itself. It counts client pixels,
  // and since the decoration stays the same, 100 more outside are 100 more inside.
  EXPECT_EQ(std::string(VokGetAttributeLocal(d, "RASTERSIZE")), expect);
  EXPECT_EQ(canvas->currentWidth, naturalW + 100);
  // The button does not expand, so the canvas takes the whole of the new height that the button
  // leaves.
  EXPECT_EQ(canvas->currentHeight, naturalH + 60 - button->currentHeight);
  RECT cr;
  GetWindowRect(win(canvas), &cr);
  EXPECT_EQ(cr.right - cr.left, naturalW + 100);

  // A new SIZE replaces the size the user dragged: the stored RASTERSIZE must go, or the two would
  // compete.
  VokSetAttribute(d, "SIZE", "200x40");
  EXPECT_EQ(VokGetAttributeLocal(d, "RASTERSIZE"), nullptr);
  VokSetAttribute(d, "SIZE", nullptr);
  GetClientRect(win(d), &cr);
  EXPECT_EQ(cr.right, naturalW) << "no size: the natural size again";
  EXPECT_EQ(cr.bottom, naturalH);

  VokSetAttribute(button, "TITLE", "A much longer button title");
  // The layout is run explicitly here, so the check does not depend on whether the title change
  // alone starts one.
  vokwinRelayout(d);
  EXPECT_EQ(button->currentWidth, width(button, "A much longer button title") + 4 * cw);
  int before = button->currentHeight;
  VokSetAttribute(d, "FONT", "COURIER_BOLD_14");
  EXPECT_EQ(std::string(VokGetAttribute(button, "FONT")), "Courier:BOLD:14");
  // The button sees the font only through its dialog. A copy stored on the button would hide the
  // next font set on the dialog.
  EXPECT_EQ(VokGetAttributeLocal(button, "FONT"), nullptr) << "the dialog's font, inherited";
  int bw, bh;
  VokCharSize(button, &bw, &bh);
  // The larger font must reach both the measured characters and the button's height, which is the
  // text height plus 13.
  EXPECT_GT(bh, ch);
  EXPECT_EQ(button->currentHeight, bh + 13);
  EXPECT_GT(button->currentHeight, before);
  GetClientRect(win(d), &cr);
  EXPECT_EQ(cr.bottom, d->currentHeight);
  // A second font set on the dialog still reaches the children.
  VokSetAttribute(d, "FONT", "HELVETICA_NORMAL_8");
  VokCharSize(button, &bw, &bh);
  // Back at 8 points the height is 14 again, so nothing of the larger font is left over.
  EXPECT_EQ(bh, 14);
}

TEST_F(LayoutTest, ShrinkGivesLessThanNatural) {
  // The block expands, yet its natural 300 pixels are three times the width the dialog is given.
  VokElement* wide = block("300x100", "YES");
  VokElement* d = mapped(VokCreateHbox(wide, nullptr), "RASTERSIZE=100x50, SHRINK=YES");
  EXPECT_EQ(d->currentWidth, 100);
  EXPECT_EQ(wide->currentWidth, 100);
  VokElement* wide2 = block("300x100", "YES");
  VokElement* d2 = mapped(VokCreateHbox(wide2, nullptr), "RASTERSIZE=100x50");
  EXPECT_EQ(d2->currentWidth, 100);
  // The contents reach past the dialog's edge here, as only the dialog itself is held to 100.
  EXPECT_EQ(wide2->currentWidth, 300) << "without SHRINK the contents keep their size";
}

} // namespace

namespace {

// A label given a title wider than its place: the dialog, which may not
// shrink, grows to what the layout now computes and the label holds the
// whole text, also after the user gave the dialog a size; a shorter title
// changes nothing, and a dialog that may shrink keeps the size it was
// given.
TEST_F(LayoutTest, ALabelsLongerTitleGrowsItsDialog) {
  // Thirty wide letters exceed the label's place in each row; the ASSERT_GT below makes sure of it
  // before anything is concluded.
  const std::string longer(30, 'W');
  const struct {
    const char* attrs;
    bool grows;
  } rows[] = {{"TITLE=t, SHRINK=NO", true},
              {"TITLE=t, SHRINK=NO, RASTERSIZE=200x90", true},
              {"TITLE=t, SHRINK=YES, RASTERSIZE=200x90", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attrs);
    VokElement* label = VokCreateLabel("short");
    // The label fills the width of its column, so its place can be wider than its text and a short
    // title has room to spare.
    VokSetAttribute(label, "EXPAND", "HORIZONTAL");
    VokElement* box =
        VokCreateHbox(VokCreateFrame(VokCreateVbox(label, block("120x20"), nullptr)), nullptr);
    VokSetAttribute(box, "MARGIN", "5x5");
    VokElement* d = mapped(box, row.attrs);
    ASSERT_EQ(VokShow(d), 0);
    RECT before;
    GetClientRect(win(d), &before);
    // The width given by the first layout, to which both titles are compared.
    const int room = label->currentWidth;
    ASSERT_GT(width(label, longer.c_str()) + 1, room) << "the text is wider than the label";

    // The short title has to come first, since the long one may enlarge the dialog and change the
    // starting point.
    VokSetAttribute(label, "TITLE", "tiny");
    VokFlushEvents();
    RECT now;
    GetClientRect(win(d), &now);
    EXPECT_TRUE(EqualRect(&now, &before)) << "a shorter title changes nothing";
    EXPECT_EQ(label->currentWidth, room);

    VokSetAttribute(label, "TITLE", longer.c_str());
    VokFlushEvents();
    GetClientRect(win(d), &now);
    RECT lr;
    GetClientRect(win(label), &lr);
    if (row.grows) {
      // The label's rule is its text width plus one pixel, and after growing it has exactly that.
      EXPECT_EQ(label->currentWidth, width(label, longer.c_str()) + 1);
      EXPECT_EQ(lr.right, label->currentWidth) << "its window placed at the new size";
      // The box is the dialog's only child, so its natural width is what the client area must
      // reach.
      EXPECT_EQ(now.right, box->naturalWidth) << "the dialog as wide as its contents need";
      EXPECT_EQ(now.bottom, before.bottom);
      // The grown size is stored on the dialog, replacing the 200x90 of the second row.
      EXPECT_EQ(std::string(VokGetAttributeLocal(d, "RASTERSIZE")),
                std::to_string(now.right) + "x" + std::to_string(now.bottom));
    } else {
      EXPECT_TRUE(EqualRect(&now, &before)) << "a dialog that may shrink keeps its size";
      // The label keeps its old place, although its text no longer fits in it.
      EXPECT_EQ(label->currentWidth, room);
    }
  }
}

} // namespace
