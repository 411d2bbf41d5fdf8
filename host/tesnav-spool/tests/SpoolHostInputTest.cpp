// tesnav-spool given bad numbers and relative folders, and the stand-in
// spooler's start after a process that ended while writing: nothing wrong is
// stored, errors tell their text, leftovers of dead processes go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;

size_t files(const std::string& folder, const std::string& suffix) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == suffix;
  return n;
}

int runSpool(const std::string& args, std::string* out = nullptr) {
  const std::string command = std::string(TESNAV_SPOOL_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WEXITSTATUS(status);
}

TEST(SpoolHostInput, BadNumbersAreRefusedAndNothingIsStored) {
  ASSERT_EQ(runSpool("add Numbers --no-driver-event"), 0);
  struct Case {
    std::string arguments, told;
  };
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
    EXPECT_EQ(runSpool("set-data Numbers PrinterDriverData Value " + c.arguments, &out), 2) << c.arguments;
    EXPECT_NE(out.find(c.told), std::string::npos) << c.arguments << "\n" << out;
  }
  std::string dump;
  ASSERT_EQ(runSpool("dump Numbers", &dump), 0);
  EXPECT_EQ(dump.find("Value"), std::string::npos) << dump;

  // Numbers that are numbers are stored.
  ASSERT_EQ(runSpool("set-data Numbers PrinterDriverData Big --dword 4294967295"), 0);
  ASSERT_EQ(runSpool("set-data Numbers PrinterDriverData Hex --dword 0x1F"), 0);
  ASSERT_EQ(runSpool("set-data Numbers PrinterDriverData Bytes --binary 00fF10"), 0);
  ASSERT_EQ(runSpool("dump Numbers", &dump), 0);
  EXPECT_NE(dump.find("4294967295"), std::string::npos) << dump;
  EXPECT_NE(dump.find("31"), std::string::npos) << dump;

  for (const char* port : {"abc", "0", "65536", "12a"}) {
    std::string out;
    EXPECT_NE(runSpool(std::string("set Numbers --host 10.0.0.9 --port-number ") + port, &out), 0) << port;
    EXPECT_NE(out.find("expected a port number from 1 to 65535"), std::string::npos) << out;
  }
  ASSERT_EQ(runSpool("set Numbers --host 10.0.0.9 --port-number 9101"), 0);
  tesnav::spool::PortConfig port;
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.0.0.9", port));
  EXPECT_EQ(port.portNumber, 9101u);
}

TEST(SpoolHostInput, ErrorsTellTheirText) {
  std::string out;
  EXPECT_EQ(runSpool("set-data 'No Such' PrinterDriverData Value --dword 1", &out), 1);
  EXPECT_NE(out.find("error 1801: The printer name is invalid."), std::string::npos) << out;
}

TEST(SpoolHostInput, ARelativeDriverFolderIsStoredAbsolute) {
  const std::string folder = tesnav::testing::tempFolder("drivers");
  fs::create_directories(folder + "/driver");
  const std::string command = "cd '" + folder + "' && " + TESNAV_SPOOL_EXE +
                              " add Relative --driver-folder ./driver/ --no-driver-event";
  ASSERT_EQ(std::system(command.c_str()), 0);
  tesnav::spool::PrinterConfig config;
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Relative", config));
  EXPECT_EQ(config.driverFolder, fs::path(folder + "/driver").lexically_normal().string());
}

// A temporary record file beside the printers: one left by a process that
// ended while writing it (no lock), one still being written (its writer
// holds the lock). The spooler's start, in the next process, removes only
// the first; the printer record itself is whole.
TEST(SpoolHostInput, TheNextStartRemovesWhatDeadProcessesLeft) {
  ASSERT_EQ(runSpool("add Leftovers --no-driver-event"), 0);
  const std::string printers = tesnav::rootSubfolder("printers");
  const std::string dead = printers + "/leftovers.printer.tmp-AbC123";
  const std::string live = printers + "/leftovers.printer.tmp-XyZ789";
  tesnav::testing::writeFile(dead, "half a record");
  tesnav::testing::writeFile(live, "being written");
  const int fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  // A job whose process ended while spooling (its record says spooling and
  // no process holds its spool file), and a job that was finished.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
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
    _exit(0);  // as killed: the second job is never ended
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string spool = tesnav::spool::spoolFolder();
  ASSERT_EQ(files(spool, ".job"), 2u);

  std::string out;
  ASSERT_EQ(runSpool("list", &out), 0);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_NE(out.find("Leftovers"), std::string::npos) << out;
  EXPECT_EQ(files(spool, ".job"), 1u) << "the finished job stays";
  EXPECT_EQ(files(spool, ".spl"), 1u);
  ::close(fd);
}

}  // namespace
