// The V4L2 backend against a fake of the kernel interface (no camera exists
// on a test machine): which devices are listed, their formats, format
// switching, memory-mapped streaming with conversion on the streaming thread,
// and a table of driver answers it must not trust.
#include "platform/cameras.h"
#include "platform/cameras_convert.h"
#include "platform/cameras_testing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linux/videodev2.h>
#include <unistd.h>

#include "support/waiting.h"
#include "tests/platform/sample_sink.h"

namespace {

// Drives the V4L2 backend through a table of functions that stand in for the kernel calls and
// answer from devices kept in memory. A test describes a FakeDevice with add(), changes the fields
// that make its driver odd or faulty, and then binds it. Streaming tests go on to connect a graph
// and run it, and the samples end up in the fixture's sink. The backend's streaming thread enters
// the fake while the test thread reads its counters, so the fake functions that touch the device
// list hold fakeLock. Devices are described before they are bound, because their place in the list
// is also their file descriptor.
struct Size {
  uint32_t w, h;
};

// The defaults make a well-behaved YUYV camera of 320 x 240, so a test changes just the answer it
// is about. In the streaming fields -1 means the honest answer.
struct FakeDevice {
  std::string path;
  uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  uint32_t deviceCaps = 0; // used when capabilities has V4L2_CAP_DEVICE_CAPS
  std::string card = "Fake Camera";
  bool fullCard = false; // 32 bytes of card, no terminating zero
  std::vector<uint32_t> formats = {V4L2_PIX_FMT_YUYV};
  // A format without an entry here or in stepwise reports no sizes.
  std::map<uint32_t, std::vector<Size>> sizes = {{V4L2_PIX_FMT_YUYV, {{320, 240}}}};
  // Wins over sizes when a format is in both.
  std::map<uint32_t, v4l2_frmsize_stepwise> stepwise;
  bool endless = false;     // ENUM_FMT and ENUM_FRAMESIZES never end
  bool adjustSizes = false; // S_FMT answers with another size
  // What G_FMT reports. Tests may write to it directly to make a layout that setCurrent would not
  // produce.
  v4l2_pix_format cur{};
  // What the driver answers while streaming.
  int reqCount = -1;      // count REQBUFS grants (-1: as asked)
  // 64 bits wide, so that -1 stays apart from the 32-bit lengths a driver can report.
  int64_t bufLength = -1; // QUERYBUF length (-1: sizeimage)
  bool queryBufFails = false, mmapFails = false, streamOnFails = false;
  int dqIndex = -1;       // index DQBUF reports (-1: the real one)
  int64_t bytesUsed = -1; // bytesused DQBUF reports (-1: the frame's size)
  bool errorFlag = false;
  std::vector<uint8_t> frame; // what each dequeued buffer holds
  // State.
  bool streaming = false;
  // The memory that fakeMmap hands out, so it must not be resized while a mapping is in use.
  std::vector<std::vector<uint8_t>> bufs;
  std::deque<unsigned> queued;
  // mapped counts the mappings still open, dequeued the successful DQBUF calls, and freed the
  // REQBUFS calls that ask for 0 buffers.
  int mapped = 0, dequeued = 0, freed = 0;
};

std::mutex fakeLock;
// Adding a device may move the others in memory, so a reference returned by add() is good until
// the next add().
std::vector<FakeDevice> fakes; // fd = 100 + index

// Descriptor 100 is the first device; 99, or one past the last device, gives null, which the ioctl
// turns into EBADF.
FakeDevice* byFd(int fd) {
  const int i = fd - 100;
  return i >= 0 && i < static_cast<int>(fakes.size()) ? &fakes[static_cast<size_t>(i)] : nullptr;
}

// Bytes per pixel of the packed formats. 0 stands for the rest, planar or compressed, which have
// no such single number.
uint32_t bpp(uint32_t pixfmt) {
  switch (pixfmt) {
  case V4L2_PIX_FMT_YUYV: return 2;
  case V4L2_PIX_FMT_RGB24:
  case V4L2_PIX_FMT_BGR24: return 3;
  case V4L2_PIX_FMT_XBGR32: return 4;
  default: return 0;
  }
}

void setCurrent(FakeDevice& d, uint32_t pixfmt, uint32_t w, uint32_t h) {
  d.cur = v4l2_pix_format{};
  d.cur.pixelformat = pixfmt;
  d.cur.width = w;
  d.cur.height = h;
  d.cur.bytesperline = w * bpp(pixfmt);
  // YUYV at 320 x 240 gives rows of 640 bytes and an image of 153600. MJPEG at 640 x 480 gets a
  // row length of 0 and an image size of 307200, one byte per pixel.
  d.cur.sizeimage = bpp(pixfmt) ? d.cur.bytesperline * h : w * h;
}

int fail(int e) {
  errno = e;
  return -1;
}

int fakeOpen(const char* path, int) {
  std::lock_guard<std::mutex> lk(fakeLock);
  for (size_t i = 0; i < fakes.size(); ++i)
    if (fakes[i].path == path) return 100 + static_cast<int>(i);
  // Gaps in the numbering of the nodes look to the backend like device files that do not exist.
  return fail(ENOENT);
}

int fakeClose(int) {
  return 0;
}

int fakeIoctl(int fd, unsigned long req, void* arg) {
  // Held for the whole request, so a reader on the test thread sees the state before or after a
  // request and not halfway.
  std::lock_guard<std::mutex> lk(fakeLock);
  FakeDevice* d = byFd(fd);
  if (!d) return fail(EBADF);
  switch (req) {
  case VIDIOC_QUERYCAP: {
    auto* c = static_cast<v4l2_capability*>(arg);
    *c = v4l2_capability{};
    // A shorter name is ended by the zeros of the cleared struct. A name of 32 bytes or more fills
    // the field and has no terminator, as with fullCard.
    std::memcpy(c->card, d->card.data(), std::min(d->card.size(), sizeof c->card));
    if (d->fullCard) std::memset(c->card, 'X', sizeof c->card);
    c->capabilities = d->capabilities;
    c->device_caps = d->deviceCaps;
    return 0;
  }
  case VIDIOC_ENUM_FMT: {
    auto* f = static_cast<v4l2_fmtdesc*>(arg);
    // Ignores the index and never answers EINVAL, so a caller that waits for the end of the list
    // would not stop.
    if (d->endless) {
      f->pixelformat = V4L2_PIX_FMT_YUYV;
      return 0;
    }
    if (f->index >= d->formats.size()) return fail(EINVAL);
    f->pixelformat = d->formats[f->index];
    return 0;
  }
  case VIDIOC_ENUM_FRAMESIZES: {
    auto* s = static_cast<v4l2_frmsizeenum*>(arg);
    if (d->endless) {
      s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
      // The width grows with the index, so the sizes differ and dropping duplicates would not end
      // the list either.
      s->discrete.width = 16 + s->index;
      s->discrete.height = 16;
      return 0;
    }
    auto st = d->stepwise.find(s->pixel_format);
    if (st != d->stepwise.end()) {
      // A range is a single answer at index 0, in place of a list of sizes.
      if (s->index > 0) return fail(EINVAL);
      s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
      s->stepwise = st->second;
      return 0;
    }
    auto it = d->sizes.find(s->pixel_format);
    if (it == d->sizes.end() || s->index >= it->second.size()) return fail(EINVAL);
    s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    s->discrete.width = it->second[s->index].w;
    s->discrete.height = it->second[s->index].h;
    return 0;
  }
  case VIDIOC_G_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    f->fmt.pix = d->cur;
    return 0;
  }
  case VIDIOC_S_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    // As with a real driver, the format is fixed while streaming.
    if (d->streaming) return fail(EBUSY);
    // The request succeeds with half the size, 320 x 240 becoming 160 x 120. V4L2 lets a driver
    // adjust a format, so the caller has to read the answer back.
    const uint32_t w = d->adjustSizes ? f->fmt.pix.width / 2 : f->fmt.pix.width;
    const uint32_t h = d->adjustSizes ? f->fmt.pix.height / 2 : f->fmt.pix.height;
    setCurrent(*d, f->fmt.pix.pixelformat, w, h);
    f->fmt.pix = d->cur;
    return 0;
  }
  case VIDIOC_REQBUFS: {
    auto* r = static_cast<v4l2_requestbuffers*>(arg);
    // A count of 0 gives the buffers back; the tests read freed to see that this was done.
    if (r->count == 0) {
      d->bufs.clear();
      d->queued.clear();
      ++d->freed;
      return 0;
    }
    if (d->reqCount >= 0) r->count = static_cast<uint32_t>(d->reqCount);
    // The caller is still told the full number granted, but at most 64 buffers are really made, so
    // a claim of 1000 costs little. The 64 spare bytes keep a read just past the frame inside
    // memory the fake owns.
    d->bufs.assign(std::min<uint32_t>(r->count, 64), std::vector<uint8_t>(d->cur.sizeimage + 64));
    return 0;
  }
  case VIDIOC_QUERYBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    if (d->queryBufFails || b->index >= d->bufs.size()) return fail(EINVAL);
    b->length = d->bufLength >= 0 ? static_cast<uint32_t>(d->bufLength) : d->cur.sizeimage;
    // The offset is the buffer's number times 4096, which fakeMmap divides out again.
    b->m.offset = b->index * 4096u;
    return 0;
  }
  case VIDIOC_QBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    if (b->index >= d->bufs.size()) return fail(EINVAL);
    d->queued.push_back(b->index);
    return 0;
  }
  case VIDIOC_DQBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    // The same answer a non-blocking device gives when no frame is ready.
    if (!d->streaming || d->queued.empty()) return fail(EAGAIN);
    const unsigned i = d->queued.front();
    d->queued.pop_front();
    std::vector<uint8_t>& buf = d->bufs[i];
    // Cut to the buffer's size, so a frame longer than sizeimage + 64 bytes arrives incomplete.
    std::memcpy(buf.data(), d->frame.data(), std::min(buf.size(), d->frame.size()));
    // The real buffer has left the queue even when another index is reported.
    b->index = d->dqIndex >= 0 ? static_cast<uint32_t>(d->dqIndex) : i;
    b->bytesused = d->bytesUsed >= 0 ? static_cast<uint32_t>(d->bytesUsed)
                                     : static_cast<uint32_t>(d->frame.size());
    b->flags = d->errorFlag ? V4L2_BUF_FLAG_ERROR : 0;
    ++d->dequeued;
    return 0;
  }
  case VIDIOC_STREAMON:
    if (d->streamOnFails) return fail(EIO);
    d->streaming = true;
    return 0;
  case VIDIOC_STREAMOFF:
    d->streaming = false;
    // STREAMOFF takes back the queued buffers as V4L2 does, but their memory stays until REQBUFS
    // with 0.
    d->queued.clear();
    return 0;
  default: return fail(ENOTTY);
  }
}

