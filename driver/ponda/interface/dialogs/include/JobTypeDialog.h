// The job type dialog ("dialog_jobtype_<job type>"): the data a special job
// type needs (user ID, password, file name, document server entries), in one
// of five layouts chosen by the job type's details key. Always shown.
#pragma once

#include <string>
#include <vector>

#include "PopupDialog.h"

class JobTypeDialog : public PopupDialog {
 public:
  static constexpr char16_t kNamePrefix[] = u"dialog_jobtype_";

  JobTypeDialog(const std::u16string& jobType, const GuiContext& context, PopupKind& kind);

  void buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) override;
  // Appends the layout of the details key; nothing for another key.
  void buildScreenText(std::string& text, const std::string& detailsKey) override;

  // The details key of a job type; empty for one the table does not list.
  static std::u16string detailsKey(const std::u16string& jobType);
};
