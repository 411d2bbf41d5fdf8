// The drawing context plug-ins get as an opaque pointer and hand back to the
// functions of the drawing table, and the table itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "TdApi.h"
#include "XLStream.h"

struct CgmHandleCell;
using CgmHandle = std::shared_ptr<CgmHandleCell>;  // CgmApi.h
class FontFile;
namespace PMS {
class PrintMode;
}

struct PluginContext {
  // The job's handle, sharing the playback target's cell: a failed drawing
  // step made for a plug-in empties the cell for both and releases this copy.
  CgmHandle handle;
  PMS::PrintMode* printMode = nullptr;  // not owned
  XLStreamRef stream;
  int32_t yResolution = 0;  // set at every page event; 0 before the first
  int32_t xResolution = 0;
  // The installed font files the plug-ins' text was drawn in, by full face
  // name: each is found and mapped once for the job, not on every page.
  std::map<std::u16string, std::shared_ptr<FontFile>> fontFiles;
};

// Fills the table with the host's drawing functions: size 152 at offset 0,
// the entries at 8 and 144 left empty.
void FillPluginDrawingTable(TdApi& table);
