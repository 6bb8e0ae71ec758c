// The two value sources the element handlers read through: the binary
// decoders over the element's parameter buffer, and the clear-text value
// readers over the file. Binary enumerations are numbers; clear-text ones
// are names looked up in the handler's list.
#include "cgm/player/elements.h"
#include "cgm/player/reader_binary.h"
#include "cgm/player/reader_text.h"

namespace {

int binEnum(int16_t* out, const char* const*) {
  return cgmBinGetEnum(out);
}
int binMore() {
  return cgmPlayer.paramPos < cgmPlayer.paramLength ? 1 : 0;
}
int binEnd() {
  return 0;
}

int txtMore() {
  return cgmTxtEndOfElement();
}

} // namespace

const CgmSource cgmBinarySource = {
    1,
    cgmBinGetInteger,
    cgmBinGetIndex,
    cgmBinGetColorIndex,
    cgmBinGetRgb,
    binEnum,
    cgmBinGetReal,
    cgmBinGetVdc,
    cgmBinGetPoint,
    cgmBinGetColor,
    cgmBinGetString,
    binMore,
    binEnd,
};

const CgmSource cgmTextSource = {
    2,
    cgmTxtGetInteger,
    cgmTxtGetInteger,
    cgmTxtGetColorIndex,
    cgmTxtGetRgb,
    cgmTxtGetEnum,
    cgmTxtGetReal,
    cgmTxtGetVdc,
    cgmTxtGetPoint,
    cgmTxtGetColor,
    cgmTxtGetString,
    txtMore,
    cgmTxtEndOfElement,
};
