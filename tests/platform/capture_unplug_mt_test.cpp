// A virtual camera unplugged on request: after the samples it was given it
// delivers nothing more, its graph says the device is lost, it cannot run
// again, and a new bind of it (plugged back in) streams. The same from the
// environment, whose malformed entries unplug nothing. A V4L2 device removed
// while it streams (its waits and dequeues fail with ENODEV) is lost too.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include "platform/cameras.h"
#include "platform/cameras_testing.h"

namespace {

// Checks how the capture code reports a device that goes away in mid-stream, for virtual cameras
// and for a faked V4L2 device. A test first requests the loss, then builds a Running, which binds
// a camera and runs it in a graph that calls a Counter for the samples. It polls with waitFor
// until the graph reports the loss or enough samples came, then compares the count. The Counter is
// declared ahead of its Running so that it outlives the graph that calls it, and its fixed AddRef
// and Release results mean that no reference count owns it.
class Counter final : public ISampleGrabberCB {
public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample*) override {
    ++calls;
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  std::atomic<int> calls{0};
};

// The condition is tested once more after the deadline, so one that came true during the last
// sleep still counts. The long default limit is reached when the wait fails; a condition that
// holds returns at once.
template <typename F> bool waitFor(F done, int ms = 60000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// One bound virtual camera in a running graph.
struct Running {
  // If the bind fails, graph stays null and ok false, so tests must check ok before they use the
  // graph. The callback is set before the graph runs, so that the first sample is counted too.
  explicit Running(int index, Counter* cb) {
    dev = bvCaptureBindDevice(index);
    if (!dev) return;
    graph = bvCaptureGraphCreate();
    ok = bvCaptureGraphAddSource(graph, dev) && bvCaptureGraphConnect(graph);
    bvCaptureGraphSetCallback(graph, cb);
    ok = ok && bvCaptureGraphRun(graph);
  }
  // The graph goes first because it still uses the device as its source.
  ~Running() {
    if (graph) bvCaptureGraphDestroy(graph);
    if (dev) bvCaptureReleaseDevice(dev);
  }
  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  bool ok = false;
};

class Unplug : public ::testing::Test {
protected:
  void SetUp() override {
    // Cleared ahead of the reset, the same order in which FromTheEnvironment sets it. A value
    // inherited from the shell would otherwise unplug cameras in tests that expect them to stream.
    unsetenv("BIVISTA_VIRTUAL_UNPLUG");
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(2);
    bvVirtualCameraSetSource(0, BV_VCAM_PATTERN);
  }
  void TearDown() override {
    // The environment belongs to the whole process, and FromTheEnvironment leaves its last value
    // set.
    unsetenv("BIVISTA_VIRTUAL_UNPLUG");
    bvCaptureTestReset();
  }
};

TEST_F(Unplug, AfterItsSamplesTheCameraIsLostAndDeliversNoMore) {
  bvVirtualCameraUnplugAfter(0, 4);
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
  ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(r.graph) == 1; }));
  // Exact, not a minimum: once the loss is reported, the callbacks for the four samples must have
  // finished and no fifth may have begun.
  EXPECT_EQ(4, cb.calls.load());
  EXPECT_EQ(4, bvVirtualCameraDelivered(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(150)); // 4 frame periods
  EXPECT_EQ(4, cb.calls.load());
  // A lost device does not start again.
  bvCaptureGraphStop(r.graph);
  EXPECT_EQ(0, bvCaptureGraphRun(r.graph));
  // Neither the stop nor the refused run clears the loss.
  EXPECT_EQ(1, bvCaptureGraphDeviceLost(r.graph));
}

TEST_F(Unplug, TheOtherCameraGoesOn) {
  // A limit of 0 loses the camera before its first sample, so the first counter must stay at 0
  // while the second camera streams.
  bvVirtualCameraUnplugAfter(0, 0);
  Counter first, second;
  Running a(0, &first), b(1, &second);
  ASSERT_TRUE(a.ok && b.ok);
  ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(a.graph) == 1; }));
  EXPECT_EQ(0, first.calls.load());
  EXPECT_TRUE(waitFor([&] { return second.calls.load() >= 5; }));
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(b.graph));
}

