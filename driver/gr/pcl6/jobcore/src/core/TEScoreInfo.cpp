// The job core handle: creation, record blocks, end and release of a job.
#include <new>

#include "JobCore.h"

std::unique_ptr<TEScoreInfo> CreateTEScoreInfo(HMODULE module, CriticalSection* lock, std::shared_ptr<Printer> printer,
                                               PaperDB* paper, MediaTypeDB* mediaType, PluginIF* plugins) {
  if (!module || !lock || !printer || !paper || !mediaType) return nullptr;
  // "Bad Allocation : ..." for each part that cannot be made; what was made
  // is freed by the unique pointers.
  try {
    std::unique_ptr<TEScoreInfo> core(new TEScoreInfo);
    core->setting_ = std::make_unique<TESCoreSettingInfo>(module, lock, paper, mediaType);
    core->manager_ = std::make_unique<CDocManager>(core->setting_.get());
    core->manager_->SetDevice(std::move(printer), plugins);
    core->parser_ = std::make_unique<CIobject>(core->manager_.get());
    core->created = true;
    return core;
  } catch (...) {
    return nullptr;
  }
}

TEScoreInfo::~TEScoreInfo() {
  try {
    if (created) {
      manager_.reset();
      parser_.reset();
      setting_.reset();
    }
  } catch (...) {
  }
}

bool TEScoreInfo::receive(const BYTE* bytes, DWORD length) {
  if (!bytes || length == 0 || !open || !parser_) return false;
  received = true;
  return parser_->parse(bytes, length);
}

bool TEScoreInfo::receiveRecords(const BYTE* bytes, DWORD length) {
  // A block whose record is partly read takes the records after it.
  if (parser_ && !parser_->idle()) return JobCoreIF::receiveRecords(bytes, length);
  if (!bytes || length == 0 || !open || !parser_) return false;
  received = true;
  return parser_->drawEach(bytes, length);
}

bool TEScoreInfo::drawText(const records::TextRun& run) {
  // A block whose record is partly read takes the record after it.
  if (parser_ && !parser_->idle()) return JobCoreIF::drawText(run);
  if (!open || !parser_ || !manager_) return false;
  received = true;
  return drawn(manager_->DrawText(run));
}

bool TEScoreInfo::drawImageRows(const records::ImageRows& rows) {
  if (parser_ && !parser_->idle()) return JobCoreIF::drawImageRows(rows);
  if (!open || !parser_ || !manager_) return false;
  received = true;
  return drawn(manager_->DrawImageRows(rows));
}

bool TEScoreInfo::drawn(bool ok) {
  if (!ok) parser_->forgetStates();
  return ok;
}

bool TEScoreInfo::endJob() { return manager_ && manager_->EndJob(); }

void TEScoreInfo::setDatabases(void* paper, void* mediaType) {
  if (setting_ && paper && mediaType)
    setting_->setDatabases(static_cast<PaperDB*>(paper), static_cast<MediaTypeDB*>(mediaType));
}

void TEScoreInfo::setDevice(std::shared_ptr<Printer> printer, PluginIF* plugins) {
  if (manager_) manager_->SetDevice(std::move(printer), plugins);
}

JobCoreFactory jobCoreFactory() {
  return [](const JobCoreParams& p) -> std::unique_ptr<JobCoreIF> {
    return CreateTEScoreInfo(p.module, p.lock, p.printer, static_cast<PaperDB*>(p.paperDatabase),
                             static_cast<MediaTypeDB*>(p.mediaTypeDatabase), p.plugins);
  };
}
