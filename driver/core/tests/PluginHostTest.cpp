/*
 * Runs a plug-in host against test libraries copied into a temporary driver folder. The ini text
 * written there names the libraries, PluginFolder::build loads them, and the tests then call the
 * host through its by-name methods. The libraries write each call into a log that drv_ keeps, so
 * the expectations compare log lines as well as return values. What a library does can be steered
 * by an environment variable, which has to be set before the call it should affect. The last test
 * drives the message box hooks directly, without a driver folder.
 */
#include <gtest/gtest.h>

#include "CenteringMessageBox.h"

#include <cstdlib>
#include <string>

#include "FakeDriverFolder.h"
#include "Plugin.h"
#include "PluginFolder.h"

namespace {

// The ini uses backslashes while SetUp places the files with forward slashes; both mean the same
// place below the driver folder. The line order matters: the tests expect "full" to be listed,
// called and released before "border".
const char kIni[] = "[plugin_scope]\r\nfull=Plugin\\full.dll\r\nborder=Plugin\\border.dll\r\n";

// Members are destroyed in reverse order, so the printer goes first, then the lock, then the
// folder with the log. The PluginFolder objects are locals of the test bodies and are gone before
// TearDown detaches the lock they were given.
class PluginHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so a script left by an earlier test would
    // otherwise change how the libraries behave here.
    unsetenv("TESNAV_FAKE_PLUGIN_FAIL");
    for (const char* name : {"full", "border", "nolist"})
      drv_.add(FakeDriverFolder::testLibrary(std::string("testplugin_") + name + ".dll"),
               std::string("Plugin/") + name + ".dll");
    // The same library under a second file name gives two separate modules whose log lines both
    // start with "plugin-full". The collecting test relies on that when it expects counts of 2.
    drv_.add(FakeDriverFolder::testLibrary("testplugin_full.dll"), "Plugin/full2.dll");
    drv_.ini(kIni);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the module
    // without checking it again.
    ASSERT_NE(drv_.module(), nullptr);
    lock_.attach();
    printer_ = PrinterHandle::create(u"Office", 0);
  }
  void TearDown() override { lock_.detach(); }
  // The mode is not handed on unchanged: build(5) shows up in the log as mode=1, while
  // Plugin::create called directly with 2 logs mode=2.
  std::unique_ptr<PluginFolder> build(int32_t mode = 0) {
    return PluginFolder::build(drv_.module(), &lock_, printer_.get(), mode);
  }
  std::vector<std::string> calls(const std::string& fake) const {
    std::vector<std::string> out;
    const std::string prefix = fake + ": ";
    for (const auto& line : drv_.log())
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }

  FakeDriverFolder drv_{TESNAV_HOST_MODULE, "tesnavgr.dll"};
  CriticalSection lock_;
  std::unique_ptr<PrinterHandle> printer_;
};

TEST_F(PluginHost, ReadsNameFileLinesOfThePluginSection) {
  // Of the eleven lines after the section header, just three survive. Dropped are a line without
  // "=", one with two of them, one without a file, and paths that climb with "..", start with a
  // backslash or name a drive. An empty name is kept, so "=e.dll" yields the pair of "" and e.dll.
  drv_.ini(
      "[plugin_scope]\r\na=x.dll\r\nnoequals\r\ntwo=a=b\r\n=e.dll\r\nnofile=\r\nup=..\\x.dll\r\n"
      "deep=Plugin\\..\\..\\x.dll\r\nabs=\\x.dll\r\ndrive=C:\\x.dll\r\nsub=Plugin\\y.dll\r\n");
  const std::u16string folder = tesnav::windowsPath(drv_.folder()) + u"\\";
  auto pairs = ReadPluginSection(drv_.module());
  using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
  EXPECT_EQ(pairs, (Pairs{{u"a", folder + u"x.dll"}, {u"", folder + u"e.dll"}, {u"sub", folder + u"Plugin\\y.dll"}}));
  EXPECT_TRUE(ReadPluginSection(nullptr).empty());
  drv_.ini("[other]\r\na=x.dll\r\n");
  EXPECT_TRUE(ReadPluginSection(drv_.module()).empty());
}

