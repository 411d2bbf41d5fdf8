// The print-time dialogs run as a user meets them: shown modally without
// owner while their gate item can be edited, the typed code reaching its
// setting on OK, Cancel leaving it, and single sign-on kept open under a
// warning until Windows accepts the account.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "FakeCapsDB.h"
#include "GuiPopupDialogLayer.h"
#include "LayoutRepository.h"
#include "PopupComponentTypes.h"
#include "PopupDialog.h"
#include "PopupKind.h"
#include "ScreenWindow.h"
#include "SingleSignOnDialog.h"
#include "tesnav/Identity.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// A text setting, empty unless a value is given; the tests rely on it being editable as it comes.
FakeItem stringItem(const std::u16string& value = {}) {
  FakeItem item(u"string", value, u"", 0, 0, 32);
  return item;
}

// A kind that answers "jobtype" with a fixed job type.
class JobTypeKind : public PopupKind {
 public:
  explicit JobTypeKind(std::u16string jobType) : PopupKind(u"popup_jobtype", nullptr, nullptr), jobType_(jobType) {}
  // For a name other than "jobtype" the value is emptied and the answer is false, so nothing left
  // over from the caller is taken for a job type.
  bool getValue(const std::u16string& name, std::u16string& value) override {
    value = name == u"jobtype" ? jobType_ : u"";
    return name == u"jobtype";
  }

 private:
  std::u16string jobType_;
};

// Checks the table behind PopupDialog::create by the names of the dialogs it makes. A job type
// without layout still gets a dialog, an empty one gets none, and a kind name in capitals is not
// found.
TEST(PopupDialogs, EachKindMakesItsDialog) {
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
    // An empty context is enough, as the dialog is made but not run and builds no screen.
    auto dialog = PopupDialog::create(c.kindName, GuiContext{}, kind);
    // Compared first, so that the rows with a null name pass without a dialog and a missing dialog
    // ends the test before its name is asked.
    ASSERT_EQ(c.dialogName != nullptr, dialog != nullptr);
    if (dialog) {
      EXPECT_EQ(c.dialogName, dialog->getName());
    }
  }
  // Login and single sign-on share their name and screen; only single sign-on checks the account.
  JobTypeKind kind(u"");
  EXPECT_TRUE(std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_singlesignon", {}, kind)));
  EXPECT_FALSE(std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_authentications", {}, kind)));
}

// The names are written out again instead of being taken from the table, so a row that is dropped
// or misspelt there fails here. A type added to the table needs its name added to this list to be
// covered.
TEST(PopupDialogs, TheRepositoryKnowsTheThirteenComponentTypesAndNoScreenFunctions) {
  LayoutRepository repository(nullptr, u"gui/layout");
  registerPopupComponentTypes(repository);
  ASSERT_TRUE(repository.registry());
  for (const char16_t* type :
       {u"Gui::EditBox::Feature", u"Gui::EditBox::Confirm::Feature", u"Gui::Line", u"Gui::StaticText", u"Gui::GroupBox",
        u"Gui::Frame", u"Screen::SubScreen", u"Screen::Dialog", u"Gui::PushButton::Pure", u"Gui::PushButton::Ok",
        u"Gui::PushButton::Cancel", u"Gui::PushButton::Help", u"Gui::PushButton::RestoreDefaults"})
    EXPECT_TRUE(repository.registry()->lookupType(type))
        << std::string(type, type + std::char_traits<char16_t>::length(type));
  EXPECT_FALSE(repository.registry()->lookupFunction(u"Screen::Dialog", u"help"));
  // What only the property sheets use is not there.
  EXPECT_FALSE(repository.registry()->lookupType(u"Gui::CheckBox::Feature"));
  EXPECT_FALSE(repository.registry()->lookupType(u"Screen::PropertyPage"));
}

// Runs the whole layer over a fake database. Each dialog is scripted before it opens, because
// showPopupDialog returns only after the dialog has been answered. The count of scripts that ran
// tells a dialog that was shown from one that was skipped, which the result alone cannot.
class PopupDialogRun : public ::testing::Test {
 protected:
  // Assigns every item anew, so calling it again brings back an erased item and undoes changed
  // flags.
  void SetUp() override {
    tesnav::ui::reset();
    tesnav::msgbox::reset();
    caps_.items[u"usercode"] = stringItem();
    caps_.items[u"billingcode"] = stringItem();
    caps_.items[u"loginusername"] = stringItem();
    caps_.items[u"loginpassword"] = stringItem();
    // The gate of both login kinds: were it missing, their dialogs would be skipped and count as
    // confirmed.
    caps_.items[u"btn_authentications"] = FakeItem(u"pickone", u"on", u"on");
  }
  // Scripts and identity live outside the fixture and would reach into the next test, so they are
  // undone first; endTest must then have nothing to report.
  void TearDown() override {
    tesnav::ui::clearModalScripts();
    tesnav::resetIdentity();
    EXPECT_TRUE(tesnav::ui::endTest().empty());
  }
  // Runs the kind's dialog; whether the user confirmed it.
  bool run(const std::u16string& kindName) {
    PopupKind kind(kindName, nullptr, nullptr);
    // Starts as the opposite of what the layer sets first, so a true can only come from the call.
    bool proceed = false;
    layer_.showPopupDialog(kindName, &meta_, kind, proceed);
    return proceed;
  }
  // While a dialog of that title is open: the action, counted.
  void onDialog(const std::u16string& title, std::function<void(HWND)> action) {
    // The action is captured by copy because it runs after onDialog has returned. The tests' own
    // lambdas hold locals by reference, which works as the dialog is run within the same test.
    tesnav::ui::onModal(title, [this, action](HWND dialog) {
      ++shown_;
      action(dialog);
    });
  }
  // Finds direct children of class Edit in sibling order, counted from 0: in the login dialog 0 is
  // the user name, 1 the password and 2 its confirmation. Past the last one the result is null,
  // which typeInto reports.
  static HWND edit(HWND dialog, int index) {
    std::vector<HWND> edits;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == u"Edit") edits.push_back(child);
    return index < static_cast<int>(edits.size()) ? edits[index] : nullptr;
  }
  // The click comes first to give the box the focus, as the typed text names no window. The
  // assertion leaves only this helper; the calling test goes on.
  static void typeInto(HWND box, const std::u16string& text) {
    ASSERT_TRUE(box);
    tesnav::ui::click(box);
    tesnav::ui::type(text);
  }
  // False when the dialog refuses the OK, as single sign-on does for a wrong password.
  static bool pressOk(HWND dialog) { return ScreenWindow::fromWindow(dialog)->pressOk(); }

  FakeCapsDB caps_;
  // Holds the address of caps_, so what a test changes in the items is what the dialogs find.
  FakeMetaData meta_{&caps_};
  GuiPopupDialogLayer layer_;
  int shown_ = 0;
};

