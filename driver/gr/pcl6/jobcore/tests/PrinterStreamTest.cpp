// The job's print stream over the buffered spool writer: small writes are
// gathered and handed on in pieces, in order, and a hand-on the writer
// refuses fails the call that made it.
#include <gtest/gtest.h>

#include <vector>

#include "JobEnvironment.h"
#include "Printer.h"
#include "PrinterHandle.h"

namespace {

// A writer of a small buffer and no spooler behind it: every hand-over fails.
std::shared_ptr<Printer> unsentWriter(uint64_t limit) {
  return std::shared_ptr<Printer>(CreatePrinter(nullptr, limit).release());
}

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7);
  return bytes;
}

TEST(PrinterStream, SmallWritesAreGatheredAndHandedOnInOrder) {
  auto printer = unsentWriter(1 << 20);
  PrinterStream stream(printer);
  const std::vector<uint8_t> big = counting(PrinterStream::kPiece + 3);
  const uint8_t small[] = {1, 2, 3};
  EXPECT_TRUE(stream.write(small, 3));
  EXPECT_TRUE(stream.write(small, 2));
  EXPECT_EQ(printer->buffered(), 0u);
  EXPECT_EQ(stream.gathered(), 5u);
  // A write larger than a piece goes straight on after what was gathered.
  EXPECT_TRUE(stream.write(big.data(), big.size()));
  EXPECT_EQ(printer->buffered(), 5 + big.size());
  EXPECT_EQ(stream.gathered(), 0u);
  // A piece that fills up is handed on before the write that does not fit.
  EXPECT_TRUE(stream.write(big.data(), PrinterStream::kPiece - 1));
  EXPECT_TRUE(stream.write(small, 3));
  EXPECT_EQ(printer->buffered(), 5 + big.size() + PrinterStream::kPiece - 1);
  EXPECT_EQ(stream.gathered(), 3u);
  EXPECT_TRUE(stream.handOn());
  EXPECT_TRUE(stream.handOn());  // nothing left
  EXPECT_EQ(printer->buffered(), 8 + big.size() + PrinterStream::kPiece - 1);
  EXPECT_EQ(stream.written(), printer->buffered());
  EXPECT_FALSE(stream.write(nullptr, 1));
  EXPECT_FALSE(stream.write(small, 0));
}

TEST(PrinterStream, ARefusedHandOnFailsTheCallThatMadeIt) {
  const std::vector<uint8_t> bytes = counting(PrinterStream::kPiece);
  {
    PrinterStream stream(unsentWriter(8));
    EXPECT_TRUE(stream.write(bytes.data(), 10));  // gathered, not yet handed on
    EXPECT_FALSE(stream.handOn());
    EXPECT_EQ(stream.gathered(), 0u);
    EXPECT_TRUE(stream.handOn());  // the refused bytes are not offered again
  }
  {
    PrinterStream stream(unsentWriter(8));
    EXPECT_TRUE(stream.write(bytes.data(), PrinterStream::kPiece - 1));
    EXPECT_FALSE(stream.write(bytes.data(), 2));
  }
  {
    PrinterStream stream(unsentWriter(8));
    EXPECT_TRUE(stream.write(bytes.data(), 10));
    EXPECT_FALSE(stream.flush());
  }
  {
    PrinterStream stream(unsentWriter(8));
    EXPECT_TRUE(stream.write(bytes.data(), PrinterStream::kPiece - 1));
    EXPECT_EQ(stream.writeEach(bytes.data(), 2, 1), 0u);
  }
}

TEST(PrinterStream, ElementsPastAPieceTakeTheBufferUntilAWriteWouldBeRefused) {
  auto printer = unsentWriter(PrinterStream::kPiece + 8);
  PrinterStream stream(printer);
  const std::vector<uint8_t> bytes = counting(PrinterStream::kPiece + 8);
  EXPECT_EQ(stream.writeEach(bytes.data(), 2, 3), 3u);
  EXPECT_EQ(stream.gathered(), 6u);
  // More than a piece: handed on after the gathered bytes in one write.
  EXPECT_EQ(stream.writeEach(bytes.data(), 2, PrinterStream::kPiece / 2 + 1), PrinterStream::kPiece / 2 + 1);
  EXPECT_EQ(printer->buffered(), PrinterStream::kPiece + 8);
  EXPECT_EQ(stream.gathered(), 0u);
  EXPECT_EQ(stream.writeEach(bytes.data(), 2, 0), 0u);
  EXPECT_EQ(stream.writeEach(nullptr, 2, 1), 0u);
}

TEST(PrinterStream, WithoutAPrinterEveryWriteIsRefusedAndNothingIsGathered) {
  PrinterStream stream(nullptr);
  const std::vector<uint8_t> bytes = counting(8);
  EXPECT_FALSE(stream.write(bytes.data(), 3));
  EXPECT_EQ(stream.writeEach(bytes.data(), 2, 2), 0u);
  EXPECT_EQ(stream.gathered(), 0u);
  EXPECT_EQ(stream.written(), 0u);
  EXPECT_TRUE(stream.handOn());  // nothing to hand on
  EXPECT_FALSE(stream.flush());
}

}  // namespace
