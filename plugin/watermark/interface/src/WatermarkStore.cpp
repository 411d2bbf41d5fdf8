/*
 * Holds the list of watermarks, presets and user entries alike, as a table with one row per
 * watermark and one column per feature. load() turns stored entries into settings and then into
 * rows; save() goes the opposite way and writes the user entries only. Beside the working table
 * stands a saved copy, together with the saved current name and hidden entries: edits change the
 * working state, save() moves the saved state up to it, and revert() goes back. The current name
 * selects the row that the value getters, update() and removeCurrent() work on. load() has to run
 * first, as it sets up the column names, the token maps and both tables.
 */
#include "WatermarkStore.h"

#include <algorithm>
#include <new>

#include "FontList.h"
#include "PluginWordings.h"
#include "TableValue.h"
#include "WatermarkListStorage.h"

namespace {

// The order here is the column order of the tables. settingsToCells() builds its cells from the
// same list, so values and columns stay matched when a name is added or moved.
const char16_t* const kFeatureNames[] = {
    u"wmk_namelist",       u"wmk_namestring",   u"wmk_text",         u"wmk_font",          u"wmk_fontstyle",
    u"wmk_fontsize",       u"wmk_color",        u"wmk_angle",        u"wmk_density",       u"wmk_positionx_inch",
    u"wmk_positiony_inch", u"wmk_positionx_mm", u"wmk_positiony_mm", u"wmk_firstpageonly", u"wmk_opaque",
    u"wmk_type",           u"wmk_nameid",       u"wmk_textid",
};

// One table for every field that stores a token.
const char16_t* const kTokens[][2] = {
    {u"regular", u"wmk_fontstyle_regular"},
    {u"bold", u"wmk_fontstyle_bold"},
    {u"italic", u"wmk_fontstyle_italic"},
    {u"bolditalic", u"wmk_fontstyle_bolditalic"},
    {u"black", u"wmk_color_black"},
    {u"red", u"wmk_color_red"},
    {u"green", u"wmk_color_green"},
    {u"blue", u"wmk_color_blue"},
    {u"yellow", u"wmk_color_yellow"},
    {u"purple", u"wmk_color_purple"},
    {u"lightblue", u"wmk_color_lightblue"},
    {u"preset", u"wmk_type_preset"},
    {u"users", u"wmk_type_users"},
    {u"on", u"on"},
    {u"off", u"off"},
};

// Settings filled from stored keys, in this order; token fields go through the table.
struct EntryField {
  // The key in the settings, stored beside the key in the entry; the table is read in both
  // directions, by entryToSettings() and settingsToEntry().
  const char16_t* setting;
  const char16_t* stored;
  // True if the value is translated through the token maps. A token or option without a pair there
  // becomes an empty string.
  bool token;
};
const EntryField kEntryFields[] = {
    {u"wmk_fontstyle", u"fontstyle", true},
    {u"wmk_color", u"color", true},
    {u"wmk_opaque", u"opaque", true},
    {u"wmk_firstpageonly", u"firstpageonly", true},
    {u"wmk_type", u"type", true},
    {u"wmk_fontsize", u"fontsize", false},
    {u"wmk_angle", u"angle", false},
    {u"wmk_density", u"density", false},
    {u"wmk_nameid", u"name_id", false},
    {u"wmk_textid", u"text_id", false},
    {u"wmk_positionx_inch", u"position_inch_x", false},
    {u"wmk_positionx_mm", u"position_mm_x", false},
    {u"wmk_positiony_inch", u"position_inch_y", false},
    {u"wmk_positiony_mm", u"position_mm_y", false},
    {u"wmk_font", u"font", false},
};

const char16_t kTypePreset[] = u"wmk_type_preset";
const char16_t kTypeUsers[] = u"wmk_type_users";

// A missing key reads as empty, so callers do not distinguish it from an empty value.
std::u16string valueOf(const std::map<std::u16string, std::u16string>& map, const std::u16string& key) {
  auto found = map.find(key);
  return found == map.end() ? std::u16string() : found->second;
}

}  // namespace

