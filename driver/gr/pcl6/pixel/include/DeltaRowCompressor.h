// Delta-row compression of one image row against its seed row (each
// differing run of up to 8 bytes becomes a command byte, offset extension
// bytes and the run's bytes).
#pragma once

#include "windows.h"

// Bytes written to `output`, or -1 when `room` is too small for a command.
INT compressDeltaRow(const BYTE* current, const BYTE* seed, DWORD length, BYTE* output, DWORD room);
