// What the wording and help databases need of the capabilities database
// client: the model name, the display names it holds for items and options,
// and the texts of an item's limits. A metadata interface hands its client
// over through a small adapter.
#pragma once
#include <string>

class WordingSource {
 public:
  virtual ~WordingSource() = default;
  // The model name; empty when none is known.
  virtual std::u16string modelName() = 0;
  // False when there is no such item; otherwise its display name (may be empty).
  virtual bool itemDisplayName(const std::u16string& item, std::u16string& display) = 0;
  // The display name of a pick-one item's option; false when the item is no
  // pick-one item or has no such option with a display name.
  virtual bool optionDisplayName(const std::u16string& item, const std::u16string& option, std::u16string& display) = 0;
  // The texts that "$min" and "$max" stand for; false when there is no such item.
  virtual bool limitTexts(const std::u16string& item, std::u16string& minimum, std::u16string& maximum) = 0;
  // A source without a model (a plug-in's own wording database) still has
  // the "common" wordings loaded; the others load only the selection then.
  virtual bool commonWithoutModel() const { return false; }
};
