// tesnavpb through the driver core's plug-in folder, as tesnavcl.ini's
// plugin_scope names it: the host's job calls (ids 20, 25, 21) reach it and
// a page event with drawframeborder "on" draws the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDriverFolder.h"
#include "PluginFolder.h"
#include "TdApi.h"

namespace {

// The fakes append here in call order. Its address also serves as a non-null object handle, which
// the fakes never look into.
std::vector<std::string> g_calls;

// Answers both steps of the plug-in's query: a null buffer yields only the length 2, without the
// terminator, and the second call needs room for 3 elements to receive "on" and its zero.
int32_t onSetting(void*, const WCHAR* name, WCHAR* buffer, uint64_t* length, int32_t) {
  if (std::u16string(name) != u"drawframeborder") return 0;
  if (buffer) {
    if (*length < 3) return 0;
    buffer[0] = u'o', buffer[1] = u'n', buffer[2] = 0;
  }
  *length = 2;
  return 1;
}
TdObject pen(int32_t, float, const BYTE*, int32_t) {
  g_calls.push_back("pen");
  return &g_calls;
}
TdObject rect(float, float, float right, float bottom, float, float) {
  g_calls.push_back("rect " + std::to_string(int(right)) + "x" + std::to_string(int(bottom)));
  return &g_calls;
}
int32_t stroke(void*, TdObject, TdObject, TdObject, int32_t rop) {
  g_calls.push_back("stroke " + std::to_string(rop));
  return 1;
}
int32_t deleteObject(TdObject) {
  g_calls.push_back("delete");
  return 1;
}

TEST(BorderLineHost, FolderFromPluginScopeDrawsTheFrame) {
  const std::string plugin = FakeDriverFolder::driverLibrary("Plugin/tesnavpb.dll");
  // Any library stands for the host module: the folder and its ini are what count.
  FakeDriverFolder drv(plugin, "tesnavgr.dll");
  drv.add(plugin, "Plugin/tesnavpb.dll");
  drv.ini("[plugin_scope]\r\nborderline=Plugin\\tesnavpb.dll\r\n");
  ASSERT_NE(drv.module(), nullptr);
  CriticalSection lock;
  lock.attach();
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 0);
  {
    // The folder is given the lock's address, so the lock is attached before this scope opens and
    // detached only after the folder is gone.
    std::unique_ptr<PluginFolder> folder = PluginFolder::build(drv.module(), &lock, printer.get(), 0);
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->size(), 1u);
    ASSERT_NE(folder->findPlugin(u"borderline"), nullptr);

    TdApi table{};
    table.size = sizeof(TdApi);
    table.TDCreatePen = &pen;
    table.TDCreateRoundRect = &rect;
    table.TDStrokeAndFillPath = &stroke;
    table.TDDeletePen = table.TDDeletePath = &deleteObject;
    table.TDGetSetting = &onSetting;
    TdApiHolder cell{&table};
    int context = 0;
    PluginEventRecord record{&context, nullptr};

    // Type 1 is what makes the plug-in create its job; without it the page event below would draw
    // nothing.
    folder->createJobObject(nullptr, 1, &cell, &record);
    // Height stands before width in this record, so 6814 is the height and the rectangle comes out
    // as 4760x6814.
    PluginPageInfo page{0, 1, 1, 6814, 4760};
    record.page = &page;
    folder->raiseJobEvent(nullptr, pluginevent::kPage, &cell, &record, 0, nullptr);
    record.page = nullptr;
    folder->releaseJobObject(nullptr, &cell, &record);
  }
  lock.detach();
  // Both delete entries share one fake, so the log cannot tell them apart; the plug-in deletes the
  // path first and then the pen.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"pen", "rect 4760x6814", "stroke 240", "delete", "delete"}));
}

}  // namespace
