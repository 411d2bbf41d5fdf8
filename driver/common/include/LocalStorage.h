// The writable per-user overlay over the driver's read-only data: every user
// gets a private folder under the common application-data folder; files the
// user changed live there, everything else is read from the base storage.
// Documents are JSON values kept in a cache keyed by section and file name.
//
// A section is a folder path relative to the storage root written with "/"
// ("gui/layout", "" for the root); a name without "." means a JSON file.
// Sections and names may come from documents, URIs or imported files, so a
// piece that could leave the storage folder ("..", ".", a drive letter, a
// separator inside a name, a control character) makes the operation fail.
#pragma once
#include <json/json.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FileDateTime.h"
#include "JsonHelper.h"

class StorageFileAccess;

class LocalStorage {
 public:
  // Raises std::bad_alloc when the object cannot be made; reads ".cached_dirs"
  // of "local.json" before answering.
  static std::unique_ptr<LocalStorage> create(const std::u16string& driverName,
                                              const std::u16string& printerDirectoryName,
                                              const StorageFileAccess* baseStorage);
  virtual ~LocalStorage();
  LocalStorage(const LocalStorage&) = delete;
  LocalStorage& operator=(const LocalStorage&) = delete;

  // --- folders and files ---------------------------------------------------
  // <common application data>\TESKA\<driver>\<second>\[<user>\], levels
  // created when missing; ends with a backslash.
  static std::u16string buildFolder(const std::u16string& first, const std::u16string& second, bool withoutUser);
  std::u16string userFolder();
  std::u16string commonFolder() const;
  static std::u16string makeFileName(const std::u16string& name);
  // "gui/layout" -> "gui\layout\" (after aliases); "" for the root and for an
  // unsafe section (check with isSafeSection).
  std::u16string resolveSection(const std::u16string& section) const;
  void addFolderAlias(const std::u16string& section, const std::u16string& replacement);

  bool existsLocal(const std::u16string& section, const std::u16string& name);
  bool readFile(std::vector<uint8_t>& bytes, const std::u16string& section, const std::u16string& name,
                std::u16string* outPath = nullptr, bool forceBase = false);
  bool readBaseFile(std::vector<uint8_t>& bytes, const std::u16string& section, const std::u16string& name,
                    std::u16string* outPath = nullptr);
  // The graphics module's read: the user copy first, else the base storage.
  bool readWithFallback(const std::u16string& section, const std::u16string& name, std::vector<uint8_t>& bytes,
                        std::u16string* outPath = nullptr);
  bool writeFile(const std::vector<uint8_t>& bytes, const std::u16string& section, const std::u16string& name);
  bool deleteFile(const std::u16string& section, const std::u16string& name);
  bool exportFile(const std::u16string& outsidePath, const std::u16string& section, const std::u16string& name);
  // Moves the user's file `name` of `section` (one that cannot be used) into
  // `asideSection`, under the first of nameFor(1), nameFor(2), ... not taken
  // there, and forgets its document: the copy's path, or empty when it could
  // not be moved whole (the file then stays as it is, and no copy is left).
  std::u16string keepAside(const std::u16string& section, const std::u16string& name,
                           const std::u16string& asideSection, const std::function<std::u16string(uint32_t)>& nameFor);
  // The base storage's time of "" (the archive file's time); the default record without one.
  FileDateTime getArchiveTime() const;

  static bool isSafeName(const std::u16string& name);
  static bool isSafeSection(const std::u16string& section);

  // --- documents -----------------------------------------------------------
  static std::u16string makeDocumentKey(const std::u16string& section, const std::u16string& name);
  // The cached document, loaded on first use; null when missing or invalid.
  // The pointer stays valid for the object's life.
  Json::Value* getDocument(const std::u16string& section, const std::u16string& name);
  // The cached document, or a new empty object inserted under its key.
  Json::Value* getOrInsertDocument(const std::u16string& section, const std::u16string& name);
  bool parseDocument(Json::Value& out, const std::u16string& section, const std::u16string& name,
                     const std::u16string& shownPath);
  void preloadDocument(const std::u16string& section, const std::u16string& name);
  // Drops the cached document, and the mark of one that did not parse, so
  // that the next use reads the file (or the base storage's) afresh.
  void forgetDocument(const std::u16string& section, const std::u16string& name);
  // Writes the cached document (loaded first when needed) into the user's
  // folder; false when there is no such document or it could not be written.
  bool saveDocument(const std::u16string& section, const std::u16string& name, bool styled);
  bool removeDocument(const std::u16string& section, const std::u16string& name);
  void copyDocument(const std::u16string& srcSection, const std::u16string& srcName, const std::u16string& dstSection,
                    const std::u16string& dstName);
  bool importFile(const std::u16string& outsidePath, const std::u16string& section, const std::u16string& name);
  std::vector<std::u16string> getMemberNames(const std::u16string& section, const std::u16string& name,
                                             const std::u16string& path, const JsonPathArgs& args = {});
  uint32_t getSize(const std::u16string& section, const std::u16string& name, const std::u16string& path,
                   const JsonPathArgs& args = {});

  // Snapshots of the document cache and the temporary document.
  void pushState();
  void dropState();
  void restoreState();
  size_t snapshotCount() const { return documentSnapshots_.size(); }

  // Documents a screen changed for the user (values of its own at "local:"
  // URIs): they reach the disk together once the sheet's values are applied.
  void markChanged(const std::u16string& section, const std::u16string& name);
  void saveChangedDocuments();
  const std::set<std::pair<std::u16string, std::u16string>>& changedDocuments() const { return changedDocuments_; }

  void setDefaultsDocument(const std::u16string& section, const std::u16string& name);
  std::pair<std::u16string, std::u16string> getDefaultsDocument() const;
  void loadCachedDirs();
  const std::vector<std::u16string>& cachedDirs() const { return cachedDirs_; }

  // The temporary document: lives in memory only ("temp:" URIs).
  Json::Value tempDocument;

 private:
  LocalStorage(const std::u16string& driverName, const std::u16string& printerDirectoryName,
               const StorageFileAccess* baseStorage);
  bool userPath(const std::u16string& section, const std::u16string& name, std::u16string& out);
  // False (told in the debug output) for a link in a file's place.
  static bool readableFile(const std::u16string& path);
  bool basePath(const std::u16string& section, const std::u16string& name, std::u16string& out) const;
  Json::Value* cacheInsert(const std::u16string& key, Json::Value value);

  // Documents live in their own nodes so that callers' pointers survive a
  // restore; a document a restore drops is retired, not freed.
  std::map<std::u16string, std::unique_ptr<Json::Value>> documents_;
  std::vector<std::unique_ptr<Json::Value>> retired_;
  std::deque<std::map<std::u16string, Json::Value>> documentSnapshots_;
  std::deque<Json::Value> tempSnapshots_;
  const StorageFileAccess* baseStorage_;
  std::u16string driverName_;
  std::u16string printerDirectoryName_;
  std::u16string userFolderPath_;
  std::pair<std::u16string, std::u16string> defaultsDocument_;
  std::vector<std::u16string> cachedDirs_;
  std::set<std::u16string> failedDocuments_;
  std::set<std::pair<std::u16string, std::u16string>> changedDocuments_;
  std::map<std::u16string, std::u16string> folderAliases_;
};
