// Mapping: every element gets its native object. Dialogs and canvases get
// window classes of their own, controls are the platform's standard
// controls, menus native menus, and boxes, fills, radios and zboxes share
// their dialog's window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/driver.h"

namespace {

// The window controls are created in, and the element it belongs to.
HWND currentParent = nullptr;
// Moves together with currentParent. vokwinMap hands it to a class's MAP as the parent.
VokElement* currentParentElement = nullptr;

// The last id handed out: createChild increments it before use, so the first control gets 51.
int controlId = 50;
// Both counters only make class names unique. They advance on each attempt, so a failed
// registration still uses up its number.
int dialogClassCounter = 0;
int canvasClassCounter = 0;

// Toggles made while a radio is mapped.
struct RadioState {
  // Outside a radio a toggle is a check box; mapRadio swaps in the radio button style while its
  // children are mapped.
  DWORD buttonStyle = BS_AUTOCHECKBOX;
  // WS_GROUP from the start of a radio until its first toggle has been created, 0 otherwise. The
  // platform treats the controls from one WS_GROUP to the next as one group, so just one toggle
  // may carry it.
  DWORD groupFlag = 0;
  // Set by mapToggle when a toggle takes the group flag. mapRadio falls back on it when no last
  // toggle is known.
  VokElement* firstToggle = nullptr;
  VokElement* radio = nullptr;
};
RadioState radioState;

HINSTANCE module() {
  return GetModuleHandleA(nullptr);
}

bool isSet(VokElement* e, const char* name) {
  return VokGetAttributeBool(e, name) != 0;
}
// Goes through the stored value and the driver's default, not through the live getter, so it can
// be asked while the native object is still being made.
bool inactive(VokElement* e) {
  return vokwinGetBoolDefault(e, "ACTIVE") == 0;
}
bool exactly(const char* value, const char* text) {
  return value && strcmp(value, text) == 0;
}

// Creates a control in currentParent, which has to be set first: the platform refuses a WS_CHILD
// window without a parent. The caller gets null on failure, and the id is used up all the same.
HWND createChild(DWORD exStyle, const char* cls, const char* text, DWORD style, int x, int y,
                 int width, int height, bool withId = true) {
  HMENU id = nullptr;
  if (withId) id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(++controlId));
  return CreateWindowExA(exStyle, cls, text, style, x, y, width, height, currentParent, id,
                         module(), nullptr);
}

// The native handle is set before the window goes into the table. Code that calls vokwinSubclass
// must have set the handle already, since that finds the window through the element.
void record(VokElement* e, HWND window) {
  vokwinSetNative(e, window);
  if (window) vokwinWindowMapAdd(window, e);
}

// Maps the image elements that the named attributes refer to.
void mapImages(VokElement* e, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    const char* name = VokGetAttribute(e, names[i]);
    VokElement* image = name ? VokFindByName(name) : nullptr;
    // An image that is already native is skipped, so one image shared by several elements is
    // mapped once. A name that finds nothing, or finds an element of another type, is passed over.
    if (image && image->type == vokTypeImage && !image->native) vokwinMapImage(image);
  }
}

// Each child goes through vokwinMap rather than the built-in mapping, so a child with a class
// still reaches its own MAP.
void mapChildren(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother)
    vokwinMap(c);
}

void mapButton(VokElement* e, int x, int y) {
  static const char* const images[] = {"IMAGE", "IMINACTIVE", "IMPRESS"};
  mapImages(e, images, 3);
  // The button draws itself when it has an image, and also when version 6 of the common controls
  // is not in use; otherwise the platform draws a plain push button.
  bool owner = VokGetAttribute(e, "IMAGE") || !vokwinCommonControls6;
  DWORD style = WS_CHILD | WS_TABSTOP | BS_NOTIFY | (isSet(e, "VISIBLE") ? WS_VISIBLE : 0) |
                (owner ? BS_OWNERDRAW : BS_PUSHBUTTON);
  HWND w = createChild(0, "BUTTON", VokGetAttribute(e, "TITLE"), style, x, y, e->currentWidth,
                       e->currentHeight);
  if (!w) return;
  // Set by hand instead of through record, so that the button's procedure is in place before the
  // window enters the table.
  vokwinSetNative(e, w);
  vokwinSubclass(e, vokwinButtonProc, "__VOKWIN_BUTTONOLDPROC__");
  vokwinWindowMapAdd(w, e);
  if (inactive(e)) EnableWindow(w, FALSE);
}

// Returns 0 when the platform refuses the class, for example because the name is already
// registered for this module.
ATOM registerClass(const char* name, WNDPROC proc, HBRUSH brush, UINT style) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = module();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  return RegisterClassA(&wc);
}

// Gives the canvas a class of its own, named "VOKCnv0", "VOKCnv1" and so on. The null brush means
// the platform does not erase the background. The name's "VOK" start is what vokClass in the main
// loop looks for, so keep it. The caller frees the returned copy; null means the registration
// failed.
char* registerCanvasClass() {
  char name[32];
  snprintf(name, sizeof name, "VOKCnv%i", canvasClassCounter++);
  if (!registerClass(name, vokwinCanvasProc, nullptr, CS_DBLCLKS | CS_CLASSDC)) return nullptr;
  return vokwinStrDup(name);
}