void* fakeMmap(size_t length, int fd, long offset) {
  std::lock_guard<std::mutex> lk(fakeLock);
  FakeDevice* d = byFd(fd);
  if (!d || d->mmapFails) return nullptr;
  const size_t i = static_cast<size_t>(offset) / 4096u;
  // Refuses a length beyond the real buffer, so a claimed length of a gigabyte cannot be mapped.
  if (i >= d->bufs.size() || length > d->bufs[i].size()) return nullptr;
  ++d->mapped;
  return d->bufs[i].data();
}

// The address is not compared: the call takes one mapping off the first device that has any. That
// is exact enough here, as these tests stream from one device at a time.
int fakeMunmap(void*, size_t) {
  std::lock_guard<std::mutex> lk(fakeLock);
  for (FakeDevice& d : fakes) {
    if (d.mapped > 0) {
      --d.mapped;
      return 0;
    }
  }
  return -1;
}

int fakeWait(int fd, int timeoutMs) {
  {
    std::lock_guard<std::mutex> lk(fakeLock);
    FakeDevice* d = byFd(fd);
    if (!d) return -1;
    if (d->streaming && !d->queued.empty()) {
      // Pace the fake at about 200 frames a second.
    } else {
      timeoutMs = std::min(timeoutMs, 5);
    }
  }
  // Sleeps without the lock, so that requests and the test's own reads go on meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
  std::lock_guard<std::mutex> lk(fakeLock);
  // Looked up again because the stream may have been stopped during the sleep, and then the answer
  // must be 0, nothing ready.
  FakeDevice* d = byFd(fd);
  return d && d->streaming && !d->queued.empty() ? 1 : 0;
}

