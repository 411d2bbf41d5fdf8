// Spooler interfaces (printers, printer data, jobs, port monitor).
#pragma once
#include "windows.h"
#include "win/spool.h"
