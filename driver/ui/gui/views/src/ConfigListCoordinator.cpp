/*
 * Turns a list of setting names into labelled, readable values and writes them to a view through
 * its hook. Entries come from addEntry and beginGroup or, when none were added, from a JSON list
 * file read at the first update, and form a tree under root_. Each update or value change walks
 * that tree from the root, leaves out nodes whose flags or conditions do not hold, and adds labels
 * and values under slash-separated paths. Tables are written nested, serialized on one line, or
 * reduced to one collected column, depending on the node's key.
 */
#include "ConfigListCoordinator.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <json/json.h>

#include "CompiledRegex.h"
#include "ControlHook.h"
#include "DataModel.h"
#include "LocalStorage.h"
#include "RangeCoordinator.h"
#include "ResourceUri.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "TableValue.h"
#include "ValueMonitor.h"

namespace {

// The ASCII colon and its full-width form, as used in East Asian wordings.
const char16_t kColons[] = u":\uFF1A";
const char16_t kCollectedBy[] = u"collected_by:";

// Wordings may bring a colon of their own; it is cut off so that the callers can add exactly one.
std::u16string cutAtColon(const std::u16string& text) { return TruncateAtAnyOf(text, kColons); }

bool hasKind(const ItemRecord& item, const char16_t* kind) { return item && recordText(item->kind) == kind; }

// The column a "collected_by:<column>" key names; empty when none.
std::u16string collectingColumn(const std::u16string& key) {
  if (key.find(kCollectedBy) == std::u16string::npos) return u"";
  const WideStringList parts = SplitString(key, u":", true);
  // The key "collected_by:nup" splits into "collected_by" and "nup", and the second part is the
  // column.
  return parts.size() > 1 ? parts[1] : u"";
}

// Needs a range item with a kind record; callers check both first.
int32_t decimalsOf(const ItemRecord& item) {
  return decimalsOfMagnification(static_cast<const CdbRangeRecord*>(item->kindRecord)->magnification);
}

std::vector<std::u16string> optionNames(const ItemRecord& item) {
  std::vector<std::u16string> names;
  // The options form a linked list; a null record gives no names.
  for (auto* option = static_cast<const CdbPickOneRecord*>(item->kindRecord); option; option = option->next)
    names.push_back(recordText(option->name));
  return names;
}

}  // namespace

ConfigListCoordinator::ConfigListCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                                             MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                             std::u16string listFileUri, bool listForm)
    : Coordinator(std::move(name), std::move(model), screen),
      storage_(std::move(storage)),
      wordings_(textSource),
      listFileUri_(std::move(listFileUri)),
      listForm_(listForm) {
  root_.root = true;
  root_.name = this->name();
  root_.key = u"nested";
  // The root is the bottom of the group stack, so entries added outside any group become its
  // children.
  groups_.push_back(&root_);
}

std::shared_ptr<ConfigListCoordinator> ConfigListCoordinator::create(const std::u16string& name,
                                                                     std::shared_ptr<DataModel> model, HWND screen,
                                                                     MetaDataIF* textSource,
                                                                     std::shared_ptr<LocalStorage> storage,
                                                                     const std::u16string& listFileUri, bool listForm) {
  return createCoordinator<ConfigListCoordinator>(name, std::move(model), screen, textSource, std::move(storage),
                                                  listFileUri, listForm);
}

// In list form a table has to fit into one value, hence the serialized key; the other forms spread
// it over nodes.
std::u16string ConfigListCoordinator::defaultKey() const { return listForm_ ? u"serialized" : u"nested"; }

void ConfigListCoordinator::setView(std::shared_ptr<ControlHook> view) { view_ = std::move(view); }

// ---- the entries ----

bool ConfigListCoordinator::parseCondition(const std::u16string& text, ConfigListCondition& out) {
  static const CompiledRegex pattern(
      u"[[:space:]]*([a-zA-Z0-9_]+)[[:space:]]*(==|!=)[[:space:]]*([a-zA-Z0-9_]+)[[:space:]]*");
  WideStringList groups;
  // Group 0 is the whole match. For "duplex != none" groups 1 to 3 are duplex, != and none, which
  // gives equal = false.
  if (!pattern.matchGroups(text, groups) || groups.size() < 4) return false;
  out = {groups[2] == u"==", groups[1], groups[3]};
  return true;
}

