// VISIBLE: showing and hiding an element with its whole subtree, children
// before the element, with the rule that nothing appears while an ancestor
// is hidden. Boxes have no window, so DRV_VISIBLE records what was last
// done through them.
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/attr_internal.h"

namespace {

// While a radio is shown: the first toggle still to be found, and it.
int radioLooking = 0;
VokElement* radioFirst = nullptr;

bool asksToShow(const char* value) {
  return !value || vokIsYesOrOnExactly(value);
}

void showWindow(HWND w, int reading) {
  if (w) ShowWindow(w, reading == 0 ? SW_HIDE : SW_SHOWNORMAL);
}

void showList(VokElement* e, HWND w, int reading) {
  if (reading == 0) {
    const char* value = VokGetAttribute(e, "VALUE");
    if (value) VokSetAttributeRawCopy(e, "VALUE", value);
    ShowWindow(w, SW_HIDE);
    return;
  }
  bool combo = vokwinIsComboList(e);
  // An edit-box list's VALUE is its edit text: the text itself comes back.
  const char* value = VokGetAttributeLocal(e, "VALUE");
  if (value && vokwinYesOn(e, "EDITBOX")) {
    SetWindowTextA(w, value);
  } else if (value && vokwinYesOn(e, "MULTIPLE") && !combo) {
    for (int i = 0; value[i]; ++i)
      if (value[i] == '+') SendMessageA(w, LB_SETSEL, TRUE, i);
  } else if (value) {
    int n;
    if (vokwinReadInt(value, &n))
      SendMessageA(w, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(n - 1), 0);
  }
  ShowWindow(w, SW_SHOWNORMAL);
}

void showDialog(VokElement* e, int reading) {
  if (reading == 0) {
    VokHide(e);
    return;
  }
  const char* start = VokGetAttribute(e, "STARTFOCUS");
  VokElement* focus = start ? VokFindByName(start) : nullptr;
  if (focus)
    VokSetFocus(focus);
  else
    VokFocusNext(e);
  if (vokwinParseYesNo(VokGetAttribute(e, "VOKWIN_SHOWING")) != 1) VokShow(e);
}

} // namespace

int vokwinParentsVisible(VokElement* e) {
  for (VokElement* p = e ? e->parent : nullptr; p; p = p->parent) {
    if (vokwinParseYesNo(VokGetAttribute(p, "VISIBLE")) == 0) return 0;
    if (vokwinParseYesNo(VokGetAttributeInherited(p, "DRV_VISIBLE")) == 0) return 0;
  }
  return 1;
}

void vokwinHideChildren(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother)
    vokwinShowSubtree(c, "NO");
}

void vokwinShowChildren(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    // The child's value is copied: showing it may replace the stored text.
    char* own = vokwinStrDup(VokGetAttributeLocal(c, "VISIBLE"));
    vokwinShowSubtree(c, own);
    free(own);
  }
}

void vokwinShowSubtree(VokElement* e, const char* value) {
  if (!e) return;
  const char* t = e->type;
  if (t != vokTypeDialog) {
    VokElement* dialog = VokDialogOf(e);
    if (!dialog || !vokwinOwnWindow(dialog)) return;
  }
  if (!value) value = "YES";
  if (!e->native && asksToShow(value)) {
    bool skip = t == vokTypeRadio && e->firstChild && e->firstChild->native;
    if (!skip) VokMap(e);
  }
  if (!e->native && !(t == vokTypeRadio && e->firstChild && e->firstChild->native)) return;
  int reading = vokwinParseYesNo(value);
  if (reading == 0)
    vokwinHideChildren(e);
  else if (reading == 1 && t != vokTypeRadio)
    vokwinShowChildren(e);
  HWND w = vokwinOwnWindow(e);
  if (t == vokTypeDialog) {
    showDialog(e, reading);
  } else if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    VokSetAttributeRawCopy(e, "DRV_VISIBLE", value);
  } else if (t == vokTypeToggle) {
    showWindow(w, reading);
    VokElement* radio = reading != 0 ? vokRadioOf(e) : nullptr;
    if (radio) {
      if (radioLooking) {
        radioLooking = 0;
        radioFirst = e;
      }
      if (vokwinParseYesNo(VokGetAttribute(e, "VALUE")) != 0) radioFirst = nullptr;
    }
  } else if (t == vokTypeList) {
    if (w) showList(e, w, reading);
  } else if (t == vokTypeButton || t == vokTypeLabel || t == vokTypeMultiline || t == vokTypeText ||
             t == vokTypeCanvas || t == vokTypeFrame) {
    showWindow(w, reading);
    // Only a child with a window of its own goes behind the frame: a box's
    // window is the dialog itself.
    HWND inner = t == vokTypeFrame && reading != 0 ? vokwinOwnWindow(e->firstChild) : nullptr;
    if (w && inner && e->firstChild->type != vokTypeDialog)
      SetWindowPos(inner, w, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  } else if (t == vokTypeRadio) {
    // A radio inside a radio keeps the outer one's search for after it.
    int outerLooking = radioLooking;
    VokElement* outerFirst = radioFirst;
    radioLooking = 1;
    radioFirst = nullptr;
    vokwinShowSubtree(e->firstChild, value);
    if (radioFirst && reading != 0) {
      HWND first = vokwinOwnWindow(radioFirst);
      if (first) SendMessageA(first, BM_SETCHECK, BST_CHECKED, 0);
      VokSetAttributeRaw(e, "WIN_LASTTOGGLE", radioFirst);
    }
    radioLooking = outerLooking;
    radioFirst = outerFirst;
  }
}

void vokwinSetVisible(VokElement* e, const char*, const char* value) {
  int reading = vokwinParseYesNo(value);
  const char* taken = value;
  if (reading == -1) {
    const char* parent = e->parent ? VokGetAttributeInherited(e->parent, "VISIBLE") : nullptr;
    reading = vokwinParseYesNo(parent);
    if (reading == -1) reading = 1;
    taken = reading == 1 ? "YES" : "NO";
  }
  if (reading == 0) {
    vokwinShowSubtree(e, "NO");
  } else if (vokwinParentsVisible(e)) {
    // The text is copied: showing may store over the value being applied.
    char* copy = vokwinStrDup(taken);
    vokwinShowSubtree(e, copy);
    free(copy);
  }
}
