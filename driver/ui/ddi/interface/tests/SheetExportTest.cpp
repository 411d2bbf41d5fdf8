// The property-sheet exports of the module as the print system calls them,
// run on the common property sheet of the stand-in: the sample printer's
// sheets with the built-in pages (a driver folder whose configuration names
// no user-interface library), applied and cancelled as a user would, and the
// calls that the exports refuse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DrvDevmode.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "commctrl.h"
#include "compstui.h"
#include "tesnav/CommonPropertySheet.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;
using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);

// The driver folder of the build, but with a configuration that names no
// user-interface library (the sheets fall back to the built-in pages), or
// that names the test library.
std::string driverFolderWith(const std::string& guiLibrary) {
  const fs::path folder = fs::path(tesnav::testing::tempFolder()) / "driver";
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(tesnav::testing::driverFolder())) {
    // Left out of the links because it is written anew below. Writing through a link would change
    // the configuration in the build's own driver folder.
    if (entry.path().filename() == "tesnavcl.ini") continue;
    // create_symlink throws when the name already exists, so the temporary folder must not hold
    // these links from an earlier call.
    fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  std::ifstream in(fs::path(tesnav::testing::driverFolder()) / "tesnavcl.ini");
  std::ofstream out(folder / "tesnavcl.ini");
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 matches only at the start of the line. Such a line is dropped for an
    // empty library name and replaced otherwise; all other lines are copied unchanged. A library
    // is thus named only if the original configuration has this line.
    if (line.rfind("GUI_DllName", 0) != 0)
      out << line << "\n";
    else if (!guiLibrary.empty())
      out << "GUI_DllName=" << guiLibrary << "\n";
  }
  // The library is linked next to the driver's files, under the same name the configuration gives.
  if (!guiLibrary.empty())
    fs::create_symlink(fs::path(TESNAV_BINARY_DIR) / "testlibs" / guiLibrary, folder / guiLibrary);
  // The output stream is closed when the function returns, so the configuration is complete on
  // disk before the caller loads the module.
  return folder.string();
}

