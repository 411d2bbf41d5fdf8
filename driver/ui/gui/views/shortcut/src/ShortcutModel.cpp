/*
 * Keeps shortcuts, which are named sets of feature values, and applies them to the data model.
 * Each shortcut is a JSON document of its own, and a settings document lists their ids in order
 * along with the features they cover. mode_ and the stored initial id together tell which shortcut
 * is current; when a feature value departs from it, the notifier leads through checkModified to
 * the untitled state. Changes to lists and texts alter the documents in the storage and set flags
 * for each listener, which takeChanges hands out. commit then saves the documents and carries out
 * deletions, while rollBack removes what was imported.
 */
#include "ShortcutModel.h"

#include <algorithm>
#include <new>

#include "windows.h"

#include "DataModel.h"
#include "ItemRecord.h"
#include "JsonHelper.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "RandomIdGenerator.h"
#include "StorageBridge.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "Wordings.h"

namespace {

// Lives in the defaults document, unlike the next three paths, which belong to the temporary one.
const char16_t* const kInitialPath = u".shortcut_initial";
const char16_t* const kCurrentNamePath = u".shortcut_current_name";
const char16_t* const kCurrentNamesPath = u".shortcut_current_names";
const char16_t* const kUnavailablePath = u".unavailable_features.%.%";
// Stands in a shortcut for "whatever the default is": getValue replaces it by the item's default,
// and getExplicitFeatures leaves the feature out.
const char16_t* const kAtDefault = u"@default";

bool contains(const std::vector<std::u16string>& list, const std::u16string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool isBuiltIn(const std::u16string& id) { return id == ShortcutModel::kDefault || id == ShortcutModel::kUntitled; }

std::u16string currentText(const ItemRecord& item) { return item ? recordText(item->currentValue) : u""; }

// Only a picture the list view named for this shortcut ("<list>_<id>.bmp")
// is ever deleted: the name comes from a document the user may have brought in.
bool isOwnPictureName(const std::u16string& id, const std::u16string& name) {
  const std::u16string tail = u"_" + id + u".bmp";
  // The name must be longer than the tail, so a list part is required: for the id "ab1",
  // "list_ab1.bmp" passes and "_ab1.bmp" does not.
  return LocalStorage::isSafeName(name) && name.size() > tail.size() &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- the notifier -------------------------------------------------------------

ShortcutModel::UpdateNotifier::UpdateNotifier(std::shared_ptr<DataModel> model, std::weak_ptr<ShortcutModel> shortcuts)
    : Coordinator(u"", std::move(model), nullptr), shortcuts_(std::move(shortcuts)) {}

std::shared_ptr<ShortcutModel::UpdateNotifier> ShortcutModel::UpdateNotifier::create(
    std::shared_ptr<DataModel> model, std::weak_ptr<ShortcutModel> shortcuts) {
  try {
    // The notifier knows the shortcut model through a weak pointer only, because the model owns
    // the notifier.
    auto notifier = makeShared(new UpdateNotifier(std::move(model), std::move(shortcuts)));
    notifier->attach();
    return notifier;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

void ShortcutModel::UpdateNotifier::onValueChanged() {
  // Once the model is gone, lock gives null and the change is ignored.
  if (auto shortcuts = shortcuts_.lock()) shortcuts->checkModified();
}

// ---- creation -----------------------------------------------------------------

ShortcutModel::ShortcutModel(std::shared_ptr<DataModel> dataModel, std::shared_ptr<LocalStorage> storage,
                             MetaDataIF* metaData)
    : metaData_(metaData), dataModel_(std::move(dataModel)), storage_(std::move(storage)) {}

std::shared_ptr<ShortcutModel> ShortcutModel::create(std::shared_ptr<DataModel> dataModel,
                                                     std::shared_ptr<LocalStorage> storage, MetaDataIF* metaData) {
  try {
    // Data model and storage are used without further checks everywhere else, so no object is made
    // without them.
    if (!dataModel || !storage) return {};
    auto model = makeShared(new ShortcutModel(dataModel, std::move(storage), metaData));
    model->notifier_ = UpdateNotifier::create(dataModel, model);
    // The documents have to be in order before anything reads the current shortcut or the list
    // from them.
    model->initStorage();
    // Compares the present values with the current shortcut, so a start with differing values
    // begins as untitled.
    model->checkModified();
    const std::u16string current = model->getCurrentName();
    // Must match the id, as getCurrentName goes by mode_ and reads the stored id only in
    // StoredMode.
    model->mode_ = modeOf(current);
    model->select(current);
    model->updateCurrentNameText(current);
    model->updateNameList();
    return model;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

int32_t ShortcutModel::modeOf(const std::u16string& id) {
  // An empty id means the default shortcut, as it does in getCurrentName and setValuesOf.
  if (id.empty() || id == kDefault) return DefaultMode;
  return id == kUntitled ? UntitledMode : StoredMode;
}

void ShortcutModel::makeBuiltInDocument(const std::u16string& id) {
  if (storage_->existsLocal(kSection, id)) return;
  // Stores wording ids and no texts, so getText looks the name and comment up as wordings when
  // they are shown.
  storeValueAtPath(*storage_, kSection, id, u".name_id", id + u"_name");
  storeValueAtPath(*storage_, kSection, id, u".comment_id", id + u"_comment");
  storage_->saveDocument(kSection, id, false);
}

// Brings the stored documents into a usable state before the model starts. Damaged shortcuts are
// set aside first, so that the checks and the rebuilt list that follow no longer meet them. A
// local settings file is then kept or rebuilt; without one, a list is made from files only if
// getNames finds none already.
void ShortcutModel::initStorage() {
  makeBuiltInDocument(kDefault);
  makeBuiltInDocument(kUntitled);
  setAsideDamagedShortcuts();
  if (storage_->existsLocal(kSection, kSettings)) {
    if (settingsUsable()) return;
    rebuildDamagedSettings();
    return;
  }
  if (!getNames(true).empty()) return;
  // Without a list the factory's shortcuts and the user's own files that
  // are there make it.
  storeNames(namesFromFiles());
  // storeNames changes only the document held by the storage; this writes it to the file.
  storage_->saveDocument(kSection, kSettings, false);
}

bool ShortcutModel::settingsUsable() {
  std::vector<uint8_t> bytes;
  Json::Value document;
  std::string errors;
  // The file is parsed here and not through getDocument, so a damaged one can be judged before the
  // storage uses it.
  if (!storage_->readFile(bytes, kSection, LocalStorage::makeFileName(kSettings)) ||
      !JsonParseText(JsonTextFromBytes(bytes), document, errors) || !document.isObject())
    return false;
  // A missing list is fine, but one that is present with another type makes the whole file
  // unusable.
  for (const char* list : {"shortcuts", "factory_shortcuts", "features"})
    if (document.isMember(list) && !document[list].isArray()) return false;
  return true;
}

// The user's list that cannot be read is kept aside under a name of its own,
// the list is made again from the factory's and from the user's shortcut
// files that are there, and the user is told.
void ShortcutModel::rebuildDamagedSettings() {
  const std::u16string aside =
      storage_->keepAside(kSection, LocalStorage::makeFileName(kSettings), kSection, [](uint32_t n) {
        // Gives the settings name with "_damaged.json" for n = 1 and "_damaged2.json" for n = 2.
        // The settings name in front matters: storedShortcutFiles skips files beginning with it,
        // so the copy is not taken for a shortcut.
        return std::u16string(kSettings) + u"_damaged" + (n > 1 ? FormatUInt(n) : u"") + u".json";
      });
  if (aside.empty()) return;  // nothing is lost: the list stays as it is

  // Written directly, since storeNames returns without writing when the list equals what getNames
  // already gives.
  storeStringListAtPath(*storage_, kSection, kSettings, u".shortcuts", namesFromFiles());
  storage_->saveDocument(kSection, kSettings, false);
  const std::u16string text = wordingOf(metaData_, u"warning_shortcut_list_damaged", u"warning_shortcut_list_damaged") +
                              u"\n" + aside;
  MessageBoxW(nullptr, text.c_str(), wordingOf(metaData_, u"dialog_warning", u"dialog_warning").c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

std::vector<std::u16string> ShortcutModel::namesFromFiles() {
  std::vector<std::u16string> ids = getFactoryNames();
  // Factory shortcuts keep their order and come first: factory ids f1, f2 and files a, f2 give f1,
  // f2, a.
  for (const std::u16string& id : storedShortcutFiles())
    if (!contains(ids, id) && readableShortcut(id)) ids.push_back(id);
  return ids;
}

// The user's own shortcut documents of the section, by name: every JSON
// file but the list's own files and the built-in shortcuts'.
std::vector<std::u16string> ShortcutModel::storedShortcutFiles() {
  std::vector<std::u16string> ids;
  const std::u16string folder = storage_->userFolder() + storage_->resolveSection(kSection);
  for (const std::u16string& path : storage_bridge::list(folder)) {
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, so the whole path
    // is the name.
    const std::u16string name = path.substr(path.find_last_of(u"/\\") + 1);
    // The length check also rules out a file called just ".json", whose id would be empty.
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, u".json") != 0) continue;
    const std::u16string id = name.substr(0, name.size() - 5);
    // rfind with position 0 tests for a prefix, which covers the settings file and its damaged
    // copies.
    if (isBuiltIn(id) || id.rfind(kSettings, 0) == 0) continue;
    ids.push_back(id);
  }
  // Sorted, so that a rebuilt list does not depend on the order in which the folder is read.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A shortcut file that is there but holds no shortcut (no JSON object, or
// one without a name), read without the storage's parser box.
bool ShortcutModel::damagedShortcutFile(const std::u16string& id) {
  std::vector<uint8_t> bytes;
  Json::Value document;
  std::string errors;
  // A file that cannot be read at all is not called damaged, and so is left where it is.
  if (!storage_->readFile(bytes, kSection, LocalStorage::makeFileName(id))) return false;
  if (!JsonParseText(JsonTextFromBytes(bytes), document, errors) || !document.isObject()) return true;
  // displayName goes through the storage, so it is asked only after the text has parsed as an
  // object.
  return displayName(id).empty();
}

// Each of the user's shortcut files that holds no shortcut is kept aside
// ("<id>.json.damaged", numbered when taken) and so drops out of the list;
// the user is told once, in one box naming where each is kept.
void ShortcutModel::setAsideDamagedShortcuts() {
  std::u16string kept;
  for (const std::u16string& id : storedShortcutFiles()) {
    if (!damagedShortcutFile(id)) continue;
    const std::u16string file = LocalStorage::makeFileName(id);
    const std::u16string aside = storage_->keepAside(kSection, file, kSection, [&](uint32_t n) {
      // The new name no longer ends in ".json", so storedShortcutFiles passes over it at the next
      // start.
      return file + u".damaged" + (n > 1 ? FormatUInt(n) : u"");
    });
    if (!aside.empty()) kept += u"\n" + aside;
  }
  if (kept.empty()) return;
  const std::u16string text = wordingOf(metaData_, u"warning_shortcut_damaged", u"warning_shortcut_damaged") + kept;
  MessageBoxW(nullptr, text.c_str(), wordingOf(metaData_, u"dialog_warning", u"dialog_warning").c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

bool ShortcutModel::readableShortcut(const std::u16string& id) {
  if (isBuiltIn(id)) return true;
  const Json::Value* document = storage_->getDocument(kSection, id);
  // getNames and namesFromFiles both filter by this test, so a shortcut without a name is not
  // listed.
  return document && document->isObject() && !displayName(id).empty();
}

// ---- the current shortcut -------------------------------------------------------

std::u16string ShortcutModel::getCurrentName() {
  std::u16string id;
  // In the default and untitled states mode_ alone decides; the stored id is not read.
  if (mode_ == DefaultMode)
    id = kDefault;
  else if (mode_ == UntitledMode)
    id = kUntitled;
  else {
    const auto defaults = storage_->getDefaultsDocument();
    id = readStorageText(*storage_, defaults.first, defaults.second, kInitialPath);
  }
  // With no stored id, the default shortcut is current.
  return id.empty() ? std::u16string(kDefault) : id;
}

void ShortcutModel::writeInitial(const std::u16string& id) {
  const auto defaults = storage_->getDefaultsDocument();
  // Kept in the defaults document, from which getCurrentName reads it back.
  storeValueAtPath(*storage_, defaults.first, defaults.second, kInitialPath, id);
}

void ShortcutModel::select(const std::u16string& id) {
  if (getCurrentName() == id) return;
  // The untitled entry is in the full list only while untitled is current, so leaving it changes
  // the list.
  if (mode_ == UntitledMode && id != kUntitled) notifyListeners(ListChanged);
  // Mode and stored id change before apply, so that a checkModified set off by the new values
  // compares them with the new shortcut and not the old one.
  mode_ = modeOf(id);
  writeInitial(id);
  updateCurrentNameText(id);
  apply(id);
  dataModel_->notifyOthers();
}

void ShortcutModel::setValuesOf(const std::u16string& id) {
  const std::vector<std::u16string> features = getFeatures();
  if (id == kDefault || id.empty()) {
    dataModel_->resetValues(features);
    return;
  }
  std::map<std::u16string, std::u16string> values;
  // getValue falls back to the default, so a feature the shortcut does not mention is reset and
  // does not keep the value of the previous shortcut.
  for (const std::u16string& feature : features) values[feature] = getValue(id, feature);
  dataModel_->applyValues(values, true);
}

void ShortcutModel::apply(const std::u16string& id) {
  // Untitled stands for the values as they are, so there is nothing to apply.
  if (id == kUntitled) return;
  setValuesOf(id);
  const std::vector<std::u16string> features = getFeatures();
  std::vector<std::u16string> refused;
  for (const std::u16string& feature : getExplicitFeatures(id)) {
    const ItemRecord item = dataModel_->getItem(feature);
    // A feature counts as refused if the model holds another value after applying, or if it is a
    // listed feature the model lacks. If a shortcut asks for "2" and the model stays at "1", the
    // feature is recorded as unavailable, and checkModified does not take the difference for a
    // change by the user.
    if (item ? currentText(item) != getValue(id, feature) : contains(features, feature)) refused.push_back(feature);
  }
  setUnavailableFeatures(id, refused);
}

std::map<std::u16string, std::u16string> ShortcutModel::valuesWhenChosen(const std::u16string& id) {
  const auto currentValues = [this] {
    std::map<std::u16string, std::u16string> values;
    for (const std::u16string& feature : dataModel_->getFeatureNames())
      if (const ItemRecord item = dataModel_->getItem(feature)) values[feature] = currentText(item);
    return values;
  };
  // Tries the shortcut out on the live model: values are noted, the shortcut's are set, the
  // outcome is noted and the old values return. The notes cover all features of the model, so
  // values that change along with the shortcut's own are in the result too.
  const std::map<std::u16string, std::u16string> before = currentValues();
  if (id == kUntitled) return before;
  setValuesOf(id);
  std::map<std::u16string, std::u16string> chosen = currentValues();
  // Puts the old values back; if nothing changed, the model is left alone.
  if (chosen != before) dataModel_->applyValues(before, true);
  return chosen;
}

void ShortcutModel::leaveForUntitled() {
  // The untitled entry now appears in the full list, hence the flag. Feature values are not
  // touched.
  notifyListeners(ListChanged);
  mode_ = UntitledMode;
  writeInitial(kUntitled);
  updateCurrentNameText(kUntitled);
}

void ShortcutModel::checkModified() {
  const std::u16string current = getCurrentName();
  // Untitled has no values of its own to differ from.
  if (current == kUntitled) return;
  const std::vector<std::u16string> unavailable = getUnavailableFeatures(current);
  for (const std::u16string& feature : getFeatures()) {
    const ItemRecord item = dataModel_->getItem(feature);
    // Features the model lacks, and those recorded as refused by apply, cannot show a change.
    if (!item || contains(unavailable, feature)) continue;
    if (currentText(item) == getValue(current, feature)) continue;
    // The first difference is enough, and the remaining features need no look.
    leaveForUntitled();
    dataModel_->notifyOthers();
    return;
  }
}

// ---- lists and values -----------------------------------------------------------

std::vector<std::u16string> ShortcutModel::getNames(bool storedOnly) {
  // A shortcut whose document cannot be read (or names no shortcut) drops
  // out of the list; the others stay.
  std::vector<std::u16string> ids;
  for (const std::u16string& id : readStringListAtPath(*storage_, kSection, kSettings, u".shortcuts"))
    if (readableShortcut(id)) ids.push_back(id);
  if (storedOnly) return ids;
  // The default goes first and untitled, while current, goes last: stored a, b become default, a,
  // b, untitled. These two are added for display and are not part of the stored list.
  ids.insert(ids.begin(), kDefault);
  if (mode_ == UntitledMode) ids.push_back(kUntitled);
  return ids;
}

void ShortcutModel::storeNames(const std::vector<std::u16string>& ids) {
  std::vector<std::u16string> stored = ids;
  // Callers may pass either form of the list; the built-in ids are taken out before storing.
  for (const char16_t* builtIn : {kDefault, kUntitled}) {
    const auto found = std::find(stored.begin(), stored.end(), builtIn);
    if (found != stored.end()) stored.erase(found);
  }
  // An unchanged list raises no flag. Both sides lack the built-in ids, so they can be compared
  // directly.
  if (stored == getNames(true)) return;
  notifyListeners(ListChanged);
  storeStringListAtPath(*storage_, kSection, kSettings, u".shortcuts", stored);
}

std::vector<std::u16string> ShortcutModel::getFactoryNames() {
  return readStringListAtPath(*storage_, kSection, kSettings, u".factory_shortcuts");
}

std::vector<std::u16string> ShortcutModel::getFeatures() {
  return readStringListAtPath(*storage_, kSection, kSettings, u".features");
}

std::u16string ShortcutModel::getValue(const std::u16string& id, const std::u16string& feature) {
  std::u16string value;
  // For the default shortcut no document is read, and the item's own default is the answer. For
  // others, a missing value and "@default" both end up there too; a feature the model lacks gives
  // an empty text.
  if (id != kDefault) value = readStorageText(*storage_, kSection, id, u".settings.%", {feature});
  if (value == kAtDefault) value.clear();
  if (value.empty())
    if (const ItemRecord item = dataModel_->getItem(feature)) value = recordText(item->defaultValue);
  return value;
}

std::vector<std::u16string> ShortcutModel::getExplicitFeatures(const std::u16string& id) {
  std::vector<std::u16string> features;
  // Looks at the features named in the shortcut's own document, which need not all be in
  // getFeatures.
  for (const std::u16string& name : storage_->getMemberNames(kSection, id, u".settings"))
    if (readStorageText(*storage_, kSection, id, u".settings.%", {name}) != kAtDefault) features.push_back(name);
  return features;
}

std::vector<std::u16string> ShortcutModel::getUnavailableFeatures(const std::u16string& id) {
  // Refusals are kept by model name and shortcut id, so those of one model do not count for
  // another.
  return readOwnerStringList(*storage_, kUnavailablePath, makeStringPairList(dataModel_->getModelName(), id));
}

void ShortcutModel::setUnavailableFeatures(const std::u16string& id, const std::vector<std::u16string>& features) {
  writeStringListAtPath(storage_->tempDocument, kUnavailablePath, features,
                        makeStringPairList(dataModel_->getModelName(), id));
}

// ---- texts ------------------------------------------------------------------------

std::u16string ShortcutModel::getText(const std::u16string& id, const std::u16string& key, bool localize) {
  // A text stored under the key itself wins. Otherwise the wording id under the key plus "_id" is
  // looked up: a built-in shortcut has no "name" but a "name_id". Without localize only the stored
  // text is returned.
  std::u16string text = readStorageText(*storage_, kSection, id, u".%", {key});
  if (!localize || !text.empty()) return text;
  const std::u16string wordingId = readStorageText(*storage_, kSection, id, u".%", {key + u"_id"});
  return wordingId.empty() ? wordingId : wordingOf(metaData_, wordingId, wordingId);
}

void ShortcutModel::setText(const std::u16string& id, const std::u16string& key, const std::u16string& text) {
  // Compared with the displayed text, so confirming a name that comes from a wording does not turn
  // it into a fixed text.
  if (getText(id, key, true) == text) return;
  storeValueAtPath(*storage_, kSection, id, u".%", text, {key});
  if (!readStorageText(*storage_, kSection, id, u".%", {key + u"_id"}).empty())
    storeValueAtPath(*storage_, kSection, id, u".%", u"", {key + u"_id"});
  notifyListeners(TextChanged);
}

void ShortcutModel::removeText(const std::u16string& id, const std::u16string& key) {
  if (Json::Value* document = storage_->getDocument(kSection, id)) {
    JsonRemoveMemberAt(*document, u".", key);
    // The wording id goes too, as getText would otherwise still find a text for the key.
    JsonRemoveMemberAt(*document, u".", key + u"_id");
  }
  notifyListeners(TextChanged);
}

void ShortcutModel::updateCurrentNameText(const std::u16string& id) {
  const std::u16string name = displayName(id);
  // Written only when the name differs, which spares the temporary document needless changes.
  if (JsonGetStringAt(storage_->tempDocument, kCurrentNamePath) != name)
    writeStorageValue(storage_->tempDocument, kCurrentNamePath, name);
}

void ShortcutModel::updateNameList() {
  std::vector<std::u16string> names;
  for (const std::u16string& id : getNames(false)) names.push_back(displayName(id));
  names.push_back(displayName(kUntitled));
  writeStringListAtPath(storage_->tempDocument, kCurrentNamesPath, names);
}

// ---- registering, deleting, import and export ---------------------------------------

std::u16string ShortcutModel::newShortcutId() {
  RandomIdGenerator generator;
  std::u16string id = generator.generate();
  while (storage_->existsLocal(kSection, id + u".json")) id += generator.generate().substr(0, 1);
  return id;
}

std::u16string ShortcutModel::registerShortcut(const std::u16string& name, const std::u16string& comment) {
  const std::u16string id = newShortcutId();
  storeValueAtPath(*storage_, kSection, id, u".name", name);
  storeValueAtPath(*storage_, kSection, id, u".comment", comment);
  for (const std::u16string& feature : getFeatures()) {
    const ItemRecord item = dataModel_->getItem(feature);
    // Only values that depart from their defaults are stored; getValue supplies the rest when the
    // shortcut is applied.
    if (item && currentText(item) != recordText(item->defaultValue))
      storeValueAtPath(*storage_, kSection, id, u".settings.%", currentText(item), {feature});
  }
  std::vector<std::u16string> ids = getNames(true);
  ids.push_back(id);
  // Set before updateNameList, so that getNames no longer adds the untitled entry. The stored
  // current id is not written here; select does that.
  mode_ = StoredMode;
  storeNames(ids);
  updateNameList();
  notifyListeners(ListChanged);
  return id;
}

void ShortcutModel::deleteShortcut(const std::u16string& id) {
  if (isBuiltIn(id)) return;
  std::vector<std::u16string> ids = getNames(true);
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found != ids.end()) {
    const bool wasCurrent = getCurrentName() == id;
    ids.erase(found);
    storeNames(ids);
    // Document and picture are deleted by commit, and rollBack forgets the entry so that they
    // stay.
    deletedInSession_.push_back(id);
    // The settings stay as they are; they no longer belong to any shortcut.
    if (wasCurrent) leaveForUntitled();
  }
  updateNameList();
  notifyListeners(ListChanged);
}

std::u16string ShortcutModel::importShortcut(const std::u16string& path) {
  if (path.empty()) return {};
  // The imported file gets a new id whatever it was called, so its name cannot collide with a
  // stored document.
  const std::u16string id = newShortcutId();
  if (!storage_->importFile(path, kSection, id + u".json")) return {};
  // A brought-in document names no picture of its own.
  if (Json::Value* document = storage_->getDocument(kSection, id)) {
    JsonRemoveMemberAt(*document, u".", u"bmp_name");
    JsonRemoveMemberAt(*document, u".", u"bmp_name_id");
  }
  const std::u16string name = displayName(id);
  bool usable = !name.empty();
  // Names are compared as displayed, with the default included. The new id is not yet in the list,
  // so it cannot clash with itself.
  for (const std::u16string& other : getNames(false))
    if (usable && displayName(other) == name) usable = false;
  if (!usable) {
    // A refused import leaves no document behind.
    storage_->removeDocument(kSection, id);
    return {};
  }
  std::vector<std::u16string> ids = getNames(true);
  ids.push_back(id);
  // Remembered so that rollBack can remove the document again.
  addedInSession_.push_back(id);
  storeNames(ids);
  updateNameList();
  notifyListeners(ListChanged);
  return id;
}

bool ShortcutModel::exportShortcut(const std::u16string& id, const std::u16string& path) {
  if (isBuiltIn(id)) return false;
  // Works on a copy under a new id, so that taking out the picture name leaves the shortcut itself
  // unchanged.
  const std::u16string copy = newShortcutId();
  storage_->copyDocument(kSection, id, kSection, copy);
  removeText(copy, u"bmp_name");
  // exportFile is given a file name in the section, so the copy is saved before it is exported.
  storage_->saveDocument(kSection, copy, false);
  const bool exported = storage_->exportFile(path, kSection, copy + u".json");
  // The copy goes whether or not the export succeeded; the result was taken before.
  storage_->removeDocument(kSection, copy);
  return exported;
}

void ShortcutModel::deletePictureAndDocument(const std::u16string& id) {
  // The picture name is in the document, so it is read before the document is removed.
  const std::u16string picture = getText(id, u"bmp_name", false);
  if (isOwnPictureName(id, picture)) storage_->deleteFile(kImageSection, picture);
  storage_->removeDocument(kSection, id);
}

void ShortcutModel::commit() {
  // No listener is exclusive any more, so the others can now fetch the flags gathered in the
  // meantime.
  exclusiveListener_ = -1;
  storage_->saveDocument(kSection, kSettings, false);
  for (const std::u16string& id : getNames(true)) storage_->saveDocument(kSection, id, false);
  // Files go after the settings are saved, so the saved list has stopped naming these shortcuts by
  // then.
  for (const std::u16string& id : deletedInSession_) deletePictureAndDocument(id);
  deletedInSession_.clear();
  addedInSession_.clear();
  dataModel_->notifyOthers();
}

void ShortcutModel::rollBack() {
  exclusiveListener_ = -1;
  // The imports go with their documents, so the list names none of them.
  std::vector<std::u16string> ids = getNames(true);
  for (const std::u16string& id : addedInSession_) {
    deletePictureAndDocument(id);
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  storeNames(ids);
  // Pending flags are dropped, so listeners are not told of changes from the ended session.
  for (auto& entry : listeners_) entry.second = 0;
  deletedInSession_.clear();
  addedInSession_.clear();
}

// ---- listeners ------------------------------------------------------------------------

int32_t ShortcutModel::addListener() {
  const int32_t id = listenerIds_.take();
  listeners_.emplace(id, 0);
  return id;
}

void ShortcutModel::removeListener(int32_t id) { listenerIds_.release(id); }

int32_t ShortcutModel::takeChanges(int32_t id) {
  // A listener shut out by the exclusive one gets 0 but keeps its flags for later.
  if (exclusiveListener_ != -1 && exclusiveListener_ != id) return 0;
  const auto found = listeners_.find(id);
  if (found == listeners_.end()) return 0;
  const int32_t flags = found->second;
  // Each change is reported once: a second call without a new change gives 0.
  found->second = 0;
  return flags;
}

void ShortcutModel::notifyListeners(int32_t flags) {
  // Flags are added to those still waiting, so a list change followed by a text change is fetched
  // as both at once.
  for (auto& entry : listeners_) entry.second |= flags;
}
