// The watermark plug-in's per-job object at print time: on every page event
// it reads the page's wmk_ settings through the host's drawing table and
// draws the watermark text over the page.
#pragma once

#include <memory>
#include <string>

#include "PluginJob.h"
#include "TdApi.h"

// The host's two-call protocol: the length first, then the value into a
// buffer of that length plus its terminator. False when either call fails.
bool readPageSetting(void* context, const TdApi* table, const char16_t* name, int32_t page, std::u16string& out);

// Moves a colour byte toward white as the density (0 to 100) falls; false
// (byte unchanged) for a density above 100.
bool blendDensity(BYTE colour, BYTE density, BYTE& out);

class WatermarkRenderJob : public PluginJob {
 public:
  // Raises std::bad_alloc when out of memory.
  static std::shared_ptr<WatermarkRenderJob> create(const std::u16string& pluginName);
  explicit WatermarkRenderJob(std::u16string pluginName) : pluginName_(std::move(pluginName)) {}

  // Draws on event 5 only; length and buffer are not used.
  void handleEvent(void* instance, uint32_t event, void* cell, void* record, uint32_t length, BYTE* buffer) override;

  // wmk_print exactly "on", and page 1 or wmk_firstpageonly not "on".
  virtual bool shouldDraw(void* context, const TdApi* table, const PluginPageInfo* page);
  // One watermark text, centred on the page plus its offset. False when
  // nothing was drawn; every brush and font made is deleted again.
  virtual bool drawPage(void* context, const TdApi* table, const PluginPageInfo* page);
  // Red, green and blue of wmk_color blended by wmk_density.
  virtual void readColour(void* context, const TdApi* table, const PluginPageInfo* page, BYTE rgb[3]);

 private:
  std::u16string pluginName_;
};
