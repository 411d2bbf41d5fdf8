/*
 * Holds the finished machine image for its users: it builds the model once, keeps only the root
 * element and answers for its size and validity. Only an empty argument makes create return null;
 * a failed build still gives a drawing, marked invalid and sized 0 by 0, so callers need to ask
 * isValid as well.
 */
#include "MachineImageDrawing.h"

#include <new>

#include "MachineImageModel.h"
#include "MakeShared.h"

MachineImageDrawing::~MachineImageDrawing() = default;

std::shared_ptr<MachineImageDrawing> MachineImageDrawing::create(const std::u16string& machineImageFile,
                                                                 const std::u16string& archiveFile,
                                                                 const std::u16string& modelName) {
  if (machineImageFile.empty() || archiveFile.empty() || modelName.empty()) return nullptr;
  auto drawing = makeShared(new MachineImageDrawing());
  drawing->build(machineImageFile, archiveFile, modelName);
  return drawing;
}

void MachineImageDrawing::build(const std::u16string& machineImageFile, const std::u16string& archiveFile,
                                const std::u16string& modelName) {
  try {
    std::shared_ptr<MachineImageModel> model = MachineImageModel::create(machineImageFile, archiveFile, modelName);
    // A model can exist without a root, when its assembly threw an exception, so both are tested.
    if (model && model->root())
      root_ = model->root();
    else
      valid_ = 0;
  } catch (const std::bad_alloc&) {
    root_.reset();
    valid_ = 0;
  }
}

SIZE MachineImageDrawing::getSize() const {
  if (!root_ || !valid_) return SIZE{0, 0};
  return root_->getSize();
}

bool MachineImageDrawing::isValid() const { return valid_ != 0; }
