// The Video for Windows layer on its own: writing a stream call by call,
// reading it back, the index forms other writers use, and the compressors.
#include "platform/vfw.h"
#include "support/vfw_riff_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace vt = vfw_test;

namespace {
// A scratch directory for one test, removed with its contents when the object goes out of scope,
// also when a failed ASSERT leaves the test early.
class Dir {
public:
  Dir() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/bivista-vfw-XXXXXX";
    char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~Dir() {
    // The error_code form keeps remove_all from throwing inside a destructor. The empty path, left
    // when mkdtemp failed, is skipped.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const char* name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A file that cannot be opened reads as no bytes, the same as an empty one.
vt::Bytes readAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return vt::Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const std::string& name, const vt::Bytes& b) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Rate over scale is the frame rate: 15000 / 1000 = 15 frames a second. The 4 by 2 frame matches
// header24().
AVISTREAMINFOA videoInfo() {
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  info.dwScale = 1000;
  info.dwRate = 15000;
  info.rcFrame = RECT{0, 0, 4, 2};
  return info;
}

// A row is 4 pixels of 3 bytes, 12 in all and already a multiple of 4, so it needs no padding. Two
// rows make the 24 bytes used for frames throughout.
BITMAPINFOHEADER header24() {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = 4;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 24;
  return h;
}

TEST(VfwFile, WrittenCallByCallAndReadBack) {
  Dir dir;
  std::string name = dir.file("a.avi");
  AVIFileInit();
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpenA(&file, name.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
  PAVISTREAM s = nullptr, second = nullptr;
  AVISTREAMINFOA info = videoInfo();
  ASSERT_EQ(AVIFileCreateStreamA(file, &s, &info), AVIERR_OK);
  // A file being written holds one stream at a time; the refused call leaves the output pointer
  // null.
  EXPECT_EQ(AVIFileCreateStreamA(file, &second, &info), AVIERR_UNSUPPORTED);
  EXPECT_EQ(second, nullptr);
  unsigned char bits[24];
  // Refused because the stream has no format yet: AVIStreamSetFormat has to come before the first
  // write.
  EXPECT_EQ(AVIStreamWrite(s, 0, 1, bits, 24, 0, nullptr, nullptr), AVIERR_BADFORMAT);
  BITMAPINFOHEADER h = header24();
  ASSERT_EQ(AVIStreamSetFormat(s, 0, &h, sizeof h), AVIERR_OK);
  for (int k = 0; k < 3; ++k) {
    // Each frame gets its own run of values, frame 2 holding 100 to 123, so a mixed-up frame shows
    // in the comparison below.
    for (int i = 0; i < 24; ++i)
      bits[i] = (unsigned char)(k * 50 + i);
    LONG wrote = 0, bytes = 0;
    ASSERT_EQ(AVIStreamWrite(s, k, 1, bits, 24, 0, &wrote, &bytes), AVIERR_OK);
    EXPECT_EQ(wrote, 1);
    EXPECT_EQ(bytes, 24);
  }
  // Frames 0 to 2 are written, so the next is 3, and 7 would leave a gap.
  EXPECT_EQ(AVIStreamWrite(s, 7, 1, bits, 24, 0, nullptr, nullptr), AVIERR_BADPARAM);
  // Setting the same format again in mid-stream is accepted; a changed width is not.
  EXPECT_EQ(AVIStreamSetFormat(s, 3, &h, sizeof h), AVIERR_OK);
  BITMAPINFOHEADER other = h;
  other.biWidth = 8;
  EXPECT_EQ(AVIStreamSetFormat(s, 3, &other, sizeof other), AVIERR_UNSUPPORTED);
  // The file goes first; the stream keeps it alive until its own release.
  EXPECT_EQ(AVIFileRelease(file), 1u);
  EXPECT_EQ(AVIStreamRelease(s), 0u);

  ASSERT_EQ(AVIFileOpenA(&file, name.c_str(), OF_READ, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIFileGetStream(file, &s, streamtypeVIDEO, 0), AVIERR_OK);
  // Streams of a type count from 0, so index 1 lies past the only one.
  EXPECT_EQ(AVIFileGetStream(file, &second, streamtypeVIDEO, 1), AVIERR_NODATA);
  AVISTREAMINFOA back{};
  ASSERT_EQ(AVIStreamInfoA(s, &back, sizeof back), AVIERR_OK);
  EXPECT_EQ(back.fccHandler, info.fccHandler);
  EXPECT_EQ(back.dwScale, 1000u);
  EXPECT_EQ(back.dwRate, 15000u);
  // The length comes from the frames written; videoInfo() left it at zero.
  EXPECT_EQ(back.dwLength, 3u);
  EXPECT_EQ(back.rcFrame.right, 4);
  EXPECT_EQ(back.rcFrame.bottom, 2);
  LONG size = 0;
  // A null buffer only asks for the size, here the 40 bytes of the header without a palette.
  ASSERT_EQ(AVIStreamReadFormat(s, 0, nullptr, &size), AVIERR_OK);
  EXPECT_EQ(size, 40);
  unsigned char small[8];
  LONG small_size = sizeof small;
  EXPECT_EQ(AVIStreamReadFormat(s, 0, small, &small_size), AVIERR_BUFFERTOOSMALL);
  PGETFRAME g = AVIStreamGetFrameOpen(s, nullptr);
  ASSERT_NE(g, nullptr);
  // Valid positions are 0 to 2; both neighbours must give null.
  EXPECT_EQ(AVIStreamGetFrame(g, -1), nullptr);
  EXPECT_EQ(AVIStreamGetFrame(g, 3), nullptr);
  // Read backwards, so that no frame can depend on the one before it having been fetched.
  for (int k = 2; k >= 0; --k) {
    auto* out = static_cast<unsigned char*>(AVIStreamGetFrame(g, k));
    ASSERT_NE(out, nullptr);
    BITMAPINFOHEADER oh;
    // The frame comes as a packed DIB: 40 bytes of header and then the pixels, which is why they
    // are compared from out + 40.
    std::memcpy(&oh, out, sizeof oh);
    EXPECT_EQ(oh.biWidth, 4);
    EXPECT_EQ(oh.biBitCount, 24);
    for (int i = 0; i < 24; ++i)
      ASSERT_EQ(out[40 + i], (unsigned char)(k * 50 + i));
  }
  EXPECT_EQ(AVIStreamGetFrameClose(g), AVIERR_OK);
  AVIStreamRelease(s);
  AVIFileRelease(file);
  AVIFileExit();
}

TEST(VfwFile, OpenModesAndMissingFiles) {
  Dir dir;
  // Starts as a non-null value to prove that a failed open resets it.
  PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
  EXPECT_EQ(AVIFileOpenA(&file, dir.file("none.avi").c_str(), OF_READ, nullptr), AVIERR_FILEOPEN);
  EXPECT_EQ(file, nullptr);
  // Writing is offered only together with OF_CREATE, and OF_CREATE alone is not a valid mode.
  EXPECT_EQ(AVIFileOpenA(&file, dir.file("x.avi").c_str(), OF_WRITE, nullptr), AVIERR_UNSUPPORTED);
  EXPECT_EQ(AVIFileOpenA(&file, dir.file("x.avi").c_str(), OF_CREATE, nullptr), AVIERR_BADFLAGS);
  // An empty name leaves the path of the directory itself, which cannot be opened as a file to
  // write.
  EXPECT_EQ(AVIFileOpenA(&file, dir.file("").c_str(), OF_WRITE | OF_CREATE, nullptr),
            AVIERR_FILEOPEN);
}

TEST(VfwFile, StreamWithoutFormatLeavesNothingBehind) {
  Dir dir;
  std::string name = dir.file("empty.avi");
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpenA(&file, name.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
  PAVISTREAM s = nullptr;
  AVISTREAMINFOA info = videoInfo();
  ASSERT_EQ(AVIFileCreateStreamA(file, &s, &info), AVIERR_OK);
  AVIStreamRelease(s);
  // The slot is free again.
  ASSERT_EQ(AVIFileCreateStreamA(file, &s, &info), AVIERR_OK);
  AVIStreamRelease(s);
  AVIFileRelease(file);
  EXPECT_TRUE(readAll(name).empty());
}

// The value depends on the frame and the byte, so a wrong frame or a shifted read is noticed:
// frame 1 holds 30 to 53 and frame 2 holds 60 to 83.
vt::Bytes frameData(int k) {
  vt::Bytes b(24);
  for (int i = 0; i < 24; ++i)
    b[std::size_t(i)] = (unsigned char)(k * 30 + i);
  return b;
}

// Opens the file through the layer and compares its frames with frameData(). A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectFrames(const std::string& name, int count) {
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpenA(&file, name.c_str(), OF_READ, nullptr), AVIERR_OK);
  PAVISTREAM s = nullptr;
  ASSERT_EQ(AVIFileGetStream(file, &s, streamtypeVIDEO, 0), AVIERR_OK);
  AVISTREAMINFOA info{};
  AVIStreamInfoA(s, &info, sizeof info);
  EXPECT_EQ(info.dwLength, DWORD(count));
  PGETFRAME g = AVIStreamGetFrameOpen(s, nullptr);
  ASSERT_NE(g, nullptr);
  for (int k = 0; k < count; ++k) {
    auto* out = static_cast<unsigned char*>(AVIStreamGetFrame(g, k));
    ASSERT_NE(out, nullptr) << k;
    vt::Bytes want = frameData(k);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out + 40)) << k;
  }
  AVIStreamGetFrameClose(g);
  AVIStreamRelease(s);
  AVIFileRelease(file);
}

TEST(VfwFile, FramesFoundWithoutIndexInsideRecordLists) {
  Dir dir;
  std::string name = dir.file("rec.avi");
  // The main header is all zeros, its frame count included, so the three frames have to be found
  // in the data.
  vt::Bytes hdrl = vt::chunk("avih", vt::Bytes(56, 0));
  vt::append(hdrl, vt::videoList(vt::dibHeader(4, 2, 24)));
  vt::Bytes movi = vt::chunk("00db", frameData(0));
  // Frame 0 lies directly in movi, while 1 and 2 sit one level down in a "rec " list. The JUNK
  // chunk between them must be stepped over and not counted as a frame.
  vt::Bytes rec = vt::chunk("00db", frameData(1));
  vt::append(rec, vt::chunk("JUNK", vt::Bytes(6, 0)));
  vt::append(rec, vt::chunk("00db", frameData(2)));
  vt::append(movi, vt::list("rec ", rec));
  vt::Bytes body = vt::list("hdrl", hdrl);
  vt::append(body, vt::list("movi", movi));
  writeAll(name, vt::riff("AVI ", body));
  expectFrames(name, 3);
}

TEST(VfwFile, IndexCountedFromTheFileStart) {
  Dir dir;
  std::string name = dir.file("abs.avi");
  vt::Bytes b = vt::avi({vt::videoList(vt::dibHeader(4, 2, 24))},
                        {{"00db", frameData(0)}, {"00db", frameData(1)}});
  // Make every offset absolute.
  std::size_t movi = vt::find(b, "movi"), idx = vt::find(b, "idx1") + 8;
  for (std::size_t e = idx; e + 16 <= b.size(); e += 16)
    vt::set32(b, e + 8, vt::get32(b, e + 8) + std::uint32_t(movi));
  writeAll(name, b);
  expectFrames(name, 2);
}

// What the hook should do, handed to it through its user pointer.
struct Answer {
  DWORD handler;
  bool cancel;
};

// Stands in for the user at the compressor dialog: FALSE means cancelled, TRUE takes the handler
// and quality put into choice.
BOOL answer(void* user, LPCSTR, UINT, const BITMAPINFOHEADER*, const VFW_COMPRESSOR_INFO* list,
            int count, VFW_COMPRESSOR_CHOICE* choice) {
  auto* a = static_cast<Answer*>(user);
  if (a->cancel) return FALSE;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0].fccHandler, mmioFOURCC('M', 'J', 'P', 'G'));
  choice->fccHandler = a->handler;
  choice->lQ = 9000;
  return TRUE;
}

