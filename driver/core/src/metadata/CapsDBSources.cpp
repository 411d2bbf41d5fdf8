#include "CapsDBSources.h"

#include "CapabilityValueReaders.h"
#include "CapsDBIF.h"

namespace {

// The item of that name, released when the holder goes.
class HeldItem {
 public:
  HeldItem(CapsDBIF* caps, const std::u16string& name)
      : caps_(caps), item_(caps ? caps->getItem(name.c_str()) : nullptr) {}
  ~HeldItem() {
    if (item_) caps_->releaseItem(item_);
  }
  HeldItem(const HeldItem&) = delete;
  HeldItem& operator=(const HeldItem&) = delete;
  const CdbItemRecord* get() const { return item_; }

 private:
  CapsDBIF* caps_;
  CdbItemRecord* item_;
};

std::u16string textOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

char16_t* CapsDBSources::getItemCurrentValue(const char16_t* name) {
  return caps_ && name ? caps_->getItemCurrentValue(name) : nullptr;
}

bool CapsDBSources::releaseStream(char16_t* text) { return caps_ && caps_->releaseStream(text); }

std::u16string CapsDBSources::modelName() { return caps_ ? textOf(caps_->getModelName()) : u""; }

bool CapsDBSources::itemDisplayName(const std::u16string& item, std::u16string& display) {
  HeldItem held(caps_, item);
  if (!held.get()) return false;
  display = textOf(held.get()->text);
  return true;
}

bool CapsDBSources::optionDisplayName(const std::u16string& item, const std::u16string& option,
                                      std::u16string& display) {
  HeldItem held(caps_, item);
  const CdbItemRecord* record = held.get();
  if (!record || textOf(record->kind) != u"pickone") return false;
  for (auto* pick = static_cast<const CdbPickOneRecord*>(record->kindRecord); pick; pick = pick->next) {
    if (textOf(pick->name) != option) continue;
    const std::u16string text = textOf(pick->displayText);
    if (text.empty()) continue;
    display = text;
    return true;
  }
  return false;
}

bool CapsDBSources::limitTexts(const std::u16string& item, std::u16string& minimum,
                               std::u16string& maximum) {
  HeldItem held(caps_, item);
  if (!held.get()) return false;
  maximum = GetItemMaximumText(held.get());
  minimum = GetItemMinimumText(held.get());
  return true;
}
