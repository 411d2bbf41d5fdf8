// GUI sessions of the sample printer over a fake capabilities database and
// the driver folder's own data: the pages the sheet definitions name, the
// start page, the page size, and the failures that leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ComUsage.h"
#include "CriticalSection.h"
#include "DriverInfo.h"
#include "FakeCapsDB.h"
#include "GuiSession.h"
#include "ImportHook.h"
#include "LocalStorage.h"
#include "MetaData.h"
#include "PrinterHandle.h"
#include "PropertyPage.h"
#include "RegistoryAccess.h"
#include "StorageFileAccess.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"
#include "Wordings.h"
#include "winspool.h"

namespace {

// The model the printer was installed with (its wording files are chosen by it).
void setModelName(const std::u16string& printerName, const std::u16string& model) {
  HANDLE printer = nullptr;
  // Writing printer data needs administrative access, which has to be asked for explicitly when
  // the printer is opened.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(printerName.c_str(), &printer, &admin));
  // The size is in bytes and includes the terminating zero: a name of 20 characters gives (20 + 1)
  // * 2 = 42.
  SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                    reinterpret_cast<const BYTE*>(model.c_str()), static_cast<DWORD>((model.size() + 1) * 2));
  ClosePrinter(printer);
}

// Each test gets its own printer, lock and metadata, but the module instance and the database
// creator are set for the whole process. A test that needs another database or other rights has to
// create meta_ again.
class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::msgbox::reset();
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverFolder = TESNAV_DRIVER_DIR;
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    setModelName(u"Office", u"Teska Sample Printer");
    // Loaded as a data file the module offers its resources but runs no entry point, which is why
    // the two module calls below are made by hand.
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module_);
    GuiSession::setModuleInstance(module_);
    ImportHook::setModuleBase(module_);  // what the module's process attach does
    lock_.attach();
    // The 0 opens the printer with a user's rights. A test that needs administration opens its own
    // handle with 1.
    printer_ = PrinterHandle::create(u"Office", 0);
    // The creator has to be set before CreateMetaData, so that the metadata works on the fake
    // database.
    SetCapsDBCreator([](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
      return new FakeCapsDB;
    });
    meta_.reset(CreateMetaData(module_, &lock_, printer_.get(), 2, nullptr));
    ASSERT_TRUE(meta_);
  }
  void TearDown() override {
    for (HPROPSHEETPAGE page : pages_) DestroyPropertySheetPage(page);
    // The metadata was given the lock, the printer and the module, so it goes before the lock is
    // detached and the module freed.
    meta_.reset();
    SetCapsDBCreator(nullptr);
    lock_.detach();
    FreeLibrary(module_);
  }
  // The pages are the caller's until a sheet takes them; no sheet is shown
  // here, so the fixture destroys them as a sheet would.
  HPROPSHEETPAGE* open(BOOL device, PrinterHandle* printer) {
    HPROPSHEETPAGE* pages =
        GuiSession::createProperty(meta_.get(), device, printer, &lock_, nullptr, nullptr, &count_, &start_, &session_);
    // The pages are appended, so a test may open several sessions and TearDown still destroys the
    // pages of them all. A failed open adds nothing.
    if (pages) pages_.insert(pages_.end(), pages, pages + count_);
    return pages;
  }
  // The user's own copy of a file (read before the driver's).
  void writeUserFile(const std::u16string& section, const std::u16string& name, const std::string& text) {
    auto info = DriverInfo::create(&lock_, module_, printer_.get());
    // LocalStorage gets the address of this object. Declared first, it is destroyed last and
    // outlives its user.
    FolderStorageFileAccess storage;
    auto local =
        LocalStorage::create(info->getDriverName(), ReadPrinterDirectoryName(printer_.get(), &lock_), &storage);
    ASSERT_TRUE(local->writeFile(std::vector<uint8_t>(text.begin(), text.end()), section, name));
  }
  void writeUserLayout(const std::u16string& name, const std::string& text) {
    writeUserFile(u"gui/layout", name + u".dij", text);
  }
  static std::pair<int, int> templateSize(HMODULE resources, const char16_t* name) {
    // Reads the size from the raw bytes of an extended dialog template, where the width is at byte
    // 22 and the height at byte 24, both 16 bits with the low byte first. A width of 300 is stored
    // as 0x2C 0x01, and 0x2C | 0x01 << 8 gives 300 again.
    HRSRC found = FindResourceW(resources, name, RT_DIALOG);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    return {bytes[22] | bytes[23] << 8, bytes[24] | bytes[25] << 8};
  }

  HMODULE module_ = nullptr;
  CriticalSection lock_;
  std::unique_ptr<PrinterHandle> printer_;
  std::unique_ptr<MetaDataIF> meta_;
  // Starting at -1 tells a value that was set to 0 from one that was never written, which matters
  // for the checks after a failed open.
  int count_ = -1;
  int start_ = -1;
  GuiObjects_S* session_ = nullptr;
  std::vector<HPROPSHEETPAGE> pages_;
};

