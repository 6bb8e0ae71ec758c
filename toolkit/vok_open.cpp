// Opening and closing the toolkit core. Closing frees every process-wide
// table and buffer of the core, so the toolkit can be opened again.
#include "bivista/reason.h"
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
  bvReasonClear(BV_REASON_VOK);
  if (!vokDriverChosen) vokwinDriverInstall();
  // The driver says why it cannot open; one that does not gets a general
  // reason, so a failed open always has one.
  if (vokDriver()->open() != 0) return bvFailOr(BV_REASON_VOK, 1, "the driver cannot be opened");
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

const char* VokFailReason(void) {
  return bvReason(BV_REASON_VOK);
}
