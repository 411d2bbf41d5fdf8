/*
 * Connects a list view, its buttons and its edit fields to the shared ShortcutModel. update loads
 * the view, onNotify follows the row chosen in the list, and onValueChanged carries typed texts
 * from the temporary document into the model. Two members tie this together: selected_ is the id
 * being edited, and shown_ holds the ids of the displayed rows in order. Rows are keyed by their
 * position as a decimal number, so shown_ must match the list whenever a key is translated.
 * Changes stay in the model until store or rollBack ends the session.
 */
#include "ShortcutManager.h"

#include <algorithm>
#include <new>

#include "DataModel.h"
#include "FactoryHelpers.h"
#include "FileDialog.h"
#include "GuiComponent.h"
#include "JsonHelper.h"
#include "ListViewComponent.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "MessagePredicate.h"
#include "ShortcutModel.h"
#include "StringUtil.h"
#include "Wordings.h"

namespace {

// Names the id that update selects first, if the temporary document holds one.
const char16_t* const kManagedInitial = u".shortcut_managed_initial";
const char16_t* const kChangedPath = u".%";
const char16_t* const kExtension = u".json";

// Each field has its own member in the temporary document: the text of "name" travels through
// "shortcut_changed_name".
std::u16string changedMember(const std::u16string& field) { return u"shortcut_changed_" + field; }

}  // namespace

ShortcutManager::ShortcutManager(const std::u16string& name, std::shared_ptr<DataModel> model, HWND window,
                                 MetaDataIF* textSource, std::shared_ptr<ShortcutModel> shortcuts)
    : Coordinator(name, std::move(model), window), shortcuts_(std::move(shortcuts)), textSource_(textSource) {}

