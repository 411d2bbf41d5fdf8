// The shortcut list of a page over a list view on a headless window, with
// the driver's own libraries drawing the icons: the rows, applying a choice
// and its warning, the icons and when they are made again, double clicks.
#include "ConfigSkecthCoordinator.h"
#include "ControlIdPool.h"
#include "CriticalSection.h"
#include "ListViewComponent.h"
#include "ShortcutCoordinator.h"
#include "ShortcutFixture.h"
#include "commctrl.h"

namespace {

using namespace shortcut_test;

// Stands for a button's command coordinator: counts its runs and keeps what
// the temporary document held during the last.
class Invoker : public Coordinator {
 public:
  // Shares the fixture's storage, so it reads the same temporary document that the view writes.
  explicit Invoker(std::shared_ptr<LocalStorage> storage)
      : Coordinator(u"button", nullptr, nullptr), storage_(std::move(storage)) {}
  void update() override {}
  void onNotify(int32_t, void*) override {
    ++runs;
    // Has to be read during the run, because the entry is empty again once the double click has
    // been handled.
    managedInitial = JsonGetStringAt(storage_->tempDocument, u".shortcut_managed_initial");
  }
  void onValueChanged() override {}
  // Answers with the name of the real command class although it derives only from Coordinator, so
  // it must not reach code that casts on the strength of that name.
  std::u16string getClassName() override { return u"CommandInvoker"; }
  int runs = 0;
  std::u16string managedInitial;

