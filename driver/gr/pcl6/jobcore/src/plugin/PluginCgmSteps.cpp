// Until the drawing-command interface is in this library the plug-in host
// draws nothing: the clip and raster-operation steps leave the page as it is
// and drawing requests are answered 0.
#include "PluginCgmSteps.h"

#include "PluginContext.h"

void ClipPluginsToPage(PluginContext&, int32_t, int32_t) {}
void RestorePluginRop(PluginContext&) {}
int32_t StrokeAndFillForPlugin(PluginContext&, const TdPenObject*, const TdBrushObject*, const TdPathObject&,
                               int32_t) {
  return 0;
}
int32_t TextOutForPlugin(PluginContext&, float, float, const WCHAR*, int32_t, TdFontObject&, const TdBrushObject&,
                         int32_t) {
  return 0;
}