// The inner block ends the folder's life in the middle of the test, so that its release calls can
// be checked and a second folder can be built in the same process.
TEST_F(PluginHost, RoutesCallsByNameAndReleasesInLoadOrder) {
  {
    auto folder = build(5);
    ASSERT_EQ(folder->size(), 2u);
    EXPECT_EQ(drv_.count("plugin-full: list 1"), 1u);
    EXPECT_EQ(drv_.count("plugin-full: create full mode=1 printer=yes lock=yes"), 1u) << drv_.logText();
    EXPECT_EQ(drv_.count("plugin-border: create border mode=1 printer=yes lock=yes"), 1u);

    PluginIF* host = folder.get();
    PluginNameNode* names = host->listPluginNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(std::u16string(names->name), u"full");
    ASSERT_NE(names->next, nullptr);
    EXPECT_EQ(std::u16string(names->next->name), u"border");
    EXPECT_EQ(names->next->next, nullptr);
    // The nodes were allocated by the host, so they go back to the host and are not deleted here.
    host->freeNameList(names);

    // The library answers with a different number per function, so a call routed to the wrong one
    // shows up as a wrong result. A name or function that cannot be found gives 0.
    EXPECT_EQ(host->beginSettings(u"full"), 10);
    EXPECT_EQ(host->endSettings(u"full"), 11);
    EXPECT_EQ(host->openPlugin(u"full"), 401) << "the later of two entries with one id";
    EXPECT_EQ(host->closePlugin(u"full"), 41);
    EXPECT_EQ(host->openPlugin(u"border"), 0) << "no such function";
    EXPECT_EQ(host->openPlugin(u"nope"), 0);
    EXPECT_EQ(host->openPlugin(nullptr), 0);
    EXPECT_EQ(host->openPlugin(u"Full"), 0) << "names are case-sensitive";

    // Records come from the plug-in and go back to it to be freed.
    LONG_PTR items = host->listItems(u"full");
    ASSERT_NE(items, 0);
    EXPECT_EQ(host->releaseRecord(u"full", reinterpret_cast<void*>(items)), 47);
    LONG_PTR info = host->getItemInfo(u"full", const_cast<char16_t*>(u"wm_name"));
    EXPECT_EQ(host->releaseRecord(u"full", reinterpret_cast<void*>(info)), 47);
    // One record came from listItems and one from getItemInfo, so two allocations have to be
    // matched by two frees inside the same library.
    EXPECT_EQ(drv_.countPrefix("plugin-full: 42 alloc") + drv_.countPrefix("plugin-full: 45 alloc"),
              drv_.countPrefix("plugin-full: 47 free"));
    EXPECT_EQ(host->setItemValue(u"full", const_cast<char16_t*>(u"wm_name"), const_cast<char16_t*>(u"DRAFT")), 1);
    EXPECT_EQ(drv_.count("plugin-full: 44 wm_name=DRAFT"), 1u);
    // Starts at 0 so that the 1 expected below must have been written through the pointer.
    int32_t inOrder = 0;
    host->checkItem(u"full", const_cast<char16_t*>(u"wm_name"), &inOrder);
    EXPECT_EQ(inOrder, 1);
    void* record[3] = {};
    EXPECT_EQ(host->attachDatabase(u"full", record), 43);
    EXPECT_TRUE(host->jobCall29(u"full", nullptr, nullptr, 1, nullptr, nullptr));
    EXPECT_FALSE(host->jobCall29(u"full", nullptr, nullptr, 0, nullptr, nullptr)) << "only the low byte counts";
    EXPECT_FALSE(host->jobCall29(u"border", nullptr, nullptr, 1, nullptr, nullptr));
    host->jobCall28(nullptr, nullptr, nullptr);
    EXPECT_EQ(drv_.count("plugin-full: 28"), 1u);
    host->showSettingsDialog(u"full", nullptr, nullptr);
    EXPECT_EQ(drv_.countPrefix("plugin-full: 12"), 1u);
    host->showSettingsDialog(u"border", nullptr, nullptr);
    // The hook entry is named after the plug-in and counted per open dialog. Back at 0 after both
    // calls, it shows that the hook lasts no longer than the dialog.
    EXPECT_EQ(PluginMessageBoxHooks::useCount(u"msgbox_hook_plugin_full", &lock_), 0);
    // Cleared just before the folder is destroyed, so that the comparison below sees nothing but
    // the lines written by the destruction.
    drv_.clearLog();
  }
  std::vector<std::string> order;
  for (const auto& line : drv_.log()) order.push_back(line);
  // The libraries stay loaded for the next database of the job.
  EXPECT_EQ(order, (std::vector<std::string>{"plugin-full: release full", "plugin-border: release border"}));
  drv_.clearLog();
  // No attach line may appear this time because the libraries are still loaded, yet each plug-in
  // object is created anew.
  auto again = build(5);
  EXPECT_EQ(again->size(), 2u);
  EXPECT_EQ(drv_.count("plugin-full: attach"), 0u) << drv_.logText();
  EXPECT_EQ(drv_.count("plugin-full: create full mode=1 printer=yes lock=yes"), 1u);
}

