// The graphics module's per-job host of the plug-ins: it builds the drawing
// table (TdApi) and the drawing context the plug-ins draw with, and calls
// every plug-in of the plug-in folder at the start of the job (id 20), at
// each physical page (id 25, event 5 or 3) and at the end of the job (id 21).
//
// The drawing handle is the playback target's shared handle cell: when a
// drawing step made for a plug-in fails, the drawing interface empties that
// one cell, so the target sees the context gone too and never draws with it.
#pragma once

#include <cstdint>
#include <memory>

#include "TdApi.h"
#include "XLStream.h"

struct CgmHandleCell;
using CgmHandle = std::shared_ptr<CgmHandleCell>;  // CgmApi.h
struct PluginContext;
class PluginIF;
namespace PMS {
class PrintMode;
}

// The six operations the playback target calls; all but the destructor abstract.
class PluginHostBase {
 public:
  virtual ~PluginHostBase() = default;
  // handle: the playback target's handle (it must hold a cell); printMode:
  // the job's settings, not owned; stream must hold an object; folder: every
  // loaded plug-in (the core's PluginFolder). False when one is missing or
  // the table and context cannot be made.
  virtual bool beginJob(const CgmHandle& handle, PMS::PrintMode* printMode, const XLStreamRef& stream,
                        PluginIF* folder) = 0;
  // Id 21 to every plug-in (when a folder is given), then frees the table,
  // the context and the holders. Always true.
  virtual bool endJob(PluginIF* folder) = 0;
  // One physical page: clip to the printable page, id 25 with event 5 (or 3),
  // raster operation 204 afterwards. page counts from 1; height and width are
  // the printable size in the page's dots. False without a job or when a
  // plug-in call threw.
  virtual bool sendPageEvent5(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                              PluginIF* folder) = 0;
  virtual bool sendPageEvent3(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                              PluginIF* folder) = 0;
  // A new output stream for the drawing context (ignored when empty or before beginJob).
  virtual void setOutputStream(const XLStreamRef& stream) = 0;
};

class PluginHost : public PluginHostBase {
 public:
  PluginHost();
  ~PluginHost() override;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  bool beginJob(const CgmHandle& handle, PMS::PrintMode* printMode, const XLStreamRef& stream,
                PluginIF* folder) override;
  bool endJob(PluginIF* folder) override;
  bool sendPageEvent5(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                      PluginIF* folder) override;
  bool sendPageEvent3(int32_t page, int32_t height, int32_t width, int32_t xResolution, int32_t yResolution,
                      PluginIF* folder) override;
  void setOutputStream(const XLStreamRef& stream) override;

  // The drawing table every plug-in gets (null outside a job).
  const TdApi* table() const { return table_.get(); }
  PluginContext* context() const { return context_.get(); }

 private:
  bool sendPageEvent(uint32_t event, int32_t page, int32_t height, int32_t width, int32_t xResolution,
                     int32_t yResolution, PluginIF* folder);
  void release();

  std::unique_ptr<TdApi> table_;
  std::unique_ptr<PluginContext> context_;
  std::unique_ptr<TdApiHolder> tableHolder_;
  std::unique_ptr<PluginEventRecord> contextHolder_;
};
