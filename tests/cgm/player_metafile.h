// Test helper: builds small binary metafiles element by element (16-bit
// integers and VDC, 8-bit colour indices, the start-of-play precisions) and
// writes them into a temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class MetafileBytes {
public:
  using Bytes = std::vector<unsigned char>;

  // One element with its parameters, in the short or the long form.
  MetafileBytes& element(int cls, int id, const Bytes& params = {}) {
    const size_t n = params.size();
    const unsigned head = (unsigned)(cls << 12) | (unsigned)(id << 5);
    if (n < 31) {
      word(head | (unsigned)n);
      bytes.insert(bytes.end(), params.begin(), params.end());
      if (n & 1) bytes.push_back(0);
      return *this;
    }
    word(head | 31u);
    for (size_t at = 0; at < n || at == 0;) {
      const size_t part = n - at > 32766 ? 32766 : n - at;
      word((unsigned)part | (at + part < n ? 0x8000u : 0u));
      bytes.insert(bytes.end(), params.begin() + (long)at, params.begin() + (long)(at + part));
      if (part & 1) bytes.push_back(0);
      at += part;
      if (part == 0) break;
    }
    return *this;
  }

  static Bytes i16(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
      out.push_back((unsigned char)((v >> 8) & 0xFF));
      out.push_back((unsigned char)(v & 0xFF));
    }
    return out;
  }
  static Bytes u8(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
      out.push_back((unsigned char)v);
    return out;
  }
  static Bytes str(const std::string& s) {
    Bytes out{(unsigned char)s.size()};
    out.insert(out.end(), s.begin(), s.end());
    return out;
  }
  static Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
      out.insert(out.end(), p.begin(), p.end());
    return out;
  }

  // Common elements.
  MetafileBytes& begin(const std::string& name = "test") { return element(0, 1, str(name)); }
  MetafileBytes& picture(const std::string& name = "p") {
    element(0, 3, str(name));
    return *this;
  }
  MetafileBytes& body() { return element(0, 4); }
  MetafileBytes& endPicture() { return element(0, 5); }
  MetafileBytes& end() { return element(0, 2); }
  MetafileBytes& vdcExtent(int x1, int y1, int x2, int y2) {
    return element(2, 6, i16({x1, y1, x2, y2}));
  }
  MetafileBytes& line(std::initializer_list<int> xy) { return element(4, 1, i16(xy)); }

  // Writes the bytes to a new temporary file and returns its name.
  std::string file() const {
    char name[] = "/tmp/bivista-player-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
      close(fd);
      return "";
    }
    close(fd);
    return name;
  }

  Bytes bytes;

private:
  void word(unsigned w) {
    bytes.push_back((unsigned char)(w >> 8));
    bytes.push_back((unsigned char)(w & 0xFF));
  }
};

// Removes the file when it goes out of scope.
struct TempFile {
  std::string name;
  explicit TempFile(std::string n) : name(std::move(n)) {}
  ~TempFile() {
    if (!name.empty()) unlink(name.c_str());
  }
  const char* c_str() const { return name.c_str(); }
};

inline std::string textFile(const std::string& text) {
  MetafileBytes m;
  m.bytes.assign(text.begin(), text.end());
  return m.file();
}