std::shared_ptr<WatermarkStore> WatermarkStore::create(std::shared_ptr<WatermarkListStorage> lists,
                                                       std::shared_ptr<PluginWordings> wordings) {
  if (!lists || !wordings) return nullptr;
  std::shared_ptr<WatermarkStore> store;
  try {
    // The exception handling below lets only lack of memory through. After other failures the
    // store is returned as far as load() got, which is why many methods test table_ before using
    // it.
    store = std::make_shared<WatermarkStore>(std::move(lists), std::move(wordings));
    store->load();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return store;
}

WatermarkStore::WatermarkStore(std::shared_ptr<WatermarkListStorage> lists, std::shared_ptr<PluginWordings> wordings)
    : lists_(std::move(lists)), wordings_(std::move(wordings)) {}

WatermarkStore::~WatermarkStore() = default;

void WatermarkStore::defineFeatureNames() { featureNames_.assign(std::begin(kFeatureNames), std::end(kFeatureNames)); }

void WatermarkStore::fillTokenMaps() {
  for (const auto& pair : kTokens) {
    insertPair(tokenToOption_, pair[0], pair[1]);
    insertPair(optionToToken_, pair[1], pair[0]);
  }
}

void WatermarkStore::insertPair(std::map<std::u16string, std::u16string>& map, const std::u16string& key,
                                const std::u16string& value) {
  // emplace keeps the first value of a key, so a repeated pair, or a second load(), changes
  // nothing.
  map.emplace(key, value);
}

std::u16string WatermarkStore::lookup(const std::map<std::u16string, std::u16string>& map, const std::u16string& key) {
  return valueOf(map, key);
}

void WatermarkStore::load() {
  defineFeatureNames();
  fillTokenMaps();
  WatermarkEntryList entries;
  lists_->readAllLists(entries);
  lostUserEntries_ = lists_->lostUserEntries();
  // Every preset of this load is checked against one look at the installed fonts.
  struct LoadFonts {
    const WatermarkStore& store;
    // Switches checkPresetFont() to the shared font list for the length of the load. The
    // destructor drops the list on an exception too, so later checks see the fonts installed by
    // then.
    explicit LoadFonts(const WatermarkStore& s) : store(s) { store.loading_ = true; }
    ~LoadFonts() {
      store.loading_ = false;
      store.loadFonts_.reset();
    }
  } loadFonts(*this);
  std::vector<WatermarkSettings> settings;
  std::vector<const WatermarkEntry*> sources;
  for (const WatermarkEntry& entry : entries) {
    WatermarkSettings s = entryToSettings(entry);
    if (s.empty()) continue;
    settings.push_back(std::move(s));
    // Kept in step with settings, index by index. The pointers hold because entries is not changed
    // again during the load.
    sources.push_back(&entry);
  }
  // The first entry loaded becomes the current one, both in the working and in the saved state.
  currentName_ = savedName_ = settings.empty() ? std::u16string() : valueOf(settings.front(), u"wmk_namelist");
  table_ = buildTable(featureNames_, settings);
  // Stored user entries the table refused stay hidden behind the entry of
  // their shown name.
  unlisted_.clear();
  for (size_t i = 0; i < settings.size(); ++i) {
    const std::u16string shownName = valueOf(settings[i], u"wmk_namelist");
    // A refused entry finds the row of an earlier one with the same shown name, and its cells
    // differ. With two user entries shown as "Draft" but with different texts, the second lands in
    // unlisted_. An exact duplicate compares equal and is dropped.
    const bool listed = table_->cellsOfRow(shownName) == settingsToCells(settings[i]);
    if (!listed && valueOf(settings[i], u"wmk_type") != kTypePreset) unlisted_.push_back({shownName, *sources[i]});
  }
  savedUnlisted_ = unlisted_;
  // Has to follow buildTable(), since it looks up the rows to see which presets were accepted.
  learnPresetNames(settings);
  // The saved copy is a table of its own, so edits to the working rows cannot reach it.
  saved_ = std::make_shared<TableValue>(featureNames_);
  copyTable(*saved_, *table_);
}

void WatermarkStore::learnPresetNames(const std::vector<WatermarkSettings>& settings) {
  listedPresets_.clear();
  presetNames_.clear();
  presetNamesRead_ = false;
  for (const WatermarkSettings& s : settings) {
    // Only presets with a wording id can be known under names in other languages.
    if (valueOf(s, u"wmk_type") != kTypePreset || valueOf(s, u"wmk_nameid").empty()) continue;
    const std::u16string shown = valueOf(s, u"wmk_namelist");
    if (table_->findRow(shown) == 0xFFFF) continue;  // refused by the table
    listedPresets_.emplace_back(valueOf(s, u"wmk_nameid"), shown);
  }
}

void WatermarkStore::readPresetNames() const {
  // Set before the work starts, so the wordings of all languages are read at most once per load,
  // even if reading them fails.
  presetNamesRead_ = true;
  if (listedPresets_.empty()) return;
  std::vector<std::u16string> ids;
  for (const auto& preset : listedPresets_) ids.push_back(preset.first);
  const std::map<std::u16string, std::vector<std::u16string>> names = wordings_->wordingsInEveryLanguage(ids);
  for (const auto& [id, shown] : listedPresets_) {
    auto found = names.find(id);
    if (found == names.end()) continue;
    // If two presets share a name in some language, emplace leaves it with the one listed first.
    for (const std::u16string& name : found->second)
      if (name != shown) presetNames_.emplace(name, shown);
  }
}

std::shared_ptr<TableValue> WatermarkStore::buildTable(const WatermarkNameList& names,
                                                       const std::vector<WatermarkSettings>& settings) {
  auto table = std::make_shared<TableValue>(names);
  for (const WatermarkSettings& s : settings) table->addRow(settingsToCells(s));
  return table;
}

void WatermarkStore::copyTable(TableValue& destination, TableValue& source) {
  // Empties the destination first, so the two arguments must be different tables.
  destination.clearRows();
  for (const TableValue::Row& row : source.rows()) destination.addRow(row.cells);
}

WatermarkSettings WatermarkStore::entryToSettings(const WatermarkEntry& entry) const {
  WatermarkSettings s;
  for (const EntryField& field : kEntryFields) {
    const std::u16string stored = valueOf(entry, field.stored);
    s[field.setting] = field.token ? lookup(tokenToOption_, stored) : stored;
  }
  // Prefers the wording of an id in the present language, then the id itself if it has no wording.
  // The plain key is read only when the entry has no id.
  auto wordingOr = [&](const char16_t* idKey, const char16_t* plainKey) {
    const std::u16string id = valueOf(entry, idKey);
    if (id.empty()) return valueOf(entry, plainKey);
    const std::u16string text = wordings_->wording(id);
    return text.empty() ? id : text;
  };
  s[u"wmk_namelist"] = s[u"wmk_namestring"] = wordingOr(u"name_id", u"name");
  s[u"wmk_text"] = wordingOr(u"text_id", u"text");
  // Comes last because it needs the type and the text filled in above. User entries keep their
  // font as stored.
  if (s[u"wmk_type"] == kTypePreset) s[u"wmk_font"] = checkPresetFont(s[u"wmk_font"], s[u"wmk_text"]);
  return s;
}

std::u16string WatermarkStore::checkPresetFont(const std::u16string& font, const std::u16string& text) const {
  std::unique_ptr<FontList> own;
  // During a load the list is shared among the presets; at other times a temporary one is built
  // and thrown away with the call.
  std::unique_ptr<FontList>& list = loading_ ? loadFonts_ : own;
  if (!list) {
    list = std::make_unique<FontList>();
    list->enumerate();
  }
  const FontList& fonts = *list;
  // The font must be installed and also pass the check against the preset's text; otherwise the
  // default face takes its place. If the list itself is not valid, the stored name is kept rather
  // than replaced on no evidence.
  if (fonts.containsName(font) && fonts.contains(font, text)) return font;
  return fonts.valid() ? fonts.defaultFace() : font;
}

WatermarkEntry WatermarkStore::settingsToEntry(const WatermarkSettings& s) const {
  WatermarkEntry entry;
  for (const EntryField& field : kEntryFields) {
    // The ids are left to the code below, which writes either the id or the plain text of a pair,
    // never both. On reading, an id would hide the plain text.
    if (field.stored == std::u16string(u"name_id") || field.stored == std::u16string(u"text_id")) continue;
    const std::u16string value = valueOf(s, field.setting);
    entry[field.stored] = field.token ? lookup(optionToToken_, value) : value;
  }
  const std::u16string nameId = valueOf(s, u"wmk_nameid");
  if (!nameId.empty())
    entry[u"name_id"] = nameId;
  else
    entry[u"name"] = valueOf(s, u"wmk_namestring");
  const std::u16string textId = valueOf(s, u"wmk_textid");
  if (!textId.empty())
    entry[u"text_id"] = textId;
  else
    entry[u"text"] = valueOf(s, u"wmk_text");
  return entry;
}

WideStringList WatermarkStore::settingsToCells(const WatermarkSettings& settings) const {
  WideStringList cells;
  // A feature absent from the settings still gets an empty cell, so a row has as many cells as
  // there are columns.
  for (const std::u16string& name : featureNames_) cells.push_back(valueOf(settings, name));
  return cells;
}

WatermarkSettings WatermarkStore::cellsToSettings(const WideStringList& cells) const {
  WatermarkSettings s;
  const WideStringList& columns = table_->columns();
  // Stops at the shorter of the two lists, so a short row leaves the remaining settings out.
  for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) s[columns[i]] = cells[i];
  return s;
}

