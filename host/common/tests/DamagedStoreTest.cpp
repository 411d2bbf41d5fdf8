// Damaged stored data as the programs that play the print system meet it:
// a printer record cut short or garbled is told by name and can be removed
// and made again, the other printers untouched; a saved devmode whose sizes
// do not fit its bytes, or whose driver part is garbage, never takes a
// program down: the driver's defaults are used and the damage is told; a
// damaged job-code store (the user's registry hive, or its job code) is told,
// and the next save keeps what it saves. A damaged watermark store leaves
// the user's watermark chosen: the damaged file is kept aside and told in
// words, and the watermark is made again. A bad field of a saved devmode's
// public part gives way to the driver's value in both programs alike, the
// saved settings kept and the field told; damaged device options are told.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tesnav/Root.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

using Outcome = tesnav::testing::ToolRun;
const auto run = &tesnav::testing::runTool;

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE, kSheet = TESNAV_SHEET_EXE;
const char kDamaged[] = "the record of \"Office\" is damaged";

std::string recordPath() { return tesnav::rootFolder() + "/printers/office.printer"; }

uint32_t u32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The record's fields are (id, length, bytes) after an 8-byte head; the
// devmode is field 11. Answers the offset of the devmode's bytes.
size_t devmodeAt(const std::string& record) {
  for (size_t at = 8; at + 8 <= record.size(); at += 8 + u32(record, at + 4))
    if (u32(record, at) == 11) return at + 8;
  return std::string::npos;
}

class DamagedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, run(kSpool, "add Office --host 10.0.0.5").status);
    ASSERT_EQ(0, run(kSpool, "add Home --host 10.0.0.6").status);
    ASSERT_EQ(0, run(kSheet, "Office --set orientation=landscape --save").status);
    good_ = tesnav::testing::readFile(recordPath());
    ASSERT_NE(std::string::npos, devmodeAt(good_));
    document_ = tesnav::testing::tempFolder("doc") + "/page.json";
    tesnav::testing::writeFile(document_, R"({ "pages": [ { "items": [] } ] })");
  }
  std::string print() { return document_ + " " + tesnav::testing::tempFolder("job") + "/job.prn --printer Office"; }

  std::string good_, document_;
};

TEST_F(DamagedStore, ADamagedRecordIsToldByNameRemovedAndMadeAgain) {
  const size_t at = devmodeAt(good_);
  const std::function<std::string(std::string)> damages[] = {
      [](std::string) { return std::string(); },
      [](std::string r) { return r.substr(0, 10); },
      [](std::string r) { return r.substr(0, 6000); },
      [](std::string r) { return r.substr(0, r.size() - 1); },
      [at](std::string r) { return r.replace(at - 4, 4, "\xF0\xFF\xFF\x7F", 4); },  // a length far too long
      [](std::string r) { return r.replace(8, 8, "\x01\x00\x00\x00\x09\x00\x00\x00", 8); },  // name cut midway
  };
  int index = 0;
  for (const auto& damage : damages) {
    SCOPED_TRACE(index++);
    tesnav::testing::writeFile(recordPath(), damage(good_));
    const Outcome list = run(kSpool, "list");
    EXPECT_EQ(0, list.status);
    EXPECT_NE(std::string::npos, list.out.find("Home\t")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("is damaged")) << list.out;
    for (const Outcome& r : {run(kSpool, "show Office"), run(kSheet, "Office --list"), run(kPrint, print())}) {
      EXPECT_EQ(1, r.status) << r.out;
      EXPECT_NE(std::string::npos, r.out.find(kDamaged)) << r.out;
    }
    EXPECT_NE(0, run(kSpool, "add Office").status);
    ASSERT_EQ(0, run(kSpool, "remove Office").status);
    ASSERT_EQ(0, run(kSpool, "add Office --host 10.0.0.5").status);
    EXPECT_EQ(0, run(kPrint, print()).status);
    EXPECT_EQ(0, run(kSpool, "show Home").status);
  }
}

