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

// The lookups here read window_ and screen_, so a test has to call open() before it uses them.
// Sizes and positions in a definition compare directly with window rectangles, because no sheet
// has measured the dialog units.
class ScreenItems : public ScreenHostFixture {
 protected:
  RECT rectOf(const std::u16string& className, const std::u16string& text = u"") {
    return tesnav::ui::windowRect(find(window_, className, text));
  }
  // The screen's component of that class and name (any name when empty).
  std::shared_ptr<GuiComponent> component(const std::u16string& className, const std::u16string& name) {
    // The cast takes for granted that the root of a screen is a container. Both a screen without a
    // root and a name that is not found give null, so the tests assert the result before they use
    // its window.
    auto root = std::static_pointer_cast<GuiContainer>(screen_->root());
    return root ? root->findComponent(className, name) : nullptr;
  }
  // Walks the direct children of window_ in sibling order and does not go down into them. The
  // tests index the result by the order in which the definition lists its modules.
  std::vector<HWND> windowsOf(const std::u16string& className) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == className) found.push_back(child);
    return found;
  }
};

TEST_F(ScreenItems, AFeatureListBoxOffersTheOptionsAndSetsTheChosenOne) {
  FakeItem resolution{u"pickone", u"600", u"600"};
  resolution.options = {u"600", u"1200x600", u"1200"};
  // Of the three options this one cannot be chosen. It accounts for both later results: the list
  // holds 3 - 1 = 2 entries, and the item gets its balloon.
  resolution.unavailable = {u"1200"};
  caps_.items[u"resolution"] = resolution;
  // The second list names a feature that has no entry in caps_.items, which makes it the case of a
  // model lacking the feature.
  open(R"({"type": "Gui::ListBox::Feature", "name": "resolution", "params": {"x": 30, "y": 20, "width": 100,
                                                                            "height": 40}},
          {"type": "Gui::ListBox::Feature", "name": "missing", "params": {"x": 30, "y": 90, "width": 100,
                                                                         "height": 40}})");
  const std::vector<HWND> lists = windowsOf(u"ListBox");
  // The item of the missing feature still creates its list window and merely hides it, so two
  // lists are counted. The assert also stops the test before lists[1] is read from a shorter
  // vector.
  ASSERT_EQ(2u, lists.size());
  EXPECT_EQ(2u, tesnav::ui::items(lists[0]).size()) << "an option that cannot be chosen is left out";
  EXPECT_EQ(0, tesnav::ui::selection(lists[0]));
  EXPECT_EQ(40, tesnav::ui::windowRect(lists[0]).bottom - tesnav::ui::windowRect(lists[0]).top);
  // Index 1 counts within the entries that are left, 600 and 1200x600, so the database must
  // receive 1200x600.
  ASSERT_TRUE(tesnav::ui::selectItem(lists[0], 1));
  EXPECT_EQ(u"1200x600", caps_.items[u"resolution"].current);
  auto balloon = component(u"BalloonIconComponent", u"resolution");
  ASSERT_TRUE(balloon) << "an option that cannot be chosen gives the why-icon";
  EXPECT_TRUE(IsWindowVisible(balloon->getHwnd()));
  EXPECT_FALSE(IsWindowVisible(lists[1])) << "a feature the model lacks hides its whole item";
}

