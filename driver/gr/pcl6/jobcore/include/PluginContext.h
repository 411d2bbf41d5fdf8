// The drawing context plug-ins get as an opaque pointer and hand back to the
// functions of the drawing table, and the table itself.
#pragma once

#include <cstdint>

#include "TdApi.h"
#include "XLStream.h"

struct CgmHandle;
namespace PMS {
class PrintMode;
}

struct PluginContext {
  // The playback target's handle cell, shared: a failed drawing step made for
  // a plug-in empties it (the drawing interface has released the handle).
  CgmHandle** handleSlot = nullptr;
  PMS::PrintMode* printMode = nullptr;  // not owned
  XLStreamRef stream;
  int32_t yResolution = 0;  // set at every page event; 0 before the first
  int32_t xResolution = 0;

  // The job's handle, or null once it was released.
  CgmHandle* handle() const { return handleSlot ? *handleSlot : nullptr; }
  // After a failed drawing call: the handle is gone for everyone.
  void dropHandle() {
    if (handleSlot) *handleSlot = nullptr;
  }
};

// Fills the table with the host's drawing functions: size 152 at offset 0,
// the entries at 8 and 144 left empty.
void FillPluginDrawingTable(TdApi& table);
