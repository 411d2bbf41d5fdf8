/*
 * Shows an icon beside a feature that is held back and explains on request why. onValueChanged
 * shows or hides the icon from the disabled and locked flags of the item and, when options are
 * watched, of its choices. onNotify walks the same model records for the reasons, turns them into
 * worded lines, stores these in the temporary document and then runs the command. An item's own
 * reasons come first; those of its options are collected only when it has none.
 */
#include "BalloonCoordinator.h"

#include "BalloonIconComponent.h"
#include "Command.h"
#include "DataModel.h"
#include "ItemRecord.h"
#include "LangDB.h"
#include "LocalStorage.h"
#include "MetaDataIF.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"

namespace {

const CdbPickOneRecord* optionsOf(const CdbItemRecord& item) {
  // kindRecord is read as a list of options only for the kind "pickone"; for other kinds the null
  // result reads as an empty list in the callers' loops.
  return recordText(item.kind) == u"pickone" ? static_cast<const CdbPickOneRecord*>(item.kindRecord) : nullptr;
}

void replaceFirst(std::u16string& text, const std::u16string& mark, const std::u16string& by) {
  const size_t at = text.find(mark);
  if (at != std::u16string::npos) text.replace(at, mark.size(), by);
}

}  // namespace

BalloonCoordinator::BalloonCoordinator(std::u16string name, std::u16string option, std::shared_ptr<DataModel> model,
                                       HWND screen, MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage,
                                       std::shared_ptr<CommandBinding> command, bool watchOptions)
    : Coordinator(std::move(name), std::move(model), screen),
      filter_(std::move(option)),
      storage_(std::move(storage)),
      command_(std::move(command)),
      watchOptions_(watchOptions),
      textSource_(textSource) {}

std::shared_ptr<BalloonCoordinator> BalloonCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND screen, MetaDataIF* textSource,
    std::shared_ptr<LocalStorage> storage, std::shared_ptr<CommandBinding> command, bool watchOptions) {
  return createCoordinator<BalloonCoordinator>(name, u"", std::move(model), screen, textSource, std::move(storage),
                                               std::move(command), watchOptions);
}

std::shared_ptr<BalloonCoordinator> BalloonCoordinator::createForBalloon(
    const std::u16string& name, const std::u16string& option, std::shared_ptr<DataModel> model, HWND screen,
    MetaDataIF* textSource, std::shared_ptr<LocalStorage> storage, std::shared_ptr<CommandBinding> command) {
  // A balloon made for an option watches the options in every case, whereas create leaves that to
  // its caller.
  return createCoordinator<BalloonCoordinator>(name, option, std::move(model), screen, textSource, std::move(storage),
                                               std::move(command), true);
}

void BalloonCoordinator::setIcon(const std::shared_ptr<BalloonIconComponent>& icon) {
  // A null icon is ignored, so an icon once set stays.
  if (icon) icon_ = icon;
}

// The reasons are then read from this item, while the lines still name the coordinator's own item;
// the custom balloon text is no longer used.
void BalloonCoordinator::setSubjectItem(const std::u16string& name) { subject_ = name; }

std::u16string BalloonCoordinator::wording(const std::u16string& key, uint32_t mode) {
  LangDB* lang = textSource_ ? textSource_->getLangDB(0) : nullptr;
  const char16_t* text = lang ? lang->getWording(key.c_str(), mode) : nullptr;
  // A missing text source, language database or wording all read as empty, which is what callers
  // test for their fallbacks.
  return text ? text : u"";
}

void BalloonCoordinator::update() {
  try {
    if (icon_) icon_->setText(itemLabel(name()) + u" " + wording(u"tip_balloon", 0));
  } catch (...) {
  }
}

void BalloonCoordinator::onValueChanged() {
  try {
    if (!model() || !icon_) return;
    ItemRecord item = model()->getItem(name());
    // A hidden or unknown item loses its icon whatever its flags say.
    if (!item || item->hidden) {
      icon_->hideIcon();
      return;
    }
    bool held = item->disabled || item->locked;
    // Options matter only while the item itself is free, and the walk ends at the first one held:
    // with A free and B disabled, B decides if it passes the filter, and C is not looked at.
    if (watchOptions_)
      for (const CdbPickOneRecord* option = optionsOf(*item); option && !held; option = option->next)
        held = (option->disabled || option->locked) && passesFilter(recordText(option->name));
    if (held)
      icon_->showIcon();
    else
      icon_->hideIcon();
  } catch (...) {
  }
}

void BalloonCoordinator::onNotify(int32_t, void*) {
  try {
    std::vector<BalloonEntry> entries;
    // Any event opens the balloon, whatever its code. An exception while collecting skips the
    // rest, so the command does not run on a half-made message.
    collectMessages(entries);
    showBalloon(entries);
  } catch (...) {
  }
}

void BalloonCoordinator::collectMessages(std::vector<BalloonEntry>& entries) {
  if (!entries.empty() || !model()) return;
  ItemRecord item = model()->getItem(subject_.empty() ? name() : subject_);
  if (!item) return;
  collectItemMessages(entries, *item);
  if (!entries.empty()) return;
  if (const CdbPickOneRecord* options = optionsOf(*item)) {
    collectOptionMessages(entries, options);
    if (!entries.empty()) itemLevel_ = false;
  }
}

void BalloonCoordinator::collectItemMessages(std::vector<BalloonEntry>& entries, const CdbItemRecord& item) {
  BalloonEntry entry;
  if (item.disabled) collectReasons(entry.conditionLists, item.constraints);
  // A disabled item without a held constraint that has conditions, and without a lock, adds no
  // entry; collectMessages then turns to the options.
  if (entry.conditionLists.empty() && !item.locked) return;
  entry.locked = item.locked != 0;
  entries.push_back(std::move(entry));
}

