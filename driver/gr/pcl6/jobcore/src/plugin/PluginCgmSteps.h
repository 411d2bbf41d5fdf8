// The drawing steps the plug-in host and the drawing table make on the job's
// drawing context. A failing step has destroyed the context: the plug-in
// context's (shared) handle slot is emptied and later steps do nothing.
#pragma once

#include <cstdint>

#include "windows.h"

struct PluginContext;

// Clip reset, then the clip path {0, 0, width, height}.
void ClipPluginsToPage(PluginContext& context, int32_t width, int32_t height);
// Raster operation 204 after the plug-ins drew.
void RestorePluginRop(PluginContext& context);

class TdPenObject;
class TdBrushObject;
class TdPathObject;
class TdFontObject;

// The path painted with the pen (or none) and brush (or none); 1 or 0.
int32_t StrokeAndFillForPlugin(PluginContext& context, const TdPenObject* pen, const TdBrushObject* brush,
                               const TdPathObject& path, int32_t rop);
// The text centred on (x, y) with the font, filled with the brush; 1 or 0.
int32_t TextOutForPlugin(PluginContext& context, float x, float y, const WCHAR* text, int32_t count, TdFontObject& font,
                         const TdBrushObject& brush, int32_t rop);
