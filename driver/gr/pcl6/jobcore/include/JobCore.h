// The print job core behind the graphics core connector: the record parser
// that splits the connector's blocks into job, document and page events and
// drawing data, the document manager that drives the job's settings, its
// draw-command target and its page output, and the job core handle the
// connector owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "JobCoreIF.h"
#include "windows.h"

class CriticalSection;
class DocInfo;
class DrawCommand;
class DriverLogInterface;
class Encrypt;
class MediaTypeDB;
class PaperDB;
class PluginIF;
class Printer;
class TrackIDWrapper;
struct NupParam;
struct PrintJobRecord;
namespace PMS {
class PrintMode;
}

// ---------------------------------------------------------------------------
// The document manager: the nine operations the record parser drives, in
// slot order. The interface has no destructor slot: the job core deletes the
// implementation it made.
class CDocManagerIF {
 public:
  // Texts are zero-terminated UTF-8 settings texts.
  virtual bool StartJob(const char* jobText) = 0;
  virtual bool EndJob() = 0;
  virtual bool StartDoc(const char* documentText) = 0;
  virtual bool EndDoc() = 0;
  virtual bool StartPage(const char* pageText) = 0;
  virtual bool EndPage() = 0;
  virtual bool Draw(const BYTE* bytes, DWORD length) = 0;
  // Does nothing.
  virtual bool Reserved() { return true; }
  virtual void SetDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) = 0;

 protected:
  ~CDocManagerIF() = default;
};

// ---------------------------------------------------------------------------
// The record parser: reads outer records (8-byte header: code byte, three
// reserved bytes, 32-bit little-endian payload length; then the payload)
// from the blocks it is given, across block boundaries, and acts on each
// complete record. A text record is held until the record that follows
// decides what it means; texts split over several records of one code are
// joined first. So a job starts when its document text arrives, a document
// when its first page text arrives and a page at its PageBody marker.
class CIobject {
 public:
  static constexpr DWORD kHeaderSize = 8;

  enum State : int32_t { Empty = 0, ReadingHeader = 1, HeaderComplete = 2, ReadingPayload = 3, Complete = 4 };

  struct Record {
    BYTE header[kHeaderSize] = {};
    // The payload: a buffer of its own (length + 1 bytes) for text and
    // marker records; for drawing records a view into the block.
    BYTE* payload = nullptr;
    std::unique_ptr<BYTE[]> owned;
    int32_t state = Empty;
    DWORD headerSize = kHeaderSize;
    DWORD headerRead = 0;
    DWORD payloadRead = 0;

    BYTE code() const { return header[0]; }
    DWORD length() const;
    void clear();
  };

  explicit CIobject(CDocManagerIF* manager) : manager_(manager) {}
  CIobject(const CIobject&) = delete;
  CIobject& operator=(const CIobject&) = delete;

  // Reads every byte of the block; false when a record cannot be taken (its
  // buffer cannot be made, a drawing record does not lie whole in the
  // block, an unknown code, a text out of order) or the document manager
  // refuses it. The record being read is then dropped; the next block starts
  // at a fresh header.
  bool parse(const BYTE* block, DWORD length);

  const Record& held() const { return held_; }
  const Record& current() const { return current_; }

 private:
  bool readHeader();
  bool preparePayload();
  void readPayload();
  bool act();
  // Keeps the current record as the held one (joined to a held record of the
  // same code); the current slot is emptied.
  bool hold();
  // The held text, zero-terminated.
  const char* heldText();

  CDocManagerIF* manager_;
  const BYTE* position_ = nullptr;
  DWORD remaining_ = 0;
  Record held_;
  Record current_;
};

// ---------------------------------------------------------------------------
// N-up parameter grids (rows x columns) by count; a count not listed is 1 x 1.
struct NupGrid {
  int32_t rows = 1;
  int32_t columns = 1;
};
NupGrid posterGrid(int32_t tileCount);
NupGrid pagesPerSheetGrid(int32_t pagesPerSheet);
