// The toolbar picture library: thirty builders making the thirty-three
// named 23 x 23 palette images (thirty pictures and three inactive
// variants with the same pixels) that the toolbars name in IMAGE and
// IMINACTIVE.
#pragma once

struct VokElement;
struct IconGrid;

// Builds every picture, in the library's order. The toolkit must be open.
void appLoadIcons();
// Sets each (name, value) pair, ended by a null name, on the image (values
// are not copied: pass constant texts), then names it when name is not
// null. Returns the image.
VokElement* appImageSetAndName(VokElement* image, const char* name, ...);
// A new image element of the grid's pixels (the toolkit copies them).
VokElement* appIconImage(const IconGrid& grid);

// Builders, in build order; each returns its (active) picture.
VokElement* appIconNew();
VokElement* appIconOpen();
VokElement* appIconSave();
VokElement* appIconConnect();
VokElement* appIconCapture();
VokElement* appIconCapture1();
VokElement* appIconConfigure();
VokElement* appIconTransfer();
VokElement* appIconFreeze();
VokElement* appIconCaptureNFrames();
VokElement* appIconCaptureOneFrame();
VokElement* appIconShowCounter();
VokElement* appIconPrint();
VokElement* appIconPreview();
VokElement* appIconUndo();
VokElement* appIconRedo();
VokElement* appIconCut();
VokElement* appIconCopy();
VokElement* appIconPaste();
VokElement* appIconZoomIn();
VokElement* appIconZoomOut();
VokElement* appIconUser1();
VokElement* appIconUser2();
VokElement* appIconUser3();
VokElement* appIconUser4();
VokElement* appIconUser5();
VokElement* appIconUserA();
VokElement* appIconUserB();
VokElement* appIconSearch();
VokElement* appIconHelp();
