// Function 12 as the preferences reach it: through the plug-in folder's
// plug-in, around begin and end of editing, with the host's metadata
// interface. The dialog's layout comes from the driver archive (or the
// user's copy of it).
#include <filesystem>
#include <fstream>
#include <set>

#include <json/json.h>

#include "CenteringMessageBox.h"
#include "DllFile.h"
#include "DriverInfo.h"
#include "LayoutRepository.h"
#include "Plugin.h"
#include "RegistoryAccess.h"
#include "WatermarkDialogContext.h"
#include "WatermarkDialogLaunch.h"
#include "WatermarkListStorage.h"
#include "WatermarkDialogFixture.h"
#include "commctrl.h"
#include "tesnav/ModuleImage.h"
#include "tesnav/Windows.h"

namespace {

// Stands in for the host's metadata. It answers every folder id with the same plug-in and does not
// own it, so the fixture must keep the plug-in alive while a dialog call runs.
class PluginMetaData : public FakeMetaData {
 public:
  using FakeMetaData::FakeMetaData;
  PluginIF* getPluginFolder(int32_t) override { return plugins; }
  PluginIF* plugins = nullptr;
};

class DialogLaunch : public WatermarkDialogTest {
 protected:
  // The base fixture comes first, since the members used below belong to it; host_ gets only raw
  // pointers to them. A fatal failure here, such as a plug-in that cannot be created, keeps the
  // test body from running.
  void SetUp() override {
    WatermarkDialogTest::SetUp();
    InitCommonControls();  // as the GUI session that hosts the plug-in has
    const std::string path = std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll";
    plugin_ = Plugin::create(u"watermark", nullptr, &lock_, printer_.get(), tesnav::windowsPath(path), 1);
    ASSERT_NE(plugin_, nullptr);
    host_.lang = lang_.get();
    host_.paper = paper_.get();
    host_.plugins = plugin_.get();
    caps_.items[u"wmk_namelist"].options = {u"Confidential", u"Draft", u"Copy"};
    caps_.items[u"wmk_namelist"].current = u"Confidential";
    owner_ = CreateWindowExW(0, u"Static", u"page", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 640, 480, nullptr, nullptr,
                             nullptr, nullptr);
  }
  // Scripts still waiting for a dialog are dropped first, so none carries over into the next test.
  // The plug-in goes before the base teardown because it was created with the base fixture's lock
  // and printer.
  void TearDown() override {
    tesnav::ui::clearModalScripts();
    DestroyWindow(owner_);
    plugin_.reset();
    WatermarkDialogTest::TearDown();
  }
  // Begin edit, the dialog, end edit: what the GUI's dialog command calls.
  void openDialog(HWND owner, MetaDataIF* metaData) {
    plugin_->beginSettings(u"watermark");
    plugin_->showSettingsDialog(u"watermark", owner, metaData);
    plugin_->endSettings(u"watermark");
  }
  // The plug-in's own local storage (over nothing but the user's files).
  std::shared_ptr<LocalStorage> pluginStorage() {
    std::unique_ptr<DriverInfo> info = DriverInfo::create(&lock_, module_, printer_.get());
    return LocalStorage::create(info ? info->getDriverName() : u"", ReadPrinterDirectoryName(printer_.get(), &lock_),
                                &noFiles_);
  }
  // The user's copy of a file there wins.
  void putUserFile(const std::u16string& relative, const std::string& text) {
    // The two parts are joined as they stand, and nativePath turns the Windows path into one that
    // std::filesystem can use. The parent folders must exist before the write, since ofstream
    // creates a file but no folders.
    const std::string file = tesnav::nativePath(pluginStorage()->userFolder() + relative);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
  }

  // The texts of the dialog's edit boxes in creation order: name, text,
  // then the numbers of the spin boxes.
  static std::vector<std::u16string> editTexts(HWND dialog) {
    std::vector<std::u16string> texts;
    // Only direct children are visited, so an Edit nested inside a combo box does not shift the
    // positions that callers index.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == u"Edit") texts.push_back(tesnav::ui::text(child));
    return texts;
  }