// Like the canvas version, it returns a copied name the caller frees, or null. Each dialog gets
// its own class because the style bits below depend on its attributes.
char* registerDialogClass(VokElement* dialog) {
  char name[32];
  snprintf(name, sizeof name, "VOK%i", dialogClassCounter++);
  int colour = VokGetAttributeInt(nullptr, "WIN_DLGBGCOLOR");
  const char* global = VokGetGlobal("WIN_DLGBGCOLOR");
  // The global holds a system colour index as decimal text, first written by driverStart. Text
  // that is not a number counts as index 0.
  colour = global ? atoi(global) : COLOR_BTNFACE;
  UINT style = CS_OWNDC | CS_PARENTDC;
  if (isSet(dialog, "WIN_SAVEBITS")) style |= CS_SAVEBITS;
  // An embedded dialog is redrawn whole whenever its width or height changes.
  if (vokwinYesOn(dialog, "CONTROL")) style |= CS_HREDRAW | CS_VREDRAW;
  // The platform takes a system colour index plus one in place of a brush handle, so that index 0
  // is not mistaken for no brush. COLOR_BTNFACE is 15, so it is passed as 16.
  HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
  if (!registerClass(name, vokwinDialogProc, brush, style)) return nullptr;
  return vokwinStrDup(name);
}

void mapCanvas(VokElement* e, int x, int y) {
  const char* bars = VokGetAttribute(e, "SCROLLBAR");
  bool both = vokIsExactlyYes(bars);
  // Each bar can be asked for in three ways: SCROLLBAR set to yes gives both, SCROLLBAR can name
  // one direction, and SBH or SBV adds its own bar whatever SCROLLBAR says.
  bool h = both || vokIsExactlyYes(VokGetAttribute(e, "SBH")) || exactly(bars, "HORIZONTAL");
  bool v = both || vokIsExactlyYes(VokGetAttribute(e, "SBV")) || exactly(bars, "VERTICAL");
  char* cls = nullptr;
  HWND old = vokwinWindowOf(e);
  // A canvas that still has a live window is being mapped again: the new window takes the class
  // already registered for it instead of using up another name.
  if (old && IsWindow(old)) {
    char name[30] = "";
    GetClassNameA(old, name, 30);
    cls = vokwinStrDup(name);
  } else {
    cls = registerCanvasClass();
  }
  if (!cls) return;
  DWORD style = WS_CHILD | WS_TABSTOP | (isSet(e, "BORDER") ? WS_BORDER : 0) |
                (isSet(e, "VISIBLE") ? WS_VISIBLE : 0) |
                (isSet(e, "CLIPCHILDREN") ? WS_CLIPCHILDREN : 0) | (h ? WS_HSCROLL : 0) |
                (v ? WS_VSCROLL : 0);
  HWND w = createChild(0, cls, "canvas", style, x, y, e->currentWidth, e->currentHeight);
  free(cls);
  if (!w) return;
  record(e, w);
  vokwinApplyCursor(e);
  // A direction with a bar gets its scroll range now that the window exists. One without a bar
  // cannot be scrolled, so its position goes back to the origin.
  if (h)
    vokwinCanvasHScrollInfo(e);
  else
    VokSetAttribute(e, "POSX", "0.0");
  if (v)
    vokwinCanvasVScrollInfo(e);
  else
    VokSetAttribute(e, "POSY", "0.0");
  if (inactive(e)) EnableWindow(w, FALSE);
  vokwinDragAcceptFiles(e);
}

// Returns the native menu for the dialog's window, or null when MENU is not set, names no element,
// or names something that is not a menu. The dialog is linked to the menu before the menu is
// mapped.
HMENU mapDialogMenu(VokElement* dialog) {
  const char* name = VokGetAttribute(dialog, "MENU");
  VokElement* menu = name ? VokFindByName(name) : nullptr;
  if (!menu || menu->type != vokTypeMenu) return nullptr;
  VokSetAttributeRaw(menu, "VOKWIN_DIALOG", dialog);
  vokElementSetParentLink(menu, dialog);
  // A menu that outlived an earlier dialog keeps its native menu and ids.
  if (menu->native && IsMenu(static_cast<HMENU>(menu->native)))
    return static_cast<HMENU>(menu->native);
  vokwinMap(menu);
  return static_cast<HMENU>(menu->native);
}