// Filled by position, so the order must match the members of BvV4l2Kernel.
const BvV4l2Kernel kFake = {fakeOpen, fakeClose, fakeIoctl, fakeMmap, fakeMunmap, fakeWait};

using Sink = capture_test::SampleSink;

class V4l2 : public ::testing::Test {
protected:
  void SetUp() override {
    bvCaptureTestReset();
    // Without virtual cameras, device 0 is the first fake that qualifies.
    bvVirtualCameraSetCount(0);
    std::lock_guard<std::mutex> lk(fakeLock);
    fakes.clear();
    bvV4l2SetKernel(&kFake);
  }
  void TearDown() override {
    // The graph goes before its device, and both before the fakes are cleared, because letting go
    // of them can still call into the fake and its buffers.
    if (graph) bvCaptureGraphDestroy(graph);
    if (dev) bvCaptureReleaseDevice(dev);
    bvCaptureTestReset();
    std::lock_guard<std::mutex> lk(fakeLock);
    fakes.clear();
  }
  // Takes no lock, so it is for the time before anything streams.
  FakeDevice& add(const std::string& path) {
    fakes.emplace_back();
    fakes.back().path = path;
    setCurrent(fakes.back(), V4L2_PIX_FMT_YUYV, 320, 240);
    return fakes.back();
  }
  FakeDevice& fake(size_t i) { return fakes[i]; }
  // Binds device 0 into a graph with the sink; returns whether it connected.
  bool connect() {
    dev = bvCaptureBindDevice(0);
    if (!dev) return false;
    graph = bvCaptureGraphCreate();
    if (!bvCaptureGraphAddSource(graph, dev)) return false;
    if (!bvCaptureGraphConnect(graph)) return false;
    bvCaptureGraphSetCallback(graph, &sink);
    return true;
  }
  int mapped() {
    std::lock_guard<std::mutex> lk(fakeLock);
    return fakes[0].mapped;
  }
  int dequeued() {
    std::lock_guard<std::mutex> lk(fakeLock);
    return fakes[0].dequeued;
  }

  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  Sink sink;
};

