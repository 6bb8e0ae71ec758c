// Geometry and drawing of menus in the classic look: the bar is one row of
// labels below the caption, a popup is a raised box of rows with a column
// for check marks on the left, the label, the text after a tab aligned to
// the right, and an arrow for submenus. The selected item is filled with
// the highlight colour; grey items keep grey text.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/menus/menu_internal.h"
#include "platform/user/wm_state.h"

namespace bvmenu {
namespace {

const int kBorder = 3;    // raised edge (2) and one pixel of space
const int kSeparator = 8; // height of a separator row
const int kArrowCol = 16; // room for the submenu arrow
const int kAccelGap = 16; // between label and the text after the tab
const int kBarPad = 6;    // each side of a bar label

int checkColumn() {
  return GetSystemMetrics(SM_CXMENUCHECK) + 6;
}

// A memory DC with the menu font, for measuring.
struct MeasureDC {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc ? SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
  ~MeasureDC() {
    if (!dc) return;
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
  }
};

SIZE labelSize(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  if (!dc) return SIZE{0, 0};
  if (text.empty()) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return SIZE{0, tm.tmHeight};
  }
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void splitTab(const std::string& text, std::string* label, std::string* accel) {
  std::size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

void fill(HDC dc, RECT r, int colour) {
  FillRect(dc, &r, GetSysColorBrush(colour));
}

// The classic tick: seven columns of three pixels, down then up.
void tick(HDC dc, int x, int y, int colour) {
  static const int top[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i)
    fill(dc, RECT{x + i, y + top[i], x + i + 1, y + top[i] + 3}, colour);
}

void dot(HDC dc, int x, int y, int colour) {
  fill(dc, RECT{x + 1, y, x + 5, y + 6}, colour);
  fill(dc, RECT{x, y + 1, x + 6, y + 5}, colour);
}

void arrow(HDC dc, int x, int y, int colour) {
  for (int i = 0; i < 4; ++i)
    fill(dc, RECT{x + i, y + i, x + i + 1, y + 7 - i}, colour);
}

// A check-mark bitmap, centred in the check column and cut to its size.
void blitMark(HDC dc, HBITMAP bmp, const RECT& col) {
  BITMAP bm{};
  if (!GetObjectA(bmp, sizeof bm, &bm)) return;
  int w = std::min<int>(bm.bmWidth, GetSystemMetrics(SM_CXMENUCHECK));
  int h = std::min<int>(bm.bmHeight, GetSystemMetrics(SM_CYMENUCHECK));
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, col.left + (col.right - col.left - w) / 2, col.top + (col.bottom - col.top - h) / 2, w,
         h, mem, 0, 0, SRCCOPY);
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
}

int textColour(const Item& it) {
  if (!enabled(it)) return COLOR_GRAYTEXT;
  return (it.state & MFS_HILITE) ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
}

} // namespace

void popupLayout(const Snapshot& m, std::vector<RECT>* rects, SIZE* size) {
  MeasureDC md;
  int labelW = 0, accelW = 0, rowH = GetSystemMetrics(SM_CYMENUCHECK) + 4;
  for (const Item& it : m.items) {
    if (!selectable(it)) continue;
    std::string label, accel;
    splitTab(it.text, &label, &accel);
    SIZE a = labelSize(md.dc, label), b = labelSize(md.dc, accel);
    labelW = std::max<int>(labelW, a.cx);
    if (!accel.empty()) accelW = std::max<int>(accelW, b.cx);
    rowH = std::max<int>(rowH, a.cy + 4);
  }
  int width = 2 * kBorder + checkColumn() + labelW + (accelW ? kAccelGap + accelW : 0) + kArrowCol;
  rects->clear();
  int y = kBorder;
  for (const Item& it : m.items) {
    int h = selectable(it) ? rowH : kSeparator;
    rects->push_back(RECT{kBorder, y, width - kBorder, y + h});
    y += h;
  }
  *size = SIZE{width, y + kBorder};
}

void drawPopup(HDC dc, const Snapshot& m, const std::vector<RECT>& rects, const SIZE& size) {
  RECT all{0, 0, size.cx, size.cy};
  fill(dc, all, COLOR_MENU);
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < m.items.size() && i < rects.size(); ++i) {
    const Item& it = m.items[i];
    const RECT& r = rects[i];
    if (!selectable(it)) {
      int mid = (r.top + r.bottom) / 2 - 1;
      fill(dc, RECT{r.left + 1, mid, r.right - 1, mid + 1}, COLOR_BTNSHADOW);
      fill(dc, RECT{r.left + 1, mid + 1, r.right - 1, mid + 2}, COLOR_BTNHIGHLIGHT);
      continue;
    }
    if (it.state & MFS_HILITE) fill(dc, r, COLOR_HIGHLIGHT);
    int colour = textColour(it);
    RECT col{r.left, r.top, r.left + checkColumn(), r.bottom};
    int cy = (r.top + r.bottom) / 2;
    HBITMAP mark = (it.state & MFS_CHECKED) ? it.checked : it.unchecked;
    if (mark)
      blitMark(dc, mark, col);
    else if ((it.state & MFS_CHECKED) && (it.type & MFT_RADIOCHECK))
      dot(dc, col.left + (checkColumn() - 6) / 2, cy - 3, colour);
    else if (it.state & MFS_CHECKED)
      tick(dc, col.left + (checkColumn() - 7) / 2, cy - 3, colour);
    std::string label, accel;
    splitTab(it.text, &label, &accel);
    SetTextColor(dc, GetSysColor(colour));
    RECT tr{col.right, r.top, r.right - kArrowCol, r.bottom};
    DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &tr,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
      DrawTextA(dc, accel.c_str(), static_cast<int>(accel.size()), &tr,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (it.sub) arrow(dc, r.right - kArrowCol / 2 - 2, cy - 3, colour);
  }
  if (oldFont) SelectObject(dc, oldFont);
}

RECT barRow(HWND hwnd, int width) {
  // Below the frame and the caption, whoever draws them.
  RECT d{};
  {
    bvwm::Lock g(bvwm::state().lock);
    if (const bvwm::Window* w = bvwm::find(hwnd)) d = bvwm::decorInsets(w);
  }
  return RECT{d.left, d.top, width - d.right, d.top + GetSystemMetrics(SM_CYMENU)};
}

void barLayout(const Snapshot& m, const RECT& row, std::vector<RECT>* rects) {
  MeasureDC md;
  rects->clear();
  int x = row.left;
  for (const Item& it : m.items) {
    int w = selectable(it) ? labelSize(md.dc, it.text).cx + 2 * kBarPad : 0;
    rects->push_back(RECT{x, row.top, x + w, row.bottom});
    x += w;
  }
}

bool barItems(HWND hwnd, HMENU* menu, std::vector<RECT>* rects) {
  HMENU h = GetMenu(hwnd);
  Snapshot m;
  if (!h || !snapshot(h, &m)) return false;
  RECT wr;
  if (!GetWindowRect(hwnd, &wr)) return false;
  RECT row = barRow(hwnd, wr.right - wr.left);
  barLayout(m, row, rects);
  for (RECT& r : *rects) {
    // Items past the row's end are cut to it (they cannot be reached).
    r.right = std::min(r.right, row.right);
    r.left = std::min(r.left, r.right);
    OffsetRect(&r, wr.left, wr.top);
  }
  *menu = h;
  return true;
}

void drawBar(HWND hwnd) {
  HMENU h = GetMenu(hwnd);
  Snapshot m;
  if (!h || !IsWindowVisible(hwnd) || !snapshot(h, &m)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT row = barRow(hwnd, wr.right - wr.left);
  std::vector<RECT> rects;
  barLayout(m, row, &rects);
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  // Nothing outside the row: long bars are cut at the frame.
  HRGN clip = CreateRectRgn(row.left, row.top, row.right, row.bottom);
  SelectClipRgn(dc, clip);
  fill(dc, row, COLOR_MENU);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < m.items.size(); ++i) {
    const Item& it = m.items[i];
    if (!selectable(it)) continue;
    RECT r = rects[i];
    if (it.state & MFS_HILITE) fill(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(textColour(it)));
    DrawTextA(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  if (oldFont) SelectObject(dc, oldFont);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  ReleaseDC(hwnd, dc);
}

} // namespace bvmenu
