// Balloon help: when the icon shows (the item, or a watched option, disabled
// or locked; automatic icons while their group is disabled), and what a
// click writes at ".balloon_message" in the system's wordings before the
// command that opens the dialog runs; the icons stay drawn after a click.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "BalloonCoordinator.h"
#include "BalloonIconComponent.h"
#include "BmpImage.h"
#include "Command.h"
#include "ControlFixture.h"
#include "GuiContainer.h"
#include "JsonHelper.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "SampleWordings.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

// Constraint records as the database hands them out, kept by the test.
class Records {
 public:
  // Links the conditions in the order given; each must hold a name, an operator and a value. The
  // next constraint must already exist, so a chain is written from its tail inwards.
  CdbConstraintRecord* constraint(bool held, std::vector<std::vector<std::u16string>> conditions,
                                  CdbConstraintRecord* next = nullptr) {
    auto& c = constraints_.emplace_back(std::make_unique<CdbConstraintRecord>());
    c->held = held ? 1 : 0;
    c->next = next;
    // Points at the slot the next record goes into, first the constraint's head and then the last
    // condition's next field, so the first condition needs no special case.
    CdbConditionRecord** link = &c->conditions;
    for (auto& condition : conditions) {
      auto& r = conditions_.emplace_back(std::make_unique<CdbConditionRecord>());
      r->name = text(condition[0]);
      r->op = text(condition[1]);
      r->value = text(condition[2]);
      *link = r.get();
      link = &r->next;
    }
    return c.get();
  }
  // Chained like the constraints: the following option is passed in ready-made, and the nested
  // calls in the tests read in list order.
  CdbPickOneRecord* option(const std::u16string& name, uint32_t disabled, uint32_t locked,
                           CdbConstraintRecord* constraints, CdbPickOneRecord* next = nullptr) {
    auto& o = options_.emplace_back(std::make_unique<CdbPickOneRecord>());
    o->name = text(name);
    o->disabled = disabled;
    o->locked = locked;
    o->constraints = constraints;
    o->next = next;
    return o.get();
  }
  // Returned by value, while the records it points to stay owned by this object. Giving options
  // makes it a pick-one item whose kindRecord is the first option; without them it is a string
  // item.
  CdbItemRecord item(uint32_t disabled, uint32_t locked, CdbConstraintRecord* constraints,
                     CdbPickOneRecord* options = nullptr) {
    CdbItemRecord record{};
    record.kind = text(options ? u"pickone" : u"string");
    record.disabled = disabled;
    record.locked = locked;
    record.constraints = constraints;
    record.kindRecord = options;
    return record;
  }

 private:
  // Hands out a pointer into a stored copy, so the copy must never move.
  char16_t* text(const std::u16string& value) { return texts_.emplace_back(value).data(); }
  // Held through unique_ptr so that records keep their addresses when the vectors grow; the lists
  // link them by raw pointer.
  std::vector<std::unique_ptr<CdbConstraintRecord>> constraints_;
  std::vector<std::unique_ptr<CdbConditionRecord>> conditions_;
  std::vector<std::unique_ptr<CdbPickOneRecord>> options_;
  // A deque leaves existing strings in place when one is added at the end. A vector would move
  // them, and short strings keep their characters inside the object.
  std::deque<std::u16string> texts_;
};

