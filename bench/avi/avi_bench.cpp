// Writing and reading 300 frames of 320 x 240 packed RGB, uncompressed and
// Motion JPEG, through the imaging library's AVI format, beside libavformat
// and libavcodec doing the same job in this process: the same frames from
// memory, converted from and to the same bottom-up packed RGB, one thread,
// files in the same memory-backed folder. Each side's file size and, for
// Motion JPEG, its frames' PSNR against the source stand beside the times;
// uncompressed frames must come back exactly, Motion JPEG ones at 30 dB or
// better.
#include "bench/bench_scratch.h"
#include "imaging/zq.h"
#include "imaging/zq_format_factories.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace {
constexpr int W = 320, H = 240, N = 300;
// 320 * 240 * 3 = 230400 bytes, with rows of 960 bytes and no padding between them. Every pointer
// and stride below counts on this tight layout.
constexpr size_t kFrame = size_t(W) * H * 3;
constexpr double kMinPsnr = 30.0;

using Frame = std::vector<unsigned char>;

// The source frames, packed R, G, B, bottom row first.
const std::vector<Frame>& frames() {
  // Built by the first call and kept for the whole run, about 69 MB for 300 frames; later calls
  // only return the reference.
  static const std::vector<Frame> all = [] {
    std::vector<Frame> v;
    for (int k = 0; k < N; ++k) {
      Frame p(kFrame);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          unsigned char* q = &p[(size_t(y) * W + size_t(x)) * 3];
          // The two ramps run exactly from 0 to 255: x = 319 gives 319 * 255 / 319 = 255, and x =
          // 160 gives 127 after integer division.
          q[0] = static_cast<unsigned char>(x * 255 / (W - 1));
          q[1] = static_cast<unsigned char>(y * 255 / (H - 1));
          // The product of cosines stays within -1 and 1, so the value lies between 0.5 and 254.5
          // and the cast cannot overflow. The term 11.0 * k moves the pattern 11 pixels to the
          // right per frame, so neighbouring frames differ.
          q[2] = static_cast<unsigned char>(127.5 + 127.0 * std::cos((x - 11.0 * k) * 0.05) *
                                                        std::cos(y * 0.04));
        }
      v.push_back(std::move(p));
    }
    return v;
  }();
  return all;
}

// One fixed name per side and mode, so a repeated write replaces the same file and the read that
// follows finds it.
std::string path(const char* side, int mjpeg) {
  return bvbench::scratchDir("avi") + "/" + side + (mjpeg ? "_mjpg.avi" : "_raw.avi");
}

// Worst PSNR of the decoded frames against the source (infinity when equal).
struct Quality {
  double worstPsnr = INFINITY;
  bool exact = true;
  // Both arguments must hold kFrame bytes. If every sample were off by one, sq would equal kFrame
  // and the result would be 10 * log10(65025), about 48.1 dB; the 30 dB limit matches a mean
  // squared error of about 65.
  void add(const Frame& got, const Frame& want) {
    double sq = 0;
    for (size_t i = 0; i < kFrame; ++i) {
      const double d = double(got[i]) - double(want[i]);
      sq += d * d;
    }
    // An equal frame would divide by zero below; leaving here keeps worstPsnr and exact as they
    // were.
    if (sq == 0) return;
    exact = false;
    worstPsnr = std::min(worstPsnr, 10.0 * std::log10(255.0 * 255.0 * double(kFrame) / sq));
  }
};

// Fails the benchmark when the frames read back are not good enough, and
// keeps size and quality as counters.
void judge(benchmark::State& st, const std::string& file, int mjpeg, const Quality& q) {
  std::error_code ec;
  // The overload taking an error code does not throw, so a missing file cannot end the whole run
  // here.
  st.counters["file_bytes"] = double(std::filesystem::file_size(file, ec));
  if (mjpeg) {
    st.counters["psnr_dB"] = q.worstPsnr;
    if (q.worstPsnr < kMinPsnr) st.SkipWithError("frames read back below 30 dB");
  } else if (!q.exact) {
    st.SkipWithError("uncompressed frames read back changed");
  }
}

