// One repaint of the machine picture: a memory DC compatible with the
// control's paint DC and a bitmap of the picture's size, the machine pass,
// then (when the trays of the current settings are to be marked and the
// machine was drawn) the tray pass; the memory DC goes to the control.
#pragma once
#include <functional>

#include "MachineImageDrawing.h"
#include "windows.h"

// Hands the painted memory DC and the picture's size to the control.
using MachineImageHandOver = std::function<void(HDC memoryDc, int32_t width, int32_t height)>;

// False when there is no valid drawing or the memory DC cannot be made.
bool paintMachineImage(HDC paintDc, const MachineImageDrawing* drawing, const OptionValueMap& optionValues,
                       const TrayModeMap& trayModes, bool displaySelectedTray, const MachineImageHandOver& handOver);
