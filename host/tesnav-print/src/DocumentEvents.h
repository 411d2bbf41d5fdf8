// The document events the print system sends the printer interface
// module's DrvDocumentEvent around one device context: CREATEDCPRE
// and CREATEDCPOST when it is made, STARTDOC at the start of each document,
// DELETEDC when it goes.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

class DocumentEvents {
 public:
  // Loads the printer interface module (native path) of the printer whose
  // graphics module is named `driverFile`; without it, or without its
  // export, every event is skipped.
  DocumentEvents(const std::string& printerInterface, const std::u16string& driverFile, HANDLE printer);
  // Deletes the device context when it still exists, then unloads.
  ~DocumentEvents();
  DocumentEvents(const DocumentEvents&) = delete;
  DocumentEvents& operator=(const DocumentEvents&) = delete;

  bool loaded() const { return event_ != nullptr; }
  // CREATEDCPRE with the job's devmode: the devmode the module hands back
  // (its stamped copy) becomes the device context's and replaces the bytes;
  // then CREATEDCPOST gives the module's block back to it.
  void createDC(std::vector<BYTE>& devmode, const std::u16string& printerName);
  void startDoc();
  void deleteDC();

 private:
  typedef INT (*DocumentEventFn)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
  HMODULE module_ = nullptr;
  DocumentEventFn event_ = nullptr;
  HANDLE printer_;
  std::u16string driverFile_;
  bool created_ = false;
};
