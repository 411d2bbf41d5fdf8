// The buffered spool writer over a job of the stand-in spooler.
#include <gtest/gtest.h>

#include <string>

#include "Printer.h"
#include "PrinterHandle.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "winspool.h"

namespace {
using tesnav::spool::writePrinterCalls;
using Calls = std::vector<uint32_t>;

// Opens a print job first and then hands its handle to the writer under test. The spooler records
// the size of every WritePrinter call, so the tests can check how the bytes were grouped as well
// as what arrived.
class SpoolWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Job Printer";
    config.attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;  // the tests read the spool file of the printed job
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    auto handle = PrinterHandle::create(u"Job Printer", 0);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"job"), nullptr, nullptr};
    job = StartDocPrinterW(handle->get(), 1, reinterpret_cast<BYTE*>(&doc));
    ASSERT_NE(job, 0u);
    // Kept as a raw copy because make() moves the owner into the writer; for the same reason
    // make() can be used once per test.
    spooler = handle->get();
    owned = std::move(handle);
    tesnav::spool::resetWritePrinterRecord();
  }
  std::unique_ptr<Printer> make(uint64_t limit) { return CreatePrinter(std::move(owned), limit); }
  // Ends the document before the spool file is read, so this belongs after the last write of a
  // test.
  std::string spooled() {
    EndDocPrinter(spooler);
    return tesnav::testing::readFile(tesnav::spool::spoolFilePath(job));
  }

  std::unique_ptr<PrinterHandle> owned;
  HANDLE spooler = nullptr;
  DWORD job = 0;
  // Two different halves of 100 bytes, so that lost or swapped parts show up in the spool file.
  const std::string data = std::string(100, 'x') + std::string(100, 'y');
};

TEST_F(SpoolWriter, WithoutABufferEveryWriteIsOneCall) {
  auto writer = make(0);
  // A null pointer or a length of 0 is refused and causes no spooler call.
  EXPECT_FALSE(writer->write(nullptr, 5));
  EXPECT_FALSE(writer->write(data.data(), 0));
  EXPECT_TRUE(writer->write(data.data(), 10));
  EXPECT_TRUE(writer->write(data.data() + 10, 20));
  EXPECT_TRUE(writer->write(data.data() + 30, 30));
  EXPECT_EQ(writePrinterCalls(), (Calls{10, 20, 30}));
  EXPECT_EQ(writer->getPrinterHandle()->get(), spooler);
  EXPECT_EQ(spooled(), data.substr(0, 60));
}

TEST_F(SpoolWriter, SmallWritesAreGatheredUntilTheLimit) {
  {
    auto writer = make(100);
    EXPECT_TRUE(writer->write(data.data(), 40));
    EXPECT_TRUE(writer->write(data.data() + 40, 50));
    EXPECT_EQ(writePrinterCalls(), Calls{});
    // 90 gathered bytes plus 20 would pass the limit of 100. The 90 go out first, and the 20 then
    // go directly to the spooler instead of into the emptied buffer.
    EXPECT_TRUE(writer->write(data.data() + 90, 20));
    EXPECT_EQ(writePrinterCalls(), (Calls{90, 20}));
    EXPECT_TRUE(writer->write(data.data() + 110, 40));
    EXPECT_EQ(writer->buffered(), 40u);
  }  // the destructor flushes the last 40 bytes
  EXPECT_EQ(writePrinterCalls(), (Calls{90, 20, 40}));
  EXPECT_EQ(spooled(), data.substr(0, 150));
}

TEST_F(SpoolWriter, ShortWritesAreContinuedUntilEveryByteIsTaken) {
  auto writer = make(0);
  // The spooler now takes at most 7 bytes per call: 20 are offered, then 13, then 6, and the last
  // call takes the rest.
  tesnav::spool::scriptWritePrinter(7, 0);
  EXPECT_TRUE(writer->write(data.data(), 20));
  tesnav::spool::scriptWritePrinter(0, 0);
  EXPECT_EQ(writePrinterCalls(), (Calls{20, 13, 6}));
  EXPECT_EQ(spooled(), data.substr(0, 20));
}

TEST_F(SpoolWriter, FailuresAreReportedAndUnsentBytesKept) {
  auto writer = make(100);
  ASSERT_TRUE(writer->write(data.data(), 60));
  tesnav::spool::scriptWritePrinter(0, 1);  // every call fails
  EXPECT_FALSE(writer->flush());
  EXPECT_EQ(writer->buffered(), 60u);
  // 60 + 50 passes the limit, so a flush is tried first. As it fails, the new 50 bytes are not
  // taken over and the caller has to offer them again.
  EXPECT_FALSE(writer->write(data.data() + 60, 50));  // the flush before it fails: nothing written
  EXPECT_EQ(writer->buffered(), 60u);
  tesnav::spool::scriptWritePrinter(0, 0);
  EXPECT_TRUE(writer->flush());
  EXPECT_EQ(writer->buffered(), 0u);
  EXPECT_EQ(spooled(), data.substr(0, 60));
}

// Without a buffer a failed write is reported but not kept, so the later flush has nothing to send
// and succeeds.
TEST_F(SpoolWriter, AFailedDirectWriteLeavesTheBufferEmpty) {
  auto writer = make(0);
  tesnav::spool::scriptWritePrinter(0, 1);
  EXPECT_FALSE(writer->write(data.data(), 10));
  tesnav::spool::scriptWritePrinter(0, 0);
  EXPECT_EQ(writer->buffered(), 0u);
  EXPECT_TRUE(writer->flush());
}

}  // namespace