void WatermarkStore::select(const std::u16string& name) {
  // An unknown name leaves the selection where it was. findRow() answers 0xFFFF when there is no
  // such row.
  if (table_ && table_->findRow(name) != 0xFFFF) currentName_ = name;
}

std::u16string WatermarkStore::listedName(const std::u16string& name) const {
  // A name that is already listed is returned before any wordings are read, so the costly lookup
  // waits for the first unknown name.
  if (!table_ || table_->findRow(name) != 0xFFFF) return name;
  if (!presetNamesRead_) readPresetNames();
  auto found = presetNames_.find(name);
  return found == presetNames_.end() ? name : found->second;
}

WatermarkNameList WatermarkStore::getNames() const { return table_ ? table_->rowKeys() : WatermarkNameList(); }

std::u16string WatermarkStore::getCurrentValue(const std::u16string& featureName) const {
  return table_ ? table_->getCell(featureName, currentName_) : std::u16string();
}

WatermarkSettings WatermarkStore::getCurrentSettings() const {
  if (!table_) return {};
  const WideStringList cells = table_->cellsOfRow(currentName_);
  // A current name without a row yields no matching cells and therefore empty settings.
  if (cells.size() != table_->columns().size()) return {};
  return cellsToSettings(cells);
}

// Reads one cell of the current row and, unlike getCurrentValue(), tells a missing value from an
// empty one. value is changed only when true is returned.
bool WatermarkStore::findCurrentValue(const std::u16string& featureName, std::u16string& value) const {
  if (!table_) return false;
  const uint16_t row = table_->findRow(currentName_);
  if (row == TableValue::kNoRow) return false;
  const WideStringList& cells = table_->rows()[row].cells;
  const WideStringList& columns = table_->columns();
  if (cells.size() != columns.size()) return false;
  // The last column of the name, as cellsToSettings keeps it.
  for (size_t i = columns.size(); i-- > 0;)
    if (columns[i] == featureName) {
      value = cells[i];
      return true;
    }
  return false;
}

