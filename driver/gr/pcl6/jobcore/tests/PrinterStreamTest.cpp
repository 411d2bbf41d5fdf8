// The job's print stream over the buffered spool writer: elements written
// together land as one write each would, also when the buffer runs out.
#include <gtest/gtest.h>

#include "JobEnvironment.h"
#include "Printer.h"
#include "PrinterHandle.h"

namespace {

// A writer of an 8-byte buffer and no spooler behind it: every hand-over fails.
std::shared_ptr<Printer> unsentWriter() { return std::shared_ptr<Printer>(CreatePrinter(nullptr, 8).release()); }

TEST(PrinterStream, ElementsTakeTheBufferUntilAWriteWouldBeRefused) {
  auto printer = unsentWriter();
  PrinterStream stream(printer);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(stream.writeEach(bytes, 2, 3), 3u);
  EXPECT_EQ(printer->buffered(), 6u);
  // One element still fits; the next one needs a hand-over that fails.
  EXPECT_EQ(stream.writeEach(bytes + 6, 2, 2), 1u);
  EXPECT_EQ(printer->buffered(), 8u);
  EXPECT_EQ(stream.written(), 8u);
  EXPECT_EQ(stream.writeEach(bytes, 2, 0), 0u);
  EXPECT_EQ(stream.writeEach(nullptr, 2, 1), 0u);
}

}  // namespace
