// The devmode a printer keeps for its user, as the programs that use it
// judge it before the driver sees it, one reading for all of them: one
// whose sizes do not fit its bytes is not handed out (the driver's defaults
// take its place); one whose sizes fit is handed to the driver to start
// from, which keeps the settings of a whole driver part and puts its own
// values in the place of damaged public fields; one whose driver part does
// not read is reset by the driver to the driver's defaults. Each is told,
// so that lost settings are never lost silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesnav::host {

class PrinterInterface;

// The saved devmode of `printer` as the programs hand it to the driver to
// start from; empty when none is saved, its sizes do not fit its bytes or
// its driver part does not read (the driver's defaults then).
std::vector<uint8_t> SavedDevmodeToStartFrom(const PrinterInterface& driver, const std::u16string& printer);

// Empty when the saved devmode of `printer` is whole or none is saved;
// otherwise the words telling what is wrong with it and what is used
// instead ("the saved settings of \"Office\" are damaged ...", "... hold
// damaged fields in their public part (orientation, copies): the driver's
// values are used for them").
std::string SavedDevmodeFault(const PrinterInterface& driver, const std::u16string& printer);

}  // namespace tesnav::host
