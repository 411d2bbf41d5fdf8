/*
 * Presents a screen context to the script runner as a script screen. Window, printer, metadata,
 * lock and storage are read from the context at each call, and a missing context gives null
 * instead of a failure.
 */
#include "ContextScriptScreen.h"

#include "DataModel.h"
#include "ModuleConfig.h"
#include "ModelScriptValues.h"
#include "ScreenContext.h"

HWND ContextScriptScreen::window() const { return context_ ? context_->window : nullptr; }

// The module this code is built into; a page's window carries the resource
// module's instance instead.
HMODULE ContextScriptScreen::module() const { return GetThisModuleHandle(); }

PrinterHandle* ContextScriptScreen::printer() const { return context_ ? context_->printer : nullptr; }

MetaDataIF* ContextScriptScreen::metaData() const { return context_ ? context_->metaData : nullptr; }

CriticalSection* ContextScriptScreen::lock() const { return context_ ? context_->lock : nullptr; }

// Each call builds a new adapter over the same data model, so the adapter itself is no place to
// keep state between calls.
std::shared_ptr<ScriptValueModel> ContextScriptScreen::valueModel() const {
  std::shared_ptr<DataModel> model = context_ ? context_->getDataModel() : nullptr;
  if (!model) return nullptr;
  return std::make_shared<ModelScriptValues>(std::move(model), context_->window);
}

std::shared_ptr<LocalStorage> ContextScriptScreen::localStorage() const {
  return context_ ? context_->getLocalStorage() : nullptr;
}