TEST_F(ScreenItems, AnEnumeratedTextListsItsEntriesOneALine) {
  // The two boxes differ in three ways: the first turns wordings off and leaves height and
  // scrolling to their defaults, while the second looks its entries up as wordings, sets a height
  // of 60 and turns both scroll directions off.
  open(R"({"type": "Gui::Text::Util::Enumerate", "name": "steps",
           "params": {"x": 10, "y": 10, "width": 100, "refer_wordings": false, "items": ["one", "two", "three"]}},
          {"type": "Gui::Text::Util::Enumerate", "name": "plain",
           "params": {"x": 10, "y": 50, "width": 100, "height": 60, "h_scroll": false, "v_scroll": false,
                      "items": ["key_one", "key_two"]}})");
  const std::vector<HWND> boxes = windowsOf(u"Edit");
  ASSERT_EQ(2u, boxes.size());
  // Each entry ends with a line break, the last one included, so three entries give three breaks
  // and not two.
  EXPECT_EQ(u"one\r\ntwo\r\nthree\r\n", tesnav::ui::text(boxes[0]));
  EXPECT_EQ(u"key_one\r\nkey_two\r\n", tesnav::ui::text(boxes[1])) << "an entry without a wording shows its key";
  // Without a height key the box is 22 units high, however many entries it lists.
  EXPECT_EQ(22, tesnav::ui::windowRect(boxes[0]).bottom - tesnav::ui::windowRect(boxes[0]).top);
  EXPECT_EQ(60, tesnav::ui::windowRect(boxes[1]).bottom - tesnav::ui::windowRect(boxes[1]).top);
  struct Case {
    HWND box;
    LONG_PTR scrollBits;
  };
  // By default a box has all four scroll bits, the bars as well as the automatic scrolling.
  // Turning off h_scroll and v_scroll must clear all four, so the expected value is 0.
  for (const Case& c : {Case{boxes[0], WS_HSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | ES_AUTOVSCROLL}, Case{boxes[1], 0}}) {
    const LONG_PTR style = GetWindowLongPtrW(c.box, GWL_STYLE);
    // The mask drops the unrelated style bits, so the comparison is exact for scrolling: an extra
    // bit fails as much as a missing one.
    EXPECT_EQ(c.scrollBits, style & (WS_HSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | ES_AUTOVSCROLL));
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(GetWindowLongPtrW(c.box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "the border drawn as a sunken edge";
  }
}

TEST_F(ScreenItems, TheRegisterShortcutButtonAlwaysHasItsBalloonAndNoItemFollower) {
  // The item has the same name as the button, and its fourth value is 1. A button that followed
  // the item of its name could be changed by it, which the last check rules out.
  caps_.items[u"register"] = {u"pickone", u"on", u"on", 1};
  // No balloon_mode is given, yet the balloon must be there.
  open(R"({"type": "Gui::PushButton::RegisterShortcut", "name": "register",
           "params": {"x": 40, "y": 50, "width": 60, "dialog_name": "dialog_shortcut_register"}})");
  auto balloon = component(u"BalloonIconComponent", u"register");
  ASSERT_TRUE(balloon) << "manual mode";
  // The balloon ends where the button begins: 40 - 18 = 22. With the same 18 units as its height
  // it is centred at 50 + (22 - 18) / 2 = 52.
  EXPECT_EQ(22, tesnav::ui::windowRect(balloon->getHwnd()).left);
  EXPECT_EQ(52, tesnav::ui::windowRect(balloon->getHwnd()).top) << "centred on the 22-unit button";
  auto button = component(u"PushButtonComponent", u"register");
  ASSERT_TRUE(button);
  EXPECT_TRUE(IsWindowEnabled(button->getHwnd())) << "an item of the button's name does not drive it";
}

TEST_F(ScreenItems, ADisplaySwitchShowsTheMemberOfTheFeaturesValue) {
  caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  // Both spellings of a member are covered: "off" names its module as a plain string, and
  // "@otherwise" wraps it in an object with a display key. The switch "idle" has no params at all
  // and must still build.
  open(R"({"type": "Gui::StaticText", "name": "one_sided", "params": {"x": 10, "y": 10, "width": 80}},
          {"type": "Gui::StaticText", "name": "two_sided", "params": {"x": 10, "y": 40, "width": 80}},
          {"type": "Control::DisplaySwitch", "name": "duplex",
           "params": {"members": {"off": "module::one_sided", "@otherwise": {"display": "module::two_sided"}}}},
          {"type": "Control::DisplaySwitch", "name": "idle"},
          {"type": "Gui::PushButton::Pure", "name": "both", "params": {"x": 10, "y": 70, "width": 60, "height": 22,
           "balloon_mode": "none", "actions": ["call::application.setValue", "duplex", "opentoleft"]}})");
  HWND one = find(window_, u"Static", u"one_sided"), two = find(window_, u"Static", u"two_sided");
  ASSERT_TRUE(one && two);
  // Two texts and one push button make 3. A switch that created a static or button window of its
  // own would raise the sum.
  EXPECT_EQ(3u, windowsOf(u"Static").size() + windowsOf(u"Button").size()) << "the switches add no control";
  EXPECT_TRUE(IsWindowVisible(one));
  EXPECT_FALSE(IsWindowVisible(two));
  // The button sets duplex to opentoleft, which is not among the members, so the switch falls back
  // to "@otherwise". The visibility is checked right after the click, so the switch must have
  // reacted by the time click returns.
  ASSERT_TRUE(tesnav::ui::click(find(window_, u"Button", u"both")));
  EXPECT_FALSE(IsWindowVisible(one));
  EXPECT_TRUE(IsWindowVisible(two)) << "a value without a member of its own shows \"@otherwise\"";
}

