// A printer's install record: the name of its driver and the driver's files
// in its driver folder, as the print system records them when the printer
// is added. What a printer's set-up leaves out comes from the installation
// file of its driver folder: the first *.inf file there (in name order),
// whose [Driver] section gives DriverName, DriverFile (the graphics module),
// ConfigFile (the printer interface module) and DataFile.
#pragma once

#include <string>

#include "tesnav/Spooler.h"

namespace tesnav::store {

// The installation file of `folder`; empty when it has none.
std::string installationFile(const std::string& folder);

// Fills the empty parts of `config`'s install record from the installation
// file of its driver folder; those the file does not give stay empty.
void completeInstallRecord(spool::PrinterConfig& config);

}  // namespace tesnav::store
