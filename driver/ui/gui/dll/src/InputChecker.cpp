/*
 * Collects the inputs of one screen and decides whether they may be accepted. An entry holds
 * either a component that checks itself or just an item name, whose stored text checkItem measures
 * against its limits; validators run after the entries. check turns each failure into a wording
 * key and can show them together in one warning box.
 */
#include "InputChecker.h"

#include <new>

#include "CapsDBIF.h"
#include "ItemRecord.h"
#include "MakeShared.h"
#include "MetaDataIF.h"
#include "Wordings.h"
#include "tesnav/ModuleImage.h"

std::shared_ptr<InputChecker> InputChecker::create(HWND window, MetaDataIF* metaData) {
  return makeShared(new InputChecker(window, metaData));
}

bool InputChecker::hasEntry(const std::u16string& name) const {
  for (const auto& entry : entries_)
    if (entry.first == name) return true;
  return false;
}

void InputChecker::addComponent(const std::shared_ptr<CheckedInput>& component) {
  if (!component) return;
  const std::u16string name = component->getName();
  // The first entry under a name wins, so a later component does not replace a plain item name
  // added before it.
  if (!hasEntry(name)) entries_.emplace_back(name, component);
}

void InputChecker::addValidator(const std::shared_ptr<InputValidator>& validator) {
  if (validator) validators_.push_back(validator);
}

void InputChecker::addItemName(const std::u16string& name) {
  if (!hasEntry(name)) entries_.emplace_back(name, nullptr);
}

// 1 when an enabled text item with its length check on is too short or too long.
int32_t InputChecker::checkItem(const std::u16string& name) {
  ItemRecord item = fetchItemRecord(metaData_ ? metaData_->getCapsDB(0) : nullptr, name);
  if (!item || item->disabled != 0 || !isStringItem(*item)) return 0;
  const auto* limits = static_cast<const CdbStringRecord*>(item->kindRecord);
  // Limits apply only if the record asks for them: with minLength 1 and maxLength 8, lengths 1 to
  // 8 pass, while 0 and 9 fail.
  if (!limits || !limits->required) return 0;
  const int64_t length = static_cast<int64_t>(recordText(item->currentValue).size());
  return length < limits->minLength || length > limits->maxLength ? 1 : 0;
}

bool InputChecker::check(bool showMessages) {
  try {
    std::vector<std::u16string> keys;
    bool focused = false;
    for (const auto& [name, component] : entries_) {
      int32_t code = 0;
      if (component) {
        code = component->checkInput();
        // Focus goes to the first failing component; later failures only add their messages.
        if (code != 0 && !focused) {
          component->setFocus();
          focused = true;
        }
      } else {
        code = checkItem(name);
      }
      if (code == 2)
        keys.push_back(u"warning_different_" + name);
      else if (code == 1)
        keys.push_back(u"warning_invalid_" + name);
    }
    for (const auto& validator : validators_)
      if (!validator->isValid()) keys.push_back(u"warning_invalid_" + validator->getName());
    if (showMessages && !keys.empty()) showWarning(keys);
    return keys.empty();
  } catch (...) {
    // An exception counts as invalid input, so a failed check cannot let values through.
    return false;
  }
}

void InputChecker::showWarning(const std::vector<std::u16string>& keys) {
  std::u16string text;
  for (const std::u16string& key : keys) text += wordingOf(metaData_, key, key) + u"\n";
  const std::u16string caption = wordingOf(metaData_, u"dialog_warning", u"");
  // Within the pause after the last box was closed no new one opens, but check still returns
  // false.
  if (warningShown_ && GetTickCount64() - lastWarningClock_ <= kWarningPauseMs) return;
  tesnav_import_MessageBoxW(window_, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
  lastWarningClock_ = GetTickCount64();
  warningShown_ = true;
}
