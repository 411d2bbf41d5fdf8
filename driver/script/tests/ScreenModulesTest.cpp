/*
 * Covers what a screen offers its Lua scripts: capability values taken from the screen's value
 * model, features hidden by a setting stored on the printer, the window tied to the running
 * script, and a runner that fetches a script by URI, executes it and shows failures in a box. A
 * fake screen and a fake model stand behind the modules, and the model logs the calls made on it
 * so that order can be checked too. In the capability tests the model is prepared first and open()
 * then loads the module. The runner tests script the message box replies and read the boxes back
 * from a shared log.
 */
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "CriticalSection.h"
#include "LocalStorage.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "ScreenDatabaseModuleProvider.h"
#include "ScriptCommandRunner.h"
#include "ScriptScreen.h"
#include "ScriptTestSupport.h"
#include "ThreadWindowMap.h"
#include "WindowModuleProvider.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

// Item records built for the value model; the model owns their texts.
class RecordKeeper {
 public:
  // The returned pointer stays valid for the keeper's lifetime, so records may store it without
  // owning it.
  char16_t* text(const std::u16string& value) {
    texts_.push_back(value);
    return texts_.back().data();
  }
  template <typename T>
  T* keep(T* record) {
    // The record's type is known here but not in the destructor, so the delete is stored as a
    // closure.
    cleanup_.emplace_back([record] { delete record; });
    return record;
  }
  ~RecordKeeper() {
    for (auto& f : cleanup_) f();
  }

 private:
  // Must be a container that does not move its elements on push_back. In a growing vector, short
  // strings would move and the pointers handed out by text() would dangle.
  std::deque<std::u16string> texts_;
  std::vector<std::function<void()>> cleanup_;
};

// A value model held in memory. It answers from its public fields, which a test may change
// directly, and logs the remember and set requests as text in the order they arrive.
class FakeValueModel : public ScriptValueModel {
 public:
  // The empty name is deliberate: it is listed like the others unless the hidden list contains an
  // empty entry.
  std::vector<std::u16string> features{u"papersize", u"copies", u"a", u"", u"b"};
  std::vector<std::u16string> options{u"tray3", u"a"};
  std::map<std::u16string, std::shared_ptr<CdbItemRecord>> items;
  std::u16string model = u"Teska Sample Printer";
  std::vector<std::u16string> calls;

  std::vector<std::u16string> featureNames() override { return features; }
  std::vector<std::u16string> optionNames() override { return options; }
  std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) override {
    auto found = items.find(name);
    return found == items.end() ? nullptr : found->second;
  }
  std::u16string modelName() override { return model; }
  void rememberOriginalValue(const std::u16string& name) override { calls.push_back(u"remember " + name); }
  bool setValue(const std::u16string& name, const std::u16string& value, bool notify) override {
    // Logged before the outcome is decided, so a refused value shows up in calls too.
    calls.push_back(u"set " + name + u"=" + value + (notify ? u" notify" : u""));
    return value != u"refused";
  }

  // Adding a name again replaces its record, so a reference returned earlier must not be used
  // after that. kindRecord is borrowed and has to outlive the item, which keeper sees to.
  CdbItemRecord& add(const std::u16string& name, const std::u16string& kind, void* kindRecord = nullptr) {
    auto record = std::make_shared<CdbItemRecord>();
    record->tag = kTagItem;
    record->name = keeper.text(name);
    record->kind = keeper.text(kind);
    record->kindRecord = kindRecord;
    items[name] = record;
    return *record;
  }
  RecordKeeper keeper;
};

// A screen whose parts are plain fields. By default it has a model but no window, printer, lock or
// storage, and a test fills in what it needs.
class FakeScreen : public ScriptScreen {
 public:
  HWND window() const override { return hwnd; }
  HMODULE module() const override { return moduleHandle; }
  PrinterHandle* printer() const override { return printerHandle; }
  // Without metadata the wording and paper modules cannot be loaded from this screen.
  MetaDataIF* metaData() const override { return nullptr; }
  CriticalSection* lock() const override { return lockObject; }
  std::shared_ptr<ScriptValueModel> valueModel() const override { return model; }
  std::shared_ptr<LocalStorage> localStorage() const override { return storage; }

