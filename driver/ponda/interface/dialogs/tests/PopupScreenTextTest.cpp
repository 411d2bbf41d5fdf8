// The screens the print-time dialogs write for themselves, byte for byte,
// and which dialog each pop-up kind makes.
#include <gtest/gtest.h>

#include "GuiContext.h"
#include "JobTypeDialog.h"
#include "PopupKind.h"
#include "SingleSignOnDialog.h"

namespace {

// A kind that answers "jobtype" with a fixed job type.
class JobTypeKind : public PopupKind {
 public:
  explicit JobTypeKind(std::u16string jobType) : PopupKind(u"popup_jobtype", nullptr, nullptr), jobType_(jobType) {}
  // Only "jobtype" is answered; any other name empties the value and gives false.
  bool getValue(const std::u16string& name, std::u16string& value) override {
    value = name == u"jobtype" ? jobType_ : u"";
    return name == u"jobtype";
  }

 private:
  std::u16string jobType_;
};

// Gives the text a kind's dialog writes, without running the dialog. A kind that makes none gives
// "no dialog", which no expected screen equals, so an empty screen and a missing dialog stay
// apart.
std::string screenOf(const std::u16string& kindName, const std::u16string& jobType = {}) {
  // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
  JobTypeKind kind(jobType);
  auto dialog = PopupDialog::create(kindName, GuiContext{}, kind);
  if (!dialog) return "no dialog";
  std::string text;
  const std::u16string key = JobTypeDialog::detailsKey(jobType);
  // The key is passed in directly because buildWithoutDefinition, which would look it up, is not
  // called here. It is narrowed character by character, which suits ASCII keys.
  dialog->buildScreenText(text, std::string(key.begin(), key.end()));
  return text;
}

// The tail shared by the job type screens: three buttons in one row, 6 apart (81 + 72 + 6 = 159,
// 159 + 87 + 6 = 252), and the brackets that close the module list and the dialog.
const char kButtons[] =
    R"({"type":"Gui::PushButton::Ok","name":"ok","params":{"x":81,"y":255,"width":72}},)"
    R"({"type":"Gui::PushButton::Cancel","name":"cancel","params":{"x":159,"y":255,"width":87}},)"
    R"({"type":"Gui::PushButton::Help","name":"help","params":{"x":252,"y":255,"width":72}}]})";

// Opens the dialog and its module list, which kButtons closes. The comma between the two needs at
// least one box in front of it.
std::string jobTypeScreen(const std::string& boxes) {
  return R"({"type":"Screen::Dialog","params":{"width":337,"height":289},"modules":[)" + boxes + "," + kButtons;
}

// Widths of box and label are the same for each box. The mask stands between width and label, as
// the screens are compared as text and the order of parameters counts. So box("userid", 19, 42)
// ends in "x":19,"y":42,"width":174,"label":{"width":297}}}.
std::string box(const char* name, int x, int y, bool mask = false) {
  return std::string(R"({"type":"Gui::EditBox::Feature","name":")") + name + R"(","params":{"x":)" +
         std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":174)" + (mask ? R"(,"mask":true)" : "") +
         R"(,"label":{"width":297}}})";
}

// Compares whole texts, so the order of modules and parameters and the absence of spaces count as
// much as the numbers. The user code screen states its heights, while the billing code screen
// leaves them out altogether and does not write 0.
TEST(PopupScreenText, CodeAndLoginScreens) {
  EXPECT_EQ(
      R"({"type":"Screen::Dialog","params":{"width":343,"height":123},"modules":[)"
      R"({"type":"Gui::EditBox::Feature","name":"usercode","params":{"x":19,"y":40,"width":232,"height":19,"label":{"width":313}}},)"
      R"({"type":"Gui::PushButton::Ok","name":"ok","params":{"x":87,"y":89,"width":72,"height":22}},)"
      R"({"type":"Gui::PushButton::Cancel","name":"cancel","params":{"x":165,"y":89,"width":87,"height":22}},)"
      R"({"type":"Gui::PushButton::Help","name":"help","params":{"x":258,"y":89,"width":72,"height":22}}]})",
      screenOf(u"popup_usercode"));
  // The same places without heights.
  EXPECT_EQ(
      R"({"type":"Screen::Dialog","params":{"width":343,"height":123},"modules":[)"
      R"({"type":"Gui::EditBox::Feature","name":"billingcode","params":{"x":19,"y":40,"width":232,"label":{"width":313}}},)"
      R"({"type":"Gui::PushButton::Ok","name":"ok","params":{"x":87,"y":89,"width":72}},)"
      R"({"type":"Gui::PushButton::Cancel","name":"cancel","params":{"x":165,"y":89,"width":87}},)"
      R"({"type":"Gui::PushButton::Help","name":"help","params":{"x":258,"y":89,"width":72}}]})",
      screenOf(u"popup_billingcode"));
  // The password and its confirmation write their height 0; the line starts at 21.
  const std::string login =
      R"({"type":"Screen::Dialog","params":{"width":422,"height":188},"modules":[)"
      R"({"type":"Gui::EditBox::Feature","name":"loginusername","params":{"x":19,"y":29,"width":295}},)"
      R"({"type":"Gui::EditBox::Confirm::Feature","name":"loginpassword","params":{"x":19,"y":76,"width":285,"height":0,)"
      R"("label":{"width":360},"confirm":{"x":19,"y":117,"width":285,"height":0,"label":{"width":360}},"mask":true}},)"
      R"({"type":"Gui::PushButton::Ok","name":"ok","params":{"x":19,"y":156,"width":72}},)"
      R"({"type":"Gui::PushButton::Cancel","name":"cancel","params":{"x":97,"y":156,"width":87}},)"
      R"({"type":"Gui::PushButton::RestoreDefaults","name":"restoredefaults","params":{"x":190,"y":156,"width":128}},)"
      R"({"type":"Gui::PushButton::Help","name":"help","params":{"x":334,"y":156,"width":72}},)"
      R"({"type":"Gui::Line","name":"line1","params":{"x":21,"y":55,"length":292}}]})";
  // One expected text serves both kinds: the account check of single sign-on leaves no trace in
  // the screen.
  EXPECT_EQ(login, screenOf(u"popup_authentications"));
  EXPECT_EQ(login, screenOf(u"popup_singlesignon"));
}

// A box keeps its row whatever else is shown: the user ID at 42, the file name at 95, the password
// at 151. The screen of "lockedprint" therefore leaves the row at 95 empty instead of moving the
// password up.
TEST(PopupScreenText, JobTypeLayouts) {
  const std::string documentServer = jobTypeScreen(box("userid", 19, 42) + "," +
                                                   box("documentserver_filename", 19, 95) + "," +
                                                   box("documentserver_password", 19, 151, true) + "," +
                                                   box("username", 21, 206));
  // Shared by the four stored and store-and-print job types.
  const std::string stored =
      jobTypeScreen(box("userid", 19, 42) + "," + box("filename", 19, 95) + "," + box("password", 19, 151, true));
  // The screen is a std::string because the helpers put it together at run time.
  const struct {
    const char16_t* jobType;
    std::string screen;
  } cases[] = {
      {u"normalprint", jobTypeScreen(box("userid", 19, 42))},
      {u"sampleprint", jobTypeScreen(box("userid", 19, 42))},
      {u"lockedprint", jobTypeScreen(box("userid", 19, 42) + "," + box("password", 19, 151, true))},
      {u"holdprint", jobTypeScreen(box("userid", 19, 42) + "," + box("filename", 19, 95))},
      {u"storedprint", stored},
      {u"storedprintshared", stored},
      {u"storeandprint", stored},
      {u"storeandprintshared", stored},
      {u"documentserver", documentServer},
      {u"documentserverrgb", documentServer},
      // A job type the table does not list gets a dialog without screen text.
      {u"normal", ""},
  };
  for (const auto& c : cases) {
    // Names the job type in a failure message, as the rows share one check; the narrowing holds
    // for these ASCII names.
    SCOPED_TRACE(std::string(c.jobType, c.jobType + std::char_traits<char16_t>::length(c.jobType)));
    // The empty text expected for "normal" also shows that a dialog was made, since screenOf would
    // otherwise return "no dialog".
    EXPECT_EQ(c.screen, screenOf(u"popup_jobtype", c.jobType));
  }
  EXPECT_EQ(u"", JobTypeDialog::detailsKey(u""));
}

// The dialog's name carries the job type itself, not the layout it uses: "documentserverrgb"
// shares its screen with "documentserver" but has a name of its own.
TEST(PopupScreenText, EachKindMakesItsDialog) {
  const struct {
    const char16_t* kindName;
    const char16_t* jobType;
    const char16_t* dialogName;  // null: no dialog
  } cases[] = {
      {u"popup_jobtype", u"documentserverrgb", u"dialog_jobtype_documentserverrgb"},
      {u"popup_jobtype", u"unlisted", u"dialog_jobtype_unlisted"},
      {u"popup_jobtype", u"", nullptr},
      {u"popup_usercode", u"", u"dialog_usercode"},
      {u"popup_billingcode", u"", u"dialog_billingcode"},
      {u"popup_authentications", u"", u"dialog_authentication"},
      {u"popup_singlesignon", u"", u"dialog_authentication"},
      {u"popup_other", u"", nullptr},
      {u"POPUP_USERCODE", u"", nullptr},
  };
  for (const auto& c : cases) {
    JobTypeKind kind(c.jobType);
    // The dialogs are only made here, not run, so neither a gate item nor a database is needed.
    auto dialog = PopupDialog::create(c.kindName, GuiContext{}, kind);
    // A missing dialog ends the test here, and the rows that expect none skip the check of the
    // name.
    ASSERT_EQ(c.dialogName != nullptr, dialog != nullptr);
    if (dialog) {
      EXPECT_EQ(c.dialogName, dialog->getName());
    }
  }
  JobTypeKind kind(u"");
  // Both login kinds give the same name, so only the class of the object tells them apart.
  EXPECT_TRUE(std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_singlesignon", {}, kind)));
  EXPECT_FALSE(
      std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_authentications", {}, kind)));
}

}  // namespace
