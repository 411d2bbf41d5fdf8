// The print host's run for one job, as tesnav-print runs it from its command
// line (the arguments as main receives them); its exit status. Runs in the
// calling process: the driver's modules are loaded into it, and a dialog a
// module shows is shown on the calling thread.
#pragma once

int runPrintHost(int argc, char** argv);
