// The printing preferences a sheet saves as the user's devmode of a printer.
// Two sheets of one printer may be open at once: each writes over what is
// saved by the time it saves only what it changed itself (the later save of
// one value wins; values it did not touch stay as the other saved them).
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::host {
class PrinterInterface;
}

// The devmode the printer keeps for the user, whole; empty when it keeps
// none (or one whose sizes do not fit its bytes).
std::vector<BYTE> savedUserDevmode(HANDLE printer);

// Saves `chosen`, which the sheet made from `opened` (the saved devmode it
// opened with, empty for the driver's defaults), as the user's devmode of
// `printer` (named `name`). False, with the system's error code in
// `error`, when it cannot be stored.
bool savePreferences(const tesnav::host::PrinterInterface& driver, HANDLE printer, const std::u16string& name,
                     const std::vector<BYTE>& opened, const std::vector<BYTE>& chosen, DWORD& error);
