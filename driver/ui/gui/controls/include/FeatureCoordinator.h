// The coordinator of one feature of the settings model: it keeps the
// feature's whole group shown, hidden, enabled or disabled as the feature's
// item demands, keeps its current value text, and turns a user's action on
// a control into a change of the model and a "changed" mark on the sheet.
#pragma once
#include <memory>
#include <string>

#include "Coordinator.h"
#include "ItemRecord.h"

class ControlAdapter;
class GuiComponent;

class FeatureCoordinator : public Coordinator {
 public:
  FeatureCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen)
      : Coordinator(std::move(name), std::move(model), screen) {}

  void update() override;
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  // Registers with the model and has it watch the feature.
  void attach() override;
  // Kept once; a null component is refused ("whole_gui is NULL.").
  virtual void setWholeGui(const std::shared_ptr<GuiComponent>& component);
  virtual void onUpdated() = 0;
  // 0 the model took a new value, 1 it refused it, 2 nothing changed.
  virtual int32_t onControlEvent() = 0;
  virtual void applyItem(const CdbItemRecord& item) = 0;
  virtual void restoreValue() = 0;

  bool available() const { return available_; }
  const std::u16string& currentValue() const { return currentValue_; }
  const std::shared_ptr<GuiComponent>& wholeGui() const { return wholeGui_; }

 private:
  // Shows or hides the whole group by the feature's presence and its item.
  void showWholeGui();

  std::u16string currentValue_;
  bool available_ = false;
  std::shared_ptr<GuiComponent> wholeGui_;
};
