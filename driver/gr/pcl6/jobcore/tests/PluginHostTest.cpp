// The plug-in host over a real drawing job: plug-ins loaded through the
// core's plug-in folder from a driver folder's plugin_scope, drawing through
// the table into a memory stream read back with the PCL XL reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CgmJobFixture.h"
#include "CriticalSection.h"
#include "FakeDriverFolder.h"
#include "PluginContext.h"
#include "PluginFolder.h"
#include "PluginHost.h"
#include "PrintMode.h"
#include "PrinterHandle.h"
#include "TrueTypeFontSource.h"
#include "XLMemoryStream.h"

namespace {

// Printable A4 at 600 dpi, in the page's dots.
const int32_t kWidth = 4760;
const int32_t kHeight = 6814;

class PluginHostJob : public cgmtest::CgmJob {
 protected:
  void SetUp() override {
    CgmJob::SetUp();
    unsetenv("TESNAV_FAKE_DRAWPLUGIN");
    ASSERT_TRUE(settings.set(0, 1,
                             R"({"resolution": "600", "drivername": "Tesnav Driver", "colorbw": "color",
                                 "standardpages_mediatype": "plain", "printericonlocaldirpath": "C:\\icons",
                                 "drawplugin_text": "Draft"})"));
    // The page in dots: the units plug-ins draw in.
    page.width = 4960;
    page.height = 7016;
    page.unit = kCgmInch;
    page.xResolution = page.yResolution = 600;
    lock.attach();
    printer = PrinterHandle::create(u"Office", 0);
  }
  void TearDown() override {
    host.reset();
    folder.reset();
    CgmJob::TearDown();
    lock.detach();
  }

  // A driver folder whose plugin_scope names the plug-ins (name, library, file).
  void loadPlugins(const std::vector<std::vector<std::string>>& plugins) {
    drv = std::make_unique<FakeDriverFolder>(FakeDriverFolder::driverLibrary("Plugin/tesnavpb.dll"), "tesnavgr.dll");
    std::string ini = "[plugin_scope]\r\n";
    for (const auto& p : plugins) {
      drv->add(p[1], "Plugin/" + p[2]);
      ini += p[0] + "=Plugin\\" + p[2] + "\r\n";
    }
    drv->ini(ini);
    ASSERT_NE(drv->module(), nullptr);
    folder = PluginFolder::build(drv->module(), &lock, printer.get(), 0);
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->size(), plugins.size());
  }
  void loadDrawPlugin() {
    loadPlugins({{"draw", FakeDriverFolder::testLibrary("testplugin_draw.dll"), "testdraw.dll"}});
  }

  void startJob() {
    ASSERT_EQ(CGM_BeginJob(handle, &job, stream, &settings), 1);
    host = std::make_unique<PluginHost>();
    ASSERT_TRUE(host->beginJob(handle, &settings, stream, folder.get()));
  }
  void startPage(int32_t number, const char* pageSettings = "{}") {
    ASSERT_TRUE(settings.set(2, number, pageSettings));
    ASSERT_EQ(CGM_BeginPage(handle, &page, &paper), 1);
    ASSERT_EQ(CGM_InitGraphics(handle), 1);
  }
  pclxl::Stream endJob() {
    EXPECT_TRUE(host->endJob(folder.get()));
    EXPECT_EQ(CGM_EndJob(handle), 1);
    return pclxl::read(memory->bytes());
  }
  // The plug-in's log lines, without the "drawplugin: " prefix.
  std::vector<std::string> pluginLog() const {
    std::vector<std::string> lines;
    for (const std::string& line : drv->log())
      if (line.compare(0, 12, "drawplugin: ") == 0) lines.push_back(line.substr(12));
    return lines;
  }

  PMS::PrintMode settings;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<FakeDriverFolder> drv;
  std::unique_ptr<PluginFolder> folder;
  std::unique_ptr<PluginHost> host;
};

