// The device's formats: the VideoInfo capabilities of its capture pin (at
// most 50), which of them is in use, their descriptions, and switching.
#include "imaging/capture/zq_capture_internal.h"
#include "imaging/zq_reason.h"

#include "bivista/reason.h"

#include <cstdlib>
#include <cstring>

namespace {

// Builds a list of usable formats whose indices differ from the device's own capability numbers,
// with capabilityIndex translating between them. zqCaptureListFormats fills it and marks the
// format in use; zqCaptureGetFormat asks the device again for the details, and zqCaptureSetFormat
// switches while the graph is apart. RGB subtypes get their text from a name table, others from
// their own identifier.
struct RgbName {
  const GUID* subtype;
  const char* name;
};

const RgbName kRgbNames[] = {
    {&MEDIASUBTYPE_RGB1, "RGB1"},     {&MEDIASUBTYPE_RGB4, "RGB4"},
    {&MEDIASUBTYPE_RGB8, "RGB8"},     {&MEDIASUBTYPE_RGB565, "RGB565"},
    {&MEDIASUBTYPE_RGB555, "RGB555"}, {&MEDIASUBTYPE_RGB24, "RGB24"},
    {&MEDIASUBTYPE_RGB32, "RGB32"},
};

// The caller's buffer needs at least 7 bytes, for "RGB565" and "RGB555" with their zero. An
// identifier not in the table gives four characters: Data1 0x32595559 yields 59 55 59 32, "YUY2".
void describeSubtype(const GUID& subtype, char* out) {
  for (const RgbName& r : kRgbNames)
    if (bvGuidEqual(subtype, *r.subtype)) {
      std::strcpy(out, r.name); // at most 7 bytes with the zero
      return;
    }
  // The identifier's first four bytes in memory order (Data1, little-endian).
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<char>((subtype.Data1 >> (8 * i)) & 0xFF);
  out[4] = '\0';
}

} // namespace

void zqCaptureListFormats(ZqCapture* cap) {
  cap->formatCount = 0;
  cap->currentFormat = -1;
  if (!cap->source || !bvCaptureHasStreamConfig(cap->source)) return;
  const int n = bvCaptureCapabilityCount(cap->source);
  BvCaptureMediaType current;
  if (n < 0 || !bvCaptureGetFormat(cap->source, &current)) return;
  // Skipped capabilities leave gaps: if 0 and 2 are VideoInfo and 1 is not, capabilityIndex holds
  // 0, 2 and formatCount is 2.
  for (int i = 0; i < n && cap->formatCount < ZQ_CAPTURE_MAX_FORMATS; ++i) {
    BvCaptureMediaType mt;
    if (!bvCaptureGetStreamCaps(cap->source, i, &mt) || mt.formatType != BV_FORMAT_VIDEOINFO)
      continue;
    // The height in use may be negative, which marks row order, so its magnitude is compared. When
    // several entries match, the last one wins.
    if (bvGuidEqual(mt.subtype, current.subtype) && mt.width == current.width &&
        mt.height == std::abs(current.height))
      cap->currentFormat = cap->formatCount;
    cap->capabilityIndex[cap->formatCount++] = i;
  }
}

int zqCaptureFormatCount(ZqCapture* cap) {
  return cap ? cap->formatCount : 0;
}

int zqCaptureGetFormat(ZqCapture* cap, int index, int* width, int* height, char* description) {
  if (!cap || !cap->source || index < 0 || index >= cap->formatCount) return 0;
  BvCaptureMediaType mt;
  if (!bvCaptureGetStreamCaps(cap->source, cap->capabilityIndex[index], &mt)) return 0;
  if (width) *width = mt.width;
  if (height) *height = mt.height;
  if (description) describeSubtype(mt.subtype, description);
  return 1;
}

int zqCaptureSetFormat(ZqCapture* cap, int index) {
  if (!cap) return 0;
  // -1 is a query: it returns the index in use, itself -1 when none matched, and leaves the
  // failure record and the graph untouched.
  if (index == -1) return cap->currentFormat;
  zqFailClear();
  if (!cap->source || index < 0 || index >= cap->formatCount) return 0;
  // Read before the rebuild, which lists the formats anew and may rewrite this table.
  const int capability = cap->capabilityIndex[index];
  zqCaptureStopWhenLive(cap);
  zqCaptureTakeGraphApart(cap);
  BvCaptureMediaType mt;
  const int switched = bvCaptureGetStreamCaps(cap->source, capability, &mt) &&
                       bvCaptureSetFormat(cap->source, capability);
  if (!switched) {
    const char* why = bvReason(BV_REASON_PLATFORM);
    zqFailDetail(0, "the camera did not switch format", why && *why ? why : nullptr);
  }
  // The callback learns the new size while the graph is apart, before frames of that size can
  // arrive.
  if (switched) cap->callback->SetImageSize(mt.width, mt.height);
  if (!zqCaptureBuildGraph(cap)) return 0; // the device is released then
  // Set after the rebuild, whose own listing would otherwise decide the index, for instance by
  // picking a later duplicate.
  if (switched) cap->currentFormat = index;
  // Reached after a refused switch too, so the camera goes on in its former format while the
  // result is 0.
  zqCaptureRunWhenLive(cap);
  return switched;
}