// Even bytes are luma, rising from 16 to 215 and starting over: byte 0 is 16, byte 2 is 17, byte
// 398 is 215, byte 400 is 16 again. Odd bytes are chroma at the neutral 128, so the picture is
// grey.
std::vector<uint8_t> yuyvFrame(int w, int h) {
  std::vector<uint8_t> f(static_cast<size_t>(w) * h * 2);
  for (size_t i = 0; i < f.size(); ++i)
    f[i] = static_cast<uint8_t>(i % 2 ? 128 : 16 + (i / 2) % 200);
  return f;
}

std::vector<std::string> listed() {
  BvCaptureDeviceName names[8];
  // The loop below is bounded by the array as well as by the returned count, which may be larger
  // than the number of names that fit.
  const int n = bvCaptureEnumDevices(names, 8);
  std::vector<std::string> out;
  for (int i = 0; i < n && i < 8; ++i)
    out.push_back(names[i].friendlyName);
  return out;
}

TEST_F(V4l2, ListsDevicesThatCaptureAndStream) {
  add("/dev/video0").card = "Cam A";
  add("/dev/video1").capabilities = V4L2_CAP_VIDEO_CAPTURE; // no streaming
  FakeDevice& out = add("/dev/video2");                     // an output node of a capture device
  out.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
  out.deviceCaps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
  FakeDevice& node = add("/dev/video3"); // the node's own caps decide
  node.capabilities = V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
  node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  node.card = "Caf\xc3\xa9 \xe2\x82\xac"; // UTF-8: e acute and the euro sign
  add("/dev/video7").fullCard = true;
  add("/dev/video9").card = "";
  bvVirtualCameraSetCount(1);
  // Video1 and video2 are missing, the latter because its own capabilities name output and not
  // capture. The e acute becomes the single byte e9 and the euro sign a question mark, the full
  // card ends after 32 characters, and an empty card gives way to the path. Virtual cameras follow
  // the real ones.
  EXPECT_EQ((std::vector<std::string>{"Cam A", "Caf\xe9 ?", std::string(32, 'X'), "/dev/video9",
                                      "Virtual Camera 1"}),
            listed());
}