  HWND hwnd = nullptr;
  HMODULE moduleHandle = nullptr;
  PrinterHandle* printerHandle = nullptr;
  CriticalSection* lockObject = nullptr;
  std::shared_ptr<FakeValueModel> model = std::make_shared<FakeValueModel>();
  std::shared_ptr<LocalStorage> storage;
};

// Builds the list as it looks after a stored value was decoded, with the names separated by
// commas.
SecurityFeatureList decoded(const std::u16string& text) {
  SecurityFeatureList list;
  list.state = SecurityFeatureList::Decoded;
  list.text = text;
  return list;
}

// Tesk.CapsDB of a screen in an environment of its own.
class ScreenCapsDBTest : public ::testing::Test {
 protected:
  // Prepares one item for each shape of description: choices, range, text, an unfamiliar kind, and
  // a choice item without its kind record.
  void SetUp() override {
    FakeValueModel& m = *screen.model;
    m.add(u"papersize", u"pickone", pickOne()).currentValue = m.keeper.text(u"a4");
    m.items[u"papersize"]->defaultValue = m.keeper.text(u"letter");
    m.items[u"papersize"]->locked = 1;
    m.add(u"copies", u"range", m.keeper.keep(new CdbRangeRecord{kTagRang, 1, 999, 1, 10}));
    m.items[u"copies"]->currentValue = m.keeper.text(u"");
    auto* text = m.keeper.keep(new CdbStringRecord{});
    text->maxLength = 31;
    text->charType = m.keeper.text(u"ascii");
    m.add(u"jobname", u"string", text).disabled = 1;
    // The attached text record must leave no trace in the description, because the kind is not
    // "string".
    m.add(u"odd", u"other", text).hidden = 1;
    m.add(u"a", u"pickone");
  }
  // To be called once the model is prepared. The lambda stands in for reading the printer, and it
  // holds its own copy of the list because the parameter is gone after the return.
  void open(SecurityFeatureList list = {}) {
    provider = std::make_shared<ScreenDatabaseModuleProvider>(screen, [list](const ScriptScreen&) { return list; });
    ASSERT_TRUE(env.open());
    env.addProvider(provider);
    ASSERT_TRUE(env.loadProviderModule("Tesk.CapsDB"));
  }
  // Builds the chain a4 -> letter, tail first. letter is disabled and locked while a4 is neither,
  // so a mix-up of the two flags or of the two elements would show in the description.
  CdbPickOneRecord* pickOne() {
    RecordKeeper& k = screen.model->keeper;
    auto* letter = k.keep(new CdbPickOneRecord{});
    letter->name = k.text(u"letter");
    letter->disabled = 1;
    letter->locked = 1;
    auto* a4 = k.keep(new CdbPickOneRecord{});
    a4->name = k.text(u"a4");
    a4->next = letter;
    return a4;
  }
  // Puts the table item under one fixed name, so a further call swaps the columns of the item
  // already there.
  CdbItemRecord& table(const std::u16string& columns) {
    auto* rows = screen.model->keeper.keep(new CdbTableRecord{kTagTabl, screen.model->keeper.text(columns), 0, 50, 0});
    return screen.model->add(u"ngwords", u"table", rows);
  }
  std::string eval(const std::string& expression) { return evalString(env.state(), expression); }

  FakeScreen screen;
  LuaEnv env{false, nullptr};
  std::shared_ptr<ScreenDatabaseModuleProvider> provider;
};

