/*
 * Keeps units in a singly linked chain: inserting X behind A in A-B gives A-X-B, while inserting
 * null cuts off the rest.
 */
#include "ChainedUnitElement.h"

ChainedUnitElement::~ChainedUnitElement() = default;

std::shared_ptr<ChainedUnitElement> ChainedUnitElement::getNext() const { return next_; }

void ChainedUnitElement::insertNext(const std::shared_ptr<ChainedUnitElement>& element) {
  if (element && next_) element->insertNext(next_);
  next_ = element;
}
