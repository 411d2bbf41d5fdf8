// The base of a plug-in's per-job object: created by function 20, called by
// functions 24, 25 and 29 of its plug-in. Every operation does nothing here.
#pragma once

#include <cstdint>

#include "windows.h"

class PluginJob {
 public:
  virtual ~PluginJob() = default;
  // instance: the plug-in instance; cell: the TdApiHolder; record: the PluginEventRecord.
  virtual void queryDataSize(void* /*instance*/, uint32_t /*event*/, void* /*cell*/, void* /*record*/, uint32_t* size) {
    if (size) *size = 0;
  }
  virtual void handleEvent(void* /*instance*/, uint32_t /*event*/, void* /*cell*/, void* /*record*/,
                           uint32_t /*length*/, BYTE* /*buffer*/) {}
  virtual bool reserved() { return false; }
  virtual bool call(void* /*instance*/, const WCHAR* /*name*/, void* /*a*/, void* /*b*/, uint32_t /*c*/, void* /*d*/,
                    void* /*e*/) {
    return false;
  }
};
