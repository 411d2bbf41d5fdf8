// The coordinator of the machine picture: it keeps the option values, the
// tray modes of the current settings and the model name, builds the drawing
// of the model from the machine-image file when the model name changes, asks
// its picture box to repaint when any of the three changed, and paints the
// drawing into the box.
#pragma once
#include <memory>
#include <string>

#include "ImageCoordinator.h"
#include "MachineImageDrawing.h"
#include "MachineImageSettings.h"

class DriverInfo;

class MachineImageCoordinator : public ImageCoordinator {
 public:
  // Empty without driver information; raises "Initialize faled :
  // MachineImageCoordinator" when the initialization fails; attached to the
  // model otherwise.
  static std::shared_ptr<MachineImageCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                         HWND window, std::shared_ptr<DriverInfo> driverInfo,
                                                         bool displaySelectedTray);
  MachineImageCoordinator(const std::u16string& name, std::shared_ptr<DataModel> model, HWND window,
                          std::shared_ptr<DriverInfo> driverInfo, bool displaySelectedTray);

  void update() override {}
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"MachineImageCoordinator"; }
  // Keeps the first non-null box to draw into.
  void setPictureBox(const std::shared_ptr<ImageBoxComponent>& box) override;

  virtual bool initialize() { return true; }
  // The drawing of the model from the files the module's configuration
  // names; empty for an empty model name.
  virtual std::shared_ptr<MachineImageDrawing> createDrawing(const std::u16string& modelName,
                                                             const std::shared_ptr<DriverInfo>& driverInfo);
  // The current value text of the item; empty without one.
  virtual std::u16string getFeatureValue(const std::u16string& name);

  const std::shared_ptr<MachineImageDrawing>& drawing() const { return drawing_; }
  const MachineImageSettings& settings() const { return settings_; }

 private:
  std::shared_ptr<DriverInfo> driverInfo_;
  std::shared_ptr<ImageBoxComponent> box_;
  std::shared_ptr<MachineImageDrawing> drawing_;
  MachineImageSettings settings_;
  bool displaySelectedTray_;
};