void mapDialog(VokElement* e) {
  bool control = vokwinYesOn(e, "CONTROL");
  VokElement* owner = nullptr;
  const char* parentName = VokGetAttribute(e, "PARENTDIALOG");
  if (parentName) {
    VokElement* p = VokFindByName(parentName);
    // A dialog that names itself as its parent is treated as having none; otherwise the mapping of
    // the owner below would come back to the same dialog.
    if (p && p->type == vokTypeDialog && p != e) owner = p;
  }
  // The owner's window handle is needed when this window is created, so an unmapped owner is
  // mapped first.
  if (owner && !owner->native) VokMap(owner);
  HWND ownerWindow = owner ? vokwinWindowOf(owner) : nullptr;
  if (!owner) {
    const char* native = VokGetAttribute(e, "NATIVEPARENT");
    // The attribute's value is the window handle itself, not text. It is looked at only when no
    // parent dialog was found.
    if (native) ownerWindow = reinterpret_cast<HWND>(const_cast<char*>(native));
  }
  // An embedded dialog is a child window: a menu handle there would be its id.
  HMENU menu = control && owner ? nullptr : mapDialogMenu(e);

  // The maximize, minimize and system menu boxes sit in the caption bar, so asking for one of them
  // brings a caption even without a title. A caption in turn implies a border.
  bool caption = VokGetAttribute(e, "TITLE") || isSet(e, "MAXBOX") || isSet(e, "MINBOX") ||
                 isSet(e, "MENUBOX");
  bool border = isSet(e, "BORDER") || caption;
  DWORD style = 0;
  if (isSet(e, "MAXBOX")) style |= WS_MAXIMIZEBOX;
  if (isSet(e, "MINBOX")) style |= WS_MINIMIZEBOX;
  if (isSet(e, "MENUBOX")) style |= WS_SYSMENU;
  if (isSet(e, "RESIZE")) style |= WS_THICKFRAME;
  if (VokGetAttributeBool(e, "ACTIVE") == 0) style |= WS_DISABLED;
  // An owned dialog is a popup even with a caption. Without an owner, a captioned dialog is an
  // overlapped window and a bare one a popup.
  if (owner) {
    style |= WS_POPUP | (caption ? WS_CAPTION : border ? WS_BORDER : 0);
  } else if (caption) {
    style |= WS_OVERLAPPED | WS_CAPTION;
  } else {
    style |= WS_POPUP | (border ? WS_BORDER : 0);
  }
  DWORD ex = 0;
  if (owner && vokwinYesOn(e, "TOOLBOX")) ex |= WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  if (owner && control) {
    ex |= WS_EX_CONTROLPARENT;
    // An assignment, not an addition: the bits gathered above are dropped, because WS_CHILD and
    // WS_POPUP cannot be combined. The clipping bits below are added afterwards and so survive.
    style = WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP;
  }
  if (vokwinYesOn(e, "HELPBUTTON")) ex |= WS_EX_CONTEXTHELP;
  char* cls = registerDialogClass(e);
  if (!cls) return;
  if (isSet(e, "CLIPCHILDREN")) style |= WS_CLIPCHILDREN;
  style |= WS_CLIPSIBLINGS;
  // The decoration sizes depend on the styles; the element records them
  // before the window exists.
  VokSetAttributeRaw(e, "_VOKWIN_STYLE",
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(style)));
  // The top bit keeps the stored value from being null when there is no extended style: 0 is
  // stored as 0x80000000, and a tool box's 0x180 as 0x80000180.
  VokSetAttributeRaw(e, "_VOKWIN_EXSTYLE",
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(ex | 0x80000000u)));
  // currentWidth and currentHeight leave out the decoration, while CreateWindowExA wants the outer
  // size, so the borders are added.
  int width = e->currentWidth + vokwinDialogBorderWidth(e);
  int height = e->currentHeight + vokwinDialogBorderHeight(e);
  // No path above adds WS_VISIBLE, so the window is created hidden and mapping alone does not show
  // the dialog.
  HWND w = CreateWindowExA(ex, cls, caption ? VokGetAttribute(e, "TITLE") : nullptr, style,
                           CW_USEDEFAULT, CW_USEDEFAULT, width, height, ownerWindow, menu, module(),
                           nullptr);
  free(cls);
  if (!w) return;
  record(e, w);
  vokwinDragAcceptFiles(e);
  vokwinSetClassBackground(e);
  vokwinApplyCursor(e);
  // The tray attributes may have been stored before there was a window; they are applied again now
  // that there is one.
  vokwinReapply(e, "TRAY");
  vokwinReapply(e, "TRAYTIP");
  vokwinReapply(e, "TRAYIMAGE");
}

// A frame with a title is a group box, and one without is an etched static control. Either is only
// a drawing around its children, which are created beside it in the same parent window.
void mapFrame(VokElement* e, int x, int y) {
  const char* title = VokGetAttribute(e, "TITLE");
  DWORD style = WS_CHILD | (isSet(e, "VISIBLE") ? WS_VISIBLE : 0);
  HWND w = title ? createChild(0, "BUTTON", title, style | BS_GROUPBOX, x, y, e->currentWidth,
                               e->currentHeight)
                 : createChild(0, "STATIC", "", style | SS_ETCHEDFRAME, x, y, e->currentWidth,
                               e->currentHeight);
  if (!w) return;
  if (inactive(e)) EnableWindow(w, FALSE);
  record(e, w);
  // The window has to be recorded first, since vokwinSubclass looks it up through the element.
  if (isSet(e, "CLIPCHILDREN")) vokwinSubclass(e, vokwinFrameProc, "__VOKWIN_FRAMEOLDPROC__");
}

