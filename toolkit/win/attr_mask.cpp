// The MASK setter of single-line texts: the pattern is compiled into the
// text's mask record, and the current value is checked against it and
// completed with the characters the pattern forces.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/win/attr_internal.h"
#include "toolkit/win/text_mask.h"

namespace {

// Every record made, so the close frees what destroyed elements left.
std::vector<VokwinMaskRecord*>& records() {
  static std::vector<VokwinMaskRecord*> all;
  return all;
}

void freeRecord(VokwinMaskRecord* r) {
  if (!r) return;
  auto& all = records();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == r) {
      all.erase(all.begin() + static_cast<long>(i));
      break;
    }
  vokTextMaskNodeFree(r->chain);
  free(r);
}

// Forced characters handed back by one check.
constexpr int kForcedRoom = 256;

} // namespace

VokwinMaskRecord* vokwinMaskRecordOf(VokElement* text) {
  if (!text) return nullptr;
  return reinterpret_cast<VokwinMaskRecord*>(
      const_cast<char*>(VokGetAttributeLocal(text, "__VOKWIN_TXTINFO__")));
}

void vokwinMaskRecordsFree(void) {
  auto& all = records();
  for (VokwinMaskRecord* r : all) {
    vokTextMaskNodeFree(r->chain);
    free(r);
  }
  all.clear();
}

void vokwinSetMask(VokElement* e, const char*, const char* value) {
  if (e->type != vokTypeText) return;
  VokTextMaskNode* chain = vokTextMaskCompile(value);
  VokwinMaskRecord* record = vokwinMaskRecordOf(e);
  if (!chain) {
    if (record) {
      VokSetAttributeRaw(e, "__VOKWIN_TXTINFO__", nullptr);
      freeRecord(record);
    }
    return;
  }
  VokSetAttributeRaw(e, "__VOKWIN_TXTINFO__", nullptr);
  if (!record) {
    record = static_cast<VokwinMaskRecord*>(calloc(1, sizeof(VokwinMaskRecord)));
    if (!record) {
      vokTextMaskNodeFree(chain);
      return;
    }
    records().push_back(record);
  }
  vokTextMaskNodeFree(record->chain);
  record->chain = chain;
  // The value is read while the text has no record, so no mask hides it.
  const char* now = VokGetAttribute(e, "VALUE");
  char* current = vokwinStrDup(now ? now : "");
  char forced[kForcedRoom];
  int state = vokTextMaskCheck(chain, current ? current : "", forced, kForcedRoom);
  if (state == VOKTEXTMASK_NO) {
    state = vokTextMaskCheck(chain, "", forced, kForcedRoom);
    record->state = state;
    VokSetAttributeCopy(e, "VALUE", forced);
  } else {
    record->state = state;
    if (forced[0] && current) {
      // The value may be long: joined in a buffer of its own size.
      size_t a = strlen(current), b = strlen(forced);
      char* joined = static_cast<char*>(malloc(a + b + 1));
      if (joined) {
        memcpy(joined, current, a);
        memcpy(joined + a, forced, b + 1);
        VokSetAttributeCopy(e, "VALUE", joined);
        free(joined);
      }
    }
  }
  free(current);
  VokSetAttributeRaw(e, "__VOKWIN_TXTINFO__", record);
}