TEST_F(Unplug, BoundAgainItStreams) {
  bvVirtualCameraUnplugAfter(0, 2);
  {
    // The inner scope destroys the graph and releases the device before the camera is bound again.
    Counter cb;
    Running r(0, &cb);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(r.graph) == 1; }));
  }
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  // Five samples are more than the old limit of 2, which shows that the request was used up by the
  // first bind.
  EXPECT_TRUE(waitFor([&] { return cb.calls.load() >= 5; }));
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
}

TEST_F(Unplug, StoppedBeforeItsTimeItIsNotLost) {
  // The limit lies far beyond the two samples awaited, so the stop comes first. Stopping is not a
  // loss, and the graph can run again.
  bvVirtualCameraUnplugAfter(0, 1000);
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(waitFor([&] { return cb.calls.load() >= 2; }));
  bvCaptureGraphStop(r.graph);
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
  EXPECT_EQ(1, bvCaptureGraphRun(r.graph));
}

TEST_F(Unplug, AGraphWithoutADeviceIsNotLost) {
  // Both a null graph and one that has no source yet answer 0.
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(nullptr));
  BvCaptureGraph* g = bvCaptureGraphCreate();
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(g));
  bvCaptureGraphDestroy(g);
}

TEST_F(Unplug, FromTheEnvironment) {
  // Cameras are numbered from 1 in the variable but from 0 in the array: "2:3" gives {-1, 3}. An
  // entry that is malformed spoils itself alone: in "2:0x,1:1" the first part is dropped and
  // camera 1 still goes after one sample. "3:0" names a camera beyond the two that exist.
  const struct {
    const char* value;
    int unpluggedAfter[2]; // samples of camera 1 and 2, -1: not unplugged
  } cases[] = {
      {"2:3", {-1, 3}},  {"1:2,2:0", {2, 0}}, {"1:0", {0, -1}},      {"3:0", {-1, -1}},
      {"x:0", {-1, -1}}, {"2:", {-1, -1}},    {"2:0x,1:1", {1, -1}}, {":0", {-1, -1}},
      {"", {-1, -1}},    {"2-0", {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Set before the reset and the new camera count, so that the cameras are set up afresh under
    // this value.
    setenv("BIVISTA_VIRTUAL_UNPLUG", c.value, 1);
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(2);
    Counter cb[2];
    Running a(0, &cb[0]), b(1, &cb[1]);
    ASSERT_TRUE(a.ok && b.ok);
    BvCaptureGraph* graphs[2] = {a.graph, b.graph};
    for (int v = 0; v < 2; ++v) {
      if (c.unpluggedAfter[v] >= 0) {
        EXPECT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(graphs[v]) == 1; })) << v;
        EXPECT_EQ(c.unpluggedAfter[v], cb[v].calls.load()) << v;
      } else {
        // Four is more than the largest limit in the table, 3, so a camera unplugged by mistake
        // could not reach it.
        EXPECT_TRUE(waitFor([&] { return cb[v].calls.load() >= 4; })) << v;
        EXPECT_EQ(0, bvCaptureGraphDeviceLost(graphs[v])) << v;
      }
    }
  }
}

// One YUYV 320 x 240 camera at /dev/video0 that goes away after `frames`
// dequeued frames, as a USB camera pulled out does.
struct RemovableCamera {
  // The state is static because the kernel table holds plain function pointers, which carry no
  // object. The lock is needed since the streaming thread calls in while the test thread does too.
  static inline std::mutex lock;
  // Goes down by one with each successful DQBUF. At 0 the device counts as removed.
  static inline int framesLeft = 0;
  static inline bool streaming = false;
  static inline std::vector<std::vector<uint8_t>> bufs;
  static inline std::vector<unsigned> queued;

