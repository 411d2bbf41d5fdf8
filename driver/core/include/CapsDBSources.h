// The capabilities database client seen as the narrow sources that the
// paper, wording and help databases read: current values, display names and
// limit texts.
#pragma once
#include "CurrentValueSource.h"
#include "WordingSource.h"

class CapsDBIF;

class CapsDBSources : public CurrentValueSource, public WordingSource {
 public:
  explicit CapsDBSources(CapsDBIF* caps) : caps_(caps) {}

  char16_t* getItemCurrentValue(const char16_t* name) override;
  bool releaseStream(char16_t* text) override;

  std::u16string modelName() override;
  bool itemDisplayName(const std::u16string& item, std::u16string& display) override;
  bool optionDisplayName(const std::u16string& item, const std::u16string& option, std::u16string& display) override;
  bool limitTexts(const std::u16string& item, std::u16string& minimum, std::u16string& maximum) override;

 private:
  CapsDBIF* caps_;
};