// Sets up a page of balloon icons over the fixture's model and screen, with storage in which the
// clicks' messages can be read back. Tests describe items in caps_, add icons with balloon(), call
// updateText on the page and notifyUpdate on the model, and then look at visibility, written lines
// or pixels.
class Balloons : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    meta_.lang = wordings_.lang();
    // The expected lines are worded text, so nothing below makes sense without the wordings.
    ASSERT_NE(nullptr, meta_.lang);
    storage_ = LocalStorage::create(u"Tesnav Driver", u"balloons", &base_);
    // A plain pointer: page_ stays the owner.
    root() = page_.get();
  }
  // Makes an icon and its coordinator and adds the icon to the page. Without an option the
  // coordinator stands for the whole item, with one it stands for that option alone. The order of
  // calls gives the index used in icons_ and shown().
  std::shared_ptr<BalloonCoordinator> balloon(const std::u16string& name, bool watchOptions,
                                              const std::u16string& option = u"", int32_t y = 0,
                                              HWND parent = nullptr) {
    auto coordinator =
        option.empty()
            ? BalloonCoordinator::create(name, model_, screen_, &meta_, storage_, opened(), watchOptions)
            : BalloonCoordinator::createForBalloon(name, option, model_, screen_, &meta_, storage_, opened());
    auto icon = BalloonIconComponent::create(name, {0, y, 17, 17, 0}, parent ? parent : screen_, coordinator, pool_,
                                             &meta_, storage_, watchOptions);
    // The icon is created with its coordinator, so the way back can only be set afterwards.
    coordinator->setIcon(icon);
    coordinators_.push_back(coordinator);
    icons_.push_back(icon);
    page_->addChild(icon);
    return coordinator;
  }
  // Counts the openings; the dialog itself, a window over the page, shows
  // and goes while the command runs.
  std::shared_ptr<CommandBinding> opened() {
    // The command is bound to keepAlive_, which lives as long as the test object. Pumping messages
    // while the popup is up lets it really cover the icons, so that they have to be repainted once
    // it is gone.
    return bindCommand(makeShared(new TargetCommand([this](const AnyRef&) {
                         ++opened_;
                         HWND dialog = CreateWindowExW(0, u"Static", u"why", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150,
                                                       screen_, nullptr, nullptr, nullptr);
                         tesnav::ui::pumpUntilIdle();
                         DestroyWindow(dialog);
                       })),
                       keepAlive_);
  }
  // IsWindowVisible also requires visible parents, so a hidden page would count as a hidden icon.
  bool shown(size_t index) { return IsWindowVisible(icons_.at(index)->getHwnd()) != 0; }
  // Reads the temporary document, where a click leaves its lines, and not a stored file.
  std::vector<std::u16string> written() { return readStringChildren(storage_->tempDocument, u".balloon_message"); }

  SampleWordings wordings_;
  // Declared before storage_, which is given its address, so it is destroyed after it.
  FolderStorageFileAccess base_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<GuiContainer> page_ = GuiContainer::create(u"page", nullptr);
  std::vector<std::shared_ptr<BalloonCoordinator>> coordinators_;
  std::vector<std::shared_ptr<BalloonIconComponent>> icons_;
  // The value means nothing; the command only needs an object to be bound to.
  std::shared_ptr<int> keepAlive_ = std::make_shared<int>(0);
  int opened_ = 0;
  Records records_;
};

TEST_F(Balloons, CoordinatedIconsShowWhileTheItemOrAWatchedOptionIsHeld) {
  caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  caps_.items[u"duplex"].options = {u"off", u"opentoleft", u"opentotop"};
  caps_.items[u"copies"] = {u"range", u"1", u"1"};
  balloon(u"duplex", true);                // 0: the item and its options
  balloon(u"duplex", true, u"opentotop");  // 1: one option
  balloon(u"copies", true);                // 2: not a pick-one item
  balloon(u"nothing", true);               // 3: not in the model
  page_->updateText();
  // One state of the model and the icons expected in it, one character for each of the icons 0 to
  // 2, with x for shown.
  struct Case {
    std::set<std::u16string> unavailable;
    uint32_t disabled, locked, copiesDisabled;
    const char* shown;
  };
  // Holding back opentoleft shows icon 0 alone, because icon 1 watches only opentotop. Disabling
  // or locking the whole item shows both, and copies shows its icon only when it is itself
  // disabled, in the last row.
  const Case cases[] = {{{}, 0, 0, 0, "---"},
                        {{u"opentoleft"}, 0, 0, 0, "x--"},
                        {{u"opentotop"}, 0, 0, 0, "xx-"},
                        {{}, 1, 0, 0, "xx-"},
                        {{}, 0, 1, 1, "xxx"}};
  for (const Case& c : cases) {
    caps_.items[u"duplex"].unavailable = c.unavailable;
    caps_.items[u"duplex"].disabled = c.disabled;
    caps_.items[u"duplex"].locked = c.locked;
    caps_.items[u"copies"].disabled = c.copiesDisabled;
    // The icons follow the model only when told, so each changed state has to be announced before
    // looking.
    model_->notifyUpdate();
    std::string seen;
    for (size_t i = 0; i < 3; ++i) seen += shown(i) ? 'x' : '-';
    EXPECT_EQ(c.shown, seen);
    // An item the model does not know never gets an icon, whatever the others do.
    EXPECT_FALSE(shown(3));
  }
  EXPECT_EQ(u"Duplex Printing (why?)", tesnav::ui::text(icons_[0]->getHwnd()));
}

