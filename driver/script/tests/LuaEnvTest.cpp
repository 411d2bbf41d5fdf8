/*
 * Tests LuaEnv: the order of module providers, the error queue, loading modules from a storage or
 * from plain files, and the cache of compiled chunks. Most storage tests share a fixture with an
 * in-memory storage and caching switched on. They put in a source, load it by folder and name,
 * then check globals, error text and the file at compiledPath. Several cache tests plant the
 * compiled code of one script under the header of another, so the value left in a global shows
 * which of the two ran.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "LuaEnv.h"
#include "ScriptFiles.h"
#include "ScriptTestSupport.h"

namespace {

// Counts how often it is opened and closed. Loading a module stores the tag in a global such as
// "loaded_M", which shows which provider answered the request.
class CountingProvider : public LuaModuleProvider {
 public:
  CountingProvider(std::vector<std::string> names, std::string tag) : tag_(std::move(tag)) {
    moduleNames_ = std::move(names);
  }
  void open(lua_State*) override { ++opened; }
  bool loadModule(lua_State* L, const std::string& name) override {
    lua_pushstring(L, tag_.c_str());
    lua_setglobal(L, ("loaded_" + name).c_str());
    return true;
  }
  void close() override { ++closed; }
  int opened = 0;
  int closed = 0;

 private:
  std::string tag_;
};

TEST(LuaEnvTest, ProvidersFirstNameWinsAndNeedAState) {
  LuaEnv env(false, nullptr);
  auto early = std::make_shared<CountingProvider>(std::vector<std::string>{"M"}, "early");
  env.addProvider(early);  // no state yet: dropped
  EXPECT_EQ(early->opened, 0);
  ASSERT_TRUE(env.open());
  lua_State* L = env.state();
  ASSERT_EQ(runChunk(L, "marker = 1"), "");
  EXPECT_TRUE(env.open());  // a second open keeps the state and its globals
  EXPECT_EQ(env.state(), L);
  EXPECT_EQ(evalString(L, "marker"), "1");

  auto first = std::make_shared<CountingProvider>(std::vector<std::string>{"M", "N"}, "first");
  auto second = std::make_shared<CountingProvider>(std::vector<std::string>{"M"}, "second");
  // Both providers offer "M"; the one added first has to answer for it.
  env.addProvider(first);
  env.addProvider(second);
  EXPECT_EQ(first->opened, 1);
  EXPECT_TRUE(env.loadProviderModule("M"));
  EXPECT_EQ(evalString(L, "loaded_M"), "first");
  EXPECT_FALSE(env.loadProviderModule("m"));  // names are case-sensitive
  env.close();
  // The second close must not reach the providers again, so the counter below stays at 1.
  env.close();
  EXPECT_EQ(first->closed, 1);
  EXPECT_EQ(env.state(), nullptr);
  EXPECT_FALSE(env.loadProviderModule("M"));
}

TEST(LuaEnvTest, StandardLibrariesOfTheFullSet) {
  LuaEnv env(false, nullptr);
  ASSERT_TRUE(env.open());
  EXPECT_EQ(evalString(env.state(),
                       "type(io) .. type(os) .. type(debug) .. type(package) .. type(coroutine) .. "
                       "type(string) .. type(math) .. type(table)"),
            "tabletabletabletabletabletabletabletable");
}

TEST(LuaEnvTest, ErrorQueueJoinsAndDrops) {
  LuaEnv env(false, nullptr);
  env.dropErrors(1);  // empty queue: nothing happens
  env.queueError(u"a");
  env.queueError(u"b");
  env.queueError(u"c");
  // Drops from the end of the queue: "c" goes, while "a" and "b" remain.
  env.dropErrors(1);
  // Each entry ends with a line break, and taking the text empties the queue, so the next call
  // gives nothing.
  EXPECT_EQ(env.takeErrorText(), u"a\nb\n");
  EXPECT_EQ(env.takeErrorText(), u"");
  env.queueError(u"x");
  env.queueError(u"y");
  // A negative count drops the whole queue.
  env.dropErrors(-1);
  EXPECT_EQ(env.errorCount(), 0u);
}

TEST(LuaEnvTest, LoadWithoutStateFailsQuietly) {
  LuaEnv env(true, nullptr);
  // The load must not create a state by itself; only open does that.
  EXPECT_FALSE(env.loadModule(u"script\\lua\\", u"x.lua"));
  EXPECT_EQ(env.state(), nullptr);
}

class StorageLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = std::make_shared<MemoryScriptStorage>();
    // The environment and the fixture share the storage, so a test can change a source or its time
    // after the environment has been opened.
    env = std::make_unique<LuaEnv>(true, storage);
    ASSERT_TRUE(env->open());
  }
  std::string global(const char* name) { return evalString(env->state(), name); }
  std::shared_ptr<MemoryScriptStorage> storage;
  std::unique_ptr<LuaEnv> env;
};

TEST_F(StorageLoadTest, RuntimeErrorIsRewrittenWithTheLineNumber) {
  std::string source;
  for (int line = 1; line < 12; ++line) source += "local x" + std::to_string(line) + " = 1\n";
  source += "error('boom')\n";
  storage->put(u"script/lua/", u"foo.lua", source);
  // The source was stored under forward slashes and is loaded with backslashes; both must name the
  // same file, and the error text uses forward slashes.
  EXPECT_FALSE(env->loadModule(u"script\\lua\\", u"foo.lua"));
  EXPECT_EQ(env->takeErrorText(), u"script/lua/foo.lua :\nLine 12: boom\n\n");
}

TEST_F(StorageLoadTest, GreedyMatchCutsAtTheLastChunkName) {
  storage->put(u"", u"g.lua", "error('[string \"x\"]:3: inner', 0)");
  EXPECT_FALSE(env->loadModule(u"", u"g.lua"));
  // the message itself starts with a chunk name: the last one is cut
  EXPECT_EQ(env->takeErrorText(), u"g.lua :\nLine 3: inner\n\n");
}

TEST_F(StorageLoadTest, NonStringErrorValueQueuesNothing) {
  storage->put(u"", u"t.lua", "error({})");
  EXPECT_FALSE(env->loadModule(u"", u"t.lua"));
  EXPECT_EQ(env->takeErrorText(), u"");
  // Level 0 leaves 42 a number. Lua could turn it into a string, but still nothing is queued for
  // it; the load just returns false.
  storage->put(u"", u"n.lua", "error(42, 0)");
  EXPECT_FALSE(env->loadModule(u"", u"n.lua"));
  EXPECT_EQ(env->takeErrorText(), u"");
}

TEST_F(StorageLoadTest, ModuleNamePrefixAndZeroByte) {
  // The explicit length keeps the zero byte in the source. The code behind it must not run, so the
  // source ends at that byte.
  storage->put(u"script/lua/lib/", u"b.lua", std::string("name = _MODULE\0error('never')", 28));
  ASSERT_TRUE(env->loadModule(u"script\\lua\\lib\\", u"b.lua")) << narrow(env->takeErrorText());
  EXPECT_EQ(global("name"), "script.lua.lib.b");
  // The cached file mirrors the module's folder below the cache folder, with backslashes as
  // separators and "luac" as the extension.
  EXPECT_EQ(env->compiledPath(u"script/lua/lib/", u"b.lua"), storage->cacheFolder() + u"script\\lua\\lib\\b.luac");
}

TEST_F(StorageLoadTest, ModuleNames) {
  struct Case {
    std::u16string folder, name, expected;
  } cases[] = {
      {u"script/lua/lib/", u"b.lua", u"script.lua.lib.b"},
      {u"", u"main.lua", u"main"},
      {u"a.b/", u"c", u"a"},
      {u"x\\y", u"z.tar.lua", u"x.y.z.tar"},
  };
  // The results fit a cut at the last dot of the joined path, made before the separators become
  // dots. That is why "a.b/c" gives "a": the last dot is the one in the folder name. Cutting after
  // the replacement would have given "a.b".
  for (const Case& c : cases) EXPECT_EQ(LuaEnv::moduleName(c.folder, c.name), c.expected) << narrow(c.folder);
}

// The module name is handed to the script as _MODULE, so a quote in the folder must arrive as
// plain text and not end a string. The folder is also given without its closing slash here, which
// still has to find the file.
TEST_F(StorageLoadTest, NameWithQuoteCannotChangeTheCode) {
  storage->put(u"q\"/", u"m.lua", "name = _MODULE");
  ASSERT_TRUE(env->loadModule(u"q\"", u"m.lua")) << narrow(env->takeErrorText());
  EXPECT_EQ(global("name"), "q\".m");
}

TEST_F(StorageLoadTest, MissingFile) {
  EXPECT_FALSE(env->loadModule(u"script\\lua\\", u"none.lua"));
  EXPECT_EQ(env->takeErrorText(), u"File is not found : script/lua/none.lua\n");
}

TEST_F(StorageLoadTest, SyntaxErrorLeavesNoCompiledFile) {
  storage->put(u"s/", u"bad.lua", "x = 1\ny = = 2\n");
  EXPECT_FALSE(env->loadModule(u"s", u"bad.lua"));
  std::u16string text = env->takeErrorText();
  // Searching backwards from position 0 matches only at the start, so this tests a prefix and
  // leaves the rest of Lua's syntax message open.
  EXPECT_EQ(text.rfind(u"s/bad.lua :\nLine 2:", 0), 0u) << narrow(text);
  // A source that does not compile must leave nothing behind that a later load could pick up.
  EXPECT_FALSE(ScriptFiles::exists(env->compiledPath(u"s/", u"bad.lua")));
}

// A compiled file whose payload comes from another source but carries the
// header of the first: used when the cache is trusted, ignored otherwise.
void plantPayload(const std::u16string& target, const std::u16string& donor) {
  std::vector<uint8_t> header, payload;
  ASSERT_TRUE(ScriptFiles::read(target, header));
  ASSERT_TRUE(ScriptFiles::read(donor, payload));
  // The copy below reads 28 bytes from this file, so it has to be longer than that.
  ASSERT_GT(header.size(), 28u);
  std::vector<uint8_t> planted = payload;
  // Everything from the donor stays except its first 28 bytes, which are replaced by the header
  // that belongs to the target's source.
  std::copy(header.data(), header.data() + 28, planted.data());
  ASSERT_TRUE(ScriptFiles::write(target, planted));
}

TEST_F(StorageLoadTest, CompiledChunkIsReusedWhileSourceAndTimeAgree) {
  storage->put(u"c/", u"a.lua", "value = 'from a'");
  storage->put(u"c/", u"b.lua", "value = 'from b'");
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  ASSERT_TRUE(env->loadModule(u"c", u"b.lua"));
  std::u16string a = env->compiledPath(u"c/", u"a.lua");
  std::u16string b = env->compiledPath(u"c/", u"b.lua");
  ASSERT_TRUE(ScriptFiles::exists(a));
  // The compiled file carries the time of the storage instead of the moment it was written; this
  // equality is part of the test for reuse.
  EXPECT_TRUE(FileTimeEquals(ScriptFiles::getTime(a), storage->archiveTime()));
  EXPECT_TRUE(ScriptFiles::isPrivateFile(a));

  plantPayload(a, b);
  // Planting has rewritten the file and with it its time, so the expected time is set again;
  // otherwise the chunk would count as stale.
  ASSERT_TRUE(ScriptFiles::setTime(a, storage->archiveTime()));
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  EXPECT_EQ(global("value"), "from b");  // the cached chunk ran

  // a changed source is compiled again and the file rewritten
  storage->put(u"c/", u"a.lua", "value = 'new a'");
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  EXPECT_EQ(global("value"), "new a");
  // The second load may use the rewritten file, which must now hold the new code and not the
  // planted one.
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  EXPECT_EQ(global("value"), "new a");
}

TEST_F(StorageLoadTest, StaleDamagedOrOpenCompiledFilesAreNotUsed) {
  storage->put(u"c/", u"a.lua", "value = 'from a'");
  storage->put(u"c/", u"b.lua", "value = 'from b'");
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  ASSERT_TRUE(env->loadModule(u"c", u"b.lua"));
  std::u16string a = env->compiledPath(u"c/", u"a.lua");
  std::u16string b = env->compiledPath(u"c/", u"b.lua");

  // one second off the storage time: recompiled and stamped again
  plantPayload(a, b);
  FileDateTime off = storage->archiveTime();
  off.second += 1;
  ASSERT_TRUE(ScriptFiles::setTime(a, off));
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  // The planted code would have set "from b", so this value proves that the source was compiled
  // again.
  EXPECT_EQ(global("value"), "from a");
  EXPECT_TRUE(FileTimeEquals(ScriptFiles::getTime(a), storage->archiveTime()));

  // writable by others: never trusted
  plantPayload(a, b);
  ASSERT_TRUE(ScriptFiles::setTime(a, storage->archiveTime()));
  // Header and time are right at this point, so the write permission for other users is the one
  // reason left to ignore the file.
  ASSERT_EQ(::chmod(tesnav::nativePath(a).c_str(), 0666), 0);
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  EXPECT_EQ(global("value"), "from a");

  // a damaged chunk: compiled again
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ScriptFiles::read(a, bytes));
  // With 40 bytes the header of 28 stays whole, while the code behind it is cut off. The damage
  // therefore shows only when the chunk itself is loaded.
  bytes.resize(40);
  ASSERT_TRUE(ScriptFiles::write(a, bytes));
  ASSERT_TRUE(ScriptFiles::setTime(a, storage->archiveTime()));
  // The value is "from a" already from the previous load, so the real check is that this call
  // succeeds despite the broken file.
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua")) << narrow(env->takeErrorText());
  EXPECT_EQ(global("value"), "from a");
}

TEST_F(StorageLoadTest, FolderStorageNeverUsesTheCache) {
  storage->setTime(FileDateTime());  // a plain folder reports year 0
  storage->put(u"c/", u"a.lua", "value = 'from a'");
  storage->put(u"c/", u"b.lua", "value = 'from b'");
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  ASSERT_TRUE(env->loadModule(u"c", u"b.lua"));
  plantPayload(env->compiledPath(u"c/", u"a.lua"), env->compiledPath(u"c/", u"b.lua"));
  ASSERT_TRUE(env->loadModule(u"c", u"a.lua"));
  // The planted file would have given "from b"; with a storage time of year 0 it must be passed
  // over.
  EXPECT_EQ(global("value"), "from a");
}

TEST_F(StorageLoadTest, FailingCachedChunkRunsOnceAndIsDropped) {
  storage->put(u"c/", u"f.lua", "count = (count or 0) + 1\nif fail then error('late') end");
  // The first load succeeds, sets count to 1 and leaves a compiled file for the second load.
  ASSERT_TRUE(env->loadModule(u"c", u"f.lua"));
  ASSERT_EQ(runChunk(env->state(), "fail = true"), "");
  EXPECT_FALSE(env->loadModule(u"c", u"f.lua"));
  // The second load adds exactly one. Had the failing cached chunk been followed by another run
  // from the source, count would be 3.
  EXPECT_EQ(global("count"), "2");
  EXPECT_EQ(env->takeErrorText(), u"c/f.lua :\nLine 2: late\n\n");
  // A cached chunk that fails is deleted, so the next load starts from the source again.
  EXPECT_FALSE(ScriptFiles::exists(env->compiledPath(u"c/", u"f.lua")));
  EXPECT_EQ(lua_gettop(env->state()), 0);
}

// Stands for a storage that breaks while a source is being read, to follow an exception through
// the middle of a load.
class ThrowingStorage : public MemoryScriptStorage {
 public:
  bool readBaseFile(const std::u16string&, const std::u16string&, std::vector<uint8_t>&) override {
    throw std::runtime_error("storage failed");
  }
};

TEST(LuaEnvStorageFailureTest, StorageExceptionsReachTheCallerAndUnwindTheLoad) {
  LuaEnv env(true, std::make_shared<ThrowingStorage>());
  ASSERT_TRUE(env.open());
  // The exception is passed on to the caller and is not turned into a queued script error.
  EXPECT_THROW(env.loadModule(u"a", u"b.lua"), std::runtime_error);
  // The name of the module being loaded must be reset on the way out, or later code would appear
  // to belong to the failed one.
  EXPECT_EQ(env.currentModule().first, u"");
  // a source text compiles and runs directly
  EXPECT_TRUE(env.compile("value = 5", u""));
  EXPECT_EQ(evalString(env.state(), "value"), "5");
  EXPECT_FALSE(env.compile("error('x')", u""));
  // With an empty name there is no file heading, and the text starts directly with the line
  // number.
  EXPECT_EQ(env.takeErrorText(), u"Line 1: x\n\n");
}

TEST(LuaEnvNoCacheTest, NothingIsWrittenWithoutCaching) {
  auto storage = std::make_shared<MemoryScriptStorage>();
  LuaEnv env(false, storage);
  ASSERT_TRUE(env.open());
  storage->put(u"c/", u"a.lua", "value = 1");
  ASSERT_TRUE(env.loadModule(u"c", u"a.lua"));
  EXPECT_EQ(env.compiledPath(u"c/", u"a.lua"), u"");
  // With caching off compiledPath is empty, so the place where the file would have been is written
  // out here by hand.
  EXPECT_FALSE(ScriptFiles::exists(storage->cacheFolder() + u"c\\a.luac"));
}

TEST(LuaEnvFileTest, WithoutStorageFilesLoadByPathAndKeepTheirMessages) {
  std::u16string folder = tesnav::windowsPath(tesnav::testing::tempFolder("plain")) + u"\\";
  tesnav::testing::writeFile(tesnav::nativePath(folder + u"m.lua"), "x = 1\nerror('plain')\n");
  LuaEnv env(true, nullptr);
  ASSERT_TRUE(env.open());
  EXPECT_FALSE(env.loadModule(folder, u"m.lua"));
  std::string path;
  // Builds the expected name with forward slashes. The cast to char holds only for ASCII paths,
  // which the temporary folder must provide.
  for (char16_t c : folder + u"m.lua") path += c == u'\\' ? '/' : static_cast<char>(c);
  EXPECT_EQ(narrow(env.takeErrorText()), path + " :\n" + path + ":2: plain\n\n");

  tesnav::testing::writeFile(tesnav::nativePath(folder + u"ok.lua"), "#!shebang\nline = debug.getinfo(1).currentline");
  ASSERT_TRUE(env.loadModule(folder, u"ok.lua"));
  EXPECT_EQ(evalString(env.state(), "line"), "2");
  // the cache sits beside the source and is stamped with its time
  EXPECT_TRUE(ScriptFiles::exists(folder + u"ok.luac"));
}

}  // namespace
