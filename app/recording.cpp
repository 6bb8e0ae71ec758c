// Recording a stream. The file becomes the stream's only once its video
// stream exists: the compressor is chosen while the stream is not yet
// recorded, so no step appends in the meantime, and a cancelled or failed
// choice removes the file it had just created.
//
// A recorded stream's frames are compressed and written on a thread of the
// stream's own, so the step only copies the frame into a small ring. When
// the writer is behind, the step waits for a free slot: no frame is lost,
// and the frames reach the file in the order of the steps. Stopping writes
// what is queued before the file is closed.
#include "app/recording.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/window_hooks.h"
#include "imaging/zq.h"
#include "platform/kernel.h"
#include "toolkit/vok.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames a stream's writer may be behind the steps.
constexpr size_t kQueuedFrames = 4;

class StreamWriter {
public:
  explicit StreamWriter(ZqFile* file)
      : file_(file), slots_(kQueuedFrames, std::vector<uint8_t>(APP_FRAME_BYTES)) {
    thread_ = std::thread([this] { run(); }); // throws when no thread is to be had
  }
  ~StreamWriter() { finish(); }
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Queues a copy of one frame; the first failed write of an earlier frame,
  // or ZQ_ERR_NONE.
  int append(const uint8_t* frame) {
    size_t slot;
    {
      std::unique_lock<std::mutex> lk(lock_);
      space_.wait(lk, [&] { return queued_ < kQueuedFrames; });
      slot = (first_ + queued_) % kQueuedFrames;
    }
    // The slot past the queued ones is the step's alone until counted in.
    std::memcpy(slots_[slot].data(), frame, APP_FRAME_BYTES);
    std::lock_guard<std::mutex> lk(lock_);
    ++queued_;
    work_.notify_one();
    return error_;
  }

  // Writes what is queued and ends the thread; the file is the caller's
  // again.
  void finish() {
    {
      std::lock_guard<std::mutex> lk(lock_);
      closing_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

private:
  void run() {
    std::unique_lock<std::mutex> lk(lock_);
    for (;;) {
      work_.wait(lk, [&] { return queued_ > 0 || closing_; });
      if (queued_ == 0) return;
      const size_t slot = first_;
      lk.unlock();
      const int error = zqFileWriteImageData(file_, slots_[slot].data());
      lk.lock();
      if (error != ZQ_ERR_NONE && error_ == ZQ_ERR_NONE) error_ = error;
      first_ = (first_ + 1) % kQueuedFrames;
      --queued_;
      space_.notify_one();
    }
  }

  ZqFile* const file_;
  std::vector<std::vector<uint8_t>> slots_;
  std::mutex lock_;
  std::condition_variable work_, space_;
  size_t first_ = 0, queued_ = 0;
  bool closing_ = false;
  int error_ = ZQ_ERR_NONE;
  std::thread thread_;
};

// The writers of the recorded streams, by file; used on the main thread
// only. A stream without one (no thread could be started) is written by the
// step itself.
std::map<ZqFile*, std::unique_ptr<StreamWriter>>& writers() {
  static std::map<ZqFile*, std::unique_ptr<StreamWriter>> all;
  return all;
}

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
  ZqFile* file = *s.file;
  *s.file = nullptr;
  writers().erase(file); // its frames written first
  zqFileClose(file);
}

void appEndRecordings(CameraSide* side) {
  appStopRecording(side, 0);
  appStopRecording(side, 1);
}

int appToggleRecording(CameraSide* side, int processed) {
  Stream s = streamOf(side, processed);
  if (*s.recording) {
    appStopRecording(side, processed);
    return -2;
  }
  char name[1024];
  const int status = appFileDialog(APP_FILE_SAVE, "File Save", "*.avi", "*.avi - Video Files",
                                   "untitled01.avi", name, sizeof name);
  if (status < 0) {
    VokSetAttribute(s.toggle, "VALUE", "OFF");
    return -2;
  }
  int error = 0;
  errno = 0;
  ZqFile* file = zqFileNew(name, "AVI", &error);
  if (!file) {
    const int cause = errno;
    visionPrint("Error creating file AVI. %d\n", error);
    visionPrint("  %s\n", zqFailText(error));
    // A name that was new leaves nothing behind; an existing file is the
    // user's and stays.
    if (status == 1) DeleteFileA(name);
    VokSetAttribute(s.toggle, "VALUE", "OFF");
    char text[1200];
    std::snprintf(text, sizeof text, "The video file %s cannot be created: %s.", name,
                  cause ? std::strerror(cause) : zqFailText(error));
    appShowMessage("Error!", text);
    return -2;
  }
  zqFileSetCompression(file, "CUSTOM");
  error =
      zqFileWriteImageInfo(file, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, ZQ_RGB | ZQ_PACKED, ZQ_BYTE);
  if (error != ZQ_ERR_NONE) {
    // The library's reason, taken before closing can record another.
    const std::string why = zqFailText(error);
    // A file without its video stream is no video: it goes.
    zqFileClose(file);
    DeleteFileA(name);
    VokSetAttribute(s.toggle, "VALUE", "OFF");
    if (error != ZQ_ERR_COMPRESSION) {
      visionPrint("Error creating file AVI. %d\n", error);
      visionPrint("  %s\n", why.c_str());
      char text[1200];
      std::snprintf(text, sizeof text, "The video file %s cannot be written: %s.", name,
                    why.c_str());
      appShowMessage("Error!", text);
    }
    return -2;
  }
  try {
    writers()[file] = std::make_unique<StreamWriter>(file);
  } catch (...) {
    writers().erase(file);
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
  auto writer = writers().find(*s.file);
  if (writer != writers().end()) return writer->second->append(s.buffer);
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
