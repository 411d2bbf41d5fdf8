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

// The spooler writer (GRDDI::Printer) as a print stream. Counts the bytes it
// handed on.
class PrinterStream : public XLStream {
 public:
  explicit PrinterStream(std::shared_ptr<Printer> printer) : printer_(std::move(printer)) {}
  bool write(const void* bytes, size_t length) override;
  bool flush() override;
  // In one write to the printer when its buffer has room for every element
  // (each write of its own would be buffered too), else one by one.
  size_t writeEach(const void* bytes, size_t width, size_t count) override;

  const std::shared_ptr<Printer>& printer() const { return printer_; }
  uint64_t written() const { return written_; }

 private:
  std::shared_ptr<Printer> printer_;
  uint64_t written_ = 0;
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
