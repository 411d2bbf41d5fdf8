// Spooler interfaces (printers, printer data, jobs, port monitor).
#pragma once
#include "windows.h"
#if __has_include("win/spool.h")
#include "win/spool.h"
#endif
