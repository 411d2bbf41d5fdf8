// The registry hives found damaged are kept aside and made again by the
// stand-in (tesnav/RegistryHives.h): the programs that play the print
// system tell each one by name, with where it is kept and what is lost.
#pragma once

namespace tesnav::host {

// One warning on stderr ("<tool>: warning: the registry hive ... was
// damaged ...") for each hive set aside so far.
void WarnOfSetAsideHives(const char* tool);

}  // namespace tesnav::host
