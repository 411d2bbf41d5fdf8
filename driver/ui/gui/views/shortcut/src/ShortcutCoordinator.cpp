/*
 * Keeps a list view in step with the shortcut model, in both directions. update fills the list
 * after discarding outdated icon files; later onValueChanged takes the model's change flags and
 * rebuilds rows or rewrites their texts. A selection in the list travels the other way, through
 * onNotify to the model's select. shown_ mirrors the row keys in the list and current_ the chosen
 * one, so repeated notifications and unchanged rows cost nothing. Icons are drawn on demand as
 * rows are added and kept as files in local storage.
 */
#include "ShortcutCoordinator.h"

#include <algorithm>
#include <new>

#include "ConfigSketchBitmap.h"
#include "FactoryHelpers.h"
#include "DataModel.h"
#include "DialogUnitScale.h"
#include "GuiComponent.h"
#include "JsonHelper.h"
#include "ListViewComponent.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "ScreenWindow.h"
#include "ShortcutModel.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "Wordings.h"
#include "win/comctl.h"

namespace {

const char16_t* const kManagedInitial = u".shortcut_managed_initial";
// How icons are drawn: icons stored by an earlier way of drawing them are made again.
const int32_t kIconDrawing = 2;

bool contains(const std::vector<std::u16string>& list, const std::u16string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

// Icons are square, so one pixel size serves both directions: if the scalings give 48 and 52, 48
// is kept.
ShortcutCoordinator::ShortcutCoordinator(const std::u16string& name, CriticalSection* lock,
                                         std::shared_ptr<DataModel> model, HWND window, MetaDataIF* textSource,
                                         std::shared_ptr<ShortcutModel> shortcuts, int32_t iconSize, HMODULE module)
    : Coordinator(name, std::move(model), window),
      shortcuts_(std::move(shortcuts)),
      textSource_(textSource),
      iconSize_(std::min(ScaleDialogX(iconSize), ScaleDialogY(iconSize))),
      lock_(lock),
      module_(module) {}

std::shared_ptr<ShortcutCoordinator> ShortcutCoordinator::create(const std::u16string& name, CriticalSection* lock,
                                                                 std::shared_ptr<DataModel> model, HWND window,
                                                                 MetaDataIF* textSource,
                                                                 std::shared_ptr<ShortcutModel> shortcuts,
                                                                 int32_t iconSize, HMODULE module) {
  std::shared_ptr<ShortcutCoordinator> coordinator;
  try {
    coordinator = makeShared(new ShortcutCoordinator(name, lock, std::move(model), window, textSource,
                                                     std::move(shortcuts), iconSize, module));
    coordinator->attach();
    // The listener id gives this view change flags of its own; it stays -1 when there is no
    // shortcut model.
    if (coordinator->shortcuts_) coordinator->listenerId_ = coordinator->shortcuts_->addListener();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return coordinator;
}

ShortcutCoordinator::~ShortcutCoordinator() {
  // An exception must not leave a destructor, so a failing removal is swallowed.
  try {
    if (shortcuts_) shortcuts_->removeListener(listenerId_);
  } catch (...) {
  }
}

void ShortcutCoordinator::setComponent(const std::shared_ptr<ListViewComponent>& list) {
  // The first list is kept and later calls are ignored, since shown_ describes the rows of that
  // one list.
  if (!list_ && list) list_ = list;
}

void ShortcutCoordinator::addShortcutLabel(const std::u16string& key, const std::shared_ptr<GuiComponent>& component) {
  if (component) items_[key] = component;
}

std::u16string ShortcutCoordinator::wording(const std::u16string& key, const std::u16string& fallback) {
  return wordingOf(textSource_, key, fallback);
}

template <class Operation>
void ShortcutCoordinator::locked(Operation operation) {
  enableScreenWindow(window(), true);
  operation();
  enableScreenWindow(window(), false);
}

std::vector<std::u16string> ShortcutCoordinator::rowTexts(const std::u16string& id) {
  std::vector<std::u16string> texts;
  for (const std::u16string& field : fields_) texts.push_back(shortcuts_->getText(id, field, true));
  return texts;
}

// The icons were made for a model name, an icon size and the covered
// features' defaults; when any of them changed, every icon goes.
void ShortcutCoordinator::checkIcons() {
  const auto& storage = shortcuts_->localStorage();
  if (!storage || !model()) return;
  const std::u16string section = ShortcutModel::kSection;
  const std::u16string settings = ShortcutModel::kSettings;
  bool changed = false;
  const std::u16string modelName = model()->getModelName();
  // The settings document records what the stored icons were drawn from. Each check below compares
  // one part with the present state, writes the new value and marks a change, so all parts are
  // brought up to date in one pass.
  if (readStorageText(*storage, section, settings, u".last_modelname") != modelName) {
    storeValueAtPath(*storage, section, settings, u".last_modelname", modelName);
    changed = true;
  }
  Json::Value* document = storage->getOrInsertDocument(section, settings);
  if (document && JsonGetIntAt(*document, u".icon_size") != iconSize_) {
    (*document)["icon_size"] = iconSize_;
    changed = true;
  }
  if (document && JsonGetIntAt(*document, u".icon_drawing") != kIconDrawing) {
    (*document)["icon_drawing"] = kIconDrawing;
    changed = true;
  }
  for (const std::u16string& feature : shortcuts_->getFeatures()) {
    const ItemRecord item = model()->getItem(feature);
    const std::u16string defaultValue = item ? recordText(item->defaultValue) : u"";
    // A feature with no item in the model or with an empty default is not recorded and cannot
    // cause a redraw.
    if (defaultValue.empty()) continue;
    if (readStorageText(*storage, section, settings, u".default_values.%", {feature}) == defaultValue) continue;
    storeValueAtPath(*storage, section, settings, u".default_values.%", defaultValue, {feature});
    changed = true;
  }
  // An icon takes the current value of what the shortcuts do not cover (the
  // page order) and follows the rules of the installed options (a staple
  // needs a finisher): drawn over other values, every icon is made again.
  const Json::Value drawnFrom = uncoveredValues();
  // A document without this key reads as null, which differs even from an empty object, so a first
  // run counts as a change.
  if (document && (*document)["drawn_from"] != drawnFrom) {
    (*document)["drawn_from"] = drawnFrom;
    changed = true;
  }
  if (!changed) return;
  // Only the files are deleted here; ensureIcon draws an icon again when it finds its file absent.
  // With nothing changed, the return above leaves both document and pictures untouched.
  storage->saveDocument(section, settings, false);
  for (const std::u16string& id : shortcuts_->getNames(false))
    storage->deleteFile(ShortcutModel::kImageSection, iconFileName(id));
}

void ShortcutCoordinator::update() {
  try {
    if (!shortcuts_) return;
    // This must come before rebuildList: ensureIcon keeps any file that exists, so an outdated
    // picture still there would be shown again.
    checkIcons();
    current_ = shortcuts_->getCurrentName();
    locked([this] {
      rebuildList(current_);
      applyViewType();
    });
    if (list_) {
      auto self = std::static_pointer_cast<ShortcutCoordinator>(shared_from_this());
      list_->addNotifyHandler(NM_DBLCLK, makeTargetCommand<ShortcutCoordinator>(
                                             self, [](ShortcutCoordinator& view) { view.onDoubleClick(); }));
    }
  } catch (...) {
  }
}

void ShortcutCoordinator::onNotify(int32_t, void*) {
  try {
    if (!list_ || !shortcuts_) return;
    const std::u16string id = list_->getSelectedKey();
    // Notifications that leave the selection where it was stop here, so a shortcut is not applied
    // again over values changed since, nor its warning repeated. Storing the id before select
    // makes the same hold for a notification that arrives while select runs.
    if (id == current_) return;
    current_ = id;
    shortcuts_->select(id);
    warnUnavailable(shortcuts_->getUnavailableFeatures(id));
    notifySheetChanged(window());
  } catch (...) {
  }
}

void ShortcutCoordinator::warnUnavailable(const std::vector<std::u16string>& features) {
  if (features.empty()) return;
  std::u16string text = wording(u"warning_shortcut_cannotset", u"warning_shortcut_cannotset") + u"\n";
  for (const std::u16string& feature : features) {
    // The wording is cut at its first colon, plain or full-width, so "Staple:" is listed as "-
    // Staple". A feature without wording appears under its own name.
    std::u16string label = TruncateAtAnyOf(wording(feature, u""), u":\uFF1A");
    text += u"- " + (label.empty() ? feature : label) + u"\n";
  }
  MessageBoxW(window(), text.c_str(), wording(u"dialog_warning", u"dialog_warning").c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

void ShortcutCoordinator::onValueChanged() {
  try {
    if (!shortcuts_) return;
    // The flags are bits, so 3 means both. The list is rebuilt first because updateRows walks
    // shown_, which rebuildList has just renewed.
    const int32_t changes = shortcuts_->takeChanges(listenerId_);
    if (changes) {
      current_ = shortcuts_->getCurrentName();
      if (changes & ShortcutModel::ListChanged) locked([this] { rebuildList(current_); });
      if (changes & ShortcutModel::TextChanged) locked([this] { updateRows(); });
    }
    // Runs even without flags, because the view setting lives in the defaults document and not in
    // the shortcut model.
    applyViewType();
  } catch (...) {
  }
}

void ShortcutCoordinator::rebuildList(const std::u16string& current) {
  if (!list_) return;
  // Rows are only added and removed at the end, so the common beginning stays and the rest is
  // replaced. With default, a, b, untitled shown and default, a, c, untitled wanted, common is 2:
  // two rows are deleted, then c and untitled are added. Identical lists return early, leaving the
  // selection alone too.
  const std::vector<std::u16string> ids = shortcuts_->getNames(false);
  size_t common = 0;
  while (common < ids.size() && common < shown_.size() && ids[common] == shown_[common]) ++common;
  if (common == ids.size() && common == shown_.size()) return;
  for (size_t n = shown_.size(); n > common; --n) list_->deleteLastRow();
  for (size_t j = common; j < ids.size(); ++j) {
    // The icon is drawn before its row is added, so that its file and the document's bmp_name are
    // in place by then.
    ensureIcon(ids[j]);
    list_->addRow(ids[j], rowTexts(ids[j]));
  }
  // shown_ must equal the list's rows after every rebuild: the next one deletes as many rows as
  // the two differ by.
  shown_ = ids;
  list_->selectRow(current);
}

void ShortcutCoordinator::updateRows() {
  if (list_)
    for (const std::u16string& id : shown_) list_->updateRow(id, rowTexts(id));
  if (!model()) return;
  // The current shortcut's name is also held as text outside this list, so it is renewed and the
  // model refreshed along with the rows.
  shortcuts_->updateCurrentNameText(current_);
  model()->refresh(false, false);
}

void ShortcutCoordinator::applyViewType() {
  if (!list_ || !shortcuts_->localStorage()) return;
  const auto defaults = shortcuts_->localStorage()->getDefaultsDocument();
  const std::u16string view =
      readStorageText(*shortcuts_->localStorage(), defaults.first, defaults.second, u".shortcut_view");
  // viewType_ starts empty, so an empty setting leaves the list in the mode it was created with.
  // Otherwise only a real change passes, which matters because this runs on every value change.
  if (view == viewType_) return;
  viewType_ = view;
  // Any value other than "list" is shown as icons.
  const bool report = view == u"list";
  list_->setViewMode(report ? ListViewComponent::Details : ListViewComponent::Icons);
  applyViewLabels(report ? u"list" : u"icon");
  locked([this] { rebuildList(current_); });
}

void ShortcutCoordinator::applyViewLabels(const std::u16string& kind) {
  if (list_) list_->setText(wording(name() + u"_" + kind, name() + u"_" + kind));
  // Exactly one caption is meant to show: the one matching the kind is enabled and the other
  // hidden. A caption that was never added is skipped.
  for (const char16_t* other : {u"list", u"icon"}) {
    const auto found = items_.find(std::u16string(u"label_") + other);
    if (found == items_.end()) continue;
    if (kind == other)
      found->second->setEnabled();
    else
      found->second->setHidden();
  }
}

Json::Value ShortcutCoordinator::uncoveredValues() {
  Json::Value values(Json::objectValue);
  const std::vector<std::u16string> covered = shortcuts_->getFeatures();
  std::vector<std::u16string> names = model()->getFeatureNames();
  for (const std::u16string& option : model()->getOptionNames()) names.push_back(option);
  for (const std::u16string& feature : names) {
    // Covered features get no item and so drop out. A value of 2 with a default of 1 is recorded,
    // while one back at its default disappears from the result, which checkIcons notices as a
    // difference as well.
    const ItemRecord item = contains(covered, feature) ? nullptr : model()->getItem(feature);
    // What a user types (codes, IDs, names, passwords) draws nothing and
    // never goes to the list's file.
    if (item && !isStringItem(*item) && recordText(item->currentValue) != recordText(item->defaultValue))
      values[WideToUtf8(feature)] = WideToUtf8(recordText(item->currentValue));
  }
  return values;
}

OutputImageBinding::Settings ShortcutCoordinator::iconSettings(const std::u16string& id) {
  if (!model() || !shortcuts_) return {};
  return shortcuts_->valuesWhenChosen(id);
}

// Makes the picture file of one shortcut unless it exists. A failure at any step just returns; the
// file is still absent, so the next call for that id tries again. "untitled" gets none, as it
// stands for whatever the settings are at the moment.
void ShortcutCoordinator::ensureIcon(const std::u16string& id) {
  const auto& storage = shortcuts_->localStorage();
  if (id == ShortcutModel::kUntitled || !storage) return;
  const std::u16string file = iconFileName(id);
  if (storage->existsLocal(ShortcutModel::kImageSection, file)) return;
  // The renderer is created at the first missing icon and reused for the rest, so a list whose
  // pictures all exist never needs one.
  if (!iconRenderer_)
    iconRenderer_ = ConfigSketchBitmap::create(model(), window(), storage, SIZE{iconSize_, iconSize_}, lock_, module_);
  if (!iconRenderer_) return;
  std::vector<BYTE> bytes;
  if (!iconRenderer_->render(iconSettings(id), bytes)) return;
  // The file is written before the document is touched, so bmp_name is not set to a picture that
  // could not be stored.
  if (!storage->writeFile(bytes, ShortcutModel::kImageSection, file)) return;
  if (shortcuts_->getText(id, u"bmp_name", false) == file) return;  // its document names the icon already
  shortcuts_->setText(id, u"bmp_name", file);
  storage->saveDocument(ShortcutModel::kSection, id, false);
}

void ShortcutCoordinator::onDoubleClick() {
  try {
    if (!list_) return;
    const std::u16string key = list_->getSelectedKey();
    if (key == ShortcutModel::kUntitled) {
      if (registerInvoker_) registerInvoker_->onNotify(0, nullptr);
      return;
    }
    // "default" is not one of the user's shortcuts, so there is nothing to open for it.
    if (key == ShortcutModel::kDefault || !managerInvoker_ || !shortcuts_->localStorage()) return;
    Json::Value& temp = shortcuts_->localStorage()->tempDocument;
    // The management screen learns its starting shortcut through the temporary document. The key
    // is there only while the invoker's onNotify runs and is emptied afterwards, so that a later
    // opening does not find an old one.
    writeStorageValue(temp, kManagedInitial, key);
    managerInvoker_->onNotify(0, nullptr);
    writeStorageValue(temp, kManagedInitial, u"");
  } catch (...) {
  }
}