  // The texts of the user's stored watermark list.
  std::vector<std::u16string> storedUserTexts() {
    // The list is read back through a newly created storage, so the result does not depend on what
    // the dialog held in memory. It returns each entry's text, not its name: a watermark named
    // Mine with the text PLAN appears as PLAN.
    WatermarkEntryList entries;
    WatermarkListStorage::create(pluginStorage(), wordings_)->readList(entries, u"users");
    std::vector<std::u16string> names;
    for (auto& entry : entries) names.push_back(entry[u"text"]);
    return names;
  }
  static HWND control(HWND dialog, const std::u16string& className, int index) {
    // index falls only on a class match, because && evaluates index-- last. With index 1 the first
    // match compares 1 with 0 and leaves 0, so the second match is returned; too few matches give
    // nullptr.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (tesnav::ui::className(child) == className && index-- == 0) return child;
    return nullptr;
  }
  static void typeInto(HWND edit, const std::u16string& text) {
    SetFocus(edit);
    // The range 0 to -1 selects the whole text, so what is typed replaces the old content instead
    // of joining it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    tesnav::ui::type(text);
  }
  static void press(HWND dialog, const std::u16string& caption) {
    HWND button = tesnav::ui::find(dialog, {u"Button", caption, -1});
    ASSERT_NE(button, nullptr) << tesnav::utf8FromUtf16(caption);
    tesnav::ui::click(button);
  }

  MemoryStorage noFiles_;
  std::unique_ptr<Plugin> plugin_;
  PluginMetaData host_{&caps_};
  HWND owner_ = nullptr;
};

// Every item type of the dialog's layout is one the launch registers, the
// fixed picture among them.
void collectTypes(const Json::Value& module, std::set<std::string>& types) {
  if (module.isMember("type")) types.insert(module["type"].asString());
  // A const lookup of a missing "modules" member yields a null value, which iterates as empty, so
  // the recursion ends at the leaves without a check of its own.
  for (const Json::Value& child : module["modules"]) collectTypes(child, types);
}

TEST(DialogLayout, UsesOnlyTheRegisteredTypesThePictureAmongThem) {
  std::ifstream file(std::string(TESNAV_SOURCE_DIR) + "/data/archive/plugin/watermark/gui/layout/dialog_watermark.dij");
  Json::Value layout;
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), file, &layout, nullptr));
  std::set<std::string> types;
  collectTypes(layout, types);
  LayoutRepository repository(nullptr, u"plugin/watermark/gui/layout");
  WatermarkDialogContext context;
  registerWatermarkDialogTypes(context, &repository);
  for (const std::string& type : types)
    EXPECT_NE(repository.registry()->lookupType(tesnav::utf16FromUtf8(type)), nullptr) << type;
  // The loop above would also pass for a layout without a picture, so its presence is checked
  // separately.
  EXPECT_TRUE(types.count("Gui::Image")) << "the layout shows a fixed picture";
}

TEST_F(DialogLaunch, WithoutOwnerOrMetadataNothingIsShown) {
  openDialog(nullptr, &host_);
  openDialog(owner_, nullptr);
  EXPECT_TRUE(tesnav::msgbox::records().empty());
}