// A label takes one of three forms: an etched line when SEPARATOR names a direction, an
// owner-drawn button when it has an image, or static text. The separator wins over an image.
void mapLabel(VokElement* e, int x, int y) {
  static const char* const images[] = {"IMAGE"};
  mapImages(e, images, 1);
  const char* separator = VokGetAttribute(e, "SEPARATOR");
  DWORD visible = isSet(e, "VISIBLE") ? WS_VISIBLE : 0;
  HWND w;
  bool image = false;
  if (exactly(separator, "HORIZONTAL") || exactly(separator, "VERTICAL")) {
    DWORD kind = exactly(separator, "HORIZONTAL") ? SS_ETCHEDHORZ : SS_ETCHEDVERT;
    w = createChild(0, "STATIC", "", WS_CHILD | visible | kind, x, y, e->currentWidth,
                    e->currentHeight);
  } else if (VokGetAttribute(e, "IMAGE")) {
    image = true;
    w = createChild(0, "BUTTON", VokGetAttribute(e, "TITLE"), WS_CHILD | visible | BS_OWNERDRAW, x,
                    y, e->currentWidth, e->currentHeight);
  } else {
    w = createChild(0, "STATIC", VokGetAttribute(e, "TITLE"),
                    WS_CHILD | visible | static_cast<DWORD>(vokwinLabelStyle(e)), x, y,
                    e->currentWidth, e->currentHeight);
  }
  if (!w) return;
  vokwinSetNative(e, w);
  if (image) {
    // An image label never takes input.
    EnableWindow(w, FALSE);
    vokwinSubclass(e, vokwinButtonProc, "__VOKWIN_BUTTONOLDPROC__");
  }
  vokwinWindowMapAdd(w, e);
  vokwinApplyFont(e);
  if (inactive(e)) EnableWindow(w, FALSE);
}

// Puts procedure on the window and keeps the one it replaces under attribute.
void replaceProc(VokElement* e, HWND w, WNDPROC procedure, const char* attribute) {
  // Use this once for a given window and attribute. A second call with the same procedure would
  // store that procedure as its own predecessor, and the platform's original one would be lost.
  LONG_PTR old = SetWindowLongPtrA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  VokSetAttributeRaw(e, attribute, reinterpret_cast<void*>(old));
}

// A part of a combo box (its edit or its drop-down list) answers for the
// list: in the window table, under partAttribute, and subclassed.
void subclassPart(VokElement* e, HWND part, const char* partAttribute, WNDPROC procedure,
                  const char* oldProcAttribute) {
  // Entered in the table before its procedure is replaced, so a lookup by the part's handle
  // already finds the list when the new procedure gets its first message.
  vokwinWindowMapAdd(part, e);
  VokSetAttributeRaw(e, partAttribute, part);
  replaceProc(e, part, procedure, oldProcAttribute);
}

HWND comboPart(HWND combo, bool edit) {
  COMBOBOXINFO info{};
  // The platform checks this size and fails the call if it is not filled in.
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(combo, &info)) return nullptr;
  return edit ? info.hwndItem : info.hwndList;
}

