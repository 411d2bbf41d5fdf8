// The job type dialog ("dialog_jobtype_<job type>"): the data a special job
// type needs (user ID, password, file name, document server entries), in the
// layout of the job type's details key. Always shown; a job type without a
// layout gives a dialog without controls.
#pragma once

#include "PopupDialog.h"

class JobTypeDialog : public PopupDialog {
 public:
  JobTypeDialog(const std::u16string& jobType, const GuiContext& context, PopupKind& kind);

  // The job type is asked of the kind again, as it is now.
  void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) override;
  void buildScreenText(std::string& text, const std::string& detailsKey) override;
};
