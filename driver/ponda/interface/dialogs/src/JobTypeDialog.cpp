/*
 * Takes the dialog's name from the job type given at construction, but its layout from the job
 * type the kind answers when the screen is built.
 */
#include "JobTypeDialog.h"

#include "PopupKind.h"
#include "PopupScreenText.h"
#include "StringUtil.h"

namespace {

// The result of getValue is ignored: a kind that leaves the value untouched gives an empty job
// type.
std::u16string jobTypeOf(PopupKind& kind) {
  std::u16string jobType;
  kind.getValue(u"jobtype", jobType);
  return jobType;
}

}  // namespace

JobTypeDialog::JobTypeDialog(const std::u16string& jobType, const GuiContext& context, PopupKind& kind)
    : PopupDialog(popupscreen::dialogName(u"popup_jobtype", jobType), context, kind) {}

void JobTypeDialog::buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) {
  std::string text;
  buildScreenText(text, WideToUtf8(popupscreen::jobTypeDetailsKey(jobTypeOf(kind()))));
  buildFromText(text, parameters);
}

void JobTypeDialog::buildScreenText(std::string& text, const std::string& detailsKey) {
  text += popupscreen::jobTypeScreen(detailsKey);
}
