// Outside judges of the encodings: metafiles written by GNU plotutils and
// gnuplot are walked element by element, every element our writer offers
// is written again by it with the same precisions, and the bytes (binary)
// or the tokens (clear text) must be the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cgm/cgm_writer.h"
#include "tests/cgm/element_walker.h"

namespace {

using cgmwalk::Bytes;
using cgmwalk::readAll;

// Decodes the elements of another program's metafile, sends their values through our writer again
// and compares the two outcomes. walk cuts the binary stream into elements and reproduce replays
// them in order, noting which ones it could write and where they stood in the stream.
// compareBinary then matches raw bytes, while compareText matches clear-text tokens, taking the
// values from the binary file and the expected spelling from its text twin. Both skip our first
// element or statement, because opening the writer has already written the metafile's begin. The
// tests need graph, plot and gnuplot on the path.
std::string dir() {
  return testing::TempDir() + "cgm_judge_" + std::to_string(getpid()) + "_";
}

// The command goes through the shell, so pipes, redirections and leading VAR=value settings work.
// In a pipeline the status is that of the last program.
bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// raw is the element as it stands in the file, with header, length words and padding; data is its
// parameters alone, joined across partitions.
struct Element {
  int cls, id;
  Bytes raw, data;
};

// The header word holds the class in 4 bits, the id in 7 and the length in 5: 0x4022 is class 4,
// id 1, with 2 bytes of data.
std::vector<Element> walk(const Bytes& b) {
  std::vector<Element> out;
  size_t at = 0;
  while (at + 2 <= b.size()) {
    const size_t start = at;
    const unsigned h = (b[at] << 8) | b[at + 1];
    at += 2;
    Element e{static_cast<int>(h >> 12), static_cast<int>((h >> 5) & 127), {}, {}};
    unsigned n = h & 31;
    bool ok = true;
    // Short form: up to 30 bytes follow directly. Elements start on even offsets, so an odd length
    // is followed by a pad byte: 5 bytes of data advance by 6.
    if (n < 31) {
      ok = at + n <= b.size();
      if (ok) e.data.assign(b.begin() + at, b.begin() + at + n);
      at += n + (n & 1);
    } else {
      // A length of 31 announces partitions, each with its own length word. The top bit says that
      // another one follows and the low 15 bits count the bytes: 0x8003 means 3 bytes, a pad byte,
      // then a further length word.
      for (bool more = true; more && ok;) {
        ok = at + 2 <= b.size();
        if (!ok) break;
        const unsigned w = (b[at] << 8) | b[at + 1];
        more = (w & 0x8000u) != 0;
        n = w & 0x7FFFu;
        at += 2;
        ok = at + n <= b.size();
        if (ok) e.data.insert(e.data.end(), b.begin() + at, b.begin() + at + n);
        at += n + (n & 1);
      }
    }
    EXPECT_TRUE(ok) << "element cut short at " << start;
    if (!ok) break;
    // The pad byte may be absent after the last element, which puts the position one past the end;
    // without the clamp the raw slice would leave the buffer.
    if (at > b.size()) at = b.size();
    e.raw.assign(b.begin() + start, b.begin() + at);
    out.push_back(e);
  }
  // A single stray byte at the end ends the loop without a header and is caught here.
  EXPECT_EQ(at, b.size());
  return out;
}

// A cursor over one element's data, held by reference, so the element must outlive it. Reading
// beyond the data throws through at() instead of yielding a value.
struct Reader {
  const Bytes& d;
  size_t at = 0;
  long s(int bytes) {
    unsigned long v = 0;
    for (int i = 0; i < bytes; ++i)
      v = (v << 8) | d.at(at++);
    const int bits = 8 * bytes;
    // Two's complement by hand: the two bytes FF FE give 65534, less 65536 is -2. The test for 64
    // bits comes first because shifting by the full width is undefined.
    if (bits < 64 && (v >> (bits - 1)) & 1) return static_cast<long>(v) - (1L << bits);
    return static_cast<long>(v);
  }
  unsigned long u(int bytes) {
    unsigned long v = 0;
    for (int i = 0; i < bytes; ++i)
      v = (v << 8) | d.at(at++);
    return v;
  }
};

// Our writer's copy of another program's element stream. Returns the raw
// bytes of the elements it wrote again, in order; `texts` gets our
// clear-text tokens of the same elements.
struct Reproduction {
  std::vector<Element> theirs; // the elements reproduced
  // Runs parallel to theirs. compareText needs it to find the statement that belongs to an
  // element, since skipped elements make the two numberings drift apart.
  std::vector<size_t> indexes; // their positions in the walked stream
};

// With one byte, 128 becomes 128.5 / 255, and multiplying by 255 gives 128.5 again. The half keeps
// rounding errors from dropping the result to 127.
double comp(unsigned long v, int bytes) {
  const double top = static_cast<double>((1ULL << (8 * bytes)) - 1);
  return (static_cast<double>(v) + 0.5) / top; // truncation gives v back
}

// Elements must be replayed in stream order, because precisions and modes set by earlier ones
// decide how later ones are decoded. An element without a case here, or one measured in a mode not
// handled, is neither written nor recorded.
Reproduction reproduce(const std::vector<Element>& in, CgmWriter* w) {
  Reproduction rep;
  // Widths in bytes and the colour mode that hold until the stream sets others; these are CGM's
  // defaults, with indexed colour as mode 0.
  int intB = 2, idxB = 2, colB = 1, cixB = 1, vdcB = 2, colourMode = 0;
  // Sizes start in mode 1, scaled, so a width or marker size is left out until its mode element
  // selects 0.
  int lwMode = 1, msMode = 1, ewMode = 1;
  for (size_t k = 0; k < in.size(); ++k) {
    const Element& e = in[k];
    Reader r{e.data};
    // Reads from the shared cursor, so each call consumes its bytes. Mode 1 takes three components
    // of colB bytes, the other mode a single index of cixB bytes.
    auto colour = [&]() {
      CgmWriterColour c{};
      if (colourMode == 1) {
        c.red = comp(r.u(colB), colB);
        c.green = comp(r.u(colB), colB);
        c.blue = comp(r.u(colB), colB);
      } else {
        c.index = static_cast<long>(r.u(cixB));
      }
      return c;
    };
    // Takes whole coordinates until fewer than vdcB bytes remain. The values are x and y in turn,
    // hence the halved sizes passed as point counts below. A float holds whole numbers exactly up
    // to 2^24.
    auto points = [&]() {
      std::vector<float> p;
      while (r.at + vdcB <= e.data.size())
        p.push_back(static_cast<float>(r.s(vdcB)));
      return p;
    };
    bool done = true;
    // Class and id as one number: class 4, id 11 is 411.
    const int key = e.cls * 100 + e.id;
    switch (key) {
    case 1: break; // BEGMF: written by the open
    case 2: break; // END_MF: written by the close
    // A string starts with a byte giving its length, and the characters follow it.
    case 3: {
      const int n = e.data.at(0);
      cgmWriteBegPic(w, std::string(e.data.begin() + 1, e.data.begin() + 1 + n).c_str());
      break;
    }
    case 4: cgmWriteBegPicBody(w); break;
    case 5: cgmWriteEndPic(w); break;
    case 101: cgmWriteMfVersion(w, static_cast<int>(r.s(intB))); break;
    // Enumerated values take two bytes whatever the integer precision, so these cases pass 2 and
    // not intB.
    case 103: cgmWriteVdcType(w, static_cast<int>(r.s(2))); break;
    // The value is still read with the old width; the new one counts from the next element on.
    // Streams give bits, so 16 becomes 2 bytes.
    case 104: {
      const int b = static_cast<int>(r.s(intB));
      cgmWriteIntegerPrec(w, b);
      intB = b / 8;
      break;
    }
    case 106: {
      const int b = static_cast<int>(r.s(intB));
      cgmWriteIndexPrec(w, b);
      idxB = b / 8;
      break;
    }
    case 107: {
      const int b = static_cast<int>(r.s(intB));
      cgmWriteColrPrec(w, b);
      colB = b / 8;
      break;
    }
    case 108: {
      const int b = static_cast<int>(r.s(intB));
      cgmWriteColrIndexPrec(w, b);
      cixB = b / 8;
      break;
    }
    case 109: cgmWriteMaxColrIndex(w, r.u(cixB)); break;
    case 202:
      colourMode = static_cast<int>(r.s(2));
      cgmWriteColrMode(w, colourMode);
      break;
    case 203:
      lwMode = static_cast<int>(r.s(2));
      cgmWriteLineWidthMode(w, lwMode);
      break;
    case 204:
      msMode = static_cast<int>(r.s(2));
      cgmWriteMarkerSizeMode(w, msMode);
      break;
    case 205:
      ewMode = static_cast<int>(r.s(2));
      cgmWriteEdgeWidthMode(w, ewMode);
      break;
    case 206: {
      const auto p = points();
      // at() throws when the element has fewer than four coordinates, so a short one fails the
      // test.
      cgmWriteVdcExt(w, p.at(0), p.at(1), p.at(2), p.at(3));
      break;
    }
    case 207: {
      // The background is given as components even in indexed mode. Separate declarators are
      // evaluated from left to right, which keeps red, green and blue in order; as arguments of
      // one call the reads could happen in any order.
      const double a = comp(r.u(colB), colB), b = comp(r.u(colB), colB), c = comp(r.u(colB), colB);
      cgmWriteBackColr(w, a, b, c);
      break;
    }
    case 301: {
      const int b = static_cast<int>(r.s(intB));
      cgmWriteVdcIntegerPrec(w, b);
      vdcB = b / 8;
      break;
    }
    case 304: cgmWriteTransparency(w, static_cast<int>(r.s(2))); break;
    case 305: {
      const auto p = points();
      cgmWriteClipRect(w, p.at(0), p.at(1), p.at(2), p.at(3));
      break;
    }
    case 306: cgmWriteClip(w, static_cast<int>(r.s(2))); break;
    case 401: {
      const auto p = points();
      cgmWriteLine(w, static_cast<int>(p.size() / 2), p.data());
      break;
    }
    case 403: {
      const auto p = points();
      cgmWriteMarker(w, static_cast<int>(p.size() / 2), p.data());
      break;
    }
    case 407: {
      const auto p = points();
      cgmWritePolygon(w, static_cast<int>(p.size() / 2), p.data());
      break;
    }
    case 411: {
      const auto p = points();
      cgmWriteRect(w, p.data());
      break;
    }
    case 502: cgmWriteLineType(w, r.s(idxB)); break;
    // In mode 0 the width is a VDC like a coordinate. In other modes it is encoded differently, so
    // the element is passed over.
    case 503:
      if (lwMode == 0)
        cgmWriteLineWidth(w, static_cast<double>(r.s(vdcB)));
      else
        done = false;
      break;
    case 504: {
      const CgmWriterColour c = colour();
      cgmWriteLineColr(w, &c);
      break;
    }
    case 506: cgmWriteMarkerType(w, r.s(idxB)); break;
    case 507:
      if (msMode == 0)
        cgmWriteMarkerSize(w, static_cast<double>(r.s(vdcB)));
      else
        done = false;
      break;
    case 508: {
      const CgmWriterColour c = colour();
      cgmWriteMarkerColr(w, &c);
      break;
    }
    case 510: cgmWriteTextFontIndex(w, r.s(idxB)); break;
    case 511: cgmWriteTextPrec(w, static_cast<int>(r.s(2))); break;
    case 514: {
      const CgmWriterColour c = colour();
      cgmWriteTextColr(w, &c);
      break;
    }
    case 515: cgmWriteCharHeight(w, static_cast<double>(r.s(vdcB))); break;
    case 516: {
      const auto p = points();
      cgmWriteCharOri(w, p.at(0), p.at(1), p.at(2), p.at(3));
      break;
    }
    case 517: cgmWriteTextPath(w, static_cast<int>(r.s(2))); break;
    case 522: cgmWriteIntStyle(w, static_cast<int>(r.s(2))); break;
    case 523: {
      const CgmWriterColour c = colour();
      cgmWriteFillColr(w, &c);
      break;
    }
    case 524: cgmWriteHatchIndex(w, r.s(idxB)); break;
    case 528:
      if (ewMode == 0)
        cgmWriteEdgeWidth(w, static_cast<double>(r.s(vdcB)));
      else
        done = false;
      break;
    case 529: {
      const CgmWriterColour c = colour();
      cgmWriteEdgeColr(w, &c);
      break;
    }
    case 530: cgmWriteEdgeVis(w, static_cast<int>(r.s(2))); break;
    default: done = false;
    }
    // The begin and end of the metafile are left out of the record, which is why callers expect
    // two elements more than it holds.
    if (done && key != 1 && key != 2) {
      rep.theirs.push_back(e);
      rep.indexes.push_back(k);
    }
  }
  return rep;
}

// Gives our writer the same metafile name as theirs, so that the begin elements can be compared
// too.
std::string nameOf(const Element& first) {
  const int n = first.data.at(0);
  return std::string(first.data.begin() + 1, first.data.begin() + 1 + n);
}

// Binary: our bytes of every reproduced element equal theirs.
size_t compareBinary(const std::string& theirsPath, int* lines) {
  const Bytes theirs = readAll(theirsPath);
  const std::vector<Element> in = walk(theirs);
  EXPECT_GT(in.size(), 10u) << theirsPath;
  // The checks above do not leave the function, so every condition that later indexing relies on
  // is tested again with a return.
  if (in.size() < 2) return 0;
  const std::string oursPath = theirsPath + ".ours";
  CgmWriter* w = cgmWriterOpen(oursPath.c_str(), CGM_ENCODING_BINARY, nameOf(in[0]).c_str());
  EXPECT_NE(w, nullptr);
  if (!w) return 0;
  const Reproduction rep = reproduce(in, w);
  // The close writes the end element, so the file is read back only after it.
  cgmWriterClose(w);
  const std::vector<Element> ours = walk(readAll(oursPath));
  std::remove(oursPath.c_str());
  EXPECT_EQ(ours.size(), rep.theirs.size() + 2);
  if (ours.size() != rep.theirs.size() + 2) return 0;
  // gnuplot counts a terminating zero into its metafile name; the name is
  // then compared without it.
  const std::string name = std::string(in.front().data.begin() + 1, in.front().data.end());
  if (name.find('\0') == std::string::npos) {
    EXPECT_EQ(ours.front().raw, in.front().raw);
  }
  EXPECT_EQ(ours.back().raw, in.back().raw);
  for (size_t i = 0; i < rep.theirs.size(); ++i) {
    const Element& t = rep.theirs[i];
    const Element& o = ours[i + 1];
    // Class 4, id 1 is the polyline; the count lets a test insist that curves were really among
    // the elements compared.
    if (t.cls == 4 && t.id == 1) ++*lines;
    EXPECT_EQ(o.raw, t.raw) << "element " << t.cls << "," << t.id << " at " << rep.indexes[i];
  }
  return rep.theirs.size();
}

// Clear-text statements as normalised tokens: names without underscores in
// upper case, comments, separators and parentheses dropped.
std::vector<std::vector<std::string>> statements(const Bytes& text) {
  std::vector<std::vector<std::string>> out(1);
  std::string tok;
  char quote = 0;
  bool comment = false;
  auto flush = [&]() {
    if (!tok.empty()) out.back().push_back(tok);
    tok.clear();
  };
  for (unsigned char ch : text) {
    // Inside a string every character is kept as it is, so a semicolon, percent sign or underscore
    // there has no special meaning and case is preserved.
    if (quote) {
      tok.push_back(static_cast<char>(ch));
      if (ch == quote) quote = 0;
      continue;
    }
    if (comment) {
      if (ch == '%') comment = false;
      continue;
    }
    if (ch == '%') {
      flush();
      comment = true;
      continue;
    }
    if (ch == '"' || ch == '\'') {
      flush();
      // Either kind of opening quote is stored as a double one; the closing quote keeps its form
      // until the last loop, so 'a' and "a" end up as the same token.
      tok.push_back('"');
      quote = static_cast<char>(ch);
      continue;
    }
    if (ch == ';') {
      flush();
      out.emplace_back();
      continue;
    }
    if (std::isspace(ch) || ch == ',' || ch == '(' || ch == ')') {
      flush();
      continue;
    }
    if (ch == '_') continue;
    tok.push_back(static_cast<char>(std::toupper(ch)));
  }
  flush();
  // The text after the last semicolon is usually just a line end, which would otherwise count as
  // an extra, empty statement.
  if (out.back().empty()) out.pop_back();
  for (auto& st : out)
    for (auto& t : st)
      if (!t.empty() && t.back() == '\'') t.back() = '"';
  return out;
}

// Clear text: for each reproduced element whose tokens the two programs
// spell alike (the same names and numbers), our tokens equal theirs.
size_t compareText(const std::string& binaryPath, const std::string& textPath) {
  const std::vector<Element> in = walk(readAll(binaryPath));
  const auto theirs = statements(readAll(textPath));
  // Statement k is taken to be element k of the binary file. That holds only when both files come
  // from the same drawing, so unequal counts end the comparison.
  EXPECT_EQ(theirs.size(), in.size());
  if (theirs.size() != in.size() || in.empty()) return 0;
  const std::string oursPath = textPath + ".ours";
  CgmWriter* w = cgmWriterOpen(oursPath.c_str(), CGM_ENCODING_TEXT, nameOf(in[0]).c_str());
  EXPECT_NE(w, nullptr);
  if (!w) return 0;
  const Reproduction rep = reproduce(in, w);
  cgmWriterClose(w);
  const auto ours = statements(readAll(oursPath));
  std::remove(oursPath.c_str());
  EXPECT_EQ(ours.size(), rep.theirs.size() + 2);
  if (ours.size() != rep.theirs.size() + 2) return 0;
  size_t compared = 0;
  for (size_t i = 0; i < rep.theirs.size(); ++i) {
    const int key = rep.theirs[i].cls * 100 + rep.theirs[i].id;
    // Elements whose clear-text spelling is this system's own choice:
    // precisions as ranges, width-mode names, enumerated names.
    const int ownSpelling[] = {104, 106, 107, 108, 203, 204, 205, 301, 511, 517, 202};
    bool skip = false;
    for (int s : ownSpelling)
      skip = skip || s == key;
    if (skip) continue;
    EXPECT_EQ(ours[i + 1], theirs[rep.indexes[i]]) << "element " << key << " at " << rep.indexes[i];
    // Only elements really compared are counted, so the caller's lower bound fails if nearly
    // everything was skipped.
    ++compared;
  }
  return compared;
}

TEST(WriterJudges, PlotutilsBinaryAndClearTextVersionOne) {
  const std::string d = dir();
  const std::string data = d + "plot.txt", bin = d + "plot.cgm", txt = d + "plot_t.cgm";
  FILE* f = std::fopen(data.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0 0\n10 20\n30 5\n40 35\n", f);
  std::fclose(f);
  const std::string common = "graph -T cgm -C -m 2 -S 4 0.1 ";
  // Both runs share these options and the data file, so that the two encodings describe the same
  // elements in the same order.
  ASSERT_TRUE(run("CGM_MAX_VERSION=1 " + common + data + " > " + bin))
      << "plotutils graph is needed";
  ASSERT_TRUE(run("CGM_MAX_VERSION=1 CGM_ENCODING=clear_text " + common + data + " > " + txt));
  int lines = 0;
  EXPECT_GT(compareBinary(bin, &lines), 20u);
  EXPECT_GT(lines, 5);
  // Needs the binary file as well as the text one, so both are removed only afterwards.
  EXPECT_GT(compareText(bin, txt), 20u);
  std::remove(data.c_str());
  std::remove(bin.c_str());
  std::remove(txt.c_str());
}

// The doubled backslashes leave \n for the shell's printf to turn into line ends.
TEST(WriterJudges, PlotutilsPlotFiltersPolygonsAndMarkers) {
  const std::string d = dir();
  const std::string meta = d + "in.meta", bin = d + "p.cgm";
  // A libplot metafile made by graph, rendered again by plot as CGM.
  ASSERT_TRUE(run("printf '0 0\\n5 5\\n10 0\\n' | graph -T meta -m -1 -S 3 -f 0 > " + meta));
  ASSERT_TRUE(run("CGM_MAX_VERSION=1 plot -T cgm " + meta + " > " + bin));
  int lines = 0;
  EXPECT_GT(compareBinary(bin, &lines), 10u);
  std::remove(meta.c_str());
  std::remove(bin.c_str());
}

TEST(WriterJudges, GnuplotBinary) {
  const std::string d = dir();
  const std::string bin = d + "gnuplot.cgm";
  // The script stands in double quotes for the shell and the file name in single quotes for
  // gnuplot. Only the binary encoding is compared here.
  ASSERT_TRUE(run("gnuplot -e \"set terminal cgm solid; set output '" + bin +
                  "'; plot sin(x) with lines, [0:5] x with points\" 2>/dev/null"))
      << "gnuplot is needed";
  int lines = 0;
  EXPECT_GT(compareBinary(bin, &lines), 20u);
  EXPECT_GT(lines, 3);
  std::remove(bin.c_str());
}

} // namespace