void perFrame(benchmark::State& st) {
  // The rate counts N frames for every iteration and is then inverted, giving time per frame: an
  // iteration of 30 ms shows as 100 microseconds.
  st.counters["per_frame"] = benchmark::Counter(
      double(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- ours ----------------------------------------------------------------

bool writeOurs(const std::string& name, int mjpeg) {
  // readOurs does not register the format itself; it relies on a write having run first, which
  // both benchmarks arrange.
  zqFormatAviRegister();
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "AVI", &err);
  if (!f) return false;
  zqFileSetCompression(f, mjpeg ? "MJPG" : "NONE");
  bool ok = zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE) == 0;
  for (int k = 0; ok && k < N; ++k)
    ok = zqFileWriteImageData(f, frames()[size_t(k)].data()) == 0;
  // Reached after a failed step too, since ok only stops the loop; the file is closed before
  // anyone reads it back.
  zqFileClose(f);
  return ok;
}

// Reads every frame; with a quality record, judges each against the source.
bool readOurs(const std::string& name, Frame& buf, Quality* q) {
  int err = 0;
  ZqFile* f = zqFileOpen(name.c_str(), &err);
  if (!f) return false;
  bool ok =
      f->image_count == N && zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr) == 0;
  for (int k = 0; ok && k < N; ++k) {
    ok = zqFileReadImageData(f, buf.data(), 0, ZQ_PACKED) == 0;
    if (ok && q) q->add(buf, frames()[size_t(k)]);
  }
  zqFileClose(f);
  return ok;
}

// ---- libavformat and libavcodec -------------------------------------------

// Bottom-up packed RGB to and from a codec's picture: the rows are walked
// from the last one up with a negative stride.
struct Scaler {
  SwsContext* sws = nullptr;
  Scaler(AVPixelFormat from, AVPixelFormat to) {
    // Source and target sizes are equal, so only the pixel format changes. A failed call leaves
    // sws null, which writeLibav checks before use.
    sws = sws_getContext(W, H, from, W, H, to, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                         nullptr, nullptr, nullptr);
  }
  ~Scaler() { sws_freeContext(sws); }
  // A copy would free the same context twice.
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;
};

bool writeLibav(const std::string& name, int mjpeg) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "avi", name.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_RAWVIDEO);
  // Each step runs only if the one before succeeded, so a null ctx stands for a failure in any of
  // them.
  AVStream* stream = codec ? avformat_new_stream(oc, nullptr) : nullptr;
  AVCodecContext* ctx = stream ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* pic = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  bool ok = ctx && pic && pkt;
  // For uncompressed video the conversion merely reorders bytes, which is why an exact result can
  // be demanded; the Motion JPEG format halves the chroma in both directions.
  const AVPixelFormat fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_BGR24;
  if (ok) {
    ctx->width = W;
    ctx->height = H;
    ctx->time_base = AVRational{1, 15};
    ctx->pix_fmt = fmt;
    ctx->thread_count = 1;
    if (mjpeg) { // a fixed quantiser, about the size of ours at its default quality
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      ctx->global_quality = FF_QP2LAMBDA * 4;
    }
    // The parameters are copied after opening, when the encoder has settled them, and before the
    // header that stores them is written.
    ok = avcodec_open2(ctx, codec, nullptr) == 0 &&
         avcodec_parameters_from_context(stream->codecpar, ctx) >= 0;
    // Only a request: writing the header may choose another time base, hence the rescaling in
    // drain.
    stream->time_base = ctx->time_base;
  }
  ok = ok && avio_open(&oc->pb, name.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(oc, nullptr) >= 0;
  pic->format = fmt;
  pic->width = W;
  pic->height = H;
  ok = ok && av_frame_get_buffer(pic, 0) == 0;
  Scaler scale(AV_PIX_FMT_RGB24, fmt);
  ok = ok && scale.sws;
  // Writes out every packet the encoder has ready. Running out of packets ends the loop and counts
  // as success; only a failed write returns false.
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      av_packet_rescale_ts(pkt, ctx->time_base, stream->time_base);
      pkt->stream_index = stream->index;
      if (av_interleaved_write_frame(oc, pkt) < 0) return false;
    }
    return true;
  };
  for (int k = 0; ok && k < N; ++k) {
    // The encoder may still hold a reference to the last picture's buffer; this gives pic its own
    // buffer before the pixels are overwritten.
    ok = av_frame_make_writable(pic) == 0;
    // Starts at the last row in memory, offset 239 * 960 = 229440, which is the top of the
    // picture; the stride of -960 then steps back to offset 0.
    const uint8_t* src[1] = {frames()[size_t(k)].data() + size_t(H - 1) * W * 3};
    const int srcStride[1] = {-W * 3};
    ok = ok && sws_scale(scale.sws, src, srcStride, 0, H, pic->data, pic->linesize) == H;
    pic->pts = k;
    ok = ok && avcodec_send_frame(ctx, pic) == 0 && drain();
  }
  // The null frame tells the encoder that input has ended, so the second drain collects what it
  // held back. The trailer must come after the last packet.
  ok = ok && avcodec_send_frame(ctx, nullptr) == 0 && drain() && av_write_trailer(oc) == 0;
  av_packet_free(&pkt);
  av_frame_free(&pic);
  avcodec_free_context(&ctx);
  // Freeing the format context does not close the output, so it is closed first. The stream
  // belongs to oc and goes with it.
  if (oc && oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok;
}

