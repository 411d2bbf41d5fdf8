#pragma once
// The document events around each device context of the driver's printers:
// a stamped private copy of the job's devmode for GDI at creation, the
// process-wide map from device context to its devmode copy, the print-time
// pop-up at the start of a document, and the release at deletion.
#include <cstdint>
#include <functional>
#include <string>

#include "DrvDevmode.h"
#include "compstui.h"
#include "windows.h"

class PrinterHandle;

// The print-time pop-up for a job: asked with the printer, the job's own
// devmode and the decimal stamp text. Unset while the pop-up components are
// not linked in (no pop-up then).
using StartDocPopup = std::function<void(PrinterHandle*, const DrvDevmode_S*, const std::u16string& stamp)>;

// The stamp as unsigned decimal digits.
std::u16string FormatDevmodeStamp(uint32_t stamp);
// A new stamp: the tick count, made unique within the process (two device
// contexts created within one tick never share one) and never 0.
uint32_t NextDevmodeStamp();

// DrvDocumentEvent; always DOCUMENTEVENT_SUCCESS.
int32_t HandleDocumentEvent(HANDLE printer, HDC dc, int32_t event, ULONG inputSize, void* input, ULONG outputSize,
                            void* output, const StartDocPopup& popup);

// The map, for the module and the tests.
size_t DevmodeCopyCount();
const DrvDevmode_S* FindDevmodeCopy(HDC dc);
// Frees every copy (module unload).
void ReleaseAllDevmodeCopies();