// DROPDOWN and EDITBOX choose the control: both give a drop-down combo with an edit, EDITBOX alone
// a simple combo whose list stays open, DROPDOWN alone a drop-down without typing, and neither a
// list box. Items go in before the value, since a selection can only point at an item that is
// there.
void mapList(VokElement* e, int x, int y) {
  bool dropdown = vokwinYesOn(e, "DROPDOWN");
  bool editbox = vokwinYesOn(e, "EDITBOX");
  bool combo = dropdown || editbox;
  HWND w;
  if (combo) {
    DWORD kind = editbox
                     ? (dropdown ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_SIMPLE | CBS_AUTOHSCROLL)
                     : CBS_DROPDOWNLIST;
    DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP |
                  (vokwinGetBoolDefault(e, "VISIBLE") != 0 ? WS_VISIBLE : 0) |
                  (vokwinCommonControls6 || isSet(e, "CLIPCHILDREN") ? CBS_NOINTEGRALHEIGHT : 0) |
                  kind;
    // Unlike the list box below, the combo is not created at the element's current size.
    w = createChild(WS_EX_CLIENTEDGE, "COMBOBOX", "vokcombo", style, x, y, CW_USEDEFAULT,
                    CW_USEDEFAULT);
  } else {
    DWORD style = WS_CHILD | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP |
                  (vokwinYesOn(e, "MULTIPLE") ? LBS_EXTENDEDSEL : 0) |
                  (isSet(e, "VISIBLE") ? WS_VISIBLE : 0);
    w = createChild(WS_EX_CLIENTEDGE, "LISTBOX", "voklistbox", style, x, y, e->currentWidth,
                    e->currentHeight);
  }
  if (!w) return;
  record(e, w);
  UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
  int count = 0;
  // Items are the attributes "1", "2", "3" and so on, and the first missing number ends the list:
  // with "1", "2" and "4" set, two items are added.
  for (int i = 1;; ++i) {
    char number[16];
    snprintf(number, sizeof number, "%d", i);
    const char* item = VokGetAttribute(e, number);
    if (!item) break;
    SendMessageA(w, add, 0, reinterpret_cast<LPARAM>(item));
    ++count;
  }
  const char* value = VokGetAttribute(e, "VALUE");
  if (editbox) {
    // The value of a list with an edit box is the edit's text, not an item.
    if (value) SetWindowTextA(w, value);
  } else if (value && vokwinYesOn(e, "MULTIPLE")) {
    // One character per item, where '+' selects: "+-+" selects the first and third items.
    // Characters beyond the last item are ignored.
    for (int p = 0; value[p] && p < count; ++p)
      if (value[p] == '+') SendMessageA(w, LB_SETSEL, TRUE, p);
  } else if (value) {
    // VALUE counts from 1 and the control from 0, so "3" selects index 2. A number out of range,
    // or text that is no number (read as 0), selects nothing.
    int n = atoi(value);
    if (n >= 1 && n <= count) SendMessageA(w, combo ? CB_SETCURSEL : LB_SETCURSEL, n - 1, 0);
  } else if (combo && count > 0) {
    // Without a value a drop-down shows its first item, while a list box starts with nothing
    // selected.
    SendMessageA(w, CB_SETCURSEL, 0, 0);
  }
  if (inactive(e)) EnableWindow(w, FALSE);
  if (editbox) {
    // The edit is a window of its own inside the combo, so the text procedure and the read-only
    // state go to it and not to the combo.
    HWND edit = comboPart(w, true);
    const char* nc = VokGetAttribute(e, "NC");
    if (nc) SendMessageA(w, CB_LIMITTEXT, atoi(nc), 0);
    if (edit) {
      subclassPart(e, edit, "_EDITBOX_VOKWIN", vokwinTextProc, "__VOKWIN_TEXTOLDPROC__");
      if (vokIsExactlyYes(VokGetAttribute(e, "READONLY")))
        SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    }
  }
  if (combo && vokwinCommonControls6) {
    HWND list = comboPart(w, false);
    if (list)
      subclassPart(e, list, "_COMBOBOX_VOKWIN", vokwinDropListProc, "__VOKWIN_COMBOLISTOLDPROC__");
  }
}

void mapText(VokElement* e, int x, int y, bool multiline) {
  // The edit control breaks lines at CR LF only, so the value is converted first. The result is
  // this function's to free once the control has its text.
  char* text = vokwinLfToCrLf(VokGetAttribute(e, "VALUE"));
  // The alignment number from vokwinLabelStyle fits here as well, since the edit styles for left,
  // centre and right are 0, 1 and 2, the same as the static ones.
  DWORD style =
      WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
      static_cast<DWORD>(vokwinLabelStyle(e)) | (vokwinYesOn(e, "PASSWORD") ? ES_PASSWORD : 0) |
      (vokwinYesOn(e, "READONLY") ? ES_READONLY : 0) | (isSet(e, "VISIBLE") ? WS_VISIBLE : 0);
  if (multiline) style |= ES_MULTILINE | ES_WANTRETURN | WS_HSCROLL | WS_VSCROLL;
  HWND w = createChild(WS_EX_CLIENTEDGE, "EDIT", text ? text : "", style, x, y, e->currentWidth,
                       e->currentHeight);
  free(text);
  if (!w) return;
  record(e, w);
  vokwinSubclass(e, vokwinTextProc, "__VOKWIN_TEXTOLDPROC__");
  const char* nc = VokGetAttribute(e, "NC");
  // The limit holds for what the user types and does not cut the text already set. The control
  // takes 0 as its largest limit, not as no input.
  if (nc) SendMessageA(w, EM_LIMITTEXT, static_cast<WPARAM>(atoi(nc)), 0);
  if (inactive(e)) EnableWindow(w, FALSE);
  if (multiline) {
    const char* tabs = VokGetAttribute(e, "TABSIZE");
    // Tab stops are a message to an existing control, not a creation style, so the attribute is
    // set again once the window is there.
    if (tabs) vokwinSetAttr(e, "TABSIZE", tabs);
  }
}

void mapToggle(VokElement* e, int x, int y) {
  static const char* const images[] = {"IMAGE", "IMINACTIVE", "IMPRESS"};
  mapImages(e, images, 3);
  // The image bits are meant for this toggle alone. The shared style is put back right after
  // creation, also when creation fails, so the next toggle of the radio does not inherit them.
  DWORD saved = radioState.buttonStyle;
  if (VokGetAttribute(e, "IMAGE")) radioState.buttonStyle |= BS_BITMAP | BS_PUSHLIKE;
  // The group flag marks a radio still waiting for its first toggle, and firstToggle one that has
  // had it; together they cover the whole radio. Toggles inside get no tab stop here, because
  // mapRadio gives it to a single one at the end.
  bool inRadio = radioState.groupFlag || radioState.firstToggle;
  DWORD style = WS_CHILD | BS_NOTIFY | (isSet(e, "VISIBLE") ? WS_VISIBLE : 0) |
                radioState.buttonStyle | radioState.groupFlag | (inRadio ? 0 : WS_TABSTOP);
  HWND w = createChild(0, "BUTTON", VokGetAttribute(e, "TITLE"), style, x, y, e->currentWidth,
                       e->currentHeight);
  radioState.buttonStyle = saved;
  if (!w) return;
  record(e, w);
  if (VokGetAttribute(e, "IMAGE")) vokwinSubclass(e, vokwinToggleProc, "__VOKWIN_TOGGLEOLDPROC__");
  // Cleared only after the window was created: if the first toggle fails, the next one still
  // starts the group.
  if (radioState.groupFlag) {
    radioState.groupFlag = 0;
    radioState.firstToggle = e;
  }
  vokwinReapply(e, "VALUE");
  vokwinReapply(e, "IMAGE");
  vokwinReapply(e, "ACTIVE");
}

