/*
 * Loads a printer interface module and sends its exported function the events of one device
 * context. createDC sets created_, which startDoc and deleteDC require; deleteDC clears it again,
 * so the destructor's own call does not send a second DELETEDC. Without the module or its export
 * event_ stays null and each method returns early.
 */
#include "DocumentEvents.h"

#include <cstring>

#include "compstui.h"
#include "tesnav/Paths.h"

namespace {
// The device context the events name (the host draws through the hooks, not a DC).
int deviceContextTag;
// The tag's address serves as a non-null handle that is the same for every event.
HDC deviceContext() { return reinterpret_cast<HDC>(&deviceContextTag); }
}  // namespace

DocumentEvents::DocumentEvents(const std::string& printerInterface, const std::u16string& driverFile, HANDLE printer)
    : printer_(printer), driverFile_(driverFile) {
  if (!printerInterface.empty()) module_ = LoadLibraryW(tesnav::windowsPath(printerInterface).c_str());
  if (module_)
    event_ = reinterpret_cast<DocumentEventFn>(reinterpret_cast<void*>(GetProcAddress(module_, "DrvDocumentEvent")));
}

DocumentEvents::~DocumentEvents() {
  // Must come before FreeLibrary, because event_ points into the module.
  deleteDC();
  if (module_) FreeLibrary(module_);
}

void DocumentEvents::createDC(std::vector<BYTE>& devmode, const std::u16string& printerName) {
  // A buffer shorter than DEVMODEW cannot be passed as one; created_ then stays false, so the
  // later events are skipped too.
  if (!event_ || devmode.size() < sizeof(DEVMODEW)) return;
  DOCEVENT_CREATEDCPRE pre{};
  pre.pszDriver = const_cast<LPWSTR>(driverFile_.c_str());
  pre.pszDevice = const_cast<LPWSTR>(printerName.c_str());
  pre.pdm = reinterpret_cast<DEVMODEW*>(devmode.data());
  pre.bIC = FALSE;
  DEVMODEW* handed = nullptr;
  event_(printer_, deviceContext(), DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handed, &handed);
  created_ = true;
  // With no devmode handed back the caller's bytes stay as they are, but CREATEDCPOST is still
  // sent to pair with CREATEDCPRE.
  if (!handed) {
    event_(printer_, deviceContext(), DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr);
    return;
  }
  // The device context keeps its own copy of the devmode it was given.
  const size_t size = size_t(handed->dmSize) + handed->dmDriverExtra;
  // Copied before CREATEDCPOST, which returns the block to the module; handed may not be read
  // after that.
  devmode.assign(reinterpret_cast<const BYTE*>(handed), reinterpret_cast<const BYTE*>(handed) + size);
  event_(printer_, deviceContext(), DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr);
}

void DocumentEvents::startDoc() {
  if (!event_ || !created_) return;
  event_(printer_, deviceContext(), DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr);
}

void DocumentEvents::deleteDC() {
  if (!event_ || !created_) return;
  event_(printer_, deviceContext(), DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  created_ = false;
}
