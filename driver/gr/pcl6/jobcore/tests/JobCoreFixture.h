// A job core over the installed driver folder (the graphics module, its
// databases, job ticket generator and outside libraries) and a printer of the
// sample model with a spooler job, plus a draw-command target that records
// what the page output asks of it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DrawCommand.h"
#include "DrawingRecords.h"
#include "JobCore.h"
#include "LogicalPage.h"
#include "MediaTypeDB.h"
#include "PaperDB.h"
#include "PluginFolder.h"
#include "Printer.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "winspool.h"

namespace jobcoretest {

using Settings = std::map<std::string, std::string>;

// Only backslashes and double quotes get a backslash in front, so the icon path C:\tesnav\icons
// goes into the text with each of its backslashes doubled. Other characters pass through as they
// are.
inline std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// A flat JSON settings text.
inline std::string settingsText(const Settings& settings) {
  std::string text = "{ ";
  bool first = true;
  for (const auto& s : settings) {
    // Keys are written unescaped, so they must hold no quote or backslash; only values go through
    // escaped(). The map yields its keys in sorted order, so the text does not depend on the order
    // in which a test lists them.
    text += (first ? "\"" : ", \"") + s.first + "\":\"" + escaped(s.second) + "\"";
    first = false;
  }
  return text + " }";
}

// The job text of a plain A4 portrait job at 600 dpi, with changes.
inline Settings jobSettings(const Settings& changes = {}) {
  Settings s = {{"resolution", "600"},
                {"documentsize", "a4"},
                {"printsize", "a4"},
                {"orientation", "portrait"},
                {"booklet", "off"},
                {"layout", "1pagepersheet"},
                {"pageorder", "rightthendown"},
                {"colorbw", "color"},
                {"duplex", "off"},
                {"graphicsmode", "vector"},
                {"drivername", "Teska PCL6 Driver"},
                {"printericonlocaldirpath", "C:\\tesnav\\icons"},
                {"copies", "1"}};
  for (const auto& c : changes) {
    // An empty value takes the key out of the job text instead of sending it empty. {"booklet",
    // ""} therefore tests a job that says nothing of a booklet, while a new key is added and a
    // known one replaced.
    if (c.second.empty())
      s.erase(c.first);
    else
      s[c.first] = c.second;
  }
  return s;
}

// The log lives outside the targets because the job core owns and destroys them; a test can still
// read the calls, and how many targets were destroyed, after the core is gone. All targets made
// with one log share its counters.
struct TargetLog {
  std::vector<std::string> calls;
  bool failEndJob = false;
  // Draws are counted from 0, so -1 matches no call and nothing fails by default.
  int failDrawAt = -1;  // the DrawFunction call (from 0) that fails
  int draws = 0;
  std::vector<std::vector<uint8_t>> blocks;  // of every DrawFunction call
  int destroyed = 0;
  std::vector<CLogicalPage> sheets;
};

// Each target logs its page direction when it is made, so the first entry shows which way the core
// chose before any page starts.
class RecordingTarget : public DrawCommand {
 public:
  RecordingTarget(TargetLog* log, bool reversed) : log_(log) {
    log_->calls.push_back(reversed ? "reversed" : "direct");
  }
  ~RecordingTarget() override { ++log_->destroyed; }
  bool EndJob() override { return note("EndJob", !log_->failEndJob); }
  bool StartPage(const CLogicalPage& sheet) override {
    log_->sheets.push_back(sheet);
    return note("StartPage", true);
  }
  bool EndPage() override { return note("EndPage", true); }
  // This and the next few setters succeed without a log entry, which keeps the call list down to
  // page, stream and draw events that tests can compare exactly.
  bool ResetPage() override { return true; }
  bool SetDefaultClipPath() override { return true; }
  bool SetPageOffset(float, float) override { return true; }
  bool SetPageScale(float, float) override { return true; }
  bool SetPageRotate(int32_t) override { return true; }
  bool SetCoordinateSystem(int32_t, int32_t, int32_t) override { return true; }
  bool DrawFunction(const uint8_t* records, uint32_t size) override {
    // The bytes are copied because the pointer belongs to the caller. This happens before the
    // answer is chosen, so a refused block is kept too.
    log_->blocks.emplace_back(records, records + size);
    // The counter moves on for refused calls as well: with failDrawAt at 1 the first call
    // succeeds, the second is logged as "Draw refused" and the third succeeds again.
    return note("Draw", log_->draws++ != log_->failDrawAt);
  }
  bool notifyEndPage(int32_t kind, const CLogicalPage&) override {
    return note(kind ? "notifySheet" : "notifyPage", true);
  }
  bool SetOutputStream(const XLStreamRef& stream, PluginIF*) override { return note(stream ? "stream" : "none", true); }
  bool IsRasterMode() override { return false; }