bool readLibav(const std::string& name, Frame& buf, Quality* q) {
  AVFormatContext* ic = nullptr;
  if (avformat_open_input(&ic, name.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(ic, nullptr) >= 0;
  const AVCodec* codec = nullptr;
  // Also picks the matching decoder into codec; a negative index means no usable video stream.
  const int index = ok ? av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0) : -1;
  AVCodecContext* ctx = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* pic = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  ok = ctx && pic && pkt && avcodec_parameters_to_context(ctx, ic->streams[index]->codecpar) >= 0;
  if (ok) {
    ctx->thread_count = 1;
    ok = avcodec_open2(ctx, codec, nullptr) == 0;
  }
  SwsContext* sws = nullptr;
  int got = 0;
  // Takes every frame the decoder has ready, converting each into buf and comparing it at once, as
  // the next one overwrites it.
  auto take = [&] {
    while (avcodec_receive_frame(ctx, pic) == 0) {
      // The pixel format is known only once a frame is decoded; the context is made then and
      // reused while the format stays the same.
      sws = sws_getCachedContext(sws, W, H, AVPixelFormat(pic->format), W, H, AV_PIX_FMT_RGB24,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                 nullptr, nullptr);
      uint8_t* dst[1] = {buf.data() + size_t(H - 1) * W * 3};
      const int dstStride[1] = {-W * 3};
      if (!sws || pic->width != W || pic->height != H ||
          sws_scale(sws, pic->data, pic->linesize, 0, H, dst, dstStride) != H)
        return false;
      // The bound keeps surplus frames from indexing past the source; they are still counted, so
      // the final check rejects the file.
      if (q && got < N) q->add(buf, frames()[size_t(got)]);
      ++got;
    }
    return true;
  };
  // The loop ends alike on end of file and on a read error, so got == N below is what detects a
  // file cut short.
  while (ok && av_read_frame(ic, pkt) >= 0) {
    if (pkt->stream_index == index) ok = avcodec_send_packet(ctx, pkt) == 0 && take();
    av_packet_unref(pkt);
  }
  ok = ok && avcodec_send_packet(ctx, nullptr) == 0 && take() && got == N;
  sws_freeContext(sws);
  av_packet_free(&pkt);
  av_frame_free(&pic);
  avcodec_free_context(&ctx);
  avformat_close_input(&ic);
  return ok;
}

// ---- the benchmarks, the same for both sides ---------------------------------

struct Side {
  const char* name;
  bool (*write)(const std::string& name, int mjpeg);
  bool (*read)(const std::string& name, Frame& buf, Quality* q);
};
const Side kOurs{"ours", writeOurs, readOurs};
const Side kLibav{"libav", writeLibav, readLibav};

void aviWrite(benchmark::State& st, const Side& side) {
  frames(); // made once, outside every timing
  const int mjpeg = int(st.range(0));
  const std::string name = path(side.name, mjpeg);
  for (auto _ : st)
    if (!side.write(name, mjpeg)) st.SkipWithError("write failed");
  // Reading back happens after the timed loop and judges the file left by the last iteration.
  Frame buf(kFrame);
  Quality q;
  if (!side.read(name, buf, &q)) st.SkipWithError("read back failed");
  judge(st, name, mjpeg, q);
  perFrame(st);
}

void aviRead(benchmark::State& st, const Side& side) {
  const int mjpeg = int(st.range(0));
  const std::string name = path(side.name, mjpeg);
  Frame buf(kFrame);
  Quality q;
  // This untimed pass creates the file and fills q, so the timed reads can pass null and carry no
  // comparison cost.
  if (!side.write(name, mjpeg) || !side.read(name, buf, &q)) {
    st.SkipWithError("write or read failed");
    return;
  }
  for (auto _ : st) {
    if (!side.read(name, buf, nullptr)) st.SkipWithError("read failed");
    // Makes the buffer count as used, so the compiler cannot drop the work that fills it.
    benchmark::DoNotOptimize(buf.data());
  }
  judge(st, name, mjpeg, q);
  perFrame(st);
}

void BM_AviWrite_Ours(benchmark::State& st) {
  aviWrite(st, kOurs);
}
void BM_AviWrite_Libav(benchmark::State& st) {
  aviWrite(st, kLibav);
}
void BM_AviRead_Ours(benchmark::State& st) {
  aviRead(st, kOurs);
}
void BM_AviRead_Libav(benchmark::State& st) {
  aviRead(st, kLibav);
}

} // namespace

// Argument 0 runs uncompressed video and 1 runs Motion JPEG.
BENCHMARK(BM_AviWrite_Ours)->ArgName("mjpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviWrite_Libav)->ArgName("mjpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviRead_Ours)->ArgName("mjpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AviRead_Libav)->ArgName("mjpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR); // the full-range JPEG pixel formats draw a warning per frame
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left over is a mistyped option and
  // stops the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
