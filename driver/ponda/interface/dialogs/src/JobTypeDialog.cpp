#include "JobTypeDialog.h"

#include "PairTable.h"
#include "PopupKind.h"

namespace {

const TextPair kJobTypeDetailsTable[] = {
    {u"normalprint", u"DIALOG_JOBTYPE_DETAILS1"},
    {u"sampleprint", u"DIALOG_JOBTYPE_DETAILS1"},
    {u"lockedprint", u"DIALOG_JOBTYPE_DETAILS2"},
    {u"holdprint", u"DIALOG_JOBTYPE_DETAILS3"},
    {u"storedprint", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"storedprintshared", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"storeandprint", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"storeandprintshared", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"documentserver", u"DIALOG_JOBTYPE_DETAILS5"},
    {u"documentserverrgb", u"DIALOG_JOBTYPE_DETAILS5"},
};

const int32_t kWidth = 337;
const int32_t kHeight = 289;
const int32_t kLabelWidth = 297;

struct BoxRow {
  const char* name;
  int32_t x, y, width;
  bool mask;
};

const BoxRow kUserId = {"userid", 19, 42, 174, false};
const BoxRow kFileName = {"filename", 19, 95, 174, false};
const BoxRow kPassword = {"password", 19, 151, 174, true};

struct LayoutRow {
  const char* detailsKey;
  std::vector<BoxRow> boxes;
};

const LayoutRow kLayouts[] = {
    {"DIALOG_JOBTYPE_DETAILS1", {kUserId}},
    {"DIALOG_JOBTYPE_DETAILS2", {kUserId, kPassword}},
    {"DIALOG_JOBTYPE_DETAILS3", {kUserId, kFileName}},
    {"DIALOG_JOBTYPE_DETAILS4", {kUserId, kFileName, kPassword}},
    {"DIALOG_JOBTYPE_DETAILS5",
     {kUserId,
      {"documentserver_filename", 19, 95, 174, false},
      {"documentserver_password", 19, 151, 174, true},
      {"username", 21, 206, 174, false}}},
};

struct ButtonRow {
  const char* type;
  const char* name;
  ModuleRect rect;
};

const ButtonRow kButtons[] = {
    {"Gui::PushButton::Ok", "ok", {81, 255, 72, 0}},
    {"Gui::PushButton::Cancel", "cancel", {159, 255, 87, 0}},
    {"Gui::PushButton::Help", "help", {252, 255, 72, 0}},
};

std::u16string jobTypeOf(PopupKind& kind) {
  std::u16string jobType;
  kind.getValue(u"jobtype", jobType);
  return jobType;
}

}  // namespace

JobTypeDialog::JobTypeDialog(const std::u16string& jobType, const GuiContext& context, PopupKind& kind)
    : PopupDialog(kNamePrefix + jobType, context, kind) {}

std::u16string JobTypeDialog::detailsKey(const std::u16string& jobType) {
  return lookupPairTable(kJobTypeDetailsTable, jobType);
}

void JobTypeDialog::buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) {
  const std::u16string key = detailsKey(jobTypeOf(kind()));
  std::string text;
  buildScreenText(text, std::string(key.begin(), key.end()));
  buildFromText(text, parameters);
}

void JobTypeDialog::buildScreenText(std::string& text, const std::string& detailsKey) {
  for (const LayoutRow& layout : kLayouts) {
    if (detailsKey != layout.detailsKey) continue;
    std::string modules;
    for (const BoxRow& box : layout.boxes)
      writeModule(modules, "Gui::EditBox::Feature", box.name, {box.x, box.y, box.width, 0}, box.mask,
                  labelMember(kLabelWidth));
    for (const ButtonRow& button : kButtons) writeModule(modules, button.type, button.name, button.rect, false, {});
    text += screenText(kWidth, kHeight, modules);
    return;
  }
}
