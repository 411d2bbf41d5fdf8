#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Runs the program in its own process (with this test's root) and answers its output.
int run(const std::string& args, std::string* out = nullptr) {
  std::string command = std::string(TESNAV_SPOOL_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  int status = pclose(pipe);
  if (out) *out = text;
  return WEXITSTATUS(status);
}

TEST(SpoolHost, PrinterAddedByTheProgramOpensAndReadsInAnotherProcess) {
  ASSERT_EQ(run("add 'Office 2' --host 10.1.2.3 --community secret7"), 0);
  ASSERT_EQ(run("set-data 'Office 2' 'PrinterDriverData\\common_scope' PrinterDirectoryName --sz dir42"), 0);
  ASSERT_EQ(run("set-data 'Office 2' PrinterDriverData Logging --dword 1"), 0);
  EXPECT_NE(run("add 'Office 2'"), 0);  // exists already

  PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0};
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Office 2", &h, &defaults));
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataExW(h, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type, nullptr, 0,
                              &needed),
            DWORD(ERROR_MORE_DATA));
  std::vector<BYTE> data(needed);
  ASSERT_EQ(GetPrinterDataExW(h, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type, data.data(),
                              needed, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(needed, 12u);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(data.data())), u"dir42");

  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName), u"IP_10.1.2.3");
  ClosePrinter(h);

  tesnav::spool::PrinterConfig config;
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Office 2", config));
  EXPECT_EQ(config.driverFolder, TESNAV_DRIVER_DIR);
  tesnav::spool::PortConfig port;
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.1.2.3", port));
  EXPECT_EQ(port.community, u"secret7");

  std::string out;
  ASSERT_EQ(run("dump 'Office 2'", &out), 0);
  EXPECT_NE(out.find("Logging REG_DWORD 1 (0x00000001)"), std::string::npos) << out;
  EXPECT_NE(out.find("PrinterDirectoryName REG_SZ \"dir42\" (12 bytes)"), std::string::npos) << out;
  ASSERT_EQ(run("list", &out), 0);
  EXPECT_NE(out.find("Office 2\tTeska PCL6 Driver\tIP_10.1.2.3"), std::string::npos) << out;
  ASSERT_EQ(run("set 'Office 2' --community other --driver-folder /opt/drv"), 0);
  ASSERT_TRUE(tesnav::spool::getPort(u"IP_10.1.2.3", port));
  EXPECT_EQ(port.community, u"other");
  ASSERT_TRUE(tesnav::spool::getPrinter(u"Office 2", config));
  EXPECT_EQ(config.driverFolder, "/opt/drv");
  ASSERT_EQ(run("remove 'Office 2'"), 0);
  EXPECT_FALSE(OpenPrinterW(u"Office 2", &h, &defaults));
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(SpoolHost, AddingAPrinterRunsTheDriversPrinterEvent) {
  // A driver folder of its own: the module and its install-time files, and
  // a default-settings file naming one printer.
  char pattern[] = "/tmp/tesnav-spool-driverXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  for (const char* name : {"tesnavui.dll", "tesnavui.ixj", "tesnavui.tdj", "tesnavcl.ini"})
    WriteAll(folder + "/" + name, ReadAll(std::string(TESNAV_DRIVER_DIR) + "/" + name));
  WriteAll(folder + "/tpcl.ini", "[Office 4]\nSetUserCode=1\n");

  ASSERT_EQ(run("add 'Office 3' --driver-folder " + folder), 0);
  std::string out;
  ASSERT_EQ(run("dump 'Office 3'", &out), 0);
  EXPECT_NE(out.find("DriverModelName REG_SZ \"Teska Sample Printer\""), std::string::npos) << out;
  EXPECT_NE(out.find("PrinterDirectoryName REG_SZ"), std::string::npos) << out;
  EXPECT_NE(ReadAll(folder + "/tpcl.ini").find("Office 4"), std::string::npos) << "kept for the printer it names";

  ASSERT_EQ(run("add 'Office 5' --no-driver-event --driver-folder " + folder), 0);
  ASSERT_EQ(run("dump 'Office 5'", &out), 0);
  EXPECT_EQ(out.find("DriverModelName"), std::string::npos) << out;
  ASSERT_EQ(run("remove 'Office 3'"), 0);
  std::remove((folder + "/tpcl.ini").c_str());
  for (const char* name : {"tesnavui.dll", "tesnavui.ixj", "tesnavui.tdj", "tesnavcl.ini"})
    std::remove((folder + "/" + name).c_str());
  rmdir(folder.c_str());
}

}  // namespace