// A sheet window that counts the pages marked changed.
LRESULT CALLBACK sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The user data holds the address of the test's counter. It is still zero while the window is
  // being created, which does no harm because the pointer is followed for PSM_CHANGED alone.
  if (message == PSM_CHANGED) ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ScreenItems, AUsersChangeOfAControlMarksTheSheetChanged) {
  FakeItem copies{u"range", u"1", u"1", 0, 1, 999};
  caps_.items[u"copies"] = copies;
  caps_.items[u"tonersaving"] = {u"pickone", u"off", u"off"};
  caps_.items[u"tonersaving"].options = {u"off", u"on"};
  open(R"({"type": "Gui::CheckBox::Feature", "name": "tonersaving", "params": {"x": 10, "y": 10, "width": 80}},
          {"type": "Gui::SpinBox::Feature", "name": "copies", "params": {"x": 10, "y": 40, "width": 60}})");
  WNDCLASSW sheetClass{};
  sheetClass.lpfnWndProc = sheetProc;
  sheetClass.lpszClassName = u"TestSheet";
  RegisterClassW(&sheetClass);
  int changed = 0;
  HWND sheet = CreateWindowExW(0, u"TestSheet", u"sheet", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                               nullptr, nullptr);
  // The counter has to be in place before a control is used, since the first PSM_CHANGED already
  // writes through it.
  SetWindowLongPtrW(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&changed));
  // The screen was opened as a top-level window. It needs WS_CHILD before SetParent, because
  // GetParent reports the parent of a child window but the owner of a popup.
  SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetParent(window_, sheet);
  ASSERT_EQ(sheet, GetParent(window_));
  // The class name is changed after the window has its parent, so from here on the screen acts as
  // a page and its changes are reported to the sheet.
  screen_->kind = u"PropertyPage";
  ASSERT_TRUE(tesnav::ui::click(find(window_, u"Button", u"tonersaving")));
  EXPECT_EQ(u"on", caps_.items[u"tonersaving"].current);
  // Exactly 1 also shows that building the screen and moving it under the sheet did not count as
  // changes.
  EXPECT_EQ(1, changed) << "a check box the user clicked";
  tesnav::ui::spin(find(window_, u"msctls_updown32"), 1);
  // One step up takes the number from 1 to 2. The total then grows from 1 to 2, so a single step
  // must not notify the sheet a second time, for instance when the new number is written into the
  // box.
  EXPECT_EQ(u"2", caps_.items[u"copies"].current);
  EXPECT_EQ(2, changed) << "a number the user stepped";
  // The screen stops being a page before its windows go, so their destruction is not handled as
  // that of a page.
  screen_->kind = u"HostScreen";
  // Destroying the sheet destroys the child window_ with it, so the handle is cleared below to
  // keep TearDown from using one that is no longer valid. The sheet goes while the counter it
  // points to is still in scope.
  DestroyWindow(sheet);
  window_ = nullptr;
}

TEST_F(ScreenItems, ALockedPasswordPairShowsItsWhyIcon) {
  FakeItem password{u"string", u"", u"", 0, 4, 8, true};
  // The lock is what calls for the why-icon here. The definition asks for a picture through its
  // icon key but says nothing about a balloon.
  password.locked = 1;
  caps_.items[u"password"] = password;
  open(R"({"type": "Gui::EditBox::Confirm::Feature", "name": "password",
           "params": {"x": 30, "y": 20, "width": 100, "icon": {"x": 150, "y": 20, "width": 32, "height": 32}}})");
  auto balloon = component(u"BalloonIconComponent", u"password");
  ASSERT_TRUE(balloon);
  EXPECT_TRUE(IsWindowVisible(balloon->getHwnd()));
  // The place follows from the first box at 30, 20: 30 - 18 = 12 from the left and 20 + 2 = 22
  // from the top.
  EXPECT_EQ(12, tesnav::ui::windowRect(balloon->getHwnd()).left) << "left of the first box";
  EXPECT_EQ(22, tesnav::ui::windowRect(balloon->getHwnd()).top) << "two units lower";
  EXPECT_TRUE(component(u"ImageBoxComponent", u"password")) << "and its feature picture";
}