// The operators of each page (BeginPage to EndPage).
std::vector<std::vector<const pclxl::Operator*>> pages(const pclxl::Stream& xl) {
  std::vector<std::vector<const pclxl::Operator*>> out;
  for (const pclxl::Operator& op : xl.operators) {
    if (op.name == "BeginPage") out.emplace_back();
    if (!out.empty()) out.back().push_back(&op);
  }
  return out;
}
size_t count(const std::vector<const pclxl::Operator*>& ops, const std::string& name) {
  return static_cast<size_t>(
      std::count_if(ops.begin(), ops.end(), [&](const pclxl::Operator* op) { return op->name == name; }));
}
const pclxl::Operator* first(const std::vector<const pclxl::Operator*>& ops, const std::string& name, size_t skip = 0) {
  for (const pclxl::Operator* op : ops)
    if (op->name == name && skip-- == 0) return op;
  return nullptr;
}
bool hasValue(const std::vector<const pclxl::Operator*>& ops, const std::string& name, const std::string& attribute,
              double value) {
  for (const pclxl::Operator* op : ops)
    if (op->name == name && op->has(attribute) && op->num(attribute) == value) return true;
  return false;
}
// The stream's problems, leaving out the reader's objection to fonts
// downloaded inside a page, which is how the text writer downloads them.
std::vector<std::string> streamErrors(const pclxl::Stream& xl) {
  std::vector<std::string> errors;
  for (const std::string& e : xl.errors)
    if (e.find("BeginFontHeader inside page") == std::string::npos &&
        e.find("BeginChar inside page") == std::string::npos)
      errors.push_back(e);
  return errors;
}
void expectPageClip(CgmGraphicsState& state) {
  const CgmPath* clip = state.clip.current();
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->elements.size(), 1u);
  EXPECT_EQ(clip->elements[0].baseKind(), kCgmRectangle);
  const CgmRect box = clip->elements[0].box();
  EXPECT_EQ(box.x0, 0.0f);
  EXPECT_EQ(box.y0, 0.0f);
  EXPECT_EQ(box.x1, float(kWidth));
  EXPECT_EQ(box.y1, float(kHeight));
}

TEST_F(PluginHostJob, RecordingPluginGetsEveryEventAndEveryDrawingReachesTheStream) {
  loadDrawPlugin();
  startJob();
  startPage(1);
  // Whatever clip and raster operation the page left behind.
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{100, 100, 200, 200}, 0), 1);
  ASSERT_EQ(CGM_SetClipPath(handle), 1);
  ASSERT_EQ(CGM_SetRop(handle, 90), 1);
  ASSERT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  EXPECT_EQ(current().line.rop, 204);
  expectPageClip(current());
  EXPECT_EQ(host->context()->xResolution, 600);
  ASSERT_EQ(CGM_EndPage(handle), 1);
  startPage(2);
  ASSERT_TRUE(host->sendPageEvent3(2, kHeight, kWidth, 300, 600, folder.get()));
  ASSERT_EQ(CGM_EndPage(handle), 1);
  pclxl::Stream xl = endJob();

  const std::vector<std::string> expected = {
      "create draw",
      "job type=1 table=152 context=yes page=none",
      "event 5 one=1 page=1 height=6814 width=4760 length=0",
      "setting drawplugin_text=Draft page=(missing)",
      "unit 10mm=236.2",
      "objects pen=1 pen=1 brush=1 paths=1 font=1",
      "polyline=1",
      "bezier=1",
      "roundrect=1",
      "ellipse=1",
      "text=1",
      "deleted=8",
      "event 3 one=1 page=2 height=6814 width=4760 length=0",
      "job end table=152 page=none",
  };
  EXPECT_EQ(pluginLog(), expected);

  EXPECT_EQ(streamErrors(xl), std::vector<std::string>());
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 2u);
  // The clip of the event: the printable page.
  const pclxl::Operator* clip = first(p[0], "RectanglePath");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->attr("BoundingBox")->value.numbers, (std::vector<double>{0, 0, kWidth, kHeight}));
  EXPECT_EQ(count(p[0], "SetClipReplace"), 1u);
  // Every drawing of the plug-in.
  EXPECT_EQ(count(p[0], "PaintPath"), 4u);
  EXPECT_EQ(count(p[0], "LineRelPath"), 1u);
  EXPECT_EQ(count(p[0], "BezierRelPath"), 1u);
  EXPECT_EQ(count(p[0], "EllipsePath"), 1u);
  const pclxl::Operator* roundRect = first(p[0], "RectanglePath", 1);  // drawn as its bounding box
  ASSERT_NE(roundRect, nullptr);
  EXPECT_EQ(roundRect->attr("BoundingBox")->value.numbers, (std::vector<double>{2380, 681, 4284, 1363}));
  const pclxl::Operator* dash = first(p[0], "SetLineDash");
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->attr("LineDashStyle")->value.numbers, (std::vector<double>{40, 20}));
  EXPECT_TRUE(hasValue(p[0], "SetROP", "ROP3", 240));
  EXPECT_EQ(count(p[0], "ReadFontHeader"), 1u);
  EXPECT_EQ(count(p[0], "ReadChar"), 5u);  // D r a f t
  ASSERT_EQ(count(p[0], "Text"), 1u);
  EXPECT_EQ(first(p[0], "Text")->attr("TextData")->value.numbers.size(), 5u);
  EXPECT_EQ(first(p[0], "SetCharScale")->attr("CharScale")->value.numbers, (std::vector<double>{200, 200}));
  EXPECT_NE(first(p[0], "SetCharShear"), nullptr);      // italic
  EXPECT_NE(first(p[0], "SetCharBoldValue"), nullptr);  // bold
  // Event 3 is not the drawing event of this plug-in: the page stays empty.
  EXPECT_EQ(count(p[1], "PaintPath"), 0u);
  EXPECT_EQ(count(p[1], "Text"), 0u);
}

