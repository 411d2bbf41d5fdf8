// A block of data far larger than the pieces a job is fed in (a page's
// picture, read back as the job is written) reads as it reads at once, and
// its bytes are moved a few times in all, not once for each piece fed: the
// memory the reader asks for while it waits for the block grows with the
// block, not with the block times the pieces.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PclxlReader.h"

namespace {

// Every byte the program asks for, counted where a test looks.
std::atomic<size_t> g_asked{0};

}  // namespace

void* operator new(size_t size) {
  g_asked += size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// What operator new above gave is the C library's: the compiler, seeing a
// pointer of new's freed, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& to, std::initializer_list<uint8_t> bytes) { to.insert(to.end(), bytes); }
void append(Bytes& to, const std::string& text) { to.insert(to.end(), text.begin(), text.end()); }

// A job of one page holding a gray image of width x height bytes, its rows
// in one ReadImage block.
Bytes imageJob(unsigned width, unsigned height) {
  Bytes job;
  append(job, "@PJL JOB\n) HP-PCL XL;3;0;Comment x\n");
  append(job, {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41});
  append(job, {0xC0, 0x01, 0xF8, 0x82, 0xC0, 0x00, 0xF8, 0x88, 0x48, 0xC0, 0x00, 0xF8, 0x28, 0x43});
  const auto u16 = [&](unsigned v, uint8_t id) { append(job, {0xC1, uint8_t(v), uint8_t(v >> 8), 0xF8, id}); };
  append(job, {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62});
  u16(width, 0x6C);
  u16(height, 0x6B);
  append(job, {0xD1, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0xF8, 0x67, 0xB0});
  u16(0, 0x6D);
  u16(height, 0x63);
  append(job, {0xC0, 0x00, 0xF8, 0x65, 0xC0, 0x04, 0xF8, 0x6E});
  const size_t size = size_t(width) * height;
  append(job, {0xB1, 0xFA, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)});
  for (size_t i = 0; i < size; ++i) job.push_back(uint8_t(i * 7 + i / width));
  append(job, {0xB2, 0x44, 0x49, 0x42});
  append(job, "@PJL EOJ\n");
  return job;
}

TEST(PclxlReader, ALargeBlockFedInPiecesIsMovedAFewTimesInAll) {
  const unsigned width = 6000, height = 4000;  // 24 MB, beyond the room made ahead at once
  const Bytes job = imageJob(width, height);
  pclxl::Options options;
  options.kept = {"ReadImage"};
  const pclxl::Stream once = pclxl::read(job, options);
  ASSERT_TRUE(once.ok()) << once.errors[0];

  pclxl::Reader reader(options);
  constexpr size_t kPiece = size_t(64) << 10;  // as the read-back reads the spool file
  const size_t before = g_asked;
  for (size_t at = 0; at < job.size(); at += kPiece) reader.feed(job.data() + at, std::min(kPiece, job.size() - at));
  const size_t asked = g_asked - before;
  const pclxl::Stream pieces = reader.finish();
  ASSERT_TRUE(pieces.ok()) << pieces.errors[0];
  ASSERT_EQ(pieces.operators.size(), once.operators.size());
  ASSERT_EQ(pieces.operators.size(), 1u);
  EXPECT_TRUE(pieces.operators[0].data == once.operators[0].data);
  // The block's room, made twice as its bytes come, and the copies of the
  // data the reading keeps: a few times the job, however many pieces (once
  // for each piece fed, a hundred times).
  EXPECT_LT(asked, 6 * job.size()) << asked << " bytes asked for a job of " << job.size();
}

}  // namespace