TEST_F(ScreenItems, LinesConfirmationPairsAndValueTextsTakeTheirPlaces) {
  caps_.items[u"password"] = {u"string", u"", u"", 0, 4, 8, true};
  caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  // Several keys are there to be ignored: the width and label of the line, and the height of 99 on
  // the password pair. The confirm object moves the second box alone, to y 50.
  open(R"({"type": "Gui::Line", "name": "rule", "params": {"x": 5, "y": 6, "length": 50, "vertical": true,
                                                           "width": 300, "label": "ignored"}},
          {"type": "Gui::EditBox::Confirm::Feature", "name": "password",
           "params": {"x": 10, "y": 20, "width": 100, "height": 99, "confirm": {"y": 50}}},
          {"type": "Gui::Text::CurrentValue", "name": "duplex", "params": {"x": 200, "y": 10, "width": 80}})");
  // An empty text matches any static control, and the line is found first because it leads the
  // definition.
  const RECT line = tesnav::ui::windowRect(find(window_, u"Static", u""));
  // A vertical line is 2 units wide and as high as its length, 50. A width of 300 here would mean
  // that the width key had been read.
  EXPECT_EQ(2, line.right - line.left);
  EXPECT_EQ(50, line.bottom - line.top);
  HWND first = find(window_, u"Edit");
  ASSERT_TRUE(first);
  // The search helper returns just the first match, so the second box is found by walking on
  // through the siblings and passing over captions between the two.
  HWND second = GetWindow(first, GW_HWNDNEXT);
  while (second && tesnav::ui::className(second) != u"Edit") second = GetWindow(second, GW_HWNDNEXT);
  ASSERT_TRUE(second);
  EXPECT_EQ(20, tesnav::ui::windowRect(first).top);
  EXPECT_EQ(22, tesnav::ui::windowRect(first).bottom - tesnav::ui::windowRect(first).top) << "no height key";
  EXPECT_EQ(50, tesnav::ui::windowRect(second).top);
  EXPECT_TRUE(find(window_, u"Static", u"password_confirmation")) << "the second caption is its own wording";
  HWND value = nullptr;
  // The control is recognised by its whole text, whatever its class: caption and value are two
  // lines of one window.
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (tesnav::ui::text(child) == u"duplex\r\noff") value = child;
  ASSERT_TRUE(value) << "the value text shows the caption line and the value";
  EXPECT_EQ(22, tesnav::ui::windowRect(value).bottom - tesnav::ui::windowRect(value).top);
}