// At angle 0 the text is centred on x and its baseline placed (A - |D|) / 2
// below y, at the page's resolution.
TEST_F(PluginHostJob, TextAtAngleZeroIsCentredOnThePoint) {
  loadDrawPlugin();
  startJob();
  startPage(1);
  ASSERT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  ASSERT_EQ(CGM_EndPage(handle), 1);
  pclxl::Stream xl = endJob();

  TrueTypeFontSource source;
  ASSERT_TRUE(source.RegistFont(u"Liberation Sans"));
  std::vector<uint16_t> glyphs;
  for (char16_t c : std::u16string(u"Draft")) glyphs.push_back(source.GetGlyphIndex(c));
  double w = 0, a = 0, d = 0;
  ASSERT_EQ(source.GetStringMetrics(200.0, glyphs.data(), uint32_t(glyphs.size()), &w, &a, &d), 0);
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 1u);
  const pclxl::Operator* text = first(p[0], "Text");
  ASSERT_NE(text, nullptr);
  const pclxl::Operator* cursor = nullptr;
  for (const pclxl::Operator* op : p[0]) {
    if (op == text) break;
    if (op->name == "SetCursor") cursor = op;
  }
  ASSERT_NE(cursor, nullptr);
  EXPECT_NEAR(cursor->num("Point", 0), kWidth * 0.5 - w / 2, 1.0);
  EXPECT_NEAR(cursor->num("Point", 1), kHeight * 0.6f + (a - std::fabs(d)) / 2, 1.0);
}

// Gray pens and brushes draw in the gray colour space, and the job's drawing
// context survives them (selecting the RGB space for them made the gray
// colour call fail, which destroys the context).
TEST_F(PluginHostJob, GrayColoursFromAPluginKeepTheJobAlive) {
  setenv("TESNAV_FAKE_DRAWPLUGIN", "gray,rop=160", 1);
  loadDrawPlugin();
  startJob();
  startPage(1);
  ASSERT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  ASSERT_NE(CGM_Context(handle), nullptr);
  EXPECT_EQ(current().line.rop, 204);
  ASSERT_EQ(CGM_EndPage(handle), 1);
  pclxl::Stream xl = endJob();
  std::vector<std::string> log = pluginLog();
  for (const char* result : {"polyline=1", "bezier=1", "roundrect=1", "ellipse=1", "text=1"})
    EXPECT_NE(std::find(log.begin(), log.end(), result), log.end()) << result;
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(count(p[0], "PaintPath"), 4u);
  EXPECT_EQ(count(p[0], "Text"), 1u);
  EXPECT_TRUE(hasValue(p[0], "SetROP", "ROP3", 160));
}

