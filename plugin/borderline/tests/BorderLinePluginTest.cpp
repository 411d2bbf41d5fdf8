// tesnavpb as a host loads it: from the Plugin folder of the driver folder,
// its functions found through PLUGIN_GetFuncList, drawing through a drawing
// table that records every call.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "PluginIF.h"
#include "TdApi.h"
#include "tesnav/Paths.h"

namespace {

// ---- The recording drawing table ------------------------------------------

struct Call {
  // Which fake was called; drawingCalls filters on this text and the tests compare it.
  std::string what;
  std::vector<double> numbers;
  // Handles in argument order, or the one handle made or deleted, so a test can follow an object
  // from its creation to its deletion.
  std::vector<void*> objects;
};

// Collects what the plug-in asks of the table, and holds the switches by which a test makes single
// steps fail.
struct Recorder {
  std::vector<Call> calls;
  // Keyed by name and page number, so a value set for page 2 is not found when page 1 is asked
  // for.
  std::map<std::pair<std::u16string, int32_t>, std::u16string> settings;
  bool penFails = false;
  bool pathFails = false;
  bool settingThrows = false;
  int32_t strokeResult = 1;
  int nextObject = 1;
  // Handles are made-up addresses, 0x1000, then 0x2000 and so on: distinct and non-null, but never
  // to be dereferenced.
  void* makeObject() { return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 * nextObject++)); }
};
// The table holds plain function pointers that carry no state, so the fakes reach the current
// test's recorder through this global. SetUp sets it and TearDown clears it.
Recorder* g_recorder = nullptr;

TdObject fakeCreatePen(int32_t style, float width, const BYTE* colour, int32_t kind) {
  // A failing creation returns before it records anything, so a failed pen leaves no trace in the
  // call list.
  if (g_recorder->penFails) return nullptr;
  void* pen = g_recorder->makeObject();
  g_recorder->calls.push_back(
      {"pen", {double(style), width, double(colour[0]), double(colour[1]), double(colour[2]), double(kind)}, {pen}});
  return pen;
}
int32_t fakeDelete(TdObject object) {
  g_recorder->calls.push_back({"delete", {}, {object}});
  return object ? 1 : 0;
}
TdObject fakeRoundRect(float l, float t, float r, float b, float cw, float ch) {
  if (g_recorder->pathFails) return nullptr;
  void* path = g_recorder->makeObject();
  g_recorder->calls.push_back({"roundrect", {l, t, r, b, cw, ch}, {path}});
  return path;
}
int32_t fakeStrokeAndFill(void* context, TdObject pen, TdObject brush, TdObject path, int32_t rop) {
  // The call is recorded even when strokeResult makes it fail, so a refused stroke still shows up
  // in the list.
  g_recorder->calls.push_back({"stroke", {double(rop)}, {context, pen, brush, path}});
  return g_recorder->strokeResult;
}
int32_t fakeGetSetting(void* context, const WCHAR* name, WCHAR* buffer, uint64_t* length, int32_t page) {
  // Thrown before the call is recorded, so an aborted query adds nothing to the list.
  if (g_recorder->settingThrows) throw std::runtime_error("setting store gone");
  g_recorder->calls.push_back({buffer ? "getsetting+buffer" : "getsetting", {double(page)}, {context}});
  auto found = g_recorder->settings.find({name, page});
  if (found == g_recorder->settings.end()) return 0;
  const std::u16string& value = found->second;
  if (buffer) {
    // The capacity must include the terminator: "on" needs 3 elements. The length handed back
    // below leaves the terminator out and is 2.
    if (*length < value.size() + 1) return 0;
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
  }
  *length = value.size();
  return 1;
}
TdApi recordingTable() {
  TdApi table{};
  table.size = sizeof(TdApi);
  table.TDCreatePen = &fakeCreatePen;
  table.TDDeletePen = table.TDDeleteBrush = table.TDDeletePath = table.TDDeleteFont = &fakeDelete;
  table.TDCreateRoundRect = &fakeRoundRect;
  table.TDStrokeAndFillPath = &fakeStrokeAndFill;
  table.TDGetSetting = &fakeGetSetting;
  // Brushes, other shapes and text stay unset: the frame needs none of them.
  return table;
}

// ---- The plug-in, loaded the way the hosts load it ------------------------

