// The content of the device-settings frame: a screen definition written
// from the model's installable options (a check box for each on/off option,
// a combo box for each other one, in a group box "options"), built like any
// other, with an optional file-defined sub-screen placed below it. When the
// model the capabilities database reports changes, it builds itself again.
#pragma once
#include <memory>
#include <string>

#include "CdbRecords.h"
#include "SubScreen.h"

class DefinitionLoader;

class OptionsSubScreen : public SubScreen {
 public:
  OptionsSubScreen(const GuiContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                   const std::shared_ptr<ScreenWindow>& parent, std::shared_ptr<ControlIdPool> pool,
                   std::u16string extendedName);

  bool handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) override;
  void teardown() override;

  virtual void checkModelChange();
  // True when every option is named "on" or "off" (also for none).
  virtual bool isOnOffOption(const CdbPickOneRecord* options);
  // Appends one module object (a comma first when the text is not empty).
  virtual void appendModule(std::string& out, const std::u16string& type, const std::u16string& name, int32_t x,
                            int32_t y, int32_t width, int32_t height, const std::string& children);

  // The definition text for the option names; W is the area's width in layout units.
  std::string writeDefinition();

 private:
  void buildExtended(const std::vector<DefinitionParameter>& parameters, int32_t below);

  std::u16string lastModelName_;
  // Held for as long as its components are in the content.
  std::shared_ptr<DefinitionLoader> extendedDefinition_;
  std::u16string extendedName_;
  // The row position the last generated content ended at.
  int32_t lastRow_ = 0;
};