TEST_F(ScreenItems, OkAndCancelStandOnlyInDialogsHelpAndRestoreDefaultsEverywhere) {
  // This screen is a property page, so its Ok button must not be created, while Help and both
  // RestoreDefaults buttons must be.
  open(R"({"type": "Gui::PushButton::Ok", "name": "ok", "params": {"x": 10, "y": 10, "width": 50}},
          {"type": "Gui::PushButton::Help", "name": "help", "params": {"x": 70, "y": 10, "width": 50}},
          {"type": "Gui::PushButton::RestoreDefaults", "name": "first", "params": {"x": 10, "y": 40, "width": 50}},
          {"type": "Gui::PushButton::RestoreDefaults", "name": "second", "params": {"x": 70, "y": 40, "width": 50}})");
  EXPECT_FALSE(find(window_, u"Button", u"ok"));
  HWND help = find(window_, u"Button", u"help");
  HWND first = find(window_, u"Button", u"first"), second = find(window_, u"Button", u"second");
  ASSERT_TRUE(help && first && second);
  EXPECT_NE(9, GetDlgCtrlID(help)) << "the sheet around a page has the help id";
  // Two buttons of the same type still need different ids, as WM_COMMAND identifies its sender by
  // id.
  EXPECT_NE(GetDlgCtrlID(first), GetDlgCtrlID(second));
  EXPECT_NE(GetDlgCtrlID(help), GetDlgCtrlID(first));

  define(u"dialog_buttons", R"({"type": "Screen::Dialog", "params": {"width": 180, "height": 90,
                                "context_help": false}, "modules": [
      {"type": "Gui::PushButton::Ok", "name": "ok", "params": {"x": 10, "y": 10, "width": 50}},
      {"type": "Gui::PushButton::Cancel", "name": "cancel", "params": {"x": 70, "y": 10, "width": 50}},
      {"type": "Gui::PushButton::Help", "name": "help", "params": {"x": 130, "y": 10, "width": 50}}]})");
  auto dialog = std::make_shared<SubDialog>(u"dialog_buttons", context_, window_);
  bool seen = false;
  // The callback must be registered before doModal, which does not return until the dialog closes.
  // The checks therefore run inside it, while the dialog is open.
  tesnav::ui::onModal(u"dialog_buttons", [&](HWND modal) {
    seen = true;
    HWND ok = find(modal, u"Button", u"ok"), cancel = find(modal, u"Button", u"cancel");
    // A missing button must still lead to closeBox. Leaving the callback without it would keep the
    // dialog open and doModal waiting.
    if (!ok || !cancel || !find(modal, u"Button", u"help")) {
      ADD_FAILURE() << "the three buttons";
      tesnav::ui::closeBox(modal);
      return;
    }
    EXPECT_EQ(IDOK, GetDlgCtrlID(ok));
    EXPECT_EQ(IDCANCEL, GetDlgCtrlID(cancel));
    EXPECT_EQ(9, GetDlgCtrlID(find(modal, u"Button", u"help")));
    // The low four bits of a button's style hold its type: BS_DEFPUSHBUTTON for Ok, and 0, the
    // plain push button, for Cancel.
    EXPECT_EQ(BS_DEFPUSHBUTTON, GetWindowLongPtrW(ok, GWL_STYLE) & 0xF);
    EXPECT_EQ(0, GetWindowLongPtrW(cancel, GWL_STYLE) & 0xF);
    EXPECT_FALSE(GetWindowLongPtrW(modal, GWL_STYLE) & DS_CONTEXTHELP);
    tesnav::ui::closeBox(modal);
  });
  dialog->doModal();
  // If the callback never ran, none of its expectations would have been checked, and the test
  // would pass without this line.
  EXPECT_TRUE(seen);
  EXPECT_EQ(180, dialog->width()) << "the dialog frame's size, 1:1 before a sheet measured the units";
  EXPECT_FALSE(dialog->getResult()) << "the close box runs Cancel";
}

TEST_F(ScreenItems, AnOpenDialogButtonOpensTheDialogOfTheFeaturesValue) {
  caps_.items[u"jobtype"] = {u"pickone", u"lockedprint", u"normalprint"};
  // Neither dialog has a wording, so its title is its definition name. That title is how the test
  // tells which one was opened.
  define(u"dialog_locked", R"({"type": "Screen::Dialog", "modules": []})");
  define(u"dialog_other", R"({"type": "Screen::Dialog", "modules": []})");
  // With dialog_names present, the single dialog_name must not be used. The name it gives has no
  // definition here.
  open(R"({"type": "Gui::PushButton::OpenDialog", "name": "open", "params": {"x": 10, "y": 10, "width": 60,
           "target": "jobtype", "dialog_name": "ignored",
           "dialog_names": {"lockedprint": "dialog_locked", "otherwise": "dialog_other"}}})");
  std::vector<std::u16string> opened;
  auto record = [&](HWND modal) {
    opened.push_back(tesnav::ui::text(modal));
    tesnav::ui::closeBox(modal);
  };
  // The filter accepts whichever dialog opens, so a wrong one is recorded and closed too instead
  // of holding up the click. It is registered again before the second click.
  tesnav::ui::onModal([](HWND) { return true; }, record);
  tesnav::ui::click(find(window_, u"Button", u"open"));
  // The value changes after the screen was built, so the button has to read it at the press.
  // normalprint has no entry of its own and leads to "otherwise".
  caps_.items[u"jobtype"].current = u"normalprint";
  tesnav::ui::onModal([](HWND) { return true; }, record);
  tesnav::ui::click(find(window_, u"Button", u"open"));
  EXPECT_EQ((std::vector<std::u16string>{u"dialog_locked", u"dialog_other"}), opened);
}

