// The devmode of one PDEV of the graphics module: kept as a complete, valid
// private devmode, loaded into the capabilities database when the job needs
// its settings, answering single values from its streams. Conversions are
// remembered per thread (first five, keyed by printer and both checksums).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrvDevmode.h"

class ChapterPageList;
class DevmodeAccess;
class JobInfoFormatter;
class TlsAccess;

// Loads a devmode into the capabilities database and, with an output, writes
// the database's values back as a valid devmode.
class DevmodeValidator {
 public:
  virtual ~DevmodeValidator() = default;
  virtual bool validateDevmode(const DrvDevmode_S* in, DrvDevmode_S* out) = 0;
};

class DevmodeInfo {
 public:
  // printer: the name of the printer whose database validates (cache key);
  // empty when it is unknown, which caches nothing.
  DevmodeInfo(std::shared_ptr<TlsAccess> tls, std::shared_ptr<DevmodeValidator> validator, std::u16string printer);
  virtual ~DevmodeInfo();
  DevmodeInfo(const DevmodeInfo&) = delete;
  DevmodeInfo& operator=(const DevmodeInfo&) = delete;

  virtual bool setDevmode(const DrvDevmode_S* dm);
  virtual void loadIntoDatabase();
  virtual bool getValue(const std::u16string& name, std::u16string& value);
  virtual uint32_t getTickStamp() const;
  virtual void adoptDevmode(std::shared_ptr<DevmodeInfo> other);
  virtual void setTickStamp(uint32_t stamp);
  virtual bool collectJobSettings(JobInfoFormatter* collector, uint32_t page);

  // The settings text of a page's event (collectJobSettings of the page,
  // formatted). A job's pages mostly give the same text: it is kept with the
  // devmode and the page's chapter values it was made from, and made again
  // when either differs. False when it cannot be formatted.
  bool pageSettingsText(uint32_t page, std::string& text);

  const DrvDevmode_S* devmode() const { return &devmode_; }
  bool isValidated() const { return validated_; }
  bool isLoaded() const { return loaded_; }

 private:
  bool validate(const DrvDevmode_S* in, DrvDevmode_S* out);
  bool findValidatedDevmode(const DrvDevmode_S* in, DrvDevmode_S* out);
  void storeValidatedDevmode(const DrvDevmode_S* in, const DrvDevmode_S* out);
  void dropReaders();
  // The chapter page settings of a page (tray, print mode); none when the
  // page starts no chapter.
  using PageValues = std::vector<std::pair<std::u16string, std::u16string>>;
  PageValues chapterPage(uint32_t page);
  // The settings text of a packed stream, kept with the bytes it came from:
  // a job's streams are the same at every page.
  struct StreamText {
    std::vector<uint8_t> packed;
    std::string text;
    bool unpacked = false;
  };
  // Appends the members of a packed stream's settings.
  static void appendStream(JobInfoFormatter* collector, StreamText& kept, const uint8_t* area, size_t size);

  // The settings of the devmode (and a page's own chapter values): its
  // public fields, its packed streams, then the chapter's values.
  void collectWith(JobInfoFormatter& collector, const PageValues& chapter);

  struct PageText {
    bool kept = false;
    DrvDevmode_S devmode;
    PageValues chapter;
    std::string text;
  };

  DrvDevmode_S devmode_;
  bool validated_ = false;
  bool loaded_ = false;
  std::shared_ptr<TlsAccess> tls_;
  std::shared_ptr<DevmodeValidator> validator_;
  std::u16string printer_;
  std::shared_ptr<DevmodeAccess> reader_;
  // Chapter printing's page list, made at the first page event that parses.
  std::unique_ptr<ChapterPageList> chapters_;
  StreamText devmodeText_;
  StreamText pluginText_;
  PageText pageText_;
};
