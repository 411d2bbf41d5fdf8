// Assembles the machine picture of one printer model from its description:
// the tray pictures, the left and right chains (options listed in a unit's
// "inside_options" go nearer the machine), the chain of common options, and
// the base machine at the root. Lives only while one drawing is built.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "BaseMachineElement.h"
#include "ConditionTokenTable.h"
#include "MachineImageDescription.h"
#include "TrayElement.h"

class MachineImageModel {
 public:
  // Empty when the description or the token table cannot be made or the
  // assembly gives no root. Running out of memory reaches the caller.
  static std::shared_ptr<MachineImageModel> create(const std::u16string& machineImageFile,
                                                   const std::u16string& archiveFile, const std::u16string& modelName);
  // The model over a loaded description (assembled by create).
  MachineImageModel(std::shared_ptr<MachineImageDescription> description,
                    std::shared_ptr<ConditionTokenTable> conditions);
  bool assemble();

  void loadTrayPictures();
  std::shared_ptr<OptionElement> buildSideChain(const std::u16string& machineType);
  void insertIntoChain(std::shared_ptr<OptionElement>& head, const std::shared_ptr<OptionElement>& element) const;
  std::shared_ptr<CommonOptionElement> buildCommonOptions();
  PositionRuleList readPositionRules(const std::u16string& unitName) const;
  std::shared_ptr<BaseMachineElement> buildBaseMachine(std::shared_ptr<CommonOptionElement> commonChain,
                                                       std::shared_ptr<OptionElement> leftChain,
                                                       std::shared_ptr<OptionElement> rightChain) const;
  TrayList buildTrays(const std::u16string& unitName) const;
  void addDefaultInputArrows(std::vector<InputArrowSpec>& specs, POINT leftTop, POINT rightBottom) const;

  const std::shared_ptr<BaseMachineElement>& root() const { return root_; }
  const TrayPictureList& inputTrayPictures() const { return inputTrayPictures_; }
  const std::shared_ptr<TrayPictureElement>& outputTrayPicture() const { return outputTrayPicture_; }

 private:
  PictureBytes pictureOf(const std::u16string& unitName) const;

  std::shared_ptr<MachineImageDescription> description_;
  std::shared_ptr<ConditionTokenTable> conditions_;
  std::shared_ptr<BaseMachineElement> root_;
  std::shared_ptr<TrayPictureElement> outputTrayPicture_;
  TrayPictureList inputTrayPictures_;
};
