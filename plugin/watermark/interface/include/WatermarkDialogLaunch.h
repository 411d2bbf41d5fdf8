// Function 12 of the watermark plug-in: one modal watermark dialog over the
// property page that asked for it, built from the layout area
// "plugin/watermark/gui/layout" with the component types of the dialog, and
// released with everything made for it when it closes.
#pragma once

#include <memory>

class LayoutRepository;
class WatermarkDialogContext;

// The component types the dialog's layout may use, in registration order;
// nothing without a repository.
void registerWatermarkDialogTypes(const WatermarkDialogContext& context, LayoutRepository* repository);
// Shows nothing when the layout "dialog_watermark" is missing or broken (a
// syntax error has been reported in its own box then).
void runWatermarkDialog(WatermarkDialogContext& context);