TEST(VfwCompressors, OpenOnlyWhatIsInstalled) {
  struct Row {
    DWORD type, handler;
    UINT mode;
    bool opens;
  } rows[] = {
      {ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS, true},
      {ICTYPE_VIDEO, mmioFOURCC('m', 'j', 'p', 'g'), ICMODE_COMPRESS, true},
      {ICTYPE_VIDEO, mmioFOURCC('c', 'v', 'i', 'd'), ICMODE_COMPRESS, false},
      {ICTYPE_VIDEO, mmioFOURCC('D', 'I', 'B', ' '), ICMODE_COMPRESS, false},
      {streamtypeVIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS, false},
      {ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), 7, false},
  };
  // The rows show that the handler code matches in either case, while the type must be
  // ICTYPE_VIDEO. Uncompressed 'DIB ' has no compressor to open.
  for (const Row& r : rows) {
    HIC hic = ICOpen(r.type, r.handler, r.mode);
    EXPECT_EQ(hic != nullptr, r.opens) << std::hex << r.handler;
    if (hic) {
      EXPECT_EQ(ICClose(hic), ICERR_OK);
      EXPECT_EQ(ICClose(hic), -1); // closed handles stay dead
    }
  }
}

TEST(VfwCompressors, ChoiceThroughTheHook) {
  COMPVARS v{};
  EXPECT_FALSE(ICCompressorChoose(nullptr, 0, nullptr, nullptr, &v, nullptr)); // size not set
  v.cbSize = sizeof v;
  // With no hook set the choice falls to uncompressed frames: it succeeds, but no compressor is
  // opened and hic stays null.
  VfwSetChooseHook(nullptr, nullptr);
  ASSERT_TRUE(ICCompressorChoose(nullptr, 0, nullptr, nullptr, &v, nullptr));
  EXPECT_EQ(v.fccHandler, mmioFOURCC('D', 'I', 'B', ' '));
  EXPECT_EQ(v.hic, nullptr);
  EXPECT_EQ(v.dwFlags, DWORD(ICMF_COMPVARS_VALID));

  Answer a{mmioFOURCC('M', 'J', 'P', 'G'), false};
  VfwSetChooseHook(answer, &a);
  ASSERT_TRUE(ICCompressorChoose(nullptr, 0, nullptr, nullptr, &v, nullptr));
  EXPECT_NE(v.hic, nullptr);
  EXPECT_EQ(v.lQ, 9000);
  // Kept aside because ICCompressorFree clears v.hic; closing the copy then fails, which shows
  // that the free had closed it.
  HIC chosen = v.hic;
  ICCompressorFree(&v);
  EXPECT_EQ(v.hic, nullptr);
  EXPECT_EQ(ICClose(chosen), -1);
  // The hook still points at a, so changing the field is enough.
  a.cancel = true;
  EXPECT_FALSE(ICCompressorChoose(nullptr, 0, nullptr, nullptr, &v, nullptr));
  // The hook is global and holds the address of a local, so it is removed before a goes away.
  VfwSetChooseHook(nullptr, nullptr);
}