// A drawing step that fails for a plug-in destroys the job's context: the
// playback target's handle sees it gone, and later drawing answers 0.
TEST_F(PluginHostJob, FailedPluginDrawingEmptiesTheSharedHandle) {
  loadPlugins({});
  startJob();
  startPage(1);
  ASSERT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  const TdApi& t = *host->table();
  void* context = host->context();
  const BYTE black[3] = {0, 0, 0};
  TdObject pen = t.TDCreatePen(1, -1.0f, black, 11);  // a width the drawing interface refuses
  TdObject good = t.TDCreatePen(1, 1.0f, black, 11);
  TdObject path = t.TDCreateEllipse(0, 0, 10, 10);
  EXPECT_EQ(t.TDStrokeAndFillPath(context, good, nullptr, path, 240), 1);
  EXPECT_EQ(t.TDStrokeAndFillPath(context, pen, nullptr, path, 240), 0);
  EXPECT_EQ(CGM_Context(handle), nullptr);
  EXPECT_EQ(t.TDStrokeAndFillPath(context, good, nullptr, path, 240), 0);
  // Later page events do nothing on the page but still reach the plug-ins.
  EXPECT_TRUE(host->sendPageEvent5(2, kHeight, kWidth, 600, 600, folder.get()));
  t.TDDeletePen(pen);
  t.TDDeletePen(good);
  t.TDDeletePath(path);
  EXPECT_TRUE(host->endJob(folder.get()));
  EXPECT_EQ(CGM_EndJob(handle), 0);
}

TEST_F(PluginHostJob, TextBeforeTheFirstPageEventFailsWithoutHarm) {
  loadPlugins({});
  startJob();
  startPage(1);
  const TdApi& t = *host->table();
  const BYTE black[3] = {0, 0, 0};
  TdObject font = t.TDCreateFont(u"Liberation Sans", 12, 0, 0, 0);
  TdObject brush = t.TDCreateBrush(black, 11);
  EXPECT_EQ(t.TDTextOut(host->context(), 10, 10, u"x", 1, font, brush, 240), 0);
  EXPECT_EQ(t.TDConvertUnit(host->context(), 1.0f, 4), 0.0f);
  EXPECT_NE(CGM_Context(handle), nullptr);
  EXPECT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  EXPECT_EQ(t.TDConvertUnit(host->context(), 1.0f, 4), 600.0f);
  EXPECT_EQ(t.TDTextOut(host->context(), 10, 10, u"x", 1, font, brush, 240), 1);
  EXPECT_EQ(t.TDTextOut(host->context(), 10, 10, u"x", 0, font, brush, 240), 0);  // nothing to draw
  EXPECT_NE(CGM_Context(handle), nullptr);
  t.TDDeleteFont(font);
  t.TDDeleteBrush(brush);
  ASSERT_EQ(CGM_EndPage(handle), 1);
  endJob();
}

// The face's file is found and mapped once for the job; every page's text
// still downloads what it needs, and a face that is not installed draws
// nothing and leaves the job alive.
TEST_F(PluginHostJob, TextOnEveryPageReadsItsFontFileOnceForTheJob) {
  loadPlugins({});
  startJob();
  const TdApi& t = *host->table();
  auto* context = static_cast<PluginContext*>(host->context());
  const BYTE black[3] = {0, 0, 0};
  TdObject font = t.TDCreateFont(u"Liberation Sans", 12, 0, 0, 0);
  TdObject missing = t.TDCreateFont(u"No Such Face", 12, 0, 0, 0);
  TdObject brush = t.TDCreateBrush(black, 11);
  for (int32_t number = 1; number <= 3; ++number) {
    startPage(number);
    ASSERT_TRUE(host->sendPageEvent5(number, kHeight, kWidth, 600, 600, folder.get()));
    EXPECT_EQ(t.TDTextOut(context, 10, 10, u"ab", 2, font, brush, 240), 1) << number;
    EXPECT_EQ(t.TDTextOut(context, 10, 10, u"x", 1, missing, brush, 240), 0) << number;
    EXPECT_NE(CGM_Context(handle), nullptr);
    EXPECT_EQ(context->fontFiles.size(), 1u);
    ASSERT_EQ(CGM_EndPage(handle), 1);
  }
  t.TDDeleteFont(font);
  t.TDDeleteFont(missing);
  t.TDDeleteBrush(brush);
  pclxl::Stream xl = endJob();
  EXPECT_TRUE(streamErrors(xl).empty());
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 3u);
  for (const auto& ops : p) EXPECT_EQ(count(ops, "Text"), 1u);
  EXPECT_EQ(xl.all("BeginFontHeader").size(), 1u);
  EXPECT_EQ(count(p[0], "ReadChar"), 2u);
}

