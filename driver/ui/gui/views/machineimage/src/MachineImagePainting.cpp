/*
 * Draws the machine picture, and on request its trays, into an off-screen bitmap of the drawing's
 * size, then passes the memory context and that size to a callback. Nothing is copied to the paint
 * context here, so the callback has to use the pixels before the function returns.
 */
#include "MachineImagePainting.h"

#include "MachineImageGdi.h"

bool paintMachineImage(HDC paintDc, const MachineImageDrawing* drawing, const OptionValueMap& optionValues,
                       const TrayModeMap& trayModes, bool displaySelectedTray, const MachineImageHandOver& handOver) {
  using machineimage::ScopedMemoryDc;
  using machineimage::ScopedObject;
  using machineimage::ScopedSelection;
  if (!drawing || !drawing->isValid() || !drawing->root()) return false;
  const SIZE size = drawing->getSize();
  ScopedMemoryDc memory(paintDc);
  // Made from paintDc because a new memory context starts with a monochrome bitmap, and a bitmap
  // compatible with that would lose the colours.
  ScopedObject bitmap(memory ? CreateCompatibleBitmap(paintDc, size.cx, size.cy) : nullptr);
  if (!bitmap) return false;
  ScopedSelection selected(memory.get(), bitmap.get());
  const BaseMachineElement& root = *drawing->root();
  // Trays are tried only after drawMachine succeeds; the hand-over takes place either way.
  if (root.drawMachine(memory.get(), optionValues) && displaySelectedTray)
    root.drawTrays(memory.get(), optionValues, trayModes);
  if (handOver) handOver(memory.get(), size.cx, size.cy);
  return true;
}