TEST_F(DialogLaunch, ABrokenLayoutShowsItsSyntaxErrorThroughThePluginsCentringImportAndNoDialog) {
  // The object is never closed, so parsing must fail. The user's copy is the one read, ahead of
  // the archive's.
  putUserFile(u"plugin\\watermark\\gui\\layout\\dialog_watermark.dij", "{\"type\": \"Screen::Dialog\",");
  // The plug-in's own MessageBoxW import, as the host redirects it around the dialog call.
  std::unique_ptr<DllFile> module(
      DllFile::create(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll")));
  ASSERT_TRUE(module);
  auto image = module->function<const TesnavModuleImage* (*)()>("tesnav_module_image");
  ASSERT_NE(image, nullptr);
  // slot is the address of the import entry, not its content, so the handler below reads the
  // function in force while the box is up. module has to stay loaded for as long as slot is used.
  void** slot = &image()->imports[0].slots[tesnav::image::kMessageBoxW];
  bool dialogShown = false;
  // If the dialog did come up, this handler would close it, so the test would fail on dialogShown
  // instead of waiting in a modal loop.
  tesnav::ui::onModal(wording(u"dialog_watermark"), [&](HWND dialog) {
    dialogShown = true;
    tesnav::ui::closeBox(dialog);
  });
  tesnav::msgbox::expect(IDOK, [&](const tesnav::msgbox::Record& box) {
    EXPECT_EQ(box.caption, u"JSON Syntax Error");
    EXPECT_EQ(*slot, reinterpret_cast<void*>(&CenteringMessageBoxW)) << "the box goes through the centring import";
  });
  openDialog(owner_, &host_);
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"JSON Syntax Error");
  // 0x40030 is MB_TOPMOST (0x40000) with MB_ICONWARNING (0x30); the single OK button is MB_OK,
  // which adds 0.
  EXPECT_EQ(boxes[0].flags, 0x40030u);
  EXPECT_FALSE(dialogShown);
}

TEST_F(DialogLaunch, TheDialogShowsTheListAndPreviewAndCancelForgetsTheRun) {
  bool shown = false;
  tesnav::ui::onModal(wording(u"dialog_watermark"), [&](HWND dialog) {
    // The checks in this handler run only if the dialog opens. The flag, tested after openDialog,
    // makes a dialog that never appeared fail the test.
    shown = true;
    HWND names = tesnav::ui::find(dialog, {u"ComboBoxEx32", u"", -1});
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(tesnav::ui::items(names), (std::vector<std::u16string>{u"Confidential", u"Draft", u"Copy"}));
    // Picking a stored watermark shows its values.
    tesnav::ui::selectItem(names, 1);
    EXPECT_EQ(value(u"wmk_namelist"), u"Draft");
    EXPECT_EQ(editTexts(dialog).at(1), u"DRAFT");
    const std::string folder = std::string(TESNAV_BINARY_DIR) + "/watermark-dialog";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(tesnav::ui::savePng(dialog, folder + "/dialog_watermark.png"));
    tesnav::ui::closeBox(dialog);
  });
  openDialog(owner_, &host_);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(tesnav::ui::topLevelWindows().size() >= 1);
}

TEST_F(DialogLaunch, AUserAddsAWatermarkAndOkKeepsItCancelForgetsTheNext) {
  tesnav::ui::onModal(wording(u"dialog_watermark"), [&](HWND dialog) {
    typeInto(control(dialog, u"Edit", 0), u"Mine");
    typeInto(control(dialog, u"Edit", 1), u"PLAN");
    tesnav::ui::selectItem(control(dialog, u"ComboBoxEx32", 1), 1);  // Liberation Serif
    tesnav::ui::selectItem(control(dialog, u"ComboBoxEx32", 3), 1);  // red
    caps_.items[u"wmk_angle"].current = u"30";
    press(dialog, caption(u"wmk_add"));
    EXPECT_TRUE(tesnav::msgbox::records().empty());
    EXPECT_EQ(value(u"wmk_namelist"), u"Mine");
    press(dialog, caption(u"wmk_ok"));  // nothing unsaved: the list is written
  });
  openDialog(owner_, &host_);
  EXPECT_EQ(storedUserTexts(), (std::vector<std::u16string>{u"PLAN"}));
  EXPECT_EQ(value(u"wmk_text"), u"PLAN");
  EXPECT_EQ(value(u"wmk_font"), u"Liberation Serif");
  EXPECT_EQ(value(u"wmk_color"), u"wmk_color_red");

  // Cancel after Add forgets the addition.
  tesnav::ui::onModal(wording(u"dialog_watermark"), [&](HWND dialog) {
    typeInto(control(dialog, u"Edit", 0), u"Temp");
    typeInto(control(dialog, u"Edit", 1), u"TEMP");
    press(dialog, caption(u"wmk_add"));
    press(dialog, caption(u"wmk_cancel"));
  });
  openDialog(owner_, &host_);
  EXPECT_EQ(storedUserTexts(), (std::vector<std::u16string>{u"PLAN"}));
}

TEST_F(DialogLaunch, DeleteOnAPresetWarnsAndOkWithUnsavedEditsAsks) {
  tesnav::ui::onModal(wording(u"dialog_watermark"), [&](HWND dialog) {
    tesnav::ui::selectItem(control(dialog, u"ComboBoxEx32", 0), 1);  // the preset Draft
    // Replies are used in order: IDYES answers the confirmation and IDOK the warning that follows,
    // which is why the warning is boxes[1].
    tesnav::msgbox::scriptReplies({IDYES, IDOK});
    press(dialog, caption(u"wmk_delete"));
    auto boxes = tesnav::msgbox::records();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, wording(u"wmk_deletewarncomment"));
    typeInto(control(dialog, u"Edit", 1), u"EDITED");
    // The two records of the deletion are dropped, so the count after OK covers only the question
    // about unsaved edits.
    tesnav::msgbox::reset();
    tesnav::msgbox::scriptReplies({IDCANCEL});
    press(dialog, caption(u"wmk_ok"));
    boxes = tesnav::msgbox::records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, wording(u"wmk_closewarncommentadd"));
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNOCANCEL));
    EXPECT_TRUE(IsWindow(dialog));  // Cancel: the dialog stays open
    tesnav::ui::closeBox(dialog);
  });
  openDialog(owner_, &host_);
  // Neither the attempt to delete a preset nor the unsaved text may leave an entry in the user's
  // list.
  EXPECT_TRUE(storedUserTexts().empty());
}

}  // namespace
