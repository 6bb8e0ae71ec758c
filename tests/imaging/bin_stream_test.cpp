/*
 * Checks binary streams over files, memory, a window into another stream, stdio and a borrowed
 * descriptor, all driven through the same calls. The tests put known bytes in place, move and
 * transfer through the stream, then compare the data, position, size and error flag. Reads and
 * writes take a count and then a value size, and return the number of whole values moved. A short
 * transfer or a bad seek sets the error flag, and a good seek clears it. Closing a stream leaves
 * memory, inner streams and descriptors to the caller.
 */
#include "imaging/zq_binfile.h"

#include "core_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using imaging_test::TempDir;

namespace {
// Takes ints so that numbers and character literals can share one list without narrowing errors.
std::vector<unsigned char> bytes(std::initializer_list<int> v) {
  std::vector<unsigned char> out;
  for (int b : v)
    out.push_back((unsigned char)b);
  return out;
}
} // namespace

TEST(BinSystem, BigEndianValuesAreSwappedAndBytesAreNot) {
  TempDir dir;
  std::string name = dir.file("be.bin");
  imaging_test::writeAll(name, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  ZqBinFile* f = zqBinFileOpen(name.c_str());
  ASSERT_NE(f, nullptr);
  // The call sets big-endian order and returns the order in force until then.
  EXPECT_EQ(zqBinFileByteOrder(f, 1), 0); // opened in the processor's order
  std::uint32_t v[4];
  ASSERT_EQ(zqBinFileRead(f, v, 4, 4), 4u);
  EXPECT_EQ(v[0], 0x01020304u);
  EXPECT_EQ(v[3], 0x0D0E0F10u);
  zqBinFileSeekBegin(f, 0);
  unsigned char raw[4];
  // The same four bytes read as single-byte values have no order to swap and arrive as stored.
  ASSERT_EQ(zqBinFileRead(f, raw, 4, 1), 4u);
  EXPECT_EQ(raw[0], 1);
  EXPECT_EQ(raw[3], 4);
  zqBinFileClose(f);
}

TEST(BinSystem, ShortReadDeliversWhatRemainsAndSetsTheError) {
  TempDir dir;
  std::string name = dir.file("six.bin");
  imaging_test::writeAll(name, bytes({1, 2, 3, 4, 5, 6}));
  ZqBinFile* f = zqBinFileOpen(name.c_str());
  ASSERT_NE(f, nullptr);
  unsigned char buf[10] = {};
  EXPECT_EQ(zqBinFileRead(f, buf, 10, 1), 6u);
  EXPECT_EQ(zqBinFileError(f), 1);
  EXPECT_EQ(buf[5], 6);
  EXPECT_EQ(zqBinFilePosition(f), 6);
  zqBinFileSeekBegin(f, 2);
  // The seek clears the error left by the short read; without it the flag would still be 1.
  EXPECT_EQ(zqBinFileError(f), 0);
  std::uint16_t pair[2];
  // From offset 2 four bytes remain, exactly two values of two bytes; the next read finds nothing
  // and returns 0.
  EXPECT_EQ(zqBinFileRead(f, pair, 2, 2), 2u); // a partial value is not counted elsewhere
  EXPECT_EQ(zqBinFileRead(f, pair, 1, 2), 0u);
  zqBinFileClose(f);
}

TEST(BinSystem, AtEndKeepsThePositionAndSizeIsTheFileSize) {
  TempDir dir;
  std::string name = dir.file("f.bin");
  imaging_test::writeAll(name, std::vector<unsigned char>(100, 7));
  ZqBinFile* f = zqBinFileOpen(name.c_str());
  ASSERT_NE(f, nullptr);
  unsigned char b;
  zqBinFileRead(f, &b, 1, 1);
  EXPECT_EQ(zqBinFileAtEnd(f), 0);
  EXPECT_EQ(zqBinFilePosition(f), 1);
  EXPECT_EQ(zqBinFileSize(f), 100);
  zqBinFileSeekEnd(f, 0);
  EXPECT_EQ(zqBinFileAtEnd(f), 1);
  EXPECT_EQ(zqBinFilePosition(f), 100);
  zqBinFileSeekCurrent(f, -10);
  EXPECT_EQ(zqBinFilePosition(f), 90);
  // From 90 this would land at -910, before the start, so the seek reports an error.
  zqBinFileSeekCurrent(f, -1000);
  EXPECT_EQ(zqBinFileError(f), 1);
  zqBinFileClose(f);
}

TEST(BinSystem, BufferedByteReadsMatchTheFileAcrossSeeks) {
  TempDir dir;
  std::string name = dir.file("big.bin");
  std::vector<unsigned char> content(70000);
  // i * 7 alone repeats every 256 bytes, so data from a wrong block could look right. The i / 251
  // term breaks the repeat: 16384 bytes further on, the value differs by 65 or 66.
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = (unsigned char)(i * 7 + i / 251);
  imaging_test::writeAll(name, content);
  ZqBinFile* f = zqBinFileOpen(name.c_str());
  ASSERT_NE(f, nullptr);
  for (std::size_t i = 0; i < 20000; ++i) {
    unsigned char b;
    ASSERT_EQ(zqBinFileRead(f, &b, 1, 1), 1u);
    ASSERT_EQ(b, content[i]) << i;
  }
  // The jumps go forward and back, reach the last byte, 69999, and take both sides of offset
  // 16384, so bytes kept from an earlier position would be noticed.
  const std::int64_t jumps[] = {19990, 5, 69999, 40000, 16383, 16384};
  for (std::int64_t at : jumps) {
    zqBinFileSeekBegin(f, at);
    unsigned char b;
    ASSERT_EQ(zqBinFileRead(f, &b, 1, 1), 1u);
    EXPECT_EQ(b, content[std::size_t(at)]) << at;
    EXPECT_EQ(zqBinFilePosition(f), at + 1);
  }
  std::vector<unsigned char> big(30000);
  zqBinFileSeekBegin(f, 100);
  // One large read after single-byte ones must join up whatever is already buffered with the rest
  // of the file.
  ASSERT_EQ(zqBinFileRead(f, big.data(), big.size(), 1), big.size());
  EXPECT_EQ(std::memcmp(big.data(), content.data() + 100, big.size()), 0);
  zqBinFileClose(f);
}

TEST(BinSystem, NewTruncatesAndWritesLeaveSwappedValuesSwapped) {
  TempDir dir;
  std::string name = dir.file("w.bin");
  imaging_test::writeAll(name, std::vector<unsigned char>(50, 1));
  ZqBinFile* f = zqBinFileNew(name.c_str());
  ASSERT_NE(f, nullptr);
  zqBinFileByteOrder(f, 1);
  std::uint16_t v[2] = {0x0102, 0x0304};
  EXPECT_EQ(zqBinFileWrite(f, v, 2, 2), 2u);
  EXPECT_EQ(v[0], 0x0201); // the caller's values stay swapped
  // The count is in characters: "320" and the newline make 4, which bring the file to 8 bytes.
  EXPECT_EQ(zqBinFilePrintf(f, "%d\n", 320), 4u);
  // Reading back through the same stream, then writing after the read.
  zqBinFileSeekBegin(f, 0);
  unsigned char head[2];
  zqBinFileRead(f, head, 2, 1);
  EXPECT_EQ(head[0], 1);
  // A seek separates the read from the write. Offset 8 is the end of the file, so the Z becomes
  // its ninth byte.
  zqBinFileSeekBegin(f, 8);
  unsigned char z = 'Z';
  zqBinFileWrite(f, &z, 1, 1);
  zqBinFileClose(f);
  EXPECT_EQ(imaging_test::readAll(name), bytes({1, 2, 3, 4, '3', '2', '0', '\n', 'Z'}));
}

TEST(BinSystem, MissingFilesAndFoldersDoNotOpen) {
  TempDir dir;
  // A missing file, a folder, a path whose parent does not exist and a null name each give a null
  // stream.
  EXPECT_EQ(zqBinFileOpen(dir.file("none").c_str()), nullptr);
  EXPECT_EQ(zqBinFileOpen(dir.path().c_str()), nullptr);
  EXPECT_EQ(zqBinFileNew(dir.file("no/such/folder").c_str()), nullptr);
  EXPECT_EQ(zqBinFileOpen(nullptr), nullptr);
}

TEST(BinPrintf, LongTextIsWrittenWhole) {
  TempDir dir;
  std::string name = dir.file("p.txt");
  ZqBinFile* f = zqBinFileNew(name.c_str());
  ASSERT_NE(f, nullptr);
  std::string text(10000, 'a');
  text[9999] = 'z';
  // The mark, 10000 letters and the newline make 10002; the final z moves to index 10000, so text
  // cut short would be seen.
  EXPECT_EQ(zqBinFilePrintf(f, "#%s\n", text.c_str()), 10002u);
  zqBinFileClose(f);
  auto got = imaging_test::readAll(name);
  ASSERT_EQ(got.size(), 10002u);
  EXPECT_EQ(got[10000], 'z');
}

TEST(BinMemory, GrowsByTheFactorOfTheOldCapacity) {
  // With a null buffer the stream allocates 100 bytes itself and may grow by half.
  ZqBinMemoryInfo info{nullptr, 100, 0.5f};
  ZqBinFile* f = zqBinFileNewModule(ZQ_BIN_MEMORY, &info);
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> data(180, 9);
  EXPECT_EQ(zqBinFileWrite(f, data.data(), 180, 1), 180u);
  // Growth adds 50 at a time, half of the capacity before the write: 100, 150, 200. Growing by
  // half of each new capacity would give 225.
  EXPECT_EQ(info.size, 200u);
  // The size counts the bytes written, not the capacity of 200.
  EXPECT_EQ(zqBinFileSize(f), 180);
  EXPECT_EQ(zqBinFileError(f), 0);
  zqBinFileClose(f);
  ASSERT_NE(info.buffer, nullptr);
  EXPECT_EQ(info.buffer[179], 9);
  // The buffer outlives the stream, and the caller frees it.
  std::free(info.buffer);
}

TEST(BinMemory, WithoutGrowthWritesStopAtTheCapacity) {
  unsigned char buf[8] = {};
  ZqBinMemoryInfo info{buf, sizeof buf, 0.0f};
  ZqBinFile* f = zqBinFileNewModule(ZQ_BIN_MEMORY, &info);
  ASSERT_NE(f, nullptr);
  unsigned char data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // With a growth factor of 0 the write keeps the eight bytes that fit, returns that count and
  // sets the error; the caller's array is not replaced.
  EXPECT_EQ(zqBinFileWrite(f, data, 12, 1), 8u);
  EXPECT_EQ(zqBinFileError(f), 1);
  EXPECT_EQ(buf[7], 8);
  EXPECT_EQ(info.buffer, buf);
  zqBinFileClose(f);
}

TEST(BinMemory, SeeksReadsAndEnd) {
  unsigned char buf[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ZqBinMemoryInfo info{buf, sizeof buf, 0.0f};
  ZqBinFile* f = zqBinFileOpenModule(ZQ_BIN_MEMORY, &info);
  ASSERT_NE(f, nullptr);
  unsigned char out[4];
  zqBinFileSeekBegin(f, 8);
  EXPECT_EQ(zqBinFileRead(f, out, 4, 1), 2u);
  EXPECT_EQ(zqBinFileError(f), 1);
  EXPECT_EQ(zqBinFileAtEnd(f), 1);
  // Offset 11 lies beyond the ten bytes and fails. The seek after it lands on 10 - 3 = 7 and
  // clears the error, and 7 - 8 then falls before the start.
  zqBinFileSeekBegin(f, 11);
  EXPECT_EQ(zqBinFileError(f), 1);
  zqBinFileSeekEnd(f, -3);
  EXPECT_EQ(zqBinFileError(f), 0);
  EXPECT_EQ(zqBinFilePosition(f), 7);
  zqBinFileSeekCurrent(f, -8);
  EXPECT_EQ(zqBinFileError(f), 1);
  zqBinFileClose(f);
  EXPECT_EQ(zqBinFileOpenModule(ZQ_BIN_MEMORY, nullptr), nullptr);
}

TEST(BinSub, WindowCountsFromTheInnerPosition) {
  std::vector<unsigned char> buf(2000);
  for (std::size_t i = 0; i < buf.size(); ++i)
    buf[i] = (unsigned char)(i & 0xFF);
  ZqBinMemoryInfo info{buf.data(), buf.size(), 0.0f};
  ZqBinFile* outer = zqBinFileOpenModule(ZQ_BIN_MEMORY, &info);
  ASSERT_NE(outer, nullptr);
  zqBinFileSeekBegin(outer, 1000);
  // The window takes the outer stream's current position, 1000, as its own zero, so the outer
  // stream must be placed first.
  ZqBinFile* sub = zqBinFileOpenModule(ZQ_BIN_SUB, outer);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(zqBinFilePosition(sub), 0);
  zqBinFileSeekBegin(sub, 16);
  EXPECT_EQ(zqBinFilePosition(outer), 1016);
  unsigned char b;
  zqBinFileRead(sub, &b, 1, 1);
  // Both streams share one position: offset 16 of the window is 1016 outside, whose byte is 1016 -
  // 768 = 248.
  EXPECT_EQ(b, (1016 & 0xFF));
  EXPECT_EQ(zqBinFileSize(sub), 2000); // the whole inner file
  zqBinFileClose(sub);                 // leaves the inner stream open
  EXPECT_EQ(zqBinFilePosition(outer), 1017);
  zqBinFileClose(outer);
}

TEST(BinStdio, ReadsWritesAndReportsTheEnd) {
  TempDir dir;
  std::string name = dir.file("s.bin");
  // For this module the parameter is the file name itself, where the memory module takes a
  // description of the buffer.
  ZqBinFile* w = zqBinFileNewModule(ZQ_BIN_STDIO, const_cast<char*>(name.c_str()));
  ASSERT_NE(w, nullptr);
  zqBinFileByteOrder(w, 1);
  std::uint32_t v = 0x11223344;
  // Big-endian order puts the high byte, 0x11, first in the file.
  EXPECT_EQ(zqBinFileWrite(w, &v, 1, 4), 1u);
  zqBinFileClose(w);
  EXPECT_EQ(imaging_test::readAll(name), bytes({0x11, 0x22, 0x33, 0x44}));
  ZqBinFile* r = zqBinFileOpenModule(ZQ_BIN_STDIO, const_cast<char*>(name.c_str()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(zqBinFileSize(r), 4);
  unsigned char out[8];
  EXPECT_EQ(zqBinFileRead(r, out, 8, 1), 4u);
  EXPECT_EQ(zqBinFileAtEnd(r), 1);
  zqBinFileClose(r);
}

TEST(BinSystemHandle, UsesAndLeavesTheCallersDescriptor) {
  TempDir dir;
  std::string name = dir.file("h.bin");
  imaging_test::writeAll(name, bytes({5, 6, 7}));
  int fd = ::open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The parameter is the address of the descriptor, not its number.
  ZqBinFile* f = zqBinFileOpenModule(ZQ_BIN_SYSTEM_HANDLE, &fd);
  ASSERT_NE(f, nullptr);
  unsigned char b[3];
  EXPECT_EQ(zqBinFileRead(f, b, 3, 1), 3u);
  EXPECT_EQ(b[2], 7);
  zqBinFileClose(f);
  // lseek returns -1 on a closed descriptor, so 0 proves that closing the stream left it open.
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0); // still open
  ::close(fd);
}

TEST(BinModules, ModuleIndexChoosesWhatOpenMakes) {
  TempDir dir;
  std::string name = dir.file("m.bin");
  imaging_test::writeAll(name, bytes({1}));
  // The choice applies to later zqBinFileOpen calls, so the previous module is put back at the
  // end; the other tests rely on the default.
  int previous = zqBinFileSetModule(ZQ_BIN_STDIO);
  EXPECT_EQ(previous, ZQ_BIN_SYSTEM);
  ZqBinFile* f = zqBinFileOpen(name.c_str());
  ASSERT_NE(f, nullptr);
  zqBinFileClose(f);
  // Restoring returns the module being replaced, which confirms that stdio was in force until
  // here.
  EXPECT_EQ(zqBinFileSetModule(previous), ZQ_BIN_STDIO);
}