// What the host's completion callback heard during one AutoConfig.
struct Applied {
  int calls = 0;
  int result = 0;
  bool askedBefore = false;  // the printer was asked before the host was told
  bool dialogOpen = false;   // the query's dialog was still shown then
};
// The creator and the callback are plain functions without captures, so they share the database
// through this global. It is valid as long as the metadata created with it.
FakeCapsDB* g_caps = nullptr;
std::u16string g_bidiTitle;  // the query dialog's title

void onApplied(void* context, int result, LPARAM, LPARAM) {
  auto* applied = static_cast<Applied*>(context);
  ++applied->calls;
  applied->result = result;
  // Comparing with exactly 1 makes the flag false both when the printer was not asked and when it
  // was asked twice.
  applied->askedBefore = g_caps && std::count(g_caps->calls.begin(), g_caps->calls.end(), "update") == 1;
  // The dialog is recognised by its title, so g_bidiTitle has to be set before autoConfig is
  // called.
  for (HWND window : tesnav::ui::topLevelWindows())
    if (IsWindowVisible(window) && tesnav::ui::text(window) == g_bidiTitle) applied->dialogOpen = true;
}

TEST_F(Sessions, AutoConfigAsksThePrinterOnceAndHasTheSheetAppliedUnlessTurnedOffOrReadOnly) {
  // This replaces the creator from SetUp and affects just the metadata created afterwards, so
  // meta_ is made again below, this time with the administrator's handle.
  SetCapsDBCreator([](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
    return g_caps = new FakeCapsDB;
  });
  // The printer's properties are opened for its administration.
  auto admin = PrinterHandle::create(u"Office", 1);
  meta_.reset(CreateMetaData(module_, &lock_, admin.get(), 2, nullptr));
  ASSERT_TRUE(open(TRUE, admin.get()));
  g_bidiTitle = wordingOf(meta_.get(), u"dialog_bidi", u"dialog_bidi");
  Applied applied;
  GuiSession::autoConfig(meta_.get(), session_, &onApplied, &applied);
  EXPECT_EQ(1, applied.calls);
  EXPECT_EQ(1, applied.result);
  EXPECT_TRUE(applied.askedBefore) << "after the device update";
  EXPECT_TRUE(applied.dialogOpen) << "before the dialog closes";

  // Turned off in the printer's data: nothing is asked or shown.
  RegistoryAccess data(admin.get(), &lock_, u"PrinterDriverData");
  // The session stays open while the setting changes, so autoConfig has to read it at the call and
  // not when the sheet was opened.
  ASSERT_TRUE(data.setInt(u"Disable_Auto_Config", 1, u"ui_scope"));
  Applied off;
  GuiSession::autoConfig(meta_.get(), session_, &onApplied, &off);
  EXPECT_EQ(0, off.calls);
  // Turned on again, so that the read-only case below can be refused for its missing rights alone.
  ASSERT_TRUE(data.setInt(u"Disable_Auto_Config", 0, u"ui_scope"));

  GuiSession::destroyProperty(session_);

  // A user who may not write the printer's data (the sheet opened with a
  // user's rights) is not asked to apply.
  meta_.reset(CreateMetaData(module_, &lock_, printer_.get(), 2, nullptr));
  // The metadata and the sheet now both use the user's handle, so nothing that lives on after the
  // test refers to the local admin handle.
  ASSERT_TRUE(open(TRUE, printer_.get()));
  Applied readOnly;
  GuiSession::autoConfig(meta_.get(), session_, &onApplied, &readOnly);
  EXPECT_EQ(0, readOnly.calls);

  GuiSession::autoConfig(meta_.get(), nullptr, &onApplied, &readOnly);
  // An address with all bits set is neither null nor a session that was opened. A null check alone
  // would let it through, so the session must be refused without following the pointer.
  GuiSession::autoConfig(meta_.get(), reinterpret_cast<GuiObjects_S*>(~uintptr_t(0)), &onApplied, &readOnly);
  EXPECT_EQ(0, readOnly.calls) << "an invalid session is refused";
  GuiSession::destroyProperty(session_);
  // TearDown deletes the metadata next, so the global is cleared rather than left pointing to its
  // database.
  g_caps = nullptr;
}

