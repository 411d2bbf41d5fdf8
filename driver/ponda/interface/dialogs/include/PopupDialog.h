// A print-time dialog: a modal sub-dialog without owner whose screen is not
// read from a definition file but written at run time as a definition text,
// handed to the layout repository under the dialog's name. Its edit boxes
// edit settings of the capabilities database; OK applies them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SubDialog.h"

class PopupKind;

// A module's place in dialog units.
struct ModuleRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class PopupDialog : public SubDialog {
 public:
  PopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind);

  // The dialog of the kind name; empty for a name of no dialog, a job type
  // dialog without job type, or a dialog that could not be made (running out
  // of memory is thrown on).
  static std::shared_ptr<PopupDialog> create(const std::u16string& kindName, const GuiContext& context,
                                             PopupKind& kind);

  // The whole screen text; the details key chooses a layout where a dialog
  // has several.
  virtual void buildScreenText(std::string& text, const std::string& detailsKey) = 0;
  // One module object appended to a module list (nothing without type or
  // name). A height of 0 is not written; extra, a ready member, ends the params.
  virtual void writeModule(std::string& modules, const std::string& type, const std::string& name,
                           const ModuleRect& rect, bool mask, const std::string& extra);
  // An edit box with its caption and a confirmation box below it.
  virtual void writeLabeledConfirmModule(std::string& modules, const std::string& type, const std::string& name,
                                         const ModuleRect& rect, int32_t labelWidth, const ModuleRect& confirm,
                                         int32_t confirmLabelWidth, bool mask);
  virtual void writeLineModule(std::string& modules, const std::string& type, const std::string& name, int32_t x,
                               int32_t y, int32_t length);

  void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) override;

  // The screen object around a module list.
  static std::string screenText(int32_t width, int32_t height, const std::string& modules);
  // The "label" member with the caption width.
  static std::string labelMember(int32_t width);

 protected:
  // Reads the text as the definition of the dialog's name (never one cached
  // before) and builds it; without repository or definition nothing is built.
  void buildFromText(const std::string& text, const std::vector<DefinitionParameter>& parameters);
  PopupKind& kind() { return kind_; }

 private:
  PopupKind& kind_;
};