 private:
  bool note(const char* what, bool ok) {
    log_->calls.push_back(ok ? what : std::string(what) + " refused");
    return ok;
  }
  TargetLog* log_;
};

class JobCoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryW(tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavgr.dll").c_str());
    ASSERT_NE(module, nullptr);
    // The databases and the plug-in folder below are given this lock's address, so it is attached
    // before any of them is made.
    lock.attach();
    tesnav::spool::PrinterConfig config;
    config.name = u"Job Core Printer";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    handle = PrinterHandle::create(config.name, 0);
    ASSERT_NE(handle, nullptr);
    paper.reset(PaperDB::create(module, &lock, handle.get(), nullptr));
    media.reset(MediaTypeDB::create(module, &lock, handle.get(), 0));
    ASSERT_TRUE(paper && media);
    plugins = PluginFolder::build(module, &lock, handle.get(), 0);
    ASSERT_NE(plugins, nullptr);
    ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(config.name.c_str()), &spooler, nullptr));
    DOC_INFO_1W doc{const_cast<WCHAR*>(u"job core test"), nullptr, nullptr};
    // StartDocPrinterW returns 0 on failure; any other value is the job's id, which spooled()
    // later needs to find the spool file.
    jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(jobId, 0u);
    printer = std::shared_ptr<Printer>(CreatePrinter(PrinterHandle::wrap(spooler), 0x10000).release());
    ASSERT_NE(printer, nullptr);
  }
  void TearDown() override {
    // Users go before what they use: the core holds raw pointers to the databases and plug-ins and
    // shares the printer, and the printer wraps the spooler handle. The module is freed last of
    // these. The null checks matter because TearDown also runs when an assertion in SetUp has
    // failed.
    core.reset();
    printer.reset();
    if (spooler) ClosePrinter(spooler);
    plugins.reset();
    paper.reset();
    media.reset();
    lock.detach();
    if (module) FreeLibrary(module);
  }

  // A job core; with a target log, its documents draw onto recording targets.
  TEScoreInfo* makeCore(TargetLog* log = nullptr) {
    // The core receives plain pointers to the databases, plug-ins and lock, which stay owned by
    // the fixture. A second call replaces the first core, and pointers returned earlier then
    // dangle.
    core = CreateTEScoreInfo(module, &lock, printer, paper.get(), media.get(), plugins.get());
    if (!core) return nullptr;
    core->open = true;
    if (log)
      core->settingInfo()->makeTarget = [log](bool reversed, const XLStreamRef&, PluginIF*, PMS::PrintMode*) {
        return std::unique_ptr<DrawCommand>(new RecordingTarget(log, reversed));
      };
    return core.get();
  }

  bool send(BYTE code, const std::string& payload) {
    // The length comes from the string's size, so payloads with zero bytes are sent whole.
    std::vector<BYTE> block = records::outerBlock(code, payload.data(), payload.size());
    return core->receive(block.data(), DWORD(block.size()));
  }
  // Job, document and the first page's text and body.
  bool startJob(const Settings& job, const Settings& document = {}, const Settings& page = {}) {
    // The chain stops at the first refused block, so false means that the later ones were not
    // sent. The page is left open for drawing.
    return send(records::JobText, settingsText(job)) && send(records::DocumentText, settingsText(document)) &&
           send(records::PageText, settingsText(page)) && send(records::PageBody, "");
  }
  bool nextPage(const Settings& page = {}) {
    // The open page is ended first, so this must follow startJob() or another nextPage(). The last
    // page still needs its own PageEnd.
    return send(records::PageEnd, "") && send(records::PageText, settingsText(page)) && send(records::PageBody, "");
  }
  // A drawing block: a filled rectangle.
  bool drawRectangle(float x, float y, float w, float h) {
    std::vector<BYTE> brush = records::InnerWriter(records::SetBrushColor).u8(0).u8(0).u8(255).u8(0).bytes();
    std::vector<BYTE> path = records::InnerWriter(records::NewPath).bytes();
    // The record takes two corners rather than a size: drawRectangle(10, 20, 30, 40) writes 10,
    // 20, 40, 60.
    std::vector<BYTE> rect =
        records::InnerWriter(records::RectanglePath).f32(x).f32(y).f32(x + w).f32(y + h).u32(1).bytes();
    std::vector<BYTE> paint = records::InnerWriter(records::PaintPath).bytes();
    std::vector<BYTE> all;
    for (const auto* r : {&brush, &path, &rect, &paint}) all.insert(all.end(), r->begin(), r->end());
    return send(records::DrawingRecords, std::string(all.begin(), all.end()));
  }
  // The job's bytes once the spooler job is closed.
  std::vector<uint8_t> spooled() {
    // The printer's buffered bytes must reach the spooler before the document is ended. Call this
    // once, after all output, since it closes the spooler job.
    printer->flush();
    EndDocPrinter(spooler);
    std::string text = tesnav::testing::readFile(tesnav::spool::spoolFilePath(jobId));
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  HMODULE module = nullptr;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> handle;
  std::unique_ptr<PaperDB> paper;
  std::unique_ptr<MediaTypeDB> media;
  std::unique_ptr<PluginFolder> plugins;
  HANDLE spooler = nullptr;
  DWORD jobId = 0;
  std::shared_ptr<Printer> printer;
  // The recording targets' log outlives the job core.
  TargetLog targetLog;
  // Declared last, so it is destroyed before the other members even if TearDown did not reset it.
  std::unique_ptr<TEScoreInfo> core;
};

}  // namespace jobcoretest
