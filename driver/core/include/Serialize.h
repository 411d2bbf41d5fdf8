// Writes the capabilities database's current values as the packed settings
// streams "devmode", "registory", "jobcode" and "plugin". The archive's
// stream filter "stream_filter.json" (cached as "stream_filter.dat") names the
// items of each stream.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

class CapsDBIF;
class PrinterHandle;
class StorageFileAccess;
class StringHash;

class Serialize {
 public:
  Serialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps);
  virtual ~Serialize();
  Serialize(const Serialize&) = delete;
  Serialize& operator=(const Serialize&) = delete;

  // Loads the filter from the cache or the archive (the module's unless given).
  bool init(const StorageFileAccess* archive = nullptr);

  // Each fills out with the PackedBlob of its stream; false when the stream has
  // no member or anything fails.
  virtual bool collectDevmodeStream(std::vector<uint8_t>& out);
  virtual bool collectRegistoryStream(std::vector<uint8_t>& out);
  virtual bool collectJobcodeStream(std::vector<uint8_t>& out);
  virtual bool collectPluginStream(std::vector<uint8_t>& out);

  // The stream an item belongs to; empty when none.
  std::u16string streamOf(const std::u16string& item) const;

 private:
  bool loadStreamFilter(const StorageFileAccess& archive);
  void selectItems(const std::u16string& stream, const void* list, std::vector<std::u16string>& out) const;
  bool writeStream(const std::vector<std::u16string>& members, std::vector<uint8_t>& out);
  bool collect(const std::u16string& stream, bool attributes, bool options, std::vector<uint8_t>& out);

  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  CapsDBIF* caps_;
  std::unique_ptr<StringHash> filter_;
};

// Null without a printer or a database, or when the filter cannot be loaded.
std::unique_ptr<Serialize> CreateSerialize(HMODULE module, void* moduleLock, PrinterHandle* printer, CapsDBIF* caps,
                                           const StorageFileAccess* archive = nullptr);