TEST_F(PluginHostJob, WithoutPluginsPagesPrintUnchanged) {
  loadPlugins({});
  startJob();
  startPage(1);
  EXPECT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  ASSERT_EQ(CGM_EndPage(handle), 1);
  const pclxl::Stream xl = endJob();  // the pages point into it
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(count(p[0], "PaintPath"), 0u);
  EXPECT_EQ(count(p[0], "Text"), 0u);
}

TEST_F(PluginHostJob, OperationsRefuseWhatIsMissing) {
  loadPlugins({});
  ASSERT_EQ(CGM_BeginJob(handle, &job, stream, &settings), 1);
  PluginHost fresh;
  EXPECT_FALSE(fresh.sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));  // before beginJob
  EXPECT_FALSE(fresh.beginJob(CgmHandle(), &settings, stream, folder.get()));
  EXPECT_FALSE(fresh.beginJob(handle, nullptr, stream, folder.get()));
  EXPECT_FALSE(fresh.beginJob(handle, &settings, XLStreamRef(), folder.get()));
  EXPECT_FALSE(fresh.beginJob(handle, &settings, stream, nullptr));
  EXPECT_EQ(fresh.table(), nullptr);
  ASSERT_TRUE(fresh.beginJob(handle, &settings, stream, folder.get()));
  EXPECT_FALSE(fresh.sendPageEvent3(1, kHeight, kWidth, 600, 600, nullptr));
  auto other = std::make_shared<XLMemoryStream>();
  fresh.setOutputStream(XLStreamRef());
  EXPECT_EQ(fresh.context()->stream, stream);
  fresh.setOutputStream(other);
  EXPECT_EQ(fresh.context()->stream.get(), other.get());
  EXPECT_TRUE(fresh.endJob(nullptr));
  EXPECT_EQ(fresh.table(), nullptr);
  EXPECT_EQ(fresh.context(), nullptr);
  EXPECT_TRUE(fresh.endJob(folder.get()));
}

TEST_F(PluginHostJob, PluginThatThrowsMakesTheEventFalse) {
  setenv("TESNAV_FAKE_DRAWPLUGIN", "throw", 1);
  loadDrawPlugin();
  startJob();
  startPage(1);
  ASSERT_EQ(CGM_SetRop(handle, 90), 1);
  EXPECT_FALSE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  EXPECT_EQ(current().line.rop, 204);
  ASSERT_EQ(CGM_EndPage(handle), 1);
  endJob();
}

// The border line plug-in of the driver folder draws its frame on the pages
// whose drawframeborder is "on".
TEST_F(PluginHostJob, BorderLinePluginFramesThePagesThatAskForIt) {
  loadPlugins({{"borderline", FakeDriverFolder::driverLibrary("Plugin/tesnavpb.dll"), "tesnavpb.dll"}});
  startJob();
  startPage(1, R"({"drawframeborder": "on"})");
  ASSERT_TRUE(host->sendPageEvent5(1, kHeight, kWidth, 600, 600, folder.get()));
  ASSERT_EQ(CGM_EndPage(handle), 1);
  startPage(2, R"({"drawframeborder": "off"})");
  ASSERT_TRUE(host->sendPageEvent5(2, kHeight, kWidth, 600, 600, folder.get()));
  ASSERT_EQ(CGM_EndPage(handle), 1);
  pclxl::Stream xl = endJob();
  ASSERT_TRUE(xl.ok()) << xl.errors[0];
  auto p = pages(xl);
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(count(p[0], "PaintPath"), 1u);
  const pclxl::Operator* frame = first(p[0], "RectanglePath", 1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->attr("BoundingBox")->value.numbers, (std::vector<double>{0, 0, kWidth, kHeight}));
  EXPECT_EQ(first(p[0], "SetPenWidth")->num("PenWidth"), 8);
  EXPECT_EQ(count(p[1], "PaintPath"), 0u);
}

}  // namespace
