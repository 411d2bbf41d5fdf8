#pragma once
// The copy of a printer's device settings that other clients of the printer
// read: Device_Settings (ui_scope) mirrored into PrinterData and its byte
// count PrinterDataSize under "PrinterDriverData".
class CriticalSection;
class PrinterHandle;

// False when Device_Settings is missing or empty (nothing is written then);
// otherwise the result of the size write, PrinterData written before it.
bool MirrorDeviceSettings(CriticalSection* lock, PrinterHandle* printer);
