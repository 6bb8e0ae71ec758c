// Menu records and the calls that build and query them. A menu is a list
// of items kept under one lock; handles come from the layer's table, and
// records of handles that are no longer live (destroyed, or dropped by a
// test reset) are swept as they are met. By-command lookups search the
// submenus too, as Windows does; a submenu entry answers by command to its
// submenu's handle.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/menus/menu_internal.h"

namespace bvmenu {
namespace {

// Calls on menus lock menusMutex, directly or through make and insertAt, then resolve a handle
// with live or an item with locate and work on the stored record. The mutex is not recursive, so
// code that holds it uses live instead of calling IsMenu or another exported function. New
// contents pass through fromFlags or applyInfo before they reach a stored item. The menu loop
// works outside the lock: it reads copies from snapshot and writes back just the highlight,
// through setHilite and clearHilite.
struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// Lock order: platform/LOCKS.md.
std::mutex menusMutex;
// Allocated once and not deleted, so the map outlasts static destruction at exit. Touch it with
// menusMutex held.
std::map<HMENU, std::unique_ptr<Menu>>& menus() {
  static auto* m = new std::map<HMENU, std::unique_ptr<Menu>>;
  return *m;
}

// Runs only when a menu is made, so dead records can linger in between; live therefore asks the
// handle table itself. Needs the lock.
void sweep() {
  auto& all = menus();
  for (auto it = all.begin(); it != all.end();)
    it = bvHandleGet(it->first, BvHandleKind::Menu) ? std::next(it) : all.erase(it);
}

// The record stays owned by the map: the pointer holds only under the lock and until the record is
// erased. Null, dead and foreign handles all give null.
Menu* live(HMENU h) {
  if (!h || !bvHandleGet(h, BvHandleKind::Menu)) return nullptr;
  auto it = menus().find(h);
  return it == menus().end() ? nullptr : it->second.get();
}

HMENU make(bool popup) {
  std::lock_guard<std::mutex> g(menusMutex);
  sweep();
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  // The table gets the bare address while the map takes ownership. Moving the unique_ptr leaves
  // the record where it is, so that address stays right.
  HMENU h = static_cast<HMENU>(bvHandleNew(BvHandleKind::Menu, m.get()));
  menus()[h] = std::move(m);
  return h;
}

// The item an id or position names; by command the search goes depth first
// into submenus (each visited once, whatever cycles a caller built).
Item* locate(HMENU h, UINT which, bool byPos, HMENU* owner, std::set<HMENU>* seen) {
  Menu* m = live(h);
  if (!m || !seen->insert(h).second) return nullptr;
  if (byPos) {
    if (which >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    return &m->items[which];
  }
  // This menu's own items are all tried before any submenu, so a match here wins over one inside
  // an earlier submenu. Separators do not answer by command, though by position they are found.
  for (Item& it : m->items)
    if (!(it.type & MFT_SEPARATOR) && commandOf(it) == which) {
      if (owner) *owner = h;
      return &it;
    }
  for (Item& it : m->items)
    if (it.sub)
      if (Item* found = locate(it.sub, which, false, owner, seen)) return found;
  return nullptr;
}

// The result points into the menu's vector, so an insert into that menu can invalidate it; use it
// before the lock is released. MF_BYCOMMAND is 0, hence the test for MF_BYPOSITION alone.
Item* locate(HMENU h, UINT which, UINT flags) {
  std::set<HMENU> seen;
  return locate(h, which, (flags & MF_BYPOSITION) != 0, nullptr, &seen);
}

// An item from the flags of AppendMenu and its kin; false for the kinds
// no caller draws (bitmaps, owner-drawn items).
bool fromFlags(UINT flags, UINT_PTR idOrSub, LPCSTR text, Item* out) {
  if (flags & (MF_BITMAP | MF_OWNERDRAW)) return false;
  Item it;
  it.type = flags & (MFT_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // With MF_POPUP the argument is a submenu handle, which must be live now; otherwise it is the
  // id. On failure *out is left untouched.
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(idOrSub);
    if (!live(it.sub)) return false;
  } else {
    it.id = static_cast<UINT>(idOrSub);
  }
  if (!(flags & MF_SEPARATOR) && text) it.text = text;
  *out = it;
  return true;
}

bool insertAt(HMENU h, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  std::lock_guard<std::mutex> g(menusMutex);
  Menu* m = live(h);
  Item it;
  if (!m || !fromFlags(flags, idOrSub, text, &it)) {
    // m tells the two failures apart: a null m is a bad menu handle, anything else means fromFlags
    // refused the item.
    SetLastError(m ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return false;
  }
  std::size_t at = m->items.size();
  // A position of -1 appends, whatever the flags say. By position, an index past the end appends
  // too: 9 in a menu of 4 items inserts at 4.
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      if (position < m->items.size()) at = position;
    } else {
      HMENU owner = nullptr;
      std::set<HMENU> seen;
      Item* before = locate(h, position, false, &owner, &seen);
      if (!before) return false;
      // The id may have matched inside a submenu, so the insertion moves to the menu that holds
      // it. The index is taken from the pointer before the insert can reallocate the vector.
      m = live(owner);
      at = static_cast<std::size_t>(before - m->items.data());
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return true;
}

// Applies the fields a MENUITEMINFO's mask names.
bool applyInfo(Item* it, LPCMENUITEMINFOA info) {
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) {
    if (info->fType & (MFT_BITMAP | MFT_OWNERDRAW)) return false;
    it->type = info->fType & ~static_cast<UINT>(MFT_BITMAP | MFT_OWNERDRAW);
  }
  // MIIM_STRING with a null dwTypeData empties the label. The older MIIM_TYPE carries text as
  // well, except for a separator, whose stored text stays.
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info->fType & MFT_SEPARATOR)))
    it->text = info->dwTypeData ? info->dwTypeData : "";
  if (mask & MIIM_STATE)
    it->state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (mask & MIIM_ID) it->id = info->wID;
  if (mask & MIIM_SUBMENU) {
    if (info->hSubMenu && !live(info->hSubMenu)) return false;
    it->sub = info->hSubMenu;
  }
  if (mask & MIIM_CHECKMARKS) {
    it->checked = info->hbmpChecked;
    it->unchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it->data = info->dwItemData;
  return true;
}

// The record is the older, shorter form or the current one.
bool infoSizeOk(UINT size) {
  // hbmpItem is the last field and nothing here reads or writes it, so the same code serves both
  // sizes.
  return size == sizeof(MENUITEMINFOA) || size == offsetof(MENUITEMINFOA, hbmpItem);
}

// The set holds the menu itself and every live submenu below it. A failed insert stops the
// descent, which ends cycles and shared submenus.
void collect(HMENU h, std::set<HMENU>* out) {
  Menu* m = live(h);
  if (!m || !out->insert(h).second) return;
  for (const Item& it : m->items)
    if (it.sub) collect(it.sub, out);
}

} // namespace

