// The document manager: job, document and page events of the job core.
#include <stdexcept>

#include "CriticalSection.h"
#include "DrawCommand.h"
#include "DriverLog.h"
#include "Encrypt.h"
#include "JobCore.h"
#include "JobEnvironment.h"
#include "LogicalPage.h"
#include "PageOutput.h"
#include "PrintMode.h"
#include "StringUtil.h"
#include "TrackIDWrapper.h"

namespace {

using Error = std::runtime_error;

// Carries a print job through its events and turns exceptions into a false result. StartJob reads
// the settings into printMode_, and StartDoc builds the page output and, once per job, the
// draw-command target that writes to stream_. Between StartPage and EndPage the drawing calls go
// through the page output to that target. EndJob finishes these objects in order, and freeJob
// releases them. The output stream can be replaced at any time in between.
std::u16string setting(const PMS::PrintMode& mode, const char16_t* name) {
  std::u16string value;
  if (!mode.getVariable(name, value)) value.clear();
  return value;
}

}  // namespace

CDocManager::CDocManager(TESCoreSettingInfo* info) : info_(info) {}

CDocManager::~CDocManager() {
  // An exception leaving a destructor would end the process.
  try {
    freeJob();
  } catch (...) {
  }
}

void CDocManager::freeJob() {
  // The page output ends its sheets on the target: it goes first.
  pageOutput_.reset();
  log_.reset();
  drawCommand_.reset();
  if (info_) info_->releaseClients();
  // The kept geometry is recognised by the print mode's address and revision. A new print mode
  // could get the same address, so the old entry must not outlive the job.
  pageGeometry_.forget();
  // Last, because the page output and the target were both created with a plain pointer to it.
  printMode_.reset();
}

bool CDocManager::StartJob(const char* jobText) {
  CriticalSectionGuard guard(info_ ? info_->lock : nullptr);
  try {
    // Checked before freeJob, so a call without text leaves a running job as it is.
    if (!info_ || !jobText) throw Error("arg is NULL.");
    // A job text after a job started begins that job again.
    freeJob();
    printMode_ = std::make_unique<PMS::PrintMode>();
    if (!printMode_->set(PMS::PrintMode::kJob, 1, jobText)) throw Error("PrintMode::set() failed.");
    auto trackId = std::make_unique<TrackIDWrapper>(info_->module);
    std::unique_ptr<Encrypt> encrypt = Encrypt::create(info_->module);
    if (!encrypt) throw Error("Bad Allocation : Encrypt.");
    info_->setClients(std::move(encrypt), std::move(trackId));
    log_ = DriverLog::create(setting(*printMode_, u"loggingmode"));
    pagesEnded_ = 0;
    return true;
  } catch (...) {
    return false;
  }
}

bool CDocManager::EndJob() {
  CriticalSectionGuard guard(info_ ? info_->lock : nullptr);
  bool ok = true;
  try {
    // The sheets must be ended before the log record is written and the target ends its job.
    // handOn comes last, to pass on the bytes those steps have written.
    pageOutput_.reset();
    if (log_) {
      log_->writeJobRecord(printMode_.get(), info_ ? info_->paperDB : nullptr, info_ ? info_->mediaTypeDB : nullptr,
                           info_ ? info_->trackId.get() : nullptr);
      log_.reset();
    }
    if (drawCommand_ && !drawCommand_->EndJob()) throw Error("EndJob failed");
    if (!handOn()) throw Error("EndJob failed");
  } catch (...) {
    ok = false;
  }
  // What the job made is freed whether or not it ended well.
  try {
    // In a try of its own, so that an error above cannot skip the release.
    freeJob();
  } catch (...) {
    ok = false;
  }
  return ok;
}

bool CDocManager::StartDoc(const char* documentText) {
  try {
    if (!printMode_ || !documentText) throw Error("PrintMode Handle is NULL");
    if (!printMode_->set(PMS::PrintMode::kDocument, 1, documentText)) throw Error("PrintMode::set() failed.");
    // A second document ends the first one's sheets; the job keeps its one
    // draw-command target, so the stream keeps its one session.
    pageOutput_.reset();
    if (!drawCommand_) {
      drawCommand_ = CreateDrawCommand(printMode_.get(), info_, stream_, plugins_);
      if (!drawCommand_) throw Error("CreateDrawCommand failed");
    }
    pageOutput_ = PageOutputFactory(printMode_.get(), info_);
    if (!pageOutput_) throw Error("CreateDocInfo failed");
    NupParam param;
    if (!FormNupParam(*printMode_, param)) throw Error("getVariable() failed");
    if (!pageOutput_->SetNupParam(param)) throw Error("SetNupParam failed");
    pageOutput_->SetDrawCommand(drawCommand_.get());
    if (log_) pageOutput_->SetDriverLog(log_.get());
    return true;
  } catch (...) {
    // Without a page output, StartPage, EndPage and the drawing calls all refuse. The target stays
    // for a later document of the job.
    pageOutput_.reset();
    return false;
  }
}

