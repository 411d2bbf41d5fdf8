/*
 * An edit field for numbers held as integers with a fixed count of decimals. setRange stores the
 * limits that the other methods work with. On EN_UPDATE, onUpdate runs filterText, which removes
 * characters that cannot belong to a number, and then informs the owner or replaces the text by a
 * limit. Losing the focus commits the clamped value, so a half-typed number does not remain.
 */
#include "ValueEditBoxComponent.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "ControlIdPool.h"
#include "Coordinator.h"
#include "MakeShared.h"
#include "StringUtil.h"

namespace {

// Characters of the decimal text of the limit, sign and separator included.
uint32_t limitLength(int32_t limit, int32_t decimals, uint32_t shortest) {
  // Widened before the sign is changed, because the negated INT32_MIN does not fit into an
  // int32_t.
  int64_t magnitude = limit < 0 ? -static_cast<int64_t>(limit) : limit;
  uint32_t digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  // One more for the separator. A limit of -1250 with 2 decimals has 4 digits, 5 with the
  // separator and 6 with the sign.
  if (decimals != 0) ++digits;
  digits = std::max(digits, shortest);
  return limit < 0 ? digits + 1 : digits;
}

bool isDigit(char16_t c) { return std::iswdigit(c) != 0; }

}  // namespace

std::shared_ptr<ValueEditBoxComponent> ValueEditBoxComponent::create(const std::u16string& name, const ItemRect& rect,
                                                                     HWND parent, std::weak_ptr<Coordinator> owner,
                                                                     const std::shared_ptr<ControlIdPool>& pool,
                                                                     MetaDataIF* textSource) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(new ValueEditBoxComponent(name, rect, id, parent, std::move(owner), pool, textSource));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

ValueEditBoxComponent::ValueEditBoxComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                             std::weak_ptr<Coordinator> owner, std::shared_ptr<ControlIdPool> pool,
                                             MetaDataIF* textSource)
    : EditBoxComponent(std::move(name), rect, controlId, parent, std::move(owner), std::move(pool), textSource, false),
      separator_(GetDecimalSeparator()) {}

void ValueEditBoxComponent::setRange(int32_t minimum, int32_t maximum, int32_t decimals) {
  minimum_ = minimum;
  maximum_ = maximum;
  decimals_ = decimals;
  // The shortest text with decimals is a zero, the separator and the decimals: 4 characters for 2
  // decimals.
  const uint32_t shortest = decimals != 0 ? static_cast<uint32_t>(decimals) + 2 : 1;
  const uint32_t low = limitLength(minimum, decimals, shortest);
  const uint32_t high = limitLength(maximum, decimals, shortest);
  const bool sameSign = (minimum < 0) == (maximum < 0);
  const uint32_t shorter = std::min(low, high);
  // If the range crosses zero, short numbers lie between the limits: -50 to 500 without decimals
  // allows 1 to 3 characters, while 10 to 500 allows 2 to 3.
  setLengthRange(sameSign ? shorter : std::min(shorter, shortest), std::max(low, high));
}

int32_t ValueEditBoxComponent::clampValue(int32_t value) const {
  if (value < minimum_) return minimum_;
  if (value > maximum_) return maximum_;
  return value;
}

int32_t ValueEditBoxComponent::getValue() {
  // The text may be out of range while it is being typed; callers still get a value inside the
  // limits.
  return clampValue(ParseFixedPoint(getText(), static_cast<uint32_t>(std::max(0, decimals_))));
}

void ValueEditBoxComponent::setValue(int32_t value) {
  setText(FormatFixedPoint(clampValue(value), static_cast<uint32_t>(std::max(0, decimals_))));
}

