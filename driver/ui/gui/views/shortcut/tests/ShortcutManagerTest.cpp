// The shortcut-management screen's coordinator over a list view on a
// headless window: the rows, the states of the screen's controls, and the
// commands with their questions and file dialogs answered by the test.
#include "ControlIdPool.h"
#include "ListViewComponent.h"
#include "ShortcutFixture.h"
#include "ShortcutManager.h"
#include "StaticComponent.h"
#include "commctrl.h"
#include "tesnav/FileDialogs.h"
#include "tesnav/Windows.h"

namespace {

using namespace shortcut_test;

class ShortcutManagerTest : public ShortcutFixture {
 protected:
  void SetUp() override {
    ShortcutFixture::SetUp();
    InitCommonControls();
    screen_ = CreateWindowExW(0, u"Static", u"screen", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    shortcuts_ = create();
    // Made before the list, which takes it as its coordinator, and connected to it afterwards by
    // attachListComponent.
    manager_ = ShortcutManager::create(u"management", model_, screen_, &meta_, shortcuts_);
    list_ = ListViewComponent::create(u"management", {10, 10, 200, 80, 0}, screen_, manager_, pool_, &meta_, storage_,
                                      ListViewComponent::Details | ListViewComponent::Fixed,
                                      {{u"name", 66}, {u"comment", 134}});
    list_->updateText();
    manager_->attachListComponent(list_);
    for (const char16_t* role : {u"up", u"down", u"delete", u"import", u"export", u"name", u"comment"}) {
      // The controls have no window and no control id; the tests look only at the state the
      // manager gives them.
      auto control = std::make_shared<StaticComponent>(role, ItemRect{}, GuiComponent::kNoControlId, nullptr, nullptr,
                                                       nullptr, StaticComponent::Text);
      controls_[role] = control;
      manager_->addShortcutLabel(role, control);
    }
  }
  void TearDown() override {
    // Drops the test's answer function first, since it may hold references to locals of a test
    // that has ended.
    tesnav::ui::answerFileDialogs({});
    list_.reset();
    manager_.reset();
    DestroyWindow(screen_);
  }
  // The screen sets itself up; the list applies its selection at the next message.
  void open() {
    manager_->update();
    nextMessage();
  }
  // Stands in for the message loop by handing the list its timer message directly.
  void nextMessage() {
    LRESULT result = 0;
    list_->onCommand(screen_, WM_TIMER, 0, 0, result);
  }
  // One digit for each control, in the order up, down, delete, import, export, name, comment.
  // "0101100" thus means that down, import and export are enabled and the rest are not.
  std::string states() {
    std::string text;
    for (const char16_t* role : {u"up", u"down", u"delete", u"import", u"export", u"name", u"comment"})
      text += controls_[role]->state() == GuiComponent::Enabled ? '1' : '0';
    return text;
  }
  // Rows are keyed by their position as text, "0", "1" and so on, not by shortcut id, so a key
  // names another shortcut after a move.
  Names rowNames() {
    Names names;
    for (int i = 0; i < list_->getRowCount(); ++i)
      names.push_back(list_->getRowCells(Utf8ToWide(std::to_string(i)))[0]);
    return names;
  }
  // Overrides the false in the fixture's settings, in the opened document only; the driver data
  // itself is not touched.
  void allowFactoryEdits() {
    (*storage_->getOrInsertDocument(u"gui/shortcut", u"shortcut_settings"))["edit_factory_shortcuts"] = true;
  }

  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<ShortcutModel> shortcuts_;
  std::shared_ptr<ShortcutManager> manager_;
  std::shared_ptr<ListViewComponent> list_;
  std::map<std::u16string, std::shared_ptr<StaticComponent>> controls_;
};

TEST_F(ShortcutManagerTest, RowsByPositionAndTheStatesOfTheControls) {
  open();
  EXPECT_EQ((Names{u"f_duplex_name", u"Two up"}), rowNames());
  EXPECT_EQ(u"f_duplex", manager_->selected());
  EXPECT_EQ("0101100", states()) << "a factory shortcut is not edited; the first moves only down";
  EXPECT_EQ(u"f_2up", manager_->labelToName(u"1"));
  EXPECT_EQ(u"f_duplex", manager_->labelToName(u"7")) << "a key past the list names the first";
  // An id without a row of its own, such as default, gives the first position.
  EXPECT_EQ(u"0", manager_->nameToLabel(u"default"));
  EXPECT_EQ(ShortcutModel::DefaultMode, shortcuts_->mode());

  allowFactoryEdits();
  manager_->moveDown();
  EXPECT_EQ((Names{u"f_2up", u"f_duplex"}), shortcuts_->getNames(true));
  EXPECT_EQ((Names{u"Two up", u"f_duplex_name"}), rowNames());
  EXPECT_EQ(u"f_duplex", manager_->selected()) << "the moved shortcut stays selected";
  // With f_duplex now in the last of two rows, down is the only control off; delete, name and
  // comment are on because factory shortcuts may be edited.
  EXPECT_EQ("1011111", states());
  manager_->moveDown();
  EXPECT_EQ((Names{u"f_2up", u"f_duplex"}), shortcuts_->getNames(true)) << "the last does not move down";
}

TEST_F(ShortcutManagerTest, EditsReachTheModelAndTheirRowAtOnce) {
  allowFactoryEdits();
  open();
  // Puts the text where the screen's name field leaves it; the refresh is what makes the manager
  // pick it up for the selected shortcut, f_duplex.
  writeStorageValue(storage_->tempDocument, u".shortcut_changed_name", u"Both sides");
  model_->refresh(false, false);
  EXPECT_EQ(u"Both sides", shortcuts_->getText(u"f_duplex", u"name", true));
  EXPECT_EQ((Names{u"Both sides", u"Two up"}), rowNames());
  // Index 1, not 0: this list has an entry ahead of the factory shortcuts, which getNames(true)
  // leaves out.
  EXPECT_EQ(u"Both sides", readOwnerStringList(*storage_, u".shortcut_current_names")[1]);
}

TEST_F(ShortcutManagerTest, DeletingAsksAndSelectsTheNextOne) {
  allowFactoryEdits();
  open();
  // Three questions are expected, answered no, yes and yes. The fourth reply is spare: should the
  // last call ask after all, it gets an answer and the count of records shows it.
  tesnav::msgbox::scriptReplies({IDNO, IDYES, IDYES, IDYES});
  manager_->deleteSelected();
  EXPECT_EQ(2u, shortcuts_->getNames(true).size()) << "No keeps it";
  ASSERT_EQ(1u, tesnav::msgbox::records().size());
  EXPECT_EQ(u"ask_shortcut_delete", tesnav::msgbox::records()[0].text) << "the key stands for a missing wording";
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), tesnav::msgbox::records()[0].flags);
  // A key press goes to the window with the focus, so the list must have it first.
  SetFocus(list_->getHwnd());
  tesnav::ui::key(VK_DELETE);  // the Delete key in the list asks the same
  EXPECT_EQ((Names{u"f_2up"}), shortcuts_->getNames(true));
  EXPECT_EQ(u"f_2up", manager_->selected());
  manager_->deleteSelected();
  EXPECT_EQ(u"", manager_->selected()) << "the only one gone: nothing selected";
  EXPECT_EQ(u"", JsonGetStringAt(storage_->tempDocument, u".shortcut_changed_name"));
  // With no shortcut left, import is the only command that still makes sense.
  EXPECT_EQ("0001000", states());
  manager_->deleteSelected();
  EXPECT_EQ(3u, tesnav::msgbox::records().size()) << "nothing to delete: no question";
}