TEST_F(V4l2, BindsByPositionAmongTheListed) {
  // Not a capture device, so it takes up no position and index 0 means /dev/video4.
  add("/dev/video0").capabilities = 0;
  add("/dev/video4").card = "Second";
  // With no array the call just counts.
  ASSERT_EQ(1, bvCaptureEnumDevices(nullptr, 0));
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  EXPECT_EQ(nullptr, bvCaptureBindDevice(1));
  EXPECT_EQ(nullptr, bvCaptureBindDevice(-1));
  EXPECT_EQ(0, bvCaptureHasVfwDialogs(dev));
  // Its formats have a page; a device that lists no controls has no other.
  for (int o = 0; o < BV_PAGES_OBJECT_COUNT; ++o)
    EXPECT_EQ(o == BV_PAGES_STREAM_CONFIG ? 1 : 0, bvCaptureHasPropertyPages(dev, o)) << o;
  EXPECT_EQ(1, bvCaptureHasPin(dev, BV_PIN_CAPTURE));
  EXPECT_EQ(0, bvCaptureHasPin(dev, BV_PIN_VIDEOPORT));
}

TEST_F(V4l2, FormatsAreConvertibleFormatsTimesSizes) {
  FakeDevice& d = add("/dev/video0");
  d.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_RGB24};
  // A width of 0 and one of 20000 are out of range and must not become capabilities, so YUYV
  // contributes two entries.
  d.sizes = {{V4L2_PIX_FMT_YUYV, {{640, 480}, {320, 240}, {0, 10}, {20000, 10}}},
             {V4L2_PIX_FMT_NV12, {{320, 240}}},
             {V4L2_PIX_FMT_RGB24, {{320, 240}}}};
  // Widths from 16 to 1920 and heights from 16 to 1080, both in steps of 16. The largest height on
  // the step is 16 + 66 * 16 = 1072, which is why the last size expected is 1920 x 1072.
  d.stepwise[V4L2_PIX_FMT_MJPEG] = v4l2_frmsize_stepwise{16, 1920, 16, 16, 1080, 16};
  setCurrent(d, V4L2_PIX_FMT_MJPEG, 640, 480);
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  struct Want {
    GUID subtype;
    int w, h;
  };
  const GUID yuy2 = bvFourccSubtype(BV_FOURCC('Y', 'U', 'Y', '2'));
  const GUID mjpg = bvFourccSubtype(BV_FOURCC('M', 'J', 'P', 'G'));
  const GUID nv12 = bvFourccSubtype(BV_FOURCC('N', 'V', '1', '2'));
  // The order is that of the device's format list, with the sizes of a format kept together.
  std::vector<Want> want = {{yuy2, 640, 480}, {yuy2, 320, 240}, {nv12, 320, 240}};
  // The range: its smallest size, the usual sizes on its step of 16, and
  // its largest on the step.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{16, 16},
                                                      {176, 144},
                                                      {320, 240},
                                                      {352, 288},
                                                      {640, 480},
                                                      {720, 480},
                                                      {720, 576},
                                                      {800, 448},
                                                      {848, 480},
                                                      {1024, 576},
                                                      {1024, 768},
                                                      {1280, 720},
                                                      {1280, 960},
                                                      {1280, 1024},
                                                      {1920, 1072}})
    want.push_back({mjpg, w, h});
  want.push_back({MEDIASUBTYPE_RGB24, 320, 240});
  const int n = static_cast<int>(want.size());
  ASSERT_EQ(n, bvCaptureCapabilityCount(dev));
  for (int i = 0; i < n; ++i) {
    BvCaptureMediaType mt{};
    ASSERT_EQ(1, bvCaptureGetStreamCaps(dev, i, &mt));
    EXPECT_TRUE(bvGuidEqual(want[i].subtype, mt.subtype)) << i;
    EXPECT_EQ(BV_FORMAT_VIDEOINFO, mt.formatType);
    EXPECT_EQ(want[i].w, mt.width) << i;
    EXPECT_EQ(want[i].h, mt.height) << i;
  }
  BvCaptureMediaType mt{};
  // Valid indexes run from 0 to n - 1.
  EXPECT_EQ(0, bvCaptureGetStreamCaps(dev, n, &mt));
  EXPECT_EQ(0, bvCaptureGetStreamCaps(dev, -1, &mt));
  ASSERT_EQ(1, bvCaptureGetFormat(dev, &mt));
  // The current format is the one the device already had, not the first capability.
  EXPECT_TRUE(bvGuidEqual(bvFourccSubtype(BV_FOURCC('M', 'J', 'P', 'G')), mt.subtype));
  EXPECT_EQ(640, mt.width);
}

