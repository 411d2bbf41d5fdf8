/*
 * Checks what Lua scripts get from the paper, wording and capability modules when these sit on a
 * metadata object built from a sample printer archive. The fixture installs a hook that supplies
 * an inspectable capabilities client, creates the metadata object and then lays the provider over
 * it, in that order. Tests load one module, evaluate short expressions as text and compare the
 * result with the C++ databases or with the client's prepared data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CriticalSection.h"
#include "FakeCapsDB.h"
#include "LangDB.h"
#include "MetaData.h"
#include "MetadataFixture.h"
#include "MetaDataIF.h"
#include "MetadataModuleProvider.h"
#include "PaperDB.h"
#include "ScriptTestSupport.h"

namespace {

// The databases of the sample printer's archive behind a metadata interface,
// with a capabilities client of the test's own.
class MetadataModulesTest : public metadatatest::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ::setenv("TESNAV_LCID", "0x0409", 1);
    tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
    SetCapsDBCreator([this](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool, PluginIF*) -> CapsDBIF* {
      auto* made = new FakeCapsDB();
      made->features = {u"papersize", u"copies"};
      made->options = {u"tray3"};
      made->range(u"copies", 1, 999, 100);
      made->setValue(u"copies", u"1");
      made->pickOne(u"papersize", {{u"a4", {}}, {u"letter", {}}});
      caps = made;
      return made;
    });
    meta.reset(CreateMetaData(module, &lock, printer.get(), 2, nullptr));
    ASSERT_NE(nullptr, meta);
    ASSERT_TRUE(env.open());
    provider = std::make_shared<MetadataModuleProvider>(meta.get());
  }
  // The Lua state closes while the metadata object behind its modules still exists. The hook is
  // cleared because its lambda holds this fixture's address.
  void TearDown() override {
    env.close();
    meta.reset();
    SetCapsDBCreator(nullptr);
    ArchiveTest::TearDown();
  }
  std::string eval(const std::string& expression) { return evalString(env.state(), expression); }

  // Declared before meta, which is given its address: members are destroyed in reverse order.
  CriticalSection lock;
  std::unique_ptr<MetaDataIF> meta;
  // Borrowed pointer, null until the creator hook has run.
  FakeCapsDB* caps = nullptr;
  LuaEnv env{false, nullptr};
  std::shared_ptr<MetadataModuleProvider> provider;
};

TEST_F(MetadataModulesTest, PaperGeometryOfTheSamplePrinter) {
  ASSERT_TRUE(provider->loadModule(env.state(), "Tesk.PaperDB"));
  ASSERT_EQ(runChunk(env.state(), R"(
    function geometry(...)
      local g = Tesk.PaperDB.get(...)
      if g == nil then return 'nothing' end
      return table.concat({g.width, g.height, g.page_width, g.page_height, g.offset_x, g.offset_y}, ' ')
    end)"),
            "");
  PaperDB* papers = meta->getPaperDB();
  int32_t mm[2], inch[2], pixel[2];
  ASSERT_TRUE(papers->getPaperSizeByName(mm, u"a4", 0, 0));
  ASSERT_TRUE(papers->getPaperSizeByName(inch, u"a4", 1, 0));
  ASSERT_TRUE(papers->getPaperSizeByName(pixel, u"a4", 2, 600));
  const auto width = [](const int32_t* pair) { return std::to_string(pair[0]) + " " + std::to_string(pair[1]); };
  // 600.9 has to match the answer for 600, so the fraction is dropped; the text '600' does not
  // count as a resolution.
  const struct {
    const char* call;
    std::string starts;
  } cases[] = {
      {"'a4', 'inch'", width(inch)},
      {"'a4', 'Inch'", width(mm)},  // the unit is compared exactly: base unit
      {"'a4', 'mm'", width(mm)},
      {"'a4', 'pixel', 600.9", width(pixel)},
      {"'a4', 'pixel', '600'", "nothing"},  // no resolution 0 in pixels
      {"'nosuchpaper', 'inch'", "nothing"},
      {"'a4'", "nothing"},
      {"'a4', 1", "nothing"},
  };
  for (const auto& c : cases) {
    const std::string result = eval(std::string("geometry(") + c.call + ")");
    // A prefix test on width and height is enough to tell which unit was used.
    EXPECT_EQ(result.rfind(c.starts, 0), 0u) << c.call << " gave " << result;
    if (c.starts != "nothing") {
      // Six numbers joined by single spaces hold five spaces.
      EXPECT_EQ(std::count(result.begin(), result.end(), ' '), 5) << c.call;
    }
  }
}

TEST_F(MetadataModulesTest, WordingsAndLanguage) {
  ASSERT_TRUE(provider->loadModule(env.state(), "Tesk.LangDB"));
  const std::string duplex = narrow(meta->getLangDB(0)->getWording(u"duplex", 0));
  // Guards against two empty strings passing as equal.
  ASSERT_FALSE(duplex.empty());
  EXPECT_EQ(eval("Tesk.LangDB.get('duplex')"), duplex);
  EXPECT_EQ(eval("Tesk.LangDB.language()"), narrow(meta->getLangDB(0)->getLanguage()));
  // select('#', ...) counts returned values, so 0 means that nothing came back, not even nil.
  EXPECT_EQ(eval("select('#', Tesk.LangDB.get('no_such_wording_key')) .. select('#', Tesk.LangDB.get(5))"), "00");
}

TEST_F(MetadataModulesTest, CapsDBStraightOnTheClient) {
  ASSERT_TRUE(provider->loadModule(env.state(), "Tesk.CapsDB"));
  ASSERT_NE(nullptr, caps);
  // Both lists begin with an empty name, hence the leading commas.
  EXPECT_EQ(eval("table.concat(Tesk.CapsDB.features(), ',') .. '|' .. table.concat(Tesk.CapsDB.options(), ',')"),
            ",papersize,copies|,tray3");
  // "2999" is decimalnum 2, from the 100 in the prepared range, followed by max 999.
  EXPECT_EQ(eval("Tesk.CapsDB.get_detail('copies').decimalnum .. Tesk.CapsDB.get_detail('copies').max"), "2999");
  EXPECT_EQ(eval("Tesk.CapsDB.get('copies')"), "1");
  // papersize has choices but was given no value, so zero values return.
  EXPECT_EQ(eval("select('#', Tesk.CapsDB.get('papersize'))"), "0");
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', '3')"), "true");
  EXPECT_EQ(caps->setCalls, std::vector<std::u16string>{u"copies=3"});
  EXPECT_EQ(eval("Tesk.CapsDB.model_name()"), "Sample");
  // every record and text handed out went back to the client
  EXPECT_EQ(caps->outstanding, 0);
  EXPECT_FALSE(provider->loadModule(env.state(), "Tesk.Window"));
}

}  // namespace