ConfigListNode* ConfigListCoordinator::appendNode(const std::u16string& name,
                                                  const std::vector<std::u16string>& conditions, int32_t flags,
                                                  const std::u16string& key) {
  // Nothing is open any more once endGroup has been called more often than beginGroup; further
  // entries are then dropped.
  if (groups_.empty()) return nullptr;
  ConfigListNode node;
  node.name = name;
  node.key = key;
  node.flags = flags;
  for (const std::u16string& text : conditions) {
    ConfigListCondition condition;
    // A condition that does not parse is left out, so the entry behaves as if it had not been
    // given.
    if (parseCondition(text, condition)) node.conditions.push_back(condition);
  }
  // Only the group on top grows, so the groups below keep their places.
  groups_.back()->children.push_back(std::move(node));
  // The pointer stays good only until the same children vector grows again, so it is for immediate
  // use or for the group stack.
  return &groups_.back()->children.back();
}

void ConfigListCoordinator::addEntry(const std::u16string& name, const std::vector<std::u16string>& conditions,
                                     int32_t flags, const std::u16string& key) {
  // Keeps update from reading the list file on top of entries that were added by hand.
  entriesGiven_ = true;
  appendNode(name, conditions, flags, key);
}

void ConfigListCoordinator::beginGroup(const std::u16string& name, const std::vector<std::u16string>& conditions,
                                       int32_t flags, const std::u16string& key) {
  // The new node stays on top until the matching endGroup, and entries added meanwhile become its
  // children.
  if (ConfigListNode* node = appendNode(name, conditions, flags, key)) groups_.push_back(node);
}

void ConfigListCoordinator::endGroup() {
  if (!groups_.empty()) groups_.pop_back();
}

void ConfigListCoordinator::readListFile() {
  if (!storage_ || listFileUri_.empty()) return;
  const LocalUriParts parts = ResourceUriResolver::splitLocalUri(listFileUri_);
  const Json::Value* document = storage_->getDocument(parts.section, parts.name);
  if (document) readEntries(*document);
}

// A plain string names a setting; an object gives "item", "enabled_only",
// "noblank_only", "conditions", "children" and "collected_by".
void ConfigListCoordinator::readEntries(const Json::Value& entries) {
  // Also called for "children", so nested lists follow the same rules to any depth.
  if (!entries.isArray()) return;
  for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
    const Json::Value& entry = entries[i];
    if (entry.isString()) {
      const std::u16string name = Utf8ToWide(entry.asString());
      if (!name.empty()) addEntry(name, {}, 0, defaultKey());
      continue;
    }
    const std::u16string name = JsonGetStringAt(entry, u".item");
    const int32_t flags = (JsonGetBoolAt(entry, u".enabled_only") ? EnabledOnly : 0) |
                          (JsonGetBoolAt(entry, u".noblank_only") ? NoBlankOnly : 0);
    const std::vector<std::u16string> conditions = readStringChildren(entry, u".conditions");
    const std::u16string collectedBy = JsonGetStringAt(entry, u".collected_by");
    // Without "collected_by" the entry gets the key of the form, serialized or nested; with it the
    // column name travels inside the key, and renderTable takes it out again.
    const std::u16string key = collectedBy.empty() ? defaultKey() : kCollectedBy + collectedBy;
    const Json::Value* children = JsonResolve(entry, u".children");
    // An empty "children" array makes a plain entry, not a group.
    if (children && children->isArray() && children->size() > 0) {
      beginGroup(name, conditions, flags, key);
      readEntries(*children);
      endGroup();
    } else {
      addEntry(name, conditions, flags, key);
    }
  }
}

// ---- rendering ----

