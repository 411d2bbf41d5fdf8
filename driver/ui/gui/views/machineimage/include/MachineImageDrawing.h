// The machine picture the coordinator keeps: the assembled element tree of
// one printer model. Valid exactly when it holds a root.
#pragma once
#include <memory>
#include <string>

#include "BaseMachineElement.h"

class MachineImageDrawing {
 public:
  // Empty when any of the three texts is empty; otherwise a drawing, not
  // valid when nothing could be assembled or memory ran out during the build.
  static std::shared_ptr<MachineImageDrawing> create(const std::u16string& machineImageFile,
                                                     const std::u16string& archiveFile,
                                                     const std::u16string& modelName);
  virtual ~MachineImageDrawing();
  // The size of the base machine's picture; (0, 0) without a root.
  virtual SIZE getSize() const;
  virtual bool isValid() const;

  const std::shared_ptr<BaseMachineElement>& root() const { return root_; }

 private:
  MachineImageDrawing() = default;
  void build(const std::u16string& machineImageFile, const std::u16string& archiveFile,
             const std::u16string& modelName);

  std::shared_ptr<BaseMachineElement> root_;
  uint8_t valid_ = 1;
};
