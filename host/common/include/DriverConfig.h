// The driver's configuration (tesnavcl.ini in the driver folder) as the
// programs that play the print system check it before they load a module:
// every module finds its siblings, its data and the outside libraries
// through it, so a damaged one would make them fail far from the cause
// ("DrvEnableSurface failed", a module that "could not be found") or print
// a job without its commands.
#pragma once

#include <string>

namespace tesnav::host {

// Empty when the configuration of the driver folder reads whole; else what
// is wrong with it, naming the file: it cannot be read, it is no text, a
// line is neither a [section] nor a key=value line, a section or key the
// driver needs is missing or empty, or a module or data file of the driver
// it names is not in the driver folder (the outside libraries it names are
// the driver's to bind and tell).
std::string DriverConfigFault(const std::string& driverFolder);

}  // namespace tesnav::host
