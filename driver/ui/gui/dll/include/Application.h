// The object behind a definition's parameter "application": the functions
// every screen definition can call (setValue, invoke, doLua) over the
// screen's context and the screen's own definition parameters.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DefinitionBuilder.h"

class ScreenContext;

class Application {
 public:
  Application(std::shared_ptr<ScreenContext> context, std::vector<DefinitionParameter> parameters)
      : context_(std::move(context)), parameters_(std::move(parameters)) {}
  virtual ~Application() = default;

  // Sets a feature value through the screen's value model, telling the sheet.
  virtual bool setValue(const std::u16string& name, const std::u16string& value);
  // Builds a one-off component of a "Command::" type with the screen's
  // parameters and runs it (the printer query, the printer's web page).
  virtual void invoke(const std::u16string& typeName);
  // Runs a script of the driver's storage with the driver's script modules
  // over this screen (its value model, window and storage); a failing
  // script is shown in a "Lua Error" box.
  virtual void doLua(const std::u16string& resourceUri);

  const std::shared_ptr<ScreenContext>& context() const { return context_; }
  const std::vector<DefinitionParameter>& parameters() const { return parameters_; }

 private:
  std::shared_ptr<ScreenContext> context_;
  std::vector<DefinitionParameter> parameters_;
};
