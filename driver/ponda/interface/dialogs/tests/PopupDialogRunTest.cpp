// The print-time dialogs run as a user meets them: shown modally without
// owner while their gate item can be edited, the typed code reaching its
// setting on OK, Cancel leaving it.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeCapsDB.h"
#include "GuiPopupDialogLayer.h"
#include "PopupDialog.h"
#include "PopupKind.h"
#include "ScreenWindow.h"
#include "SingleSignOnDialog.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

FakeItem stringItem(const std::u16string& value = {}) {
  FakeItem item(u"string", value, u"", 0, 0, 32);
  return item;
}

// A kind that answers "jobtype" with a fixed job type.
class JobTypeKind : public PopupKind {
 public:
  explicit JobTypeKind(std::u16string jobType) : PopupKind(u"popup_jobtype", nullptr, nullptr), jobType_(jobType) {}
  bool getValue(const std::u16string& name, std::u16string& value) override {
    value = name == u"jobtype" ? jobType_ : u"";
    return name == u"jobtype";
  }

 private:
  std::u16string jobType_;
};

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
    auto dialog = PopupDialog::create(c.kindName, GuiContext{}, kind);
    ASSERT_EQ(c.dialogName != nullptr, dialog != nullptr);
    if (dialog) {
      EXPECT_EQ(c.dialogName, dialog->getName());
    }
  }
  // Login and single sign-on share their name and screen; only single sign-on checks the account.
  JobTypeKind kind(u"");
  EXPECT_TRUE(std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_singlesignon", {}, kind)));
  EXPECT_FALSE(
      std::dynamic_pointer_cast<SingleSignOnDialog>(PopupDialog::create(u"popup_authentications", {}, kind)));
}

class PopupDialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::ui::reset();
    caps_.items[u"usercode"] = stringItem();
    caps_.items[u"billingcode"] = stringItem();
    caps_.items[u"loginusername"] = stringItem();
    caps_.items[u"loginpassword"] = stringItem();
    caps_.items[u"btn_authentications"] = FakeItem(u"pickone", u"on", u"on");
  }
  void TearDown() override {
    tesnav::ui::clearModalScripts();
    EXPECT_TRUE(tesnav::ui::endTest().empty());
  }
  // Runs the kind's dialog; whether the user confirmed it.
  bool run(const std::u16string& kindName) {
    PopupKind kind(kindName, nullptr, nullptr);
    bool proceed = false;
    layer_.showPopupDialog(kindName, &meta_, kind, proceed);
    return proceed;
  }
  // While a dialog of that title is open: the action, counted.
  void onDialog(const std::u16string& title, std::function<void(HWND)> action) {
    tesnav::ui::onModal(title, [this, action](HWND dialog) {
      ++shown_;
      action(dialog);
    });
  }
  static HWND edit(HWND dialog, int index) {
    std::vector<HWND> edits;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == u"Edit") edits.push_back(child);
    return index < static_cast<int>(edits.size()) ? edits[index] : nullptr;
  }
  static void typeInto(HWND box, const std::u16string& text) {
    ASSERT_TRUE(box);
    tesnav::ui::click(box);
    tesnav::ui::type(text);
  }
  static bool pressOk(HWND dialog) { return ScreenWindow::fromWindow(dialog)->pressOk(); }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  GuiPopupDialogLayer layer_;
  int shown_ = 0;
};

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
    SetUp();
    shown_ = 0;
    c.change(caps_);
    onDialog(u"dialog_usercode", [](HWND dialog) {
      SetFocus(dialog);
      tesnav::ui::key(VK_ESCAPE);
    });
    // Shown, it is cancelled; kept hidden, it counts as confirmed.
    EXPECT_EQ(!c.shows, run(u"popup_usercode"));
    EXPECT_EQ(c.shows ? 1 : 0, shown_);
    tesnav::ui::clearModalScripts();
  }
}

TEST_F(PopupDialogRun, OkAppliesTheTypedCodeAndCancelLeavesIt) {
  HWND seen = nullptr;
  onDialog(u"dialog_usercode", [&](HWND dialog) {
    seen = dialog;
    EXPECT_FALSE(GetParent(dialog)) << "no owner";
    typeInto(edit(dialog, 0), u"4711");
    EXPECT_TRUE(pressOk(dialog));
  });
  EXPECT_TRUE(run(u"popup_usercode"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(u"4711", caps_.items[u"usercode"].current);

  onDialog(u"dialog_billingcode", [&](HWND dialog) {
    typeInto(edit(dialog, 0), u"B-1");
    tesnav::ui::closeBox(dialog);
  });
  EXPECT_FALSE(run(u"popup_billingcode"));
  EXPECT_EQ(u"", caps_.items[u"billingcode"].current);
}

}  // namespace
