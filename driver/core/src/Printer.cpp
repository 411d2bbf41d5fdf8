/*
 * Buffers printer output and sends it to the spooler in order. write collects bytes up to
 * bufferLimit_; what no longer fits first forces a flush and then goes straight out through
 * writeAll. Bytes still held are flushed on destruction, where a failure cannot be reported.
 */
#include "Printer.h"

#include <new>

#include "MakeShared.h"
#include "PrinterHandle.h"
#include "winspool.h"

Printer::Printer(std::unique_ptr<PrinterHandle> printer, uint64_t bufferLimit)
    : printer_(std::move(printer)), bufferLimit_(bufferLimit) {}

Printer::~Printer() {
  try {
    flush();
  } catch (...) {
  }
}

uint32_t Printer::writeAll(const uint8_t* bytes, uint32_t length) {
  HANDLE h = printer_ ? printer_->get() : nullptr;
  uint32_t done = 0;
  while (done < length) {
    DWORD written = 0;
    // A call that fails, or takes nothing, ends the write: looping on it would never finish.
    if (WritePrinter(h, const_cast<uint8_t*>(bytes + done), length - done, &written) != TRUE || written == 0) break;
    // Capped at what was asked for, so done cannot pass length.
    done += written > length - done ? length - done : written;
  }
  return done;
}

bool Printer::write(const void* bytes, uint32_t length) {
  if (!bytes || length == 0) return false;
  try {
    // Added in 64 bits so the sum cannot wrap. With a limit of 100 and 90 bytes held, 10 more are
    // buffered, but 20 more cause a flush and a direct write.
    if (buffer_.size() + uint64_t(length) <= bufferLimit_) {
      const auto* b = static_cast<const uint8_t*>(bytes);
      // The stream writes many values of a byte or two: byte by byte is the
      // short way for them.
      if (length <= 4) {
        for (uint32_t i = 0; i < length; ++i) buffer_.push_back(b[i]);
      } else {
        buffer_.insert(buffer_.end(), b, b + length);
      }
      return true;
    }
    // Older bytes must leave first, or the output would change order.
    if (!buffer_.empty() && !flush()) return false;
    return writeAll(static_cast<const uint8_t*>(bytes), length) == length;
  } catch (...) {
    return false;
  }
}

bool Printer::flush() {
  if (buffer_.empty()) return true;
  try {
    uint32_t done = writeAll(buffer_.data(), static_cast<uint32_t>(buffer_.size()));
    // Only accepted bytes are removed, so a later flush goes on where this one stopped.
    buffer_.erase(buffer_.begin(), buffer_.begin() + done);
    return buffer_.empty();
  } catch (...) {
    return false;
  }
}

PrinterHandle* Printer::getPrinterHandle() { return printer_.get(); }

std::unique_ptr<Printer> CreatePrinter(std::unique_ptr<PrinterHandle> printer, uint64_t bufferLimit) {
  try {
    std::unique_ptr<Printer> writer(new (std::nothrow) Printer(std::move(printer), bufferLimit));
    if (!writer) ThrowBadAllocation("Bad Allocation : Printer.\r\n");
    return writer;
  } catch (...) {
    return nullptr;
  }
}
