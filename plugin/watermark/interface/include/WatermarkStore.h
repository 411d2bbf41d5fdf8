// The in-memory list of every preset and user watermark, one table row of
// eighteen settings each, keyed by the name shown in the list. It knows the
// current row, adds, changes and removes user watermarks with the checks the
// dialog reports, keeps the state of the last load or save for Cancel, and
// writes the user watermarks back through the list storage on OK.
//
// The feature model and every run of the watermark dialog share one store.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StringUtil.h"
#include "WatermarkEntryCheck.h"
#include "WatermarkSettings.h"

class FontList;
class PluginWordings;
class TableValue;
class WatermarkListStorage;

class WatermarkStore {
 public:
  // Empty when either is missing; loads the lists before it answers.
  // Raises std::bad_alloc when out of memory.
  static std::shared_ptr<WatermarkStore> create(std::shared_ptr<WatermarkListStorage> lists,
                                                std::shared_ptr<PluginWordings> wordings);
  WatermarkStore(std::shared_ptr<WatermarkListStorage> lists, std::shared_ptr<PluginWordings> wordings);
  virtual ~WatermarkStore();

  // --- selection and reading ------------------------------------------------
  // Makes a listed name current; any other name changes nothing.
  virtual void select(const std::u16string& name);
  virtual std::u16string getCurrentName() const { return currentName_; }
  virtual WatermarkNameList getNames() const;
  // The listed name a chosen name stands for: itself when listed, else the
  // preset it names in another shipped language (a document's choice made
  // under another language), else itself.
  virtual std::u16string listedName(const std::u16string& name) const;
  virtual std::u16string getCurrentValue(const std::u16string& featureName) const;
  // Empty when there is no current row.
  virtual WatermarkSettings getCurrentSettings() const;
  // The one value of getCurrentSettings for a feature, without building the
  // others; false when getCurrentSettings would hold none for it.
  virtual bool findCurrentValue(const std::u16string& featureName, std::u16string& value) const;
  virtual std::vector<WatermarkSettings> getAllSettings() const;
  virtual const WatermarkNameList& getFeatureNames() const { return featureNames_; }

  // --- changes --------------------------------------------------------------
  virtual bool validateAdd(const WatermarkSettings& settings, WatermarkEntryCheck& check) const;
  virtual bool validateUpdate(const WatermarkSettings& settings, WatermarkEntryCheck& check) const;
  virtual bool isUserEntry() const;
  // A new user row named by wmk_namestring, made current.
  virtual bool add(const WatermarkSettings& settings, WatermarkEntryCheck& check);
  // The current row changed in place (a user row stays one; presets refuse).
  virtual bool update(const WatermarkSettings& settings, WatermarkEntryCheck& check);
  // Removes the current user row; the next row (the previous one after the
  // last) becomes current, none after the only one.
  virtual bool removeCurrent();
  // Writes the user rows (and the stored user entries loading could not
  // list) and makes this state the saved one.
  virtual void save();
  // Back to the state of the last load or save.
  virtual void revert();
  // Whether a user watermark lost to a damaged or missing file (told by
  // the list storage) waits to be made again.
  virtual bool lostUserEntries() const { return lostUserEntries_; }
  // Makes a lost user watermark again from the settings that chose it (the
  // saved preferences hold all its values) and stores the user list at once.
  // False, changing nothing, when no watermark was lost, the settings lack
  // a name or a text, or a listed entry has the name.
  virtual bool restoreLost(const WatermarkSettings& settings);

  // --- conversions ----------------------------------------------------------
  virtual WatermarkSettings entryToSettings(const WatermarkEntry& entry) const;
  virtual WatermarkEntry settingsToEntry(const WatermarkSettings& settings) const;
  virtual WideStringList settingsToCells(const WatermarkSettings& settings) const;
  virtual WatermarkSettings cellsToSettings(const WideStringList& cells) const;
  virtual bool differsFromCurrent(const WatermarkSettings& settings) const;

 protected:
  virtual void load();
  virtual void defineFeatureNames();
  virtual std::shared_ptr<TableValue> buildTable(const WatermarkNameList& names,
                                                 const std::vector<WatermarkSettings>& settings);
  virtual void copyTable(TableValue& destination, TableValue& source);
  virtual void fillTokenMaps();
  // The preset font check: a face that is not installed, or cannot show the
  // text, becomes the default dialog face.
  virtual std::u16string checkPresetFont(const std::u16string& font, const std::u16string& text) const;
  static void insertPair(std::map<std::u16string, std::u16string>& map, const std::u16string& key,
                         const std::u16string& value);
  static std::u16string lookup(const std::map<std::u16string, std::u16string>& map, const std::u16string& key);
  static WatermarkSettings userRow(const WatermarkSettings& settings);
  // Notes the listed presets whose names in the other shipped languages
  // listedName may be asked for; those names are read at the first such
  // question, not at every load.
  virtual void learnPresetNames(const std::vector<WatermarkSettings>& settings);
  // The names of the listed presets in the other shipped languages.
  void readPresetNames() const;

 private:
  std::shared_ptr<WatermarkListStorage> lists_;
  std::u16string currentName_;
  std::shared_ptr<TableValue> table_;
  std::u16string savedName_;
  std::shared_ptr<TableValue> saved_;
  WatermarkNameList featureNames_;
  std::map<std::u16string, std::u16string> optionToToken_;
  std::map<std::u16string, std::u16string> tokenToOption_;
  std::shared_ptr<PluginWordings> wordings_;
  // User entries of the stored list whose shown name another entry had:
  // not listed, but written back on save, so that no watermark hidden behind
  // another is lost (also when the one listed is renamed). Deleting the
  // listed entry of their name takes them with it, so a deleted watermark
  // does not come back; like the table, they return to the saved state on
  // Cancel.
  struct HiddenEntry {
    std::u16string shownName;
    WatermarkEntry entry;
  };
  std::vector<HiddenEntry> unlisted_;
  std::vector<HiddenEntry> savedUnlisted_;
  bool lostUserEntries_ = false;
  // The listed presets of the last load: (wording id, listed name).
  std::vector<std::pair<std::u16string, std::u16string>> listedPresets_;
  // A listed preset's name in another shipped language -> its listed name;
  // read once listedName needs it.
  mutable bool presetNamesRead_ = false;
  mutable std::map<std::u16string, std::u16string> presetNames_;
  // While loading: the installed fonts, enumerated for the first preset.
  mutable bool loading_ = false;
  mutable std::unique_ptr<FontList> loadFonts_;
};
