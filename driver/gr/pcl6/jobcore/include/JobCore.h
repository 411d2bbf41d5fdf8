// The print job core behind the graphics core connector: the record parser
// that splits the connector's blocks into job, document and page events and
// drawing data, the document manager that drives the job's settings, its
// draw-command target and its page output, and the job core handle the
// connector owns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "JobCoreIF.h"
#include "JobEnvironment.h"
#include "LogicalPage.h"
#include "PlayedStates.h"
#include "windows.h"

class CgmCommandTarget;
class CriticalSection;
class DocInfo;
class DrawCommand;
class DriverLogInterface;
class Encrypt;
class MediaTypeDB;
class PaperDB;
class PluginIF;
class Printer;
class PrinterStream;
class TrackIDWrapper;
class CLogicalPage;
class PaperSizes;
struct NupParam;
struct PaperInfoRecord;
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
  // One text run; this one draws its Text record.
  virtual bool DrawText(const records::TextRun& run) {
    const std::vector<BYTE> record = records::textRecord(run);
    return Draw(record.data(), static_cast<DWORD>(record.size()));
  }
  // Rows of the image begun; this one draws their ImageData record.
  virtual bool DrawImageRows(const records::ImageRows& rows) {
    const std::vector<BYTE> record = records::imageRowsRecord(rows);
    return Draw(record.data(), static_cast<DWORD>(record.size()));
  }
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
    // The payload: a buffer of its own for text and marker records (length
    // + 1 bytes once complete; it grows as the bytes arrive, so a length
    // claimed by a damaged header is never allocated up front); for drawing
    // records a view into the block.
    BYTE* payload = nullptr;
    std::unique_ptr<BYTE[]> owned;
    size_t capacity = 0;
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
  // Drawing records laid end to end, each drawn as the drawing block of its
  // own it stands for (so a state record still in force is not played
  // again); true when every one was drawn. Only between records (idle);
  // records not well formed are refused.
  bool drawEach(const BYTE* records, DWORD length);
  // True between records (no record partly read).
  bool idle() const { return current_.state == Empty; }
  // Drawing went on past the parser and failed: no state record played
  // before is taken as still in force.
  void forgetStates() { states_.forget(); }

  const Record& held() const { return held_; }
  const Record& current() const { return current_; }

 private:
  // The steps below, record by record, for any block but one whole drawing
  // block.
  bool parseRecords(const BYTE* block, DWORD length);
  bool readHeader();
  bool preparePayload();
  // False when the record's buffer cannot grow to what has arrived.
  bool readPayload();
  bool act();
  // Hands a drawing block to the document manager, unless it only repeats
  // a state record still in force, which it answers as played.
  bool draw(const BYTE* records, DWORD length);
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
  PlayedStates states_;
};

// ---------------------------------------------------------------------------
// N-up parameter grids (rows x columns) by count; a count not listed is 1 x 1.
struct NupGrid {
  int32_t rows = 1;
  int32_t columns = 1;
};
NupGrid posterGrid(int32_t tileCount);
NupGrid pagesPerSheetGrid(int32_t pagesPerSheet);

// ---------------------------------------------------------------------------
// The job's shared environment: the graphics module and its lock, the
// driver core's databases, and the job-code and track-id clients the job
// makes at its start. The job record the PCL XL writer and the job ticket
// generator get is kept over them.
struct TESCoreSettingInfo {
  TESCoreSettingInfo(HMODULE module, CriticalSection* lock, PaperDB* paper, MediaTypeDB* mediaType);
  ~TESCoreSettingInfo();
  TESCoreSettingInfo(const TESCoreSettingInfo&) = delete;
  TESCoreSettingInfo& operator=(const TESCoreSettingInfo&) = delete;

  void setDatabases(PaperDB* paper, MediaTypeDB* mediaType);
  // Made at StartJob, freed at EndJob.
  void setClients(std::unique_ptr<Encrypt> encrypt, std::unique_ptr<TrackIDWrapper> trackId);
  void releaseClients();

  const PrintJobRecord* jobRecord() const { return environment.record(); }
  // The paper sizes the paper records are read with: the paper database's.
  const PaperSizes* paperSizes() const { return sizes.get(); }
  // Grows with every setDatabases: the paper sizes may answer otherwise.
  uint64_t paperSizesGeneration() const { return sizesGeneration; }

