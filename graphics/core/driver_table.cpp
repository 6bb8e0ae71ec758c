// The library's default driver table and the named driver attributes.
// Slots with a null default mean the driver cannot do that operation.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bivista/reason.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

// Fills a canvas record's driver table with defaults and keeps the record's list of named
// attributes. The slots that rzInitDefaultTable fills can be called without a null test, while
// those it leaves null have to be tested first. Attributes are held as pointers in the record, and
// registering, setting and getting go through rzFindAttribute, a linear search by name. Setting
// and getting work on the active canvas; registering and searching take the record as an argument.
void rzDefaultNoop() {}
void rzDefaultNoop(int, int, long) {}
void rzDefaultNoop(int, int, int, int) {}
void rzDefaultNoop(int, int*, int) {}
void rzDefaultNoop(int, int, int, int, double, double) {}
void rzDefaultNoop(int, int, const char*) {}
void rzDefaultNoop(int, int, const unsigned char*, const unsigned char*, const unsigned char*, int,
                   int, int, int, int, int, int, int) {}
void rzDefaultNoop(int, int, const unsigned char*, const long*, int, int, int, int, int, int, int,
                   int) {}
void rzDefaultNoop(int, int, int, int, int, int) {}
void rzDefaultNoop(int*, int*, int*, int*) {}
void rzDefaultNoop(int, int, const unsigned char*) {}
void rzDefaultNoop(int, int, const long*) {}
void rzDefaultNoop(int*, int*, int*) {}
void rzDefaultNoop(char*) {}
void rzDefaultNoop(int, const long*, int) {}
void rzDefaultNoop(void*, int, int) {}
void rzDefaultNoop(void*, int, int, int, int, int, int) {}
void rzDefaultNoop(void*) {}
void rzDefaultNoop(int) {}
// setInt stores whatever the slot returns, so an identity slot makes the record take the requested
// value unchanged.
int rzDefaultIdentity(int value) {
  return value;
}
long rzDefaultIdentity(long value) {
  return value;
}
double rzDefaultIdentity(double value) {
  return value;
}
void* rzDefaultCreateImage(int, int) {
  return nullptr;
}
int rzDefaultUpdate() {
  return 0;
}

// Overwrites the whole table, so a driver must put in its own slots after this call, not before
// it.
void rzInitDefaultTable(RzCanvasRecord* record) {
  if (!record) return;
  RzDriverTable& t = record->table;
  memset(&t, 0, sizeof t); // every slot without a default stays null
  // The slot's pointer type selects the rzDefaultNoop overload, so a slot with a new signature
  // needs a matching overload above.
  t.flush = rzDefaultNoop;
  t.clear = rzDefaultNoop;
  t.pixel = rzDefaultNoop;
  t.mark = rzsimMark;
  t.line = rzDefaultNoop;
  t.poly = rzDefaultNoop;
  t.rect = rzsimRect;
  t.box = rzDefaultNoop;
  t.arc = rzDefaultNoop;
  t.sector = rzDefaultNoop;
  t.text = rzDefaultNoop;
  t.fontDim = rzsimFontDim;
  t.textSize = rzsimTextSize;
  t.putImageRectRGB = rzDefaultNoop;
  t.putImageRectMap = rzDefaultNoop;
  t.scrollArea = rzDefaultNoop;
  t.clip = rzDefaultIdentity;
  t.clipArea = rzDefaultNoop;
  t.backOpacity = rzDefaultIdentity;
  t.writeMode = rzDefaultIdentity;
  t.markType = rzDefaultIdentity;
  t.markSize = rzDefaultIdentity;
  t.lineStyle = rzDefaultIdentity;
  t.lineWidth = rzDefaultIdentity;
  t.interiorStyle = rzDefaultIdentity;
  t.hatch = rzDefaultIdentity;
  t.stipple = rzDefaultNoop;
  t.pattern = rzDefaultNoop;
  t.font = rzDefaultNoop;
  t.nativeFont = rzDefaultNoop;
  t.textAlignment = rzDefaultIdentity;
  t.textOrientation = rzDefaultIdentity;
  t.palette = rzDefaultNoop;
  t.background = rzDefaultIdentity;
  t.foreground = rzDefaultIdentity;
  t.createImage = rzDefaultCreateImage;
  t.getImage = rzDefaultNoop;
  t.putImageRect = rzDefaultNoop;
  t.killImage = rzDefaultNoop;
  t.update = rzDefaultUpdate;
  t.worldMode = rzDefaultNoop;
}

// Keeps the pointer, not a copy, so the attribute must live as long as the record uses it. A known
// name is replaced at its old index: with three attributes, registering the name at index 1 again
// leaves the count at 3.
void rzRegisterAttribute(RzCanvasRecord* record, RzAttribute* attribute) {
  if (!record || !attribute || !attribute->name) return;
  int index = 0;
  if (rzFindAttribute(record, attribute->name, &index)) {
    record->attributes[index] = attribute;
    return;
  }
  // The table holds a fixed number of attributes; a driver asking for more
  // is refused rather than written past the end.
  if (record->attributeCount >= RZ_MAX_ATTRIBUTES) return;
  record->attributes[record->attributeCount++] = attribute;
}

// Names are compared case-sensitively. The index is written only on success, so a caller must test
// the result before using it.
RzAttribute* rzFindAttribute(RzCanvasRecord* record, const char* name, int* index) {
  if (!record || !name) return nullptr;
  for (int i = 0; i < record->attributeCount; i++) {
    RzAttribute* a = record->attributes[i];
    if (a && a->name && strcmp(a->name, name) == 0) {
      if (index) *index = i;
      return a;
    }
  }
  return nullptr;
}

// An unknown name, an attribute without a setter and a missing active canvas all end here without
// effect or report.
void rzSetAttribute(const char* name, const char* value) {
  RzAttribute* a = rzFindAttribute(rzActiveRecord(), name, nullptr);
  if (a && a->set) a->set(value);
}

// Text beyond 1023 characters is cut off, and a null format sends the empty string.
void rzSetAttributef(const char* name, const char* format, ...) {
  char text[1024] = "";
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  rzSetAttribute(name, text);
}

char* rzGetAttribute(const char* name) {
  bvReasonClear(BV_REASON_RZ);
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) {
    bvFail(BV_REASON_RZ, 0, "no active canvas");
    return nullptr;
  }
  RzAttribute* a = rzFindAttribute(r, name, nullptr);
  if (!a || !a->get) {
    bvFail(BV_REASON_RZ, 0, "the canvas's driver has no readable attribute of that name");
    return nullptr;
  }
  // A null from the attribute's own getter is passed on without a reason being recorded here,
  // unlike the two failures above.
  return a->get();
}