TEST_F(Sessions, PreferencesHaveTheDefinedPagesAndStartAtTheInitialPage) {
  ASSERT_TRUE(open(FALSE, printer_.get()));
  ASSERT_TRUE(session_);
  EXPECT_EQ(11, count_);
  EXPECT_EQ(0, start_);  // the shipped defaults open the first page, Basic
  std::vector<std::u16string> names;
  for (const auto& page : session_->pages) names.push_back(page->getName());
  EXPECT_EQ((std::vector<std::u16string>{u"page_basic", u"page_layout", u"page_quality", u"page_finishing",
                                         u"page_imposition", u"page_job", u"page_trays", u"page_chapters",
                                         u"page_summary", u"page_shortcuts", u"page_about"}),
            names);
  EXPECT_EQ(u"Layout", wordingOf(meta_.get(), u"page_layout", u""));
  // The size is read from the session's own resource module and therefore before destroyProperty.
  EXPECT_EQ((std::pair<int, int>{300, 258}), templateSize(session_->resourceModule, u"DOCUMENTPROPERTIES"));
  // An open session holds one reference to the message box hook and one COM session. Both must be
  // back at 0 after destroyProperty.
  EXPECT_EQ(1, ImportHook::referenceCount(u"msgbox_hook"));
  EXPECT_EQ(1, ComUsage::sessionCount());
  // A page whose window never existed is not counted, however often it is torn down.
  session_->pages[0]->teardown();
  session_->pages[0]->teardown();
  EXPECT_EQ(0, session_->sheetOwnerHook->pageCount());
  GuiSession::destroyProperty(session_);
  EXPECT_EQ(0, ImportHook::referenceCount(u"msgbox_hook"));
  EXPECT_EQ(0, ComUsage::sessionCount());

  // A user's own defaults naming the second page open it.
  writeUserFile(u"gui/main", u"documentproperties_defaults.json", R"({"initial_page": "page_layout"})");
  ASSERT_TRUE(open(FALSE, printer_.get()));
  EXPECT_EQ(1, start_);
  GuiSession::destroyProperty(session_);
}

TEST_F(Sessions, OnlyPreferencesClosedWithOkAreCounted) {
  struct Closing {
    BOOL device;
    bool ok;
  };
  // Of the four closings the first and the last are preferences closed with OK. The cancelled one
  // and the device properties must not count, which leaves 2.
  for (Closing closing : {Closing{FALSE, true}, Closing{FALSE, false}, Closing{TRUE, true}, Closing{FALSE, true}}) {
    ASSERT_TRUE(open(closing.device, printer_.get()));
    HWND sheet =
        CreateWindowExW(0, u"Static", u"sheet", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND page = CreateWindowExW(0, u"Static", u"page", WS_CHILD, 0, 0, 100, 100, sheet, nullptr, nullptr, nullptr);
    // The hook is given the page but has to watch the sheet above it, because that is where the OK
    // command arrives.
    session_->sheetOwnerHook->attach(page);
    if (closing.ok) SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(session_->sheetOwnerHook->okResult(), closing.ok);
    // The session ends while the sheet window still exists; the count read below must have been
    // written by the time the loop is done.
    GuiSession::destroyProperty(session_);
    DestroyWindow(sheet);
  }
  auto info = DriverInfo::create(&lock_, module_, printer_.get());
  FolderStorageFileAccess storage;
  auto local = LocalStorage::create(info->getDriverName(), ReadPrinterDirectoryName(printer_.get(), &lock_), &storage);
  const Json::Value* log = local->getDocument(u"gui/log", u"feature_count");
  ASSERT_TRUE(log);
  const Json::Value& shortcuts = (*log)["Teska Sample Printer"]["shortcut"];
  // The test does not fix the key below "shortcut", so it first makes sure there is exactly one
  // and then takes it by position. Both counted closings must have gone to the same key.
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[shortcuts.getMemberNames()[0]].asInt(), 2) << "two preference sheets closed with OK";
}

