#pragma once
// A printer's device settings taken from its print server through the two
// assist libraries of the system folder (BidiAssist_DllName and
// IOAssist_DllName of ui_scope), and the printer's driver name recorded for
// them. Each call loads the library it needs and unloads it before it
// returns; none throws.
#include <cstdint>
#include <vector>

#include "windows.h"

class CriticalSection;
class Encrypt;
class PrinterHandle;

// Event codes of the exchange: a new connection, a printer's initialisation.
constexpr DWORD kAssistAddConnection = 1;
constexpr DWORD kAssistInitialize = 3;

// Limits on device settings that come from outside: the stored bytes, and
// the settings text they unpack to.
constexpr size_t kMaxServerDeviceSettings = 0x10000;
constexpr uint32_t kMaxDeviceSettingsText = 0x100000;

// True for bytes in the form this driver stores as Device_Settings: at most
// kMaxServerDeviceSettings bytes that translate back (Encrypt kind 3) into a
// packed settings stream whose stored length is at most
// kMaxDeviceSettingsText and is filled exactly by its text, a settings
// object whose members are all texts.
bool IsValidDeviceSettings(const std::vector<uint8_t>& stored, Encrypt* encrypt);

// The bidirectional-assist library, and when it does not succeed the
// IO-assist library; true when one of them stored valid device settings as
// Device_Settings (ui_scope). Settings that fail IsValidDeviceSettings are
// not stored and count as a failed exchange.
bool SyncDeviceSettings(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt, DWORD event);

// "Meta Printer Driver Name" (REG_BINARY, base key): the driver name in the
// ANSI code page without a terminating zero. False when the name is
// unavailable or its ANSI form empty, else the write's result.
bool WriteMetaDriverName(CriticalSection* lock, PrinterHandle* printer);

// Initialisation: the driver name, the exchange with event 3, then the
// mirror of Device_Settings into PrinterData/PrinterDataSize.
void ApplyDeviceSettingsAtInitialize(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt);
// A new connection: the exchange with event 1.
void ApplyDeviceSettingsAtConnection(CriticalSection* lock, PrinterHandle* printer, HMODULE module, Encrypt* encrypt);
