// The capabilities database client seen as the narrow sources that the
// paper, wording and help databases read: current values, display names and
// limit texts.
#pragma once
#include <optional>

#include "CurrentValueSource.h"
#include "HeldCapsItem.h"
#include "WordingSource.h"

class CapsDBSources : public CurrentValueSource, public WordingSource {
 public:
  explicit CapsDBSources(CapsDBIF* caps) : caps_(caps) {}

  char16_t* getItemCurrentValue(const char16_t* name) override;
  bool releaseStream(char16_t* text) override;

  std::u16string modelName() override;
  bool itemDisplayName(const std::u16string& item, std::u16string& display) override;
  bool optionDisplayName(const std::u16string& item, const std::u16string& option, std::u16string& display) override;
  bool limitTexts(const std::u16string& item, std::u16string& minimum, std::u16string& maximum) override;

  // While the caller holds the record of `name`, the display names of that
  // item are read from it instead of fetching it again; a null record ends
  // the loan.
  void lendItem(const std::u16string& name, const CdbItemRecord* record);

 private:
  // The record of `item`: the lent one, else fetched and held in `held`.
  const CdbItemRecord* recordOf(const std::u16string& item, std::optional<HeldCapsItem>& held);

  CapsDBIF* caps_;
  std::u16string lentName_;
  const CdbItemRecord* lent_ = nullptr;
};
