// The byte stream the graphics module's DDI side hands its job core, read by
// the job core as the connector hands it over: the record parser, the job's
// layered settings, the page layout and draw-command playback down to the
// PCL XL writer and the font download, for a printer of the sample model
// with a spooler job.
//
// The first byte picks the job's settings (bits 0-1 pages per sheet, 2
// booklet, 3 poster, 4 reverse order, 5 black and white, 6 raster, 7
// duplex). The second byte tells what the rest is: with bit 0 set, the
// payload of one drawing-record block; else outer blocks as the connector
// sends them (texts, page markers, drawing records). With bit 1 set the
// stream is handed over a record at a time, else all at once. A job, document and first page start
// before the rest (a drawing-record payload also gets its page's end) and
// the job ends after it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DrawingRecords.h"
#include "IPP_Interface.h"
#include "JobCore.h"
#include "MediaTypeDB.h"
#include "PaperDB.h"
#include "PluginFolder.h"
#include "Printer.h"
#include "PrinterHandle.h"
#include "ProcessImagePrimitives.h"
#include "SamplePrinter.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"
#include "winspool.h"

namespace {

// What every job of the process shares: the graphics module and the
// printer's databases, made once as the graphics module makes them for a
// device.
struct Environment {
  HMODULE module = nullptr;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> handle;
  std::unique_ptr<PaperDB> paper;
  std::unique_ptr<MediaTypeDB> media;
  std::unique_ptr<PluginFolder> plugins;
};

// Made once and never freed, so that nothing outlives the stand-in's state.
Environment& environment() {
  static Environment* env = [] {
    fuzz_sample::addSamplePrinter();
    auto* e = new Environment;
    e->module = fuzz_sample::driverModule("tesnavgr.dll");
    e->lock.attach();
    e->handle = PrinterHandle::create(fuzz_sample::kPrinter, 0);
    if (!e->handle) std::abort();
    e->paper.reset(PaperDB::create(e->module, &e->lock, e->handle.get(), nullptr));
    e->media.reset(MediaTypeDB::create(e->module, &e->lock, e->handle.get(), 0));
    e->plugins = PluginFolder::build(e->module, &e->lock, e->handle.get(), 0);
    if (!e->paper || !e->media || !e->plugins) std::abort();
    // The image primitives, bound as the graphics module binds them at the start of a document.
    if (auto primitives = IPP_Interface::create(e->module)) setProcessImagePrimitives(primitives);
    return e;
  }();
  return *env;
}

// The job text as the DDI side writes it for the sample printer.
const char kJobText[] =
    "{ \"drivername\":\"Teska PCL6 Driver\", \"driverfilename\":\"tesnavgr.dll\", \"jobname\":\"fuzz\", "
    "\"pdl\":\"pclxl\", \"psdversion\":\"1.1\", \"loggingmode\":\"off\", \"duplexunit\":\"installed\", "
    "\"finisher\":\"notinstalled\", \"memory\":\"512mb\", \"printericonlocaldirpath\":\"fuzzjob\" }";

// The document's settings: the sample printer's defaults, changed as the
// pick says.
std::string documentText(uint8_t pick) {
  static const char* const kLayouts[] = {"1pagepersheet", "2pagespersheet", "4pagespersheet", "9pagespersheet"};
  std::string text =
      "{ \"copies\":\"1\", \"documentsize\":\"a4\", \"printsize\":\"sameasoriginalsize\", "
      "\"orientation\":\"portrait\", \"pageorder\":\"lefttoright\", \"resolution\":\"600\", "
      "\"zoomvalue\":\"100\", \"pclxlprotocollevel\":\"21\", \"papersettings_inputtray\":\"tray1\", "
      "\"standardpages_mediatype\":\"plain\", \"postersticktab\":\"0\", \"staple\":\"off\"";
  text += std::string(", \"layout\":\"") + kLayouts[pick & 3] + "\"";
  text += std::string(", \"booklet\":\"") + ((pick & 4) ? "booklet" : "off") + "\"";
  text += std::string(", \"poster\":\"") + ((pick & 8) ? "on" : "off") + "\", \"posternum\":\"4\"";
  text += std::string(", \"reverseorder\":\"") + ((pick & 16) ? "on" : "off") + "\"";
  text += std::string(", \"colorbw\":\"") + ((pick & 32) ? "blackandwhite" : "color") + "\"";
  text += std::string(", \"graphicsmode\":\"") + ((pick & 64) ? "raster" : "vector") + "\"";
  text += std::string(", \"duplex\":\"") + ((pick & 128) ? "opentoleft" : "off") + "\"";
  return text + " }";
}

void append(std::vector<BYTE>& stream, BYTE code, const std::string& payload) {
  std::vector<BYTE> block = records::outerBlock(code, payload.data(), payload.size());
  stream.insert(stream.end(), block.begin(), block.end());
}

// The whole stream of one job: its start and the input.
std::vector<BYTE> jobStream(uint8_t settings, bool drawingPayload, const uint8_t* rest, size_t length) {
  std::vector<BYTE> stream;
  const std::string document = documentText(settings);
  append(stream, records::JobText, kJobText);
  append(stream, records::DocumentText, document);
  append(stream, records::PageText, document);
  append(stream, records::PageBody, "");
  if (drawingPayload) {
    append(stream, records::DrawingRecords, std::string(reinterpret_cast<const char*>(rest), length));
    append(stream, records::PageEnd, "");
  } else {
    stream.insert(stream.end(), rest, rest + length);
  }
  return stream;
}

// Hands the stream over all at once or, as the connector does, one outer
// record a call (a record claiming more than is left goes as what is left);
// the connector stops at the first block the job core refuses.
void feed(TEScoreInfo& core, const std::vector<BYTE>& stream, bool byRecord) {
  if (!byRecord) {
    core.receive(stream.data(), DWORD(stream.size()));
    return;
  }
  size_t at = 0;
  while (at < stream.size()) {
    size_t n = stream.size() - at;
    if (n >= records::kOuterHeader) {
      const BYTE* h = stream.data() + at;
      const size_t claimed =
          records::kOuterHeader + (DWORD(h[4]) | DWORD(h[5]) << 8 | DWORD(h[6]) << 16 | DWORD(h[7]) << 24);
      n = std::min(n, claimed);
    }
    if (!core.receive(stream.data() + at, DWORD(n))) return;
    at += n;
  }
}

void runJob(const std::vector<BYTE>& stream, bool byRecord) {
  Environment& env = environment();
  HANDLE spooler = nullptr;
  if (!OpenPrinterW(const_cast<WCHAR*>(fuzz_sample::kPrinter), &spooler, nullptr)) std::abort();
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"fuzz"), nullptr, nullptr};
  if (StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) std::abort();
  {
    std::shared_ptr<Printer> printer(CreatePrinter(PrinterHandle::wrap(spooler), 0x10000).release());
    if (!printer) std::abort();
    std::unique_ptr<TEScoreInfo> core =
        CreateTEScoreInfo(env.module, &env.lock, printer, env.paper.get(), env.media.get(), env.plugins.get());
    if (!core) std::abort();
    core->open = true;
    feed(*core, stream, byRecord);
    core->endJob();
    printer->flush();
  }
  // The job's output is not kept: the spool file and the job go.
  AbortPrinter(spooler);
  ClosePrinter(spooler);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  environment();
  if (size < 2) return 0;
  const bool drawingPayload = (data[1] & 1) != 0;
  const bool byRecord = (data[1] & 2) != 0;
  runJob(jobStream(data[0], drawingPayload, data + 2, size - 2), byRecord);
  tesnav::msgbox::clearRecords();
  return 0;
}