  // Makes the draw-command target of a document in place of the playback
  // (tests); reversed tells whether the pages go through the page store.
  using TargetMaker = std::function<std::unique_ptr<DrawCommand>(bool reversed, const XLStreamRef& stream,
                                                                 PluginIF* plugins, PMS::PrintMode* printMode)>;
  TargetMaker makeTarget;

  HMODULE module;
  CriticalSection* lock;
  PaperDB* paperDB;
  MediaTypeDB* mediaTypeDB;
  std::unique_ptr<Encrypt> encrypt;
  std::unique_ptr<TrackIDWrapper> trackId;
  JobEnvironment environment;
  std::unique_ptr<PaperSizes> sizes;
  uint64_t sizesGeneration = 0;
};

// ReadPageGeometry over a job's pages: the records are read again only when
// the settings (their revision) or the paper sizes changed since the last
// page read; a failed read is never kept.
class PageGeometryReader {
 public:
  bool read(const PMS::PrintMode& printMode, const PaperSizes* sizes, uint64_t sizesGeneration, DWORD pagesEnded,
            CLogicalPage& logical, CLogicalPage& sheet);
  // Before the settings it read go: a later settings object may take
  // their place in memory.
  void forget() { kept_ = false; }

 private:
  bool kept_ = false;
  const PMS::PrintMode* printMode_ = nullptr;
  uint64_t revision_ = 0;
  uint64_t sizesGeneration_ = 0;
  CLogicalPage logical_, sheet_;
};

// ---------------------------------------------------------------------------
// The document manager of the job core.
class CDocManager final : public CDocManagerIF {
 public:
  explicit CDocManager(TESCoreSettingInfo* info);
  // A job never ended is freed here: its page output, draw-command target,
  // driver log, clients and settings.
  ~CDocManager();
  CDocManager(const CDocManager&) = delete;
  CDocManager& operator=(const CDocManager&) = delete;

  bool StartJob(const char* jobText) override;
  // Frees what the job made in every case; false when the target could not
  // end the drawing job.
  bool EndJob() override;
  bool StartDoc(const char* documentText) override;
  bool EndDoc() override;
  bool StartPage(const char* pageText) override;
  // Also hands on the bytes the printer stream gathered: false when the
  // printer refused them.
  bool EndPage() override;
  bool Draw(const BYTE* bytes, DWORD length) override;
  bool DrawText(const records::TextRun& run) override;
  bool DrawImageRows(const records::ImageRows& rows) override;
  void SetDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) override;
  // The same over a print stream of the caller's (SetDevice wraps the printer).
  // The stream it replaces hands on what it gathered first; a refusal fails
  // the next EndPage or EndJob.
  void SetOutputStream(XLStreamRef stream, PluginIF* plugins);

  PMS::PrintMode* printMode() const { return printMode_.get(); }
  DocInfo* pageOutput() const { return pageOutput_.get(); }
  DrawCommand* drawCommand() const { return drawCommand_.get(); }
  DriverLogInterface* driverLog() const { return log_.get(); }
  DWORD pagesEnded() const { return pagesEnded_; }
  const XLStreamRef& outputStream() const { return stream_; }

 private:
  void freeJob();
  // The gathered bytes reach the printer; false when a hand-on was refused
  // since the last answer.
  bool handOn();

  TESCoreSettingInfo* info_;
  std::shared_ptr<Printer> printer_;
  XLStreamRef stream_;
  PrinterStream* printerStream_ = nullptr;  // stream_ when it is the printer's
  bool handOnRefused_ = false;
  PluginIF* plugins_ = nullptr;
  std::unique_ptr<PMS::PrintMode> printMode_;
  std::unique_ptr<DocInfo> pageOutput_;
  std::unique_ptr<DrawCommand> drawCommand_;
  DWORD pagesEnded_ = 0;
  PageGeometryReader pageGeometry_;
  std::unique_ptr<DriverLogInterface> log_;
};