TEST(VfwCompressors, SequenceMakesStandaloneJpegPictures) {
  COMPVARS v{};
  v.cbSize = sizeof v;
  v.hic = ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS);
  v.lQ = ICQUALITY_DEFAULT;
  ASSERT_NE(v.hic, nullptr);
  BITMAPINFO in{};
  in.bmiHeader = header24();
  in.bmiHeader.biBitCount = 8;
  EXPECT_FALSE(ICSeqCompressFrameStart(&v, &in)); // palette input is not offered
  in.bmiHeader.biBitCount = 24;
  ASSERT_TRUE(ICSeqCompressFrameStart(&v, &in));
  ASSERT_NE(v.lpbiOut, nullptr);
  EXPECT_EQ(v.lpbiOut->bmiHeader.biCompression, mmioFOURCC('M', 'J', 'P', 'G'));
  EXPECT_EQ(v.lpbiOut->bmiHeader.biSize, 40u);
  unsigned char bits[24] = {};
  for (int k = 0; k < 2; ++k) {
    BOOL key = FALSE;
    LONG size = 0;
    auto* out = static_cast<unsigned char*>(ICSeqCompressFrame(&v, 0, bits, &key, &size));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(key);
    // More than 4 bytes, so the start and end markers checked below cannot overlap.
    ASSERT_GT(size, 4);
    // FF D8 opens a JPEG picture and FF D9 closes it. With both present each time, and each frame
    // marked as a key frame, no picture leans on the one before.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    EXPECT_EQ(out[size - 2], 0xFF);
    EXPECT_EQ(out[size - 1], 0xD9);
  }
  EXPECT_EQ(ICSeqCompressFrame(&v, 0, nullptr, nullptr, nullptr), nullptr);
  // Ends the sequence and drops the output format, so later frames are refused. The compressor
  // itself stays open until ICCompressorFree.
  ICSeqCompressFrameEnd(&v);
  EXPECT_EQ(v.lpbiOut, nullptr);
  EXPECT_EQ(ICSeqCompressFrame(&v, 0, bits, nullptr, nullptr), nullptr);
  ICCompressorFree(&v);
}
} // namespace