// Each case departs from the editable item in one point, so that each condition of gateOpen is met
// alone.
TEST_F(PopupDialogRun, TheGateItemDecidesWhetherTheDialogShows) {
  const struct {
    const char* what;
    std::function<void(FakeCapsDB&)> change;
    bool shows;
  } cases[] = {
      {"editable", [](FakeCapsDB&) {}, true},
      {"missing", [](FakeCapsDB& caps) { caps.items.erase(u"usercode"); }, false},
      {"hidden", [](FakeCapsDB& caps) { caps.items[u"usercode"].hidden = 1; }, false},
      {"disabled", [](FakeCapsDB& caps) { caps.items[u"usercode"].disabled = 1; }, false},
      {"locked", [](FakeCapsDB& caps) { caps.items[u"usercode"].locked = 1; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in each round, as gtest calls it once per test and the change of the round before
    // would remain in caps_.
    SetUp();
    shown_ = 0;
    c.change(caps_);
    onDialog(u"dialog_usercode", [](HWND dialog) {
      // The dialog takes the focus so that the Escape key reaches it.
      SetFocus(dialog);
      tesnav::ui::key(VK_ESCAPE);
    });
    // Shown, it is cancelled; kept hidden, it counts as confirmed.
    EXPECT_EQ(!c.shows, run(u"popup_usercode"));
    // The result true would also fit a dialog that was shown and confirmed; the count settles that
    // none was.
    EXPECT_EQ(c.shows ? 1 : 0, shown_);
    // In the four cases that show nothing the script has not run and would still be waiting in the
    // next round.
    tesnav::ui::clearModalScripts();
  }
}

// Takes both ways out with a typed code: the user code must arrive in the database, the billing
// code must not.
TEST_F(PopupDialogRun, OkAppliesTheTypedCodeAndCancelLeavesIt) {
  HWND seen = nullptr;
  onDialog(u"dialog_usercode", [&](HWND dialog) {
    seen = dialog;
    EXPECT_FALSE(GetParent(dialog)) << "no owner";
    // Without an owner the dialog is centred on the desktop.
    const RECT r = tesnav::ui::windowRect(dialog);
    // The tolerance of 2 pixels takes up halves lost in whole-number division: edges at 100 and
    // 443 give the middle 271, not 271.5.
    EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 2);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 2);
    typeInto(edit(dialog, 0), u"4711");
    EXPECT_TRUE(pressOk(dialog));
  });
  EXPECT_TRUE(run(u"popup_usercode"));
  // A closed gate would give true as well, so this shows that the dialog did open.
  EXPECT_TRUE(seen);
  EXPECT_EQ(u"4711", caps_.items[u"usercode"].current);

  onDialog(u"dialog_billingcode", [&](HWND dialog) {
    typeInto(edit(dialog, 0), u"B-1");
    // Closing the window counts as Cancel: run gives false and the typed "B-1" does not reach the
    // setting.
    tesnav::ui::closeBox(dialog);
  });
  EXPECT_FALSE(run(u"popup_billingcode"));
  EXPECT_EQ(u"", caps_.items[u"billingcode"].current);
}

