/*
 * Builds the JSON text that describes each popup dialog: its size, then a list of modules with
 * positions and options. Small helpers put the members together by hand, one function per screen
 * lays out the modules, and a table links a popup kind to its dialog name, gate item and screen.
 * dialogName(), gateItem() and screenText() all look the kind up in that table and return empty
 * text for one it doesn't hold.
 */
#include "PopupScreenText.h"

#include <initializer_list>
#include <vector>

#include "StringUtil.h"

namespace popupscreen {

namespace {

std::string number(int32_t value) { return WideToUtf8(FormatFixedPoint(value, 0)); }

// member("x", 19) gives "x":19 without a comma; whoever joins members adds the commas.
std::string member(const char* name, int32_t value) { return std::string("\"") + name + "\":" + number(value); }

// Leaves two objects open, the module and its params, so each writer has to end with two closing
// braces. The strings go in unescaped and must not contain quotes or backslashes.
std::string header(const std::string& type, const std::string& name) {
  return "{\"type\":\"" + type + "\",\"name\":\"" + name + "\",\"params\":{";
}

std::string rectMembers(const ModuleRect& rect, bool withHeight) {
  std::string text = member("x", rect.x) + "," + member("y", rect.y) + "," + member("width", rect.width);
  if (withHeight) text += "," + member("height", rect.height);
  return text;
}

std::string labelWidth(int32_t width) { return "\"label\":{" + member("width", width) + "}"; }

// The dialog object around its modules, which are joined by commas.
std::string dialog(int32_t width, int32_t height, const std::vector<std::string>& modules) {
  std::string text = "{\"type\":\"Screen::Dialog\",\"params\":{" + member("width", width) + "," +
                     member("height", height) + "},\"modules\":[";
  bool first = true;
  for (const std::string& module : modules) {
    // Empty modules are skipped, and first changes only after one was written: an empty string
    // followed by A and B gives A,B with no leading comma.
    if (module.empty()) continue;
    if (!first) text += ",";
    text += module;
    first = false;
  }
  return text + "]}";
}

// writeModule appends to a string; this returns the module as a value so that it can stand in a
// list. With an empty type or name the result is empty, and dialog() drops it.
std::string module(const std::string& type, const std::string& name, const ModuleRect& rect, bool mask = false,
                   const std::string& extra = "") {
  std::string text;
  writeModule(text, type, name, rect, mask, extra);
  return text;
}

// The code dialogs: one edit box and three buttons; heights only where given.
std::string codeScreen(const std::string& setting, int32_t boxHeight, int32_t buttonHeight) {
  // The user code dialog passes 19 and 22 as heights; the billing code dialog passes 0 for both,
  // so its text has no heights for the box and the buttons.
  return dialog(343, 123,
                {module("Gui::EditBox::Feature", setting, {19, 40, 232, boxHeight}, false, labelWidth(313)),
                 module("Gui::PushButton::Ok", "ok", {87, 89, 72, buttonHeight}),
                 module("Gui::PushButton::Cancel", "cancel", {165, 89, 87, buttonHeight}),
                 module("Gui::PushButton::Help", "help", {258, 89, 72, buttonHeight})});
}

// Holds only what differs between boxes; the width of 174 and the label width of 297 are the same
// for each and are set in jobTypeScreen().
struct JobTypeBox {
  const char* name;
  int32_t x, y;
  bool mask;
};

// detailsKey must match a value in kJobTypeDetails exactly; a key found there but not in a layout
// gives an empty screen.
struct JobTypeLayout {
  const char* detailsKey;
  std::vector<JobTypeBox> boxes;
};

const std::vector<JobTypeLayout>& jobTypeLayouts() {
  // Being local to the function, the vectors are built on first use and not at program start.
  static const std::vector<JobTypeLayout> layouts = {
      {"DIALOG_JOBTYPE_DETAILS1", {{"userid", 19, 42, false}}},
      {"DIALOG_JOBTYPE_DETAILS2", {{"userid", 19, 42, false}, {"password", 19, 151, true}}},
      {"DIALOG_JOBTYPE_DETAILS3", {{"userid", 19, 42, false}, {"filename", 19, 95, false}}},
      {"DIALOG_JOBTYPE_DETAILS4",
       {{"userid", 19, 42, false}, {"filename", 19, 95, false}, {"password", 19, 151, true}}},
      {"DIALOG_JOBTYPE_DETAILS5",
       {{"userid", 19, 42, false},
        {"documentserver_filename", 19, 95, false},
        {"documentserver_password", 19, 151, true},
        {"username", 21, 206, false}}},
  };
  return layouts;
}

struct PairRow {
  const char16_t* key;
  const char16_t* value;
};

// Job types may share a layout: storedprint and storeandprint both lead to
// DIALOG_JOBTYPE_DETAILS4, with boxes for user id, file name and password.
const PairRow kJobTypeDetails[] = {
    {u"normalprint", u"DIALOG_JOBTYPE_DETAILS1"},    {u"sampleprint", u"DIALOG_JOBTYPE_DETAILS1"},
    {u"lockedprint", u"DIALOG_JOBTYPE_DETAILS2"},    {u"holdprint", u"DIALOG_JOBTYPE_DETAILS3"},
    {u"storedprint", u"DIALOG_JOBTYPE_DETAILS4"},    {u"storedprintshared", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"storeandprint", u"DIALOG_JOBTYPE_DETAILS4"},  {u"storeandprintshared", u"DIALOG_JOBTYPE_DETAILS4"},
    {u"documentserver", u"DIALOG_JOBTYPE_DETAILS5"}, {u"documentserverrgb", u"DIALOG_JOBTYPE_DETAILS5"},
};

}  // namespace

void writeModule(std::string& text, const std::string& type, const std::string& name, const ModuleRect& rect, bool mask,
                 const std::string& extra) {
  if (type.empty() || name.empty()) return;
  // A height of 0 stands for not given: {19, 29, 295, 0} writes x, y and width only.
  text += header(type, name) + rectMembers(rect, rect.height != 0);
  if (mask) text += ",\"mask\":true";
  if (!extra.empty()) text += "," + extra;
  text += "}}";
}

void writeLabeledConfirmModule(std::string& text, const std::string& type, const std::string& name,
                               const ModuleRect& rect, int32_t labelWidth, const ModuleRect& confirm,
                               int32_t confirmLabelWidth, bool mask) {
  if (type.empty() || name.empty()) return;
  // Unlike in writeModule, heights are written even when they are 0, so {19, 76, 285, 0} comes out
  // with "height":0. The confirm box is an object of its own inside params. The parameter
  // labelWidth hides the function of that name, hence the popupscreen:: prefix.
  text += header(type, name) + rectMembers(rect, true) + "," + popupscreen::labelWidth(labelWidth) + ",\"confirm\":{" +
          rectMembers(confirm, true) + "," + popupscreen::labelWidth(confirmLabelWidth) + "}";
  if (mask) text += ",\"mask\":true";
  text += "}}";
}

void writeLineModule(std::string& text, const std::string& type, const std::string& name, int32_t x, int32_t y,
                     int32_t length) {
  if (type.empty() || name.empty()) return;
  // A line has a length in place of width and height, so rectMembers() doesn't fit here.
  text += header(type, name) + member("x", x) + "," + member("y", y) + "," + member("length", length) + "}}";
}

std::string userCodeScreen() { return codeScreen("usercode", 19, 22); }

std::string billingCodeScreen() { return codeScreen("billingcode", 0, 0); }

std::string loginScreen() {
  // The two special modules come from writers that append to a string, so they are made first and
  // join the list as finished text.
  std::string password;
  writeLabeledConfirmModule(password, "Gui::EditBox::Confirm::Feature", "loginpassword", {19, 76, 285, 0}, 360,
                            {19, 117, 285, 0}, 360, true);
  std::string line;
  writeLineModule(line, "Gui::Line", "line1", 21, 55, 292);
  return dialog(422, 188,
                {module("Gui::EditBox::Feature", "loginusername", {19, 29, 295, 0}), password,
                 module("Gui::PushButton::Ok", "ok", {19, 156, 72, 0}),
                 module("Gui::PushButton::Cancel", "cancel", {97, 156, 87, 0}),
                 module("Gui::PushButton::RestoreDefaults", "restoredefaults", {190, 156, 128, 0}),
                 module("Gui::PushButton::Help", "help", {334, 156, 72, 0}), line});
}

std::string jobTypeScreen(const std::string& detailsKey) {
  for (const JobTypeLayout& layout : jobTypeLayouts()) {
    if (detailsKey != layout.detailsKey) continue;
    std::vector<std::string> modules;
    // Boxes come first in layout order, then the three buttons. The dialog size and the button
    // positions don't depend on the number of boxes: DIALOG_JOBTYPE_DETAILS1 with its single box
    // is 337 by 289 as well.
    for (const JobTypeBox& box : layout.boxes)
      modules.push_back(module("Gui::EditBox::Feature", box.name, {box.x, box.y, 174, 0}, box.mask, labelWidth(297)));
    modules.push_back(module("Gui::PushButton::Ok", "ok", {81, 255, 72, 0}));
    modules.push_back(module("Gui::PushButton::Cancel", "cancel", {159, 255, 87, 0}));
    modules.push_back(module("Gui::PushButton::Help", "help", {252, 255, 72, 0}));
    return dialog(337, 289, modules);
  }
  return std::string();
}

// The match is exact. An empty or unlisted job type gives an empty key, for which jobTypeScreen()
// finds no layout and returns empty text.
std::u16string jobTypeDetailsKey(const std::u16string& jobType) {
  if (jobType.empty()) return std::u16string();
  for (const PairRow& row : kJobTypeDetails)
    if (jobType == row.key) return row.value;
  return std::u16string();
}

namespace {

std::string jobTypeScreenOf(const std::u16string& jobType) {
  return jobTypeScreen(WideToUtf8(jobTypeDetailsKey(jobType)));
}
// This and the next two ignore the job type; they take it so that each screen fits the one
// function pointer type in DialogRow.
std::string userCodeScreenOf(const std::u16string&) { return userCodeScreen(); }
std::string billingCodeScreenOf(const std::u16string&) { return billingCodeScreen(); }
std::string loginScreenOf(const std::u16string&) { return loginScreen(); }

struct DialogRow {
  const char16_t* kind;
  const char16_t* name;  // the job type follows the job type dialog's name
  const char16_t* gate;
  std::string (*screen)(const std::u16string& jobType);
};

// The last two kinds share dialog name, gate and screen; what sets them apart is the condition in
// PopupKind under which they are shown.
const DialogRow kDialogs[] = {
    {u"popup_jobtype", u"dialog_jobtype_", u"", &jobTypeScreenOf},
    {u"popup_usercode", u"dialog_usercode", u"usercode", &userCodeScreenOf},
    {u"popup_billingcode", u"dialog_billingcode", u"billingcode", &billingCodeScreenOf},
    {u"popup_authentications", u"dialog_authentication", u"btn_authentications", &loginScreenOf},
    {u"popup_singlesignon", u"dialog_authentication", u"btn_authentications", &loginScreenOf},
};

const DialogRow* dialogRow(const std::u16string& kindName) {
  for (const DialogRow& row : kDialogs)
    if (kindName == row.kind) return &row;
  return nullptr;
}

}  // namespace

std::u16string dialogName(const std::u16string& kindName, const std::u16string& jobType) {
  const DialogRow* row = dialogRow(kindName);
  if (!row) return std::u16string();
  // The screen function marks the job type dialog: popup_jobtype with lockedprint gives
  // dialog_jobtype_lockedprint, while popup_usercode gives dialog_usercode for whatever job type.
  return row->screen == &jobTypeScreenOf ? row->name + jobType : std::u16string(row->name);
}

std::u16string gateItem(const std::u16string& kindName) {
  const DialogRow* row = dialogRow(kindName);
  // Empty text means an unknown kind or, for popup_jobtype, a row without a gate; dialogName()
  // tells the two apart, being empty only for an unknown kind.
  return row ? row->gate : std::u16string();
}

std::string screenText(const std::u16string& kindName, const std::u16string& jobType) {
  const DialogRow* row = dialogRow(kindName);
  // For popup_jobtype with holdprint the path runs through DIALOG_JOBTYPE_DETAILS3 to the layout
  // with userid and filename. A job type without a layout gives empty text, just as an unknown
  // kind does.
  return row ? row->screen(jobType) : std::string();
}

}  // namespace popupscreen
