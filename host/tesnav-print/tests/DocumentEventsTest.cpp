// The print host sends the printer interface the document events of its
// device context: the pop-up shown at STARTDOC is asked for the job's stamp,
// and the graphics module prints the job only when the dialog allowed it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LinkedDriverFolder.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;

std::vector<std::string> lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The first line that starts with prefix (npos when none) and its text after the prefix.
size_t find(const std::vector<std::string>& log, const std::string& prefix, std::string* rest = nullptr) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind(prefix, 0) == 0) {
      if (rest) *rest = log[i].substr(prefix.size());
      return i;
    }
  return std::string::npos;
}

TEST(PrintHostDocumentEvents, ThePopupAtStartDocDecidesWhetherTheJobPrints) {
  LinkedDriverFolder driver;
  driver.link(std::string(TESNAV_BINARY_DIR) + "/testlibs/testpopup.dll", "testpopup.dll");
  driver.set("common_scope", "Ponda_DllName", "testpopup.dll");
  tesnav::spool::PrinterConfig config;
  config.name = u"Office";
  config.driverName = u"Teska PCL6 Driver";
  config.driverFolder = driver.folder();
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  const std::string log = tempFolder() + "/fake.log";
  setenv("TESNAV_FAKE_LOG", log.c_str(), 1);
  setenv("TESNAV_FAKE_PON_ANSWERS", (tempFolder() + "/answers.txt").c_str(), 1);

  // The sample document (in colour), and the same in black and white.
  const std::string sample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";
  const std::string grayFolder = tempFolder();
  const std::string gray = grayFolder + "/gray.json";
  {
    Json::Value doc;
    std::ifstream in(sample);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, nullptr));
    doc["settings"]["colorbw"] = "blackandwhite";
    std::ofstream(gray) << doc;
    // Its pictures beside it.
    for (const char* image : {"checker.png", "gradient.png"})
      std::filesystem::copy_file(std::string(TESNAV_SOURCE_DIR) + "/data/samples/" + image, grayFolder + "/" + image);
  }

  struct Case {
    const char* script;
    const std::string& document;
    bool shown;
    bool prints;
  };
  const Case cases[] = {
      {"", sample, false, true},
      {"popup", sample, true, true},
      {"popup,cancel", sample, true, false},
      // The decision is made on the job's own settings.
      {"when=colorbw:blackandwhite", sample, false, true},
      {"when=colorbw:blackandwhite", gray, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.document);
    setenv("TESNAV_FAKE_PON_FAIL", c.script, 1);
    std::remove(log.c_str());
    const std::string out = tempFolder() + "/job.out";
    std::remove(out.c_str());
    const std::string command = std::string(TESNAV_PRINT_EXE) + " " + c.document + " " + out + " --printer Office > " +
                                tempFolder() + "/host.txt 2>&1";
    // A job the pop-up refused is no job printed: the run fails.
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), c.prints ? 0 : 1) << readFile(tempFolder() + "/host.txt");

    // CREATEDC stamped the devmode, STARTDOC asked the pop-up library with
    // it, and the graphics module's DrvStartDoc asked for that stamp's result.
    const std::vector<std::string> calls = lines(log);
    std::string stamp, result;
    const size_t needed = find(calls, "pon: isneeded");
    const size_t shown = find(calls, "pon: popup ", &stamp);
    const size_t asked = find(calls, "pon: result ", &result);
    ASSERT_NE(std::string::npos, needed) << readFile(log);
    ASSERT_NE(std::string::npos, asked) << readFile(log);
    EXPECT_EQ(c.shown, shown != std::string::npos) << readFile(log);
    if (c.shown) {
      EXPECT_LT(needed, shown);
      EXPECT_LT(shown, asked);
      EXPECT_EQ(stamp + " 0 0", result);
    }
    EXPECT_NE("0 0 0", result) << "the job's devmode carries a stamp";

    const std::string bytes = readFile(out);
    if (c.prints)
      EXPECT_FALSE(bytes.empty());
    else
      EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes of a cancelled job";
  }
}

}  // namespace
