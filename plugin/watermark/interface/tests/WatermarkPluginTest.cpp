// The plug-in's function table and instance as the hosts drive them.
#include "WatermarkPluginFixture.h"

#include "RecordingTable.h"

namespace {

// Checks the plug-in's function table and the life of an instance through that table alone. The
// tests go from the table's entries, over calls without an instance or inputs, to the choice of a
// job and the preparing of the settings model. Order is what most of it turns on: the model exists
// only after a call that prepares it, and the first job type that makes a job keeps its place.
TEST_F(WatermarkPluginTest, DescribesItsEighteenFunctions) {
  EXPECT_EQ(list_.version, 1u);
  EXPECT_EQ(list_.kind, 3u);
  ASSERT_EQ(list_.count, 18u);
  const uint64_t ids[] = {0, 1, 10, 11, 12, 20, 21, 24, 25, 29, 40, 41, 42, 43, 44, 45, 46, 47};
  for (uint32_t i = 0; i < 18; ++i) {
    EXPECT_EQ(list_.entries[i].id, ids[i]);
    EXPECT_NE(list_.entries[i].function, nullptr);
  }
  auto getList = reinterpret_cast<PLUGIN_GetFuncListFn>(GetProcAddress(module_, "PLUGIN_GetFuncList"));
  EXPECT_EQ(getList(1, nullptr), 0);
}

TEST_F(WatermarkPluginTest, NullInstanceAndMissingInputsDoNothing) {
  auto make = fn<pluginfn::Create>(pluginfn::kCreate);
  EXPECT_EQ(make(nullptr, u"watermark", &lock_, 1), nullptr);
  EXPECT_EQ(make(printer_.get(), u"watermark", nullptr, 1), nullptr);
  EXPECT_EQ(fn<pluginfn::NoArgument>(pluginfn::kListItems)(nullptr), 0);
  // Without an instance the call answers 1, the same as for an instance that has no drawing job
  // yet.
  EXPECT_EQ(fn<pluginfn::JobCall29>(pluginfn::kJobCall29)(nullptr, u"w", nullptr, nullptr, 0, nullptr, nullptr), 1u);
  // Any value but the usual answers would do; finding 7 again shows the output was not written.
  int32_t result = 7;
  fn<pluginfn::TwoArguments>(pluginfn::kCheckItem)(nullptr, const_cast<char16_t*>(u"wmk_print"), &result);
  EXPECT_EQ(result, 7);
  fn<pluginfn::Release>(pluginfn::kRelease)(nullptr);
  fn<pluginfn::JobEvent>(pluginfn::kJobEvent)(nullptr, 5, nullptr, nullptr, 0, nullptr);
  // Before id 40 there is no feature model.
  create();
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(set(u"wmk_print", u"on"), 0);
}

TEST_F(WatermarkPluginTest, TheFirstJobCallDecidesTheJob) {
  create();
  auto call29 = fn<pluginfn::JobCall29>(pluginfn::kJobCall29);
  EXPECT_EQ(call29(instance_, u"watermark", nullptr, nullptr, 0, nullptr, nullptr), 1u);
  auto job = fn<pluginfn::CreateJobObject>(pluginfn::kCreateJobObject);
  // Type 3 makes no job and leaves the place free, so type 1 after it still counts. The change of
  // the next answer from 1 to 0 shows that the drawing job is there.
  job(instance_, 3, nullptr, nullptr);
  EXPECT_EQ(call29(instance_, u"watermark", nullptr, nullptr, 0, nullptr, nullptr), 1u);
  job(instance_, 1, nullptr, nullptr);
  EXPECT_EQ(call29(instance_, u"watermark", nullptr, nullptr, 0, nullptr, nullptr), 0u);
  job(instance_, 2, nullptr, nullptr);  // the render job stays

  // A page drawn through the job, settings from the host.
  DrawRecorder recorder;
  g_draw = &recorder;
  recorder.settings = {{u"wmk_print", u"on"}, {u"wmk_renderfont", u"Liberation Sans"}, {u"wmk_text", u"X"}};
  TdApi table = recorder.table();
  TdApiHolder cell{&table};
  int context = 0;
  // Height comes before width: a landscape page of 7016 by 4960 would have them the other way
  // round.
  PluginPageInfo page{0, 1, 1, 7016, 4960};
  PluginEventRecord record{&context, &page};
  fn<pluginfn::JobEvent>(pluginfn::kJobEvent)(instance_, 5, &cell, &record, 0, nullptr);
  EXPECT_EQ(recorder.named("text").size(), 1u);
  // The drawing job sets the size to 0. Had the later type 2 call replaced it, the answer would
  // come from the command job, which reports 1 even when it has no command.
  uint32_t size = 9;
  fn<pluginfn::JobDataSize>(pluginfn::kJobDataSize)(instance_, 4, &cell, &record, &size);
  EXPECT_EQ(size, 0u);
  // The recorder is a local, so the global pointer must not outlive this test.
  g_draw = nullptr;
}

// The changed text serves as a mark on the model: it survives a second binding and is gone once
// the model was closed and prepared anew. One close is enough although two calls had bound it.
TEST_F(WatermarkPluginTest, BindingPreparesOnceUntilUnbound) {
  create();
  fn<pluginfn::Named>(pluginfn::kBeginSettings)(instance_, u"watermark");
  FeatureInfoRecord* first = list();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(set(u"wmk_text", u"Changed"), 1);
  bind();  // prepared already: the same model
  EXPECT_EQ(value(u"wmk_text"), u"Changed");
  fn<pluginfn::Named>(pluginfn::kClosePlugin)(instance_, u"watermark");
  bind();
  EXPECT_NE(value(u"wmk_text"), u"Changed");
  // Released after the model it was listed from has been closed, so the record has to stay valid
  // on its own.
  release(first);
  fn<pluginfn::Named>(pluginfn::kEndSettings)(instance_, u"watermark");
}

}  // namespace
