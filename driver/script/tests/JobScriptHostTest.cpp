/*
 * Tests the host that runs job scripts: which Lua globals a script can reach, how its source is
 * loaded, what callForText accepts and which modules the print-time providers announce. Each test
 * starts with a new host on top of a LocalStorage over a temporary data folder. The load helper
 * writes job.lua into that data and loads it, after which the test calls its functions through the
 * host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DatabaseModuleProvider.h"
#include "JobScriptHost.h"
#include "JobStandardModules.h"
#include "LocalStorage.h"
#include "ScriptTestSupport.h"

namespace {

class JobScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::make_unique<TestDataStorage>(tesnav::testing::tempFolder("data"));
    local = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesk Driver", u"Printer", data.get()));
    host = JobScriptHost::create(local);
    ASSERT_NE(nullptr, host);
    ASSERT_TRUE(host->openLibraries());
  }
  void TearDown() override { host->close(); }
  bool load(const std::string& code) {
    data->put("script/lua/job.lua", code);
    return host->loadModule(u"script/lua", u"job.lua");
  }

  // Declared before the other two and so destroyed after them, because the local storage was
  // created with a plain pointer to it.
  std::unique_ptr<TestDataStorage> data;
  std::shared_ptr<LocalStorage> local;
  std::shared_ptr<JobScriptHost> host;
};

TEST_F(JobScriptHostTest, ScriptsGetNoFileProcessDebugOrLoading) {
  EXPECT_EQ(nullptr, JobScriptHost::create(nullptr));
  EXPECT_TRUE(host->openLibraries());  // a second opening keeps the state
  // Every global goes through tostring first, because table.concat raises an error on nil values.
  EXPECT_EQ("nil nil nil nil nil nil nil",
            evalString(host->state(),
                       "table.concat({tostring(io), tostring(debug), tostring(package), "
                       "tostring(require), tostring(dofile), tostring(loadfile), tostring(load)}, ' ')"));
  // The os table itself is present, but without execute; the time and date functions remain
  // usable.
  EXPECT_EQ("nil function function",
            evalString(host->state(), "tostring(os.execute) .. ' ' .. type(os.time) .. ' ' .. type(os.date)"));
  EXPECT_EQ("function table", evalString(host->state(), "type(string.format) .. ' ' .. type(math)"));
}

TEST_F(JobScriptHostTest, SourcesRunFromTheArchiveOnlyAndAreNeverCachedCompiled) {
  ASSERT_TRUE(load("function answer() return 'from the archive' end"));
  std::string text;
  ASSERT_TRUE(host->callForText("answer", text));
  EXPECT_EQ("from the archive", text);
  // An empty path means that the host has no place for a compiled copy of this module.
  EXPECT_TRUE(host->compiledPath(u"script/lua", u"job.lua").empty());
  // A compiled chunk in place of the source is refused.
  data->put("script/lua/chunk.lua", std::string("\x1bLua\x52\x00", 6) + "compiled");
  // The planted data begins with the escape byte and "Lua", the mark of a precompiled chunk. Its
  // length is given explicitly, since the zero byte would otherwise end the string early.
  EXPECT_FALSE(host->loadModule(u"script/lua", u"chunk.lua"));
  host->takeErrorText();
}

TEST_F(JobScriptHostTest, CallForTextAnswersOnlyAStringResult) {
  ASSERT_TRUE(load(R"(
    function text() return 'a\0b' end
    function number() return 5 end
    function nothing() end
    function fails() error('broken') end
    notAFunction = 'x')"));
  // A number is refused even though Lua could convert it to a string, and a failed call must leave
  // the text empty. The first case has an explicit length of 3 to prove that an embedded zero byte
  // survives.
  const struct {
    const char* function;
    bool ok;
    std::string text;
  } cases[] = {{"text", true, std::string("a\0b", 3)},
               {"number", false, ""},
               {"nothing", false, ""},
               {"fails", false, ""},
               {"missing", false, ""},
               {"notAFunction", false, ""}};
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(c.ok, host->callForText(c.function, text)) << c.function;
    EXPECT_EQ(c.text, text) << c.function;
  }
  // Successful and failing calls alike must leave the Lua stack empty, or repeated calls would
  // fill it up.
  EXPECT_EQ(0, lua_gettop(host->state()));
}

TEST_F(JobScriptHostTest, PrintTimeProvidersAnnounceTheirModules) {
  auto standard = openJobStandardModules();
  EXPECT_EQ((std::vector<std::string>{"Bit", "UTF8", "Base64"}), standard->moduleNames());
  // StandardModuleProvider does load "Native"; the provider for job scripts has to refuse it even
  // when asked by name.
  EXPECT_FALSE(standard->loadModule(host->state(), "Native"));
  // The names are announced even with a null interface, so a caller learns only from loadModule
  // that a module is not available.
  auto databases = registerDatabaseModules(nullptr);
  EXPECT_EQ((std::vector<std::string>{"Tesk.CapsDB", "Tesk.LangDB", "Tesk.PaperDB"}), databases->moduleNames());
  // Without a metadata interface nothing is registered.
  EXPECT_FALSE(databases->loadModule(host->state(), "Tesk.CapsDB"));
}

}  // namespace