// A radio has no window of its own. It sets the shared state that mapToggle reads, maps its first
// child with everything below it, and then gives one toggle the tab stop so that Tab enters the
// group at one place.
void mapRadio(VokElement* e) {
  vokwinSetNative(e, currentParent);
  // A radio inside a radio keeps the outer radio's state for after it.
  RadioState outer = radioState;
  radioState.buttonStyle = BS_AUTORADIOBUTTON;
  radioState.groupFlag = WS_GROUP;
  radioState.firstToggle = nullptr;
  radioState.radio = e;
  vokwinMap(e->firstChild);
  // The attribute holds an element pointer, not text.
  VokElement* on =
      reinterpret_cast<VokElement*>(const_cast<char*>(VokGetAttributeLocal(e, "WIN_LASTTOGGLE")));
  // A remembered element counts only if it is a toggle that still belongs to this radio; otherwise
  // the first toggle created takes its place.
  if (on && (on->type != vokTypeToggle || vokRadioOf(on) != e)) on = nullptr;
  if (!on) {
    on = radioState.firstToggle;
    VokSetAttributeRaw(e, "WIN_LASTTOGGLE", on);
  }
  // A radio without toggles ends up with no element here, and no tab stop is given.
  if (on && on->native) {
    HWND w = vokwinWindowOf(on);
    SetWindowLongA(w, GWL_STYLE, GetWindowLongA(w, GWL_STYLE) | WS_TABSTOP);
  }
  // Restores the surrounding state, so toggles mapped after this radio are check boxes again, or
  // members of the outer radio.
  radioState = outer;
}

// Maps all the children but lets only the one named by VALUE keep its visibility. Without VALUE
// the first child is shown; with no children either, the zbox is left unmapped.
void mapZbox(VokElement* e) {
  const char* shown = VokGetAttribute(e, "VALUE");
  if (!shown && e->firstChild) shown = VokNameOf(e->firstChild);
  if (!shown) return;
  vokwinSetNative(e, currentParent);
  // A copy of its own, so the comparisons below do not depend on the stored text staying in place
  // while the children are mapped.
  char* name = vokwinStrDup(shown);
  VokSetAttributeRawCopy(e, "DRV_ZBOX_OLDVALUE", name);
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    const char* childName = VokNameOf(c);
    // Has to come before the child is mapped, because the controls read VISIBLE when they are
    // created. A child without a name is hidden too, and a VALUE that matches no child hides them
    // all.
    if (!childName || strcmp(childName, name) != 0) VokSetAttributeRaw(c, "VISIBLE", "NO");
    vokwinMap(c);
  }
  free(name);
}

// Declared ahead because createMenu and fillMenu call each other, one level of submenu at a time.
void fillMenu(VokElement* menu, HMENU native);

HMENU createMenu(VokElement* menu, bool popup) {
  HMENU native = popup ? CreatePopupMenu() : CreateMenu();
  if (!native) return nullptr;
  // Set before filling, so the menu's element already has its handle while its entries are being
  // added.
  menu->native = native;
  fillMenu(menu, native);
  return native;
}

void fillMenu(VokElement* menu, HMENU native) {
  vokwinMenuIdAssign(menu);
  for (VokElement* c = menu->firstChild; c; c = c->brother) {
    // The id must be assigned before the entry is appended, as it is what the native menu stores
    // for items and separators.
    vokwinMenuIdAssign(c);
    UINT grey = inactive(c) ? MF_GRAYED : MF_ENABLED;
    if (c->type == vokTypeItem) {
      // An item has no handle of its own: its native is the menu that holds it.
      c->native = native;
      const char* label = vokwinMenuLabel(c, VokGetAttribute(c, "TITLE"));
      // The stored value: the live getter would ask the menu for an entry
      // that is not in it yet and answer "OFF".
      UINT check = exactly(VokGetAttributeInherited(c, "VALUE"), "ON") ? MF_CHECKED : MF_UNCHECKED;
      AppendMenuA(native, MF_STRING | grey | check, static_cast<UINT_PTR>(c->id), label);
    } else if (c->type == vokTypeSubmenu || c->type == vokTypeMenu) {
      // A submenu's first child is the menu it opens, and the popup's handle is stored on both
      // elements. Without such a child nothing is appended and the native stays null.
      VokElement* inner = c->firstChild;
      HMENU sub = inner ? createMenu(inner, true) : nullptr;
      c->native = sub;
      const char* label = vokwinMenuLabel(c, VokGetAttribute(c, "TITLE"));
      // With MF_POPUP this argument is the popup's handle, so the submenu's own id does not reach
      // the native menu here.
      if (sub) AppendMenuA(native, MF_POPUP | grey, reinterpret_cast<UINT_PTR>(sub), label);
    } else if (c->type == vokTypeSeparator) {
      // Recorded like the other entries, so unmapping gives its id back.
      c->native = native;
      AppendMenuA(native, MF_SEPARATOR, static_cast<UINT_PTR>(c->id), nullptr);
    }
  }
}

} // namespace