// ---------------------------------------------------------------------------
// The job core handle the connector owns (its JobCoreIF).
class TEScoreInfo final : public JobCoreIF {
 public:
  // Frees the document manager, the parser and the setting information, in
  // that order.
  ~TEScoreInfo() override;

  bool receive(const BYTE* bytes, DWORD length) override;
  // Each record drawn at once, as its block would be.
  bool receiveRecords(const BYTE* bytes, DWORD length) override;
  // Played at once, as the record would be, without the record.
  bool drawText(const records::TextRun& run) override;
  bool drawImageRows(const records::ImageRows& rows) override;
  bool endJob() override;
  void setDatabases(void* paper, void* mediaType) override;
  void setDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) override;

  TESCoreSettingInfo* settingInfo() const { return setting_.get(); }
  CDocManager* docManager() const { return manager_.get(); }
  CIobject* parser() const { return parser_.get(); }

 private:
  friend std::unique_ptr<TEScoreInfo> CreateTEScoreInfo(HMODULE, CriticalSection*, std::shared_ptr<Printer>, PaperDB*,
                                                        MediaTypeDB*, PluginIF*);
  TEScoreInfo() = default;
  // A failed run or rows leave the parser's kept states behind.
  bool drawn(bool ok);

  std::unique_ptr<TESCoreSettingInfo> setting_;
  std::unique_ptr<CDocManager> manager_;
  std::unique_ptr<CIobject> parser_;
};

// None when any of the first five is absent or a part cannot be made; a new
// job core has its created flag set.
std::unique_ptr<TEScoreInfo> CreateTEScoreInfo(HMODULE module, CriticalSection* lock, std::shared_ptr<Printer> printer,
                                               PaperDB* paper, MediaTypeDB* mediaType, PluginIF* plugins);
// The connector's factory over CreateTEScoreInfo (what the graphics module registers).
JobCoreFactory jobCoreFactory();

// ---------------------------------------------------------------------------
// Factories and steps of a document.

// The draw-command target of a document: the reverse-order page store when
// the settings ask for the pages in reverse (reverse order, centre staple
// with reversal, multi-sheet outside folds), else the direct playback. The
// target starts no further page once one of its calls failed, so a job
// never gets a second PCL XL session in the middle of its stream. None when
// it cannot be made.
std::unique_ptr<DrawCommand> CreateDrawCommand(PMS::PrintMode* printMode, TESCoreSettingInfo* info,
                                               const XLStreamRef& stream, PluginIF* plugins);
bool PagesReversed(const PMS::PrintMode& printMode);
// The playback's targets: PaperSortOutput (reversed) or CgmCommandTarget.
std::unique_ptr<CgmCommandTarget> MakePlaybackTarget(bool reversed, const PrintJobRecord* job,
                                                     const XLStreamRef& stream, PluginIF* plugins,
                                                     PMS::PrintMode* printMode);
// The target inside the one-session guard CreateDrawCommand puts around it.
DrawCommand* InnerDrawCommand(DrawCommand* command);
// The page output of a document: poster repeat, centre-stitched booklet or
// the plain output. None without both inputs or when it cannot be made.
std::unique_ptr<DocInfo> PageOutputFactory(PMS::PrintMode* printMode, TESCoreSettingInfo* info);
// The N-up parameters of a document from its "Poster" and "Nup" records;
// false when the "Nup" record cannot be read.
bool FormNupParam(const PMS::PrintMode& printMode, NupParam& out);
// A logical page (the document's page or the sheet) from a paper record.
void FillLogicalPage(const PaperInfoRecord& record, DWORD pageNumber, CLogicalPage& page);
// A page's logical page and sheet from its "SrcPaperInfo", "Chapter" and
// "DestPaperInfo" records; false when a paper record cannot be read.
bool ReadPageGeometry(const PMS::PrintMode& printMode, const PaperSizes* sizes, DWORD pagesEnded, CLogicalPage& logical,
                      CLogicalPage& sheet);
// Which page output the settings ask for ("Poster" on: the tile count as the
// repeat count; "BookBinding" kind 144: the booklet).
struct DocumentOutput {
  enum Kind { Direct, Repeat, Booklet } kind = Direct;
  int32_t repeatCount = 1;
};
DocumentOutput ChooseDocumentOutput(const PMS::PrintMode& printMode);
