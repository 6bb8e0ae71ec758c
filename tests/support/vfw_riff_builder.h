// Builds RIFF AVI files byte by byte for tests: chunks, lists, stream
// headers, DIB formats and a whole one-stream file, so that each hostile
// case can change exactly one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vfw_test {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as RIFF stores numbers: 0x11223344 is appended as 44 33 22 11.
inline void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Copies exactly four bytes and ignores any terminator, so id must have four readable characters.
inline void putId(Bytes& b, const char* id) {
  b.insert(b.end(), id, id + 4);
}
inline void append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}
// The caller makes sure that at + 3 lies inside the buffer. Each byte is widened before its shift,
// which keeps a top byte of 0x80 or more out of the sign bit of an int.
inline std::uint32_t get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
// Overwrites in place, so the length and all later offsets stay put. Sizes stored elsewhere are
// not adjusted, which lets a test make one field disagree with the rest.
inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
// Offset of the first occurrence of a four-character code, or npos.
inline std::size_t find(const Bytes& b, const char* id, std::size_t from = 0) {
  // Adding 4 to i, rather than subtracting it from the size, keeps buffers shorter than four bytes
  // from wrapping round. Every byte position is tried, so a match may lie inside a payload.
  for (std::size_t i = from; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], id, 4) == 0) return i;
  return std::string::npos;
}

// The size field leaves out the eight header bytes and the padding: 3 data bytes give a size of 3
// and 12 bytes in total.
inline Bytes chunk(const char* id, const Bytes& data) {
  Bytes b;
  putId(b, id);
  put32(b, std::uint32_t(data.size()));
  append(b, data);
  if (data.size() & 1) b.push_back(0);
  return b;
}

// The size includes the four-byte type: 10 bytes of content give 14, and 22 bytes in total. No
// padding is added, as content made of chunk() results is already even.
inline Bytes list(const char* type, const Bytes& content) {
  Bytes b;
  putId(b, "LIST");
  put32(b, std::uint32_t(content.size() + 4));
  putId(b, type);
  append(b, content);
  return b;
}

inline Bytes riff(const char* form, const Bytes& content) {
  Bytes b;
  putId(b, "RIFF");
  put32(b, std::uint32_t(content.size() + 4));
  putId(b, form);
  append(b, content);
  return b;
}

// Yields the 40 header bytes alone. A nonzero colors_used adds no colour table; the caller appends
// one. A negative height keeps its two's complement bits.
inline Bytes dibHeader(std::int32_t w, std::int32_t h, int bits, std::uint32_t compression = 0,
                       std::uint32_t colors_used = 0) {
  Bytes b;
  put32(b, 40);
  put32(b, std::uint32_t(w));
  put32(b, std::uint32_t(h));
  put16(b, 1);
  put16(b, std::uint16_t(bits));
  put32(b, compression);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, colors_used);
  put32(b, 0);
  return b;
}

// The number get32() reads where putId() wrote the same code: "RIFF" gives 0x46464952.
inline std::uint32_t fourcc(const char* s) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// The result is 56 bytes long, with scale at offset 20, rate at 24 and length at 32; inside a strh
// chunk each lies 8 further on.
inline Bytes streamHeader(const char* type, const char* handler, std::uint32_t scale,
                          std::uint32_t rate, std::uint32_t length) {
  Bytes b;
  putId(b, type);
  putId(b, handler);
  put32(b, 0); // flags
  put16(b, 0);
  put16(b, 0);
  put32(b, 0); // initial frames
  put32(b, scale);
  put32(b, rate);
  put32(b, 0); // start
  put32(b, length);
  put32(b, 0); // suggested buffer
  put32(b, 0xFFFFFFFFu);
  put32(b, 0); // sample size
  for (int i = 0; i < 4; ++i)
    put16(b, 0);
  return b;
}

// One file: a header list of the given stream lists, then the frames (id
// and payload) in movi, then an idx1 with offsets from the movi fourcc.
struct Frame {
  std::string id;
  Bytes data;
};

inline Bytes avi(const std::vector<Bytes>& stream_lists, const std::vector<Frame>& frames,
                 bool index = true) {
  Bytes hdrl;
  Bytes avih(56, 0);
  append(hdrl, chunk("avih", avih));
  for (const Bytes& s : stream_lists)
    append(hdrl, s);
  Bytes movi, idx;
  // Starts at 4 to step over the movi type. A first frame of 3 bytes makes a 12-byte chunk, so the
  // second is indexed at 16.
  std::uint32_t offset = 4;
  for (const Frame& f : frames) {
    Bytes c = chunk(f.id.c_str(), f.data);
    putId(idx, f.id.c_str());
    put32(idx, 0x10);
    put32(idx, offset);
    // The payload size without padding, while the offset below advances by the whole padded chunk.
    put32(idx, std::uint32_t(f.data.size()));
    offset += std::uint32_t(c.size());
    append(movi, c);
  }
  Bytes body = list("hdrl", hdrl);
  append(body, list("movi", movi));
  if (index) append(body, chunk("idx1", idx));
  return riff("AVI ", body);
}

// Rate divided by scale is the frame rate, so the defaults give 15000 / 1000 = 15 frames a second.
inline Bytes videoList(const Bytes& format, const char* handler = "DIB ", std::uint32_t length = 0,
                       std::uint32_t scale = 1000, std::uint32_t rate = 15000) {
  Bytes s = chunk("strh", streamHeader("vids", handler, scale, rate, length));
  append(s, chunk("strf", format));
  return list("strl", s);
}

// Mono 16-bit PCM at 8000 Hz: 2 bytes a sample make 16000 bytes a second. The handler literal
// spells out its zeros because putId() reads four bytes.
inline Bytes audioList() {
  Bytes wave;
  put16(wave, 1);
  put16(wave, 1);
  put32(wave, 8000);
  put32(wave, 16000);
  put16(wave, 2);
  put16(wave, 16);
  Bytes s = chunk("strh", streamHeader("auds", "\0\0\0\0", 1, 8000, 0));
  append(s, chunk("strf", wave));
  return list("strl", s);
}

} // namespace vfw_test
