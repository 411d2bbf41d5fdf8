/*
 * Runs the scripting host through real Lua chunks and checks what scripts see and what reaches the
 * local storage. The fixture builds a data folder, a local storage over it and an open Lua state;
 * tests put scripts into the folder, run them with runScript and read globals back with eval. The
 * state starts without module providers, so a test that uses Tesk.require calls addProviders
 * first. Globals and installed modules stay in the state between chunks of one test, and several
 * tests build on that. Two tests use no Lua and call the URI functions on the storage directly,
 * and the printer side is answered by a fake whose fields a test may change between chunks.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "LocalStorage.h"
#include "ResourceUri.h"
#include "ScriptFiles.h"
#include "ScriptModuleProvider.h"
#include "ScriptTestSupport.h"
#include "StandardModuleProvider.h"
#include "StorageFileAccess.h"
#include "StorageBridge.h"
#include "UriValues.h"

namespace {

// Names other than these two give an empty string, so a version field that is present but empty
// can be told from a file with no version at all.
class FakeVersion : public FileVersionInfo {
 public:
  std::u16string getString(const std::u16string& name) override {
    if (name == u"FileVersion") return u"1.2.3.4";
    if (name == u"CompanyName") return u"Maker";
    return u"";
  }
};

// Answers printer questions from plain fields. The test keeps a pointer to the same object the
// module uses, so changing a field affects the next call from Lua.
class FakeDriverInfo : public ScriptDriverInfo {
 public:
  std::u16string driverName() override { return driver; }
  std::u16string printerName() override { return u"Office printer"; }
  PrinterDataValue readValue(const std::u16string& name, const std::u16string& scope) override {
    PrinterDataValue value;
    // Recorded before the name is looked at, so the scope is known even for a lookup that finds
    // nothing. The initial "unset" tells an empty scope apart from no call.
    lastScope = scope;
    if (name == u"PrinterModelName") {
      value.kind = PrinterDataValue::Text;
      value.text = u"Model 9";
    } else if (name == u"Counter") {
      value.kind = PrinterDataValue::Number;
      // 4294967295, the largest 32-bit value; passing it on as a signed int would show up as -1 in
      // the script.
      value.number = 0xFFFFFFFFu;
    } else if (name == u"Trays") {
      value.kind = PrinterDataValue::List;
      value.list = {u"1", u"2", u"3"};
    }
    // An unknown name returns the value as constructed, which the script side is expected to see
    // as nil.
    return value;
  }
  bool driverFiles(std::vector<std::u16string>& out) override {
    // The list is filled even when the answer is false, so a caller has to go by the return value
    // and not by the list being empty.
    out = files;
    return spoolerAnswers;
  }
  std::unique_ptr<FileVersionInfo> fileVersion(const std::u16string& path) override {
    // Just the first listed file has version data; others give null. front() needs a non-empty
    // list, so a test fills files before asking for versions.
    if (path == files.front()) return std::make_unique<FakeVersion>();
    return nullptr;
  }
  std::u16string driver = u"Tesk Driver";
  std::u16string lastScope = u"unset";
  std::vector<std::u16string> files;
  bool spoolerAnswers = true;
};

class ScriptModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the local storage, which is created with a raw pointer to it.
    data = std::make_unique<TestDataStorage>(tesnav::testing::tempFolder("data"));
    local = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesk Driver", u"Printer", data.get()));
    env = std::make_unique<LuaEnv>(true, std::make_shared<LocalScriptStorage>(local));
    // A fatal failure in SetUp makes gtest skip the test body, so tests can rely on an open state.
    ASSERT_TRUE(env->open());
    fakeInfo = std::make_shared<FakeDriverInfo>();
  }
  // Without a printer the three handles are null, and the test of failed attempts expects
  // Tesk.PrinterDriver to be refused then. With a printer they are arbitrary non-null addresses,
  // and the factory set here ignores them.
  void addProviders(bool withPrinter) {
    HMODULE module = withPrinter ? reinterpret_cast<HMODULE>(0x10) : nullptr;
    auto* printer = withPrinter ? reinterpret_cast<PrinterHandle*>(0x20) : nullptr;
    auto* lock = withPrinter ? reinterpret_cast<CriticalSection*>(0x30) : nullptr;
    provider = ScriptModuleProvider::create(env.get(), module, printer, lock);
    // The lambda captures this local copy, because a member cannot be captured by value directly.
    // The factory thereby shares ownership of the fake and hands out the same object on each call.
    auto info = fakeInfo;
    provider->setDriverInfoFactory([info](CriticalSection*, HMODULE, PrinterHandle*) { return info; });
    env->addProvider(provider);
    env->addProvider(openStandardModules());
  }
  // Runs a script file of the data and returns the queued error text.
  std::u16string runScript(const std::string& folder, const std::string& name, const std::string& code) {
    data->put(folder + "/" + name, code);
    std::u16string wideFolder = tesnav::utf16FromUtf8(folder);
    // On success the error queue is left untouched, so messages from a require that failed inside
    // a successful chunk can still be fetched with takeErrorText.
    if (env->loadModule(wideFolder, tesnav::utf16FromUtf8(name))) return u"";
    std::u16string text = env->takeErrorText();
    // An empty result means success, so a failure without a message needs some text of its own.
    return text.empty() ? u"(failed)" : text;
  }
  std::string eval(const std::string& expression) { return evalString(env->state(), expression); }

  // Members are destroyed from last to first, so the data goes after the fixture has released the
  // environment and the local storage, which was given just a raw pointer to it.
  std::unique_ptr<TestDataStorage> data;
  std::shared_ptr<LocalStorage> local;
  std::unique_ptr<LuaEnv> env;
  std::shared_ptr<ScriptModuleProvider> provider;
  std::shared_ptr<FakeDriverInfo> fakeInfo;
};

TEST_F(ScriptModulesTest, RequireSearchesTheFoldersInOrder) {
  addProviders(false);
  // Two folders hold util.lua; the final value of from shows which was run, and lib has to win.
  data->put("script/lua/lib/util.lua", "from = 'lib'");
  data->put("script/lua/util.lua", "from = 'lua'");
  // Found beside the requiring script, in script/lua/sub. _MODULE holds the module's path with
  // dots in place of separators and without the extension.
  data->put("script/lua/sub/peer.lua", "peer = _MODULE");
  ASSERT_EQ(runScript("script/lua/sub", "main.lua",
                      "a = Tesk.require('util')\nb = Tesk.require('peer')\nc = Tesk.require('util')"),
            u"");
  EXPECT_EQ(eval("tostring(a) .. tostring(b) .. tostring(c) .. from"), "truetruetruelib");
  EXPECT_EQ(eval("peer"), "script.lua.sub.peer");
  // The second require of util answers true but adds no entry; names stand in the order of first
  // loading.
  EXPECT_EQ(provider->loaded(), (std::vector<std::string>{"util", "peer"}));
  // the compiled chunk sits in the user's own folder of the local storage
  std::u16string compiled = env->compiledPath(u"script/lua/lib/", u"util.lua");
  // rfind with position 0 can match just at the start, so a result of 0 means the path begins with
  // the user's compiled folder.
  EXPECT_EQ(compiled.rfind(local->userFolder() + u"_compiled\\", 0), 0u) << narrow(compiled);
  EXPECT_TRUE(ScriptFiles::exists(compiled));
  EXPECT_TRUE(ScriptFiles::isPrivateFile(compiled));
  // The compiled file carries the archive's time, not the moment it was written.
  EXPECT_TRUE(FileTimeEquals(ScriptFiles::getTime(compiled), local->getArchiveTime()));
}

TEST_F(ScriptModulesTest, UserCopiesNeverStandInForDriverScripts) {
  addProviders(false);
  data->put("script/lua/lib/job.lua", "origin = 'driver'");
  std::string planted = "origin = 'user'";
  ASSERT_TRUE(local->writeFile(std::vector<uint8_t>(planted.begin(), planted.end()), u"script/lua/lib", u"job.lua"));
  // Confirms the user copy really is in place under the same section and name; otherwise the
  // result "driver" would prove nothing.
  ASSERT_TRUE(local->existsLocal(u"script/lua/lib", u"job.lua"));
  ASSERT_EQ(runScript("script/lua", "main.lua", "Tesk.require('job')"), u"");
  EXPECT_EQ(eval("origin"), "driver");
}

TEST_F(ScriptModulesTest, DottedNamesUnderTheRoot) {
  addProviders(false);
  data->put("x/script/lua/lib/a/b/c.lua", "deep = _MODULE");
  // After C++ and Lua escaping the root is ..\..\x, taken from the script's folder: two steps up
  // from script/lua reach the top of the data, then x follows. The dots of a.b.c become folders,
  // giving x/script/lua/lib/a/b/c.lua.
  ASSERT_EQ(runScript("script/lua", "main.lua", "Tesk.set_root('..\\\\..\\\\x')\nok = Tesk.require('a.b.c')"), u"");
  EXPECT_EQ(provider->root(), u"x\\");
  EXPECT_EQ(eval("tostring(ok) .. deep"), "truex.script.lua.lib.a.b.c");
}

TEST_F(ScriptModulesTest, FailedAttemptsLeaveOnlyTheFinalMessage) {
  addProviders(false);
  data->put("script/lua/lib/broken.lua", "x = = 1");
  // A failed require returns false instead of raising an error, so main.lua itself succeeds and
  // runScript returns an empty text.
  EXPECT_EQ(
      runScript("script/lua", "main.lua", "ok = Tesk.require('broken')\nok2 = Tesk.require('Tesk.PrinterDriver')"),
      u"");
  EXPECT_EQ(eval("tostring(ok) .. tostring(ok2)"), "falsefalse");
  // One line for each failed require, with no trace of the syntax error in broken.lua. The
  // comparison is exact, including the spelling of the message.
  EXPECT_EQ(env->takeErrorText(),
            u"Module cannot be loaderd : broken\nModule cannot be loaderd : Tesk.PrinterDriver\n");
}

TEST_F(ScriptModulesTest, RequireWithoutANameEndsTheChunk) {
  addProviders(false);
  // Unlike a module that cannot be loaded, a missing name raises an error: the chunk stops before
  // reached is set, and the text is headed by the script's path.
  std::u16string text = runScript("script/lua", "bad.lua", "\nTesk.require()\nreached = true");
  EXPECT_EQ(text, u"script/lua/bad.lua :\nCannot get LuaEnv or module_name\n\n");
  EXPECT_EQ(eval("reached"), "nil");
  // The failed chunk must leave nothing behind on the Lua stack.
  EXPECT_EQ(lua_gettop(env->state()), 0);
}

TEST_F(ScriptModulesTest, ProviderModulesAreInstalledOnce) {
  addProviders(false);
  ASSERT_EQ(runScript("", "m.lua",
                      "a = Tesk.require('Tesk.LocalStorage')\nb = Tesk.require('Tesk.LocalStorage')\n"
                      "c = Tesk.require('Bit')"),
            u"");
  // Repeating a require of an installed module still answers true. 3 AND 6 is binary 011 and 110,
  // which gives 2.
  EXPECT_EQ(eval("tostring(a) .. tostring(b) .. tostring(c) .. type(Tesk.LocalStorage.get) .. Bit.AND(3, 6)"),
            "truetruetruefunction2");
}

TEST_F(ScriptModulesTest, LocalStorageValues) {
  addProviders(false);
  data->put("gui/main.json",
            R"({"initial_page": "p2", "page": {"count": 3, "real": 3.5, "text": "3"}, "flag": true, "arr": [1]})");
  ASSERT_EQ(runScript("", "m.lua", R"(
    Tesk.require('Tesk.LocalStorage')
    local S = Tesk.LocalStorage
    page = S.get('local:gui/main', 'initial_page')
    count = S.get('local:gui/main?path=.page.count')
    real = S.get('local:gui/main', 'page.real')
    text = S.get('local:gui/main', 'page.text')
    flag = S.get('local:gui/main', 'flag')
    arr = select('#', S.get('local:gui/main', 'arr'))
    none = select('#', S.get('local:gui/main'))
    s1 = S.set('local:gui/main', 'page.count', 2.9)
    after = S.get('local:gui/main', 'page.count')
    S.set('local:gui/main', 'page.neg', -2.9)
    neg = S.get('local:gui/main', 'page.neg')
    s2 = S.set('local:gui/main', 'page.t', {})
    s3 = S.set('temp:.a.b', 7)
    temp = S.get('temp:.a.b')
    s4 = S.set('layout:main?path=.width', 1)
    s5 = S.set('nonsense', 1)
    S.set('local:gui/new?path=.x', 'hello')
    newx = S.get('local:gui/new?path=.x')
  )"),
            u"");
  // Read in order: p2, 3, 0, 3, true, 0, 0. The real 3.5 reads as 0, the text "3" comes back as
  // text, and an array or a whole document returns no value at all, hence select('#') of 0.
  EXPECT_EQ(eval("page .. count .. real .. text .. tostring(flag) .. arr .. none"), "p2303true00");
  // Reals are cut toward zero when set: 2.9 becomes 2 and -2.9 becomes -2, not -3. A table is
  // refused with false.
  EXPECT_EQ(eval("tostring(s1) .. after .. neg .. tostring(s2)"), "true2-2false");
  // a layout value is never written, so the set answers false
  EXPECT_EQ(eval("tostring(s3) .. temp .. tostring(s4) .. tostring(s5) .. newx"), "true7falsefalsehello");
  // nothing reached the disk yet
  EXPECT_FALSE(local->existsLocal(u"gui", u"new"));
  // Needs no require of its own, since m.lua already installed Tesk.LocalStorage in this state.
  // Temp values and a URI without a section cannot be saved and answer false.
  ASSERT_EQ(runScript("", "save.lua", R"(
    a = Tesk.LocalStorage.serialize('local:gui/new')
    b = Tesk.LocalStorage.serialize('temp:.a')
    c = Tesk.LocalStorage.serialize('local:nosection')
    d = Tesk.LocalStorage.serialize('local:gui/absent')
  )"),
            u"");
  // a document that exists nowhere is not saved
  EXPECT_EQ(eval("tostring(a) .. tostring(b) .. tostring(c) .. tostring(d)"), "truefalsefalsefalse");
  EXPECT_TRUE(local->existsLocal(u"gui", u"new"));
  EXPECT_FALSE(local->existsLocal(u"gui", u"absent"));
}

TEST_F(ScriptModulesTest, ASaveThatFailsAnswersFalseAndLeavesTheDocumentUnsaved) {
  addProviders(false);
  // A plain file stands where the section's folder must go.
  const std::string blocker = tesnav::nativePath(local->userFolder() + u"blocked");
  tesnav::testing::writeFile(blocker, "not a folder");
  ASSERT_EQ(runScript("", "m.lua", R"(
    Tesk.require('Tesk.LocalStorage')
    set = Tesk.LocalStorage.set('local:blocked/doc', 'x', 'kept')
    saved = Tesk.LocalStorage.serialize('local:blocked/doc')
  )"),
            u"");
  // Setting works on the document in memory and succeeds; the blocked folder matters first when
  // serialize has to write the file.
  EXPECT_EQ(eval("tostring(set) .. tostring(saved)"), "truefalse");
  EXPECT_FALSE(local->existsLocal(u"blocked", u"doc"));
  EXPECT_EQ(readTextByUri(local.get(), u"local:blocked/doc?path=.x"), u"kept");
  // Once the folder can be made, the change still waiting is saved.
  ASSERT_EQ(0, std::remove(blocker.c_str()));
  // No value is set again here, so a true answer shows that the failed save kept the document
  // marked as changed.
  ASSERT_EQ(runScript("", "again.lua", "again = Tesk.LocalStorage.serialize('local:blocked/doc')"), u"");
  EXPECT_EQ(eval("tostring(again)"), "true");
  EXPECT_TRUE(local->existsLocal(u"blocked", u"doc"));
}

TEST_F(ScriptModulesTest, UriValuesInLayoutsAndTemp) {
  data->put("gui/layout/main.dij",
            R"({"width": 5, "items": [{"name": "ok", "width": 9}, {"name": "ok", "width": 1}]})");
  LocalStorage* s = local.get();
  EXPECT_EQ(readIntByUri(s, u"layout:main?path=.width"), 5);
  // Two items are called ok; the first one counts, so the width is 9 and not 1.
  EXPECT_EQ(readIntByUri(s, u"layout:main/ok?path=.width"), 9);
  EXPECT_EQ(readIntByUri(s, u"layout:main/none?path=.width"), 0);
  writeIntByUri(s, u"layout:main?path=.width", 7);
  // The write of 7 to a layout was dropped without an error.
  EXPECT_EQ(readIntByUri(s, u"layout:main?path=.width"), 5);
  writeIntByUri(s, u"temp:.a.b", 7);
  // The dotted path turns into nested members of the temp document.
  EXPECT_EQ(s->tempDocument["a"]["b"].asInt(), 7);
  writeBoolByUri(s, u"local:gui/main?path=.on", true);
  EXPECT_TRUE(readBoolByUri(s, u"local:gui/main?path=.on"));
  writeIntByUri(s, u"local:gui/main", 3);  // a whole document names no value
  EXPECT_EQ(readIntByUri(s, u"local:gui/main"), 0);
  writeStorageByUri(s, u"local:gui/main?path=.on.x", u"t");  // through a boolean: refused
  EXPECT_TRUE(readBoolByUri(s, u"local:gui/main?path=.on"));
  // Without a storage the read falls back to 0, though temp:.a.b holds 7 in the fixture's storage.
  EXPECT_EQ(readIntByUri(nullptr, u"temp:.a.b"), 0);
}

TEST_F(ScriptModulesTest, ResourceTextsByKind) {
  data->put(
      "gui/layout/main.dij",
      R"({"title": "Main", "n": 3, "items": [{"name": "ok", "label": {"text": "OK"}}, {"name": "ok", "label": "x"}]})");
  writeStorageByUri(local.get(), u"temp:.job.name", u"Report");
  writeStorageByUri(local.get(), u"local:gui/main?path=.comment", u"kept");
  const ResourceUriResolver resolver(local);
  const struct {
    const char16_t* uri;
    const char16_t* text;
  } cases[] = {
      {u"local:gui/main?path=.comment", u"kept"},
      {u"temp:.job.name", u"Report"},
      {u"layout:main?path=.title", u"Main"},
      {u"layout:main/ok?path=.label.text", u"OK"},
      {u"layout:main?path=.n", u""},  // a number is no text
      {u"local:gui/main", u""},       // a whole document
      {u"plain text", u""},
      {u"layout:main/none?path=.label", u""},
  };
  // The URI is attached to the failure message, as the loop would otherwise not show which case
  // broke.
  for (const auto& c : cases) EXPECT_EQ(ResourceUri::readText(resolver, c.uri), c.text) << narrow(c.uri);
  // A resolver without a storage gives an empty text even for a value that was written above.
  EXPECT_EQ(ResourceUri::readText(ResourceUriResolver(), u"temp:.job.name"), u"");
}

TEST_F(ScriptModulesTest, PrinterDriverModule) {
  // The first file gets the fake version data. data.json is listed twice to check that the result,
  // keyed by path, holds it once.
  fakeInfo->files = {u"C:\\drv\\tesnavgr.dll", u"C:\\drv\\data.json", u"C:\\drv\\data.json"};
  addProviders(true);
  ASSERT_EQ(runScript("", "p.lua", R"(
    ok = Tesk.require('Tesk.PrinterDriver')
    local P = Tesk.PrinterDriver
    model = P.get_printer_data('common_scope', 'PrinterModelName')
    counter = P.get_printer_data('Counter')
    trays = P.get_printer_data('common_scope', 'Trays')
    missing = select('#', P.get_printer_data('nothing'))
    missingValue = P.get_printer_data('nothing')
    driver = P.driver_name()
    config = P.configuration()
  )"),
            u"");
  EXPECT_EQ(eval("tostring(ok) .. model .. counter"), "trueModel 94294967295");
  EXPECT_EQ(eval("#trays .. trays[1] .. trays[3]"), "313");
  // An unknown value returns one nil, not an empty result list: select('#') counts 1.
  EXPECT_EQ(eval("missing .. tostring(missingValue)"), "1nil");
  // The last lookup passed just a name, which must arrive as an empty scope.
  EXPECT_EQ(fakeInfo->lastScope, u"");
  EXPECT_EQ(eval("driver"), "Tesk Driver");
  std::string module = "config['C:\\\\drv\\\\tesnavgr.dll']";
  // The comments field must be an empty string here; a nil would make the Lua concatenation fail.
  EXPECT_EQ(
      eval(module + ".file_version .. ' ' .. " + module + ".company_name .. '|' .. " + module + ".comments .. '|'"),
      "1.2.3.4 Maker||");
  // The test creates no such file on disk. 1601-01-01 is where Windows file times start, so this
  // is a file time of zero written out.
  EXPECT_EQ(eval(module + ".date"), "1601-01-01 00:00:00");
  // A file without version data still gets an entry with a date, but its file_version is nil.
  EXPECT_EQ(eval("config['C:\\\\drv\\\\data.json'].date .. tostring(config['C:\\\\drv\\\\data.json'].file_version)"),
            "1601-01-01 00:00:00nil");
  EXPECT_EQ(eval("(function() local n = 0 for _ in pairs(config) do n = n + 1 end return n end)()"), "2");

  // The module loaded by p.lua shares this object, so q.lua sees the changes without a new
  // require.
  fakeInfo->driver = u"";
  fakeInfo->spoolerAnswers = false;
  ASSERT_EQ(runScript("", "q.lua",
                      "n = select('#', Tesk.PrinterDriver.driver_name())\n"
                      "c = select('#', Tesk.PrinterDriver.configuration())"),
            u"");
  // Both calls return no value at all, in contrast to the single nil of an unknown printer value.
  // The file list is still filled, so it is the spooler's false answer that counts.
  EXPECT_EQ(eval("n .. c"), "00");
}

}  // namespace