// Ends only the document's page output. Settings, log and target stay, since another document may
// follow; an error while ending the sheets is not reported.
bool CDocManager::EndDoc() {
  try {
    pageOutput_.reset();
  } catch (...) {
  }
  return true;
}

bool CDocManager::StartPage(const char* pageText) {
  try {
    if (!printMode_ || !pageOutput_ || !pageText) throw Error("StartLogicalPage failed");
    // Page texts are stored from 1, while the geometry counts ended pages from 0: after two ended
    // pages the text goes in as page 3 and pageNumber becomes 2.
    if (!printMode_->set(PMS::PrintMode::kPage, static_cast<int32_t>(pagesEnded_ + 1), pageText))
      throw Error("PrintMode::set() failed.");
    CLogicalPage logical, sheet;
    if (!pageGeometry_.read(*printMode_, info_->paperSizes(), info_->paperSizesGeneration(), pagesEnded_, logical,
                            sheet))
      throw Error("getVariable failed");
    if (!pageOutput_->StartLogicalPage(logical, sheet)) throw Error("StartLogicalPage failed");
    return true;
  } catch (...) {
    return false;
  }
}

bool CDocManager::EndPage() {
  try {
    if (!pageOutput_ || !pageOutput_->EndLogicalPage()) throw Error("EndLogicalPage failed");
    if (!handOn()) throw Error("EndLogicalPage failed");
    // Counted only after the printer has taken the page's bytes; a page that fails leaves the
    // number unchanged for the next one.
    ++pagesEnded_;
    return true;
  } catch (...) {
    return false;
  }
}

bool CDocManager::Draw(const BYTE* bytes, DWORD length) {
  try {
    if (!pageOutput_ || !pageOutput_->Draw(bytes, length)) throw Error("Draw failed");
    return true;
  } catch (...) {
    return false;
  }
}

bool CDocManager::DrawText(const records::TextRun& run) {
  try {
    if (!pageOutput_ || !pageOutput_->DrawText(run)) throw Error("Draw failed");
    return true;
  } catch (...) {
    return false;
  }
}

bool CDocManager::DrawImageRows(const records::ImageRows& rows) {
  try {
    if (!pageOutput_ || !pageOutput_->DrawImageRows(rows)) throw Error("Draw failed");
    return true;
  } catch (...) {
    return false;
  }
}

void CDocManager::SetDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) {
  try {
    printer_ = printer;
    // The printer is tested before it is moved from; without one the stream becomes null.
    SetOutputStream(printer ? std::make_shared<PrinterStream>(std::move(printer)) : nullptr, plugins);
  } catch (...) {
  }
}

bool CDocManager::handOn() {
  // SetOutputStream returns nothing, so a refusal it met is remembered and reported here once.
  // That call does not hand on the present stream; its bytes wait for the next one. Streams other
  // than a PrinterStream have nothing to hand on and count as success.
  const bool ok = !handOnRefused_ && (!printerStream_ || printerStream_->handOn());
  handOnRefused_ = false;
  return ok;
}

void CDocManager::SetOutputStream(XLStreamRef stream, PluginIF* plugins) {
  try {
    // Bytes gathered for the old printer must leave before its stream is replaced.
    if (printerStream_ && !printerStream_->handOn()) handOnRefused_ = true;
    // A plain view of the stream that stream_ owns, taken before the move empties the argument.
    printerStream_ = dynamic_cast<PrinterStream*>(stream.get());
    stream_ = std::move(stream);
    plugins_ = plugins;
    // An existing target is switched over; otherwise StartDoc passes stream_ when it creates one.
    if (drawCommand_ && printMode_ && stream_) drawCommand_->SetOutputStream(stream_, plugins_);
  } catch (...) {
  }
}