void vokwinSetNative(VokElement* element, void* handle) {
  if (element) element->native = handle;
}

// Returns null for types whose native is a menu, image or colour, so the cast is made only for
// windows. For boxes, fills, radios and zboxes the result is the window they share, so acting on
// it affects more than the element. Types are compared by pointer, not by text.
HWND vokwinWindowOf(VokElement* e) {
  if (!e || !e->native) return nullptr;
  const char* t = e->type;
  if (t == vokTypeMenu || t == vokTypeItem || t == vokTypeSubmenu || t == vokTypeSeparator ||
      t == vokTypeImage || t == vokTypeColor)
    return nullptr;
  return static_cast<HWND>(e->native);
}

int vokwinLastControlId(void) {
  return controlId;
}

// Called when the driver starts and again when it stops, so no parent window or half-finished
// radio carries over from one session to the next.
void vokwinMappingReset(void) {
  currentParent = nullptr;
  currentParentElement = nullptr;
  controlId = 50;
  dialogClassCounter = 0;
  canvasClassCounter = 0;
  radioState = RadioState{};
}

// The element's stored or inherited value wins over the driver's default. Unlike a plain attribute
// read, it does not ask the native object.
int vokwinGetBoolDefault(VokElement* element, const char* name) {
  const char* value = VokGetAttributeInherited(element, name);
  if (!value) value = vokwinGetDefaultAttr(element, name);
  return vokwinParseYesNo(value);
}

// Sends a value stored before mapping to the native object that now exists. Defaults are not
// applied: with nothing stored or inherited, nothing happens. The copy is there because applying
// an attribute may replace the stored text being read.
int vokwinReapply(VokElement* element, const char* name) {
  const char* value = VokGetAttributeInherited(element, name);
  if (!value) return 0;
  char* copy = vokwinStrDup(value);
  vokwinApplyAttribute(element, name, copy);
  free(copy);
  return 0;
}

// The numbers are the platform's own alignment styles: 0 left, 1 centre, 2 right. Anything other
// than ARIGHT or ACENTER means left.
int vokwinLabelStyle(VokElement* element) {
  const char* a = VokGetAttribute(element, "ALIGNMENT");
  if (exactly(a, "ARIGHT")) return 2;
  if (exactly(a, "ACENTER")) return 1;
  return 0;
}

void vokwinSubclass(VokElement* element, WNDPROC procedure, const char* attribute) {
  HWND w = vokwinWindowOf(element);
  if (w) replaceProc(element, w, procedure, attribute);
}

// Works both ways: without DROPFILES_CB it turns dropping off.
void vokwinDragAcceptFiles(VokElement* element) {
  HWND w = vokwinWindowOf(element);
  if (w) DragAcceptFiles(w, VokGetAttribute(element, "DROPFILES_CB") ? TRUE : FALSE);
}

// Puts '&' before the first character of the title that equals the key's code, which makes the
// platform underline it. Without KEY, or when memory runs out, the title itself comes back;
// otherwise the text belongs to the element's WIN_MENULABEL attribute, so the caller must not free
// it.
const char* vokwinMenuLabel(VokElement* element, const char* title) {
  if (!title) title = "";
  const char* key = VokGetAttribute(element, "KEY");
  if (!key) return title;
  int c = vokKeyCode(key);
  size_t n = strlen(title);
  // Room for one '&' and the closing zero. "Save As" with the code of 'A' needs 7 + 2 bytes: 5 are
  // copied, then '&', then the 3 of "As" with its zero, giving "Save &As".
  char* label = static_cast<char*>(malloc(n + 2));
  if (!label) return title;
  const char* at = nullptr;
  // The match is case-sensitive. Both readings of the byte are compared because a plain char above
  // 127 may be negative while the code is not.
  for (const char* p = title; *p; ++p)
    if (static_cast<unsigned char>(*p) == c || *p == c) {
      at = p;
      break;
    }
  if (at) {
    size_t k = static_cast<size_t>(at - title);
    memcpy(label, title, k);
    label[k] = '&';
    memcpy(label + k + 1, at, n - k + 1);
  } else {
    memcpy(label, title, n + 1);
  }
  VokSetAttributeRawCopy(element, "WIN_MENULABEL", label);
  free(label);
  return VokGetAttributeLocal(element, "WIN_MENULABEL");
}

