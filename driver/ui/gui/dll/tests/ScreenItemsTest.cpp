// The items of screens built from definitions: lines, the password pair,
// the value text, dialog buttons by their screens, open-dialog buttons by a
// feature's value, and the device query keeping its screen quiet.
#include <gtest/gtest.h>

#include <stdexcept>

#include "BidiCommunicator.h"
#include "GuiContainer.h"
#include "ScreenHostFixture.h"
#include "SubDialog.h"
#include "tesnav/MessageBoxLog.h"

namespace {

class ScreenItems : public ScreenHostFixture {
 protected:
  RECT rectOf(const std::u16string& className, const std::u16string& text = u"") {
    return tesnav::ui::windowRect(find(window_, className, text));
  }
};

TEST_F(ScreenItems, LinesConfirmationPairsAndValueTextsTakeTheirPlaces) {
  caps_.items[u"password"] = {u"string", u"", u"", 0, 4, 8, true};
  caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  open(R"({"type": "Gui::Line", "name": "rule", "params": {"x": 5, "y": 6, "length": 50, "vertical": true,
                                                           "width": 300, "label": "ignored"}},
          {"type": "Gui::EditBox::Confirm::Feature", "name": "password",
           "params": {"x": 10, "y": 20, "width": 100, "height": 99, "confirm": {"y": 50}}},
          {"type": "Gui::Text::CurrentValue", "name": "duplex", "params": {"x": 200, "y": 10, "width": 80}})");
  const RECT line = tesnav::ui::windowRect(find(window_, u"Static", u""));
  EXPECT_EQ(2, line.right - line.left);
  EXPECT_EQ(50, line.bottom - line.top);
  HWND first = find(window_, u"Edit");
  ASSERT_TRUE(first);
  HWND second = GetWindow(first, GW_HWNDNEXT);
  while (second && tesnav::ui::className(second) != u"Edit") second = GetWindow(second, GW_HWNDNEXT);
  ASSERT_TRUE(second);
  EXPECT_EQ(20, tesnav::ui::windowRect(first).top);
  EXPECT_EQ(22, tesnav::ui::windowRect(first).bottom - tesnav::ui::windowRect(first).top) << "no height key";
  EXPECT_EQ(50, tesnav::ui::windowRect(second).top);
  EXPECT_TRUE(find(window_, u"Static", u"password_confirmation")) << "the second caption is its own wording";
  HWND value = nullptr;
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (tesnav::ui::text(child) == u"duplex\r\noff") value = child;
  ASSERT_TRUE(value) << "the value text shows the caption line and the value";
  EXPECT_EQ(22, tesnav::ui::windowRect(value).bottom - tesnav::ui::windowRect(value).top);
}

TEST_F(ScreenItems, DialogButtonsStandOnlyInDialogsAndRestoreDefaultsEverywhere) {
  open(R"({"type": "Gui::PushButton::Ok", "name": "ok", "params": {"x": 10, "y": 10, "width": 50}},
          {"type": "Gui::PushButton::Help", "name": "help", "params": {"x": 70, "y": 10, "width": 50}},
          {"type": "Gui::PushButton::RestoreDefaults", "name": "first", "params": {"x": 10, "y": 40, "width": 50}},
          {"type": "Gui::PushButton::RestoreDefaults", "name": "second", "params": {"x": 70, "y": 40, "width": 50}})");
  EXPECT_FALSE(find(window_, u"Button", u"ok"));
  EXPECT_FALSE(find(window_, u"Button", u"help"));
  HWND first = find(window_, u"Button", u"first"), second = find(window_, u"Button", u"second");
  ASSERT_TRUE(first && second);
  EXPECT_NE(GetDlgCtrlID(first), GetDlgCtrlID(second));

  define(u"dialog_buttons", R"({"type": "Screen::Dialog", "params": {"width": 180, "height": 90,
                                "context_help": false}, "modules": [
      {"type": "Gui::PushButton::Ok", "name": "ok", "params": {"x": 10, "y": 10, "width": 50}},
      {"type": "Gui::PushButton::Cancel", "name": "cancel", "params": {"x": 70, "y": 10, "width": 50}},
      {"type": "Gui::PushButton::Help", "name": "help", "params": {"x": 130, "y": 10, "width": 50}}]})");
  auto dialog = std::make_shared<SubDialog>(u"dialog_buttons", context_, window_);
  bool seen = false;
  tesnav::ui::onModal(u"dialog_buttons", [&](HWND modal) {
    seen = true;
    HWND ok = find(modal, u"Button", u"ok"), cancel = find(modal, u"Button", u"cancel");
    if (!ok || !cancel || !find(modal, u"Button", u"help")) {
      ADD_FAILURE() << "the three buttons";
      tesnav::ui::closeBox(modal);
      return;
    }
    EXPECT_EQ(IDOK, GetDlgCtrlID(ok));
    EXPECT_EQ(IDCANCEL, GetDlgCtrlID(cancel));
    EXPECT_EQ(9, GetDlgCtrlID(find(modal, u"Button", u"help")));
    EXPECT_EQ(BS_DEFPUSHBUTTON, GetWindowLongPtrW(ok, GWL_STYLE) & 0xF);
    EXPECT_EQ(0, GetWindowLongPtrW(cancel, GWL_STYLE) & 0xF);
    EXPECT_FALSE(GetWindowLongPtrW(modal, GWL_STYLE) & DS_CONTEXTHELP);
    tesnav::ui::closeBox(modal);
  });
  dialog->doModal();
  EXPECT_TRUE(seen);
  EXPECT_EQ(180, dialog->width()) << "the dialog frame's size, 1:1 before a sheet measured the units";
  EXPECT_FALSE(dialog->getResult()) << "the close box runs Cancel";
}

