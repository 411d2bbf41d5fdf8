// The picture of one unit of the machine, with the unit's name and its trays.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "MachineImageElement.h"

class TrayElement;
using TrayList = std::vector<std::shared_ptr<TrayElement>>;

class MachineUnitElement : public MachineImageElement {
 public:
  MachineUnitElement(PictureBytes picture, std::u16string name, TrayList trays);
  ~MachineUnitElement() override;
  virtual std::u16string getName() const;

  const TrayList& trays() const { return trays_; }

 protected:
  // Paints every tray of the unit with its origin at the unit's picture point.
  void paintTrays(HDC dc, POINT origin, const TrayModeMap& trayModes, const OptionValueMap& values) const;

 private:
  std::u16string name_;
  TrayList trays_;
};