// On 64-bit builds the cast drops the upper half: handle 0x100000042 answers to 0x42. An id stored
// on a submenu entry is ignored.
UINT commandOf(const Item& it) {
  return it.sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.sub)) : it.id;
}

bool selectable(const Item& it) {
  return !(it.type & MFT_SEPARATOR);
}
bool enabled(const Item& it) {
  // MFS_GRAYED is 3, the MF_GRAYED and MF_DISABLED bits together, so either one makes the item
  // unavailable.
  return !(it.state & MFS_GRAYED);
}

// "Save && E&xit" skips the doubled '&' and gives 'X'. A trailing '&' has no character after it
// and gives 0. Only a to z are folded; digits and other bytes come back as they are.
int mnemonic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i + 1]);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  }
  return 0;
}

// The items are copied whole, so the caller can send messages or draw without the lock. Submenu
// handles in the copy may die afterwards and need checking again before use.
bool snapshot(HMENU menu, Snapshot* out) {
  std::lock_guard<std::mutex> g(menusMutex);
  Menu* m = live(menu);
  if (!m) return false;
  out->popup = m->popup;
  out->items = m->items;
  return true;
}

void setHilite(HMENU menu, int pos, bool on) {
  std::lock_guard<std::mutex> g(menusMutex);
  Menu* m = live(menu);
  // The loop's position may be stale, since the owner can change the menu between messages; such a
  // position is ignored.
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return;
  UINT& st = m->items[static_cast<std::size_t>(pos)].state;
  st = on ? (st | MFS_HILITE) : (st & ~static_cast<UINT>(MFS_HILITE));
}

void clearHilite(HMENU menu) {
  std::lock_guard<std::mutex> g(menusMutex);
  if (Menu* m = live(menu))
    for (Item& it : m->items)
      it.state &= ~static_cast<UINT>(MFS_HILITE);
}

} // namespace bvmenu

using namespace bvmenu;

