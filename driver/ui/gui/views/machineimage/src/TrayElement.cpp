/*
 * Paints the marks of one tray: a square for standard pages, input arrows and an output arrow,
 * each of which may be absent. The tray's name selects its modes from the map, and those modes
 * decide which marks appear.
 */
#include "TrayElement.h"

#include <algorithm>

#include "MakeShared.h"

TrayElement::TrayElement(std::u16string trayName, std::shared_ptr<TraySquareElement> square,
                         std::shared_ptr<InputArrowElement> inputArrows,
                         std::shared_ptr<OutputArrowElement> outputArrow)
    : trayName_(std::move(trayName)),
      square_(std::move(square)),
      inputArrows_(std::move(inputArrows)),
      outputArrow_(std::move(outputArrow)) {}

TrayElement::~TrayElement() = default;

std::shared_ptr<TrayElement> TrayElement::create(const std::u16string& trayName,
                                                 std::shared_ptr<TraySquareElement> square,
                                                 std::shared_ptr<InputArrowElement> inputArrows,
                                                 std::shared_ptr<OutputArrowElement> outputArrow) {
  return makeShared(new TrayElement(trayName, std::move(square), std::move(inputArrows), std::move(outputArrow)));
}

bool TrayElement::paint(HDC dc, POINT origin, const TrayModeMap& trayModes, const OptionValueMap& values) const {
  auto entry = trayModes.find(trayName_);
  // A tray that no setting uses gets no marks, and that counts as success.
  if (entry == trayModes.end()) return true;
  const TrayModeList modes = entry->second;
  // The square marks only the Standard mode; a tray used just for covers or slip sheets shows its
  // arrows without it.
  if (square_ && std::find(modes.begin(), modes.end(), TrayKind::Standard) != modes.end()) square_->draw(dc, origin);
  if (inputArrows_) inputArrows_->draw(dc, origin, modes);
  // The output arrow's condition depends on the option values, so it is tested here, before the
  // modes are passed on.
  if (outputArrow_ && outputArrow_->isShown(values)) outputArrow_->draw(dc, origin, modes);
  return true;
}