// Adds one entry per option that passes the filter and has a reason. Of three such options, one
// disabled by two held constraints, one locked and one free, the first gives an entry with two
// condition lists, the second an entry with none but locked set, and the third nothing.
void BalloonCoordinator::collectOptionMessages(std::vector<BalloonEntry>& entries, const CdbPickOneRecord* options) {
  for (const CdbPickOneRecord* option = options; option; option = option->next) {
    const std::u16string optionName = recordText(option->name);
    if (!passesFilter(optionName)) continue;
    BalloonEntry entry;
    entry.option = optionName;
    if (option->disabled) collectReasons(entry.conditionLists, option->constraints);
    if (entry.conditionLists.empty() && !option->locked) continue;
    entry.locked = option->locked != 0;
    entries.push_back(std::move(entry));
  }
}

void BalloonCoordinator::collectReasons(std::vector<std::vector<BalloonCondition>>& lists,
                                        const CdbConstraintRecord* constraints) {
  for (const CdbConstraintRecord* constraint = constraints; constraint; constraint = constraint->next) {
    // Only constraints in force now explain the state; the others are passed over.
    if (!constraint->held) continue;
    std::vector<BalloonCondition> conditions;
    for (const CdbConditionRecord* c = constraint->conditions; c; c = c->next)
      conditions.push_back({recordText(c->op) == u"==", recordText(c->name), recordText(c->value)});
    // A constraint without conditions would leave a line with nothing after its dash.
    if (!conditions.empty()) lists.push_back(std::move(conditions));
  }
}

std::vector<std::u16string> BalloonCoordinator::balloonLines(const std::vector<BalloonEntry>& entries) {
  const std::u16string custom = wording(u"balloon_" + name(), 1);
  // A feature's own balloon text replaces all collected reasons, even when there are none.
  if (subject_.empty() && !custom.empty()) return {custom + u"\n"};
  std::vector<std::u16string> lines;
  for (const BalloonEntry& entry : entries) {
    // A choice is named with the item it belongs to ("Punch Unit cannot be
    // set to Installed"), where the wordings have such a line.
    std::u16string reason = entry.option.empty() ? u"" : wording(u"balloon_reason_option", 0);
    // Without a wording that names both item and option, the general one is used, and its "$item"
    // becomes the option's label if the entry has an option.
    if (reason.empty()) {
      reason = wording(u"balloon_reason", 0);
      replaceFirst(reason, u"$item", entry.option.empty() ? itemLabel(name()) : optionLabel(name(), entry.option));
    } else {
      replaceFirst(reason, u"$item", itemLabel(name()));
      replaceFirst(reason, u"$option", optionLabel(name(), entry.option));
    }
    lines.push_back(reason);
    for (const auto& conditions : entry.conditionLists) {
      // The conditions of one constraint share a line, set apart by the two spaces after each;
      // each further constraint gets its own line.
      std::u16string line = u"- ";
      for (const BalloonCondition& condition : conditions) {
        std::u16string part =
            wording(condition.equal ? u"balloon_condition_equal" : u"balloon_condition_notequal", 0) + u"  ";
        replaceFirst(part, u"$sbj", itemLabel(condition.subject));
        replaceFirst(part, u"$obj", optionLabel(condition.subject, condition.object));
        line += part;
      }
      lines.push_back(line);
    }
    if (entry.locked) lines.push_back(wording(itemLevel_ ? u"balloon_locked_item" : u"balloon_locked_element", 0));
    lines.push_back(u"");
  }
  // The blank line separates entries, so the last one goes: two entries of a reason and one
  // condition line each give 2 + 1 + 2 = 5 lines. Without entries there is nothing to remove, and
  // pop_back on an empty vector is undefined.
  if (!entries.empty()) lines.pop_back();
  // Nothing in the model explains it (a button the page holds back): the
  // box still says what cannot be chosen.
  if (lines.empty()) {
    std::u16string none = wording(u"balloon_reason_none", 0);
    replaceFirst(none, u"$item", itemLabel(name()));
    lines.push_back(none);
  }
  return lines;
}

void BalloonCoordinator::showBalloon(const std::vector<BalloonEntry>& entries) {
  const std::vector<std::u16string> lines = balloonLines(entries);
  // The lines are written before the command runs, so that it finds the current message. Without
  // storage the command still runs.
  if (storage_) writeStringListAtPath(storage_->tempDocument, u".balloon_message", lines);
  if (command_) command_->execute();
}

std::u16string BalloonCoordinator::itemLabel(const std::u16string& item) {
  // The "_detail" wording is preferred to the plain one. Either is cut at an ASCII or full-width
  // colon to fit inside a sentence; if nothing is left of both, the item's name serves.
  for (const std::u16string& key : {item + u"_detail", item}) {
    const std::u16string label = TruncateAtAnyOf(wording(key, 0), u":\uFF1A");
    if (!label.empty()) return label;
  }
  return item;
}

std::u16string BalloonCoordinator::optionLabel(const std::u16string& item, const std::u16string& option) {
  LangDB* lang = textSource_ ? textSource_->getLangDB(0) : nullptr;
  const char16_t* text = lang ? lang->getOptionWording(item.c_str(), option.c_str(), 0) : nullptr;
  // An empty wording counts as missing, so the option's own name is shown.
  return text && *text ? std::u16string(text) : option;
}
