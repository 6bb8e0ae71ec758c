// VALUE by element type, the items of lists, and the picture a toggle
// shows. LISTSEL_VOKWIN and WIN_LASTTOGGLE are kept up to date whether or
// not the elements are mapped, so mapping can rebuild the native state.
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_class.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/text_mask.h"

namespace {

// Most items a list is given by number.
constexpr int kMostItems = 32767;

bool exactly(const char* value, const char* text) {
  return value && strcmp(value, text) == 0;
}

// Only a VOKTEXTMASK_NO verdict refuses a value, and the window then keeps its old text. A null
// value skips the mask check and clears the text.
void setTextValue(VokElement* e, const char* value) {
  HWND w = vokwinOwnWindow(e);
  if (!w) return;
  VokwinMaskRecord* mask = vokwinMaskRecordOf(e);
  if (value && mask && mask->chain &&
      vokTextMaskCheck(mask->chain, value, nullptr, 0) == VOKTEXTMASK_NO)
    return;
  SetWindowTextA(w, value ? value : "");
}

// Native edit controls break lines on CR LF only, so the text is converted into a new buffer,
// which is freed once the window has its own copy.
void setMultilineValue(VokElement* e, const char* value) {
  HWND w = vokwinOwnWindow(e);
  if (!w) return;
  char* text = vokwinLfToCrLf(value ? value : "");
  SetWindowTextA(w, text ? text : "");
  free(text);
}

// WIN_LASTTOGGLE holds the address of an element, not a text, so it must never be read or copied
// as a string.
VokElement* lastToggle(VokElement* radio) {
  return reinterpret_cast<VokElement*>(
      const_cast<char*>(VokGetAttributeInherited(radio, "WIN_LASTTOGGLE")));
}

// Works with or without a window. A mapped toggle already in the wanted state returns at once; an
// unmapped one still updates its radio's record and skips only the native calls.
void setToggleValue(VokElement* e, const char* value) {
  bool on = vokIsOnAnyCase(value);
  VokElement* radio = vokRadioOf(e);
  HWND w = vokwinOwnWindow(e);
  if (w) {
    bool checked = SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (checked == on) return;
  }
  // Keeps one toggle on per radio: the one recorded before is switched off first. Its VALUE is
  // stored raw, so its setter does not run again; the native check and the picture are therefore
  // updated here by hand.
  if (radio && on) {
    VokElement* before = lastToggle(radio);
    if (before && before != e && before->type == vokTypeToggle) {
      VokSetAttributeRaw(before, "VALUE", "OFF");
      if (HWND b = vokwinOwnWindow(before)) {
        SendMessageA(b, BM_SETCHECK, BST_UNCHECKED, 0);
        vokwinSetToggleImage(before);
      }
    }
    // Recorded before the window test below, so a choice made while unmapped is known when the
    // radio is mapped.
    VokSetAttributeRaw(radio, "WIN_LASTTOGGLE", e);
  }
  if (!w) return;
  SendMessageA(w, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  vokwinSetToggleImage(e);
}

// The toggle named in a radio: through frames and boxes below its child.
VokElement* findToggle(VokElement* e, VokElement* wanted) {
  if (!e) return nullptr;
  if (e == wanted) return e;
  // Other containers are not entered, so a toggle inside a nested radio is not found from the
  // outer one.
  if (e->type == vokTypeFrame || e->type == vokTypeHbox || e->type == vokTypeVbox ||
      e->type == vokTypeZbox)
    for (VokElement* c = e->firstChild; c; c = c->brother)
      if (VokElement* found = findToggle(c, wanted)) return found;
  return nullptr;
}

// The value is the name of a toggle. A name that is unknown, or whose toggle lies outside this
// radio, changes nothing. The toggle is set through VokSetAttribute so that setToggleValue runs
// and switches off the previous one.
void setRadioValue(VokElement* e, const char* value) {
  VokElement* named = value ? VokFindByName(value) : nullptr;
  if (!named || named->type != vokTypeToggle) return;
  VokElement* toggle = findToggle(e->firstChild, named);
  if (toggle) VokSetAttribute(toggle, "VALUE", "ON");
}

// An item's native handle is the menu that holds it, and its id is the command. Only the exact
// text "ON" checks it; unlike a toggle, "on" unchecks.
void setItemValue(VokElement* e, const char* value) {
  if (e->native && IsMenu(static_cast<HMENU>(e->native)))
    CheckMenuItem(static_cast<HMENU>(e->native), static_cast<UINT>(e->id),
                  MF_BYCOMMAND | (exactly(value, "ON") ? MF_CHECKED : MF_UNCHECKED));
  vokwinRedrawMenuBar(e);
}

// The native count is -1 on error, which is returned as 0 so callers can use it as a size.
int itemCount(HWND w, bool combo) {
  LRESULT n = SendMessageA(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  return n > 0 ? static_cast<int>(n) : 0;
}

void setListValue(VokElement* e, const char* value) {
  HWND w = vokwinOwnWindow(e);
  if (!w || !value) return;
  bool combo = vokwinIsComboList(e);
  // A multiple list takes one mark per item. With 4 items, "+-+" selects the first and third and
  // is stored as "+-+-": missing or unknown marks become '-', and marks past the last item are
  // dropped.
  if (vokwinYesOn(e, "MULTIPLE") && !combo) {
    int count = itemCount(w, false);
    size_t given = strlen(value);
    char* sel = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
    if (!sel) return;
    for (int i = 0; i < count; ++i) {
      bool on = static_cast<size_t>(i) < given && value[i] == '+';
      SendMessageA(w, LB_SETSEL, on ? TRUE : FALSE, i);
      sel[i] =
          static_cast<size_t>(i) < given && (value[i] == '+' || value[i] == '-') ? value[i] : '-';
    }
    sel[count] = '\0';
    VokSetAttributeRawCopy(e, "LISTSEL_VOKWIN", sel);
    free(sel);
  } else if (vokwinYesOn(e, "EDITBOX")) {
    SetWindowTextA(w, value);
  } else {
    // Items are numbered from 1 here and from 0 natively, so "3" selects index 2. "0" or a text
    // that is no number gives -1, which clears the selection.
    int n = 0;
    if (!vokwinReadInt(value, &n)) n = 0;
    SendMessageA(w, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(n - 1), 0);
    VokSetAttributeRawCopy(e, "LISTSEL_VOKWIN", value);
  }
}

void setZboxValue(VokElement* e, const char* value) {
  if (!e->native) return;
  // DRV_ZBOX_OLDVALUE remembers the name of the child on show, so only that one has to be hidden.
  // Both names must belong to direct children of the zbox; others are left alone.
  const char* old = VokGetAttributeLocal(e, "DRV_ZBOX_OLDVALUE");
  if (old) {
    VokElement* before = VokFindByName(old);
    if (before && before->parent == e) VokSetAttribute(before, "VISIBLE", "NO");
  }
  // The copy is stored first: value may be the text the old name freed.
  char* copy = vokwinStrDup(value);
  VokSetAttributeRawCopy(e, "DRV_ZBOX_OLDVALUE", copy);
  VokElement* shown = copy ? VokFindByName(copy) : nullptr;
  free(copy);
  if (shown && shown->parent == e) VokSetAttribute(shown, "VISIBLE", "YES");
}

} // namespace

// Types are compared by address, so e->type must point to the shared vokType constants. Types not
// listed have no native value to set here.
void vokwinSetValue(VokElement* e, const char*, const char* value) {
  const char* t = e->type;
  if (t == vokTypeText)
    setTextValue(e, value);
  else if (t == vokTypeMultiline)
    setMultilineValue(e, value);
  else if (t == vokTypeToggle)
    setToggleValue(e, value);
  else if (t == vokTypeRadio)
    setRadioValue(e, value);
  else if (t == vokTypeItem)
    setItemValue(e, value);
  else if (t == vokTypeList)
    setListValue(e, value);
  else if (t == vokTypeZbox)
    setZboxValue(e, value);
}

void vokwinSetToggleImage(VokElement* e) {
  HWND w = vokwinOwnWindow(e);
  if (!w || e->type != vokTypeToggle) return;
  // Anything that does not parse as "no" counts as active. For a toggle with an IMAGE, setActive
  // leaves the window enabled, so this picture is what shows the inactive state.
  bool active = vokwinParseYesNo(VokGetAttribute(e, "ACTIVE")) != 0;
  bool on = vokwinYesOn(e, "VALUE");
  const char* chosen = nullptr;
  bool greyed = false;
  // An active toggle shows IMPRESS when on, or IMAGE when it is off or has no IMPRESS. An inactive
  // one prefers IMINACTIVE and falls back to a greyed IMAGE.
  if (active) {
    if (on && VokGetAttribute(e, "IMPRESS"))
      chosen = "IMPRESS";
    else if (VokGetAttribute(e, "IMAGE"))
      chosen = "IMAGE";
  } else if (VokGetAttribute(e, "IMINACTIVE")) {
    chosen = "IMINACTIVE";
  } else if (VokGetAttribute(e, "IMAGE")) {
    // The greyed picture is made from IMAGE.
    chosen = "IMAGE";
    greyed = true;
  }
  if (!chosen) return;
  // The name is copied first: building the bitmap stores attributes.
  char* name = vokwinStrDup(VokGetAttribute(e, chosen));
  VokElement* image = name ? VokFindByName(name) : nullptr;
  HBITMAP bitmap = nullptr;
  if (image && image->type == vokTypeImage) {
    // The mark sits on the image element, which other elements may share, so it is removed as soon
    // as this bitmap is built.
    if (greyed) VokSetAttributeRaw(image, "_MAKE_INACTIVE", "1");
    bitmap = vokwinImageBitmaps(name, e);
    if (greyed) VokSetAttributeRaw(image, "_MAKE_INACTIVE", nullptr);
  }
  free(name);
  if (bitmap) SendMessageA(w, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  InvalidateRect(w, nullptr, FALSE);
}

// Gives a combo that has items but no selection its first item, and records that as "1" because
// LISTSEL_VOKWIN counts from 1. An empty combo is reset, which also clears its edit text.
void vokwinListEnsureSelection(VokElement* list) {
  HWND w = vokwinOwnWindow(list);
  if (!w || !vokwinIsComboList(list)) return;
  int count = itemCount(w, true);
  if (count == 0) {
    SendMessageA(w, CB_RESETCONTENT, 0, 0);
    return;
  }
  if (SendMessageA(w, CB_GETCURSEL, 0, 0) == CB_ERR) {
    SendMessageA(w, CB_SETCURSEL, 0, 0);
    VokSetAttributeRaw(list, "LISTSEL_VOKWIN", "1");
  }
}

// Handles three cases, with n counted from 1: a null text deletes item n and all after it, a
// number past the end appends, and any other replaces the item in place.
void vokwinSetListItem(VokElement* list, int n, const char* text) {
  if (!vokwinIs(list, vokTypeList) || n < 1) return;
  HWND w = vokwinOwnWindow(list);
  if (!w) return;
  bool combo = vokwinIsComboList(list);
  bool multiple = vokwinYesOn(list, "MULTIPLE") && !combo;
  int count = itemCount(w, combo);
  const char* sel = VokGetAttributeLocal(list, "LISTSEL_VOKWIN");
  if (!text) {
    if (count < n) return;
    // A selection at or after the cut is forgotten: cutting from 3 drops a stored "5" but keeps
    // "2".
    int selected = 0;
    if (sel && !multiple && vokwinReadInt(sel, &selected) && selected >= n)
      VokSetAttributeRaw(list, "LISTSEL_VOKWIN", nullptr);
    // Later items move up after each deletion, so the same index is deleted every time: 5 items
    // cut from 3 take three deletions at index 2.
    for (int i = 0; i < count - n + 1; ++i)
      SendMessageA(w, combo ? CB_DELETESTRING : LB_DELETESTRING, static_cast<WPARAM>(n - 1), 0);
    // Read again, since the removal above may have freed the text sel pointed to.
    sel = VokGetAttributeLocal(list, "LISTSEL_VOKWIN");
    if (multiple && sel && strlen(sel) >= static_cast<size_t>(n)) {
      char* cut = vokwinStrDup(sel);
      if (cut) {
        // The marks are cut to the items left: "+-+-" cut from 3 becomes "+-".
        cut[n - 1] = '\0';
        VokSetAttributeRawCopy(list, "LISTSEL_VOKWIN", cut);
        free(cut);
      }
    }
    if (combo) vokwinListEnsureSelection(list);
    return;
  }
  if (n > count) {
    // The items between become blanks; a far number is refused rather
    // than filling the list with blanks for ever.
    if (n > kMostItems) return;
    // With 2 items and n = 5, blanks become items 3 and 4 and the text is then added as item 5.
    for (int i = count; i < n - 1; ++i)
      if (SendMessageA(w, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" ")) <
          0)
        return;
    if (multiple) {
      // The marks grow with the list, the new items unselected: "+-" with n = 5 becomes "+----".
      size_t had = sel ? strlen(sel) : 0;
      if (had < static_cast<size_t>(n)) {
        char* grown = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
        if (grown) {
          if (had) memcpy(grown, sel, had);
          memset(grown + had, '-', static_cast<size_t>(n) - had);
          grown[n] = '\0';
          VokSetAttributeRawCopy(list, "LISTSEL_VOKWIN", grown);
          free(grown);
        }
      }
    }
    SendMessageA(w, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (combo) vokwinListEnsureSelection(list);
    return;
  }
  // Replacing is a delete and an insert, and deleting a combo's current item loses its selection.
  // It is noted first and restored only when item n was the current one.
  LRESULT current = combo ? SendMessageA(w, CB_GETCURSEL, 0, 0) : LB_ERR;
  SendMessageA(w, combo ? CB_DELETESTRING : LB_DELETESTRING, static_cast<WPARAM>(n - 1), 0);
  SendMessageA(w, combo ? CB_INSERTSTRING : LB_INSERTSTRING, static_cast<WPARAM>(n - 1),
               reinterpret_cast<LPARAM>(text));
  if (combo && current == n - 1) SendMessageA(w, CB_SETCURSEL, static_cast<WPARAM>(n - 1), 0);
}