std::vector<WatermarkSettings> WatermarkStore::getAllSettings() const {
  std::vector<WatermarkSettings> all;
  if (!table_) return all;
  for (const TableValue::Row& row : table_->rows()) all.push_back(cellsToSettings(row.cells));
  return all;
}

bool WatermarkStore::validateAdd(const WatermarkSettings& settings, WatermarkEntryCheck& check) const {
  check.clear();
  const std::u16string name = valueOf(settings, u"wmk_namestring");
  // Checks wmk_namestring, since userRow() makes that the listed name. Blank and overlapping names
  // exclude each other, while a blank text is reported in addition.
  if (name.empty())
    check.nameBlank = true;
  else if (table_ && table_->findRow(name) != 0xFFFF)
    check.nameOverlap = true;
  if (valueOf(settings, u"wmk_text").empty()) check.textBlank = true;
  return !check.any();
}

bool WatermarkStore::differsFromCurrent(const WatermarkSettings& settings) const {
  const WatermarkSettings current = getCurrentSettings();
  for (const std::u16string& name : featureNames_) {
    auto given = settings.find(name);
    // Features the caller did not pass are no difference; one that is passed but missing in the
    // current row is compared with an empty string.
    if (given == settings.end()) continue;
    if (given->second != valueOf(current, name)) return true;
  }
  return false;
}

bool WatermarkStore::validateUpdate(const WatermarkSettings& settings, WatermarkEntryCheck& check) const {
  check.clear();
  if (!differsFromCurrent(settings)) {
    // An update that changes nothing is reported through the same flag as a name already taken,
    // and the other checks are skipped.
    check.nameOverlap = true;
    return false;
  }
  // A preset cannot be overwritten; the flag alone makes the check fail, but the name and text are
  // still examined so that all problems show at once.
  if (getCurrentValue(u"wmk_type") == kTypePreset) check.preset = true;
  const std::u16string name = valueOf(settings, u"wmk_namestring");
  if (name.empty())
    check.nameBlank = true;
  else if (name != currentName_ && table_ && table_->findRow(name) != 0xFFFF)
    check.nameOverlap = true;
  if (valueOf(settings, u"wmk_text").empty()) check.textBlank = true;
  return !check.any();
}

bool WatermarkStore::isUserEntry() const { return getCurrentValue(u"wmk_type") == kTypeUsers; }