class BorderLine : public ::testing::Test {
 protected:
  // Loads the built library and finds its functions by id, as a host would. The fatal assertions
  // stop the setup at the first missing piece, before a null pointer could be called.
  void SetUp() override {
    g_recorder = &recorder_;
    const std::string path = std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpb.dll";
    module_ = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, 0);
    ASSERT_NE(module_, nullptr) << path;
    auto getList = reinterpret_cast<PLUGIN_GetFuncListFn>(GetProcAddress(module_, "PLUGIN_GetFuncList"));
    ASSERT_NE(getList, nullptr);
    ASSERT_EQ(getList(1, &list_), 1);
    // Collected by id rather than by position, so the fixture does not depend on the order of the
    // table.
    for (uint32_t i = 0; i < list_.count; ++i) functions_[uint32_t(list_.entries[i].id)] = list_.entries[i].function;
    // The table stores untyped pointers; each is cast back to the signature that belongs to its id
    // before it is called.
    create = reinterpret_cast<pluginfn::Create>(functions_[pluginfn::kCreate]);
    release = reinterpret_cast<pluginfn::Release>(functions_[pluginfn::kRelease]);
    createJob = reinterpret_cast<pluginfn::CreateJobObject>(functions_[pluginfn::kCreateJobObject]);
    releaseJob = reinterpret_cast<pluginfn::ReleaseJobObject>(functions_[pluginfn::kReleaseJobObject]);
    event = reinterpret_cast<pluginfn::JobEvent>(functions_[pluginfn::kJobEvent]);
    // An id missing from the list gives a null pointer through the map's operator[], and this
    // catches it.
    ASSERT_TRUE(create && release && createJob && releaseJob && event);
  }
  void TearDown() override {
    // The release function lives in the library, so the instance must go before FreeLibrary
    // unloads that code.
    if (instance_) release(instance_);
    if (module_) FreeLibrary(module_);
    g_recorder = nullptr;
  }

  // Host order: create, job object type 1, then the page events.
  void startJob(uint32_t type = 1) {
    // Overwrites instance_ without releasing an earlier one, so a test that starts several jobs
    // must release each first.
    instance_ = create(nullptr, u"borderline", nullptr, 0);
    ASSERT_NE(instance_, nullptr);
    createJob(instance_, type, &cell_, &record_);
  }
  void page(uint32_t number, uint32_t width, uint32_t height, uint32_t eventId = pluginevent::kPage) {
    // The record takes the parameters in the order height, width, the reverse of this method's
    // own. Adding a page may move the vector's storage, so the pointer is taken only afterwards
    // and cleared once the event returns.
    pages_.push_back(PluginPageInfo{0, 1, number, height, width});
    record_.page = &pages_.back();
    event(instance_, eventId, &cell_, &record_, 0, nullptr);
    record_.page = nullptr;
  }
  // Leaves out both setting queries by their common prefix, so a complete frame counts 5 calls:
  // pen, roundrect, stroke and two deletes.
  std::vector<std::string> drawingCalls() const {
    std::vector<std::string> names;
    for (const Call& call : recorder_.calls)
      if (call.what.rfind("getsetting", 0) != 0) names.push_back(call.what);
    return names;
  }

  Recorder recorder_;
  TdApi table_ = recordingTable();
  // Points at table_, which is declared earlier and so is already built when this is initialised.
  TdApiHolder cell_{&table_};
  int context_ = 0;
  PluginEventRecord record_{&context_, nullptr};
  std::vector<PluginPageInfo> pages_ = std::vector<PluginPageInfo>();
  HMODULE module_ = nullptr;
  PluginFuncList list_{};
  std::map<uint32_t, void*> functions_;
  void* instance_ = nullptr;
  pluginfn::Create create = nullptr;
  pluginfn::Release release = nullptr;
  pluginfn::CreateJobObject createJob = nullptr;
  pluginfn::ReleaseJobObject releaseJob = nullptr;
  pluginfn::JobEvent event = nullptr;
};

TEST_F(BorderLine, DescribesItsFiveFunctions) {
  EXPECT_EQ(list_.version, 1u);
  EXPECT_EQ(list_.kind, 1u);
  ASSERT_EQ(list_.count, 5u);
  // The order is checked as well as the ids, though the fixture itself looks the functions up by
  // id.
  const uint64_t ids[] = {0, 1, 20, 21, 25};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list_.entries[i].id, ids[i]);
    EXPECT_NE(list_.entries[i].function, nullptr);
  }
  auto getList = reinterpret_cast<PLUGIN_GetFuncListFn>(GetProcAddress(module_, "PLUGIN_GetFuncList"));
  EXPECT_EQ(getList(1, nullptr), 0);
  EXPECT_NE(GetProcAddress(module_, "DllMain"), nullptr);
}