  static int fail(int e) {
    errno = e;
    return -1;
  }
  static int open(const char* path, int) {
    return std::strcmp(path, "/dev/video0") == 0 ? 100 : fail(ENOENT);
  }
  static int close(int) { return 0; }
  static int ioctl(int fd, unsigned long req, void* arg) {
    std::lock_guard<std::mutex> lk(lock);
    if (fd != 100) return fail(EBADF);
    switch (req) {
    case VIDIOC_QUERYCAP: {
      auto* c = static_cast<v4l2_capability*>(arg);
      *c = v4l2_capability{};
      // Nine letters and the terminating zero.
      std::memcpy(c->card, "Removable", 10);
      c->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* f = static_cast<v4l2_fmtdesc*>(arg);
      // EINVAL at index 1 is how a V4L2 enumeration says that the list has ended.
      if (f->index > 0) return fail(EINVAL);
      f->pixelformat = V4L2_PIX_FMT_YUYV;
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto* z = static_cast<v4l2_frmsizeenum*>(arg);
      if (z->index > 0 || z->pixel_format != V4L2_PIX_FMT_YUYV) return fail(EINVAL);
      z->type = V4L2_FRMSIZE_TYPE_DISCRETE;
      z->discrete.width = 320;
      z->discrete.height = 240;
      return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      // Whatever was asked for, the answer is the one format: 320 pixels of 2 bytes give rows of
      // 640 and an image of 153600 bytes.
      f->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
      f->fmt.pix.width = 320;
      f->fmt.pix.height = 240;
      f->fmt.pix.bytesperline = 640;
      f->fmt.pix.sizeimage = 640 * 240;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto* rb = static_cast<v4l2_requestbuffers*>(arg);
      bufs.assign(rb->count, std::vector<uint8_t>(640 * 240, 128));
      queued.clear();
      return 0;
    }
    case VIDIOC_QUERYBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (b->index >= bufs.size()) return fail(EINVAL);
      b->length = 640 * 240;
      // A token for mmap rather than a real position: buffer 2 gets 8192, which mmap divides by
      // 4096 to find 2 again.
      b->m.offset = b->index * 4096u;
      return 0;
    }
    case VIDIOC_QBUF:
      // Buffers can be queued before STREAMON whatever framesLeft is. While streaming, giving back
      // the buffer of the last frame already fails, as DQBUF has brought the count to 0.
      if (framesLeft <= 0 && streaming) return fail(ENODEV);
      queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
      return 0;
    case VIDIOC_DQBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      // Tested ahead of the empty queue, so a removed device answers ENODEV and not the EAGAIN
      // that means try later.
      if (framesLeft <= 0) return fail(ENODEV);
      if (queued.empty()) return fail(EAGAIN);
      b->index = queued.front();
      queued.erase(queued.begin());
      b->bytesused = 640 * 240;
      b->flags = 0;
      --framesLeft;
      return 0;
    }
    case VIDIOC_STREAMON: streaming = true; return 0;
    case VIDIOC_STREAMOFF: streaming = false; return 0;
    default: return fail(ENOTTY);
    }
  }
  static void* mmap(size_t length, int, long offset) {
    std::lock_guard<std::mutex> lk(lock);
    const size_t i = static_cast<size_t>(offset) / 4096u;
    // The memory belongs to bufs, which is why munmap has nothing to release.
    return i < bufs.size() && length <= bufs[i].size() ? bufs[i].data() : nullptr;
  }
  static int munmap(void*, size_t) { return 0; }
  static int wait(int, int) {
    // Sleeps before taking the lock, so that other calls are not held up, and paces the frames at
    // about 3 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    std::lock_guard<std::mutex> lk(lock);
    if (framesLeft <= 0) return fail(ENODEV);
    return queued.empty() ? 0 : 1;
  }
};

TEST_F(Unplug, ARemovedV4l2DeviceIsLost) {
  // Without virtual cameras, index 0 is the V4L2 device.
  bvVirtualCameraSetCount(0);
  RemovableCamera::framesLeft = 5;
  // Static, so that the pointer handed over stays valid even if a failed assertion leaves the test
  // early.
  static const BvV4l2Kernel kernel = {RemovableCamera::open,   RemovableCamera::close,
                                      RemovableCamera::ioctl,  RemovableCamera::mmap,
                                      RemovableCamera::munmap, RemovableCamera::wait};
  bvV4l2SetKernel(&kernel);
  {
    Counter cb;
    Running r(0, &cb);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(r.graph) == 1; }));
    // The fifth frame counts although its buffer can no longer be queued again.
    EXPECT_EQ(5, cb.calls.load());
    bvCaptureGraphStop(r.graph);
    EXPECT_EQ(0, bvCaptureGraphRun(r.graph));
  }
  // Stopped while it is still there, it is not lost.
  RemovableCamera::framesLeft = 1000;
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(waitFor([&] { return cb.calls.load() >= 3; }));
  bvCaptureGraphStop(r.graph);
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
  bvV4l2SetKernel(nullptr);
}

} // namespace