// The shape of a description table, key by key in a fixed order.
const char kDescribe[] = R"(
  function describe(d)
    if d == nil then return 'nothing' end
    local keys = {}
    for k in pairs(d) do keys[#keys + 1] = k end
    table.sort(keys)
    local out = {}
    for _, k in ipairs(keys) do
      local v = d[k]
      if type(v) == 'table' then
        local inner = {}
        for i, x in ipairs(v) do inner[#inner + 1] = '[' .. x .. ']' end
        for n, e in pairs(v) do
          if type(e) == 'table' then inner[#inner + 1] = n .. ':' .. tostring(e.enabled) .. '/' .. tostring(e.locked) end
        end
        table.sort(inner)
        v = '{' .. table.concat(inner, ',') .. '}'
      end
      out[#out + 1] = k .. '=' .. tostring(v)
    end
    return table.concat(out, ' ')
  end)";

TEST_F(ScreenCapsDBTest, DescriptionsByKind) {
  open();
  // Lua's pairs has no fixed order, so the helper sorts the keys. List entries are printed in
  // brackets to make an empty name visible as [], and element tables as name:enabled/locked.
  ASSERT_EQ(runChunk(env.state(), kDescribe), "");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"papersize",
       "current=a4 default=letter elements={a4:true/false,letter:false/true} enabled=true locked=true "
       "type=pickone visible=true"},
      {"copies", "current= decimalnum=1 default= enabled=true locked=false max=999 min=1 type=range visible=true"},
      {"jobname", "chartype=ascii current= default= enabled=false locked=false max=31 min=0 type=string visible=true"},
      {"odd", "current= default= enabled=true locked=false type=other visible=false"},
      {"a", "current= default= enabled=true locked=false type=pickone visible=true"},  // no kind record
      {"missing", "nothing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eval(std::string("describe(Tesk.CapsDB.get_detail('") + c.name + "'))"), c.expected) << c.name;
  // A number is not turned into a name, so nothing is returned.
  EXPECT_EQ(eval("describe(Tesk.CapsDB.get_detail(12))"), "nothing");
}

TEST_F(ScreenCapsDBTest, TableColumnsAreTheTextBeforeTheSemicolonSplitAtColons) {
  // An empty part between two colons is kept, but one at the end is not: "a::b" gives three names
  // and "one:" just one. The helper sorts the entries, which is why note comes before word here.
  const struct {
    const char16_t* columns;
    const char* expected;
  } cases[] = {
      {u"word:note;size:more", "{[note],[word]}"}, {u"a::b", "{[],[a],[b]}"}, {u"", "{}"}, {u"one:", "{[one]}"}};
  open();
  ASSERT_EQ(runChunk(env.state(), kDescribe), "");
  for (const auto& c : cases) {
    // The module is already loaded at this point, so the description must be read from the model
    // at the time of the call.
    table(c.columns);
    EXPECT_EQ(eval("describe(Tesk.CapsDB.get_detail('ngwords'))"),
              std::string("columns=") + c.expected +
                  " current= default= enabled=true locked=false max=50 min=0 "
                  "type=table visible=true")
        << narrow(c.columns);
  }
}

TEST_F(ScreenCapsDBTest, ValuesGoThroughTheScreensModel) {
  open();
  EXPECT_EQ(eval("Tesk.CapsDB.get('papersize')"), "a4");
  // an empty value is no value at all
  EXPECT_EQ(eval("select('#', Tesk.CapsDB.get('copies')) .. select('#', Tesk.CapsDB.get('missing'))"), "00");
  EXPECT_EQ(eval("Tesk.CapsDB.model_name()"), "Teska Sample Printer");
  // A number or a missing value is refused before the model is reached, which the empty call log
  // confirms; a number is not converted to text.
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', 3)"), "false");
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies')"), "false");
  EXPECT_TRUE(screen.model->calls.empty());
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', '3')"), "true");
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', 'refused')"), "false");
  // The original value is remembered before the new one is set, and the set asks for notification.
  // Both calls are made even when the model then refuses the value.
  EXPECT_EQ(screen.model->calls, (std::vector<std::u16string>{u"remember copies", u"set copies=3 notify",
                                                              u"remember copies", u"set copies=refused notify"}));
  EXPECT_EQ(eval("table.concat(Tesk.CapsDB.features(), ',')"), "papersize,copies,a,,b");
}

TEST_F(ScreenCapsDBTest, StoredSecurityFeaturesAreHidden) {
  // Splitting at the commas gives a, an empty name, b and another empty name; as a set these are
  // three entries.
  open(decoded(u"a,,b,"));
  EXPECT_EQ(provider->source().hiddenNames, (std::set<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(eval("table.concat(Tesk.CapsDB.features(), ',')"), "papersize,copies");
  EXPECT_EQ(eval("table.concat(Tesk.CapsDB.options(), ',')"), "tray3");
  // Hiding covers more than the lists: a hidden name has no description and cannot be set, though
  // the model still holds an item for it.
  EXPECT_EQ(eval("select('#', Tesk.CapsDB.get_detail('a'))"), "0");
  EXPECT_EQ(eval("Tesk.CapsDB.set('a', 'x')"), "false");
  EXPECT_EQ(eval("Tesk.CapsDB.get('papersize') .. Tesk.CapsDB.model_name()"), "a4Teska Sample Printer");
  // The refused set stops before the model, so not even the original value was remembered.
  EXPECT_TRUE(screen.model->calls.empty());
}

// A list that exists but cannot be decoded is treated as naming everything, because it is unknown
// which features it meant to hide. The model name is not a feature and is still answered.
TEST_F(ScreenCapsDBTest, AnUndecodableListHidesEveryFeature) {
  SecurityFeatureList list;
  list.state = SecurityFeatureList::Undecodable;
  open(list);
  EXPECT_EQ(eval("#Tesk.CapsDB.features() .. #Tesk.CapsDB.options()"), "00");
  EXPECT_EQ(eval("select('#', Tesk.CapsDB.get_detail('papersize')) .. select('#', Tesk.CapsDB.get('papersize'))"),
            "00");
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', '2')"), "false");
  EXPECT_EQ(eval("Tesk.CapsDB.model_name()"), "Teska Sample Printer");
}

TEST_F(ScreenCapsDBTest, WithoutAModelNothingIsAnswered) {
  // Taken away before open(), so the module is loaded without a model. Loading still succeeds; the
  // queries return no values and set answers false.
  screen.model.reset();
  open();
  EXPECT_EQ(eval("select('#', Tesk.CapsDB.features()) .. select('#', Tesk.CapsDB.model_name())"), "00");
  EXPECT_EQ(eval("Tesk.CapsDB.set('copies', '2')"), "false");
  // the other names go to the metadata provider, which has no databases here
  EXPECT_FALSE(env.loadProviderModule("Tesk.LangDB"));
  EXPECT_FALSE(env.loadProviderModule("Tesk.PaperDB"));
}

// The stored value as the printer keeps it.
class SecurityFeatureReadTest : public ::testing::Test {
 protected:
  // The printer has to be registered before a handle can be opened under its name. The screen
  // borrows the handle and the lock, which the fixture owns.
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Script Printer";
    config.driverName = u"Teska Script Driver";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Script Printer", 0);
    ASSERT_NE(nullptr, printer);
    screen.printerHandle = printer.get();
    screen.lockObject = &lock;
  }
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  FakeScreen screen;
};

TEST_F(SecurityFeatureReadTest, AbsentHidesNothingAndAnUnreadableValueHidesAll) {
  EXPECT_EQ(ReadSecurityFeature(screen).state, SecurityFeatureList::Absent);
  // A screen without a printer handle counts as having no stored list, which hides nothing, and
  // not as an unreadable one, which would hide everything.
  FakeScreen noPrinter;
  EXPECT_EQ(ReadSecurityFeature(noPrinter).state, SecurityFeatureList::Absent);
  // a value the module cannot decode (no job-code library for it)
  auto admin = PrinterHandle::create(u"Script Printer", 1);
  RegistoryAccess registry(admin.get(), &lock, u"PrinterDriverData");
  ASSERT_TRUE(registry.setPrinterDataBinary(u"Security_Feature", {'J', 0, 1, 2, 3}, u"common_scope"));
  EXPECT_EQ(ReadSecurityFeature(screen).state, SecurityFeatureList::Undecodable);
}

// An Entry works as a scope guard: it makes a window the current one for its thread and on
// destruction brings back the one before it. The two handles are invented numbers that are
// compared but not used as windows.
TEST(ThreadWindowMapTest, NestedRunsStackAndThreadsStayApart) {
  HWND outer = reinterpret_cast<HWND>(0x1000), inner = reinterpret_cast<HWND>(0x2000);
  const uint32_t self = GetCurrentThreadId();
  EXPECT_EQ(ThreadWindowMap::find(self), nullptr);
  {
    ThreadWindowMap::Entry first(outer);
    EXPECT_EQ(ThreadWindowMap::find(self), outer);
    {
      ThreadWindowMap::Entry nested(inner);
      EXPECT_EQ(ThreadWindowMap::find(self), inner);
    }
    EXPECT_EQ(ThreadWindowMap::find(self), outer);
    // Starts out non-null, so a null afterwards must come from the lookup in the other thread,
    // which has no entry although this thread does.
    HWND seen = outer;
    std::thread other([&seen] { seen = ThreadWindowMap::find(GetCurrentThreadId()); });
    other.join();
    EXPECT_EQ(seen, nullptr);
  }
  EXPECT_EQ(ThreadWindowMap::find(self), nullptr);
  // Outside a run the script's window is an object around a null handle.
  EXPECT_EQ(WindowScriptModule::currentWindow().externalAddress(), nullptr);
}

// doLua over a screen with a window, storage and scripts of the driver data.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::make_unique<TestDataStorage>(tesnav::testing::tempFolder("data"));
    screen.storage = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Tesk Driver", u"Printer", data.get()));
    // A real window, because the boxes opened by scripts are checked for having it as their owner.
    screen.hwnd = CreateWindowExW(0, u"Static", u"screen", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(nullptr, screen.hwnd);
    screen.model->add(u"copies", u"range");
    // The log and the queued replies are shared by the process, so they are cleared both before
    // and after a test.
    tesnav::msgbox::reset();
  }
  void TearDown() override {
    DestroyWindow(screen.hwnd);
    tesnav::msgbox::reset();
  }
  // The code goes to the same storage path whatever the URI says. With another URI the runner
  // therefore does not find this code, which the failure cases rely on.
  bool run(const std::string& code, const std::u16string& uri = u"local:script/lua/button.lua") {
    data->put("script/lua/button.lua", code);
    return ScriptCommandRunner::doLua(screen, uri);
  }

  // Declared before screen, whose storage was created over this object: destruction runs in
  // reverse, so the storage goes first.
  std::unique_ptr<TestDataStorage> data;
  FakeScreen screen;
};

TEST_F(ScriptRunnerTest, AButtonScriptSetsAValueAndAlerts) {
  // One reply for each of the three boxes that the script opens.
  tesnav::msgbox::scriptReplies({IDOK, IDOK, IDOK});
  ASSERT_TRUE(run(R"(
    Tesk.require('Tesk.CapsDB')
    Tesk.require('Tesk.Window')
    local answer = Tesk.Window.alert('set ' .. tostring(Tesk.CapsDB.set('copies', '3')))
    Tesk.Window.alert(tostring(answer), 5)
    Tesk.Window.alert(tostring(Tesk.Window.get():ptr_value()), 'Window', 48.7)
    -- the foreign-function module still loads after Tesk.Window made its classes known
    assert(Tesk.require('Native') and Native.Memory(4):as_dword() == 0)
  )"));
  EXPECT_EQ(screen.model->calls, (std::vector<std::u16string>{u"remember copies", u"set copies=3 notify"}));
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(boxes.size(), 3u);
  // The text carries the outcome of the set call into the first box.
  EXPECT_EQ(boxes[0].text, u"set true");
  EXPECT_EQ(boxes[0].caption, u"");
  EXPECT_EQ(boxes[0].flags, 0u);
  EXPECT_EQ(boxes[0].owner, screen.hwnd);
  // IDOK is 1, so the reply to the first box has travelled back to the script as a number.
  EXPECT_EQ(boxes[1].text, u"1");
  // The caption argument was the number 5, which is not taken as text.
  EXPECT_EQ(boxes[1].caption, u"");
  // ptr_value gives the low 32 bits of the handle as a signed number, so the expected text is
  // worked out the same way.
  const int32_t low = static_cast<int32_t>(reinterpret_cast<uintptr_t>(screen.hwnd));
  EXPECT_EQ(boxes[2].text, tesnav::utf16FromUtf8(std::to_string(low)));
  EXPECT_EQ(boxes[2].caption, u"Window");
  // 48.7 was passed as the style, and its fraction is dropped.
  EXPECT_EQ(boxes[2].flags, 48u);
  // the run's entry is gone with it
  EXPECT_EQ(ThreadWindowMap::find(GetCurrentThreadId()), nullptr);
}

TEST_F(ScriptRunnerTest, FailuresAreShownInTheLuaErrorBox) {
  const struct {
    const char* code;
    const char16_t* uri;
    const char16_t* textStart;
  } cases[] = {
      {"Tesk.require('Tesk.CapsDB')\nTesk.CapsDB.set('copies', '2')\nerror('boom')", u"local:script/lua/button.lua",
       u"script/lua/button.lua :\nLine 3: "},
      {"x = = 1", u"local:script/lua/button.lua", u"script/lua/button.lua"},
      {"", u"temp:.script", u"File is not found : "},
      {"", u"layout:main?path=.a", u"File is not found : "},
      {"", u"local:script/lua/absent.lua", u"File is not found : script/lua/absent.lua"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the count of one box below belongs to this run alone.
    tesnav::msgbox::reset();
    tesnav::msgbox::scriptReplies({IDOK});
    EXPECT_FALSE(run(c.code, c.uri)) << narrow(c.uri);
    // A failure of any of these sorts ends in a single box with the same caption, style and owner,
    // and a text that ends in a line break.
    const auto boxes = tesnav::msgbox::records();
    ASSERT_EQ(boxes.size(), 1u) << narrow(c.uri);
    EXPECT_EQ(boxes[0].caption, u"Lua Error");
    EXPECT_EQ(boxes[0].flags, ScriptCommandRunner::kLuaErrorStyle);
    EXPECT_EQ(boxes[0].owner, screen.hwnd);
    EXPECT_EQ(boxes[0].text.rfind(c.textStart, 0), 0u) << narrow(boxes[0].text);
    EXPECT_EQ(boxes[0].text.back(), u'\n');
  }
  // what the first script did before failing stays; nothing else changed
  EXPECT_EQ(screen.model->calls, (std::vector<std::u16string>{u"remember copies", u"set copies=2 notify"}));
}

TEST_F(ScriptRunnerTest, TextsThatAreNoResourceUriRunNothing) {
  // Without a scheme in front the text is not treated as a script to run, and that counts as
  // success. The stored script would raise an error if it ran, so a true result and an empty log
  // show that it did not.
  EXPECT_TRUE(run("error('never')", u"script/lua/button.lua"));
  EXPECT_TRUE(run("", u""));
  EXPECT_TRUE(tesnav::msgbox::records().empty());
  // a script that does not fail shows nothing either
  EXPECT_TRUE(run("local x = 1"));
  EXPECT_TRUE(tesnav::msgbox::records().empty());
}

}  // namespace
