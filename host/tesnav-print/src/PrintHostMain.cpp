// tesnav-print: plays the print system for one job (see PrintHost.h).
#include "PrintHost.h"

int main(int argc, char** argv) { return runPrintHost(argc, argv); }
