/*
 * Holds a machine unit's picture together with its name and its trays, and paints those trays
 * relative to the point where the unit's picture stands.
 */
#include "MachineUnitElement.h"

#include "TrayElement.h"

MachineUnitElement::MachineUnitElement(PictureBytes picture, std::u16string name, TrayList trays)
    : MachineImageElement(std::move(picture)), name_(std::move(name)), trays_(std::move(trays)) {}

MachineUnitElement::~MachineUnitElement() = default;

std::u16string MachineUnitElement::getName() const { return name_; }

void MachineUnitElement::paintTrays(HDC dc, POINT origin, const TrayModeMap& trayModes,
                                    const OptionValueMap& values) const {
  // Null entries in the list are allowed and skipped.
  for (const auto& tray : trays_)
    if (tray) tray->paint(dc, origin, trayModes, values);
}
