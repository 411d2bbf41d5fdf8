/*
 * Runs tesnav-spool as separate processes and checks it from two sides: its output text with its
 * exit status, and the printers, ports, jobs and files this process sees through the winspool
 * calls and tesnav::spool. Both sides work on the same test root, so what one process stores the
 * next must find there. A test usually adds a printer, changes it and reads it back, and its later
 * steps build on the earlier ones. One test forks a child that exits in the middle of a job, so
 * that the next program run starts with leftovers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LinkedDriverFolder.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Runs the program in its own process (with this test's root) and answers its output.
int run(const std::string& args, std::string* out = nullptr) {
  // The output replaces what the caller's string held, so one string can serve several runs
  // without old text satisfying a later search.
  std::string text;
  const int status = tesnav::testing::runProgram(std::string(TESNAV_SPOOL_EXE) + " " + args, text);
  if (out) *out = text;
  return status;
}

// Values go in through the program and come out through this process's own spooler calls, then the
// same printer is changed and removed by further runs.
TEST(SpoolHost, PrinterAddedByTheProgramOpensAndReadsInAnotherProcess) {
  ASSERT_EQ(run("add 'Office 2' --host 10.1.2.3 --community secret7"), 0);
  ASSERT_EQ(run("set-data 'Office 2' 'PrinterDriverData\\common_scope' PrinterDirectoryName --sz dir42"), 0);
  ASSERT_EQ(run("set-data 'Office 2' PrinterDriverData Logging --dword 1"), 0);
  EXPECT_NE(run("add 'Office 2'"), 0);  // exists already

  PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Office 2", &h, &defaults));
  DWORD type = 0, needed = 0;
  // The first call has no buffer: it must answer ERROR_MORE_DATA and leave the size in needed,
  // which the second call then uses as its exact buffer length.
  ASSERT_EQ(
      GetPrinterDataExW(h, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type, nullptr, 0, &needed),
      DWORD(ERROR_MORE_DATA));
  std::vector<BYTE> data(needed);
  ASSERT_EQ(GetPrinterDataExW(h, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type, data.data(),
                              needed, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  // Five characters and the closing null are 6 UTF-16 units of 2 bytes, so 12. The stored null is
  // also what lets the next check build a string from the bare pointer.
  EXPECT_EQ(needed, 12u);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(data.data())), u"dir42");

  // Called only for the size, so its result is not looked at. The strings of PRINTER_INFO_2W lie
  // in the same buffer as the structure, so info must live as long as pPortName is read.
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName), u"IP_10.1.2.3");
  ClosePrinter(h);

  tesnav::spool::PrinterConfig config;
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Office 2", config));
  // The add named no driver folder, so the record holds the default one.
  EXPECT_EQ(config.driverFolder, TESNAV_DRIVER_DIR);
  tesnav::spool::PortConfig port;
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.1.2.3", port));
  // The community given with the printer is kept in the port's record, which is named IP_ and the
  // host address.
  EXPECT_EQ(port.community, u"secret7");

  std::string out;
  ASSERT_EQ(run("dump 'Office 2'", &out), 0);
  EXPECT_NE(out.find("Logging REG_DWORD 1 (0x00000001)"), std::string::npos) << out;
  EXPECT_NE(out.find("PrinterDirectoryName REG_SZ \"dir42\" (12 bytes)"), std::string::npos) << out;
  ASSERT_EQ(run("list", &out), 0);
  EXPECT_NE(out.find("Office 2\tTeska PCL6 Driver\tIP_10.1.2.3"), std::string::npos) << out;
  // One set changes two records: the community goes to the port, the driver folder to the printer.
  // Without --host the port keeps its name, so the same lookup finds the new value.
  ASSERT_EQ(run("set 'Office 2' --community other --driver-folder /opt/drv"), 0);
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.1.2.3", port));
  EXPECT_EQ(port.community, u"other");
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Office 2", config));
  EXPECT_EQ(config.driverFolder, "/opt/drv");
  ASSERT_EQ(run("remove 'Office 2'"), 0);
  EXPECT_FALSE(OpenPrinterW(u"Office 2", &h, &defaults));
}

// A file that cannot be opened gives an empty text, so a caller searching it for a word fails its
// check there.
std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// Returns void because ASSERT_NE leaves the function by a plain return. That ends only this
// helper: the test that called it goes on.
void WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(SpoolHost, AddingAPrinterRunsTheDriversPrinterEvent) {
  // A driver folder of its own (links to the built driver's files) with a
  // default-settings file naming one printer.
  LinkedDriverFolder driver("spool-driver");
  const std::string& folder = driver.folder();
  // The section names Office 4 while the printer added next is Office 3. The event for Office 3
  // must therefore leave the file in place, which is checked after the add.
  WriteAll(folder + "/tpcl.ini", "[Office 4]\nSetUserCode=1\n");

  std::string out;
  ASSERT_EQ(run("add 'Office 3' --driver-folder " + folder, &out), 0);
  EXPECT_NE(out.find("installed by its driver"), std::string::npos) << out;
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  ASSERT_EQ(run("dump 'Office 3'", &out), 0);
  // No set-data was run for this printer, so the values in the dump come from the driver's printer
  // event.
  EXPECT_NE(out.find("DriverModelName REG_SZ \"Teska Sample Printer\""), std::string::npos) << out;
  EXPECT_NE(out.find("PrinterDirectoryName REG_SZ"), std::string::npos) << out;
  EXPECT_NE(out.find("Device_Settings REG_BINARY"), std::string::npos) << out;
  EXPECT_NE(ReadAll(folder + "/tpcl.ini").find("Office 4"), std::string::npos) << "kept for the printer it names";

  // The counter-check: same folder, but the event is switched off, and the model name must then be
  // missing.
  ASSERT_EQ(run("add 'Office 5' --no-driver-event --driver-folder " + folder), 0);
  ASSERT_EQ(run("dump 'Office 5'", &out), 0);
  EXPECT_EQ(out.find("DriverModelName"), std::string::npos) << out;
  ASSERT_EQ(run("remove 'Office 3'"), 0);
}

TEST(SpoolHost, APrinterEventThatFailsIsReported) {
  // Without the capabilities database's module the printer event writes
  // the install data, then fails: the printer is added, and the user told.
  LinkedDriverFolder driver("spool-driver-incomplete");
  // Takes away the link in this test's folder only; the built module it leads to stays for the
  // other tests.
  std::filesystem::remove(driver.folder() + "/tesnavcd.dll");

  std::string out;
  run("add 'Office 6' --driver-folder " + driver.folder(), &out);
  EXPECT_NE(out.find("the driver's printer event (initialise) failed for Office 6"), std::string::npos) << out;
  EXPECT_EQ(out.find("installed by its driver"), std::string::npos) << out;
  ASSERT_EQ(run("dump 'Office 6'", &out), 0);
  // The values written before the failure stay, and so does the printer; a failing event does not
  // undo the add.
  EXPECT_NE(out.find("DriverModelName REG_SZ \"Teska Sample Printer\""), std::string::npos) << out;
}

// tesnav-spool given bad numbers and relative folders, and the stand-in
// spooler's start after a process that ended while writing: nothing wrong is
// stored, errors tell their text, leftovers of dead processes go.

namespace fs = std::filesystem;

// Counts the entries directly in the folder, not in subfolders. The suffix includes its dot and is
// compared with the last extension only; each comparison adds 0 or 1.
size_t files(const std::string& folder, const std::string& suffix) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == suffix;
  return n;
}

TEST(SpoolHostInput, BadNumbersAreRefusedAndNothingIsStored) {
  ASSERT_EQ(run("add Numbers --no-driver-event"), 0);
  struct Case {
    std::string arguments, told;
  };
  // Each case breaks one reading rule: 99999999999 is above the 32-bit limit, 12x starts as a
  // number but does not end as one, and abc has only hexadecimal digits but three of them, so the
  // last has no partner. The told text repeats the option and value as typed.
  const std::vector<Case> cases = {
      {"--dword abc", "--dword abc: expected a number from 0 to 4294967295"},
      {"--dword 99999999999", "--dword 99999999999: expected a number"},
      {"--dword -1", "--dword -1: expected a number"},
      {"--dword 12x", "--dword 12x: expected a number"},
      {"--binary zzq", "--binary zzq: expected pairs of hexadecimal digits"},
      {"--binary abc", "--binary abc: expected pairs of hexadecimal digits"},
  };
  for (const Case& c : cases) {
    std::string out;
    // Status 2 means the arguments were refused; 1 is for a well-formed command that fails, such
    // as one for an unknown printer. All cases use the name Value, so a single search of the dump
    // afterwards covers them.
    EXPECT_EQ(run("set-data Numbers PrinterDriverData Value " + c.arguments, &out), 2) << c.arguments;
    EXPECT_NE(out.find(c.told), std::string::npos) << c.arguments << "\n" << out;
  }
  std::string dump;
  ASSERT_EQ(run("dump Numbers", &dump), 0);
  EXPECT_EQ(dump.find("Value"), std::string::npos) << dump;

  // Numbers that are numbers are stored.
  ASSERT_EQ(run("set-data Numbers PrinterDriverData Big --dword 4294967295"), 0);
  // The 0x prefix is accepted: 1 * 16 + 15 = 31, which the dump shows in decimal.
  ASSERT_EQ(run("set-data Numbers PrinterDriverData Hex --dword 0x1F"), 0);
  // Upper and lower case digits may be mixed; these are the three bytes 00, FF and 10.
  ASSERT_EQ(run("set-data Numbers PrinterDriverData Bytes --binary 00fF10"), 0);
  ASSERT_EQ(run("dump Numbers", &dump), 0);
  EXPECT_NE(dump.find("4294967295"), std::string::npos) << dump;
  EXPECT_NE(dump.find("31"), std::string::npos) << dump;

  // 0 and 65536 lie just outside the range at either end, and 12a has a letter after its digits.
  for (const char* port : {"abc", "0", "65536", "12a"}) {
    std::string out;
    EXPECT_NE(run(std::string("set Numbers --host 10.0.0.9 --port-number ") + port, &out), 0) << port;
    EXPECT_NE(out.find("expected a port number from 1 to 65535"), std::string::npos) << out;
  }
  ASSERT_EQ(run("set Numbers --host 10.0.0.9 --port-number 9101"), 0);
  tesnav::spool::PortConfig port;
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.0.0.9", port));
  EXPECT_EQ(port.portNumber, 9101u);
}

TEST(SpoolHostInput, ErrorsTellTheirText) {
  std::string out;
  // The arguments are well formed, so the status is 1 and the text comes from the spooler's error
  // code, here ERROR_INVALID_PRINTER_NAME.
  EXPECT_EQ(run("set-data 'No Such' PrinterDriverData Value --dword 1", &out), 1);
  EXPECT_NE(out.find("error 1801: The printer name is invalid."), std::string::npos) << out;
}

TEST(SpoolHostInput, ARelativeDriverFolderIsStoredAbsolute) {
  const std::string folder = tesnav::testing::tempFolder("drivers");
  fs::create_directories(folder + "/driver");
  // The cd holds only inside the shell that std::system starts, so this process keeps its own
  // current folder while ./driver/ is resolved against the temporary one. The program's path must
  // still resolve after the cd.
  const std::string command =
      "cd '" + folder + "' && " + TESNAV_SPOOL_EXE + " add Relative --driver-folder ./driver/ --no-driver-event";
  ASSERT_EQ(std::system(command.c_str()), 0);
  tesnav::spool::PrinterConfig config;
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Relative", config));
  // The stored path has lost the ./ and the trailing slash as well as being absolute.
  EXPECT_EQ(config.driverFolder, fs::path(folder + "/driver").lexically_normal().string());
}

// A temporary record file beside the printers: one left by a process that
// ended while writing it (no lock), one still being written (its writer
// holds the lock). The spooler's start, in the next process, removes only
// the first; the printer record itself is whole. Of the jobs the ended
// process spooled, the one it finished is kept, as its printer keeps
// printed jobs (a printer that keeps none loses it too).
TEST(SpoolHostInput, TheNextStartRemovesWhatDeadProcessesLeft) {
  ASSERT_EQ(run("add Leftovers --no-driver-event --keep-printed-jobs"), 0);
  const std::string printers = tesnav::rootSubfolder("printers");
  const std::string dead = printers + "/leftovers.printer.tmp-AbC123";
  const std::string live = printers + "/leftovers.printer.tmp-XyZ789";
  tesnav::testing::writeFile(dead, "half a record");
  tesnav::testing::writeFile(live, "being written");
  const int fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The lock belongs to the open file and lasts until its last descriptor is closed. The child
  // forked below inherits a copy, but its exit does not free the lock while fd stays open here.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  // A job whose process ended while spooling (its record says spooling and
  // no process holds its spool file), and a job that was finished.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The finished job comes first, so the child ends with the second one still open.
    for (bool finish : {true, false}) {
      HANDLE printer = nullptr;
      DOC_INFO_1W info{const_cast<WCHAR*>(u"doc"), nullptr, nullptr};
      DWORD written = 0;
      char bytes[] = "part of a job";
      if (!OpenPrinterW(const_cast<WCHAR*>(u"Leftovers"), &printer, nullptr) ||
          !StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) ||
          !WritePrinter(printer, bytes, sizeof bytes, &written))
        _exit(1);
      if (finish) EndDocPrinter(printer);
    }
    // _exit runs no destructors or exit handlers, so nothing in the child gets a chance to end the
    // open job.
    _exit(0);  // as killed: the second job is never ended
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string spool = tesnav::spool::spoolFolder();
  // Both records are still there before the next process starts, so the drop to one below is that
  // start's doing.
  ASSERT_EQ(files(spool, ".job"), 2u);

  std::string out;
  ASSERT_EQ(run("list", &out), 0);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_NE(out.find("Leftovers"), std::string::npos) << out;
  EXPECT_EQ(files(spool, ".job"), 1u) << "the finished job stays on a printer that keeps them";
  // The unfinished job loses its spool file together with its record, leaving one of each.
  EXPECT_EQ(files(spool, ".spl"), 1u);
  ::close(fd);
}

}  // namespace

namespace {

// A job spooled by this process on the printer; its id.
DWORD spoolJob(const std::u16string& printer, const std::u16string& document) {
  HANDLE h = nullptr;
  // StartDocPrinterW also answers 0 when it fails, so to the caller 0 means no job in either case.
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return 0;
  DOC_INFO_1W info{const_cast<LPWSTR>(document.c_str()), nullptr, const_cast<LPWSTR>(u"RAW")};
  const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  char bytes[] = "job bytes";
  DWORD written = 0;
  // The array has 10 bytes with its closing null; leaving that out gives the 9 bytes that the jobs
  // command lists.
  WritePrinter(h, bytes, sizeof bytes - 1, &written);
  EndDocPrinter(h);
  ClosePrinter(h);
  return id;
}

}  // namespace

TEST(SpoolHost, APrintersJobsAreListedDeletedAndRemovedWithIt) {
  ASSERT_EQ(run("add Keeper --no-driver-event"), 0);
  std::string out;
  // Kept once printed only when the printer says so, set after it was added.
  ASSERT_EQ(run("set Keeper --keep-printed-jobs"), 0);
  // The setting was changed by another process, and the jobs spooled here must already follow it.
  const DWORD first = spoolJob(u"Keeper", u"Report"), second = spoolJob(u"Keeper", u"Letter");
  ASSERT_NE(first, 0u);
  ASSERT_EQ(run("jobs Keeper", &out), 0);
  EXPECT_NE(out.find(std::to_string(first) + "\tprinted\t0 pages\t9 bytes\tReport"), std::string::npos) << out;
  EXPECT_NE(out.find(std::to_string(second) + "\tprinted\t0 pages\t9 bytes\tLetter"), std::string::npos) << out;

  ASSERT_EQ(run("delete-job Keeper " + std::to_string(first), &out), 0) << out;
  ASSERT_EQ(run("jobs Keeper", &out), 0);
  EXPECT_EQ(out.find("Report"), std::string::npos) << out;
  // The number is valid but its job is gone, hence status 1; abc below is no number at all, hence
  // 2.
  EXPECT_EQ(run("delete-job Keeper " + std::to_string(first), &out), 1);
  EXPECT_NE(out.find("no job " + std::to_string(first) + " of \"Keeper\""), std::string::npos) << out;
  EXPECT_EQ(run("delete-job Keeper abc", &out), 2) << out;

  ASSERT_EQ(run("set Keeper --no-keep-printed-jobs"), 0);
  const DWORD gone = spoolJob(u"Keeper", u"Memo");
  ASSERT_EQ(run("jobs Keeper", &out), 0);
  // The tab after the id keeps other digits in the listing, such as a byte count, from matching.
  EXPECT_EQ(out.find(std::to_string(gone) + "\t"), std::string::npos) << "printed and gone: " << out;

  // The printer goes with its jobs, their spool files and its lock file.
  ASSERT_EQ(run("remove Keeper", &out), 0) << out;
  EXPECT_FALSE(fs::exists(tesnav::spool::spoolFilePath(second)));
  for (const auto& e : fs::directory_iterator(tesnav::rootSubfolder("printers")))
    EXPECT_EQ(e.path().filename().string().find("keeper"), std::string::npos) << e.path();
  // Adding the name again succeeds only if the removal left no printer record behind.
  EXPECT_EQ(run("add Keeper --no-driver-event"), 0);
}

TEST(SpoolHost, AddingTellsAPrinterThatExistsAndAFolderWithoutADriver) {
  std::string out;
  ASSERT_EQ(run("add Twice --no-driver-event"), 0);
  // Printer names are compared without regard to case, and the message gives the name as stored,
  // not as typed.
  EXPECT_EQ(run("add twice --no-driver-event", &out), 1);
  EXPECT_NE(out.find("a printer \"Twice\" exists"), std::string::npos) << out;

  const std::string empty = tesnav::rootSubfolder("no-driver-here");
  // The event is not switched off, so a folder without a driver makes the add fail. Nothing is
  // kept then, unlike an event that starts and fails midway.
  EXPECT_EQ(run("add Nowhere --driver-folder " + empty, &out), 1);
  EXPECT_NE(out.find("the driver's printer event cannot run, no driver in " + empty), std::string::npos) << out;
  tesnav::spool::PrinterConfig config;
  EXPECT_FALSE(tesnav::spool::getPrinter(u"Nowhere", config)) << "nothing of it is kept";
}

TEST(SpoolHost, ANamedMutexLeavesNoFilesOnceNoProcessHasItOpen) {
  const std::string folder = tesnav::rootSubfolder("mutex");
  const auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
  // The folder may already hold files, so the checks compare with this count and not with zero.
  const auto before = count();
  // FALSE creates the mutex unowned, so it can be closed without being released first.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Local\\tesnav-files-of-a-mutex");
  ASSERT_NE(mutex, nullptr);
  EXPECT_GT(count(), before);
  // Another process opening and closing the name leaves it to this one.
  ASSERT_EQ(run("list"), 0);
  CloseHandle(mutex);
  // Closing the last handle takes away the files that creating the mutex added.
  EXPECT_EQ(count(), before);
}