TEST_F(ScreenItems, AnOpenDialogButtonOpensTheDialogOfTheFeaturesValue) {
  caps_.items[u"jobtype"] = {u"pickone", u"lockedprint", u"normalprint"};
  define(u"dialog_locked", R"({"type": "Screen::Dialog", "modules": []})");
  define(u"dialog_other", R"({"type": "Screen::Dialog", "modules": []})");
  open(R"({"type": "Gui::PushButton::OpenDialog", "name": "open", "params": {"x": 10, "y": 10, "width": 60,
           "target": "jobtype", "dialog_name": "ignored",
           "dialog_names": {"lockedprint": "dialog_locked", "otherwise": "dialog_other"}}})");
  std::vector<std::u16string> opened;
  auto record = [&](HWND modal) {
    opened.push_back(tesnav::ui::text(modal));
    tesnav::ui::closeBox(modal);
  };
  tesnav::ui::onModal([](HWND) { return true; }, record);
  tesnav::ui::click(find(window_, u"Button", u"open"));
  caps_.items[u"jobtype"].current = u"normalprint";
  tesnav::ui::onModal([](HWND) { return true; }, record);
  tesnav::ui::click(find(window_, u"Button", u"open"));
  EXPECT_EQ((std::vector<std::u16string>{u"dialog_locked", u"dialog_other"}), opened);
}

// A database whose device update the test watches (or makes fail).
class WatchedCaps : public FakeCapsDB {
 public:
  uint32_t doUpdateNow() override {
    if (during) during();
    if (fails) throw std::runtime_error("no answer");
    return FakeCapsDB::doUpdateNow();
  }
  std::function<void()> during;
  bool fails = false;
};

class DeviceQuery : public ScreenHostFixture {
 protected:
  void SetUp() override {
    ScreenHostFixture::SetUp();
    context_.metaData = &watchedMeta_;
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&watchedMeta_));
    context_.featureAccess = access_;
    define(u"dialog_bidi", R"({"type": "Screen::Dialog", "modules": []})");
    open(R"({"type": "Gui::StaticText", "name": "note"})");
  }
  // The communicator the factory makes for this screen.
  std::shared_ptr<BidiCommunicator> communicator() {
    auto params = std::make_shared<DI::Set::Hash>();
    params->add(std::make_shared<ObjectItem>(screen_->createScreenContext(), u"ScreenContext"), u"context");
    params->add(
        std::make_shared<ObjectItem>(std::static_pointer_cast<ScreenWindow>(screen_), ScreenType::kPropertyPage),
        u"screen");
    factory_ = repository_->registry()->lookupType(u"Command::BidiCommunication")(u"bidi", params);
    return factory_ ? std::static_pointer_cast<BidiCommunicator>(
                          std::static_pointer_cast<Coordinator>(factory_->getComponent()))
                    : nullptr;
  }
  WatchedCaps watched_;
  FakeMetaData watchedMeta_{&watched_};
  std::shared_ptr<ComponentAgent> factory_;
};

TEST_F(DeviceQuery, TheScreenIsQuietDuringTheQueryAndGetsItsMessagesBackEvenAfterAFailure) {
  auto bidi = communicator();
  ASSERT_TRUE(bidi);
  bool busyDuring = false, dialogShown = false;
  watched_.during = [&] {
    busyDuring = screen_->busy();
    dialogShown = tesnav::ui::find(nullptr, {u"", u"dialog_bidi", -1}) != nullptr;
  };
  bidi->run();
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(dialogShown) << "the dialog is shown while the printer is asked";
  EXPECT_FALSE(screen_->busy());
  EXPECT_FALSE(tesnav::ui::find(nullptr, {u"", u"dialog_bidi", -1})) << "and closed after";
  watched_.fails = true;
  bidi->run();
  EXPECT_FALSE(screen_->busy()) << "a printer that does not answer leaves the screen usable";
}

}  // namespace
