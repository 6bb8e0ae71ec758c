// Opening and closing the toolkit core. Closing frees every process-wide
// table and buffer of the core, so the toolkit can be opened again.
#include "toolkit/vok.h"
#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_driver.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_oml.h"
#include "toolkit/vok_registry.h"

namespace {
bool opened = false;
}

int VokOpen(void) {
  if (opened) return 0;
  if (!vokDriverChosen) vokwinDriverInstall();
  if (vokDriver()->open() != 0) return 1;
  vokNamesInit();
  vokFunctionsInit();
  vokOmlKeywordsInit();
  vokClassRegistryInit();
  vokGlobalsInit();
  if (VokGetLanguage()[0] == '\0') VokSetLanguage("PORTUGUESE");
  opened = true;
  vokDriver()->start();
  return 0;
}

void VokClose(void) {
  if (!opened) return;
  vokDriver()->stop();
  vokGlobalsFree();
  vokNamesFree();
  vokOmlClose();
  vokClassRegistryFree();
  vokOmlKeywordsFree();
  vokFunctionsFree();
  vokDialogListFree();
  vokAttributeBuffersFree();
  vokLanguageFree();
  opened = false;
  vokDriver()->close();
}