TEST_F(DamagedStore, ADamagedSavedDevmodeGivesTheDefaultsAndIsTold) {
  const size_t at = devmodeAt(good_);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* told;
  } cases[] = {
      {"driver extra 60000", [at](std::string& r) { r.replace(at + 70, 2, "\x60\xEA", 2); }, "are damaged"},
      {"driver extra 0xFFFF", [at](std::string& r) { r.replace(at + 70, 2, "\xFF\xFF", 2); }, "are damaged"},
      {"random public part",
       [at](std::string& r) {
         for (size_t i = 0; i < 220; ++i) r[at + i] = char((i * 97 + 13) & 0xFF);
       },
       "are damaged"},
      {"garbage in the driver part",
       [at](std::string& r) {
         for (size_t i = 300; i < 4000; ++i) r[at + i] = char((i * 31 + 7) & 0xFF);
       },
       "damaged driver part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = good_;
    c.damage(record);
    tesnav::testing::writeFile(recordPath(), record);
    for (const Outcome& r : {run(kPrint, print()), run(kSheet, "Office --list")}) {
      EXPECT_EQ(0, r.status) << r.out;
      EXPECT_NE(std::string::npos, r.out.find(c.told)) << r.out;
    }
    // Saved again, the settings are whole once more.
    ASSERT_EQ(0, run(kSheet, "Office --set orientation=landscape --save").status);
    const Outcome again = run(kPrint, print());
    EXPECT_EQ(0, again.status);
    EXPECT_EQ(std::string::npos, again.out.find("damaged")) << again.out;
  }
}

// The user's watermark list folder in the root: where the plug-in keeps it.
std::string userWatermarkFolder() {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(tesnav::rootFolder()))
    if (entry.is_directory() && entry.path().generic_string().find("/plugin/watermark/list/users") != std::string::npos)
      return entry.path().string();
  return {};
}

// A bad field of the public part, its sizes whole: both programs read it
// alike, keep the saved settings and tell the field the driver's value
// replaced.
TEST_F(DamagedStore, ADamagedPublicFieldIsToldAndTheSavedSettingsStay) {
  const size_t at = devmodeAt(good_);
  const struct {
    const char* name;
    size_t offset;
    std::string bytes;
    const char* told;
  } cases[] = {
      {"orientation 9", 76, std::string("\x09\x00", 2), "(orientation)"},
      {"copies 0", 86, std::string("\x00\x00", 2), "(copies)"},
      {"random fields", 72, std::string("\x5A\xC3\x17\xE9", 4), "(list of fields)"},
      {"random driver version", 66, std::string("\x34\x12", 2), "(driver version)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = good_;
    record.replace(at + c.offset, c.bytes.size(), c.bytes);
    tesnav::testing::writeFile(recordPath(), record);
    const std::string told = std::string("the saved settings of \"Office\" hold damaged fields in their public part ") +
                             c.told + ": the driver's values are used for them";
    const Outcome printed = run(kPrint, print() + " --account");
    EXPECT_EQ(0, printed.status) << printed.out;
    EXPECT_NE(std::string::npos, printed.out.find(told)) << printed.out;
    EXPECT_NE(std::string::npos, printed.out.find("media:    letter landscape")) << printed.out;
    const Outcome listed = run(kSheet, "Office --list");
    EXPECT_EQ(0, listed.status) << listed.out;
    EXPECT_NE(std::string::npos, listed.out.find(told)) << listed.out;
    EXPECT_NE(std::string::npos, listed.out.find("  Orientation: Landscape\n")) << listed.out;
  }
  // A whole devmode is told nothing.
  tesnav::testing::writeFile(recordPath(), good_);
  EXPECT_EQ(std::string::npos, run(kPrint, print()).out.find("warning")) << run(kPrint, print()).out;
}

// Device options that do not read back are told by both programs, not
// put back to the model's defaults without a word.
TEST_F(DamagedStore, DamagedDeviceOptionsAreTold) {
  ASSERT_EQ(0, run(kSheet, "Office --device --set optionaltray=2tray").status);
  EXPECT_EQ(std::string::npos, run(kPrint, print()).out.find("device options")) << "whole options are not told";
  ASSERT_EQ(0, run(kSpool, "set-data Office 'PrinterDriverData\\ui_scope' Device_Settings --binary 4A44E8905C07001122").status);
  const char told[] = "the device options saved in the properties of \"Office\" are damaged: the model's defaults are "
                      "used for them";
  for (const Outcome& r : {run(kPrint, print()), run(kSheet, "Office --device --list")}) {
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(told)) << r.out;
  }
}

