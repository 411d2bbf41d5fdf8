// The writer through which the graphics module hands a job's bytes to the
// spooler (WritePrinter), optionally gathering small writes in a buffer first.
// It owns the job's PrinterHandle. Slot order: destructor, write, flush,
// getPrinterHandle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class PrinterHandle;

class Printer {
 public:
  // bufferLimit 0: every write goes straight to the spooler.
  Printer(std::unique_ptr<PrinterHandle> printer, uint64_t bufferLimit);
  // Flushes, then deletes the PrinterHandle.
  virtual ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // False for no bytes; true when the bytes were buffered or all of them reached the spooler.
  virtual bool write(const void* bytes, uint32_t length);
  // Sends the buffered bytes. On failure the bytes not taken by the spooler
  // stay buffered and the answer is false.
  virtual bool flush();
  virtual PrinterHandle* getPrinterHandle();

  size_t buffered() const { return buffer_.size(); }
  // The bytes the buffer takes before it must be handed on.
  uint64_t room() const { return bufferLimit_ > buffer_.size() ? bufferLimit_ - buffer_.size() : 0; }

 private:
  // WritePrinter until every byte is taken; answers how many were.
  uint32_t writeAll(const uint8_t* bytes, uint32_t length);

  std::unique_ptr<PrinterHandle> printer_;
  uint64_t bufferLimit_;
  std::vector<uint8_t> buffer_;
};

// Null when the writer cannot be made ("Bad Allocation : Printer.\r\n" inside).
std::unique_ptr<Printer> CreatePrinter(std::unique_ptr<PrinterHandle> printer, uint64_t bufferLimit);
