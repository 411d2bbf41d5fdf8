// Links planted where the system keeps its own records: no program reads or
// writes through one. Each store's folder, and a record in it, is turned in
// turn into a link to a copy elsewhere; saving the preferences and printing
// a job leave the copy as it was, and the link is told by name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tesnav/Root.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

namespace fs = std::filesystem;

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE, kSheet = TESNAV_SHEET_EXE;
const char kTold[] = "is a link where the system keeps its own files";

std::string run(const std::string& program, const std::string& args) {
  std::string out;
  tesnav::testing::runProgram(program + " " + args, out);
  return out;
}

// Every file below `at` (or `at` itself) with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& at) {
  std::map<std::string, std::string> files;
  if (fs::is_regular_file(at)) files[at.string()] = tesnav::testing::readFile(at.string());
  if (fs::is_directory(at))
    for (const auto& entry : fs::recursive_directory_iterator(at))
      if (entry.is_regular_file()) files[entry.path().string()] = tesnav::testing::readFile(entry.path().string());
  return files;
}

TEST(PlantedLink, NoStoreReadsOrWritesThroughALinkInItsPlace) {
  const char* const planted[] = {
      "trackid",   "trackid/last",  "spool",
      "spool/next-job-id", "registry", "registry/HKEY_CURRENT_USER-root.hive",
      "printers",  "printers/ports", "printers/office.printer",
      "mutex",     "tesnav-sheet",
  };
  for (const char* relative : planted) {
    SCOPED_TRACE(relative);
    const std::string root = tesnav::testing::freshRoot();
    const std::string document = tesnav::testing::tempFolder("doc") + "/page.json";
    tesnav::testing::writeFile(document, R"({ "pages": [ { "items": [ { "type": "text", "x": 72, "y": 72, "text": "A" } ] } ] })");
    const std::string print = document + " " + tesnav::testing::tempFolder("job") + "/job.prn --printer Office";
    run(kSpool, "add Office --host 10.0.0.5");
    run(kSheet, "Office --set orientation=landscape --save");
    run(kPrint, print);

    // The store's folder or record moves elsewhere and a link takes its place.
    const fs::path place = fs::path(root) / relative;
    ASSERT_TRUE(fs::exists(place));
    const fs::path target = fs::path(tesnav::testing::tempFolder("target")) / "moved";
    fs::rename(place, target);
    fs::create_symlink(target, place);
    const std::map<std::string, std::string> before = contentsOf(target);

    const std::string said = run(kSheet, "Office --set orientation=portrait --save") + run(kPrint, print) +
                             run(kSpool, "add Home --host 10.0.0.6");
    EXPECT_EQ(before, contentsOf(target));
    EXPECT_NE(said.find(std::string("\"") + place.string() + "\" " + kTold), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(place));
  }
}

// A pipe or a device in a record's place is never opened for reading: a
// reader would wait on the one and read the other without end.
TEST(PlantedLink, APipeOrADeviceInARecordsPlaceIsRefused) {
  const std::string root = tesnav::testing::freshRoot();
  run(kSpool, "add Office --host 10.0.0.5");
  const fs::path record = fs::path(root) / "printers/office.printer";
  fs::remove(record);
  fs::create_symlink("/dev/zero", record);
  EXPECT_FALSE(tesnav::ownStorePath(record.string()));
  fs::remove(record);
  ASSERT_EQ(0, ::mkfifo(record.c_str(), 0600));
  EXPECT_FALSE(tesnav::ownStorePath(record.string()));
  const std::string said = run(kSpool, "show Office");
  EXPECT_NE(said.find("is a pipe where the system keeps its own files"), std::string::npos) << said;
}

}  // namespace
