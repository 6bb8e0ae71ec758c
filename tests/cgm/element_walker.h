// A small walker of the binary encoding for the driver's tests, written
// apart from the player so that the two do not share a mistake: the
// elements of a file as (class, id, parameter bytes), the elements inside
// BEGIN METAFILE DEFAULTS listed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cgmwalk {

using Bytes = std::vector<unsigned char>;

struct Element {
  int cls, id;
  Bytes data;
  int word(size_t i) const { // i-th signed 16-bit value of the parameters
    return static_cast<int16_t>((data.at(2 * i) << 8) | data.at(2 * i + 1));
  }
};

inline Bytes readAll(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = std::fgetc(f)) != EOF)
    out.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  return out;
}

// Walks the elements; the parameters of BEG_MF_DEFAULTS are walked too and
// their elements listed after it. Fails the test on a malformed stream.
inline void walk(const Bytes& b, size_t at, size_t end, std::vector<Element>* out) {
  while (at < end) {
    ASSERT_LE(at + 2, end);
    const unsigned h = (b[at] << 8) | b[at + 1];
    at += 2;
    Element e{static_cast<int>(h >> 12), static_cast<int>((h >> 5) & 127), {}};
    unsigned n = h & 31;
    if (n < 31) {
      ASSERT_LE(at + n, end);
      e.data.assign(b.begin() + at, b.begin() + at + n);
      at += n + (n & 1);
    } else {
      for (bool more = true; more;) {
        ASSERT_LE(at + 2, end);
        const unsigned w = (b[at] << 8) | b[at + 1];
        more = (w & 0x8000u) != 0;
        n = w & 0x7FFFu;
        at += 2;
        ASSERT_LE(at + n, end);
        e.data.insert(e.data.end(), b.begin() + at, b.begin() + at + n);
        at += n + (n & 1);
      }
    }
    out->push_back(e);
    if (e.cls == 1 && e.id == 12) {
      const Bytes inner = e.data;
      std::vector<Element> nested;
      walk(inner, 0, inner.size(), &nested);
      out->insert(out->end(), nested.begin(), nested.end());
    }
  }
  EXPECT_EQ(at, end);
}

inline std::vector<Element> elementsOf(const std::string& path) {
  const Bytes b = readAll(path);
  std::vector<Element> out;
  walk(b, 0, b.size(), &out);
  return out;
}

inline std::vector<Element> only(const std::vector<Element>& all, int cls, int id) {
  std::vector<Element> out;
  for (const Element& e : all)
    if (e.cls == cls && e.id == id) out.push_back(e);
  return out;
}

} // namespace cgmwalk
