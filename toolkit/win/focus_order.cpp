// The focus order of a dialog: depth first over its tree, wrapping around;
// only mapped, active and visible controls take part, and in a radio only
// the toggle that is on.
#include "toolkit/vok_class.h"
#include "toolkit/win/driver.h"

int vokIsFocusable(VokElement* e) {
  if (!e || !e->native) return 0;
  const char* t = e->type;
  if (t != vokTypeButton && t != vokTypeCanvas && t != vokTypeList && t != vokTypeText &&
      t != vokTypeMultiline && t != vokTypeToggle)
    return 0;
  return VokGetAttributeBool(e, "ACTIVE") != 0 && VokGetAttributeBool(e, "VISIBLE") != 0;
}

VokElement* vokFocusFindIn(VokElement* e) {
  if (!e) return nullptr;
  const char* t = e->type;
  if (e->cls) {
    if (e->native) return e;
  } else if (t == vokTypeDialog || t == vokTypeFrame || t == vokTypeRadio) {
    return vokFocusFindIn(e->firstChild);
  } else if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      if (VokElement* r = vokFocusFindIn(c)) return r;
    return nullptr;
  } else if (t == vokTypeButton || t == vokTypeCanvas || t == vokTypeList || t == vokTypeText ||
             t == vokTypeMultiline || t == vokTypeToggle) {
    if (!vokIsFocusable(e)) return nullptr;
    if (t == vokTypeToggle && vokRadioOf(e)) {
      if (!vokIsOnAnyCase(VokGetAttribute(e, "VALUE"))) return nullptr;
    }
    return e;
  } else if (t == vokTypeFill || t == vokTypeLabel || t == vokTypeUnknown || t == vokTypeItem ||
             t == vokTypeSeparator || t == vokTypeSubmenu || t == vokTypeKeyAction ||
             t == vokTypeMenu) {
    return nullptr;
  } else if (e->native) {
    return e;
  }
  for (VokElement* c = e->firstChild; c; c = c->brother)
    if (VokElement* r = vokFocusFindIn(c)) return r;
  return nullptr;
}

VokElement* vokFocusWalk(VokElement* e) {
  if (!e) return nullptr;
  VokElement* r = vokFocusFindIn(e);
  if (r && r != e) return r;
  VokElement* root = e;
  for (VokElement* a = e; a; a = a->parent) {
    root = a;
    for (VokElement* s = a->brother; s; s = s->brother)
      if (VokElement* found = vokFocusFindIn(s)) return found;
  }
  return vokFocusFindIn(VokDialogOf(root) ? VokDialogOf(root) : root);
}

VokElement* VokFocusNext(VokElement* element) {
  VokElement* next = vokFocusWalk(element);
  if (next) VokSetFocus(next);
  return next;
}

VokElement* VokFocusPrevious(VokElement* element) {
  if (!element) return nullptr;
  VokElement* root = element;
  while (root->parent)
    root = root->parent;
  // The walk wraps, so it is bounded by the number of focusable elements:
  // it stops when it reaches the element or comes back where it started.
  VokElement* first = vokFocusWalk(root);
  VokElement* previous = nullptr;
  VokElement* at = first;
  while (at && at != element) {
    previous = at;
    at = vokFocusWalk(at);
    if (at == first) break;
  }
  if (at != element) return nullptr;
  if (!previous) {
    // The element is the first: the one before it is the last of the ring.
    VokElement* walk = vokFocusWalk(element);
    previous = element;
    while (walk && walk != element) {
      previous = walk;
      walk = vokFocusWalk(walk);
    }
  }
  if (previous) VokSetFocus(previous);
  return previous;
}
