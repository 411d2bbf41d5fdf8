/*
 * Draws a black frame around a page when the host's drawframeborder setting for that page reads
 * exactly "on". handleEvent filters the events and unpacks the host's record, drawIfEnabled reads
 * the setting, and drawFrame makes, strokes and deletes the drawing objects. Drawing goes through
 * the function table the host passes in, whose entries are tested for null before use.
 */
#include "BorderLinePlugin.h"

#include <vector>

namespace {

const int32_t kSolid = 1;
const float kFrameWidth = 8.0f;
const int32_t kColourRgb = 11;
const int32_t kRopCopy = 240;

}  // namespace

void BorderLineJob::handleEvent(void* /*instance*/, uint32_t event, void* cell, void* record, uint32_t /*length*/,
                                BYTE* /*buffer*/) {
  if (!cell || !record || event != pluginevent::kPage) return;
  const auto* events = static_cast<const PluginEventRecord*>(record);
  drawIfEnabled(name_.c_str(), events->context, static_cast<const TdApiHolder*>(cell)->table, events->page);
}

bool BorderLineJob::drawIfEnabled(const WCHAR* name, void* context, const TdApi* table, const PluginPageInfo* page) {
  if (!name || !context || !table || !page || !table->TDGetSetting) return false;
  const int32_t pageNumber = static_cast<int32_t>(page->page);
  uint64_t size = 0;
  if (table->TDGetSetting(context, u"drawframeborder", nullptr, &size, pageNumber) != 1) return false;
  // A value this long is not "on"; do not let the host size our buffer beyond reason.
  if (size > 0xFFFF) return false;
  // One extra element leaves room for the terminator: a reported size of 2 gives 3 elements, the
  // fewest that can pass the test below.
  std::vector<WCHAR> value(static_cast<size_t>(size) + 1, 0);
  uint64_t capacity = value.size();
  if (table->TDGetSetting(context, u"drawframeborder", value.data(), &capacity, pageNumber) != 1) return false;
  value.back() = 0;
  if (value.size() < 3 || value[0] != u'o' || value[1] != u'n' || value[2] != 0) return false;
  return drawFrame(context, table, page);
}

bool BorderLineJob::drawFrame(void* context, const TdApi* table, const PluginPageInfo* page) {
  // Checked before anything is made, so a pen or path never exists without the function that
  // deletes it.
  if (!table->TDCreatePen || !table->TDCreateRoundRect || !table->TDStrokeAndFillPath || !table->TDDeletePen ||
      !table->TDDeletePath)
    return false;
  const BYTE black[3] = {0, 0, 0};
  TdObject pen = table->TDCreatePen(kSolid, kFrameWidth, black, kColourRgb);
  if (!pen) return false;
  bool drawn = false;
  TdObject path = table->TDCreateRoundRect(0.0f, 0.0f, static_cast<float>(page->width),
                                           static_cast<float>(page->height), 0.0f, 0.0f);
  if (path) {
    drawn = table->TDStrokeAndFillPath(context, pen, nullptr, path, kRopCopy) == 1;
    table->TDDeletePath(path);
  }
  table->TDDeletePen(pen);
  return drawn;
}
