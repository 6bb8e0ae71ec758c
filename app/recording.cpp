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
//
// The file declares the camera's rate, and holds as many frames as that
// rate gives for the time it was recorded: a step appends its frame once,
// again when steps fall behind the rate, and not at all when they run
// ahead of it by a frame, so the video plays as long as it was filmed. Time
// in which no step ran (a modal dialog, capture stopped) is not filmed.
//
// A frame that cannot be written (a full disk) ends the recording there:
// the file keeps the frames written before, is completed and closed, the
// toggle goes off and the user is told why.
#include "app/recording.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/window_hooks.h"
#include "imaging/capture/zq_capture.h"
#include "imaging/zq.h"
#include "platform/kernel.h"
#include "toolkit/vok.h"

#include <cerrno>
#include <cmath>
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
// The rate a file declares when its camera does not say its own.
constexpr double kDefaultRate = 15.0;
// A step catches up at most this long a stretch at once: a longer one is
// the machine stalling, not the camera filming.
constexpr double kLongestCatchUpMs = 1000.0;

// Why a write failed, in words: the system's when it gave one, else the
// imaging library's. Called on the thread that wrote, right after.
std::string failureText(int error, int cause) {
  if (cause) return std::strerror(cause);
  return zqFailText(error);
}

class StreamWriter {
public:
  explicit StreamWriter(ZqFile* file)
      : file_(file), slots_(kQueuedFrames, Slot{std::vector<uint8_t>(APP_FRAME_BYTES), 0}) {
    thread_ = std::thread([this] { run(); }); // throws when no thread is to be had
  }
  ~StreamWriter() { finish(); }
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Queues a copy of one frame, to be written `copies` times; the first
  // failed write of an earlier frame, or ZQ_ERR_NONE.
  int append(const uint8_t* frame, int copies) {
    size_t slot;
    {
      std::unique_lock<std::mutex> lk(lock_);
      if (error_ != ZQ_ERR_NONE) return error_;
      space_.wait(lk, [&] { return queued_ < kQueuedFrames; });
      slot = (first_ + queued_) % kQueuedFrames;
    }
    // The slot past the queued ones is the step's alone until counted in.
    std::memcpy(slots_[slot].frame.data(), frame, APP_FRAME_BYTES);
    slots_[slot].copies = copies;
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

  // The first failure: its code (ZQ_ERR_NONE while there is none) and why,
  // and the frames written so far.
  int error(std::string* why, long* written) {
    std::lock_guard<std::mutex> lk(lock_);
    if (why) *why = why_;
    if (written) *written = written_;
    return error_;
  }

private:
  struct Slot {
    std::vector<uint8_t> frame;
    int copies;
  };

  void run() {
    std::unique_lock<std::mutex> lk(lock_);
    for (;;) {
      work_.wait(lk, [&] { return queued_ > 0 || closing_; });
      if (queued_ == 0) return;
      const size_t slot = first_;
      const bool failed = error_ != ZQ_ERR_NONE;
      lk.unlock();
      int error = ZQ_ERR_NONE, cause = 0;
      long written = 0;
      std::string why;
      // After a failure nothing more is written: the file ends there.
      for (int k = 0; !failed && k < slots_[slot].copies && error == ZQ_ERR_NONE; ++k) {
        errno = 0;
        error = zqFileWriteImageData(file_, slots_[slot].frame.data());
        cause = errno;
        if (error == ZQ_ERR_NONE) ++written;
      }
      if (error != ZQ_ERR_NONE) why = failureText(error, cause);
      lk.lock();
      written_ += written;
      if (error != ZQ_ERR_NONE && error_ == ZQ_ERR_NONE) {
        error_ = error;
        why_ = why;
      }
      first_ = (first_ + 1) % kQueuedFrames;
      --queued_;
      space_.notify_one();
    }
  }

  ZqFile* const file_;
  std::vector<Slot> slots_;
  std::mutex lock_;
  std::condition_variable work_, space_;
  size_t first_ = 0, queued_ = 0;
  bool closing_ = false;
  int error_ = ZQ_ERR_NONE;
  std::string why_;
  long written_ = 0;
  std::thread thread_;
};

// A recorded stream's file, by file; used on the main thread only.
struct Recorded {
  std::string name;
  double rate = kDefaultRate;
  // The writer thread, or none (no thread could be started): the step
  // then writes itself.
  std::unique_ptr<StreamWriter> writer;
  int error = ZQ_ERR_NONE; // the step's own writes
  std::string why;
  long written = 0;
  // The recording's clock: when its first frame was appended, moved on by
  // every stretch in which no step ran; and the frames appended since.
  bool started = false;
  double startMs = 0;
  long frames = 0;
};

std::map<ZqFile*, Recorded>& recorded() {
  static std::map<ZqFile*, Recorded> all;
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

// The rate the side's camera delivers at, as a file can declare it.
double cameraRate(const CameraSide* side) {
  const double rate = side->capture ? zqCaptureFrameRate(side->capture) : 0.0;
  return rate >= 1.0 && rate <= 1000.0 ? rate : kDefaultRate;
}

// The first failure of a stream's writes: its code and why, and the
// frames written.
int failureOf(Recorded& r, std::string* why, long* written) {
  if (r.writer) return r.writer->error(why, written);
  if (why) *why = r.why;
  if (written) *written = r.written;
  return r.error;
}

} // namespace

int appRecordingCopies(double startMs, double nowMs, double rate, long frames) {
  double elapsed = nowMs - startMs;
  if (elapsed < 0) elapsed = 0;
  // Frames the recording's time holds, the frame of its start included.
  const double due = std::floor(elapsed * rate / 1000.0) + 1.0;
  const double behind = due - double(frames);
  if (behind <= -1.0) return 0; // a frame ahead already
  const double most = std::floor(kLongestCatchUpMs * rate / 1000.0);
  if (behind <= 1.0) return 1;
  return int(behind < most ? behind : most);
}

void appStopRecording(CameraSide* side, int processed) {
  Stream s = streamOf(side, processed);
  if (!*s.recording) return;
  *s.recording = 0;
  VokSetAttribute(s.toggle, "VALUE", "OFF");
  ZqFile* file = *s.file;
  *s.file = nullptr;
  recorded().erase(file); // its frames written first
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
  const double rate = cameraRate(side);
  const float declared = float(rate);
  zqFileSetAttribute(file, "FPS", ZQ_FLOAT, 1, &declared);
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
  Recorded& r = recorded()[file];
  r.name = name;
  r.rate = double(declared);
  try {
    r.writer = std::make_unique<StreamWriter>(file);
  } catch (...) {
    r.writer.reset();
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
  auto found = recorded().find(*s.file);
  if (found == recorded().end()) return zqFileWriteImageData(*s.file, s.buffer);
  Recorded& r = found->second;
  const double now = double(timeGetTime());
  if (!r.started) {
    r.started = true;
    r.startMs = now;
  }
  const int copies = appRecordingCopies(r.startMs, now, r.rate, r.frames);
  if (copies == 0) return failureOf(r, nullptr, nullptr);
  r.frames += copies;
  if (r.writer) return r.writer->append(s.buffer, copies);
  for (int k = 0; k < copies && r.error == ZQ_ERR_NONE; ++k) {
    errno = 0;
    r.error = zqFileWriteImageData(*s.file, s.buffer);
    if (r.error != ZQ_ERR_NONE)
      r.why = failureText(r.error, errno);
    else
      ++r.written;
  }
  return r.error;
}

void appRecordingsHeldUp(unsigned int ms) {
  for (auto& entry : recorded())
    if (entry.second.started) entry.second.startMs += double(ms);
}

int appEndFailedRecording(CameraSide* side, int processed, std::string* said) {
  Stream s = streamOf(side, processed);
  if (!*s.recording || !*s.file) return 0;
  auto found = recorded().find(*s.file);
  if (found == recorded().end()) return 0;
  std::string why;
  long frames = 0;
  if (failureOf(found->second, &why, &frames) == ZQ_ERR_NONE) return 0;
  const std::string name = found->second.name;
  // Closed complete, with the frames written before the failure.
  appStopRecording(side, processed);
  char text[1400];
  std::snprintf(text, sizeof text,
                "The recording to %s has stopped: a frame cannot be written (%s). The file keeps "
                "the %ld frames recorded before.",
                name.c_str(), why.c_str(), frames);
  visionPrint("%s\n", text);
  if (said) *said = text;
  return 1;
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
