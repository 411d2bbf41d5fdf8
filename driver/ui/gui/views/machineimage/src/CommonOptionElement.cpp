/*
 * Draws the options whose place depends on the current option values. Each element of the chain
 * looks for its own position among its rules and is left out when none holds. The picture pass and
 * the tray pass resolve positions the same way, so tray marks land on the pictures.
 */
#include "CommonOptionElement.h"

#include "MakeShared.h"

CommonOptionElement::CommonOptionElement(PictureBytes picture, const std::u16string& unitName, TrayList trays,
                                         PositionRuleList rules)
    : ChainedUnitElement(std::move(picture), unitName, std::move(trays)), rules_(std::move(rules)) {}

CommonOptionElement::~CommonOptionElement() = default;

std::shared_ptr<CommonOptionElement> CommonOptionElement::create(PictureBytes picture, const std::u16string& unitName,
                                                                 TrayList trays, PositionRuleList rules) {
  // Without a rule the option could never get a position, so no element is made.
  if (picture.empty() || rules.empty()) return nullptr;
  auto element = makeShared(new CommonOptionElement(std::move(picture), unitName, std::move(trays), std::move(rules)));
  element->prepare();
  return element;
}

std::shared_ptr<const CommonOptionElement> CommonOptionElement::nextOption() const {
  // A follower that is not a common option gives null here, which ends the walk.
  return std::dynamic_pointer_cast<const CommonOptionElement>(getNext());
}

bool CommonOptionElement::resolvePosition(POINT& out, POINT base, const OptionValueMap& values) const {
  // The order of the rules matters, as the first one that holds wins. With base (100, 50) and
  // offset (20, -10) the option goes to (120, 40); when no rule holds, out is left unset and must
  // not be read.
  for (const auto& rule : rules_) {
    POINT offset;
    if (rule && rule->positionFor(offset, values)) {
      out = POINT{base.x + offset.x, base.y + offset.y};
      return true;
    }
  }
  return false;
}

bool CommonOptionElement::drawChain(HDC dc, POINT base, const OptionValueMap& values) const {
  bool answer = true;
  // Owns the element the raw pointer refers to while the walk goes on.
  std::shared_ptr<const CommonOptionElement> keep;
  for (const CommonOptionElement* option = this; option; option = keep.get()) {
    POINT at;
    // An option without a position is skipped but the walk continues, and base is the same for
    // each option, unlike the moving joint of a side chain.
    if (option->resolvePosition(at, base, values)) {
      bool drawn = option->draw(dc, at, 0, true);
      if (option == this) answer = drawn;
    }
    keep = option->nextOption();
  }
  return answer;
}

void CommonOptionElement::drawChainTrays(HDC dc, POINT base, const OptionValueMap& values,
                                         const TrayModeMap& trayModes) const {
  std::shared_ptr<const CommonOptionElement> keep;
  for (const CommonOptionElement* option = this; option; option = keep.get()) {
    POINT at;
    if (option->resolvePosition(at, base, values)) option->paintTrays(dc, at, trayModes, values);
    keep = option->nextOption();
  }
}
