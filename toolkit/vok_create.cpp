// Constructors of the built-in element types and creation by type or class
// name. Titles and actions given as arguments are stored as copies; the fixed
// ALIGNMENT values are constants stored without copy.
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_class.h"
#include "toolkit/vok_element.h"

namespace {

// Builds elements: a constructor allocates a blank record, gives it a type string, then adds
// attributes and children. When no record can be allocated, the helpers return null and the
// constructors pass it on. The creators by name lower-case the name, try the built-in types, then
// ask the class registry; the variadic one first gathers its arguments into a null-terminated
// array. The type is stored as a pointer that other code compares by address, so it has to be one
// of the shared vokType arrays.
VokElement* make(const char* type) {
  VokElement* element = vokElementNew();
  if (element) element->type = type;
  return element;
}

// A null title or action leaves that attribute unset.
VokElement* withTitleAction(const char* type, const char* title, const char* action) {
  VokElement* element = make(type);
  if (!element) return nullptr;
  if (title) VokSetAttributeCopy(element, "TITLE", title);
  if (action) VokSetAttributeCopy(element, "ACTION", action);
  return element;
}

// A null child gives an empty container. If the record cannot be allocated, the child is left
// untouched and remains the caller's to destroy.
VokElement* withChild(const char* type, VokElement* child) {
  VokElement* element = make(type);
  if (element && child) vokAppendChild(element, child);
  return element;
}

// Reads up to the first null entry. The array itself is not kept, so the caller may release it
// afterwards.
VokElement* withChildren(const char* type, VokElement** children) {
  VokElement* element = make(type);
  if (!element || !children) return element;
  for (VokElement** c = children; *c; c++)
    vokAppendChild(element, *c);
  return element;
}

// The argument list must end with a null element pointer, as nothing else stops the loop. A null
// first means that no further argument is read.
VokElement* withChildList(const char* type, VokElement* first, va_list args) {
  VokElement* element = make(type);
  if (!element) return nullptr;
  for (VokElement* c = first; c; c = va_arg(args, VokElement*))
    vokAppendChild(element, c);
  return element;
}

// Accepts null, so a constructor can wrap it straight around a helper that may have failed.
VokElement* aligned(VokElement* element, const char* alignment) {
  if (element) VokSetAttribute(element, "ALIGNMENT", alignment);
  return element;
}

void* firstParameter(void** parameters) {
  return parameters ? parameters[0] : nullptr;
}

} // namespace

// Each component is stored as decimal text under the name of its own pure colour: components 10,
// 20 and 30 become "10" under "255 0 0", "20" under "0 255 0" and "30" under "0 0 255". No range
// is enforced here.
VokElement* VokCreateColor(unsigned red, unsigned green, unsigned blue) {
  VokElement* element = make(vokTypeColor);
  if (!element) return nullptr;
  VokSetAttributeFormat(element, "255 0 0", "%u", red);
  VokSetAttributeFormat(element, "0 255 0", "%u", green);
  VokSetAttributeFormat(element, "0 0 255", "%u", blue);
  return element;
}

VokElement* VokCreateImage(int width, int height, const unsigned char* pixels) {
  VokElement* element = make(vokTypeImage);
  if (!element) return nullptr;
  // Negative sizes make an empty image; the pixel count is kept with the
  // copy so nobody reads beyond it whatever WIDTH and HEIGHT say later.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  VokSetAttributeFormat(element, "WIDTH", "%u", static_cast<unsigned>(width));
  VokSetAttributeFormat(element, "HEIGHT", "%u", static_cast<unsigned>(height));
  // Widened before multiplying: 65536 by 65536 is 4294967296, which 32-bit arithmetic would wrap
  // to 0.
  uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // The SIZE_MAX test matters where size_t has 32 bits, since the cast below would otherwise cut
  // the size.
  if (pixels && size > 0 && size <= SIZE_MAX) {
    // One byte per pixel. If this fails, the image is still returned, with its WIDTH and HEIGHT
    // but without pixels.
    element->data = malloc(static_cast<size_t>(size));
    if (element->data) {
      memcpy(element->data, pixels, static_cast<size_t>(size));
      // Set only once the copy exists; otherwise it stays 0 from the allocation of the record. The
      // copy belongs to the element, and vokElementDestroy frees it.
      element->dataSize = static_cast<size_t>(size);
    }
  }
  return element;
}