std::shared_ptr<ShortcutManager> ShortcutManager::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                         HWND window, MetaDataIF* textSource,
                                                         std::shared_ptr<ShortcutModel> shortcuts) {
  std::shared_ptr<ShortcutManager> manager;
  try {
    // Lack of memory is passed on to the caller; if the constructor fails in another way, the
    // result is null.
    manager = makeShared(new ShortcutManager(name, std::move(model), window, textSource, std::move(shortcuts)));
    manager->attach();
    if (manager->shortcuts_) manager->listenerId_ = manager->shortcuts_->addListener();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return manager;
}

ShortcutManager::~ShortcutManager() {
  // An exception leaving a destructor would end the program, so it stops here.
  try {
    if (shortcuts_) shortcuts_->removeListener(listenerId_);
  } catch (...) {
  }
}

void ShortcutManager::attachListComponent(const std::shared_ptr<ListViewComponent>& list) {
  try {
    // The first list stays attached; a second one or a null pointer changes nothing.
    if (list_ || !list) return;
    list_ = list;
    list_->setViewMode(ListViewComponent::Details | ListViewComponent::Fixed);
    auto self = std::static_pointer_cast<ShortcutManager>(shared_from_this());
    // The delete key runs the same method as the button, and so meets the same checks and the same
    // question.
    list_->addMessageHandler(&MessagePredicates::isDeleteKeyUp,
                             makeTargetCommand<ShortcutManager>(self, [](ShortcutManager& m) { m.deleteSelected(); }));
  } catch (...) {
  }
}

void ShortcutManager::addShortcutLabel(const std::u16string& key, const std::shared_ptr<GuiComponent>& component) {
  // Null is kept out because setState calls the stored components without a check. A second
  // component under the same key replaces the first.
  if (component) items_[key] = component;
}

std::u16string ShortcutManager::wording(const std::u16string& key) { return wordingOf(textSource_, key, key); }

std::u16string ShortcutManager::nameToLabel(const std::u16string& id) const {
  const auto found = std::find(shown_.begin(), shown_.end(), id);
  // An id that is not displayed maps to the first row. With a, b and c shown, "c" gives "2" and
  // "x" gives "0".
  const size_t position = found == shown_.end() ? 0 : static_cast<size_t>(found - shown_.begin());
  return Utf8ToWide(std::to_string(position));
}

std::u16string ShortcutManager::labelToName(const std::u16string& label) const {
  // Without this check, shown_.front() below would be called on an empty vector.
  if (shown_.empty()) return {};
  size_t k = 0;
  for (char16_t c : label) {
    // A label that is not a plain number falls back to the first entry, as does an empty one.
    if (c < u'0' || c > u'9') {
      k = 0;
      break;
    }
    k = k * 10 + static_cast<size_t>(c - u'0');
    // Stopping at the first value past the end also keeps a long label from overflowing k. With 12
    // rows, "11" gives shown_[11], while "12" leaves the range and gives the first entry.
    if (k >= shown_.size()) break;
  }
  return k < shown_.size() ? shown_[k] : shown_.front();
}

std::vector<std::u16string> ShortcutManager::rowTexts(const std::u16string& id) {
  std::vector<std::u16string> texts;
  // The cells follow the order of fields_, which therefore has to match the columns of the list.
  for (const std::u16string& field : fields_) texts.push_back(shortcuts_->getText(id, field, true));
  return texts;
}

bool ShortcutManager::editFactoryShortcuts() {
  const Json::Value* settings =
      shortcuts_->localStorage()->getDocument(ShortcutModel::kSection, ShortcutModel::kSettings);
  const Json::Value* flag = settings ? JsonResolve(*settings, u".edit_factory_shortcuts") : nullptr;
  // Anything but a JSON true, including a missing settings document, counts as no.
  return flag && flag->isBool() && flag->asBool();
}

bool ShortcutManager::isEditable(const std::u16string& id) {
  if (id == ShortcutModel::kDefault || id == ShortcutModel::kUntitled) return false;
  // factoryNames_ is the copy taken by update, so the answer is as fresh as the last update.
  const bool factory = std::find(factoryNames_.begin(), factoryNames_.end(), id) != factoryNames_.end();
  return !factory || editFactoryShortcuts();
}

void ShortcutManager::update() {
  try {
    if (!shortcuts_) return;
    // Until commit or rollBack, takeChanges now answers 0 to the other listeners, so they do not
    // react to unfinished edits.
    shortcuts_->setExclusiveListener(listenerId_);
    const std::vector<std::u16string> ids = shortcuts_->getNames(true);
    selected_ = ids.empty() ? std::u16string(ShortcutModel::kDefault) : ids.front();
    if (const auto& storage = shortcuts_->localStorage()) {
      const std::u16string initial = JsonGetStringAt(storage->tempDocument, kManagedInitial);
      // An id that is no longer in the list is ignored, and the first shortcut stays selected.
      if (!initial.empty() && std::find(ids.begin(), ids.end(), initial) != ids.end()) selected_ = initial;
    }
    factoryNames_ = shortcuts_->getFactoryNames();
    if (list_)
      list_->setReservedNames({shortcuts_->getText(ShortcutModel::kDefault, u"name", true),
                               shortcuts_->getText(ShortcutModel::kUntitled, u"name", true)});
    publishSelection();
    refreshList(selected_);
    updateItemStates();
  } catch (...) {
  }
}

void ShortcutManager::onNotify(int32_t, void*) {
  try {
    // selected_ has to change together with the published texts: onValueChanged writes those texts
    // to whatever selected_ names, so an old text left there would overwrite the newly chosen
    // shortcut.
    if (list_) selected_ = labelToName(list_->getSelectedKey());
    publishSelection();
    updateItemStates();
  } catch (...) {
  }
}

void ShortcutManager::onValueChanged() {
  try {
    if (!shortcuts_) return;
    if (const auto& storage = shortcuts_->localStorage()) {
      for (const std::u16string& field : fields_) {
        const std::u16string value = JsonGetStringAt(storage->tempDocument, kChangedPath, {changedMember(field)});
        // Only a real difference is written, so a call right after publishSelection changes
        // nothing and raises no flag.
        if (value != shortcuts_->getText(selected_, field, true)) shortcuts_->setText(selected_, field, value);
      }
    }
    // Reading the flags clears them, hence the single call whose result serves both checks below.
    const int32_t changes = shortcuts_->takeChanges(listenerId_);
    if (changes & ShortcutModel::ListChanged) refreshList(selected_);
    if (changes & ShortcutModel::TextChanged) {
      shortcuts_->updateNameList();
      if (list_) list_->updateRow(nameToLabel(selected_), rowTexts(selected_));
    }
  } catch (...) {
  }
}

void ShortcutManager::publishSelection() {
  // Fills the members that onValueChanged reads back, so both must use the same path and member
  // names.
  if (const auto& storage = shortcuts_->localStorage())
    for (const std::u16string& field : fields_)
      writeStorageValue(storage->tempDocument, kChangedPath, shortcuts_->getText(selected_, field, true),
                        {changedMember(field)});
  if (model()) model()->refresh(false, false);
}

// Turns the displayed rows into the model's list with few changes: surplus rows go from the end,
// differing ones are rewritten, new ones are added. This works because rows are keyed by position
// and not by id. Going from a, b, c to a, c drops row "2" and rewrites row "1" with the texts of
// c.
void ShortcutManager::refreshList(const std::u16string& selection) {
  if (!list_) return;
  const std::vector<std::u16string> ids = shortcuts_->getNames(true);
  // Afterwards shown_ is no longer than ids, which keeps ids[j] in range in the next loop.
  while (shown_.size() > ids.size()) {
    list_->deleteLastRow();
    shown_.pop_back();
  }
  for (size_t j = 0; j < shown_.size(); ++j) {
    const std::u16string label = Utf8ToWide(std::to_string(j));
    const std::vector<std::u16string> texts = rowTexts(ids[j]);
    if (list_->getRowCells(label) != texts) list_->updateRow(label, texts);
  }
  for (size_t j = shown_.size(); j < ids.size(); ++j) list_->addRow(Utf8ToWide(std::to_string(j)), rowTexts(ids[j]));
  // Must come before selectRow, as nameToLabel looks the selection up in shown_.
  shown_ = ids;
  list_->fitColumns();
  list_->selectRow(nameToLabel(selection));
}

void ShortcutManager::setState(const char16_t* key, bool enabled) {
  const auto found = items_.find(key);
  // A layout need not contain every control.
  if (found == items_.end()) return;
  if (enabled)
    found->second->setEnabled();
  else
    found->second->setDisabled();
}

void ShortcutManager::updateItemStates() {
  const std::vector<std::u16string> ids = shortcuts_->getNames(true);
  const bool any = !ids.empty();
  const bool editable = any && isEditable(selected_);
  const bool movable = any && selected_ != ShortcutModel::kDefault;
  for (const char16_t* key : {u"delete", u"name", u"comment"}) setState(key, editable);
  // With a single shortcut it is both first and last, so neither direction is enabled.
  setState(u"up", movable && selected_ != ids.front());
  setState(u"down", movable && selected_ != ids.back());
  setState(u"import", true);
  setState(u"export", any && selected_ != ShortcutModel::kDefault && selected_ != ShortcutModel::kUntitled);
}

void ShortcutManager::store() {
  try {
    publishSelection();
    // Saves the documents and ends the exclusive listening that update began.
    shortcuts_->commit();
  } catch (...) {
  }
}

void ShortcutManager::rollBack() {
  try {
    shortcuts_->rollBack();
  } catch (...) {
  }
}

void ShortcutManager::move(int step) {
  try {
    std::vector<std::u16string> ids = shortcuts_->getNames(true);
    const auto found = std::find(ids.begin(), ids.end(), selected_);
    if (found == ids.end()) return;
    const auto other = found + step;
    // A step past either end leaves the order as it is. With a, b, c and c selected, a step of -1
    // stores a, c, b; selected_ is an id and needs no change.
    if (other < ids.begin() || other >= ids.end()) return;
    std::iter_swap(found, other);
    shortcuts_->storeNames(ids);
    refreshList(selected_);
    updateItemStates();
  } catch (...) {
  }
}

void ShortcutManager::deleteSelected() {
  try {
    // Without a delete control in the layout, the delete key does nothing either.
    if (!items_.count(u"delete") || !isEditable(selected_)) return;
    // Nothing selected, nothing to ask about.
    const std::vector<std::u16string> ids = shortcuts_->getNames(true);
    const auto found = std::find(ids.begin(), ids.end(), selected_);
    if (found == ids.end()) return;
    if (MessageBoxW(window(), wording(u"ask_shortcut_delete").c_str(), u"", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    std::u16string next;
    // The following shortcut is selected next, or the previous one if the last is deleted: from a,
    // b, c, deleting b selects c and deleting c selects b. Deleting the only one leaves next
    // empty.
    if (ids.size() > 1) next = found + 1 != ids.end() ? *(found + 1) : *(found - 1);
    // Takes the shortcut out of the list; its document and picture stay until commit.
    shortcuts_->deleteShortcut(selected_);
    selected_ = next;
    refreshList(selected_);
    updateItemStates();
    // With no row left to select, the texts of the deleted shortcut are replaced here.
    if (selected_.empty()) publishSelection();
  } catch (...) {
  }
}

void ShortcutManager::importFile() {
  try {
    const std::u16string path = showFileDialog(static_cast<int>(FileDialogMode::Open), window(),
                                               wording(u"shortcut_file_filter"), u"", kExtension);
    if (path.empty()) return;
    const std::u16string id = shortcuts_->importShortcut(path);
    // An empty id covers a file that could not be brought in, one without a name and one whose
    // name is already taken; they share one warning.
    if (id.empty()) {
      MessageBoxW(window(), wording(u"warning_shortcut_import").c_str(), wording(u"dialog_warning").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    selected_ = id;
    refreshList(selected_);
    updateItemStates();
  } catch (...) {
  }
}

void ShortcutManager::exportFile() {
  try {
    // The displayed name becomes the suggested file name, so it is escaped first.
    const std::u16string name = EscapeFileName(shortcuts_->getText(selected_, u"name", true));
    const std::u16string path = showFileDialog(static_cast<int>(FileDialogMode::Save), window(),
                                               wording(u"shortcut_file_filter"), name, kExtension);
    if (path.empty()) return;
    shortcuts_->exportShortcut(selected_, path);
  } catch (...) {
  }
}
