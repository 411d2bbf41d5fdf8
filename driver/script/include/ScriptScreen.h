// What the scripting host needs of a property-sheet screen, and the one place
// where the GUI hands it over. The scripting host includes no GUI header: the
// GUI implements these two interfaces over its own objects and passes them to
// `ScriptCommandRunner::doLua`.
//
//   ScriptScreen      the screen that started a script: its window, the host's
//                     printer, metadata interface and module lock, and typed
//                     getters for the session objects a script reaches (the
//                     screen's value model, the session's local storage).
//                     The GUI implements it over its screen context; each
//                     getter answers its own object, never another record
//                     read in its place.
//   ScriptValueModel  the screen's value model as Tesk.CapsDB uses it: name
//                     lists, item records, the model name and setting a value
//                     with the sheet's change notification. The GUI implements
//                     it over its data model, so a script's values go through
//                     the same model as the sheet's controls.
//
// Both are used only on the GUI thread that runs the script and only during
// the run; nothing of them is kept afterwards.
//
// The GUI's part, in short: its `Application::doLua(uri)` wraps the screen's
// context in a ScriptScreen (window, printer, metadata, lock of the context;
// valueModel() the context's data model behind a ScriptValueModel;
// localStorage() the context's local storage) and calls
// `ScriptCommandRunner::doLua(screen, uri)`. `setValue` and `invoke` stay
// with the GUI, which owns the value model and the definition builder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CdbRecords.h"
#include "windows.h"

class CriticalSection;
class LocalStorage;
class MetaDataIF;
class PrinterHandle;

class ScriptValueModel {
 public:
  virtual ~ScriptValueModel() = default;
  // Feature (option) names in the database's order; empty on failure.
  virtual std::vector<std::u16string> featureNames() = 0;
  virtual std::vector<std::u16string> optionNames() = 0;
  // The item's record, owned by the model and valid while held; null when the
  // item does not exist.
  virtual std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) = 0;
  // The printer model name; empty when the database has none.
  virtual std::u16string modelName() = 0;
  // Records the item's present value as its value before change, once per item.
  virtual void rememberOriginalValue(const std::u16string& name) = 0;
  // Sets the value through the model (its delegate first, else the database),
  // refreshes it and, with notify and success, tells the sheet; true when the
  // value was accepted.
  virtual bool setValue(const std::u16string& name, const std::u16string& value, bool notify) = 0;
};

class ScriptScreen {
 public:
  virtual ~ScriptScreen() = default;
  // The screen window: owner of the script's message boxes and the window
  // Tesk.Window.get answers.
  virtual HWND window() const = 0;
  // The module that runs the screen (the user-interface module, also for a
  // page whose window belongs to the resource module): its configuration
  // names the job-code library that decodes the hidden features.
  virtual HMODULE module() const = 0;
  virtual PrinterHandle* printer() const = 0;
  virtual MetaDataIF* metaData() const = 0;
  virtual CriticalSection* lock() const = 0;
  // The screen's value model; null when the screen has none (any more).
  virtual std::shared_ptr<ScriptValueModel> valueModel() const = 0;
  // The session's local storage; null when there is none (any more).
  virtual std::shared_ptr<LocalStorage> localStorage() const = 0;
};