TEST_F(ShortcutManagerTest, ExportAndImportThroughTheFileDialog) {
  open();
  const std::u16string file = outsideWin("both.json");
  // The same path answers both dialogs, so the import reads back exactly what the export wrote.
  tesnav::ui::answerFileDialogs([&](bool, const OPENFILENAMEW&) { return file; });
  manager_->exportFile();
  ASSERT_FALSE(tesnav::testing::readFile(outside("both.json")).empty());
  // Importing the file just exported meets its own name in the list, and the warning needs a
  // reply.
  tesnav::msgbox::scriptReplies({IDOK});
  manager_->importFile();
  ASSERT_EQ(1u, tesnav::msgbox::records().size()) << "the name is taken";
  EXPECT_EQ(u"warning_shortcut_import", tesnav::msgbox::records()[0].text);

  // The file now carries a name that is not taken, so this import puts up no message and the
  // record count stays at one.
  tesnav::testing::writeFile(outside("both.json"), R"({"name": "Brought in", "settings": {"duplex": "longedge"}})");
  manager_->importFile();
  ASSERT_EQ(3u, shortcuts_->getNames(true).size());
  // The imported shortcut goes to the end, after the two factory ones, and becomes the selected
  // one.
  EXPECT_EQ(shortcuts_->getNames(true)[2], manager_->selected());
  EXPECT_EQ(u"Brought in", rowNames()[2]);
  manager_->rollBack();
  EXPECT_EQ(2u, shortcuts_->getNames(true).size()) << "cancelled: the import goes";
  // An empty path is how the test's answer stands for a cancelled dialog.
  tesnav::ui::answerFileDialogs([](bool, const OPENFILENAMEW&) { return std::u16string(); });
  manager_->importFile();
  EXPECT_EQ(1u, tesnav::msgbox::records().size()) << "a cancelled dialog does nothing";
}

}  // namespace