TEST_F(BorderLine, DrawsAFrameOnEveryPageWhenOn) {
  recorder_.settings[{u"drawframeborder", 1}] = u"on";
  recorder_.settings[{u"drawframeborder", 2}] = u"on";
  startJob();
  page(1, 4760, 6814);
  page(2, 6814, 4760);
  releaseJob(instance_, &cell_, &record_);

  // Each framed page makes 7 calls: two setting queries, pen, rectangle, stroke and two deletes.
  // Two pages give 14, and page p starts at index 7 * p.
  ASSERT_EQ(recorder_.calls.size(), 14u);
  for (int p = 0; p < 2; ++p) {
    const Call* c = &recorder_.calls[size_t(p) * 7];
    // Asked per page: length first, then the value into a buffer.
    EXPECT_EQ(c[0].what, "getsetting");
    EXPECT_EQ(c[0].numbers[0], p + 1);
    EXPECT_EQ(c[1].what, "getsetting+buffer");
    EXPECT_EQ(c[0].objects[0], &context_);
    // Solid black pen, 8 wide, RGB kind.
    EXPECT_EQ(c[2].what, "pen");
    EXPECT_EQ(c[2].numbers, (std::vector<double>{1, 8.0, 0, 0, 0, 11}));
    // The page rectangle, square corners.
    EXPECT_EQ(c[3].what, "roundrect");
    // The second page swaps the two sizes, so a frame that kept the first page's dimensions would
    // be noticed.
    const double w = p == 0 ? 4760 : 6814, h = p == 0 ? 6814 : 4760;
    EXPECT_EQ(c[3].numbers, (std::vector<double>{0, 0, w, h, 0, 0}));
    // Stroked with that pen, no brush, ROP 240, in the host's context.
    EXPECT_EQ(c[4].what, "stroke");
    EXPECT_EQ(c[4].numbers[0], 240);
    EXPECT_EQ(c[4].objects, (std::vector<void*>{&context_, c[2].objects[0], nullptr, c[3].objects[0]}));
    // The path, then the pen, given back.
    EXPECT_EQ(c[5].what, "delete");
    EXPECT_EQ(c[5].objects[0], c[3].objects[0]);
    EXPECT_EQ(c[6].what, "delete");
    EXPECT_EQ(c[6].objects[0], c[2].objects[0]);
  }
}

TEST_F(BorderLine, DrawsOnlyForExactlyOn) {
  struct Case {
    const char16_t* value;  // null: the setting is missing
    bool frame;
  };
  // The comparison is exact in case and length: "onx" has the right start but no terminator at
  // index 2, while "o" and the empty text give buffers below 3 elements. A missing setting fails
  // at the first query.
  const Case cases[] = {{u"on", true},   {u"On", false}, {u"on ", false}, {u"onx", false},
                        {u"off", false}, {u"", false},   {u"o", false},   {nullptr, false}};
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    recorder_.calls.clear();
    recorder_.settings.clear();
    if (c.value) recorder_.settings[{u"drawframeborder", 1}] = c.value;
    startJob();
    page(1, 100, 200);
    EXPECT_EQ(drawingCalls().size(), c.frame ? 5u : 0u);
    // Each round makes a new instance, so the old one is released here. The null keeps TearDown
    // from releasing the last one again.
    release(instance_);
    instance_ = nullptr;
  }
}

TEST_F(BorderLine, PageSettingIsReadPerPage) {
  // Page 1 has no entry of its own, so the first event must draw nothing even though pages 0 and 2
  // say "on".
  recorder_.settings[{u"drawframeborder", 2}] = u"on";
  recorder_.settings[{u"drawframeborder", 0}] = u"on";  // the job's value does not count for a page
  startJob();
  page(1, 100, 200);
  EXPECT_TRUE(drawingCalls().empty());
  page(2, 100, 200);
  EXPECT_EQ(drawingCalls().size(), 5u);
}

