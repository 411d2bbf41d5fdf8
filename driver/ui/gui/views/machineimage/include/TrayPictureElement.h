// The picture of one tray kind ("outputtray", "slipsheet_inputtray", ...),
// drawn only for trays whose modes list the kind.
#pragma once
#include <memory>
#include <string>

#include "MachineImageElement.h"

class TrayPictureElement : public MachineImageElement {
 public:
  // The picture is prepared once; its answer is not looked at.
  static std::shared_ptr<TrayPictureElement> create(PictureBytes picture, const std::u16string& kind);
  ~TrayPictureElement() override;
  // Draws transparent when the kind is listed; false otherwise.
  virtual bool drawIfListed(HDC dc, POINT at, const TrayModeList& modes, int32_t rotation) const;
  virtual std::u16string getName() const;
  virtual bool isListed(const TrayModeList& modes) const;

 private:
  TrayPictureElement(PictureBytes picture, std::u16string kind);
  std::u16string name_;
};

using TrayPictureList = std::vector<std::shared_ptr<TrayPictureElement>>;