TEST_F(V4l2, EndlessDriverListsAreBounded) {
  add("/dev/video0").endless = true;
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  EXPECT_GT(bvCaptureCapabilityCount(dev), 0);
  // The fake would go on for ever, so the limit has to come from the backend; without it the bind
  // or the count would hang.
  EXPECT_LE(bvCaptureCapabilityCount(dev), 128);
}

TEST_F(V4l2, SetFormatAppliesOnlyWhatTheDriverTakes) {
  FakeDevice& d = add("/dev/video0");
  d.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_BGR24};
  d.sizes = {{V4L2_PIX_FMT_YUYV, {{320, 240}}}, {V4L2_PIX_FMT_BGR24, {{160, 120}}}};
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  ASSERT_EQ(1, bvCaptureSetFormat(dev, 1));
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(dev, &mt));
  // V4L2's BGR24 and the RGB24 media subtype both store blue first, so the one is reported as the
  // other.
  EXPECT_TRUE(bvGuidEqual(MEDIASUBTYPE_RGB24, mt.subtype));
  EXPECT_EQ(160, mt.width);
  EXPECT_EQ(0, bvCaptureSetFormat(dev, 2));
  EXPECT_EQ(0, bvCaptureSetFormat(dev, -1));
  {
    std::lock_guard<std::mutex> lk(fakeLock);
    fakes[0].adjustSizes = true;
  }
  // The request itself succeeds, yet a size other than the one asked for has to count as a
  // failure.
  EXPECT_EQ(0, bvCaptureSetFormat(dev, 0)); // the driver made it 160 x 120
}

TEST_F(V4l2, StreamsConvertedFramesAndCleansUpOnStop) {
  FakeDevice& d = add("/dev/video0");
  d.frame = yuyvFrame(320, 240);
  // A copy of its own, so the comparison below needs neither the lock nor the fake.
  const std::vector<uint8_t> frame = d.frame;
  ASSERT_TRUE(connect());
  int w = 0, h = 0;
  ASSERT_EQ(1, bvCaptureGraphConnectedSize(graph, &w, &h));
  EXPECT_EQ(320, w);
  EXPECT_EQ(240, h);
  ASSERT_EQ(1, bvCaptureGraphRun(graph));
  // The buffers are mapped by the time the run call returns.
  EXPECT_EQ(4, mapped());
  ASSERT_TRUE(sink.waitFor(3));
  bvCaptureGraphStop(graph);
  std::vector<uint8_t> want(320 * 240 * 3);
  // The expected picture comes from the same converter, so this test is about the way from buffer
  // to sample, not about the colour arithmetic.
  ASSERT_EQ(1, bvConvertFrame(BV_PIX_YUYV, frame.data(), frame.size(), 320, 240, 0, want.data(),
                              want.size()));
  const size_t n = sink.count();
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(want, sink.samples[i]) << i;
  EXPECT_EQ(0, mapped());
  // Several of the fake's 5 ms waits, long enough for a streaming thread still alive to deliver
  // again.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(n, sink.count()); // nothing after the stop
  std::lock_guard<std::mutex> lk(fakeLock);
  EXPECT_FALSE(fakes[0].streaming);
  EXPECT_GE(fakes[0].freed, 1);
}

TEST_F(V4l2, PaddedRgbRowsAndOneShot) {
  FakeDevice& d = add("/dev/video0");
  d.formats = {V4L2_PIX_FMT_RGB24};
  d.sizes = {{V4L2_PIX_FMT_RGB24, {{2, 2}}}};
  setCurrent(d, V4L2_PIX_FMT_RGB24, 2, 2);
  // Two pixels take 6 bytes and 2 more pad the row to 8, giving 16 for the two rows. This has to
  // follow setCurrent, which would set a row of 6.
  d.cur.bytesperline = 8;
  d.cur.sizeimage = 16;
  d.frame = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  ASSERT_TRUE(connect());
  bvCaptureGraphSetOneShot(graph, 1);
  ASSERT_EQ(1, bvCaptureGraphRun(graph));
  ASSERT_TRUE(sink.waitFor(1));
  // Waiting for more frames than the one sample shows that the one-shot mode, and not a lack of
  // frames, kept the count at 1.
  bvtest::waitUntil([&] { return dequeued() >= 4; });
  EXPECT_GE(dequeued(), 4); // the driver went on delivering
  bvCaptureGraphStop(graph);
  ASSERT_EQ(1u, sink.count());
  // The lower row comes first, red and blue change places and the padding is gone: the source row
  // 7 8 9, 10 11 12 becomes 9 8 7, 12 11 10.
  EXPECT_EQ((std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}), sink.samples[0]);
}