// Fills the menu as a popup, where vokwinMapBuiltin makes a menu bar. Each call creates a new
// native menu and overwrites the handle in the element.
HMENU vokwinCreatePopupMenu(VokElement* menu) {
  return menu ? createMenu(menu, true) : nullptr;
}

// Creates the native object by type, then applies the font, icon, tip and other attributes that
// need it. It does not look at the element's class, so a class's MAP can call it without coming
// back to itself.
int vokwinMapBuiltin(VokElement* e) {
  if (!e) return 0;
  const char* t = e->type;
  // An element mapped by itself (a class's default MAP called by a control
  // for an element inside its own canvas) is created in its parent's
  // window, which is the canvas for a control and the dialog for a box.
  bool scoped = false;
  if (!currentParent && t != vokTypeDialog && t != vokTypeColor && t != vokTypeImage &&
      t != vokTypeMenu && e->parent && vokwinWindowOf(e->parent)) {
    currentParent = vokwinWindowOf(e->parent);
    currentParentElement = e->parent;
    scoped = true;
  }
  int x = e->x, y = e->y;
  if (t == vokTypeImage) {
    vokwinMapImage(e);
  } else if (t == vokTypeButton) {
    mapButton(e, x, y);
  } else if (t == vokTypeCanvas) {
    mapCanvas(e, x, y);
  } else if (t == vokTypeLabel) {
    mapLabel(e, x, y);
  } else if (t == vokTypeList) {
    mapList(e, x, y);
  } else if (t == vokTypeToggle) {
    mapToggle(e, x, y);
  } else if (t == vokTypeText || t == vokTypeMultiline) {
    mapText(e, x, y, t == vokTypeMultiline);
  } else if (t == vokTypeDialog) {
    mapDialog(e);
    // Saved and restored rather than cleared, since a dialog can be mapped while the elements of
    // another are being mapped.
    HWND savedParent = currentParent;
    VokElement* savedElement = currentParentElement;
    currentParent = vokwinWindowOf(e);
    currentParentElement = e;
    // If the dialog's window could not be created, its children are not mapped at all.
    if (currentParent) vokwinMap(e->firstChild);
    currentParent = savedParent;
    currentParentElement = savedElement;
  } else if (t == vokTypeFrame) {
    mapFrame(e, x, y);
    vokwinMap(e->firstChild);
  } else if (t == vokTypeFill) {
    vokwinSetNative(e, currentParent);
  } else if (t == vokTypeHbox || t == vokTypeVbox) {
    vokwinSetNative(e, currentParent);
    mapChildren(e);
  } else if (t == vokTypeRadio) {
    mapRadio(e);
  } else if (t == vokTypeZbox) {
    mapZbox(e);
  } else if (t == vokTypeMenu) {
    createMenu(e, false);
  }
  // Cleared only if it was set here; a parent set by a caller is left for the caller to restore.
  if (scoped) {
    currentParent = nullptr;
    currentParentElement = nullptr;
  }
  // A colour has no window or menu for the steps below to act on.
  if (t == vokTypeColor) return 0;
  vokwinApplyFont(e);
  vokwinApplyWinFont(e);
  vokwinApplyIcon(e);
  vokwinApplyTip(e);
  vokwinApplyTopMost(e);
  vokwinReapply(e, "FULLSCREEN");
  return 0;
}

// The way in for mapping any element: it makes sure there is a parent window, then hands a class
// element to its own MAP and the rest to the built-in mapping. Null is accepted and ignored, so
// callers can pass firstChild without checking it.
void vokwinMap(VokElement* element) {
  if (!element) return;
  bool set = false;
  const char* t = element->type;
  // For an element mapped outside its dialog's own mapping, the parent is the dialog's window. The
  // types listed need no parent window.
  if (t != vokTypeDialog && t != vokTypeColor && t != vokTypeImage && t != vokTypeMenu &&
      !currentParent) {
    VokElement* dialog = VokDialogOf(element);
    if (dialog && dialog->native) {
      currentParent = vokwinWindowOf(dialog);
      currentParentElement = dialog;
      set = true;
    }
  }
  if (element->cls)
    vokCallMap(element, currentParentElement);
  else
    vokwinMapBuiltin(element);
  // Only the outermost call clears the parent. Calls nested within it found it set and leave it
  // alone, so brothers mapped later still have it.
  if (set) {
    currentParent = nullptr;
    currentParentElement = nullptr;
  }
}

// Maps the element inside the given parent's window, whatever parent is current, and puts the
// current one back afterwards. With a null parent the current one stays in force.
VokElement* vokwinMapWithParent(VokElement* element, VokElement* parent) {
  if (!element) return nullptr;
  HWND savedParent = currentParent;
  VokElement* savedElement = currentParentElement;
  if (parent) {
    currentParent = vokwinWindowOf(parent);
    currentParentElement = parent;
  }
  // The built-in mapping itself: going through vokwinMap again would send a
  // class element back to its own MAP.
  vokwinMapBuiltin(element);
  currentParent = savedParent;
  currentParentElement = savedElement;
  return element;
}
