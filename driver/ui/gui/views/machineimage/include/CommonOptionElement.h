// An option placed relative to the base machine by its position rules: the
// first rule whose condition holds gives its place; with none it is not shown.
#pragma once
#include <memory>
#include <vector>

#include "ChainedUnitElement.h"
#include "PositionRule.h"

using PositionRuleList = std::vector<std::shared_ptr<PositionRule>>;

class CommonOptionElement : public ChainedUnitElement {
 public:
  // Empty for no picture bytes or no rules.
  static std::shared_ptr<CommonOptionElement> create(PictureBytes picture, const std::u16string& unitName,
                                                     TrayList trays, PositionRuleList rules);
  ~CommonOptionElement() override;
  // The machine pass of the chain from this element; answers for this element alone.
  virtual bool drawChain(HDC dc, POINT base, const OptionValueMap& values) const;
  virtual void drawChainTrays(HDC dc, POINT base, const OptionValueMap& values, const TrayModeMap& trayModes) const;
  // True and the picture point (base plus the rule's position) when a rule matches.
  virtual bool resolvePosition(POINT& out, POINT base, const OptionValueMap& values) const;

  const PositionRuleList& rules() const { return rules_; }

 private:
  CommonOptionElement(PictureBytes picture, const std::u16string& unitName, TrayList trays, PositionRuleList rules);
  std::shared_ptr<const CommonOptionElement> nextOption() const;

  PositionRuleList rules_;
};