TEST_F(V4l2, MotionJpegFramesAreDecoded) {
  ASSERT_EQ(0, access("/usr/bin/ffmpeg", X_OK)) << "ffmpeg makes the camera's JPEG frames";
  char dir[] = "/tmp/bv_v4l2_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string jpgPath = std::string(dir) + "/f.jpg";
  ASSERT_EQ(0, std::system(
                   ("/usr/bin/ffmpeg -y -v error -f lavfi -i testsrc=size=32x16:rate=1 -frames:v 1 "
                    "-c:v mjpeg -pix_fmt yuvj422p " +
                    jpgPath + " >/dev/null 2>&1")
                       .c_str()));
  std::ifstream f(jpgPath, std::ios::binary);
  std::vector<uint8_t> jpg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Removed as soon as the picture is in memory, so a later failed assertion leaves no files
  // behind.
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  ASSERT_GT(jpg.size(), 100u);
  FakeDevice& d = add("/dev/video0");
  d.formats = {V4L2_PIX_FMT_MJPEG};
  d.sizes = {{V4L2_PIX_FMT_MJPEG, {{32, 16}}}};
  setCurrent(d, V4L2_PIX_FMT_MJPEG, 32, 16);
  // setCurrent allows a compressed frame one byte per pixel, 512 here, and DQBUF would cut a
  // larger JPEG at 512 + 64 bytes. 1536 leaves it room.
  d.cur.sizeimage = 32 * 16 * 3;
  d.frame = jpg;
  ASSERT_TRUE(connect());
  ASSERT_EQ(1, bvCaptureGraphRun(graph));
  ASSERT_TRUE(sink.waitFor(2));
  bvCaptureGraphStop(graph);
  std::vector<uint8_t> want(32 * 16 * 3);
  ASSERT_EQ(
      1, bvConvertFrame(BV_PIX_MJPEG, jpg.data(), jpg.size(), 32, 16, 0, want.data(), want.size()));
  EXPECT_EQ(want, sink.samples[0]);
  EXPECT_EQ(want, sink.samples[1]);
}

TEST_F(V4l2, RunFailsCleanlyOnBadBufferAnswers) {
  // Each entry spoils one answer given between asking for buffers and starting the stream. The
  // short buffer is 153599 bytes, one less than a frame needs.
  const struct {
    const char* what;
    void (*set)(FakeDevice&);
  } cases[] = {
      {"no buffers granted", [](FakeDevice& d) { d.reqCount = 0; }},
      {"a thousand buffers granted", [](FakeDevice& d) { d.reqCount = 1000; }},
      {"buffer shorter than a frame", [](FakeDevice& d) { d.bufLength = 320 * 240 * 2 - 1; }},
      {"buffer of a gigabyte", [](FakeDevice& d) { d.bufLength = int64_t(1) << 30; }},
      {"buffer query fails", [](FakeDevice& d) { d.queryBufFails = true; }},
      {"mapping fails", [](FakeDevice& d) { d.mmapFails = true; }},
      {"stream-on fails", [](FakeDevice& d) { d.streamOnFails = true; }},
  };
  for (const auto& c : cases) {
    // Every case gets a fresh fake and fixture, so that no fault carries over to the next.
    TearDown();
    SetUp();
    FakeDevice& d = add("/dev/video0");
    d.frame = yuyvFrame(320, 240);
    c.set(d);
    // Connecting must still work, since the faults lie in answers that are first asked for when
    // the graph runs.
    ASSERT_TRUE(connect()) << c.what;
    EXPECT_EQ(0, bvCaptureGraphRun(graph)) << c.what;
    EXPECT_EQ(0, bvCaptureGraphIsRunning(graph)) << c.what;
    // Stream-on fails after the buffers were mapped, so a count of 0 shows that the failed run
    // undid its own work.
    EXPECT_EQ(0, mapped()) << c.what;
    bvCaptureGraphStop(graph);
    bvCaptureGraphDestroy(graph);
    // Cleared so that the next TearDown does not destroy the graph a second time.
    graph = nullptr;
  }
}

