/*
 * Draws the arrow at an output tray by turning one shared picture to the wanted direction. The
 * caller asks isShown() first, since draw() does not check the condition; draw() then leaves it to
 * the picture to decide whether its kind is among the tray's modes.
 */
#include "OutputArrowElement.h"

#include "MakeShared.h"

namespace {

struct DirectionTurn {
  const char16_t* direction;
  int32_t rotation;
};
// "down" needs no entry, because rotation() gives 0 for a direction that is not listed. The match
// is exact, so "Up" would also give 0.
const DirectionTurn kTurns[] = {{u"left", 1}, {u"up", 2}, {u"right", 3}};

}  // namespace

OutputArrowElement::OutputArrowElement(POINT position, std::shared_ptr<TrayPictureElement> picture,
                                       std::u16string direction, std::shared_ptr<DisplayCondition> condition)
    : position_(position),
      direction_(std::move(direction)),
      picture_(std::move(picture)),
      condition_(std::move(condition)) {}

OutputArrowElement::~OutputArrowElement() = default;

std::shared_ptr<OutputArrowElement> OutputArrowElement::create(POINT position,
                                                               std::shared_ptr<TrayPictureElement> picture,
                                                               const std::u16string& direction,
                                                               std::shared_ptr<DisplayCondition> condition) {
  return makeShared(new OutputArrowElement(position, std::move(picture), direction, std::move(condition)));
}

int32_t OutputArrowElement::rotation() const {
  for (const DirectionTurn& turn : kTurns)
    if (direction_ == turn.direction) return turn.rotation;
  return 0;
}

void OutputArrowElement::draw(HDC dc, POINT origin, const TrayModeList& modes) const {
  // An arrow may be built without a picture and then draws nothing.
  if (!picture_) return;
  // The stored position is relative to the unit: origin (100, 50) and position (5, 6) put the
  // arrow at (105, 56).
  picture_->drawIfListed(dc, POINT{origin.x + position_.x, origin.y + position_.y}, modes, rotation());
}

// Without a condition the arrow is shown for all option values.
bool OutputArrowElement::isShown(const OptionValueMap& values) const {
  return !condition_ || condition_->evaluate(values);
}