// Calls the layer directly, because run makes a plain PopupKind and these cases need a kind with a
// chosen job type.
TEST_F(PopupDialogRun, AJobTypeWithoutLayoutOpensWithoutControlsAndCanOnlyBeCancelled) {
  JobTypeKind kind(u"unlisted");
  bool empty = false;
  onDialog(u"dialog_jobtype_unlisted", [&](HWND dialog) {
    // Looked at inside the script, while the window still exists; the check follows after the run.
    empty = !GetWindow(dialog, GW_CHILD);
    tesnav::ui::closeBox(dialog);
  });
  // True beforehand, so the false expected below must have been written by the call.
  bool proceed = true;
  layer_.showPopupDialog(u"popup_jobtype", &meta_, kind, proceed);
  EXPECT_FALSE(proceed);
  EXPECT_EQ(1, shown_);
  EXPECT_TRUE(empty);

  // Without a job type there is no dialog, and the pop-up counts as confirmed.
  JobTypeKind none(u"");
  // The false of the first run is still in proceed, so the true expected next is this call's own
  // answer.
  layer_.showPopupDialog(u"popup_jobtype", &meta_, none, proceed);
  EXPECT_TRUE(proceed);
  // Still 1: the second call opened nothing.
  EXPECT_EQ(1, shown_);
}

// Plays two attempts within one modal run: a wrong password is refused with a warning, then the
// right one closes the dialog.
TEST_F(PopupDialogRun, SingleSignOnStaysOpenUnderItsWarningUntilTheAccountIsAccepted) {
  tesnav::Identity id = tesnav::currentIdentity();
  id.user = u"alice";
  id.domain.clear();
  // The one account on the simulated Windows is alice with the password "secret", given without a
  // domain like the current user.
  id.accounts = {{u"alice", u"", u"secret"}};
  tesnav::setIdentity(id);
  tesnav::msgbox::Record warning;
  // Set up before the run, since the box appears in the middle of the first pressOk; it is
  // answered with OK and its record kept for the checks.
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& box) { warning = box; });
  std::vector<bool> answers;
  onDialog(u"dialog_authentication", [&](HWND dialog) {
    typeInto(edit(dialog, 0), u"alice");
    // Password and confirmation are typed alike, so the refusal comes from the account check and
    // not from two entries that differ.
    typeInto(edit(dialog, 1), u"wrong");
    typeInto(edit(dialog, 2), u"wrong");
    answers.push_back(pressOk(dialog));
    // The rest of the script works on this window, so it stops here if the window is gone.
    ASSERT_TRUE(IsWindow(dialog)) << "stays open";
    EXPECT_EQ(UINT(MB_OK | MB_ICONWARNING), warning.flags);
    EXPECT_EQ(dialog, warning.owner);
    EXPECT_EQ(u"alice", tesnav::ui::text(edit(dialog, 0))) << "the entries are kept";
    for (int box : {1, 2}) {
      // Emptied first, as the refused password is still in the box and the new one is to stand
      // alone.
      SetWindowTextW(edit(dialog, box), u"");
      typeInto(edit(dialog, box), u"secret");
    }
    answers.push_back(pressOk(dialog));
  });
  EXPECT_TRUE(run(u"popup_singlesignon"));
  // The first press was refused, the second accepted.
  EXPECT_EQ((std::vector<bool>{false, true}), answers);
  EXPECT_EQ(u"alice", caps_.items[u"loginusername"].current);
  // One record in all: the accepted attempt showed no box.
  EXPECT_EQ(1u, tesnav::msgbox::records().size());
}

}  // namespace
