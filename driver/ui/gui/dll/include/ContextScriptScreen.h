// The screen that runs a script, as the scripting host sees it: the window,
// printer, metadata and lock of the screen's context, its data model and the
// session's local storage, each answered by its own getter.
#pragma once
#include <memory>

#include "ScriptScreen.h"

class ScreenContext;

class ContextScriptScreen : public ScriptScreen {
 public:
  explicit ContextScriptScreen(std::shared_ptr<ScreenContext> context) : context_(std::move(context)) {}
  HWND window() const override;
  HMODULE module() const override;
  PrinterHandle* printer() const override;
  MetaDataIF* metaData() const override;
  CriticalSection* lock() const override;
  std::shared_ptr<ScriptValueModel> valueModel() const override;
  std::shared_ptr<LocalStorage> localStorage() const override;

 private:
  std::shared_ptr<ScreenContext> context_;
};