TEST_F(Balloons, AnAutomaticIconShowsWhileItsGroupIsDisabled) {
  auto group = GuiContainer::create(u"jobname", screen_);
  // The last argument turns off watching, so the icon depends on the group it is added to and not
  // on the item's state in the model.
  auto coordinator = BalloonCoordinator::create(u"jobname", model_, screen_, &meta_, storage_, opened(), false);
  auto icon =
      BalloonIconComponent::create(u"jobname", {0, 0, 17, 17, 0}, screen_, coordinator, pool_, &meta_, storage_, false);
  group->addChild(icon);
  page_->addChild(group);
  // Starts from a known state, so the change seen below comes from setDisabled alone.
  group->setEnabled();
  page_->updateText();
  EXPECT_FALSE(IsWindowVisible(icon->getHwnd()));
  group->setDisabled();
  EXPECT_TRUE(IsWindowVisible(icon->getHwnd()));
  // The icon must stay clickable inside its disabled group, or nobody could ask for the reason.
  EXPECT_TRUE(IsWindowEnabled(icon->getHwnd()));
  icon->hideIcon();  // the coordinator's say does not count for it
  EXPECT_TRUE(IsWindowVisible(icon->getHwnd()));
}

TEST_F(Balloons, AClickWritesTheReasonsAndOpensTheDialog) {
  caps_.items[u"duplex"] = {u"pickone", u"off", u"off"};
  caps_.items[u"duplex"].options = {u"off", u"opentoleft", u"opentotop"};
  // Held back as well, yet it adds no line to the expected text; only the locked option does.
  caps_.items[u"duplex"].unavailable = {u"opentoleft"};  // no reason the database states
  caps_.items[u"duplex"].lockedOptions = {u"opentotop"};
  balloon(u"duplex", true);
  page_->updateText();
  model_->notifyUpdate();
  // A plain string in the place where the list goes. The exact comparison below shows that the
  // click replaces it and does not add to it.
  storage_->tempDocument["balloon_message"] = "left from before";
  ASSERT_TRUE(tesnav::ui::click(icons_[0]->getHwnd()));
  // The command ran once for the one click.
  EXPECT_EQ(1, opened_);
  EXPECT_EQ((std::vector<std::u16string>{u"Duplex Printing cannot be set to Open to Top while:",
                                         u"The administrator has fixed this choice."}),
            written());
}

// A box never opens empty: a button the page holds back without a reason in
// the model says so by name, or in its own words where it has them.
TEST_F(Balloons, AClickWithoutAReasonInTheModelStillSaysWhatCannotBeChosen) {
  // Neither item is described in the model, so no entries are collected and the lines come from
  // the fallback. Copies gets the general sentence with its name, shortcut_register a text of its
  // own, which is a single line entry despite its line breaks.
  for (const auto& [name, said] :
       {std::pair<std::u16string, std::vector<std::u16string>>{u"copies", {u"Copies cannot be chosen now."}},
        {u"shortcut_register",
         {u"The current settings are already kept as a shortcut.\r\nChange a setting to register the new settings.\n"}}}) {
    auto coordinator = balloon(name, false);
    std::vector<BalloonEntry> entries;
    coordinator->collectMessages(entries);
    // Makes sure that it is the fallback being tested, and not a reason found in the model.
    EXPECT_TRUE(entries.empty()) << tesnav::utf8FromUtf16(name);
    EXPECT_EQ(said, coordinator->balloonLines(entries)) << tesnav::utf8FromUtf16(name);
  }
}

TEST_F(Balloons, TheLinesNameTheHeldConstraintsConditions) {
  auto coordinator = balloon(u"duplex", true);
  // One held constraint of two conditions, one not held.
  CdbConstraintRecord* two =
      records_.constraint(true, {{u"booklet", u"!=", u"off"}, {u"orientation", u"==", u"landscape"}},
                          records_.constraint(false, {{u"orientation", u"==", u"portrait"}}));
  std::vector<BalloonEntry> entries;
  // The disabled item has two constraints. Only the held one is worded, with both its conditions
  // on one line, and the portrait condition of the other is left out.
  coordinator->collectItemMessages(entries, records_.item(1, 0, two));
  EXPECT_EQ((std::vector<std::u16string>{u"Duplex Printing cannot be chosen while:",
                                         u"- Booklet is not Off  Orientation is Landscape  "}),
            coordinator->balloonLines(entries));

  // Emptied before each new item, so lines from the previous one cannot pass for new ones.
  entries.clear();
  // Locked and without constraints, which gives the administrator's sentence in place of
  // conditions.
  coordinator->collectItemMessages(entries, records_.item(0, 1, nullptr));
  EXPECT_EQ((std::vector<std::u16string>{u"Duplex Printing cannot be chosen while:",
                                         u"The administrator has fixed this setting."}),
            coordinator->balloonLines(entries));

  // An available item whose second and third options are held: one block each.
  CdbPickOneRecord* options = records_.option(
      u"off", 0, 0, nullptr,
      records_.option(u"opentoleft", 1, 0, records_.constraint(true, {{u"orientation", u"==", u"landscape"}}),
                      records_.option(u"opentotop", 1, 0, records_.constraint(true, {{u"booklet", u"==", u"off"}}))));
  entries.clear();
  // The item itself is free, so it adds nothing, although two of its options are held.
  coordinator->collectItemMessages(entries, records_.item(0, 0, nullptr, options));
  EXPECT_TRUE(entries.empty());
  // Follows the chain from the first option. The free option off leaves no trace, and an empty
  // line separates the blocks of the other two.
  coordinator->collectOptionMessages(entries, options);
  EXPECT_EQ((std::vector<std::u16string>{u"Duplex Printing cannot be set to Open to Left while:",
                                         u"- Orientation is Landscape  ", u"",
                                         u"Duplex Printing cannot be set to Open to Top while:", u"- Booklet is Off  "}),
            coordinator->balloonLines(entries));
}

