// The devmode a printer keeps for its user, as the programs that use it
// judge it before the driver sees it: one whose sizes do not fit its bytes
// is not handed out (the driver's defaults take its place), and one whose
// driver part does not read is reset by the driver to the driver's
// defaults. Either is told, so that lost settings are never lost silently.
#pragma once

#include <string>

namespace tesnav::host {

class PrinterInterface;

// Empty when the saved devmode of `printer` is whole or none is saved;
// otherwise the words telling what is wrong with it and what is used
// instead ("the saved settings of \"Office\" are damaged ...").
std::string SavedDevmodeFault(const PrinterInterface& driver, const std::u16string& printer);

}  // namespace tesnav::host
