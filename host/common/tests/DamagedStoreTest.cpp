// Damaged stored data as the programs that play the print system meet it:
// a printer record cut short or garbled is told by name and can be removed
// and made again, the other printers untouched; a saved devmode whose sizes
// do not fit its bytes, or whose driver part is garbage, never takes a
// program down: the driver's defaults are used and the damage is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "tesnav/Root.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome run(const std::string& program, const std::string& args) {
  Outcome r;
  r.status = tesnav::testing::runProgram(program + " " + args, r.out);
  return r;
}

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

}  // namespace