 private:
  std::shared_ptr<LocalStorage> storage_;
};

class ShortcutCoordinatorTest : public ShortcutFixture {
 protected:
  void SetUp() override {
    ShortcutFixture::SetUp();
    InitCommonControls();
    // Attached before any view exists, since open() passes its address to the view, and detached
    // last in TearDown.
    lock_.attach();
    // Loaded as a data file: its resources can be read, but none of its code runs.
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    screen_ = CreateWindowExW(0, u"Static", u"page", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // create() also sets model_, which open() uses, so it has to come first.
    shortcuts_ = create();
    manager_ = std::make_shared<Invoker>(storage_);
    register_ = std::make_shared<Invoker>(storage_);
  }
  // The list and the view go before the window and the module they were given.
  void TearDown() override {
    list_.reset();
    view_.reset();
    DestroyWindow(screen_);
    FreeLibrary(module_);
    lock_.detach();
  }
  // The view comes first because the list takes it as its coordinator, and the list is then handed
  // back to the view. The update is sent last, when the list and both buttons are connected. A
  // test may reset view_ and list_ and call this again over the same storage, which shows what a
  // newly opened page does with icons stored earlier.
  void open() {
    view_ = ShortcutCoordinator::create(u"shortcuts", &lock_, model_, screen_, &meta_, shortcuts_, 32, module_);
    list_ = ListViewComponent::create(u"shortcuts", {10, 10, 200, 80, 0}, screen_, view_, pool_, &meta_, storage_,
                                      ListViewComponent::Details, {{u"name", 66}, {u"comment", 134}});
    list_->updateText();
    view_->setComponent(list_);
    view_->setManagerButton(manager_);
    view_->setRegisterButton(register_);
    model_->notifyUpdate();
  }
  // Selecting a row is not enough, as the list acts on it at its timer message. No message loop
  // runs here, so that message is passed in by hand. This only marks the choice; applying it takes
  // onNotify.
  void choose(const std::u16string& key) {
    list_->selectRow(key);
    LRESULT result = 0;
    list_->onCommand(screen_, WM_TIMER, 0, 0, result);
  }
  bool hasIcon(const std::u16string& id) { return storage_->existsLocal(u"gui/img", view_->iconFileName(id)); }

  CriticalSection lock_;
  HMODULE module_ = nullptr;
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<ShortcutModel> shortcuts_;
  std::shared_ptr<ShortcutCoordinator> view_;
  std::shared_ptr<ListViewComponent> list_;
  std::shared_ptr<Invoker> manager_;
  std::shared_ptr<Invoker> register_;
};

TEST_F(ShortcutCoordinatorTest, ListsDefaultTheStoredOnesAndUntitledWhileTheSettingsMatchNone) {
  open();
  // The three rows are default and the two factory shortcuts.
  EXPECT_EQ(3, list_->getRowCount());
  // f_duplex has only a name_id and no comment, so the key itself is shown and the second cell is
  // empty.
  EXPECT_EQ((Names{u"f_duplex_name", u""}), list_->getRowCells(u"f_duplex"));
  for (const char16_t* id : {u"default", u"f_duplex", u"f_2up"}) EXPECT_TRUE(hasIcon(id)) << WideToUtf8(id);
  EXPECT_EQ(view_->iconFileName(u"f_2up"), shortcuts_->getText(u"f_2up", u"bmp_name", false));
  EXPECT_TRUE(storage_->existsLocal(u"gui/shortcut", u"f_2up")) << "the picture's name is saved";

  // Moving duplex away from its default "off" adds the fourth row, untitled, once the model is
  // refreshed.
  caps_.items[u"duplex"].current = u"longedge";
  model_->refresh(false, false);
  EXPECT_EQ(4, list_->getRowCount());
  EXPECT_FALSE(list_->getRowCells(u"untitled").empty());
  EXPECT_FALSE(hasIcon(u"untitled")) << "untitled has no picture";
}

TEST_F(ShortcutCoordinatorTest, ChoosingAppliesAndWarnsOfWhatTheModelCannotTake) {
  open();
  choose(u"f_2up");
  // The reply is queued before onNotify, because the warning is put up and answered inside that
  // call.
  tesnav::msgbox::scriptReplies({IDOK});
  view_->onNotify(0, nullptr);
  EXPECT_EQ(u"f_2up", shortcuts_->getCurrentName());
  // f_2up asks for layout "2up" and staple "left". The database takes the first and refuses the
  // second, so the layout changes and the warning names staple alone.
  EXPECT_EQ(u"2up", caps_.items[u"layout"].current);
  ASSERT_EQ(1u, tesnav::msgbox::records().size());
  EXPECT_EQ(u"warning_shortcut_cannotset\n- staple\n", tesnav::msgbox::records()[0].text);
  EXPECT_EQ(static_cast<uint32_t>(MB_OK | MB_ICONEXCLAMATION), tesnav::msgbox::records()[0].flags);
  view_->onNotify(0, nullptr);
  EXPECT_EQ(1u, tesnav::msgbox::records().size()) << "choosing the current one again does nothing";
}

TEST_F(ShortcutCoordinatorTest, IconsAreMadeAgainWhenTheirModelSizeDefaultsOrTheCurrentValuesTheyDrawChange) {
  open();
  ASSERT_TRUE(hasIcon(u"f_duplex"));
  // The page is closed while the default changes, so the difference is met by the next open() and
  // not by a running view.
  view_.reset();
  list_.reset();
  caps_.items[u"colorbw"].defaultValue = u"blackandwhite";
  // A single byte replaces the stored icon. If the file is longer than one byte after open(), the
  // icon was drawn again; if not, it was left alone.
  ASSERT_TRUE(storage_->writeFile({'x'}, u"gui/img", u"shortcuts_f_duplex.bmp"));
  open();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(storage_->readFile(bytes, u"gui/img", u"shortcuts_f_duplex.bmp"));
  EXPECT_GT(bytes.size(), 1u) << "a changed default renders every icon again";
  // The new default is stored beside the shortcuts, ready to be compared at the next opening.
  EXPECT_EQ(u"blackandwhite",
            readStorageText(*storage_, u"gui/shortcut", u"shortcut_settings", u".default_values.colorbw"));

  // Icons stored by an earlier way of drawing them are made again.
  view_.reset();
  list_.reset();
  storeValueAtPath(*storage_, u"gui/shortcut", u"shortcut_settings", u".icon_drawing", u"1");
  ASSERT_TRUE(storage_->writeFile({'x'}, u"gui/img", u"shortcuts_f_duplex.bmp"));
  open();
  ASSERT_TRUE(storage_->readFile(bytes, u"gui/img", u"shortcuts_f_duplex.bmp"));
  EXPECT_GT(bytes.size(), 1u);

  // An icon draws the current page order, which no shortcut covers: another one makes it again.
  for (const char16_t* pageOrder : {u"lefttoright", u"righttoleft"}) {
    view_.reset();
    list_.reset();
    // Both passes keep the default "lefttoright" and differ only in the current value, so a redraw
    // in the second pass comes from the current value alone.
    caps_.items[u"pageorder"] = {u"pickone", pageOrder, u"lefttoright"};
    ASSERT_TRUE(storage_->writeFile({'x'}, u"gui/img", u"shortcuts_f_2up.bmp"));
    open();
    ASSERT_TRUE(storage_->readFile(bytes, u"gui/img", u"shortcuts_f_2up.bmp"));
    // With "lefttoright" the one-byte file must survive; with "righttoleft" it must be replaced.
    EXPECT_EQ(pageOrder == std::u16string(u"righttoleft"), bytes.size() > 1u) << WideToUtf8(pageOrder);
  }
}

TEST_F(ShortcutCoordinatorTest, AnIconIsDrawnFromTheSettingsThatChoosingItShowsInThePreview) {
  // The page order, which no shortcut covers, stays as it is when one is chosen.
  caps_.items[u"pageorder"] = {u"pickone", u"righttoleft", u"lefttoright"};
  // Differs from the default "color", so the icon settings show whether a feature the shortcut
  // leaves out takes its default or its current value.
  caps_.items[u"colorbw"].current = u"blackandwhite";
  open();
  // Set without a refresh, as a current value that drawing the icon must neither use up nor reset.
  caps_.items[u"duplex"].current = u"longedge";
  const OutputImageBinding::Settings icon = view_->iconSettings(u"f_2up");
  EXPECT_EQ(u"2up", icon.at(u"layout"));
  EXPECT_EQ(u"righttoleft", icon.at(u"pageorder"));
  EXPECT_EQ(u"color", icon.at(u"colorbw")) << "a covered feature the shortcut leaves has its default";
  EXPECT_EQ(u"none", icon.at(u"staple")) << "the printer refuses the shortcut's staple";
  // Drawing it changed nothing of the current settings.
  EXPECT_EQ(u"1up", caps_.items[u"layout"].current);
  EXPECT_EQ(u"blackandwhite", caps_.items[u"colorbw"].current);
  EXPECT_EQ(u"longedge", caps_.items[u"duplex"].current);
  // Back to the value it had when the page was opened, before the shortcut is really applied.
  caps_.items[u"duplex"].current = u"off";

  auto preview = ConfigSkecthCoordinator::create(u"preview", &lock_, model_, screen_, shortcuts_, module_);
  ASSERT_NE(nullptr, preview);
  choose(u"f_2up");
  // Applying f_2up warns about the refused staple, so one reply is needed here too.
  tesnav::msgbox::scriptReplies({IDOK});
  view_->onNotify(0, nullptr);
  ASSERT_EQ(u"f_2up", shortcuts_->getCurrentName());
  // The sheet tells its preview when values change; here nothing else does.
  preview->onValueChanged();
  size_t compared = 0;
  for (const std::u16string& feature : ConfigSkecthCoordinator::featureNames()) {
    const auto drawn = preview->currentValues().find(feature);
    // A feature the preview holds no value for cannot be compared and is passed over.
    if (drawn == preview->currentValues().end()) continue;
    EXPECT_EQ(drawn->second, icon.at(feature)) << WideToUtf8(feature);
    ++compared;
  }
  // Guards against a loop that skipped every feature and so proved nothing.
  EXPECT_GT(compared, 0u);
}

TEST_F(ShortcutCoordinatorTest, DoubleClicksOpenTheManagerOrRegister) {
  open();
  choose(u"default");
  view_->onDoubleClick();
  // The sum is zero only if neither button ran: default can be neither managed nor registered.
  EXPECT_EQ(0, manager_->runs + register_->runs);
  choose(u"f_duplex");
  view_->onDoubleClick();
  EXPECT_EQ(1, manager_->runs);
  EXPECT_EQ(u"f_duplex", manager_->managedInitial) << "preselected while the manager runs";
  EXPECT_EQ(u"", JsonGetStringAt(storage_->tempDocument, u".shortcut_managed_initial"));
  // Brings up the untitled row, which has to exist before it can be chosen.
  caps_.items[u"duplex"].current = u"longedge";
  model_->refresh(false, false);
  choose(u"untitled");
  view_->onDoubleClick();
  EXPECT_EQ(1, register_->runs);
}

}  // namespace
