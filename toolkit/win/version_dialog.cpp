// The toolkit's version dialog, shown at open when VOK_VERSION is set:
// a modal popup in English or Portuguese, destroyed when it ends.
#include <cstdio>
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

// Builds a column of centred labels and an Ok button, shows it as a modal popup and destroys it
// afterwards. The button is tied to its callback only by name, and the callback's VOK_CLOSE ends
// the popup.
int versionOk(VokElement*) {
  return VOK_CLOSE;
}

VokElement* centred(VokElement* element) {
  return VokCreateHbox(VokCreateFill(), element, VokCreateFill(), nullptr);
}

} // namespace

void vokwinVersionDialog(void) {
  bool english = strcmp(VokGetLanguage(), "ENGLISH") == 0;
  char version[64];
  // E3 is "ã" in Windows-1252, and the escape stops there because "o" is no hex digit. A long
  // version is cut to fit 63 characters.
  snprintf(version, sizeof version, english ? "version %s" : "vers\xE3o %s", VokVersion());
  VokElement* ok = VokCreateButton("Ok", "okbuttonversion_cb");
  VokElement* box = VokCreateVbox(
      VokCreateFill(), centred(VokCreateLabel("VOK/Windows")), centred(VokCreateLabel(version)),
      centred(VokCreateLabel(VokVersionDate())),
      centred(VokCreateLabel(english ? "Bivista user-interface toolkit"
                                     : "Toolkit de interface do Bivista")),
      centred(VokCreateLabel(english ? "Made for the Bivista project" : "Feito para o Bivista")),
      centred(ok), VokCreateFill(), nullptr);
  VokElement* dialog = VokCreateDialog(box);
  if (!dialog) return;
  VokSetAttributes(dialog, "MENUBOX=NO, MINBOX=NO, MAXBOX=NO, RESIZE=NO, GAP=3");
  VokSetAttribute(dialog, "TITLE", english ? "VOK/Windows Version" : "Vers\xE3o do VOK/Windows");
  // The name must match the one given to VokCreateButton above.
  VokRegisterFunction("okbuttonversion_cb", vokFn(&versionOk));
  VokPopup(dialog, -1, -1);
  VokDestroy(dialog);
}
