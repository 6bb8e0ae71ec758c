// Recording a stream. The file becomes the stream's only once its video
// stream exists: the compressor is chosen while the stream is not yet
// recorded, so no step appends in the meantime, and a cancelled or failed
// choice removes the file it had just created.
#include "app/recording.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/window_hooks.h"
#include "imaging/zq.h"
#include "platform/kernel.h"
#include "toolkit/vok.h"

namespace {

struct Stream {
  int* recording;
  ZqFile** file;
  VokElement* toggle;
  uint8_t* buffer;
};

Stream streamOf(CameraSide* side, int processed) {
  if (processed)
    return {&side->recordingProcessed, &side->processedFile, side->processedSaveToggle,
            side->processed};
  return {&side->recordingRaw, &side->rawFile, side->rawSaveToggle, side->raw};
}

} // namespace

void appStopRecording(CameraSide* side, int processed) {
  Stream s = streamOf(side, processed);
  if (!*s.recording) return;
  *s.recording = 0;
  VokSetAttribute(s.toggle, "VALUE", "OFF");
  zqFileClose(*s.file);
  *s.file = nullptr;
}

int appToggleRecording(CameraSide* side, int processed) {
  Stream s = streamOf(side, processed);
  if (*s.recording) {
    appStopRecording(side, processed);
    return -2;
  }
  char name[1024];
  if (appFileDialog(APP_FILE_SAVE, "File Save", "*.avi", "*.avi - Video Files", "untitled01.avi",
                    name, sizeof name) < 0) {
    VokSetAttribute(s.toggle, "VALUE", "OFF");
    return -2;
  }
  int error = 0;
  ZqFile* file = zqFileNew(name, "AVI", &error);
  if (!file) {
    visionPrint("Error creating file AVI. %d\n", error);
    return -2;
  }
  zqFileSetCompression(file, "CUSTOM");
  error =
      zqFileWriteImageInfo(file, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, ZQ_RGB | ZQ_PACKED, ZQ_BYTE);
  if (error != ZQ_ERR_NONE) {
    // A file without its video stream is no video: it goes.
    zqFileClose(file);
    DeleteFileA(name);
    if (error != ZQ_ERR_COMPRESSION) visionPrint("Error creating file AVI. %d\n", error);
    VokSetAttribute(s.toggle, "VALUE", "OFF");
    return -2;
  }
  *s.file = file;
  *s.recording = 1;
  VokSetAttribute(s.toggle, "VALUE", "ON");
  return -2;
}

int appAppendRecording(CameraSide* side, int processed) {
  Stream s = streamOf(side, processed);
  if (!*s.recording || !*s.file) return ZQ_ERR_NONE;
  // Only a whole frame of the recording's size is ever handed over.
  if (!s.buffer || side->width != APP_FRAME_WIDTH || side->height != APP_FRAME_HEIGHT)
    return ZQ_ERR_DATA;
  return zqFileWriteImageData(*s.file, s.buffer);
}

int itfSaveFileLeft_cb(VokElement*, int) {
  return appToggleRecording(&appLeft, 0);
}
int itfSaveFileRight_cb(VokElement*, int) {
  return appToggleRecording(&appRight, 0);
}
int itfSaveFileLeftProcessed_cb(VokElement*, int) {
  return appToggleRecording(&appLeft, 1);
}
int itfSaveFileRightProcessed_cb(VokElement*, int) {
  return appToggleRecording(&appRight, 1);
}
