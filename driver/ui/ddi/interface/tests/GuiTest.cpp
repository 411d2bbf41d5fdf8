/*
 * Checks how Gui drives a UI library, by running it against testgui.dll and recording what comes
 * out on either side. Each test sets the library's behaviour through its exported configure
 * function, builds a binding with make(), and calls addPages. Property sheet calls land in the
 * global g_sheetCalls, update reports in the fixture's delegate, and the library's own entry
 * points in a log read back as text. The binding has to be reset before the log is read for
 * "destroy" to show in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CriticalSection.h"
#include "Gui.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

struct SheetCall {
  UINT function;
  LPARAM first;
};
std::vector<SheetCall> g_sheetCalls;

// The call is recorded before the handle is made, so the handle carries the count of calls so far:
// the first add after a clear returns 0x501, the third 0x503. Other functions return 1 for
// success.
LONG_PTR RecordingSheet(HANDLE, UINT function, LPARAM first, LPARAM) {
  g_sheetCalls.push_back({function, first});
  return function == CPSFUNC_ADD_HPROPSHEETPAGE ? 0x500 + static_cast<LONG_PTR>(g_sheetCalls.size()) : 1;
}

class RecordingDelegate : public UpdateDelegateIF {
 public:
  std::vector<bool> results;
  void update(bool applied, LPARAM, LPARAM) override { results.push_back(applied); }
};

class GuiBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Office", 0);
    lock.attach();
    library = tesnav::windowsPath(std::string(TESNAV_BINARY_DIR) + "/testlibs/testgui.dll");
    // The test's own load keeps the library, with its settings and log, in memory after a Gui has
    // been destroyed, so log() still works after gui.reset().
    control = LoadLibraryExW(library.c_str(), nullptr, 0);
    ASSERT_NE(nullptr, control);
    configure = reinterpret_cast<void (*)(int, int, int)>(GetProcAddress(control, "TestGui_Configure"));
    readLog = reinterpret_cast<int (*)(char*, int)>(GetProcAddress(control, "TestGui_Log"));
    ASSERT_TRUE(configure && readLog);
    g_sheetCalls.clear();
  }
  void TearDown() override {
    FreeLibrary(control);
    lock.detach();
  }
  std::string log() {
    char buffer[512];
    readLog(buffer, sizeof buffer);
    return buffer;
  }
  std::unique_ptr<GuiIF> make() {
    // The binding gets plain pointers to fixture members, so it must be gone before they are; the
    // tests hold it in a local. metaData is just an int whose address is not null, so nothing may
    // be called through it.
    return Gui::createFromPath(library, &lock, printer.get(), reinterpret_cast<MetaDataIF*>(&metaData), &delegate);
  }

  int metaData = 0;
  RecordingDelegate delegate;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  std::u16string library;
  HMODULE control = nullptr;
  void (*configure)(int, int, int) = nullptr;
  int (*readLog)(char*, int) = nullptr;
  HANDLE sheet = reinterpret_cast<HANDLE>(0x77);
};

TEST_F(GuiBinding, PagesAreAddedWithTheStartPageRightAfterItsAdd) {
  // Four pages with start page 2, counted from zero. The start page call follows the third add at
  // once, so the order is add, add, add, start, add: five calls, with the start page at index 3.
  configure(4, 2, 0);
  auto gui = make();
  ASSERT_TRUE(gui);
  EXPECT_TRUE(gui->addPages(false, sheet, RecordingSheet));
  ASSERT_EQ(5u, g_sheetCalls.size());
  for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(UINT(CPSFUNC_ADD_HPROPSHEETPAGE), g_sheetCalls[i].function);
  EXPECT_EQ(LPARAM(0x1000), g_sheetCalls[0].first);
  EXPECT_EQ(UINT(CPSFUNC_SET_HSTARTPAGE), g_sheetCalls[3].function);
  EXPECT_EQ(LPARAM(0x503), g_sheetCalls[3].first) << "the handle the third add returned";
  gui.reset();
  EXPECT_EQ("create(device=0) destroy ", log());

  // Start page 5 does not exist among two pages, so just the two adds remain.
  configure(2, 5, 0);
  gui = make();
  g_sheetCalls.clear();
  EXPECT_TRUE(gui->addPages(false, sheet, RecordingSheet));
  EXPECT_EQ(2u, g_sheetCalls.size()) << "no start page outside the page range";
  EXPECT_FALSE(gui->addPages(false, nullptr, RecordingSheet));
}

TEST_F(GuiBinding, DeviceSheetsConfigureAndReportApplyOrCancel) {
  // The third argument selects the outcome: 2 leads to an update with applied true, 3 to one with
  // false, and 1 makes the creation fail.
  configure(2, 0, 2);
  auto gui = make();
  EXPECT_TRUE(gui->addPages(true, sheet, RecordingSheet));
  EXPECT_EQ(std::vector<bool>{true}, delegate.results);
  gui.reset();
  EXPECT_EQ("create(device=1) autoconfig destroy ", log());

  configure(2, 0, 3);
  gui = make();
  EXPECT_TRUE(gui->addPages(true, sheet, RecordingSheet));
  // The delegate is not cleared between rounds, so the first round's true still stands before the
  // new false.
  EXPECT_EQ((std::vector<bool>{true, false}), delegate.results);
  gui.reset();

  // A failed CreateProperty: no AutoConfig, no DestroyProperty, the sheet fails.
  configure(2, 0, 1);
  gui = make();
  EXPECT_FALSE(gui->addPages(true, sheet, RecordingSheet));
  gui.reset();
  // The log of the round before was not read, yet none of it appears here: each round begins with
  // an empty log.
  EXPECT_EQ("create(device=1) ", log());

  // No pages: the session is configured but the sheet is not reported as shown.
  configure(0, 0, 0);
  gui = make();
  EXPECT_FALSE(gui->addPages(true, sheet, RecordingSheet));
  gui.reset();
  EXPECT_EQ("create(device=1) autoconfig destroy ", log());
}

TEST_F(GuiBinding, MissingLibraryOrArgumentsGiveNoBinding) {
  EXPECT_FALSE(Gui::createFromPath(u"\\nowhere\\missing.dll", &lock, printer.get(),
                                   reinterpret_cast<MetaDataIF*>(&metaData), &delegate));
  EXPECT_FALSE(Gui::createFromPath(library, &lock, nullptr, reinterpret_cast<MetaDataIF*>(&metaData), &delegate));
  EXPECT_FALSE(Gui::createFromPath(library, &lock, printer.get(), nullptr, &delegate));
  // There is nothing to compare; the call with a null delegate just has to return.
  CallUpdateDelegate(nullptr, 1, 0, 0);
}

}  // namespace