TEST_F(BorderLine, NothingIsDrawnOutsideItsEventAndJob) {
  recorder_.settings[{u"drawframeborder", 1}] = u"on";
  // Only type 1 makes the job: after type 2 the page events draw nothing.
  startJob(2);
  page(1, 100, 200);
  // Looks at the whole list, not just the drawing calls: without a job even the setting is not
  // asked for.
  EXPECT_TRUE(recorder_.calls.empty());
  // Gives the same instance its job, so from here on only the event id or a missing pointer can
  // hold the drawing back.
  createJob(instance_, 1, &cell_, &record_);
  // Event 3 and the metadata event draw nothing.
  page(1, 100, 200, pluginevent::kPageAlternate);
  page(1, 100, 200, pluginevent::kMetaData);
  EXPECT_TRUE(recorder_.calls.empty());
  // Missing cell, record, context, table or page record: nothing.
  event(instance_, pluginevent::kPage, nullptr, &record_, 0, nullptr);
  event(instance_, pluginevent::kPage, &cell_, nullptr, 0, nullptr);
  // Page 1, 200 high and 100 wide: a usable page, so each event below lacks just the one pointer
  // it is meant to test.
  PluginPageInfo info{0, 1, 1, 200, 100};
  PluginEventRecord noContext{nullptr, &info};
  event(instance_, pluginevent::kPage, &cell_, &noContext, 0, nullptr);
  PluginEventRecord noPage{&context_, nullptr};
  event(instance_, pluginevent::kPage, &cell_, &noPage, 0, nullptr);
  TdApiHolder noTable{nullptr};
  PluginEventRecord withPage{&context_, &info};
  event(instance_, pluginevent::kPage, &noTable, &withPage, 0, nullptr);
  // A missing pointer stops the work before the table is used, so no query is recorded either.
  EXPECT_TRUE(recorder_.calls.empty());
  // A second type 1 call keeps the one job, which still draws.
  createJob(instance_, 1, &cell_, &record_);
  page(1, 100, 200);
  EXPECT_EQ(drawingCalls().size(), 5u);
}

TEST_F(BorderLine, NullNameAndNullInstance) {
  // A null name is answered with a null instance instead of an exception.
  EXPECT_EQ(create(nullptr, nullptr, nullptr, 0), nullptr);
  // Every function but 0 does nothing for a null instance.
  recorder_.settings[{u"drawframeborder", 1}] = u"on";
  createJob(nullptr, 1, &cell_, &record_);
  PluginPageInfo info{0, 1, 1, 200, 100};
  PluginEventRecord withPage{&context_, &info};
  // Cell, record and page are all usable and the setting is "on", so only the null instance can
  // keep the frame from being drawn.
  event(nullptr, pluginevent::kPage, &cell_, &withPage, 0, nullptr);
  releaseJob(nullptr, &cell_, &record_);
  release(nullptr);
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(BorderLine, FailingDrawingObjectsAreCleanedUp) {
  recorder_.settings[{u"drawframeborder", 1}] = u"on";
  startJob();
  // No pen: no path either.
  recorder_.penFails = true;
  page(1, 100, 200);
  // The failed pen is not recorded, and an attempted rectangle or delete would be, so an empty
  // list shows that drawing stopped there.
  EXPECT_TRUE(drawingCalls().empty());
  // No path: the pen is still given back.
  recorder_.penFails = false;
  recorder_.pathFails = true;
  recorder_.calls.clear();
  page(1, 100, 200);
  EXPECT_EQ(drawingCalls(), (std::vector<std::string>{"pen", "delete"}));
  // A refused stroke still deletes both objects.
  recorder_.pathFails = false;
  recorder_.strokeResult = 0;
  recorder_.calls.clear();
  page(1, 100, 200);
  EXPECT_EQ(drawingCalls(), (std::vector<std::string>{"pen", "roundrect", "stroke", "delete", "delete"}));
}

// A drawing table that throws does not take the host's page call down with
// an exception from another module.
TEST_F(BorderLine, ExceptionsFromTheTableStayInside) {
  recorder_.settings[{u"drawframeborder", 1}] = u"on";
  startJob();
  recorder_.settingThrows = true;
  // The exception leaves the first setting query, before a pen or path exists, and is caught in
  // the plug-in's event function.
  EXPECT_NO_THROW(page(1, 100, 200));
  recorder_.settingThrows = false;
  // The same instance and job are used again, which shows that the caught exception left them able
  // to draw.
  page(1, 100, 200);
  EXPECT_EQ(drawingCalls().size(), 5u);
}

}  // namespace
