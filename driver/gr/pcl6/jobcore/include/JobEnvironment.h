// What the job core lends the PCL XL writer and the job ticket generator for
// one job: the spooler writer as the writer's print stream, the driver
// core's paper and media-type databases in the forms both of them call, and
// the client of the job ticket generator (tesnavgj) behind the writer's
// job-ticket interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "XLServices.h"
#include "XLStream.h"
#include "windows.h"

class CriticalSection;
class Encrypt;
class MediaTypeDB;
class PaperDB;
class Printer;
class TrackIDProvider;

// The spooler writer (GRDDI::Printer) as a print stream. The writer's many
// small writes are gathered here and handed on in pieces of up to kPiece
// bytes: when the next write does not fit, at handOn() (the page end, a new
// device), at flush() and when the stream goes. A hand-on the printer
// refuses fails the write, handOn() or flush() that made it. Counts the
// bytes it took.
class PrinterStream : public XLStream {
 public:
  static constexpr size_t kPiece = 4096;

  explicit PrinterStream(std::shared_ptr<Printer> printer);
  ~PrinterStream() override;
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // Hands on what is gathered, then flushes the printer.
  bool flush() override;
  // Elements that fit beside what is gathered are taken at once; else, after
  // a hand-on, in one write to the printer when its buffer has room for every
  // element (each write of its own would be buffered too), else one by one.
  size_t writeEach(const void* bytes, size_t width, size_t count) override;
  // Hands what is gathered on to the printer; false when it refused it (what
  // was gathered is then dropped, as a refused write's bytes are).
  bool handOn();

  const std::shared_ptr<Printer>& printer() const { return printer_; }
  uint64_t written() const { return handed_ + gathered(); }
  size_t gathered() const { return size_t(roomAt() - pending_); }

 protected:
  // A write that does not fit beside what is gathered (the piece is the
  // stream's open room, so every write that fits is copied there in place).
  bool writeOut(const void* bytes, size_t length) override;

 private:
  // Writes straight to the printer, in pieces of its 32-bit counts.
  bool writeThrough(const uint8_t* bytes, size_t length);
  // Takes bytes that fit beside what is gathered.
  void gather(const void* bytes, size_t length);
  // The piece is empty again: all of it is room.
  void emptyPiece();

  std::shared_ptr<Printer> printer_;
  // Bytes taken and no longer gathered: handed on, refused at a hand-on, or
  // written straight through.
  uint64_t handed_ = 0;
  uint8_t pending_[kPiece];
};

// The job's objects the PCL XL writer and the job ticket generator reach
// through the job record (PrintJobRecord): handle A is the graphics module,
// handle B its module lock; the databases and the job-code and track-id
// clients are the job's. The record is kept up to date with set().
class JobEnvironment {
 public:
  JobEnvironment(HMODULE module, CriticalSection* lock);
  ~JobEnvironment();
  JobEnvironment(const JobEnvironment&) = delete;
  JobEnvironment& operator=(const JobEnvironment&) = delete;

  void setDatabases(PaperDB* paper, MediaTypeDB* mediaType);
  void setClients(Encrypt* encrypt, TrackIDProvider* trackId);

  const PrintJobRecord* record() const { return &record_; }
  // The job ticket generator's four-word record: {paper, media type, track
  // id, job-code client} in the generator's own interfaces.
  void* const* extraRecord() const { return extra_; }

 private:
  class PaperForms;
  class MediaTypeForms;
  class TicketFactory;

  std::unique_ptr<PaperForms> paper_;
  std::unique_ptr<MediaTypeForms> mediaType_;
  std::unique_ptr<TicketFactory> tickets_;
  PrintJobRecord record_;
  void* extra_[4] = {};
};
