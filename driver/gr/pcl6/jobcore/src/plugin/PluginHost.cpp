/*
 * Builds what plug-ins draw through for a job and passes it to a plug-in folder. beginJob makes
 * the drawing table, the context and two holders that point at them; page events and endJob hand
 * out those same holders, so they have something to send only after a successful beginJob. The
 * page record is lent for the length of one event. endJob drops all of it, even when the folder
 * throws.
 */
#include "PluginHost.h"

#include <new>

#include "PluginCgmSteps.h"
#include "PluginContext.h"
#include "PluginIF.h"

namespace {

const uint32_t kJobObjectType = 1;

}  // namespace

PluginHost::PluginHost() = default;

PluginHost::~PluginHost() { release(); }

// The holders carry raw pointers to the table and the context, so they go first. With nothing held
// this does nothing.
void PluginHost::release() {
  contextHolder_.reset();
  tableHolder_.reset();
  if (context_) {
    context_->stream.reset();
    context_->handle.reset();
  }
  context_.reset();
  table_.reset();
}

bool PluginHost::beginJob(const CgmHandle& handle, PMS::PrintMode* printMode, const XLStreamRef& stream,
                          PluginIF* folder) {
  if (!handle || !printMode || !folder || !stream) return false;
  try {
    release();
    table_.reset(new TdApi{});
    FillPluginDrawingTable(*table_);
    context_.reset(new PluginContext{});
    context_->handle = handle;
    context_->printMode = printMode;
    context_->stream = stream;
    tableHolder_.reset(new TdApiHolder{table_.get()});
    contextHolder_.reset(new PluginEventRecord{context_.get(), nullptr});
  } catch (...) {
    release();
    return false;
  }
  try {
    // A folder that throws here does not fail the job: the table and context stay ready for the
    // page events.
    folder->createJobObject(nullptr, kJobObjectType, tableHolder_.get(), contextHolder_.get());
  } catch (...) {
  }
  return true;
}

bool PluginHost::endJob(PluginIF* folder) {
  try {
    if (folder && tableHolder_ && contextHolder_) {
      // The folder received the holders by pointer, so their fields are set again before each
      // later call.
      tableHolder_->table = table_.get();
      contextHolder_->context = context_.get();
      contextHolder_->page = nullptr;
      folder->releaseJobObject(nullptr, tableHolder_.get(), contextHolder_.get());
    }
  } catch (...) {
  }
  release();
  return true;
}

bool PluginHost::sendPageEvent5(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                                PluginIF* folder) {
  return sendPageEvent(pluginevent::kPage, page, height, width, xResolution, yResolution, folder);
}

bool PluginHost::sendPageEvent3(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                                PluginIF* folder) {
  return sendPageEvent(pluginevent::kPageAlternate, page, height, width, xResolution, yResolution, folder);
}

bool PluginHost::sendPageEvent(uint32_t event, int32_t page, int32_t height, int32_t width, int32_t xResolution,
                               int32_t yResolution, PluginIF* folder) {
  if (!table_ || !context_ || !tableHolder_ || !contextHolder_ || !folder) return false;
  bool result = true;
  try {
    ClipPluginsToPage(*context_, width, height);
    PluginPageInfo record{};
    record.one = 1;
    record.page = static_cast<uint32_t>(page);
    record.height = static_cast<uint32_t>(height);
    record.width = static_cast<uint32_t>(width);
    context_->yResolution = yResolution;
    context_->xResolution = xResolution;
    tableHolder_->table = table_.get();
    contextHolder_->context = context_.get();
    // The record lives on this stack frame, so both ways out set page back to null.
    contextHolder_->page = &record;
    // Caught here so that RestorePluginRop still runs after a failed event.
    try {
      folder->raiseJobEvent(nullptr, event, tableHolder_.get(), contextHolder_.get(), 0, nullptr);
    } catch (...) {
      result = false;
    }
    contextHolder_->page = nullptr;
    RestorePluginRop(*context_);
  } catch (...) {
    contextHolder_->page = nullptr;
    result = false;
  }
  return result;
}

void PluginHost::setOutputStream(const XLStreamRef& stream) {
  if (stream && context_) context_->stream = stream;
}