HMENU CreateMenu() {
  return make(false);
}
HMENU CreatePopupMenu() {
  return make(true);
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::mutex> g(menusMutex);
  return live(menu) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> g(menusMutex);
  if (!live(menu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The whole tree is gathered before anything is freed, because collect needs the records to find
  // the submenus. Bitmaps set on items are not deleted.
  std::set<HMENU> all;
  collect(menu, &all);
  for (HMENU h : all) {
    bvHandleFree(h);
    menus().erase(h);
  }
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  return insertAt(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrSub, text) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  return insertAt(menu, position, flags, idOrSub, text) ? TRUE : FALSE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  if (!info || !infoSizeOk(info->cbSize)) return FALSE;
  std::lock_guard<std::mutex> g(menusMutex);
  Menu* m = live(menu);
  // Fields the mask leaves out keep Item's defaults: an enabled string item with id 0 and no
  // submenu.
  Item it;
  if (!m || !applyInfo(&it, info)) return FALSE;
  std::size_t at = m->items.size();
  if (byPosition) {
    if (item < m->items.size()) at = item;
  } else {
    // Before the item of that id, in whichever menu holds it.
    HMENU owner = nullptr;
    std::set<HMENU> seen;
    Item* named = locate(menu, item, false, &owner, &seen);
    if (!named) return FALSE;
    m = live(owner);
    at = static_cast<std::size_t>(named - m->items.data());
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
  std::lock_guard<std::mutex> g(menusMutex);
  // The same flags choose how the item is found and describe its replacement. State is not carried
  // over: a checked item modified without MF_CHECKED loses its check.
  Item* it = locate(menu, position, flags);
  Item fresh;
  if (!it || !fromFlags(flags, idOrSub, text, &fresh)) return FALSE;
  fresh.checked = it->checked;
  fresh.unchecked = it->unchecked;
  fresh.data = it->data;
  *it = fresh;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  if (!info || !infoSizeOk(info->cbSize)) return FALSE;
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
  if (mask & MIIM_STATE) info->fState = it->state;
  if (mask & MIIM_ID) info->wID = it->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->checked;
    info->hbmpUnchecked = it->unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it->data;
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(it->type & MFT_SEPARATOR))) {
    // The text as far as the buffer holds it, always terminated; cch
    // answers the length of the whole text.
    UINT len = static_cast<UINT>(it->text.size());
    // The test for cch above 0 also keeps cch - 1 from wrapping. For "Open" with cch 3, n is 2:
    // the buffer gets "Op" and a terminator, and cch returns 4.
    if (info->dwTypeData && info->cch > 0) {
      UINT n = len < info->cch - 1 ? len : info->cch - 1;
      it->text.copy(info->dwTypeData, n);
      info->dwTypeData[n] = 0;
    }
    info->cch = len;
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  if (!info || !infoSizeOk(info->cbSize)) return FALSE;
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  // applyInfo can fail after changing some fields, so it works on a copy and a refused request
  // leaves the stored item as it was.
  Item copy = *it;
  if (!applyInfo(&copy, info)) return FALSE;
  *it = copy;
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, item, flags);
  // -1 marks a missing item; otherwise the result is the earlier check bit, 0 or MF_CHECKED.
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, item, flags);
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enable the item.
  it->state = (it->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
              (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, item, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT st = (it->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT)) |
            (it->type & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY));
  if (it->sub) {
    Menu* s = live(it->sub);
    std::size_t n = s ? s->items.size() : 0;
    // The item count goes in the second byte, capped at 255 to fit. Type and state bits above the
    // low byte are dropped to make room: a checked entry with 3 subitems gives 0x300 | 0x08 | 0x10
    // = 0x318.
    st = (static_cast<UINT>(n > 255 ? 255 : n) << 8) | (st & 0xFF) | MF_POPUP;
  }
  return st;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::mutex> g(menusMutex);
  if (position < 0) return nullptr;
  Item* it = locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // An entry can outlast its submenu when that was destroyed separately, so a dead handle is
  // answered with null.
  return it && live(it->sub) ? it->sub : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> g(menusMutex);
  Menu* m = live(menu);
  // -1 means no such menu; an empty menu gives 0.
  return m ? static_cast<int>(m->items.size()) : -1;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  std::lock_guard<std::mutex> g(menusMutex);
  Item* it = locate(menu, position, flags);
  if (!it) return FALSE;
  // Only the handles are stored, so the bitmaps remain the caller's to delete. A null clears that
  // mark.
  it->unchecked = unchecked;
  it->checked = checked;
  return TRUE;
}
