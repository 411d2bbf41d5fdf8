// The print road with the driver's own pop-up library: a job that needs no
// pop-up prints; a job whose dialog nobody answers is refused and prints no
// page.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

struct Printed {
  int status = -1;
  std::string log, job;
};

// Prints the sample document, with the print-time dialogs' answers.
Printed print(const std::string& answers = "") {
  const std::string sample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  const std::string out = tempFolder() + "/job.out";
  const std::string log = tempFolder() + "/host.txt";
  std::remove(out.c_str());
  const std::string command = std::string(TESNAV_PRINT_EXE) + " " + sample + " " + out + " --printer Office " +
                              answers + " > " + log + " 2>&1";
  Printed printed;
  printed.status = WEXITSTATUS(std::system(command.c_str()));
  printed.log = readFile(log);
  printed.job = readFile(out);
  return printed;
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

  const Printed plain = print();
  EXPECT_EQ(plain.status, 0) << plain.log;
  EXPECT_FALSE(plain.job.empty()) << "no pop-up is needed";

  const std::string customization = "<ucf><popupbeforeprint type=\"usercode\"/></ucf>";
  setData(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, customization.data(),
          DWORD(customization.size()));
  // The user code must be asked: unanswered, nothing prints and the run fails, saying why.
  const Printed unanswered = print();
  EXPECT_EQ(unanswered.status, 1);
  EXPECT_TRUE(unanswered.job.empty());
  EXPECT_NE(unanswered.log.find("nothing was printed: the print-time dialog \"User Code\" was cancelled"),
            std::string::npos)
      << unanswered.log;
  // Answered from the command line, the code reaches the job.
  const Printed answered = print("--dialog-enter 'User Code=4711' --dialog-ok");
  EXPECT_EQ(answered.status, 0) << answered.log;
  EXPECT_NE(answered.log.find("dialog: User Code: answered"), std::string::npos) << answered.log;
  EXPECT_NE(answered.job.find("@PJL SET USERCODE=\"4711\""), std::string::npos);
  // A caption no dialog has is a mistake of the command line.
  const Printed misnamed = print("--dialog-enter 'Usercode=4711' --dialog-ok");
  EXPECT_EQ(misnamed.status, 2);
  EXPECT_TRUE(misnamed.job.empty());
  EXPECT_NE(misnamed.log.find("no print-time dialog has a field \"Usercode\""), std::string::npos) << misnamed.log;

  // A locked print chosen in the printing preferences: its dialog asks the
  // user ID and the password, which reach the job, the password encoded.
  const std::string jobType = "<ucf><popupbeforeprint type=\"jobtype\"/></ucf>";
  setData(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, jobType.data(),
          DWORD(jobType.size()));
  const std::string save = std::string(TESNAV_SHEET_EXE) + " Office --set jobtype=lockedprint --save > /dev/null 2>&1";
  ASSERT_EQ(std::system(save.c_str()), 0);
  const Printed locked =
      print("--dialog-enter 'User ID=tanaka' --dialog-enter 'Password (4 to 8 digits)=2468' --dialog-ok");
  EXPECT_EQ(locked.status, 0) << locked.log;
  EXPECT_NE(locked.log.find("dialog: Job Type: Locked Print: answered"), std::string::npos) << locked.log;
  EXPECT_NE(locked.job.find("@PJL SET JOBTYPE=LOCKED\r\n@PJL SET USERID=\"tanaka\"\r\n@PJL SET JOBPASSWORD=\""),
            std::string::npos);
  EXPECT_EQ(locked.job.find("2468"), std::string::npos);
  // Without its password the locked job is not printed at all.
  const Printed open = print("--dialog-enter 'User ID=tanaka' --dialog-ok");
  EXPECT_EQ(open.status, 1) << open.log;
  EXPECT_TRUE(open.job.empty());
  ClosePrinter(printer);
}

}  // namespace