class SheetExport : public ::testing::Test {
 protected:
  // The hook by which a derived fixture chooses its pages. SetUp calls it after construction, so
  // the override takes effect; the empty name here gives the built-in pages.
  virtual std::string guiLibrary() const { return {}; }
  void SetUp() override {
    folder = driverFolderWith(guiLibrary());
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverFolder = folder;
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 1);
    RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
    ASSERT_TRUE(registry.setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer", u"common_scope"));
    // With this flag and a full path, the module's own dependencies are looked up first in its
    // folder, here the folder of links and not the build's.
    module =
        LoadLibraryExW(tesnav::windowsPath(folder + "/tesnavui.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module);
    document = reinterpret_cast<SheetFn>(GetProcAddress(module, "DrvDocumentPropertySheets"));
    device = reinterpret_cast<SheetFn>(GetProcAddress(module, "DrvDevicePropertySheets"));
    ASSERT_TRUE(document && device);
    // The marker for an untouched output: tests look for 0xCC to show that nothing has been
    // written yet.
    std::memset(&out, 0xCC, sizeof out);
    header.cbSize = sizeof header;
    header.pszPrinterName = name;
    // The header points at the fixture's own buffer and name, so a test can open several sheets
    // with it and read the result while a sheet is still open.
    header.pdmOut = reinterpret_cast<DEVMODEW*>(&out);
    header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
  }
  void TearDown() override {
    // A script left behind by a failed test would otherwise be waiting for the next test's sheet.
    // TearDown also runs when SetUp stopped early, hence the null check on the module.
    tesnav::ui::clearModalScripts();
    if (module) FreeLibrary(module);
  }
  // Opens the "Orientation" item of the sheet's item page and picks an option.
  static HWND chooseOrientation(HWND sheet, int option) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_TRUE(tesnav::cpsui::clickItem(page, u"Orientation"));
    HWND list = GetDlgItem(page, tesnav::cpsui::kListId);
    // The full list is compared before selecting, so the index has a known meaning: 0 is portrait,
    // 1 is landscape. In the devmode these are the orientations 1 and 2.
    EXPECT_EQ((std::vector<std::u16string>{u"Portrait", u"Landscape"}), tesnav::ui::items(list));
    EXPECT_TRUE(tesnav::ui::selectItem(list, option));
    return page;
  }
  LONG run(SheetFn function, LPARAM lParam) {
    // 77 is neither of the results the tests expect, 0 and 1, so a call that leaves the result
    // alone is noticed.
    result = 77;
    return CommonPropertySheetUIW(nullptr, function, lParam, &result);
  }

  std::string folder;
  HMODULE module = nullptr;
  SheetFn document = nullptr;
  SheetFn device = nullptr;
  WCHAR name[7] = u"Office";
  DrvDevmode_S out;
  DOCUMENTPROPERTYHEADER header{};
  DWORD result = 0;
};

TEST_F(SheetExport, AppliedDocumentSheetWritesTheChosenOptionIntoTheDevmode) {
  // The script has to be registered before run(), because the sheet is modal: run() returns only
  // after the script has closed it.
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    auto row = [&](const std::u16string& start) {
      // Gives the first row that starts with the text, or an empty string when there is none,
      // which then fails the comparison. The rows are read anew at each call and so show the
      // latest choice.
      for (const std::u16string& r : tesnav::cpsui::itemRows(page))
        if (r.rfind(start, 0) == 0) return r;
      return std::u16string();
    };
    EXPECT_EQ(std::u16string(u"Orientation: Portrait"), row(u"Orientation"));
    // "Original Size: Letter" is 21 characters long; whatever the row has after that is not
    // compared.
    EXPECT_EQ(std::u16string(u"Original Size: Letter"), row(u"Original Size").substr(0, 21));
    chooseOrientation(sheet, 1);
    EXPECT_EQ(std::u16string(u"Orientation: Landscape"), row(u"Orientation"));
    EXPECT_TRUE(tesnav::ui::savePng(sheet, tesnav::testing::tempFolder() + "/built-in-sheet.png"));
    // The picture in the temporary folder is always made; the environment variable asks for a
    // further copy at a path of one's choice.
    if (const char* keep = std::getenv("TESNAV_SHEET_PNG")) tesnav::ui::savePng(sheet, keep);
    EXPECT_EQ(0xCC, reinterpret_cast<const uint8_t*>(&out)[0]) << "nothing written before Apply";
    // Apply writes to the caller's buffer at once, so the checks that follow read it while the
    // sheet is still open.
    tesnav::ui::click(GetDlgItem(sheet, IDC_PS_APPLYNOW));
    EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
    EXPECT_EQ(2, out.dmPublic.dmOrientation);
    // A later change, then Cancel: the applied settings stay as they were.
    chooseOrientation(sheet, 0);
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  // CPSUI_OK although the sheet was closed with Cancel: the earlier Apply decides. Portrait was
  // chosen after it, so an orientation still 2 at the end shows that the later choice was not
  // written.
  EXPECT_EQ(CPSUI_OK, run(document, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(DWORD(1), result) << "the sheet reports the applied settings";
  EXPECT_EQ(4840u, header.cbOut);
  EXPECT_EQ(2, out.dmPublic.dmOrientation);
}

TEST_F(SheetExport, CancelledDocumentSheetWritesNothing) {
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    chooseOrientation(sheet, 1);
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  EXPECT_EQ(CPSUI_CANCEL, run(document, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(DWORD(0), result);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
  // Compares the whole buffer, not just its first byte, so that a partial write would show as
  // well.
  EXPECT_EQ(std::vector<uint8_t>(sizeof out, 0xCC), std::vector<uint8_t>(bytes, bytes + sizeof out));

  // OK with the same choice writes it.
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    chooseOrientation(sheet, 1);
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(CPSUI_OK, run(document, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(2, out.dmPublic.dmOrientation);
}

TEST_F(SheetExport, AppliedDeviceSheetStoresAndMirrorsTheDeviceSettings) {
  DEVICEPROPERTYHEADER deviceHeader{sizeof(DEVICEPROPERTYHEADER), 0, nullptr, name};
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_FALSE(tesnav::cpsui::itemRows(page).empty()) << "the installable options";
    // OK without any change on the page is enough for the settings to be stored.
    tesnav::ui::click(GetDlgItem(sheet, IDOK));
  });
  EXPECT_EQ(CPSUI_OK, run(device, reinterpret_cast<LPARAM>(&deviceHeader)));
  // The printer is opened again after the sheet has closed, so the values come from the stored
  // data and not from the sheet's objects.
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 0);
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  std::vector<uint8_t> settings, mirrored;
  ASSERT_TRUE(registry.getBinary(u"Device_Settings", settings, u"ui_scope"));
  // The same bytes are expected in two places: Device_Settings in ui_scope, and PrinterData under
  // the empty scope name with its length in PrinterDataSize. A change to what the sheet stores has
  // to keep all three in step.
  ASSERT_TRUE(registry.getBinary(u"PrinterData", mirrored, u""));
  EXPECT_EQ(settings, mirrored);
  int32_t size = 0;
  ASSERT_TRUE(registry.getInt(u"PrinterDataSize", size, u""));
  EXPECT_EQ(static_cast<int32_t>(mirrored.size()), size);
}

TEST_F(SheetExport, CallsWithoutASheetAndRefusedCalls) {
  // Size queries, with and without a sheet-UI record.
  header.fMode = 0;
  header.cbOut = 0;
  // Without a sheet-UI record the header comes in the second argument. With one it comes in
  // lParamInit, and the second argument is 0.
  EXPECT_EQ(4840, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(4840u, header.cbOut);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.lParamInit = reinterpret_cast<LPARAM>(&header);
  info.Reason = PROPSHEETUI_REASON_INIT;
  EXPECT_EQ(4840, document(&info, 0));
  header.fMode = DM_IN_PROMPT;
  // The prompt flag asks for a sheet, but there is no record to put it on, so the call answers
  // with the size as for mode 0.
  EXPECT_EQ(4840, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  header.fMode = DM_IN_BUFFER;
  EXPECT_EQ(1, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(0xCC, reinterpret_cast<const uint8_t*>(&out)[0]);
  // The default devmode, then a conversion of it (twice: the second from the cache).
  header.fMode = DM_OUT_BUFFER;
  ASSERT_EQ(1, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  DrvDevmode_S in = out;
  in.dmPublic.dmOrientation = 2;
  // The checksums have to follow the edited orientation before the devmode is passed in as input.
  UpdateDevmodeChecksums(&in);
  header.pdmIn = reinterpret_cast<DEVMODEW*>(&in);
  header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
  for (int i = 0; i < 2; ++i) {
    // Cleared in each round, so that the second answer must have been written again to show
    // orientation 2.
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(1, document(nullptr, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(2, out.dmPublic.dmOrientation);
  }
  // Another printer is not answered from this thread's objects.
  WCHAR other[6] = u"Other";
  header.pszPrinterName = other;
  // No printer of this name was added, so an answer other than -1 could only come from the objects
  // kept for Office.
  EXPECT_EQ(-1, document(nullptr, reinterpret_cast<LPARAM>(&header)));

  // Refused: no header, no sheet-UI record for the device sheet, an
  // unknown reason, DESTROY without an open sheet.
  EXPECT_EQ(-1, document(nullptr, 0));
  EXPECT_EQ(-1, device(nullptr, 0));
  DEVICEPROPERTYHEADER deviceHeader{sizeof(DEVICEPROPERTYHEADER), 0, nullptr, name};
  EXPECT_EQ(-1, device(nullptr, reinterpret_cast<LPARAM>(&deviceHeader)));
  // Puts back the name and mode of a valid sheet call, so that in the loop below only the reason
  // decides the answer.
  header.pszPrinterName = name;
  header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
  for (SheetFn function : {document, device}) {
    info.lParamInit =
        function == document ? reinterpret_cast<LPARAM>(&header) : reinterpret_cast<LPARAM>(&deviceHeader);
    for (WORD reason :
         {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_GET_ICON}) {
      info.Reason = reason;
      // These three reasons are accepted with 1 although no sheet has been opened through this
      // record.
      EXPECT_EQ(1, function(&info, 0));
    }
    info.Reason = PROPSHEETUI_REASON_BEFORE_INIT;
    EXPECT_EQ(-1, function(&info, 0));
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    // UserData is zero, so the record carries no sheet that DESTROY could close.
    info.UserData = 0;
    EXPECT_EQ(-1, function(&info, 0));
  }
}

TEST_F(SheetExport, EachThreadKeepsItsOwnDevmodeObjectsUntilItEnds) {
  // A devmode call on a thread of its own; its objects go when it ends.
  struct Call {
    SheetFn function;
    DOCUMENTPROPERTYHEADER* header;
    // Call lives on the test's stack and is shared with the thread, which stores its answer here.
    // It may be read only after the wait has succeeded.
    LONG result;
  } call{document, &header, 0};
  header.fMode = DM_OUT_BUFFER;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        // The lambda must not capture anything, or it would not convert to a thread function; what
        // it needs comes through the pointer.
        auto* c = static_cast<Call*>(p);
        c->result = c->function(nullptr, reinterpret_cast<LPARAM>(c->header));
        return 0;
      },
      &call, 0, nullptr);
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
  CloseHandle(thread);
  EXPECT_EQ(1, call.result);
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  // On this thread: a devmode call, then a sheet call that drops its objects,
  // then a devmode call that makes them again.
  ASSERT_EQ(1, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.lParamInit = reinterpret_cast<LPARAM>(&header);
  // A reason that opens no sheet still counts as a sheet call.
  info.Reason = PROPSHEETUI_REASON_GET_ICON;
  EXPECT_EQ(1, document(&info, 0));
  // Cleared so that the check after the next call can pass only if the devmode is written anew.
  std::memset(&out, 0, sizeof out);
  ASSERT_EQ(1, document(nullptr, reinterpret_cast<LPARAM>(&header)));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
}

// The user-interface library's pages on the same sheet: its Apply writes
// what it set in the sheet's settings, its Cancel nothing.
class LibrarySheetExport : public SheetExport {
 protected:
  std::string guiLibrary() const override { return "testgui.dll"; }
  void SetUp() override {
    // The base comes first: it creates the driver folder and the link to testgui.dll that is
    // loaded next.
    SheetExport::SetUp();
    // Loaded by its path in the driver folder, the one the configuration leads the sheet to, so
    // that configure and readLog act on the same loaded library as the sheet's pages.
    library = LoadLibraryExW(tesnav::windowsPath(folder + "/testgui.dll").c_str(), nullptr, 0);
    ASSERT_NE(nullptr, library);
    configure = reinterpret_cast<void (*)(int, int, int)>(GetProcAddress(library, "TestGui_Configure"));
    readLog = reinterpret_cast<int (*)(char*, int)>(GetProcAddress(library, "TestGui_Log"));
    ASSERT_TRUE(configure && readLog);
    configure(1, 0, 4);
  }
  void TearDown() override {
    // The driver module is released first and this reference to the library after it. The null
    // check covers a SetUp that ended before the library was loaded.
    SheetExport::TearDown();
    if (library) FreeLibrary(library);
  }
  std::string log() {
    char buffer[256];
    // The buffer is not cleared beforehand, so readLog must leave a terminated string within the
    // size it is given.
    readLog(buffer, sizeof buffer);
    return buffer;
  }
  HMODULE library = nullptr;
  void (*configure)(int, int, int) = nullptr;
  int (*readLog)(char*, int) = nullptr;
};

TEST_F(LibrarySheetExport, ApplyAndCancelOfTheLibraryPagesReachTheDevmode) {
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    // The built-in page has a tree control under this id; finding none shows that the library's
    // page is in its place.
    EXPECT_EQ(nullptr, GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), tesnav::cpsui::kTreeId))
        << "the library's page, not the built-in one";
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  EXPECT_EQ(CPSUI_CANCEL, run(document, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(DWORD(0), result);
  EXPECT_EQ(0xCC, reinterpret_cast<const uint8_t*>(&out)[0]) << "cancelled: nothing written";
  EXPECT_EQ("create(device=0) cancel destroy ", log());

  // The log compared at the end starts with create again, so the calls of the first sheet must be
  // gone before the second one opens.
  configure(1, 0, 4);
  tesnav::ui::onModal(u"Printing Preferences", [&](HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    // Marking the page as changed is what enables the sheet's Apply button; a click on a disabled
    // button would do nothing.
    PropSheet_Changed(sheet, page);
    tesnav::ui::click(GetDlgItem(sheet, IDC_PS_APPLYNOW));
    // The test itself picks no option here: orientation 2 is what the library's page put into the
    // settings at Apply.
    EXPECT_EQ(2, out.dmPublic.dmOrientation);
    tesnav::ui::click(GetDlgItem(sheet, IDCANCEL));
  });
  EXPECT_EQ(CPSUI_OK, run(document, reinterpret_cast<LPARAM>(&header)));
  EXPECT_EQ(DWORD(1), result) << "applied, then cancelled: the applied settings stand";
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(2, out.dmPublic.dmOrientation);
  // The library hears of both the apply and the later cancel, yet the sheet's result follows the
  // apply.
  EXPECT_EQ("create(device=0) apply cancel destroy ", log());
}

}  // namespace
