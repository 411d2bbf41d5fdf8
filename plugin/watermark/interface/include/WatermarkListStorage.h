// The stored watermark lists in local storage: one preset list per UI
// language (the driver's, read only) and the user's list "users" (read and
// rewritten as a whole, in the user's folder).
//
//   plugin/watermark/list/<list>/watermark_settings.json
//       {"factory_watermarks": ["<stem>", ...]}
//   plugin/watermark/list/<list>/<stem>.json
//       {"settings": {"name_id" or "name", "text_id" or "text", "font", ...}}
#pragma once

#include <memory>
#include <string>

#include "WatermarkSettings.h"

class LocalStorage;
class PluginWordings;

class WatermarkListStorage {
 public:
  // Empty when either is missing.
  static std::shared_ptr<WatermarkListStorage> create(std::shared_ptr<LocalStorage> storage,
                                                      std::shared_ptr<PluginWordings> wordings);
  WatermarkListStorage(std::shared_ptr<LocalStorage> storage, std::shared_ptr<PluginWordings> wordings);
  virtual ~WatermarkListStorage();

  // The presets of the UI language (of its fallback when it has none), then
  // the user's entries, each in list order. The user's list is checked and
  // mended first (WatermarkListRepair).
  virtual void readAllLists(WatermarkEntryList& out);
  // Whether a user watermark lost to a damaged or missing file waits to be
  // made again (as of the last readAllLists).
  virtual bool lostUserEntries() const { return lostUserEntries_; }
  // One lost watermark was made again.
  virtual void noteRestored();
  // Replaces the stored user list by these entries (files of dropped entries go).
  virtual void writeUserList(const WatermarkEntryList& entries);
  virtual void initialize() {}
  // The non-empty string members of the entry's "settings".
  virtual void readEntry(WatermarkEntry& out, const std::u16string& listName, const std::u16string& stem);
  // The file stems of the entries: a "name_id" that is a plain file name and
  // not taken, else "users" + ToBase36(stems so far), digits repeated while taken.
  virtual void makeEntryNames(WatermarkNameList& out, const WatermarkEntryList& entries);
  virtual void makeUniqueName(std::u16string& out, const WatermarkNameList& names, const std::u16string& prefix);
  virtual bool containsName(const WatermarkNameList& names, const std::u16string& name);
  // Writes each entry's keys as the whole "settings" object of its document.
  virtual void writeEntries(const WatermarkNameList& stems, const WatermarkEntryList& entries);
  virtual void readList(WatermarkEntryList& out, const std::u16string& listName);

  static std::u16string sectionOf(const std::u16string& listName);

  // The stored layout: the user's list, its list document, the document's
  // member and an entry's member.
  static const char16_t kUserList[];
  static const char16_t kListFile[];
  static const char16_t kListMember[];
  static const char16_t kSettingsMember[];

 private:
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<PluginWordings> wordings_;
  bool lostUserEntries_ = false;
};
