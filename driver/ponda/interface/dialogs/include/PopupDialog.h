// A print-time dialog: a modal sub-dialog without owner whose screen is not
// read from a definition file but written at run time as a definition text
// (the screen texts of PopupScreenText.h), handed to the layout repository
// under the dialog's name. Its edit boxes edit settings of the capabilities
// database; OK applies them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SubDialog.h"

class PopupKind;

class PopupDialog : public SubDialog {
 public:
  PopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind);

  // The dialog of the kind name: the job type dialog, the user code, billing
  // code and login dialogs, or the single sign-on dialog; empty for a name of
  // no dialog, a job type dialog without job type, or a dialog that could not
  // be made (running out of memory is thrown on).
  static std::shared_ptr<PopupDialog> create(const std::u16string& kindName, const GuiContext& context,
                                             PopupKind& kind);

  // Appends the whole screen text; the details key chooses a layout where a
  // dialog has several.
  virtual void buildScreenText(std::string& text, const std::string& detailsKey) = 0;
  void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) override;

 protected:
  // Reads the text as the definition of the dialog's name (never one cached
  // before) and builds it; without repository or definition nothing is built,
  // and the dialog can only be cancelled.
  void buildFromText(const std::string& text, const std::vector<DefinitionParameter>& parameters);
  PopupKind& kind() { return kind_; }

 private:
  PopupKind& kind_;
};