TEST_F(DamagedStore, ADamagedWatermarkStoreKeepsTheWatermarkChosen) {
  namespace fs = std::filesystem;
  // Two watermarks of the user's own, written in the plug-in's dialog; the
  // last one added is the one chosen.
  ASSERT_EQ(0, run(kSheet, "Office --set Watermark=on --save").status);
  for (const char* name : {"Other", "Mine"}) {
    const Outcome added =
        run(kSheet, std::string("Office --page Basic --click 'Edit Watermarks...' --dialog-enter 'Name=") + name +
                        "' --dialog-enter 'Text=" + name + " text' --dialog-click Add --dialog-ok --save");
    ASSERT_EQ(0, added.status) << added.out;
  }
  const std::string folder = userWatermarkFolder();
  ASSERT_FALSE(folder.empty());
  const fs::path aside = fs::path(folder).parent_path().parent_path() / "damaged";
  const std::string good = tesnav::testing::tempFolder("users");
  fs::copy(folder, good, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The chosen watermark's file: the one whose name is Mine.
  std::string mine;
  for (const auto& entry : fs::directory_iterator(folder))
    if (tesnav::testing::readFile(entry.path().string()).find("\"Mine\"") != std::string::npos)
      mine = entry.path().filename().string();
  ASSERT_FALSE(mine.empty());
  const struct Case {
    const char* name;
    std::string file;
    const char* text;  // nullptr: removed
    const char* told;
  } cases[] = {
      {"watermark empty", mine, "", "could not be read"},
      {"watermark garbled", mine, "{\"settings\": {\"name\": \"Mi", "could not be read"},
      {"watermark missing", mine, nullptr, "is missing"},
      {"list of a wrong type", "watermark_settings.json", "[1, 2]", "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::remove_all(aside);
    fs::copy(good, folder, fs::copy_options::recursive);
    if (c.text)
      tesnav::testing::writeFile(folder + "/" + c.file, c.text);
    else
      fs::remove(folder + "/" + c.file);
    const Outcome first = run(kSheet, "Office --list --cancel");
    EXPECT_EQ(0, first.status) << first.out;
    EXPECT_NE(std::string::npos, first.out.find("Watermark: On")) << first.out;
    EXPECT_NE(std::string::npos, first.out.find("Watermarks: Mine")) << first.out;
    EXPECT_NE(std::string::npos, first.out.find(c.told)) << first.out;
    EXPECT_EQ(std::string::npos, first.out.find("JSON Syntax Error")) << first.out;
    if (c.text) {
      EXPECT_NE(std::string::npos, first.out.find("damaged")) << first.out;
      EXPECT_TRUE(fs::exists(aside / (fs::path(c.file).stem().string() + "_damaged.json")));
    }
    // An unrelated save keeps the watermark, told no more, and the job prints it.
    const Outcome saved = run(kSheet, "Office --set orientation=portrait --save");
    EXPECT_EQ(0, saved.status) << saved.out;
    EXPECT_EQ(std::string::npos, saved.out.find("MessageBox")) << saved.out;
    const std::string job = tesnav::testing::tempFolder("job") + "/job.prn";
    ASSERT_EQ(0, run(kPrint, document_ + " " + job + " --printer Office").status);
    const Outcome read = run(PCLXL_READER_EXE, job);
    EXPECT_NE(std::string::npos, read.out.find("characters \"Mine text\"")) << read.out;
  }
}

// The key of the printers' job codes in the user's hive: the only printer
// directory below the driver's key.
std::u16string jobCodeKey() {
  const std::u16string driver = u"SOFTWARE\\TESKA\\JOBCODEv2\\Teska PCL6 Driver";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, driver.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"";
  WCHAR name[260];
  DWORD length = 260;
  const LSTATUS found = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return found == ERROR_SUCCESS ? driver + u"\\" + std::u16string(name, length) : u"";
}

void setCurrentJobCode(const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, jobCodeKey().c_str(), 0, KEY_ALL_ACCESS, &key));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"current_jobcode", 0, REG_BINARY,
                                          reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())));
  RegCloseKey(key);
}