TEST_F(Sessions, PropertiesStartAtTheFirstPageInTheDefinedSize) {
  ASSERT_TRUE(open(TRUE, printer_.get()));
  EXPECT_EQ(2, count_);
  EXPECT_EQ(0, start_);
  EXPECT_EQ((std::pair<int, int>{300, 330}), templateSize(session_->resourceModule, u"DEVICEPROPERTIES"));
  GuiSession::destroyProperty(session_);
}

TEST_F(Sessions, FailuresGiveNoPagesAndReleaseWhatWasTaken) {
  // Even without a printer the outputs are written: the count changes from -1 to 0 and the session
  // is null.
  EXPECT_FALSE(open(FALSE, nullptr));
  EXPECT_EQ(0, count_);
  EXPECT_FALSE(session_);

  // The text breaks off after a comma, so it cannot be parsed. As a user's file it is read before
  // the driver's good copy.
  writeUserLayout(u"documentproperties", "{\"type\": \"Screen::PropertySheet\",");
  // The reply has to be waiting before open(), because the message box appears during that call.
  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_FALSE(open(FALSE, printer_.get()));
  EXPECT_EQ(0, count_);
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(u"JSON Syntax Error", boxes[0].caption);
  // The message names the file and puts a blank line before what follows.
  EXPECT_NE(std::u16string::npos, boxes[0].text.find(u"documentproperties.dij\n\n"));

  writeUserLayout(u"documentproperties", "[]");  // no sheet record: a sheet without pages
  // A sheet without pages still counts as opened: the returned pointer is not null although the
  // count is 0. Success shows in the pointer, not in the count.
  EXPECT_TRUE(open(FALSE, printer_.get()));
  EXPECT_EQ(0, count_);
  GuiSession::destroyProperty(session_);
  // These counts cover the whole test. A reference kept by one of the two failed opens would still
  // show here.
  EXPECT_EQ(0, ImportHook::referenceCount(u"msgbox_hook"));
  EXPECT_EQ(0, ComUsage::sessionCount());
}

TEST_F(Sessions, ACustomLayoutFolderIsTakenOnlyBelowTheLocalStorage) {
  // This layout names a single page, so the page count tells which definition was used: 1 for the
  // custom one, 11 for the driver's.
  writeUserFile(u"gui/custom", u"documentproperties.dij",
                R"({"type": "Screen::PropertySheet", "params": {"page_names": ["page_custom"]}})");
  struct Case {
    const char* folder;
    int pages;
  };
  // The folder is pasted into JSON text, so its backslashes are escaped twice: eight in the source
  // are four in the JSON and two in the parsed path, which makes it a network share.
  for (const Case& c : {Case{"../../outside", 11}, Case{"\\\\\\\\server\\\\share", 11}, Case{"gui/custom", 1}}) {
    writeUserFile(u"gui/main", u"documentproperties_defaults.json",
                  std::string("{\"custom_layout_dir\": \"") + c.folder + "\"}");
    // A refused folder is no failure: the sheet still opens, with the 11 pages of the driver's
    // layout.
    ASSERT_TRUE(open(FALSE, printer_.get())) << c.folder;
    EXPECT_EQ(c.pages, count_) << c.folder;
    GuiSession::destroyProperty(session_);
  }
}

}  // namespace