VokElement* VokCreateButton(const char* title, const char* action) {
  return withTitleAction(vokTypeButton, title, action);
}

VokElement* VokCreateCanvas(const char* action) {
  return withTitleAction(vokTypeCanvas, nullptr, action);
}

VokElement* VokCreateDialog(VokElement* child) {
  VokElement* element = withChild(vokTypeDialog, child);
  // Puts the dialog where VokDialogOf and the dialog walks look for it; a null element from a
  // failed allocation is ignored there.
  vokDialogListAdd(element);
  return element;
}

VokElement* VokCreateFill(void) {
  return make(vokTypeFill);
}
VokElement* VokCreateFrame(VokElement* child) {
  return withChild(vokTypeFrame, child);
}
VokElement* VokCreateUser(void) {
  return make(vokTypeUser);
}

// The children must end with a null pointer, as for the other constructors that take a variable
// list.
VokElement* VokCreateHbox(VokElement* first, ...) {
  va_list args;
  va_start(args, first);
  VokElement* element = withChildList(vokTypeHbox, first, args);
  va_end(args);
  return aligned(element, "ATOP");
}

// The same element from a null-terminated array; a null array gives an empty box.
VokElement* VokCreateHboxArray(VokElement** children) {
  return aligned(withChildren(vokTypeHbox, children), "ATOP");
}

VokElement* VokCreateItem(const char* title, const char* action) {
  return withTitleAction(vokTypeItem, title, action);
}

// The menu becomes the child of the new element; either argument may be null.
VokElement* VokCreateSubmenu(const char* title, VokElement* menu) {
  VokElement* element = withChild(vokTypeSubmenu, menu);
  if (element && title) VokSetAttributeCopy(element, "TITLE", title);
  return element;
}

VokElement* VokCreateKeyAction(void* keyTable) {
  VokElement* element = make(vokTypeKeyAction);
  // Only the pointer is stored. vokElementDestroy frees data for images alone, so the table stays
  // the caller's and must remain valid while the element uses it.
  if (element) element->data = keyTable;
  return element;
}

VokElement* VokCreateLabel(const char* title) {
  return aligned(withTitleAction(vokTypeLabel, title, nullptr), "ALEFT");
}

VokElement* VokCreateList(const char* action) {
  return withTitleAction(vokTypeList, nullptr, action);
}

VokElement* VokCreateMenu(VokElement* first, ...) {
  va_list args;
  va_start(args, first);
  VokElement* element = withChildList(vokTypeMenu, first, args);
  va_end(args);
  return element;
}

// A null array gives an empty menu, which is how VokCreateByClass makes one.
VokElement* VokCreateMenuArray(VokElement** children) {
  return withChildren(vokTypeMenu, children);
}

VokElement* VokCreateRadio(VokElement* child) {
  return withChild(vokTypeRadio, child);
}

VokElement* VokCreateText(const char* action) {
  return aligned(withTitleAction(vokTypeText, nullptr, action), "ALEFT");
}

VokElement* VokCreateMultiline(const char* action) {
  return aligned(withTitleAction(vokTypeMultiline, nullptr, action), "ALEFT");
}

VokElement* VokCreateToggle(const char* title, const char* action) {
  return withTitleAction(vokTypeToggle, title, action);
}

VokElement* VokCreateSeparator(void) {
  return make(vokTypeSeparator);
}

VokElement* VokCreateVbox(VokElement* first, ...) {
  va_list args;
  va_start(args, first);
  VokElement* element = withChildList(vokTypeVbox, first, args);
  va_end(args);
  return aligned(element, "ALEFT");
}

VokElement* VokCreateVboxArray(VokElement** children) {
  return aligned(withChildren(vokTypeVbox, children), "ALEFT");
}