TEST_F(V4l2, UntrustworthyFramesAreNotDelivered) {
  // These drivers start normally and go wrong frame by frame. The sizes sit close to the limit of
  // 153600 bytes: one byte more, and one pixel (2 bytes) less.
  const struct {
    const char* what;
    void (*set)(FakeDevice&);
  } cases[] = {
      {"more bytes used than the buffer holds",
       [](FakeDevice& d) { d.bytesUsed = 320 * 240 * 2 + 1; }},
      {"fewer bytes than a frame", [](FakeDevice& d) { d.bytesUsed = 320 * 240 * 2 - 2; }},
      {"no bytes", [](FakeDevice& d) { d.bytesUsed = 0; }},
      {"error flag", [](FakeDevice& d) { d.errorFlag = true; }},
      {"index of no buffer", [](FakeDevice& d) { d.dqIndex = 9; }},
      {"JPEG frame that is not one",
       [](FakeDevice& d) {
         d.formats = {V4L2_PIX_FMT_MJPEG};
         d.sizes = {{V4L2_PIX_FMT_MJPEG, {{320, 240}}}};
         setCurrent(d, V4L2_PIX_FMT_MJPEG, 320, 240);
         // 5000 bytes fit in the 76800 that setCurrent allows, so it is the content that gets the
         // frame refused and not its length.
         d.frame.assign(5000, 0xFF);
       }},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    FakeDevice& d = add("/dev/video0");
    d.frame = yuyvFrame(320, 240);
    c.set(d);
    ASSERT_TRUE(connect()) << c.what;
    ASSERT_EQ(1, bvCaptureGraphRun(graph)) << c.what;
    // One bad buffer must have come; a few more, if they come soon, are
    // more chances to see one handed over.
    bvtest::waitUntil([&] { return dequeued() >= 1; });
    // Buffer 9 was not granted, so it cannot be queued again, and this case cannot count on more
    // frames after the first. For the others the second wait may run out without failing the test.
    if (std::string(c.what) != "index of no buffer")
      bvtest::waitUntil([&] { return dequeued() >= 3; }, std::chrono::seconds(1));
    EXPECT_GE(dequeued(), 1) << c.what;
    bvCaptureGraphStop(graph);
    // Read after the stop, when a late sample can no longer slip past the check.
    EXPECT_EQ(0u, sink.count()) << c.what;
    EXPECT_EQ(0, mapped()) << c.what;
    bvCaptureGraphDestroy(graph);
    graph = nullptr;
  }
}

TEST_F(V4l2, ConnectRefusesFormatsItCannotConvert) {
  const struct {
    const char* what;
    void (*set)(FakeDevice&);
  } cases[] = {
      {"row stride below the width", [](FakeDevice& d) { d.cur.bytesperline = 320 * 2 - 2; }},
      {"zero width", [](FakeDevice& d) { d.cur.width = 0; }},
      {"width over the limit",
       [](FakeDevice& d) {
         // The row length is raised along with the width, 20000 pixels of 2 bytes, so that the
         // width alone is at fault.
         d.cur.width = 20000;
         d.cur.bytesperline = 40000;
       }},
      {"only a pixel format without converter",
       [](FakeDevice& d) {
         d.formats = {V4L2_PIX_FMT_H264};
         d.sizes = {{V4L2_PIX_FMT_H264, {{320, 240}}}};
         // The current format has to change too, or the graph could still connect with the YUYV
         // layout that add() set.
         d.cur.pixelformat = V4L2_PIX_FMT_H264;
       }},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    c.set(add("/dev/video0"));
    dev = bvCaptureBindDevice(0);
    // Binding does not judge the format; the refusal is expected from the connect call.
    ASSERT_NE(nullptr, dev) << c.what;
    graph = bvCaptureGraphCreate();
    ASSERT_EQ(1, bvCaptureGraphAddSource(graph, dev));
    EXPECT_EQ(0, bvCaptureGraphConnect(graph)) << c.what;
    // A graph that did not connect must not run either.
    EXPECT_EQ(0, bvCaptureGraphRun(graph)) << c.what;
  }
}

} // namespace
