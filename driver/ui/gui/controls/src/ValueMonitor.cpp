/*
 * Shows the current value of one data model item as text in a component. onValueChanged fetches
 * the item, skips a value it has already seen, and builds the text from an optional caption line
 * and the value, masked for secret items or worded for the others.
 */
#include "ValueMonitor.h"

#include "DataModel.h"
#include "GuiComponent.h"
#include "ItemRecord.h"
#include "LangDB.h"
#include "MetaDataIF.h"
#include "SecretItems.h"

namespace {

std::u16string wording(LangDB* wordings, const char16_t* text) { return wordings && text ? text : u""; }

}  // namespace

std::shared_ptr<ValueMonitor> ValueMonitor::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                   MetaDataIF* textSource, bool showItemName) {
  return createCoordinator<ValueMonitor>(name, std::move(model), textSource, showItemName);
}

bool ValueMonitor::isSecret(const std::u16string& name) { return IsSecretItem(name); }

std::u16string ValueMonitor::maskedValue(const std::u16string& value) { return MaskedSecret(value); }

void ValueMonitor::onValueChanged() {
  try {
    if (!model()) return;
    ItemRecord item = model()->getItem(name());
    if (!item) return;
    const std::u16string value = recordText(item->currentValue);
    // An empty value is not skipped, since an empty cache may also mean that nothing has been
    // shown yet.
    if (value == cachedValue_ && !cachedValue_.empty()) return;
    cachedValue_ = value;
    if (!component_ || !textSource_) return;
    LangDB* wordings = textSource_->getLangDB(0);
    std::u16string text;
    if (showItemName_) {
      const std::u16string caption = wordings ? wording(wordings, wordings->getWording(name().c_str(), 0)) : u"";
      text = (caption.empty() ? name() : caption) + u"\r\n";
    }
    // The secret check comes before the wording lookup, so a secret item's value reaches the text
    // only through maskedValue.
    if (isSecret(name())) {
      text += maskedValue(value);
    } else {
      const std::u16string label =
          wordings ? wording(wordings, wordings->getOptionWording(name().c_str(), value.c_str(), 0)) : u"";
      // A value without a wording is shown as it is.
      text += label.empty() ? value : label;
    }
    component_->setText(text);
  } catch (...) {
  }
}