TEST_F(Balloons, EveryShownIconStaysDrawnAfterAClickOnOne) {
  // The picture: red, its top-left pixel in the colour left transparent.
  std::vector<BYTE> rows(paddedRowLength(15, 24) * 15, 0);
  // Bytes are stored as blue, green, red, so 20, 20, 200 is the RGB(200, 20, 20) checked below. A
  // row of 15 pixels takes 45 bytes, padded to 48. That is again a multiple of 3, so stepping
  // through the padding keeps the colours in line from row to row.
  for (size_t i = 0; i + 2 < rows.size(); i += 3) rows[i] = 20, rows[i + 1] = 20, rows[i + 2] = 200;
  // Row 14, the last of 15 in memory, is the top row of the picture.
  const size_t topLeft = paddedRowLength(15, 24) * 14;  // rows stored bottom-up
  rows[topLeft] = rows[topLeft + 1] = rows[topLeft + 2] = 255;
  std::vector<BYTE> bmp;
  encodeBmpImage(rows, 15, 15, 24, bmp);
  // Has to be in storage before the icons are made and drawn.
  ASSERT_TRUE(storage_->writeFile(bmp, u"gui/img", u"balloon.bmp"));
  // Each item is disabled, so its icon is visible from the start and can be clicked.
  for (const char16_t* item : {u"staple", u"punch", u"fold"}) {
    caps_.items[item] = {u"pickone", u"off", u"off"};
    caps_.items[item].options = {u"off", u"on"};
    caps_.items[item].disabled = 1;
  }
  // The icons on a pane that erases to its colour, as a page's area does.
  WNDCLASSW paneClass{};
  paneClass.lpfnWndProc = screenProc;
  // A window class takes a system colour as its index plus one in place of a brush handle.
  paneClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  paneClass.lpszClassName = u"TestPane";
  RegisterClassW(&paneClass);
  HWND pane = CreateWindowExW(0, u"TestPane", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 120, screen_, nullptr, nullptr,
                              nullptr);
  // Forty pixels apart with icons 17 high, so they do not overlap and the third still fits in the
  // pane's 120.
  balloon(u"staple", true, u"", 0, pane);
  balloon(u"punch", true, u"", 40, pane);
  balloon(u"fold", true, u"", 80, pane);
  page_->updateText();
  model_->notifyUpdate();
  // Lets the first painting finish, so that the clicks start with drawn icons.
  tesnav::ui::pumpUntilIdle();
  // Each icon is clicked in turn and each time the pixels of all three are checked, because the
  // popup and the pane's erasing can wipe the neighbours as well as the one clicked.
  for (size_t clicked = 0; clicked < icons_.size(); ++clicked) {
    ASSERT_TRUE(tesnav::ui::click(icons_[clicked]->getHwnd()));
    tesnav::ui::pumpUntilIdle();
    // The pixel at 8, 8 is the middle of a 17 by 17 icon, well away from the transparent corner.
    for (size_t i = 0; i < icons_.size(); ++i)
      EXPECT_EQ(RGB(200, 20, 20), tesnav::ui::pixel(icons_[i]->getHwnd(), 8, 8))
          << "icon " << i << " after a click on icon " << clicked;
  }
  // One opening for each click, so the pixels were checked after the dialog had really come and
  // gone.
  EXPECT_EQ(3, opened_);
}

}  // namespace