// Walks through the text as a state machine and edits it in place. Returns true if what remains is
// a complete number; whether it lies within the limits is left to the caller.
bool ValueEditBoxComponent::filterText(std::u16string& text) {
  enum State { Start, Sign, Zero, Integer, Point, Fraction, Full };
  State state = Start;
  int32_t fractionDigits = 0;
  const bool withPoint = decimals_ != 0;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    bool accepted = false;
    switch (state) {
      case Start:
        if (c == u'-' && minimum_ < 0) {
          state = Sign, accepted = true;
        } else if (c == u'0') {
          // A leading zero is accepted if a fraction may follow it or if zero itself is in the
          // range.
          if ((withPoint && maximum_ >= 0) || rangeHoldsZero()) state = Zero, accepted = true;
        } else if (isDigit(c)) {
          state = Integer, accepted = true;
        } else if (c == separator_ && withPoint) {
          state = Point, accepted = true;
        }
        break;
      case Sign:
        if (c == u'0') {
          state = Zero, accepted = true;
        } else if (isDigit(c)) {
          state = Integer, accepted = true;
        } else if (c == separator_ && withPoint) {
          // Supplies the missing zero, so "-.5" becomes "-0.5"; i then moves on to the separator.
          text.insert(i, 1, u'0');
          ++i;
          state = Point, accepted = true;
        }
        break;
      case Zero:
        if (c == u'0') break;
        if (isDigit(c)) {
          // A digit replaces the zero before it: "05" becomes "5". i steps back because the digit
          // has moved down one place.
          text.erase(i - 1, 1);
          rejectCharacter();
          --i;
          state = Integer, accepted = true;
        } else if (c == separator_ && withPoint) {
          state = Point, accepted = true;
        }
        break;
      case Integer:
        if (isDigit(c)) {
          accepted = true;
        } else if (c == separator_ && withPoint) {
          state = Point, accepted = true;
        }
        break;
      case Point:
        if (isDigit(c)) state = Fraction, fractionDigits = 1, accepted = true;
        break;
      case Fraction:
        if (isDigit(c) && fractionDigits < decimals_) {
          ++fractionDigits, accepted = true;
        } else if (isDigit(c)) {
          // The surplus digit is looked at again as Full, where it is removed: with 2 decimals
          // "1.234" becomes "1.23".
          state = Full;
          continue;  // examined again
        }
        break;
      case Full:
        break;
    }
    if (accepted) {
      ++i;
    } else {
      // i stays, since the next character has moved into this place.
      text.erase(i, 1);
      rejectCharacter();
    }
  }
  // A lone zero counts as complete even with decimals. Otherwise the decimals must be filled: with
  // 2 of them, "1.5" is incomplete.
  if (state == Zero && rangeHoldsZero()) return true;
  if (!withPoint) return state == Integer;
  return (state == Fraction || state == Full) && fractionDigits == decimals_;
}

void ValueEditBoxComponent::notifyOwner() {
  if (silent_) return;
  if (auto owner = ownerCoordinator()) owner->onNotify(0, nullptr);
}

void ValueEditBoxComponent::commitValue(int32_t value) {
  setValue(value);
  notifyOwner();
  // Set last, because an EN_UPDATE that arrives while the text is written clears the flag.
  committed_ = true;
}

void ValueEditBoxComponent::onUpdate() {
  const std::u16string text = getText();
  std::u16string copy = text;
  const bool complete = filterText(copy);
  if (copy != text) setText(copy);
  if (!ownerCoordinator()) return;
  if (complete) {
    const int32_t value = ParseFixedPoint(getText(), static_cast<uint32_t>(std::max(0, decimals_)));
    if (value >= minimum_ && value <= maximum_) {
      notifyOwner();
      // A number beyond a limit is replaced at once only if more typing cannot bring it back. With
      // 10 to 500, "501" becomes 500, but "1" stays because it may grow to "15"; losing the focus
      // would turn it into 10.
      committed_ = true;
    } else if (value > maximum_ && maximum_ >= 0) {
      commitValue(maximum_);
    } else if (value < minimum_ && minimum_ < 0) {
      commitValue(minimum_);
    }
  } else if (readWindowText().empty() && decimals_ == 0) {
    commitValue(getValue());
    // An emptied field is filled again and selected, so the next typed digit replaces the
    // filled-in value.
    selectAll();
  }
}

// Only the notifications that judge the text reset the commitment: the
// EN_CHANGE that follows every EN_UPDATE leaves it as that one found it.
void ValueEditBoxComponent::onCommandNotification(int32_t code) {
  try {
    if (code == EN_UPDATE) {
      committed_ = false;
      onUpdate();
    } else if (code == EN_KILLFOCUS) {
      committed_ = false;
      if (ownerCoordinator()) commitValue(getValue());
    }
  } catch (...) {
  }
}