VokElement* VokCreateZbox(VokElement* first, ...) {
  va_list args;
  va_start(args, first);
  VokElement* element = withChildList(vokTypeZbox, first, args);
  va_end(args);
  return aligned(element, "NE");
}

VokElement* VokCreateZboxArray(VokElement** children) {
  return aligned(withChildren(vokTypeZbox, children), "NE");
}

// ---- Creation by name ----

VokElement* VokCreateByClassArray(const char* name, void** parameters) {
  if (!name) return nullptr;
  size_t length = strlen(name);
  // The buffer below holds 30 bytes, so a name of 29 characters still fits with its terminator and
  // a longer one is refused.
  if (length >= 30) return nullptr;
  char lower[30];
  // The loop includes index length to copy the terminator. The cast to unsigned char is needed
  // because tolower is undefined for negative values other than EOF.
  for (size_t i = 0; i <= length; i++)
    lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
  auto* first = static_cast<VokElement*>(firstParameter(parameters));
  // The same array is seen in two ways: boxes and menus take all entries up to the null as
  // children, while dialog, frame, radio and submenu take only the first.
  auto** children = reinterpret_cast<VokElement**>(parameters);
  auto is = [&](const char* type) { return strcmp(lower, type) == 0; };
  if (is("dialog")) return VokCreateDialog(first);
  // Types made with null arguments ignore the parameters; their title and action have to be set as
  // attributes afterwards.
  if (is("canvas")) return VokCreateCanvas(nullptr);
  if (is("button")) return VokCreateButton(nullptr, nullptr);
  if (is("toggle")) return VokCreateToggle(nullptr, nullptr);
  if (is("item")) return VokCreateItem(nullptr, nullptr);
  if (is("label")) return VokCreateLabel(nullptr);
  if (is("frame")) return VokCreateFrame(first);
  if (is("list")) return VokCreateList(nullptr);
  if (is("multiline")) return VokCreateMultiline(nullptr);
  if (is("text")) return VokCreateText(nullptr);
  if (is("user")) return VokCreateUser();
  if (is("fill")) return VokCreateFill();
  if (is("separator")) return VokCreateSeparator();
  if (is("hbox")) return VokCreateHboxArray(children);
  if (is("zbox")) return VokCreateZboxArray(children);
  if (is("vbox")) return VokCreateVboxArray(children);
  if (is("menu")) return VokCreateMenuArray(children);
  if (is("radio")) return VokCreateRadio(first);
  if (is("submenu")) return VokCreateSubmenu(nullptr, first);
  // Reached only when no built-in name matched, so a class registered under a built-in name cannot
  // be created this way. An unknown name gives a null class, for which vokCallCreate returns null.
  // Colour, image and key action have no branch above, so those names are looked up as classes
  // too.
  return vokCallCreate(vokClassFind(lower), parameters);
}

VokElement* VokCreateByClass(const char* name) {
  return VokCreateByClassArray(name, nullptr);
}

// The arguments must end with a null pointer; if first is already null, nothing after it is read.
VokElement* VokCreateByClassArgs(const char* name, void* first, ...) {
  if (!first) return VokCreateByClassArray(name, nullptr);
  size_t count = 1;
  va_list args;
  va_start(args, first);
  // The first pass only counts. For the arguments a, b, null the count starts at 1 for a, becomes
  // 2 for b and stops at the null.
  while (va_arg(args, void*))
    count++;
  va_end(args);
  // The extra zeroed entry is the terminator the array form relies on: a and b need three entries.
  auto** array = static_cast<void**>(calloc(count + 1, sizeof(void*)));
  if (!array) return nullptr;
  array[0] = first;
  // Counting used up the list, so it is started again to fetch the values.
  va_start(args, first);
  for (size_t i = 1; i < count; i++)
    array[i] = va_arg(args, void*);
  va_end(args);
  VokElement* element = VokCreateByClassArray(name, array);
  // Freed right after creation, so a class's create function must not keep the parameter array.
  free(array);
  return element;
}