// A row the user made or changed is listed and stored under the name and
// text shown: the wording ids of a preset it started from stay behind.
WatermarkSettings WatermarkStore::userRow(const WatermarkSettings& settings) {
  WatermarkSettings s = settings;
  s[u"wmk_namelist"] = valueOf(s, u"wmk_namestring");
  s[u"wmk_type"] = kTypeUsers;
  s[u"wmk_nameid"].clear();
  s[u"wmk_textid"].clear();
  return s;
}

bool WatermarkStore::add(const WatermarkSettings& settings, WatermarkEntryCheck& check) {
  if (!validateAdd(settings, check) || !table_) return false;
  WatermarkSettings s = userRow(settings);
  // The table has the last word: a negative result means the row was refused, and the current name
  // stays.
  if (table_->addRow(settingsToCells(s)) < 0) return false;
  currentName_ = s[u"wmk_namelist"];
  return true;
}

bool WatermarkStore::update(const WatermarkSettings& settings, WatermarkEntryCheck& check) {
  if (!validateUpdate(settings, check) || !table_) return false;
  WatermarkSettings s = userRow(settings);
  // currentName_ still holds the old name here and finds the row to replace, so it may take the
  // new name only afterwards.
  if (table_->setRow(currentName_, settingsToCells(s), true) < 0) return false;
  currentName_ = s[u"wmk_namelist"];
  return true;
}

bool WatermarkStore::removeCurrent() {
  // Refuses presets. It also covers a missing table, since the type then reads as empty, so table_
  // can be used below.
  if (!isUserEntry()) return false;
  // Taken before the deletion, because the neighbours of the deleted row decide what is selected
  // next.
  const WatermarkNameList keys = table_->rowKeys();
  size_t index = 0;
  while (index < keys.size() && keys[index] != currentName_) ++index;
  if (index == keys.size() || !table_->deleteRow(currentName_)) return false;
  // The stored entries hidden behind the deleted one go with it.
  const std::u16string removed = currentName_;
  unlisted_.erase(std::remove_if(unlisted_.begin(), unlisted_.end(),
                                 [&](const HiddenEntry& hidden) { return hidden.shownName == removed; }),
                  unlisted_.end());
  // The next entry is selected, or the previous one after the last. Of A, B, C, deleting B selects
  // C and deleting C selects B; deleting the only entry leaves no name.
  if (keys.size() == 1)
    currentName_.clear();
  else
    currentName_ = index + 1 < keys.size() ? keys[index + 1] : keys[index - 1];
  return true;
}

void WatermarkStore::save() {
  WatermarkEntryList entries;
  for (const TableValue::Row& row : table_->rows()) {
    const WatermarkSettings s = cellsToSettings(row.cells);
    // Presets are not written to the user list. Rows made by add() or update() carry the user type
    // from userRow() and so are kept.
    if (valueOf(s, u"wmk_type") == kTypePreset) continue;
    WatermarkEntry entry = settingsToEntry(s);
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  // Hidden entries are written back as they were read, otherwise a save would lose stored
  // watermarks that merely share a shown name.
  for (const HiddenEntry& hidden : unlisted_) entries.push_back(hidden.entry);
  // Written before the saved state is moved up: if writing throws, revert() still returns to the
  // earlier state.
  lists_->writeUserList(entries);
  copyTable(*saved_, *table_);
  savedName_ = currentName_;
  savedUnlisted_ = unlisted_;
}

bool WatermarkStore::restoreLost(const WatermarkSettings& settings) {
  // Works only while the storage reports lost user entries, and needs a name and a text, as
  // validateAdd() would.
  if (!lostUserEntries_ || !table_ || valueOf(settings, u"wmk_namestring").empty() ||
      valueOf(settings, u"wmk_text").empty())
    return false;
  const WatermarkSettings s = userRow(settings);
  // A row that already has this name is left alone, whatever its other values are.
  if (table_->findRow(valueOf(s, u"wmk_namelist")) != TableValue::kNoRow) return false;
  if (table_->addRow(settingsToCells(s)) < 0) return false;
  // Outside the dialog the working state is the saved one: storing it keeps
  // nothing the user did not choose.
  save();
  // Reported only after save() has returned; the flag is then read again, so the storage decides
  // whether further entries may be restored.
  lists_->noteRestored();
  lostUserEntries_ = lists_->lostUserEntries();
  return true;
}

void WatermarkStore::revert() {
  copyTable(*table_, *saved_);
  currentName_ = savedName_;
  // The hidden entries go back as well, because removeCurrent() may have dropped some together
  // with the deleted row.
  unlisted_ = savedUnlisted_;
}