void ConfigListCoordinator::update() {
  try {
    if (!entriesGiven_ && !listFileRead_) {
      // Set before reading, so a file that is missing or fails to parse is not tried again at
      // every update.
      listFileRead_ = true;
      readListFile();
    }
    render();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

// Draws the entries as they stand and never reads the list file. Unlike update, it lets no
// exception out, not even bad_alloc.
void ConfigListCoordinator::onValueChanged() {
  try {
    render();
  } catch (...) {
  }
}

void ConfigListCoordinator::render() {
  if (!view_) return;
  // Each rendering writes the list anew between beginWalk and endWalk; nodes are not updated one
  // by one.
  view_->beginWalk();
  try {
    renderNode(root_, u"");
  } catch (const std::invalid_argument&) {
  }
  view_->endWalk();
}

// Every test must pass: the item exists, is not hidden, meets its flags, and all its conditions
// hold. The root has no item and is always shown.
bool ConfigListCoordinator::isShown(const ConfigListNode& node) {
  if (node.root) return true;
  ItemRecord item = model()->getItem(node.name);
  if (!item) return false;
  if ((node.flags & EnabledOnly) && item->disabled) return false;
  if (item->hidden) return false;
  if ((node.flags & NoBlankOnly) && recordText(item->currentValue).empty()) return false;
  for (const ConfigListCondition& condition : node.conditions) {
    ItemRecord feature = model()->getItem(condition.feature);
    if (!feature) continue;  // a feature the model lacks does not count
    const bool same = recordText(feature->currentValue) == condition.value;
    // With "duplex != none" and the current value none, same is true and equal is false, so the
    // node is hidden; any other value shows it.
    if (same != condition.equal) return false;
  }
  return true;
}

void ConfigListCoordinator::renderNode(const ConfigListNode& node, const std::u16string& path) {
  if (!view_ || !model()) throw std::invalid_argument("gui or model is NULL");
  // Returning here leaves out the children too, so a group's conditions apply to everything below
  // it.
  if (!isShown(node)) return;
  ItemRecord item = node.root ? nullptr : model()->getItem(node.name);
  addLabel(node, item, path);
  // The label goes under the parent's path and the value one level deeper: for a root called list,
  // the entry nup is labelled under "/list" and its value lies under "/list/nup".
  const std::u16string own = path + u"/" + node.name;
  if (item) {
    if (recordText(item->kind) == u"table") {
      renderTable(node, path, *item);
    } else {
      const std::u16string value = recordText(item->currentValue);
      view_->addNode(own, value, formatValue(node.name, value));
    }
  }
  // Children follow the node's own label and value and use its path as their parent.
  for (const ConfigListNode& child : node.children) renderNode(child, own);
}

void ConfigListCoordinator::addLabel(const ConfigListNode& node, const ItemRecord& item, const std::u16string& path) {
  std::u16string labelName = node.name;
  // A table reduced to one column is labelled with the wording of that column instead of the
  // table's.
  if (!node.root && hasKind(item, u"table")) {
    const std::u16string column = collectingColumn(node.key);
    if (!column.empty()) labelName = column;
  }
  const std::u16string detailKey = labelName + u"_detail";
  std::u16string text = cutAtColon(wordings_.lookup(detailKey));
  // A lookup that gives back the key itself counts as a missing wording, so the plain name is used
  // when there is no "_detail" text.
  if (text == detailKey) text = cutAtColon(wordings_.lookup(labelName));
  view_->addNode(path, labelName, text + u": ");
}

std::u16string ConfigListCoordinator::columnLabel(const std::u16string& column) {
  return cutAtColon(wordings_.lookup(column)) + u": ";
}

std::u16string ConfigListCoordinator::formatValue(const std::u16string& name, const std::u16string& value) {
  ItemRecord item = model() ? model()->getItem(name) : nullptr;
  if (!item) return value;
  // A secret is never shown, whatever list names it.
  if (ValueMonitor::isSecret(name)) return ValueMonitor::maskedValue(value);
  // The captions of a pick-one setting are looked up in the section that carries the setting's
  // name.
  if (hasKind(item, u"pickone")) return wordings_.lookupInSection(name, value);
  // The stored number is read without decimals; the count derived from the magnification is
  // applied when formatting.
  if (hasKind(item, u"range") && item->kindRecord)
    return FormatFixedPoint(ParseFixedPoint(value, 0), static_cast<uint32_t>(decimalsOf(item)));
  return value;
}

// Rows are separated by semicolons and cells by colons. Take columns a and b, worded like their
// names and unknown to the model, and the value "1:2;3:4". Collected by b this gives "2, 4";
// serialized it gives "a: 1, b: 2, a: 3, b: 4"; nested it gives the nodes "a: 1" and "a: 3" with
// "b: 2" and "b: 4" below them.
void ConfigListCoordinator::renderTable(const ConfigListNode& node, const std::u16string& path,
                                        const CdbItemRecord& item) {
  const std::u16string collectedColumn = collectingColumn(node.key);
  const bool collected = node.key.find(kCollectedBy) != std::u16string::npos;
  const bool serialized = !collected && node.key == u"serialized";
  const auto* description = static_cast<const CdbTableRecord*>(item.kindRecord);
  const WideStringList columns =
      TableValue::columnsOfDefinition(description ? recordText(description->columns) : std::u16string());
  // For a column the table lacks, this equals columns.size(). n is never larger than that, so no
  // row contributes a text.
  const size_t collectedIndex =
      static_cast<size_t>(std::find(columns.begin(), columns.end(), collectedColumn) - columns.begin());
  const std::u16string own = path + u"/" + node.name;
  std::vector<std::u16string> texts;
  for (const std::u16string& row : SplitString(recordText(item.currentValue), u";", true)) {
    const WideStringList cells = SplitString(row, u":", true);
    // Cells beyond the defined columns, and columns a row has no cell for, are ignored.
    const size_t n = std::min(cells.size(), columns.size());
    if (collected) {
      if (n > collectedIndex) texts.push_back(formatValue(collectedColumn, cells[collectedIndex]));
    } else if (serialized) {
      for (size_t i = 0; i < n; ++i) texts.push_back(columnLabel(columns[i]) + formatValue(columns[i], cells[i]));
    } else if (n > 0) {
      // The first cell stands for its row; the other cells hang below it, and empty ones are left
      // out.
      view_->addNode(own, cells[0], columnLabel(columns[0]) + formatValue(columns[0], cells[0]));
      for (size_t i = 1; i < n; ++i)
        if (!cells[i].empty())
          view_->addNode(own + u"/" + cells[0], cells[i], columnLabel(columns[i]) + formatValue(columns[i], cells[i]));
    }
  }
  // The nested form has already added its nodes in the loop; the other two have only gathered
  // texts so far.
  if (!collected && !serialized) return;
  if (collected) texts = orderCollected(collectedColumn, std::move(texts));
  view_->addNode(own, u"value", JoinStrings(texts, u", "));
}

// Pick-one captions in option order (each once), range values by number,
// anything else as text.
std::vector<std::u16string> ConfigListCoordinator::orderCollected(const std::u16string& column,
                                                                  std::vector<std::u16string> texts) {
  ItemRecord item = model()->getItem(column);
  if (hasKind(item, u"pickone")) {
    // The texts are captions already, because formatValue translated them, so options have to be
    // compared by caption too.
    const std::set<std::u16string> present(texts.begin(), texts.end());
    std::vector<std::u16string> ordered;
    std::set<std::u16string> taken;
    for (const std::u16string& option : optionNames(item)) {
      const std::u16string caption = wordings_.lookupInSection(column, option);
      // With options none, left, top and the texts top, left, top, the result is left, top. Two
      // options with the same caption appear once, and a text that matches no option is dropped.
      if (present.count(caption) && taken.insert(caption).second) ordered.push_back(caption);
    }
    return ordered;
  }
  if (hasKind(item, u"range")) {
    // Without a record the number of decimals is unknown, so the texts keep the order of the rows.
    if (!item->kindRecord) return texts;
    const uint32_t decimals = static_cast<uint32_t>(decimalsOf(item));
    std::stable_sort(texts.begin(), texts.end(), [decimals](const std::u16string& a, const std::u16string& b) {
      // Reads the texts back with the decimals they were formatted with, so 9 comes before 10,
      // which a comparison as text would reverse.
      return ParseFixedPoint(a, decimals) < ParseFixedPoint(b, decimals);
    });
    return texts;
  }
  // Duplicates stay here, unlike in the pick-one case.
  std::stable_sort(texts.begin(), texts.end());
  return texts;
}
