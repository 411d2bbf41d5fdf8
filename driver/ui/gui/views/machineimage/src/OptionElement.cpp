/*
 * Draws the options attached to one side of the machine as a chain, each joined to its inner
 * neighbour at a joint point. For each shown option placePicture turns the joint into a picture
 * position and nextJoint derives the joint for the option after it. drawChain and drawChainTrays
 * walk the same way, so trays land on their pictures.
 */
#include "OptionElement.h"

#include "MakeShared.h"

OptionElement::OptionElement(PictureBytes picture, const std::u16string& unitName, TrayList trays, int32_t leftJoint,
                             int32_t rightJoint, Side side)
    : ChainedUnitElement(std::move(picture), unitName, std::move(trays)),
      optionName_(unitName),
      optionValue_(u"on"),
      leftJoint_(leftJoint),
      rightJoint_(rightJoint),
      side_(side) {}

OptionElement::~OptionElement() = default;

std::shared_ptr<OptionElement> OptionElement::create(PictureBytes picture, const std::u16string& unitName,
                                                     TrayList trays, int32_t leftJoint, int32_t rightJoint,
                                                     const std::u16string& side) {
  // Null is returned for an empty picture or for a side other than exactly "left" or "right";
  // "Left" is refused too.
  if (picture.empty()) return nullptr;
  Side where;
  if (side == u"left")
    where = Left;
  else if (side == u"right")
    where = Right;
  else
    return nullptr;
  auto element =
      makeShared(new OptionElement(std::move(picture), unitName, std::move(trays), leftJoint, rightJoint, where));
  element->prepare();
  return element;
}

// An option missing from the values counts as not shown.
bool OptionElement::isShown(const OptionValueMap& values) const {
  auto it = values.find(optionName_);
  return it != values.end() && it->second == optionValue_;
}

std::shared_ptr<const OptionElement> OptionElement::nextOption() const {
  return std::dynamic_pointer_cast<const OptionElement>(getNext());
}

// The edge facing the machine goes on the joint. With joints 5 and 60 and joint x 200, a left
// option stands at 200 - 60 = 140 and a right one at 200 - 5 = 195.
void OptionElement::placePicture(POINT& picturePoint, POINT joint) const {
  picturePoint = POINT{joint.x - (side_ == Left ? rightJoint_ : leftJoint_), joint.y};
}

// The opposite edge carries on the chain: in that example the next joint is 140 + 5 = 145 on the
// left and 195 + 60 = 255 on the right. The y stays the same.
void OptionElement::nextJoint(POINT& joint, POINT picturePoint) const {
  joint = POINT{picturePoint.x + (side_ == Left ? leftJoint_ : rightJoint_), joint.y};
}

bool OptionElement::drawChain(HDC dc, POINT joint, const OptionValueMap& values) const {
  // Owns the option being visited while the loop uses a raw pointer; the first one is this object
  // and needs no owner here.
  std::shared_ptr<const OptionElement> keep;
  for (const OptionElement* option = this; option; option = keep.get()) {
    // A hidden option leaves the joint alone, so the options outside it move up to close the gap.
    if (option->isShown(values)) {
      POINT at;
      option->placePicture(at, joint);
      // A failed picture ends the chain: the options after it are not drawn.
      if (!option->draw(dc, at, 0, true)) return false;
      option->nextJoint(joint, at);
    }
    keep = option->nextOption();
  }
  return true;
}

void OptionElement::drawChainTrays(HDC dc, POINT joint, const OptionValueMap& values,
                                   const TrayModeMap& trayModes) const {
  std::shared_ptr<const OptionElement> keep;
  for (const OptionElement* option = this; option; option = keep.get()) {
    // Needs the same test and joint steps as drawChain, otherwise the trays drift away from the
    // pictures.
    if (option->isShown(values)) {
      POINT at;
      option->placePicture(at, joint);
      option->paintTrays(dc, at, trayModes, values);
      option->nextJoint(joint, at);
    }
    keep = option->nextOption();
  }
}
