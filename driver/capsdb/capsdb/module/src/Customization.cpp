/*
 * Reads customization XML and carries its locks, device settings, string limits and pre-print
 * popup choices into an item table. The four entry points take raw bytes, parse them into a
 * CustomizationDocument of their own, select elements by path and look the items up by name; a
 * name the table does not hold is skipped. A lock is handed to its item before its value is
 * applied, and the change is announced afterwards. The popup pass keeps its rule table and the
 * account name as state between its steps, so the rules must be built before the sections are
 * read.
 */
#include "Customization.h"

#include <algorithm>

#include "PickOneItem.h"
#include "PluginItems.h"
#include "StringLimitItem.h"
#include "StringUtil.h"

namespace capsdb {

namespace {

bool contains(const TextList& list, const Text& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Absolute path of the lock items. apply() appends a name predicate to it, and readOptionNames()
// then appends the option element, so it must not end in a slash.
const Text kFeatureLockItems = Text(u"/") + u"ucf" + u"/" + u"featurelock" + u"/item";

}  // namespace

// --- document ----------------------------------------------------------------

std::unique_ptr<CustomizationDocument> CustomizationDocument::create(const Bytes& bytes) {
  std::unique_ptr<XmlReader> reader = XmlReader::create(bytes);
  if (!reader) return nullptr;
  return std::unique_ptr<CustomizationDocument>(new CustomizationDocument(std::move(reader)));
}

// Tests the current node before it moves on. A caller must therefore step off the previous match
// first, or the same element is found again.
bool CustomizationDocument::walkTo(const Text& name) {
  do {
    if (!reader_->isNotElement() && reader_->getName() == name) return true;
  } while (reader_->toNextSiblingElement());
  return false;
}

// Rewinds first, so a call restarts the walk wherever the reader stood. A root named modification
// or ucf is entered only when its version is exactly the text "1.0"; with "1.00" or no version the
// search goes on among the siblings of the root instead.
bool CustomizationDocument::findFeatureLock() {
  reader_->rewind();
  Text root = reader_->getName();
  bool versioned = reader_->getAttribute(u"version").getText() == u"1.0";
  bool moved = (versioned && (root == u"modification" || root == u"ucf")) ? reader_->toFirstChildElement()
                                                                          : reader_->toNextSiblingElement();
  return moved && walkTo(u"featurelock");
}

// The name of the current element picks the direction. On a section element the reader goes down
// to the children, on an item it goes to the next sibling, so the same call yields the first item
// and then the following ones.
bool CustomizationDocument::nextItem() {
  Text here = reader_->getName();
  bool moved = (here == u"featurelock" || here == u"devicesettings" || here == u"popupbeforeprint")
                   ? reader_->toFirstChildElement()
                   : reader_->toNextSiblingElement();
  return moved && walkTo(u"item");
}

// Works like nextItem() one level lower: from an item it enters the children, from a pickone it
// moves on to the next sibling.
bool CustomizationDocument::nextOption() {
  bool moved = reader_->getName() == u"item" ? reader_->toFirstChildElement() : reader_->toNextSiblingElement();
  return moved && walkTo(u"pickone");
}

ElementList CustomizationDocument::selectDeviceSettings() const { return selectNodes(u"/ucf/devicesettings"); }

ElementList CustomizationDocument::selectPopupBeforePrint() const { return selectNodes(u"/ucf/popupbeforeprint"); }

// The position counts from 1, as XPath positions do: 2 gives /ucf/devicesettings[2]/item. It
// counts the sections in document order, including those the caller skips.
ElementList CustomizationDocument::selectDeviceSettingItems(size_t position) const {
  return selectNodes(u"/ucf/devicesettings[" + decimalText(int64_t(position)) + u"]/item");
}

// The type is document text that becomes part of an expression, so it goes through xpathLiteral().
// Two sections of the same type both match, and the result then holds the items of both.
ElementList CustomizationDocument::selectPopupItems(const Text& type) const {
  return selectNodes(u"/ucf/popupbeforeprint[@type=" + xpathLiteral(type) + u"]/item");
}

// --- fixed value -------------------------------------------------------------

bool LockedValue::allows(const Text& value) const { return value == fixed_ || contains(allowed_, value); }

// Plug-in items take the value through the item itself, model items through the class behind
// getRealItem(). A real item of another class, or a kind other than pickone and string, answers
// false and nothing is set.
bool LockedValue::setItemValue(CapsItem& item, const Text& value, int32_t flag) {
  Text kind = item.getKind();
  if (kind == u"pickone") {
    if (item.isPluginItem()) return item.setValue(value, flag);
    auto* pick = dynamic_cast<PickOneItem*>(item.getRealItem());
    return pick && pick->selectOption(value, flag);
  }
  if (kind == u"string") {
    if (item.isPluginItem()) return item.setValue(value, flag);
    auto* string = dynamic_cast<StringLimitItem*>(item.getRealItem());
    return string && string->assignValue(value, flag);
  }
  return false;
}

// For a pick-one item the order of preference is the current value if the list allows it, then the
// fixed value, then the allowed values in document order. With current "c", fixed "x" and allowed
// "a", "b", the item gets "x", or "a" if it refuses "x". A string item simply gets the fixed text.
// The result reports on pick-one items only.
bool LockedValue::applyToItem(CapsItem& item) {
  Text kind = item.getKind();
  bool result = false;
  if (kind == u"pickone") {
    const Text current = item.getCurrentValue();
    // The current value is set again rather than left alone, so that the item can still refuse it;
    // a refusal falls through to the fixed value.
    if (!allowed_.empty() && contains(allowed_, current)) result = setItemValue(item, current, 0);
    if (!result) {
      result = setItemValue(item, fixed_, 0);
      // Reached with result false only when the item refused the fixed value. The loop stops at
      // the first allowed value it accepts.
      for (size_t k = 0; !result && k < allowed_.size(); ++k) result = setItemValue(item, allowed_[k], 0);
    }
  }
  if (kind == u"string") setItemValue(item, fixed_, 1);
  return result;
}

// Pick-one items stay open while their options are locked one by one; a string item is locked as a
// whole. With options a, b, c, d, allowed "a", fixed "b" and current "c", just d is locked. The
// current option stays open so that the shown selection is not itself a locked one.
void LockedValue::lockDescription(ItemDescription& description) const {
  if (description.kind == u"pickone") {
    description.locked = false;
    for (auto& option : description.kindData.options) {
      if (!option) continue;
      option->locked =
          !(contains(allowed_, option->name) || option->name == fixed_ || option->name == description.currentValue);
    }
  } else if (description.kind == u"string") {
    description.locked = true;
  }
}

// --- feature locks -----------------------------------------------------------

bool CustomizationApplier::apply(ItemTable* items, const Bytes& bytes, const Text& accountName) {
  if (!items) return false;
  // resolveReference() reads the account name while the items are applied, so it has to be stored
  // before the loop.
  accountName_ = accountName;
  std::unique_ptr<CustomizationDocument> document = CustomizationDocument::create(bytes);
  if (!document) return false;
  ElementList elements = document->selectNodes(kFeatureLockItems);
  for (const XmlElement& element : elements) {
    Text name = element.text(u"name");
    applyItem(*document, name, element, kFeatureLockItems + namePredicate(name), *items);
  }
  // True means that the document lists at least one lock, not that a lock was taken: names unknown
  // to the table count as well.
  return !elements.empty();
}

TextList CustomizationApplier::readOptionNames(CustomizationDocument& document, const Text& path) {
  TextList names;
  for (const XmlElement& e : document.selectNodes(path + u"/" + u"pickone")) names.push_back(e.text(u"name"));
  return names;
}

// The account name replaces the whole text, not just the placeholder: with account "alice", both
// "@loginname" and "x@loginname" give "alice". A value without the placeholder gives empty text.
Text CustomizationApplier::resolveReference(const Text& fixed) const {
  return fixed.find(u"@loginname") != Text::npos ? accountName_ : Text();
}

void CustomizationApplier::applyItem(CustomizationDocument& document, const Text& name, const XmlElement& element,
                                     const Text& path, ItemTable& items) {
  Text fixed = element.text(u"fixvalue");
  TextList allowed = readOptionNames(document, path);
  CapsItem* item = items.find(name);
  if (!item) return;
  // One "@" anywhere makes the value a reference, so a literal such as "a@b" ends up empty here.
  // This must come before the filter and the lock, which both work with the resolved value.
  if (fixed.find(u'@') != Text::npos) fixed = resolveReference(fixed);
  // The item can turn the lock down before one exists; it then keeps the state it had.
  if (!item->filterFixedValue(fixed, allowed)) return;
  // The raw pointer is kept because setFixedValue() is given the owner itself and can move the
  // lock out of it. On success the pointer is still needed to apply the value; a lock left in the
  // owner after a refusal is deleted at the end of the scope.
  auto* lock = new LockedValue(fixed, allowed);
  std::unique_ptr<FixedValue> owned(lock);
  if (item->setFixedValue(owned)) {
    // The value is applied once the item has accepted the lock, and the notification comes last so
    // that it reports the finished state.
    lock->applyToItem(*item);
    items.notifyChanged(item->getName());
  }
}

// --- the other sections ------------------------------------------------------

namespace {

// Device setting of one item: a linked (plug-in) item of any kind runs its
// acceptance check, takes the value as its default and passes it to its
// plug-in; string and table items of the model check the value against
// their limits and take it as default and current value; other kinds have
// no device setting.
void applyDeviceSetting(CapsItem& item, const Text& value) {
  if (item.isPluginItem()) {
    item.setDefaultValue(value);
    return;
  }
  Text kind = item.getKind();
  if (kind != u"string" && kind != u"table") return;
  // A value refused as default leaves the current value untouched.
  if (item.setDefaultValue(value)) item.setValue(value, 1);
}

// Changes the rules of string limit items; an item with another class behind it is left as it is.
void setRequired(CapsItem& item, bool required) {
  auto* string = dynamic_cast<StringLimitItem*>(item.getRealItem());
  if (!string) return;
  for (auto& rule : string->rules()) rule->setRequired(required);
}

}  // namespace

// An existing item keeps its value. The popup code relies on this: it adds its attributes again on
// a later call without undoing choices already stored in them.
void UiCustomization::addAttribute(ItemTable& items, const Text& name, const Text& value) {
  if (items.find(name)) return;
  items.add(std::make_unique<StorageItem>(name, u"attribute", value));
}

bool UiCustomization::applyDeviceSettings(ItemTable* items, const Bytes& bytes, const Text& driverName) {
  if (!items) return false;
  std::unique_ptr<CustomizationDocument> document = CustomizationDocument::create(bytes);
  if (!document) return false;
  bool applied = false;
  ElementList sections = document->selectDeviceSettings();
  for (size_t k = 0; k < sections.size(); ++k) {
    Text independent = sections[k].text(u"independent");
    // A section marked "yes" applies to whatever driver is named, one marked "no" needs an exact
    // match of the driver name. Missing or other text applies to no driver.
    bool applies = independent == u"yes" || (independent == u"no" && sections[k].text(u"drivername") == driverName);
    if (!applies) continue;
    // k counts from 0 and XPath from 1, hence k + 1. The index must come from the full section
    // list, because skipped sections keep their position in the document.
    for (const XmlElement& e : document->selectDeviceSettingItems(k + 1)) {
      CapsItem* item = items->find(e.text(u"name"));
      if (item) {
        applyDeviceSetting(*item, e.text(u"value"));
        items->notifyChanged(item->getName());
      }
    }
    // A matching section counts as applied even if none of its items is in the table.
    applied = true;
  }
  return applied;
}

bool UiCustomization::applyStringLimits(ItemTable* items, const Bytes& bytes) {
  if (!items) return false;
  std::unique_ptr<CustomizationDocument> document = CustomizationDocument::create(bytes);
  if (!document) return false;
  ElementList elements = document->selectNodes(u"/ucf/modifyitem/item");
  for (const XmlElement& e : elements) {
    Text name = e.text(u"name");
    CapsItem* item = items->find(name);
    // The limits live in the rules of the model's own string items, so plug-in strings are passed
    // over.
    if (!item || item->getKind() != u"string" || item->isPluginItem()) continue;
    applyStringLimitOverride(*document, *items, name);
  }
  return !elements.empty();
}

// The caller must have found the name in the table already: the lookup below is dereferenced
// without a test.
void UiCustomization::applyStringLimitOverride(CustomizationDocument& document, ItemTable& items, const Text& name) {
  ElementList strings = document.selectNodes(u"/ucf/modifyitem/item" + namePredicate(name) + u"/string");
  if (strings.empty()) return;
  auto* item = dynamic_cast<StringLimitItem*>(items.find(name)->getRealItem());
  if (!item) return;
  // If the item has several string elements, the first one counts. This is a reference into the
  // list, which has to stay alive through the loop.
  const XmlElement& limits = strings.front();
  for (auto& rule : item->rules()) {
    // Starts from the rule's present limits, so an absent attribute changes nothing: min="4" on a
    // rule of 0 to 8 gives 4 to 8. A present "required" with a text other than "yes" clears the
    // requirement.
    StringLimitSpec spec = rule->getSpec();
    if (limits.attribute(u"min").isPresent()) spec.minLength = uint32_t(parseDecimal(limits.text(u"min")));
    if (limits.attribute(u"max").isPresent()) spec.maxLength = uint32_t(parseDecimal(limits.text(u"max")));
    if (limits.attribute(u"chartype").isPresent()) spec.charType = limits.text(u"chartype");
    if (limits.attribute(u"required").isPresent()) spec.required = limits.text(u"required") == u"yes" ? 1 : 0;
    rule->setSpec(spec);
  }
  items.notifyChanged(name);
}

// A row becomes a list of four texts that the other methods read by index: 0 the field, 1 the
// display choice, 2 the store choice, 3 whether its hold is released at creation. Rows with the
// same key are gathered, so popup_jobtype ends up with six fields.
void UiCustomization::buildPopupRules() {
  struct Row {
    const char16_t* key;
    const char16_t* field;
    const char16_t* store;
    const char16_t* release;
  };
  static const Row kRows[] = {
      {u"popup_usercode", u"usercode", u"no", u"yes"},
      {u"popup_jobtype", u"userid", u"no", u"no"},
      {u"popup_jobtype", u"password", u"no", u"no"},
      {u"popup_jobtype", u"documentserver_password", u"no", u"no"},
      {u"popup_jobtype", u"filename", u"no", u"no"},
      {u"popup_jobtype", u"documentserver_filename", u"no", u"no"},
      {u"popup_jobtype", u"username", u"no", u"no"},
      {u"popup_billingcode", u"billingcode", u"no", u"no"},
      {u"popup_authentications", u"loginusername", u"no", u"yes"},
      {u"popup_authentications", u"loginpassword", u"no", u"no"},
      {u"popup_singlesignon", u"loginusername", u"yes", u"yes"},
      {u"popup_singlesignon", u"loginpassword", u"yes", u"no"},
  };
  // Built apart and then merged. Appending straight to rules_ would add the same fields again on a
  // second call.
  PopupRuleTable built;
  for (const Row& r : kRows) built[r.key].push_back({r.field, u"default", r.store, r.release});
  for (auto& entry : built) rules_.insert(entry);  // keys already present stay
}

// Field "userid" gives popup_userid_display and popup_userid_store. The values passed are starting
// values, since attributes that exist already are kept.
void UiCustomization::addPopupFieldItems(ItemTable& items, const Text& field, const Text& display, const Text& store) {
  addAttribute(items, u"popup_" + field + u"_display", display);
  addAttribute(items, u"popup_" + field + u"_store", store);
}

// Accepts three words. Anything else, including the empty text of a missing element, leaves the
// attribute with the value it had.
bool UiCustomization::setPopupDisplay(const Text& value, ItemTable& items, const Text& name) {
  if (value != u"default" && value != u"loginname" && value != u"blank") return false;
  CapsItem* item = items.find(name);
  return item && item->setValue(value, 1);
}

bool UiCustomization::setPopupStore(const Text& value, ItemTable& items, const Text& name) {
  if (value != u"yes" && value != u"no") return false;
  CapsItem* item = items.find(name);
  return item && item->setValue(value, 1);
}

// The lock is released first, so the default is restored on an item that no longer holds it.
void UiCustomization::releaseFieldHold(ItemTable& items, const Text& name) {
  CapsItem* item = items.find(name);
  if (!item) return;
  item->releaseFixedValue();
  item->resetToDefault();
}

bool UiCustomization::applyPopupBeforePrint(ItemTable* items, const Bytes& bytes, const Text& accountName,
                                            bool creationFlag) {
  if (!items) return false;
  accountName_ = accountName;
  std::unique_ptr<CustomizationDocument> document = CustomizationDocument::create(bytes);
  if (!document) return false;
  buildPopupRules();
  bool result = applyPopupSections(*document, *items, creationFlag);
  // Outside creation the fields of the listed popups stop being required. At creation this is
  // skipped, and applyPopupSections() releases holds instead.
  if (!creationFlag) clearPopupFieldsRequired(*document, *items);
  return result;
}

bool UiCustomization::applyPopupSections(CustomizationDocument& document, ItemTable& items, bool creationFlag) {
  // Gives the known popup kinds an "off" attribute to start from; the sections below then switch
  // theirs to "on".
  for (auto& entry : rules_) addAttribute(items, entry.first, u"off");
  ElementList sections = document.selectPopupBeforePrint();
  // Both login kinds use loginusername and loginpassword but with different store choices, so
  // authentications wins over singlesignon. Looking ahead makes the outcome independent of the
  // order of the sections.
  bool authentications = std::any_of(sections.begin(), sections.end(),
                                     [](const XmlElement& e) { return e.text(u"type") == u"authentications"; });
  for (const XmlElement& section : sections) {
    Text type = section.text(u"type");
    if (authentications && type == u"singlesignon") continue;
    Text key = u"popup_" + type;
    auto rule = rules_.find(key);
    if (CapsItem* kindItem = items.find(key)) {
      kindItem->setValue(u"on", 1);
      // Only fields with "yes" in the last column are released: for authentications that is
      // loginusername, while loginpassword keeps its lock.
      if (creationFlag && rule != rules_.end())
        for (auto& field : rule->second)
          if (field[3] == u"yes") releaseFieldHold(items, field[0]);
    }
    if (rule != rules_.end())
      for (auto& field : rule->second) addPopupFieldItems(items, field[0], field[1], field[2]);
    // Must follow the lines that add the field attributes, because the setters it uses change
    // existing attributes and do not create them.
    applyPopupKindItems(document, &items, type);
  }
  return !sections.empty();
}

// Works in two steps: the choices of the document go into the display and store attributes, then
// the display attributes decide what is put into the fields themselves.
bool UiCustomization::applyPopupKindItems(CustomizationDocument& document, ItemTable* items, const Text& kind) {
  if (!items) return false;
  for (const XmlElement& e : document.selectPopupItems(kind)) {
    Text name = e.text(u"name");
    Text display = e.text(u"defaultstring");
    Text store = e.text(u"store");
    setPopupDisplay(display, *items, u"popup_" + name + u"_display");
    setPopupStore(store, *items, u"popup_" + name + u"_store");
    // These two fields have a document server twin, which takes the same choices: "password" also
    // sets popup_documentserver_password_display and its store attribute.
    if (name == u"password" || name == u"filename") {
      setPopupDisplay(display, *items, u"popup_documentserver_" + name + u"_display");
      setPopupStore(store, *items, u"popup_documentserver_" + name + u"_store");
    }
  }
  auto rule = rules_.find(u"popup_" + kind);
  if (rule == rules_.end()) return true;
  for (auto& field : rule->second) {
    const Text displayName = u"popup_" + field[0] + u"_display";
    CapsItem* display = items->find(displayName);
    CapsItem* target = items->find(field[0]);
    bool ok = false;
    if (display && target) {
      const Text shown = display->getCurrentValue();
      // "default" means that the field keeps its present value, so there is nothing to set and
      // nothing to announce.
      if (shown == u"default") continue;
      if (shown == u"loginname")
        ok = target->setValue(accountName_, 2);
      else if (shown == u"blank")
        ok = target->setValue(Text(), 1);
      if (ok) items->notifyChanged(target->getName());
    }
    // If the field is missing or refuses the value, the attribute goes back to "default", so it
    // does not name a content that the field never received.
    if (!ok) setPopupDisplay(u"default", *items, displayName);
  }
  return true;
}

// Reads the sections from the document again and clears the flag for the fields of their rules. A
// type without a rule is skipped, and setRequired() ignores fields that are not string limit
// items.
void UiCustomization::clearPopupFieldsRequired(CustomizationDocument& document, ItemTable& items) {
  for (const XmlElement& section : document.selectPopupBeforePrint()) {
    auto rule = rules_.find(u"popup_" + section.text(u"type"));
    if (rule == rules_.end()) continue;
    for (auto& field : rule->second)
      if (CapsItem* item = items.find(field[0])) setRequired(*item, false);
  }
}

}  // namespace capsdb
