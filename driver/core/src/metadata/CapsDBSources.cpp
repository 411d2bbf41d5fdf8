/*
 * Answers a wording lookup's questions about items, options and limits from the capabilities
 * database. Most answers start from an item record, which recordOf takes either from the one
 * record a caller has lent or from the database through a HeldCapsItem. Without a database the
 * text queries return null or an empty text.
 */
#include "CapsDBSources.h"

#include "CapabilityValueReaders.h"
#include "CapsDBIF.h"
#include "HeldCapsItem.h"
#include "TextOf.h"

char16_t* CapsDBSources::getItemCurrentValue(const char16_t* name) {
  return caps_ && name ? caps_->getItemCurrentValue(name) : nullptr;
}

bool CapsDBSources::releaseStream(char16_t* text) { return caps_ && caps_->releaseStream(text); }

std::u16string CapsDBSources::modelName() { return caps_ ? TextOf(caps_->getModelName()) : u""; }

void CapsDBSources::lendItem(const std::u16string& name, const CdbItemRecord* record) {
  // The pointer is kept without ownership, so the lender must withdraw it by lending null before
  // the record goes away; that clears the name too.
  lentName_ = record ? name : std::u16string();
  lent_ = record;
}

const CdbItemRecord* CapsDBSources::recordOf(const std::u16string& item, std::optional<HeldCapsItem>& held) {
  if (lent_ && item == lentName_) return lent_;
  // The holder belongs to the caller, so a fetched record stays held while the caller reads from
  // it and is let go when the caller returns.
  held.emplace(caps_, item);
  return held->get();
}

bool CapsDBSources::itemDisplayName(const std::u16string& item, std::u16string& display) {
  std::optional<HeldCapsItem> held;
  const CdbItemRecord* record = recordOf(item, held);
  if (!record) return false;
  display = TextOf(record->text);
  return true;
}

bool CapsDBSources::optionDisplayName(const std::u16string& item, const std::u16string& option,
                                      std::u16string& display) {
  std::optional<HeldCapsItem> held;
  const CdbItemRecord* record = recordOf(item, held);
  // kindRecord may be cast to a pick-one record only after the kind has been checked.
  if (!record || TextOf(record->kind) != u"pickone") return false;
  for (auto* pick = static_cast<const CdbPickOneRecord*>(record->kindRecord); pick; pick = pick->next) {
    if (TextOf(pick->name) != option) continue;
    const std::u16string text = TextOf(pick->displayText);
    // An option without display text does not end the search; a later record of the same name may
    // still supply one.
    if (text.empty()) continue;
    display = text;
    return true;
  }
  return false;
}

bool CapsDBSources::limitTexts(const std::u16string& item, std::u16string& minimum, std::u16string& maximum) {
  HeldCapsItem held(caps_, item);
  if (!held.get()) return false;
  maximum = GetItemMaximumText(held.get());
  minimum = GetItemMinimumText(held.get());
  return true;
}
