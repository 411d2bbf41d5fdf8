// The print road with the driver's own pop-up library: a job that needs no
// pop-up prints; a job whose dialog nobody answers is refused and prints no
// page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LinkedDriverFolder.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "winspool.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;

void setData(HANDLE printer, const char16_t* key, const char16_t* name, DWORD type, const void* bytes, DWORD size) {
  ASSERT_EQ(SetPrinterDataExW(printer, key, name, type, static_cast<const BYTE*>(bytes), size), DWORD(ERROR_SUCCESS));
}

// Prints the sample document; the job's bytes.
std::string print() {
  const std::string sample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  const std::string out = tempFolder() + "/job.out";
  const std::string log = tempFolder() + "/host.txt";
  const std::string command =
      std::string(TESNAV_PRINT_EXE) + " " + sample + " " + out + " --printer Office > " + log + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << readFile(log);
  return readFile(out);
}

TEST(PrintHostPopupLibrary, AJobPrintsUnlessItsPopupGoesUnanswered) {
  LinkedDriverFolder driver;
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  config.driverFolder = driver.folder();
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer, &access));
  const std::u16string directory = u"office-1";
  // Installed as the print system would have: its folder and its model.
  setData(printer, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", REG_SZ, directory.c_str(),
          DWORD((directory.size() + 1) * 2));
  const std::u16string model = u"Teska Sample Printer";
  setData(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ, model.c_str(),
          DWORD((model.size() + 1) * 2));

  EXPECT_FALSE(print().empty()) << "no pop-up is needed";

  const std::string customization = "<ucf><popupbeforeprint type=\"usercode\"/></ucf>";
  setData(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, customization.data(),
          DWORD(customization.size()));
  EXPECT_TRUE(print().empty()) << "the user code must be asked, and nobody answers the dialog";
  ClosePrinter(printer);
}

}  // namespace
