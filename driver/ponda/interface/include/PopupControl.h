// Decides whether a job needs print-time pop-ups and runs them for one job.
// The job's result is recorded as cancelled before the first dialog and as
// confirmed only once every dialog was confirmed, so a run that fails half
// way never lets the job print; a job that needed no pop-up reads as
// confirmed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PondaEnvironment.h"

class MetaDataIF;
class PondaStorageIF;
class PopupJobCodeItem;
class PrinterHandle;

class PopupControl {
 public:
  // Null for a null storage.
  static std::shared_ptr<PopupControl> create(const PondaEnvironment& environment, PondaStorageIF* storage);
  virtual ~PopupControl() = default;

  // Whether any pop-up kind is on for the current settings; never throws.
  bool check(PrinterHandle* printer, MetaDataIF* metaData);
  // Runs the needed dialogs for the job; never throws.
  void run(const std::u16string& jobId);

  const std::vector<std::u16string>& neededKinds() const { return neededKinds_; }
  // The item of the last check (for tests that replace its serializer).
  const std::shared_ptr<PopupJobCodeItem>& item() const { return item_; }

 private:
  PopupControl(const PondaEnvironment& environment, PondaStorageIF* storage)
      : environment_(environment), storage_(storage) {}
  bool runKinds(const std::u16string& jobId);

  PondaEnvironment environment_;
  PondaStorageIF* storage_;
  MetaDataIF* metaData_ = nullptr;
  std::shared_ptr<PopupJobCodeItem> item_;
  std::vector<std::u16string> neededKinds_;
};
