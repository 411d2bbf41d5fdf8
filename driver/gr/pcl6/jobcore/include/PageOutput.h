// The page output of one document (DocInfo): takes the logical pages as the
// job core receives them and hands them, placed on sheets by the layout, to
// the drawing-command target. DirectPageOutput places pages as they come;
// BookletPageOutput keeps them for the booklet's imposition order and
// RepeatPageOutput prints every page once per poster tile. Every operation
// answers true on success; errors are caught inside and answered false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DrawingRecords.h"
#include "Layout.h"
#include "LayoutSettings.h"
#include "LogicalPage.h"
#include "PageCell.h"
#include "PageStoreFile.h"

class DrawCommand;

class DriverLogInterface;

class DocInfo {
 public:
  // Ends the open sheet.
  virtual ~DocInfo() = default;
  // logical: the page the application drew; sheet: the sheet the settings ask for.
  virtual bool StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) = 0;
  virtual bool EndLogicalPage() = 0;
  // Called after SetNupParam; the target is not owned.
  virtual bool SetDrawCommand(DrawCommand* target) = 0;
  // Makes the layout (a poster layout for mode 2) and reads its settings.
  virtual bool SetNupParam(const NupParam& param) = 0;
  virtual bool Draw(const uint8_t* records, uint32_t size) = 0;
  // One text run; this one draws its Text record (an output that keeps
  // pages keeps the record).
  virtual bool DrawText(const records::TextRun& run) {
    const std::vector<uint8_t> record = records::textRecord(run);
    return Draw(record.data(), static_cast<uint32_t>(record.size()));
  }
  // Rows of the image begun; this one draws their ImageData record.
  virtual bool DrawImageRows(const records::ImageRows& rows) {
    const std::vector<uint8_t> record = records::imageRowsRecord(rows);
    return Draw(record.data(), static_cast<uint32_t>(record.size()));
  }
  // A stored page: StartLogicalPage, its bytes from the file, EndLogicalPage.
  virtual bool OutPage(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
                       const CLogicalPage& sheet) = 0;
  // A page without drawing (its blank flag set).
  virtual bool OutBlankPage(const CLogicalPage& logical, const CLogicalPage& sheet) = 0;
  // As OutPage, with the first fontSize bytes of the font file drawn first.
  virtual bool OutPageWithFont(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
                               const CLogicalPage& sheet, PageStoreFile& fontFile, uint64_t fontSize) = 0;
  // Not owned; may be null. It counts every new sheet's paper and every
  // placed logical page.
  virtual void SetDriverLog(DriverLogInterface* log) = 0;
};

class DirectPageOutput : public DocInfo {
 public:
  explicit DirectPageOutput(LayoutSettingsRef settings);
  explicit DirectPageOutput(PMS::PrintMode* printMode) : DirectPageOutput(printModeSettings(printMode)) {}
  ~DirectPageOutput() override;

  bool StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) override;
  bool EndLogicalPage() override;
  bool SetDrawCommand(DrawCommand* target) override;
  bool SetNupParam(const NupParam& param) override;
  bool Draw(const uint8_t* records, uint32_t size) override;
  // Handed to the layout as they are.
  bool DrawText(const records::TextRun& run) override;
  bool DrawImageRows(const records::ImageRows& rows) override;
  bool OutPage(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
               const CLogicalPage& sheet) override;
  bool OutBlankPage(const CLogicalPage& logical, const CLogicalPage& sheet) override;
  bool OutPageWithFont(PageStoreFile& file, uint64_t offset, uint64_t size, const CLogicalPage& logical,
                       const CLogicalPage& sheet, PageStoreFile& fontFile, uint64_t fontSize) override;
  void SetDriverLog(DriverLogInterface* log) override { log_ = log; }

  CLayout* layout() const { return layout_.get(); }
  const NupParam& nupParam() const { return nup_; }

 protected:
  // Ends the open sheet of the layout (destructors of derived outputs call
  // it after printing what they kept).
  void finish();
  // Plays `size` bytes of a file at `offset` through Draw, a bounded piece of
  // whole records at a time.
  bool drawFromFile(PageStoreFile& file, uint64_t offset, uint64_t size);

  LayoutSettingsRef settings_;
  std::unique_ptr<CLayout> layout_;
  std::unique_ptr<CLogicalPage> current_;
  std::unique_ptr<CLogicalPage> basePhysical_;
  NupParam nup_;
  DriverLogInterface* log_ = nullptr;
  DrawCommand* target_ = nullptr;
};

// Keeps every page of the document in temporary files and prints them at the
// end of the document in the imposition order (centre-stitched booklet).
class BookletPageOutput : public DirectPageOutput {
 public:
  BookletPageOutput(LayoutSettingsRef settings, const std::string& imposition);
  BookletPageOutput(PMS::PrintMode* printMode, const std::string& imposition)
      : BookletPageOutput(printModeSettings(printMode), imposition) {}
  // Prints the collected pages, then ends as DirectPageOutput.
  ~BookletPageOutput() override;

  bool StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) override;
  bool EndLogicalPage() override;
  bool Draw(const uint8_t* records, uint32_t size) override;
  bool DrawText(const records::TextRun& run) override { return DocInfo::DrawText(run); }
  bool DrawImageRows(const records::ImageRows& rows) override { return DocInfo::DrawImageRows(rows); }

  // Prints the collected pages now (the destructor does it otherwise).
  bool flush();
  const PageStoreFile& pageFile() const { return pageFile_; }
  const PageStoreFile& fontFile() const { return fontFile_; }

 private:
  struct Entry {
    CLogicalPage page;
    uint64_t offset = 0;
    uint64_t size = 0;
  };
  std::vector<Entry> entries_;
  std::vector<CLogicalPage> sheets_;
  std::unique_ptr<Entry> currentEntry_;
  std::unique_ptr<CLogicalPage> currentSheet_;
  PageStoreFile pageFile_{"sortpage"};
  PageStoreFile fontFile_{"sortfontpage"};
  uint64_t fontBytes_ = 0;
  std::unique_ptr<BookletOrder> strategy_;
  bool haveBase_ = false;
};

// Keeps one page in a temporary file and prints it once per poster tile.
class RepeatPageOutput : public DirectPageOutput {
 public:
  RepeatPageOutput(LayoutSettingsRef settings, int32_t repeatCount);
  RepeatPageOutput(PMS::PrintMode* printMode, int32_t repeatCount)
      : RepeatPageOutput(printModeSettings(printMode), repeatCount) {}
  ~RepeatPageOutput() override;

  bool StartLogicalPage(const CLogicalPage& logical, const CLogicalPage& sheet) override;
  bool EndLogicalPage() override;
  bool Draw(const uint8_t* records, uint32_t size) override;
  bool DrawText(const records::TextRun& run) override { return DocInfo::DrawText(run); }
  bool DrawImageRows(const records::ImageRows& rows) override { return DocInfo::DrawImageRows(rows); }

  // How many times each page is printed: one per tile of the poster grid.
  int32_t repeats() const;
  const PageStoreFile& repeatFile() const { return file_; }

 private:
  PageStoreFile file_{"repeatpage"};
  std::unique_ptr<CLogicalPage> logical_;
  std::unique_ptr<CLogicalPage> sheet_;
  int32_t repeatCount_ = 1;
};