// A null name sends a job call to every plug-in and returns 0, whereas a given name reaches that
// plug-in alone and returns its result, 20 for createJobObject. An unknown name reaches none.
TEST_F(PluginHost, JobCallsReachEveryPluginAndCollectTheirTexts) {
  auto folder = build();
  EXPECT_EQ(folder->createJobObject(nullptr, 7, nullptr, nullptr), 0);
  EXPECT_EQ(drv_.count("plugin-full: 20 7"), 1u);
  EXPECT_EQ(drv_.count("plugin-border: 20 7"), 1u);
  EXPECT_EQ(folder->createJobObject(u"full", 8, nullptr, nullptr), 20);
  EXPECT_EQ(folder->createJobObject(u"nope", 8, nullptr, nullptr), 0);
  EXPECT_EQ(drv_.count("plugin-border: 20 8"), 0u);
  folder->releaseJobObject(nullptr, nullptr, nullptr);
  EXPECT_EQ(drv_.count("plugin-border: 21"), 1u);

  // Starts at 99 so that a total merely added to the old value would be seen. The sum is 9
  // characters plus the zero from "full", and 0 from "border".
  uint32_t size = 99;
  folder->getJobDataSize(nullptr, 3, nullptr, nullptr, &size);
  EXPECT_EQ(size, 10u) << "\"full-data\" and its zero; the border plug-in counts 0";
  folder->getJobDataSize(nullptr, 3, nullptr, nullptr, nullptr);

  folder->raiseJobEvent(nullptr, 3, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(drv_.count("plugin-full: 25 3 0 null"), 1u);
  EXPECT_EQ(drv_.count("plugin-border: 25 3 0 null"), 1u);

  // The filler is neither text nor zero, so an untouched buffer can be told from one that was
  // cleared or written.
  BYTE buffer[16];
  std::memset(buffer, 0xEE, sizeof(buffer));
  folder->raiseJobEvent(nullptr, 3, nullptr, nullptr, 0, buffer);
  folder->raiseJobEvent(nullptr, 3, nullptr, nullptr, 4, nullptr);
  EXPECT_EQ(buffer[0], 0xEE) << "length or buffer alone: nothing";

  folder->raiseJobEvent(nullptr, 3, nullptr, nullptr, sizeof(buffer), buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "full-data");
  // Only 10 of the 16 bytes are filled by the plug-in; the rest must have been changed from 0xEE
  // to zero by the time the call returns.
  for (size_t i = 9; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(drv_.count("plugin-full: 25 3 10 buffer"), 1u);
  EXPECT_EQ(drv_.count("plugin-border: 25 3 0 buffer"), 1u) << "size 0 and an empty buffer";
}

// Both entries give "abc" with its zero, 4 bytes each. In 12 bytes both fit (4 + 4 = 8) and both
// are asked for data; in 6 bytes the second would end at 8, so it is asked for its size but not
// for its text.
TEST_F(PluginHost, CollectingStopsAtTheFirstTextAndBeforeAnOverflow) {
  drv_.ini("[plugin_scope]\r\none=Plugin\\full.dll\r\ntwo=Plugin\\full2.dll\r\n");
  setenv("TESNAV_FAKE_PLUGIN_FAIL", "full.data=abc", 1);
  auto folder = build();
  ASSERT_EQ(folder->size(), 2u);
  BYTE buffer[12];
  folder->raiseJobEvent(nullptr, 1, nullptr, nullptr, sizeof(buffer), buffer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "abc") << "only the first plug-in's text";
  EXPECT_EQ(drv_.count("plugin-full: 25 1 4 buffer"), 2u) << "both were asked";

  drv_.clearLog();
  folder->raiseJobEvent(nullptr, 1, nullptr, nullptr, 6, buffer);
  EXPECT_EQ(drv_.count("plugin-full: 24 1"), 2u);
  EXPECT_EQ(drv_.count("plugin-full: 25 1 4 buffer"), 1u) << "the one that overflows is not asked for data";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "abc");
}

// Each case puts an entry that fails in front of a good one, so "border" being found also proves
// that a failure does not end the loop over the section.
TEST_F(PluginHost, PluginsThatDoNotLoadAreLeftOut) {
  const struct {
    const char* line;
    const char* script;
  } cases[] = {
      {"x=Plugin\\missing.dll", ""},           {"x=Plugin\\nolist.dll", ""},
      {"x=Plugin\\full.dll", "full.load"},     {"x=Plugin\\full.dll", "full.list"},
      {"x=Plugin\\full.dll", "full.nocreate"},
  };
  for (const auto& c : cases) {
    drv_.ini(std::string("[plugin_scope]\r\n") + c.line + "\r\nborder=Plugin\\border.dll\r\n");
    setenv("TESNAV_FAKE_PLUGIN_FAIL", c.script, 1);
    auto folder = build();
    EXPECT_EQ(folder->size(), 1u) << c.line << " " << c.script;
    EXPECT_EQ(folder->findPlugin(u"x"), nullptr);
    EXPECT_NE(folder->findPlugin(u"border"), nullptr);
  }
  // None of the failing cases gets as far as creating a plug-in object, so no release is owed for
  // them either.
  EXPECT_EQ(drv_.countPrefix("plugin-full: create"), 0u);
  // Unlike a library that loaded well, one whose setup fails is unloaded again, and every attach
  // is paired with a detach.
  EXPECT_EQ(drv_.count("plugin-full: attach"), drv_.count("plugin-full: detach")) << drv_.logText();
  EXPECT_EQ(drv_.count("plugin-nolist: attach"), drv_.count("plugin-nolist: detach"));

  const std::u16string path = tesnav::windowsPath(drv_.folder()) + u"\\Plugin\\full.dll";
  unsetenv("TESNAV_FAKE_PLUGIN_FAIL");
  EXPECT_FALSE(Plugin::create(u"x", drv_.module(), &lock_, nullptr, path, 0));
  EXPECT_FALSE(Plugin::create(u"x", drv_.module(), &lock_, printer_.get(), u"", 0));
  auto plugin = Plugin::create(u"x", drv_.module(), &lock_, printer_.get(), path, 2);
  ASSERT_TRUE(plugin);
  EXPECT_EQ(drv_.count("plugin-full: create x mode=2 printer=yes lock=yes"), 1u);
  // Listing names is the folder's work; a single plug-in returns null, and so does a folder with
  // nothing in it.
  EXPECT_EQ(plugin->listPluginNames(), nullptr);
  PluginFolder empty;
  EXPECT_EQ(empty.listPluginNames(), nullptr);
  // An entry needs both a name and a plug-in; with either one null, add leaves the folder as it
  // was.
  empty.add(u"x", nullptr);
  empty.add(nullptr, std::move(plugin));
  EXPECT_EQ(empty.size(), 0u);
}

// Entries are counted by name: two loads need two unloads before the entry disappears, as when a
// dialog opens another one.
TEST(PluginMessageBoxHooks, NestedDialogsShareOneEntryAndTheImportIsPatched) {
  CriticalSection lock;
  lock.attach();
  std::unique_ptr<DllFile> plugin(
      DllFile::create(tesnav::windowsPath(std::string(TESNAV_BINARY_DIR) + "/testlibs/testplugin_full.dll")));
  ASSERT_TRUE(plugin);
  using Target = void* (*)();
  // The exported function returns the address the library would call for a message box, which
  // makes the patched import visible without showing a box.
  auto target = plugin->function<Target>("TestPlugin_MessageBoxTarget");
  ASSERT_NE(target, nullptr);

  const std::u16string name = u"msgbox_hook_plugin_full";
  EXPECT_TRUE(PluginMessageBoxHooks::load(name, plugin->handle(), &lock));
  EXPECT_TRUE(PluginMessageBoxHooks::load(name, plugin->handle(), &lock));
  EXPECT_EQ(PluginMessageBoxHooks::useCount(name, &lock), 2);
  EXPECT_EQ(target(), reinterpret_cast<void*>(&CenteringMessageBoxW)) << "the plug-in's boxes are centred";
  PluginMessageBoxHooks::unload(name, &lock);
  EXPECT_EQ(PluginMessageBoxHooks::useCount(name, &lock), 1);
  PluginMessageBoxHooks::unload(name, &lock);
  // One unload more than there were loads: the count stays at 0 and does not go negative.
  PluginMessageBoxHooks::unload(name, &lock);
  EXPECT_EQ(PluginMessageBoxHooks::useCount(name, &lock), 0);

  // A module without an import directory cannot be hooked; its boxes stay as they are.
  EXPECT_FALSE(PluginMessageBoxHooks::load(u"other", nullptr, &lock));
  // The failed load leaves no entry behind, so no unload has to follow it.
  EXPECT_EQ(PluginMessageBoxHooks::useCount(u"other", &lock), 0);
  lock.detach();
}

}  // namespace
