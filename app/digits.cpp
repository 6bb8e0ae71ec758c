// Loading the digit pictures. Each is looked for under three paths relative
// to the working directory, else asked for in an open dialog. Whatever the
// file's colour space, the buffer holds exactly 172 x 256 packed RGB pixels,
// so the counter never reads a picture shorter than it draws.
#include "app/digits.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/window_hooks.h"
#include "imaging/zq.h"
#include "toolkit/vok.h"

#include <cstdio>
#include <cstdlib>

namespace {

ZqFile* openBesideUs(int digit) {
  static const char* const kFolders[] = {"input/", "../input/", "../../input/"};
  for (const char* folder : kFolders) {
    char path[32];
    std::snprintf(path, sizeof path, "%s%d.jpg", folder, digit);
    int error = 0;
    if (ZqFile* file = zqFileOpen(path, &error)) return file;
  }
  return nullptr;
}

// Asks for the picture; null when the user gave none or it does not open.
ZqFile* openAsked(int digit) {
  char title[32], filter[16], chosen[1024];
  std::snprintf(title, sizeof title, "Missing %d.jpg", digit);
  std::snprintf(filter, sizeof filter, "%d.jpg", digit);
  int status = appFileDialog(APP_FILE_OPEN, title, filter, "*.jpg - JPEG image file", filter,
                             chosen, sizeof chosen);
  if (status != 0) return nullptr; // cancelled, or a name that does not exist
  int error = 0;
  ZqFile* file = zqFileOpen(chosen, &error);
  if (!file) {
    visionPrint("Error opening image %s: %d\n", filter, error);
    visionPrint("  %s\n", zqFailText(error));
  }
  return file;
}

// The picture of one digit as packed RGB, or null after its console line.
uint8_t* readPicture(ZqFile* file) {
  int width = 0, height = 0, mode = 0, type = 0;
  int error = zqFileReadImageInfo(file, 0, &width, &height, &mode, &type);
  if (error != ZQ_ERR_NONE) {
    visionPrint("Error loading image info: %d\n", error);
    visionPrint("  %s\n", zqFailText(error));
    return nullptr;
  }
  if (width != APP_DIGIT_WIDTH || height != APP_DIGIT_HEIGHT) {
    visionPrint("Error loading image: incorrect size\n");
    return nullptr;
  }
  const int rgb = ZQ_RGB | ZQ_PACKED;
  auto* data = static_cast<uint8_t*>(
      std::malloc(size_t(zqImageDataSize(APP_DIGIT_WIDTH, APP_DIGIT_HEIGHT, rgb, ZQ_BYTE))));
  if (!data) {
    visionPrint("Error loading image data: %d\n", ZQ_ERR_ACCESS);
    return nullptr;
  }
  // Grey or CMYK pictures are converted, never copied in their own layout.
  error = zqFileReadImageDataAs(file, data, rgb, ZQ_BYTE);
  if (error != ZQ_ERR_NONE) {
    visionPrint("Error loading image data: %d\n", error);
    visionPrint("  %s\n", zqFailText(error));
    std::free(data);
    return nullptr;
  }
  return data;
}

} // namespace

int appLoadDigits() {
  int loaded = 0;
  for (int digit = 0; digit < 10; ++digit) {
    ZqFile* file = openBesideUs(digit);
    if (!file) file = openAsked(digit);
    if (!file) break;
    uint8_t* picture = readPicture(file);
    zqFileClose(file);
    if (!picture) break;
    std::free(appDigitImages[digit]);
    appDigitImages[digit] = picture;
    ++loaded;
  }
  if (loaded == 10) VokSetAttribute(appShowCounterButton, "ACTIVE", "YES");
  return loaded;
}

void appFreeDigits() {
  for (uint8_t*& d : appDigitImages) {
    std::free(d);
    d = nullptr;
  }
}