// The user's hive file: the one hive of a current user under the root.
std::string userHive() {
  for (const auto& entry : std::filesystem::directory_iterator(tesnav::rootFolder() + "/registry"))
    if (entry.path().filename().string().rfind("HKEY_CURRENT_USER-", 0) == 0 && entry.path().extension() == ".hive")
      return entry.path().string();
  return std::string();
}

TEST_F(DamagedStore, ADamagedJobCodeStoreIsToldAndTheNextSaveKeepsWhatItSaves) {
  const char kHiveTold[] = "warning: the registry hive registry/HKEY_CURRENT_USER-";
  const char kValueTold[] = "The job codes kept for this printer (user code, user name, user ID) could not be read";
  const struct Case {
    const char* name;
    std::function<void(const std::string& hive)> damage;
    const char* told;
  } cases[] = {
      {"eight bytes of garbage in the hive", [](const std::string& h) { tesnav::testing::writeFile(h, "garbage!"); },
       kHiveTold},
      {"the hive cut short",
       [](const std::string& h) { tesnav::testing::writeFile(h, tesnav::testing::readFile(h).substr(0, 40)); },
       kHiveTold},
      {"a job code that does not decode", [](const std::string&) { setCurrentJobCode("\x01\x02\x03\x04"); },
       kValueTold},
      {"a job code that decodes to no settings", [](const std::string&) { setCurrentJobCode("JD\x01\x02\x03\x04"); },
       kValueTold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, run(kSheet, "Office --set usercode=24680 --set username=bob --save").status);
    const std::string hive = userHive();
    ASSERT_FALSE(hive.empty());
    c.damage(hive);
    const Outcome list = run(kSheet, "Office --list");
    EXPECT_EQ(0, list.status) << list.out;
    EXPECT_NE(std::string::npos, list.out.find(c.told)) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("  User Code: \n")) << list.out;
    // Told once: the store is whole again.
    const Outcome again = run(kSheet, "Office --list");
    EXPECT_EQ(std::string::npos, again.out.find(c.told)) << again.out;
    ASSERT_EQ(0, run(kSheet, "Office --set usercode=13579 --save").status);
    EXPECT_NE(std::string::npos, run(kSheet, "Office --list").out.find("  User Code: 13579\n"));
    const std::string job = tesnav::testing::tempFolder("job") + "/job.prn";
    ASSERT_EQ(0, run(kPrint, document_ + " " + job + " --printer Office").status);
    EXPECT_NE(std::string::npos, tesnav::testing::readFile(job).find("@PJL SET USERCODE=\"13579\""));
  }
  // A hive kept aside is never overwritten by the next one.
  EXPECT_TRUE(std::filesystem::exists(userHive() + ".damaged"));
  EXPECT_TRUE(std::filesystem::exists(userHive() + ".damaged2"));
}

}  // namespace