// A database whose device update the test watches (or makes fail).
class WatchedCaps : public FakeCapsDB {
 public:
  // The hook runs before the failure is thrown, so a test can look at the screen in the middle of
  // an update that then fails. An empty hook is skipped.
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
    // The context is pointed at the watched database before open() builds the screen from it. The
    // feature access is made anew for the same reason: the one from the base SetUp still reads
    // caps_.
    context_.metaData = &watchedMeta_;
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&watchedMeta_));
    context_.featureAccess = access_;
    define(u"dialog_bidi", R"({"type": "Screen::Dialog", "modules": []})");
    open(R"({"type": "Gui::StaticText", "name": "note"})");
  }
  // The communicator the factory makes for this screen.
  std::shared_ptr<BidiCommunicator> communicator() {
    // Builds the command by hand from the registry, with the two parameters it is given here under
    // the names "context" and "screen".
    auto params = std::make_shared<DI::Set::Hash>();
    params->add(std::make_shared<ObjectItem>(screen_->createScreenContext(), u"ScreenContext"), u"context");
    params->add(
        std::make_shared<ObjectItem>(std::static_pointer_cast<ScreenWindow>(screen_), ScreenType::kPropertyPage),
        u"screen");
    // The agent is kept in a member, so it stays alive while the test runs the communicator taken
    // from it.
    factory_ = repository_->registry()->lookupType(u"Command::BidiCommunication")(u"bidi", params);
    return factory_ ? std::static_pointer_cast<BidiCommunicator>(
                          std::static_pointer_cast<Coordinator>(factory_->getComponent()))
                    : nullptr;
  }
  WatchedCaps watched_;
  // It takes the address of watched_ and is declared after it. factory_ comes last, so it is
  // destroyed before both.
  FakeMetaData watchedMeta_{&watched_};
  std::shared_ptr<ComponentAgent> factory_;
};

TEST_F(DeviceQuery, TheScreenIsQuietDuringTheQueryAndGetsItsMessagesBackEvenAfterAFailure) {
  auto bidi = communicator();
  ASSERT_TRUE(bidi);
  bool busyDuring = false, dialogShown = false;
  watched_.during = [&] {
    busyDuring = screen_->busy();
    // The dialog is searched for from a null root and by title alone, as it is a window of its own
    // and not a child of the screen.
    dialogShown = tesnav::ui::find(nullptr, {u"", u"dialog_bidi", -1}) != nullptr;
  };
  bidi->run();
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(dialogShown) << "the dialog is shown while the printer is asked";
  EXPECT_FALSE(screen_->busy());
  EXPECT_FALSE(tesnav::ui::find(nullptr, {u"", u"dialog_bidi", -1})) << "and closed after";
  // From here on the update throws. run() has to keep the exception in and still end the busy
  // state; an exception that got out would fail the test before the last check.
  watched_.fails = true;
  bidi->run();
  EXPECT_FALSE(screen_->busy()) << "a printer that does not answer leaves the screen usable";
}

TEST_F(DeviceQuery, AButtonInvokesAOneOffCommandOfTheTypeItNames) {
  // SetUp has already opened a screen. Its window must go before open() overwrites window_ and
  // screen_, or it would stay behind with user data pointing to a released screen, and TearDown
  // would no longer know its handle.
  DestroyWindow(window_);
  open(R"({"type": "Gui::PushButton::Pure", "name": "ask", "params": {"x": 10, "y": 10, "width": 60, "height": 22,
           "balloon_mode": "none", "actions": ["call::application.invoke", "Command::BidiCommunication"]}},
          {"type": "Gui::PushButton::Pure", "name": "other", "params": {"x": 80, "y": 10, "width": 60, "height": 22,
           "balloon_mode": "none", "actions": ["call::application.invoke", "Gui::StaticText"]}})");
  int queries = 0;
  bool busyDuring = false;
  watched_.during = [&] {
    // Counting shows that one press leads to one update, which a plain flag could not tell from
    // two.
    ++queries;
    busyDuring = screen_->busy();
  };
  ASSERT_TRUE(tesnav::ui::click(find(window_, u"Button", u"ask")));
  EXPECT_EQ(1, queries) << "the printer is asked once a press";
  EXPECT_TRUE(busyDuring) << "with the screen's own commands around the query";
  EXPECT_FALSE(screen_->busy());
  // Gui::StaticText is a type the screens know but not a command. The press must be accepted and
  // leave the count at 1.
  ASSERT_TRUE(tesnav::ui::click(find(window_, u"Button", u"other")));
  EXPECT_EQ(1, queries) << "a type that is no command runs nothing";
}

}  // namespace
