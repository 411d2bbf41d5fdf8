// The wording database: every user-visible text of the driver in the user's
// language, from the capabilities database's display names and the wording
// files of the archive ("metadata/wording/<model>/<lang>.json" and
// ".../common/<lang>.json"), chosen through "metadata/wording/wording.json".
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StringHash.h"
#include "windows.h"

class PrinterHandle;
class StorageFileAccess;
class WordingSource;
struct WordingFile;

class LangDB {
 public:
  // Flags of the lookups.
  static constexpr uint32_t kSkipPatterns = 1;
  static constexpr uint32_t kKeepAccelerators = 2;  // cached under key + "_s"

  virtual ~LangDB();  // 0
  // The text of a key; never null (the empty text when none).
  virtual const char16_t* getWording(const char16_t* key, uint32_t flags);  // 1
  virtual const char16_t* getOptionWording(const char16_t* item, const char16_t* option,
                                           uint32_t flags);  // 2
  virtual const char16_t* getLanguage();                     // 3
  virtual const char16_t* getDefaultLanguage();              // 4

  PrinterHandle* printer() const { return printer_; }

  LangDB(const LangDB&) = delete;
  LangDB& operator=(const LangDB&) = delete;

 private:
  friend LangDB* CreateLangDB(HMODULE, void*, PrinterHandle*, WordingSource*);
  LangDB(HMODULE module, void* moduleLock, PrinterHandle* printer, WordingSource* source);
  bool load();
  bool selectLanguage(const StorageFileAccess& storage);
  bool loadWordingFile(const StorageFileAccess& storage, const std::u16string& language, const std::u16string& folder);
  // The text of the first loaded file that has the key (compared up to a
  // zero unit); null when none has it.
  const char16_t* plainText(const std::u16string& key) const;
  const char16_t* lookUp(const std::u16string& key, uint32_t flags);
  const char16_t* finish(const std::u16string& key, const std::u16string& cacheKey, const char16_t* raw,
                         uint32_t flags);

  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  WordingSource* source_;
  // The wording files in load order, shared with every database of the
  // module that loads them, and their patterns, the newest first.
  std::vector<std::shared_ptr<const WordingFile>> files_;
  std::vector<const std::pair<std::u16string, std::u16string>*> patterns_;
  StringHash resolved_{false};
  StringHash substituted_{false};
  std::u16string language_;
  std::u16string defaultLanguage_;
  bool selected_ = false;
  bool recursing_ = false;
};

// A loaded wording database; null without a source, when the selection file
// or the shared "common" wording file cannot be read, or out of memory.
LangDB* CreateLangDB(HMODULE module, void* moduleLock, PrinterHandle* printer, WordingSource* source);

// The shared "common" wording of each key in every language the selection
// file names (its default first, each language once); a language whose file
// lacks the key, or cannot be read, adds nothing. For texts that must be
// known again whatever language they were shown in.
std::map<std::u16string, std::vector<std::u16string>> GetCommonWordingsInEveryLanguage(
    HMODULE module, void* moduleLock, const std::vector<std::u16string>& keys);

// The user-interface language: GetUserDefaultLangID with fewer than two
// installed interface languages, else GetUserDefaultUILanguage.
uint16_t GetUILanguage();
// "0x%04x" of GetUILanguage(); "" when it fails.
std::u16string GetUILanguageCode();
// Backslash escapes resolved as the C language writes them.
std::u16string UnescapeBackslashes(const std::u16string& text);
